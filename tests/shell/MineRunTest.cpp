// A spider mine of the hero's side goes off when an enemy comes near: the
// sample game with the pack of imps east of the hero is saved, a spider mine
// is put into the save where the booby-trap skill lays it (at the hero's
// feet, of the hero's alignment, with the hero as its attacker), and the
// save is loaded through the load window. The mine sees the nearest imp,
// wakes, walks to it and blows up; the blast takes hit points from the imp.
// The game is saved after the blast: the explosion table holds nothing.
// Every shown frame is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "core/SaveStream.h"
#include "effects/ExplosionManager.h"
#include "tools/datawriters/SampleImps.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr const char* kMineGoldenFile = "mine_frames.txt";
constexpr const char* kExplosionsTag = "ExplosionsV0.935 25-02-2002";
constexpr int32_t kMineDamage = 30;
constexpr int kMineSave = 60;
constexpr int kMineFrames = kMineSave + 14;

// The bytes of an explosion block holding one spider mine at the point.
Bytes MineBlock(int32_t x, int32_t y, int32_t height)
{
    CExplosionManager mines;
    g_ExplosionHooks.alignmentName = [](int32_t) { return "Villagers"; };
    mines.CreateExplosion(1, x, y, height, kExplosionKindSpiderMine, kMineDamage, 0, 0, 0);
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    mines.Save(stream);
    Bytes block(size_t(std::ftell(file)));
    std::rewind(file);
    const size_t read = std::fread(block.data(), 1, block.size(), file);
    std::fclose(file);
    block.resize(read);
    return block;
}

TEST_F(ShellTest, ASpiderMineOfTheHerosSideBlowsUpTheImpThatComesNear)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleImps("."));
    ProgramResult result = playback::PlayRestingAndSave(m_dir.Path(), "first.rec", armed::kFirstFrames, armed::kFirstSave, "m1");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    const std::string first = "savegames/m1/data.000";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero(first, hero));
    Bytes saved = ReadBinaryFile(first);
    const size_t table = armed::AfterTag(saved, kExplosionsTag);
    ASSERT_GT(table, 0u) << "the save holds the explosion block";
    EXPECT_EQ(armed::SavedExplosionSlots(saved), std::make_pair(0, 0)) << "no explosion before";
    const Bytes mine = MineBlock(hero.agent.X, hero.agent.Y, hero.agent.Height);
    saved.erase(saved.begin() + std::ptrdiff_t(table), saved.begin() + std::ptrdiff_t(table) + 4);
    saved.insert(saved.begin() + std::ptrdiff_t(table), mine.begin(), mine.end());
    armed::WriteBytes(first, saved);
    const int32_t impBefore = armed::SavedNpcHitPoints(first, kSampleImpNames[0]);
    ASSERT_GT(impBefore, 0);

    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kMineSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("mine.rec", kMineFrames, [](int) {
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    }, keys);
    result = playback::RunPlayback(m_dir.Path(), "mine.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    const Bytes after = ReadBinaryFile(second);
    const std::pair<int32_t, int32_t> slots = armed::SavedExplosionSlots(after);
    EXPECT_GE(slots.first, 1) << "the mine's slot stays in the table";
    EXPECT_EQ(slots.second, 0) << "the mine and its blast are gone";
    const int32_t impAfter = armed::SavedNpcHitPoints(second, kSampleImpNames[0]);
    EXPECT_LT(impAfter, impBefore) << "the blast hurt the imp";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kMineFrames));
    playback::ExpectGoldenFrames(made, kMineGoldenFile);
}

} // namespace
