/*
 * Checks the Windows file calls for searching, copying, deleting and folders, and the version
 * block of the program file. The file tests build a small tree in a TempDir, call the functions
 * with backslashes and differing letter case, then look at the result through exact names on disk.
 * Failures show in the return value, and the reason is read with GetLastError straight after the
 * failing call, before another call can replace it.
 */
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Version.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Found {
    std::string name;
    bool folder;
};

// Runs a whole search and returns its entries in the order they came, or an empty list when the
// search cannot start.
std::vector<Found> Search(const char* pattern)
{
    std::vector<Found> found;
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    // FindFirstFileA already delivers the first entry, so it is stored before the next one is
    // asked for.
    do {
        // The name is copied into a string because the same data block is filled again for the
        // next entry.
        found.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(search, &data));
    // The search must end because the entries ran out. This is checked before FindClose, which
    // could set another error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return found;
}

// Drops the folder flag so that names and their order can be compared with a plain list.
std::vector<std::string> NamesOf(const std::vector<Found>& found)
{
    std::vector<std::string> names;
    for (const Found& entry : found)
        names.push_back(entry.name);
    return names;
}

TEST(Win32Files, PatternsMatchWithoutCase)
{
    // A "?" stands for exactly one character, so four of them take "0001" but not "001". The whole
    // name has to match: "*.txt" does not take "notes.txt.bak", and an empty pattern does not take
    // "a".
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"shot????.jpg", "shot0001.jpg", true},
        {"shot????.jpg", "shot001.jpg", false},
        {"*.*", "README", true}, // a trailing ".*" also takes names without a dot
        {"read*.*", "README", true},
        {"*.*", ".", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"Keltaron_*.jpg", "keltaron_12.JPG", true},
        {"", "a", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MatchesFilePattern(test.pattern, test.name), test.matches) << test.pattern << " / " << test.name;
}

TEST(Win32Files, SearchListsEntriesInNameOrder)
{
    TempDir dir;
    fs::create_directories("Data/Sub");
    WriteTextFile("Data/b.txt", "12345");
    WriteTextFile("Data/A.txt", "");
    WriteTextFile("Data/c.dat", "");

    std::vector<Found> all = Search("DATA\\*");
    // The order ignores case: comparing bytes would put "Sub" before "b.txt". The two dot entries
    // come first.
    EXPECT_EQ(NamesOf(all), (std::vector<std::string>{".", "..", "A.txt", "b.txt", "c.dat", "Sub"}));
    EXPECT_TRUE(all[0].folder);
    EXPECT_TRUE(all[5].folder);
    EXPECT_FALSE(all[2].folder);

    EXPECT_EQ(NamesOf(Search("data\\*.TXT")), (std::vector<std::string>{"A.txt", "b.txt"}));
    WIN32_FIND_DATAA data{};
    // A pattern without wildcards finds a single file, and the name comes back as it is spelt on
    // disk, not as it was asked for.
    HANDLE search = FindFirstFileA("data\\B.txt", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "b.txt");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    FindClose(search);

    // Without a folder the working folder is searched.
    fs::current_path("Data");
    EXPECT_EQ(NamesOf(Search("*.dat")), std::vector<std::string>{"c.dat"});
}

TEST(Win32Files, SearchFailures)
{
    TempDir dir;
    WIN32_FIND_DATAA data{};
    // The folder is there but no name fits, which is a different error from the missing folder in
    // the next search.
    EXPECT_EQ(FindFirstFileA("nothing*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("missing\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(Win32Files, SymbolicLinksAreFiles)
{
    TempDir dir;
    fs::create_directories("Tree");
    fs::create_directories("Outside");
    // The link's target is made absolute because a relative one would be looked up from "Tree",
    // where the link lies.
    fs::create_directory_symlink(fs::absolute("Outside"), "Tree/link");
    std::vector<Found> found = Search("tree\\link");
    ASSERT_EQ(found.size(), 1u);
    // Without the folder flag, a walk that descends by that flag does not follow the link out of
    // the tree.
    EXPECT_FALSE(found[0].folder);
}

TEST(Win32Files, CopyDeleteAndFolders)
{
    TempDir dir;
    fs::create_directory("Data");
    WriteTextFile("Data/From.txt", "contents");

    EXPECT_TRUE(CopyFileA("data\\from.txt", "data\\to.txt", TRUE));
    EXPECT_EQ(ReadWholeFile("Data/to.txt"), "contents");
    // The last argument TRUE refuses an existing target, and "TO.TXT" has to be recognised as the
    // "to.txt" copied above.
    EXPECT_FALSE(CopyFileA("data\\from.txt", "DATA\\TO.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    WriteTextFile("Data/From.txt", "changed");
    // With FALSE the existing target is replaced, so it must now hold the changed text.
    EXPECT_TRUE(CopyFileA("data\\from.txt", "data\\to.txt", FALSE));
    EXPECT_EQ(ReadWholeFile("Data/to.txt"), "changed");
    // A file copied onto itself would be emptied: refused.
    EXPECT_FALSE(CopyFileA("data\\from.txt", "DATA\\From.txt", FALSE));
    EXPECT_EQ(ReadWholeFile("Data/From.txt"), "changed");
    EXPECT_FALSE(CopyFileA("data\\missing.txt", "data\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA("data", "copy", FALSE)); // a folder is no file

    EXPECT_TRUE(CreateDirectoryA("data\\Sub", nullptr));
    // The folder exists in another spelling, so creating it again has to fail rather than make a
    // second one.
    EXPECT_FALSE(CreateDirectoryA("DATA\\SUB", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(DeleteFileA("data\\sub")); // folders are removed, not deleted
    EXPECT_FALSE(RemoveDirectoryA("data")); // not empty
    EXPECT_TRUE(RemoveDirectoryA("data\\SUB"));
    EXPECT_TRUE(DeleteFileA("DATA\\TO.TXT"));
    EXPECT_FALSE(fs::exists("Data/to.txt"));
    EXPECT_FALSE(DeleteFileA("data\\to.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32Version, OnlyTheProgramFileHasAVersion)
{
    DWORD handle = 7;
    EXPECT_EQ(GetFileVersionInfoSizeA("notepad.exe", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);

    // Only the last part of the path counts, in any case: no such file is created here, and the
    // plain "kel.exe" below is answered too.
    DWORD size = GetFileVersionInfoSizeA("C:\\Games\\KEL.EXE", &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    // A buffer one byte too short is refused rather than filled in part.
    EXPECT_FALSE(GetFileVersionInfoA("kel.exe", handle, size - 1, block.data()));
    ASSERT_TRUE(GetFileVersionInfoA("kel.exe", handle, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are two WORDs, the language and the code page. Written in hex one after the other
    // they form the "040904B0" in the next query.
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    // Copied out because the returned pointer need not be aligned for a WORD.
    std::memcpy(translation, value, sizeof translation);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), kProgramFileVersion);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\04070000\\FileVersion", &value, &length));

    char name[8];
    // Eight bytes hold seven characters and the ending null, so the name is cut to "English",
    // while the result still counts the full name.
    EXPECT_EQ(VerLanguageNameA(0x0409, name, sizeof name), 23u);
    EXPECT_STREQ(name, "English");
}

} // namespace
