/*
 * Lists folders with the Win32 find calls and builds tree deletion, tree copying and file
 * numbering on those listings. ListFiles and ListSubdirectories fill a TNameList through
 * ForEachEntry, and the tree functions take each listing whole, with its search closed, before
 * they act on the names. DeleteTree and CopyTree recurse into subfolders first and handle a
 * folder's own files after. The rest reads a version resource, shortens its string to a tag and
 * keeps that tag in one global.
 */
#include "core/FileUtils.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Version.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Empty means not made yet. MakeVersionTag never returns an empty string, so GetVersionTag builds
// the tag once.
std::string g_versionTag;

std::string JoinPath(const char* folder, const char* name)
{
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + name;
}

// Following these entries in a recursive walk would lead back into the same folder or up into its
// parent.
bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Walks the entries matching the pattern; false when the folder cannot be
// read (a pattern that matches nothing is not a failure).
template <typename Visit>
bool ForEachEntry(const char* pattern, Visit visit)
{
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern, &found);
    // A failed search has no handle to close, so returning here leaks nothing.
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    // FindFirstFileA has already filled in the first match, so it is visited before the next one
    // is asked for.
    do {
        visit(found);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

} // namespace

// The pointer leads into the entry's own string; adding, clearing or sorting can make it invalid.
const char* TNameList::GetName(int32_t index) const
{
    return index >= 0 && index < Count() ? m_entries[size_t(index)].name.c_str() : nullptr;
}

void TNameList::Add(const char* name)
{
    m_entries.push_back({name ? name : "", 0, false});
}

void TNameList::SetValue(int32_t index, int32_t value)
{
    if (index < 0 || index >= Count())
        return;
    m_entries[size_t(index)].value = value;
    m_entries[size_t(index)].hasValue = true;
}

bool TNameList::HasValue(int32_t index) const
{
    return index >= 0 && index < Count() && m_entries[size_t(index)].hasValue;
}

// An unset value, a value set to 0 and a bad index all read as 0; HasValue tells the first two
// apart.
int32_t TNameList::GetValue(int32_t index) const
{
    return index >= 0 && index < Count() ? m_entries[size_t(index)].value : 0;
}

void TNameList::Sort()
{
    // A mixed list can form a cycle: with c = 1, b unset and a = 2, c precedes a by value, while a
    // precedes b and b precedes c by name.
    auto before = [](const Entry& a, const Entry& b) {
        if (a.hasValue && b.hasValue)
            return a.value < b.value;
        // Names that differ only in case tie here, and the exact comparison settles them: "Map"
        // comes before "map".
        int order = strcasecmp(a.name.c_str(), b.name.c_str());
        return order != 0 ? order < 0 : a.name < b.name;
    };
    // The order is not transitive when set and unset values mix, which
    // library sorts do not allow; an insertion sort stays within bounds.
    for (size_t i = 1; i < m_entries.size(); ++i)
        for (size_t j = i; j > 0 && before(m_entries[j], m_entries[j - 1]); --j)
            std::swap(m_entries[j], m_entries[j - 1]);
}

// The list is cleared first, so names from an earlier listing never remain, even after a failure.
bool ListFiles(const char* pattern, TNameList& names)
{
    names.Clear();
    bool ok = ForEachEntry(pattern, [&](const WIN32_FIND_DATAA& found) {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.Add(found.cFileName);
    });
    if (!ok)
        std::printf("Could not read directory %s\n", pattern ? pattern : "");
    return ok;
}

bool ListSubdirectories(const char* pattern, TNameList& names)
{
    names.Clear();
    bool ok = ForEachEntry(pattern, [&](const WIN32_FIND_DATAA& found) {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotEntry(found.cFileName))
            names.Add(found.cFileName);
    });
    if (!ok)
        std::printf("Could not read the directory!");
    return ok;
}

// Subfolders and files go first because RemoveDirectoryA takes only an empty folder. A failed
// listing or subfolder stops the work at once, whereas a file that cannot be deleted is noted and
// the remaining files are still tried.
bool DeleteTree(const char* path)
{
    std::string pattern = JoinPath(path, "*");
    TNameList folders;
    if (!ListSubdirectories(pattern.c_str(), folders))
        return false;
    for (int32_t i = 0; i < folders.Count(); ++i)
        if (!DeleteTree(JoinPath(path, folders.GetName(i)).c_str()))
            return false;

    TNameList files;
    if (!ListFiles(pattern.c_str(), files))
        return false;
    bool ok = true;
    for (int32_t i = 0; i < files.Count(); ++i) {
        std::string file = JoinPath(path, files.GetName(i));
        if (DeleteFileA(file.c_str())) {
            DebugPrint("delete file %s", file.c_str());
        } else {
            DebugPrint("delete file %s... FAILED", file.c_str());
            ok = false;
        }
    }
    if (RemoveDirectoryA(path)) {
        DebugPrint("remove dir %s", path);
    } else {
        DebugPrint("remove dir %s.. FAILED", path);
        ok = false;
    }
    return ok;
}

