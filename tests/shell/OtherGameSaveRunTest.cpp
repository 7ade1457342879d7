// Saves of the sample's two games in one save folder list: the game of two
// maps is saved as "t1", the default game as "s1"; a copy of "s1" without
// the file that names its game stands for a save written before games were
// named ("o1"), and a copy whose name file is cut short for a damaged one
// ("b1"). In the default game the load window lists them with their games;
// "t1" is refused with one message naming its game, "b1" loads (its name
// file costs only the name), "o1" loads as it always did, and the
// game is saved after each load. Every shown frame of that run is compared
// with the hashes kept in golden/.
#include "FrameHashes.h"
#include "WorldPlayback.h"
#include "graphics/GoldenPng.h"
#include "core/SavedGameName.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleMapSwitch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kOtherFirstSave = 4;
constexpr int kOtherFirstFrames = kOtherFirstSave + 12;
constexpr int kOtherRefusedLoad = 4;
constexpr int kOtherDamagedLoad = 20;
constexpr int kOtherDamagedSave = 36;
constexpr int kOtherOldLoad = 50;
constexpr int kOtherOldSave = 66;
constexpr int kOtherFrames = kOtherOldSave + 12;
// In the load window: the list's first row and the rows' pitch, and where
// the games stand behind the times.
constexpr int kOtherFirstRowY = 100;
constexpr int kOtherRowPitch = 17;
constexpr int kOtherGameColumnX = 330;
constexpr int kOtherGameColumnEnd = 392;

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The hero's name in a save's preview, which tells which save was loaded.
void NameHeroInPreview(const std::string& folder, const char* name)
{
    Bytes data = ReadBinaryFile(folder + "/quickinfo.000");
    ASSERT_GT(data.size(), 4u + kQuickInfoTextBytes);
    std::memset(&data[4], 0, kQuickInfoTextBytes);
    std::memcpy(&data[4], name, std::strlen(name));
    WriteBinaryFile(folder + "/quickinfo.000", data);
}

std::string PreviewHero(const std::string& folder)
{
    const Bytes data = ReadBinaryFile(folder + "/quickinfo.000");
    return data.size() > 4u + kQuickInfoTextBytes ? std::string(reinterpret_cast<const char*>(&data[4])) : "";
}

TEST_F(ShellTest, ASaveOfTheOtherGameIsRefusedByNameAndTheListNamesEachSavesGame)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kOtherFirstSave, "t1");
    playback::WritePlayback(
        "two.rec", kOtherFirstFrames, [](int) { return playback::RestingAt(playback::kCentreX, playback::kCentreY); },
        keys);
    const ProgramResult two =
        playback::RunPlayback(m_dir.Path(), "two.rec", std::string("game ") + kSampleMapSwitchGame + "\n");
    ASSERT_TRUE(two.exited) << "the program did not end by itself";
    ASSERT_EQ(two.exitCode, 0);
    const ProgramResult first =
        playback::PlayRestingAndSave(m_dir.Path(), "first.rec", kOtherFirstFrames, kOtherFirstSave, "s1");
    ASSERT_TRUE(first.exited) << "the program did not end by itself";
    ASSERT_EQ(first.exitCode, 0);

    // Each save names its game.
    std::string game;
    ASSERT_EQ(ReadSavedGameName("savegames\\t1", game), TSavedGameNameState::Read);
    EXPECT_EQ(game, kSampleMapSwitchGame);
    ASSERT_EQ(ReadSavedGameName("savegames\\s1", game), TSavedGameNameState::Read);
    EXPECT_EQ(game, "sav");

    for (const char* copy : {"o1", "b1"})
        std::filesystem::copy("savegames/s1", std::string("savegames/") + copy,
                              std::filesystem::copy_options::recursive);
    std::filesystem::remove(std::string("savegames/o1/") + kSavedGameNameFile);
    Bytes name = ReadBinaryFile(std::string("savegames/b1/") + kSavedGameNameFile);
    name.resize(6);
    WriteBinaryFile(std::string("savegames/b1/") + kSavedGameNameFile, name);
    NameHeroInPreview("savegames/o1", "Old");
    NameHeroInPreview("savegames/b1", "Broken");
    // The list is ordered by the previews' times: written within one clock
    // tick they tie, so the two copies are given times of their own.
    const auto saved = std::filesystem::last_write_time("savegames/s1/quickinfo.000");
    std::filesystem::last_write_time("savegames/b1/quickinfo.000", saved + std::chrono::seconds(1));
    std::filesystem::last_write_time("savegames/o1/quickinfo.000", saved + std::chrono::seconds(2));

    keys.clear();
    playback::AddLoadKeys(keys, kOtherRefusedLoad, "t1");
    playback::AddLoadKeys(keys, kOtherDamagedLoad, "b1");
    playback::AddSaveKeys(keys, kOtherDamagedSave, "a1");
    playback::AddLoadKeys(keys, kOtherOldLoad, "o1");
    playback::AddSaveKeys(keys, kOtherOldSave, "a2");
    playback::WritePlayback(
        "loads.rec", kOtherFrames, [](int) { return playback::RestingAt(playback::kCentreX, playback::kCentreY); },
        keys);
    std::filesystem::remove_all("frames");
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "loads.rec", "", "loads.err");
    const std::string errors = ReadWholeFile("loads.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself\n" << errors;
    EXPECT_EQ(result.exitCode, 0) << errors;

    // One refusal, naming the save, its game and the game running.
    EXPECT_EQ(CountOf(errors, "Can't load savegames\\t1: it is a save of the game \"two\", not of the game \"sav\""),
              1u)
        << errors;
    EXPECT_EQ(CountOf(errors, "Can't load"), 1u) << errors;
    // The damaged name and the missing one cost nothing else: both loaded.
    EXPECT_EQ(PreviewHero("savegames/a1"), "Broken");
    EXPECT_EQ(PreviewHero("savegames/a2"), "Old");
    ASSERT_EQ(ReadSavedGameName("savegames\\a2", game), TSavedGameNameState::Read);
    EXPECT_EQ(game, "sav");

    // The load window lists t1, s1, b1 and o1, oldest first; the hashes do
    // not see the column of times, so the games behind the times are looked
    // for here: written where the times end on the rows of t1 and s1, not on
    // those of b1 and o1.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    bool seen = false;
    RgbPicture picture;
    for (const std::filesystem::path& file : files) {
        ReadPngInto(file.string(), picture);
        int left = 0, top = 0;
        if (!FindLoadSaveWindow(picture, left, top))
            continue;
        for (int row = 0; row < 4; ++row) {
            int lit = 0;
            for (int y = top + kOtherFirstRowY + row * kOtherRowPitch; y < top + kOtherFirstRowY + (row + 1) * kOtherRowPitch; ++y)
                for (int x = left + kOtherGameColumnX; x < left + kOtherGameColumnEnd; ++x) {
                    const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + size_t(x)) * 3];
                    lit += int(p[0]) + int(p[1]) + int(p[2]) > 300;
                }
            EXPECT_EQ(lit > 0, row < 2) << file << ": row " << row;
        }
        seen = true;
        break;
    }
    EXPECT_TRUE(seen) << "no frame shows the load window";

    playback::ExpectGoldenFrames(HashFrameFiles(files), "other_game_save_frames.txt");
}

} // namespace
