/*
 * Runs the file helpers against real files and folders. Tests that touch the disk set up a TempDir
 * first, build a small tree with relative paths, call a helper, and then check the result through
 * std::filesystem or by reading the files back. Many calls use backslashes and a different letter
 * case from the names on disk, so a pass also depends on the helper finding the real spelling.
 * Calls that end the program run inside CatchFatal, which hands their message back as text.
 */
#include "core/FileUtils.h"
#include "platform/win32/Win32Version.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies the entries in list order into strings, so comparisons look at the text and not at
// pointers.
std::vector<std::string> Names(const TNameList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i)
        names.push_back(list.GetName(i));
    return names;
}

// Directory order is not fixed, so listings go through here before they are compared. The sort is
// by byte value: capitals come before small letters, B.TXT before a.sav.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Saves/a.sav, Saves/B.TXT, Saves/notes.txt, Saves/Slot1/, Saves/slot2/x/
void MakeSaves()
{
    fs::create_directories("Saves/Slot1");
    fs::create_directories("Saves/slot2/x");
    WriteTextFile("Saves/a.sav", "a");
    WriteTextFile("Saves/B.TXT", "b");
    WriteTextFile("Saves/notes.txt", "n");
    WriteTextFile("Saves/Slot1/quick.000", "q1");
    WriteTextFile("Saves/slot2/x/deep.bin", "deep");
}

TEST(FileUtils, ListFilesMatchesThroughThePathMapping)
{
    TempDir dir;
    MakeSaves();
    // Matching ignores case, so *.txt takes B.TXT. The ? stands for a single character: ?.* takes
    // a.sav and B.TXT but not notes.txt.
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {"saves\\*", {"B.TXT", "a.sav", "notes.txt"}},
        {"SAVES\\*.txt", {"B.TXT", "notes.txt"}},
        {"saves\\?.*", {"B.TXT", "a.sav"}},
        {"saves\\slot*", {}}, // folders are not files
        {"saves\\*.none", {}},
    };
    for (const Case& test : cases) {
        TNameList names;
        // A pattern that matches nothing still returns true with an empty list; false is kept for
        // a folder that cannot be read.
        EXPECT_TRUE(ListFiles(test.pattern, names)) << test.pattern;
        EXPECT_EQ(Sorted(Names(names)), Sorted(test.expected)) << test.pattern;
    }

    TNameList names;
    // This old entry must be gone after the failed call, which shows that the list is emptied on
    // failure too.
    names.Add("stale");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ListFiles("nowhere\\*", names));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not read directory nowhere\\*\n");
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(names.GetName(0), nullptr);
}

TEST(FileUtils, ListSubdirectoriesLeavesOutDotEntries)
{
    TempDir dir;
    MakeSaves();
    TNameList names;
    EXPECT_TRUE(ListSubdirectories("saves\\*", names));
    EXPECT_EQ(Sorted(Names(names)), (std::vector<std::string>{"Slot1", "slot2"}));
    // Without a wildcard the pattern names the folder itself. The entry comes back in its on-disk
    // spelling, and the names from the call before are replaced.
    EXPECT_TRUE(ListSubdirectories("saves\\SLOT2", names));
    EXPECT_EQ(Names(names), std::vector<std::string>{"slot2"});

    testing::internal::CaptureStdout();
    EXPECT_FALSE(ListSubdirectories("nowhere\\*", names));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not read the directory!");
}

TEST(FileUtils, NameListSortsByValueThenByName)
{
    TNameList names;
    // Values are set by index, and indexes follow the order of adding: delta is 0, echo is 4.
    for (const char* name : {"delta", "alpha", "charlie", "bravo", "echo"})
        names.Add(name);
    names.SetValue(0, 30); // delta
    names.SetValue(2, 10); // charlie
    names.SetValue(4, 20); // echo
    names.SetValue(9, 1);  // past the end: ignored
    EXPECT_FALSE(names.HasValue(1));
    names.Sort();
    // Set values ascend among themselves; unset ones fall in by name.
    std::vector<std::string> sorted = Names(names);
    // Gives the position of a name after sorting. A name that is not there yields the list's size,
    // which would count as last.
    auto at = [&](const char* name) { return std::find(sorted.begin(), sorted.end(), name) - sorted.begin(); };
    // Relative order is checked here, not exact positions: 10, 20 and 30 put charlie before echo
    // before delta.
    EXPECT_LT(at("charlie"), at("echo"));
    EXPECT_LT(at("echo"), at("delta"));
    EXPECT_LT(at("alpha"), at("bravo"));
    // The value 10 was set at index 2 and has to move along with its name.
    EXPECT_EQ(names.GetValue(int32_t(at("charlie"))), 10);

    TNameList byName;
    for (const char* name : {"b", "C", "a"})
        byName.Add(name);
    byName.Sort();
    // With no values set, names sort without regard to case; by byte value C would come first.
    EXPECT_EQ(Names(byName), (std::vector<std::string>{"a", "b", "C"}));
}

TEST(FileUtils, DeleteTreeRemovesEverything)
{
    TempDir dir;
    MakeSaves();
    fs::create_directory("Keep");
    WriteTextFile("Keep/target.txt", "kept");
    // The target is absolute because a relative one would be resolved from Saves/slot2, where the
    // link lies.
    fs::create_symlink(fs::absolute("Keep"), "Saves/slot2/link");
    EXPECT_TRUE(DeleteTree("saves"));
    EXPECT_FALSE(fs::exists("Saves"));
    // A link inside the tree goes, what it points to stays.
    EXPECT_EQ(ReadWholeFile("Keep/target.txt"), "kept");
    // The tree is gone by now, so a second call reports failure.
    EXPECT_FALSE(DeleteTree("saves"));
}