bool CopyTree(const char* source, const char* destination)
{
    DebugPrint("create dir %s", destination);
    // The folder must exist before its subfolders and files can be put in it. One that is already
    // there is simply filled.
    CreateDirectoryA(destination, nullptr);
    std::string pattern = JoinPath(source, "*");
    TNameList folders;
    if (!ListSubdirectories(pattern.c_str(), folders))
        return false;
    for (int32_t i = 0; i < folders.Count(); ++i) {
        std::string from = JoinPath(source, folders.GetName(i));
        std::string to = JoinPath(destination, folders.GetName(i));
        if (!CopyTree(from.c_str(), to.c_str()))
            return false;
    }
    TNameList files;
    if (!ListFiles(pattern.c_str(), files))
        return false;
    for (int32_t i = 0; i < files.Count(); ++i) {
        std::string from = JoinPath(source, files.GetName(i));
        std::string to = JoinPath(destination, files.GetName(i));
        DebugPrint("copy file %s %s", from.c_str(), to.c_str());
        CopyFileOrDie(from.c_str(), to.c_str(), true);
    }
    return true;
}

// Gaps are not reused: "save3.txt" and "save7.txt" with "save%d.txt" give 8. A failed listing
// leaves no names and so gives 1, as does a null format.
int32_t NextFreeFileNumber(const char* pattern, const char* scanFormat)
{
    TNameList files;
    ListFiles(pattern, files);
    int32_t greatest = 0;
    for (int32_t i = 0; i < files.Count(); ++i) {
        int number = 0;
        // sscanf returns 1 as soon as the number is read, so text after %d in the format does not
        // have to match the name.
        if (scanFormat && std::sscanf(files.GetName(i), scanFormat, &number) == 1 && number > greatest)
            greatest = number;
    }
    return greatest + 1;
}

bool CopyFileOrDie(const char* source, const char* destination, bool failIfExists)
{
    if (!CopyFileA(source, destination, failIfExists ? TRUE : FALSE))
        FatalError("Error copying %s to %s", source ? source : "", destination ? destination : "");
    return true;
}

bool GetFileVersionString(const char* fileName, char* fileVersion, int32_t versionSize, char* language,
                          int32_t languageSize)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(fileName, &handle);
    if (size == 0)
        return false;
    void* block = MEM_ALLOC(size);
    if (!block)
        return false;
    bool found = false;
    void* value = nullptr;
    UINT length = 0;
    // The translation entry is a language and a code page, one WORD each; a shorter value cannot
    // be used.
    if (GetFileVersionInfoA(fileName, handle, size, block) &&
        VerQueryValueA(block, "\\VarFileInfo\\Translation", &value, &length) && length >= 2 * sizeof(WORD)) {
        WORD translation[2];
        std::memcpy(translation, value, sizeof translation);
        char query[64];
        // The string table is named by both numbers as four hex digits each: language 0x0409 with
        // code page 0x04b0 gives "040904b0".
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion", unsigned(translation[0]),
                      unsigned(translation[1]));
        if (VerQueryValueA(block, query, &value, &length)) {
            // The value points into the block, so it is copied out before the block is freed. A
            // null buffer or a size of 0 skips that output.
            if (fileVersion && versionSize > 0)
                std::snprintf(fileVersion, size_t(versionSize), "%s", static_cast<const char*>(value));
            if (language && languageSize > 0)
                VerLanguageNameA(translation[0], language, DWORD(languageSize));
            found = true;
        }
    }
    MemFree(block);
    return found;
}

// The first character is kept whatever it is, and from the rest only digits survive. Separators
// are lost, so "1.12" and "1.1.2" both give "V1.12a".
std::string MakeVersionTag(const char* fileVersion)
{
    if (!fileVersion || !*fileVersion)
        return "V0.0a";
    std::string tag = "V";
    tag += fileVersion[0];
    tag += '.';
    // The cast matters because isdigit is undefined for negative char values.
    for (const char* c = fileVersion + 1; *c; ++c)
        if (std::isdigit((unsigned char)*c))
            tag += *c;
    tag += 'a';
    return tag;
}

void InitVersionTag()
{
    // Starts empty so that a failed read, which leaves the buffer alone, ends in the default tag.
    char fileVersion[256] = "";
    char language[256] = "";
    GetFileVersionString("kel.exe", fileVersion, sizeof fileVersion, language, sizeof language);
    g_versionTag = MakeVersionTag(fileVersion);
}

std::string GetVersionTag()
{
    if (g_versionTag.empty())
        InitVersionTag();
    return g_versionTag;
}

// Measures by seeking to the end and back: at position 100 of a 350-byte file it gives 250. The
// position is put back so the caller can go on reading.
int64_t BytesLeftInFile(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? end - here : 0;
}
