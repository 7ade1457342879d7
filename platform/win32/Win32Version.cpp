/*
 * Answers version queries about the program's own file from constants, without opening the file. A
 * caller asks for the size, has a buffer of at least that size filled with a VersionBlock, then
 * queries the buffer. The values returned point into that buffer, so they last only as long as it
 * does.
 */
#include "platform/win32/Win32Version.h"
#include "platform/win32/Win32Files.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

const char kProgramFileVersion[] = "0, 9, 3, 5";

namespace {

constexpr WORD kLanguage = 0x0409;
constexpr WORD kCodePage = 0x04B0;
constexpr char kMagic[8] = "KELVER1";

// GetFileVersionInfoA writes this layout and VerQueryValueA reads it back, so the two must change
// together.
struct VersionBlock {
    char magic[8];
    WORD translation[2];
    char fileVersion[64];
};

bool IsProgramFile(const char* fileName)
{
    if (!fileName)
        return false;
    const char* base = fileName;
    // Either separator ends a folder, so "bin/kel.exe" and "C:\Games\KEL.EXE" both match.
    for (const char* p = fileName; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return strcasecmp(base, "kel.exe") == 0;
}

} // namespace

DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    if (!IsProgramFile(fileName)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return sizeof(VersionBlock);
}

BOOL GetFileVersionInfoA(const char* fileName, DWORD, DWORD size, void* block)
{
    if (!IsProgramFile(fileName)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (!block || size < sizeof(VersionBlock)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    VersionBlock version{};
    std::memcpy(version.magic, kMagic, sizeof version.magic);
    version.translation[0] = kLanguage;
    version.translation[1] = kCodePage;
    std::snprintf(version.fileVersion, sizeof version.fileVersion, "%s", kProgramFileVersion);
    std::memcpy(block, &version, sizeof version);
    return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** value, UINT* length)
{
    if (!block || !subBlock || !value || !length)
        return FALSE;
    auto* version = static_cast<const VersionBlock*>(block);
    // Refuses a buffer that GetFileVersionInfoA did not fill.
    if (std::memcmp(version->magic, kMagic, sizeof version->magic) != 0)
        return FALSE;
    if (strcasecmp(subBlock, "\\VarFileInfo\\Translation") == 0) {
        *value = const_cast<WORD*>(version->translation);
        *length = sizeof version->translation;
        return TRUE;
    }
    char name[64];
    // The name is built from the block's own translation, here
    // "\StringFileInfo\040904b0\FileVersion"; any other language or code page finds nothing.
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\FileVersion", unsigned(version->translation[0]),
                  unsigned(version->translation[1]));
    // The length counts the terminator, so "0, 9, 3, 5" gives 11; the translation's length above
    // is in bytes, 4 for one pair.
    if (strcasecmp(subBlock, name) == 0) {
        *value = const_cast<char*>(version->fileVersion);
        *length = UINT(std::strlen(version->fileVersion) + 1);
        return TRUE;
    }
    return FALSE;
}

DWORD VerLanguageNameA(DWORD language, char* buffer, DWORD size)
{
    const char* name = language == 0x0409 ? "English (United States)"
                       : language == 0    ? "Language Neutral"
                                          : "Unknown language";
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", name);
    // The full length without the terminator, even after a cut: a 9-byte buffer receives
    // "Language" for id 0, yet 16 is returned.
    return DWORD(std::strlen(name));
}