TEST(FileUtils, CopyTreeCopiesFoldersAndFiles)
{
    TempDir dir;
    MakeSaves();
    EXPECT_TRUE(CopyTree("saves", "copy"));
    std::vector<std::string> copied;
    for (const auto& entry : fs::recursive_directory_iterator("copy"))
        copied.push_back(entry.path().string());
    EXPECT_EQ(Sorted(copied), (std::vector<std::string>{"copy/B.TXT", "copy/Slot1", "copy/Slot1/quick.000",
                                                         "copy/a.sav", "copy/notes.txt", "copy/slot2",
                                                         "copy/slot2/x", "copy/slot2/x/deep.bin"}));
    EXPECT_EQ(ReadWholeFile("copy/slot2/x/deep.bin"), "deep");

    // A file already at the destination ends the program.
    FatalResult fatal = CatchFatal([] { CopyTree("saves", "copy"); });
    ASSERT_TRUE(fatal.raised);
    // rfind from position 0 tests for a prefix. The rest is left open because the file that
    // collides first depends on directory order.
    EXPECT_EQ(fatal.text.rfind("Error copying saves\\", 0), 0u) << fatal.text;
    EXPECT_EQ(ReadWholeFile("copy/a.sav"), "a");
    // A missing source folder returns false here instead of ending the program.
    EXPECT_FALSE(CopyTree("nowhere", "elsewhere"));
}

TEST(FileUtils, CopyFileOrDie)
{
    TempDir dir;
    WriteTextFile("from.txt", "text");
    // With true as the last argument an existing target is refused; to.txt does not exist yet, so
    // this copy succeeds.
    EXPECT_TRUE(CopyFileOrDie("FROM.TXT", "to.txt", true));
    EXPECT_EQ(ReadWholeFile("to.txt"), "text");
    WriteTextFile("from.txt", "newer");
    EXPECT_TRUE(CopyFileOrDie("from.txt", "to.txt", false));
    EXPECT_EQ(ReadWholeFile("to.txt"), "newer");

    // Allowing an overwrite does not help when the source is missing: that is fatal as well.
    FatalResult fatal = CatchFatal([] { CopyFileOrDie("missing.txt", "to.txt", false); });
    ASSERT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Error copying missing.txt to to.txt");
    fatal = CatchFatal([] { CopyFileOrDie("from.txt", "to.txt", true); });
    EXPECT_EQ(fatal.text, "Error copying from.txt to to.txt");
}

TEST(FileUtils, NextFreeFileNumber)
{
    TempDir dir;
    fs::create_directory("Capture");
    EXPECT_EQ(NextFreeFileNumber("capture\\shot*.jpg", "shot%d.jpg"), 1);
    WriteTextFile("Capture/shot0001.jpg", "");
    WriteTextFile("Capture/shot0007.jpg", "");
    WriteTextFile("Capture/shotX.jpg", ""); // reads no number
    WriteTextFile("Capture/shot0099.png", ""); // does not match the pattern
    // The result is one past the highest number read: 1 and 7 give 8, and the gap from 2 to 6 is
    // not filled.
    EXPECT_EQ(NextFreeFileNumber("capture\\shot*.jpg", "shot%d.jpg"), 8);
    // A missing folder counts like an empty one, so numbering starts at 1.
    EXPECT_EQ(NextFreeFileNumber("missing\\shot*.jpg", "shot%d.jpg"), 1);
}

TEST(FileUtils, VersionOfTheProgramFile)
{
    TempDir dir; // the working folder holds no program file
    char version[64] = "untouched";
    char language[64] = "untouched";
    EXPECT_TRUE(GetFileVersionString("kel.exe", version, sizeof version, language, sizeof language));
    EXPECT_STREQ(version, kProgramFileVersion);
    EXPECT_STREQ(language, "English (United States)");

    // Short buffers cut the text and still end in a zero: 4 bytes hold three characters, 8 bytes
    // just fit "English".
    char shortVersion[4];
    char shortLanguage[8];
    EXPECT_TRUE(GetFileVersionString("bin\\KEL.EXE", shortVersion, sizeof shortVersion, shortLanguage,
                                     sizeof shortLanguage));
    EXPECT_EQ(std::string(shortVersion), std::string(kProgramFileVersion).substr(0, 3));
    EXPECT_STREQ(shortLanguage, "English");

    WriteTextFile("other.exe", "MZ");
    // Refilled so that the next check can tell a buffer left alone from one written again.
    std::snprintf(version, sizeof version, "untouched");
    EXPECT_FALSE(GetFileVersionString("other.exe", version, sizeof version, language, sizeof language));
    EXPECT_STREQ(version, "untouched");
}

TEST(FileUtils, VersionTag)
{
    struct Case {
        const char* fileVersion;
        const char* tag;
    } cases[] = {
        {"0, 9, 0, 7504", "V0.907504a"},
        {"1.2.3.4", "V1.234a"},
        {"0, 9, 3, 5", "V0.935a"},
        {"", "V0.0a"},
        {nullptr, "V0.0a"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MakeVersionTag(test.fileVersion), test.tag);

    TempDir dir;
    InitVersionTag();
    EXPECT_EQ(GetVersionTag(), MakeVersionTag(kProgramFileVersion));
    EXPECT_EQ(GetVersionTag(), "V0.935a");
}

} // namespace
