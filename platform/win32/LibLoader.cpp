/*
 * Wraps dlopen, dlsym and dlclose in module handles and reads the program's own path from /proc.
 */
#include "platform/win32/LibLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

HMODULE LoadLibraryA(const char* path)
{
    if (!path || !*path)
        return nullptr;
    return static_cast<HMODULE>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module)
        return FALSE;
    return dlclose(module) == 0 ? TRUE : FALSE;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    if (module || !buffer || size == 0)
        return 0;
    ssize_t length = readlink("/proc/self/exe", buffer, size);
    // readlink writes no terminating zero and cuts without an error, so a result that fills the
    // buffer is treated as too long.
    if (length <= 0 || DWORD(length) >= size) {
        buffer[0] = 0;
        return 0;
    }
    buffer[length] = 0;
    return DWORD(length);
}
