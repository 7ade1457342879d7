// Libraries loaded at run time, and the program's own file.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>

struct HMODULE__;
using HMODULE = HMODULE__*;
// The generic function type: converts to any other without a warning.
using FARPROC = void (*)();

// Loads the library at exactly this path. A name without a folder would go
// through the system's search path: callers that must not depend on the
// working folder or the environment pass a full path.
HMODULE LoadLibraryA(const char* path);
// The named entry of a loaded library, or null.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

// The full path of the running program (module null); the length written,
// 0 on failure or when the buffer is too small.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
