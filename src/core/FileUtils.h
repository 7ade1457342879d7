// Folder listings, folder trees, numbered files, file copies and the
// program's version tag. Every path is a game path (MapGamePath).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The names found by a folder listing, in the order the listing gave them.
// Each name carries an int32 value the caller may set, by which Sort orders.
class TNameList {
public:
    int32_t Count() const { return int32_t(m_entries.size()); }
    // The name at a position, or null past the end.
    const char* GetName(int32_t index) const;
    void Add(const char* name);
    void Clear() { m_entries.clear(); }
    // Sets the value of the name at a position (ignored past the end).
    void SetValue(int32_t index, int32_t value);
    bool HasValue(int32_t index) const;
    int32_t GetValue(int32_t index) const;
    // Names with values set come in ascending value order; any pair in which
    // a value is unset compares by name. Stable, and safe for the mixed order.
    void Sort();

private:
    struct Entry {
        std::string name;
        int32_t value = 0;
        bool hasValue = false;
    };
    std::vector<Entry> m_entries;
};

// The files (not folders) that match the pattern. A pattern that matches
// nothing gives an empty list and true; any other failure prints "Could not
// read directory %s\n" with the pattern on standard output and gives false.
bool ListFiles(const char* pattern, TNameList& names);
// The folders that match, without "." and ".."; a failure prints "Could not
// read the directory!" and gives false.
bool ListSubdirectories(const char* pattern, TNameList& names);

// Bytes from the file's position to its end; 0 when it cannot be told.
int64_t BytesLeftInFile(FILE* file);

// Removes the folder and everything in it; true when all of it went.
bool DeleteTree(const char* path);
// Copies a folder tree; a file already at the destination is fatal.
bool CopyTree(const char* source, const char* destination);

// One more than the greatest number `scanFormat` (an sscanf format with one
// %d) reads from the names of the files matching the pattern; 1 for none.
int32_t NextFreeFileNumber(const char* pattern, const char* scanFormat);

// Copies a file; a failure ends the program with "Error copying %s to %s".
bool CopyFileOrDie(const char* source, const char* destination, bool failIfExists);

// The FileVersion string of the file's version resource (its first
// translation) and that translation's language name, each cut to its size.
// A file without a version resource leaves both untouched and gives false.
bool GetFileVersionString(const char* fileName, char* fileVersion, int32_t versionSize, char* language,
                          int32_t languageSize);

// Builds the version tag from the program file "kel.exe": "V", the first
// character of its FileVersion, ".", the digits of the rest, "a"
// ("0, 9, 0, 7504" gives "V0.907504a"). Without version information the tag
// is "V0.0a".
void InitVersionTag();
// A copy of the tag (made by InitVersionTag on first use when not yet made).
std::string GetVersionTag();
// The tag that a FileVersion string gives.
std::string MakeVersionTag(const char* fileVersion);
