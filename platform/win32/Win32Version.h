// Version resources. The program's own file, "kel.exe" (any folder, any
// letter case), carries one compiled into the program: its FileVersion
// string under the first translation, US English with the Unicode code page
// (040904b0). No other file carries one.
#pragma once

#include "platform/win32/Win32.h"

// The FileVersion string of the program, in the resource's own form.
extern const char kProgramFileVersion[];

constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// Size of the version block of the file, 0 when it has none.
DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle);
BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD size, void* block);
// Knows "\VarFileInfo\Translation" (pairs of WORD language, WORD code page)
// and "\StringFileInfo\<language><code page>\FileVersion".
BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length);
// The name of a language id, cut to the buffer; returns its length.
DWORD VerLanguageNameA(DWORD language, char* buffer, DWORD size);
