// Win32 file and folder calls on Linux. Every path is a game path
// (MapGamePath): backslashes and letter case that need not match the disk.
#pragma once

#include "platform/win32/Win32.h"

constexpr DWORD MAX_PATH = 260;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NO_MORE_FILES = 18;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH];
};

// Folder search. The pattern's last component may hold `*` (any run of
// characters) and `?` (one character), matched without regard to case; a
// pattern ending in ".*" also matches names without a dot, so "*.*" matches
// every entry. "." and ".." are entries like any other. Entries come in name
// order without regard to case. A symbolic link is reported as a file, so
// tree walks never follow one out of the tree.
// Failure: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_PATH_NOT_FOUND when the folder cannot be read.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

// Whether a name matches a search pattern as FindFirstFileA matches it.
bool MatchesFilePattern(const char* pattern, const char* name);

// Copies a file's bytes. With failIfExists an existing target is an error
// (ERROR_FILE_EXISTS); copying a file onto itself is refused.
BOOL CopyFileA(const char* existing, const char* target, BOOL failIfExists);
BOOL DeleteFileA(const char* path);
BOOL RemoveDirectoryA(const char* path);
// ERROR_ALREADY_EXISTS when the folder (or a file of that name) is there.
BOOL CreateDirectoryA(const char* path, void* security);
