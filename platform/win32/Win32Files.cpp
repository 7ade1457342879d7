/*
 * Carries out Win32 file calls through POSIX ones on mapped paths and turns their failures into a
 * last error kept per thread. FindFirstFileA reads and sorts the whole folder at once;
 * FindNextFileA then walks that list, so later changes on disk do not show. The search handle is a
 * heap object that FindClose must free exactly once. Apart from FindFirstFileA, these calls leave
 * the last error alone on success, so it means something only after a failure.
 */
#include "platform/win32/Win32Files.h"
#include "platform/win32/GamePath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

thread_local DWORD g_lastError = ERROR_SUCCESS;

struct FoundEntry {
    std::string name;
    DWORD attributes;
    uint64_t size;
};

// What a search handle points to: the matches, and the index of the one to hand out next.
struct Search {
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

// Several errno values share one code, and those not listed become ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

// Returns FALSE so that a caller can record the error and fail in one statement.
BOOL FailWith(DWORD error)
{
    g_lastError = error;
    return FALSE;
}

// Must come straight after the failed call, before anything else can change errno.
BOOL FailFromErrno()
{
    return FailWith(ErrorFromErrno(errno));
}

bool MatchFrom(const char* pattern, const char* name)
{
    // Greedy match with one backtrack point per '*', linear in practice.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // On a mismatch the last '*' takes one more character and matching resumes behind it.
            // With "*ab" on "aab" the 'b' fails against the second 'a', the star takes the first
            // 'a', and "ab" then matches.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end match an empty run.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAA* found)
{
    found->dwFileAttributes = entry.attributes;
    // The size is split into two 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
    // 0x40000000.
    found->nFileSizeHigh = DWORD(entry.size >> 32);
    found->nFileSizeLow = DWORD(entry.size);
    std::snprintf(found->cFileName, sizeof found->cFileName, "%s", entry.name.c_str());
}

} // namespace

DWORD GetLastError()
{
    return g_lastError;
}

void SetLastError(DWORD error)
{
    g_lastError = error;
}

bool MatchesFilePattern(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    if (MatchFrom(pattern, name))
        return true;
    size_t length = std::strlen(pattern);
    // "*.*" fails on "readme" for want of a dot; without the last two characters it is "*", which
    // matches.
    if (length >= 2 && std::strcmp(pattern + length - 2, ".*") == 0 && !std::strchr(name, '.')) {
        std::string stem(pattern, length - 2);
        return MatchFrom(stem.c_str(), name);
    }
    return false;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found)
{
    if (!pattern || !found) {
        g_lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    std::string text(pattern);
    size_t cut = text.find_last_of("\\/");
    // The folder keeps its separator, so "/x" searches "/" and not the working folder. Wildcards
    // in this part are not expanded.
    std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);

    std::string realFolder = folder.empty() ? std::string(".") : MapGamePath(folder.c_str());
    DIR* dir = opendir(realFolder.c_str());
    if (!dir) {
        g_lastError = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    if (realFolder.back() != '/')
        realFolder += '/';

    auto* search = new Search;
    while (dirent* entry = readdir(dir)) {
        // A pattern ending in a separator has no name part and matches nothing.
        if (namePattern.empty() || !MatchesFilePattern(namePattern.c_str(), entry->d_name))
            continue;
        struct stat info {};
        // An entry that vanished since readdir is left out.
        if (lstat((realFolder + entry->d_name).c_str(), &info) != 0)
            continue;
        // As lstat looks at the link itself, a link to a folder gets no directory attribute, and
        // its size below is 0.
        DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
        if (!(info.st_mode & S_IWUSR))
            attributes |= FILE_ATTRIBUTE_READONLY;
        // NORMAL is set only when no other attribute is.
        if (attributes == 0)
            attributes = FILE_ATTRIBUTE_NORMAL;
        uint64_t size = S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
        search->entries.push_back({entry->d_name, attributes, size});
    }
    closedir(dir);

    if (search->entries.empty()) {
        delete search;
        g_lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->entries.begin(), search->entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
        int order = strcasecmp(a.name.c_str(), b.name.c_str());
        // Names that differ only in case are ordered by their bytes, which keeps the result the
        // same from run to run.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    Fill(search->entries[0], found);
    search->next = 1;
    g_lastError = ERROR_SUCCESS;
    return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* found)
{
    // Any other value is taken to be an open search from FindFirstFileA; a closed one must not be
    // passed.
    if (!handle || handle == INVALID_HANDLE_VALUE || !found)
        return FailWith(ERROR_INVALID_HANDLE);
    auto* search = static_cast<Search*>(handle);
    if (search->next >= search->entries.size())
        return FailWith(ERROR_NO_MORE_FILES);
    Fill(search->entries[search->next++], found);
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FailWith(ERROR_INVALID_HANDLE);
    delete static_cast<Search*>(handle);
    return TRUE;
}

BOOL CopyFileA(const char* existing, const char* target, BOOL failIfExists)
{
    if (!existing || !target)
        return FailWith(ERROR_INVALID_PARAMETER);
    std::string from = MapGamePath(existing);
    std::string to = MapGamePath(target);
    struct stat source {};
    if (stat(from.c_str(), &source) != 0)
        return FailFromErrno();
    if (S_ISDIR(source.st_mode))
        return FailWith(ERROR_ACCESS_DENIED);
    struct stat destination {};
    if (stat(to.c_str(), &destination) == 0) {
        if (failIfExists)
            return FailWith(ERROR_FILE_EXISTS);
        // Device and inode also reveal one file under two names. This has to come before the
        // target is opened, because "wb" would empty the source.
        if (destination.st_dev == source.st_dev && destination.st_ino == source.st_ino)
            return FailWith(ERROR_SHARING_VIOLATION);
    }

    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return FailFromErrno();
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        // The error is taken before fclose, which may overwrite errno.
        BOOL result = FailFromErrno();
        std::fclose(in);
        return result;
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        if (std::fwrite(buffer.data(), 1, got, out) != got) {
            ok = false;
            break;
        }
    }
    // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it needs
    // the stream still open.
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(out) != 0)
        ok = false;
    if (!ok || readFailed) {
        // No partial copy is left behind. A target that existed before is gone too, as opening it
        // had already emptied it.
        std::remove(to.c_str());
        return FailWith(readFailed ? ERROR_READ_FAULT : ERROR_WRITE_FAULT);
    }
    return TRUE;
}

BOOL DeleteFileA(const char* path)
{
    if (!path)
        return FailWith(ERROR_INVALID_PARAMETER);
    // unlink does not remove folders, which the C library's remove would do.
    if (unlink(MapGamePath(path).c_str()) != 0)
        return FailFromErrno();
    return TRUE;
}

BOOL RemoveDirectoryA(const char* path)
{
    if (!path)
        return FailWith(ERROR_INVALID_PARAMETER);
    if (rmdir(MapGamePath(path).c_str()) != 0)
        return FailFromErrno();
    return TRUE;
}

BOOL CreateDirectoryA(const char* path, void*)
{
    if (!path)
        return FailWith(ERROR_INVALID_PARAMETER);
    // Makes one level only: with the parent folder missing, the error is ERROR_FILE_NOT_FOUND.
    if (mkdir(MapGamePath(path).c_str(), 0777) != 0)
        return FailFromErrno();
    return TRUE;
}
