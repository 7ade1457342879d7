// The game a save folder belongs to: written and read back, an old folder
// without the file, and every way the file can be damaged refused with the
// name left as it was.
#include "core/SavedGameName.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

Bytes ReadNameBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unnamed stream empties the file on opening and closes at the end of the statement, so the
// bytes are on disk before the next read.
void WriteNameBytes(const char* path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

TEST(SavedGameName, IsWrittenAsItsRecordAndReadBack)
{
    TempDir dir;
    std::filesystem::create_directories("savegames/s1");
    // The service gets the game's backslash path, while the test looks at the same folder with
    // forward slashes.
    ASSERT_TRUE(WriteSavedGameName("savegames\\s1", "two"));
    const Bytes bytes = ReadNameBytes("savegames/s1/gamename.000");
    // The record has a fixed size whatever the name's length: id at byte 0, version at 4, name
    // field from 8.
    ASSERT_EQ(bytes.size(), kSavedGameNameBytes);
    EXPECT_EQ(std::memcmp(bytes.data(), "GAME", 4), 0);
    EXPECT_EQ(Int32At(bytes, 4), kSavedGameNameVersion);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8)), "two");
    // Starts at byte 11, the terminator of "two", and runs to the end of the record.
    for (size_t i = 8 + 3; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "the field is padded with zeros, byte " << i;
    std::string game;
    EXPECT_EQ(ReadSavedGameName("savegames\\s1", game), TSavedGameNameState::Read);
    EXPECT_EQ(game, "two");

    // A name as long as the field allows fits; one longer, or none, is not
    // written at all, and an old file goes with it.
    const std::string longest(kSavedGameNameField - 1, 'g');
    ASSERT_TRUE(WriteSavedGameName("savegames\\s1", longest.c_str()));
    EXPECT_EQ(ReadSavedGameName("savegames\\s1", game), TSavedGameNameState::Read);
    EXPECT_EQ(game, longest);
    EXPECT_FALSE(WriteSavedGameName("savegames\\s1", (longest + "g").c_str()));
    EXPECT_FALSE(std::filesystem::exists("savegames/s1/gamename.000"));
    EXPECT_FALSE(WriteSavedGameName("savegames\\s1", ""));
    EXPECT_FALSE(WriteSavedGameName("savegames\\none", "two")) << "no folder";
}

TEST(SavedGameName, AFolderWithoutTheFileTellsNoGame)
{
    TempDir dir;
    std::filesystem::create_directories("savegames/old");
    // A value set beforehand shows whether the reader touches the name when it finds no file.
    std::string game = "kept";
    EXPECT_EQ(ReadSavedGameName("savegames\\old", game), TSavedGameNameState::Missing);
    EXPECT_EQ(game, "kept");
}

TEST(SavedGameName, DamagedFilesAreRefusedAndTheNameKept)
{
    TempDir dir;
    std::filesystem::create_directories("savegames/s1");
    ASSERT_TRUE(WriteSavedGameName("savegames\\s1", "sav"));
    const Bytes good = ReadNameBytes("savegames/s1/gamename.000");
    Bytes otherId = good;
    otherId[0] = 'X';
    Bytes otherVersion = good;
    // Byte 4 belongs to the version, which fills bytes 4 to 7.
    otherVersion[4] = 2;
    Bytes unended = good;
    // Fills the field to its last byte, so no terminating zero is left in it.
    std::memset(unended.data() + 8, 'a', kSavedGameNameField);
    Bytes empty = good;
    std::memset(empty.data() + 8, 0, kSavedGameNameField);
    Bytes longer = good;
    // A zero at the end would look like more padding, so this case is caught by the exact size
    // alone.
    longer.push_back(0);
    Bytes shorter = good;
    shorter.pop_back();
    Bytes control = good;
    // Byte 9 is the second letter of the name, so "sav" becomes "s", a line feed and "v".
    control[9] = '\n';
    const struct {
        const char* why;
        Bytes bytes;
    } cases[] = {
        {"another id", otherId},      {"another version", otherVersion}, {"no end to the name", unended},
        {"an empty name", empty},     {"a byte too many", longer},       {"a byte too few", shorter},
        {"a control character", control}, {"nothing", Bytes{}},
    };
    // Each variant replaces the same file, and the name is set again so that one case cannot hide
    // a change made by another.
    for (const auto& c : cases) {
        WriteNameBytes("savegames/s1/gamename.000", c.bytes);
        std::string game = "kept";
        EXPECT_EQ(ReadSavedGameName("savegames\\s1", game), TSavedGameNameState::Damaged) << c.why;
        EXPECT_EQ(game, "kept") << c.why;
    }
}

TEST(SavedGameName, NamesCompareWithoutCase)
{
    // "tw" against "two" shows that a matching beginning is not enough; the whole name has to
    // agree.
    const struct {
        const char* kept;
        const char* game;
        bool same;
    } cases[] = {
        {"two", "two", true}, {"TWO", "two", true}, {"two", "sav", false}, {"tw", "two", false}, {"two", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameGameName(c.kept, c.game), c.same) << c.kept << " / " << c.game;
    // A null game name is accepted as an argument and matches nothing.
    EXPECT_FALSE(IsSameGameName("two", nullptr));
}

} // namespace
