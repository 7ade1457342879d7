// The hero's elemental strike as a player casts it on the sample tree: the
// sample game saved with the strike armed and priced, loaded through the
// load window; the player right-clicks the rat east of the hero, the hero
// casts, and the rat is struck three times by a random element. The game is
// saved after the strikes: the rat has lost all its hit points. Every
// shown frame is compared with the hashes in golden/.
#include "ArmedSpellRun.h"
#include "tools/datawriters/SampleLoot.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStrikeGoldenFile = "elemental_strike_frames.txt";
constexpr int32_t kStrikeType = 62;
constexpr int32_t kStrikeCost = 4;
constexpr int32_t kStrikeRatX = 460;
constexpr int32_t kStrikeRatY = 275;
constexpr int kStrikeClick = 18;
// Nine pulses of strikes after the cast starts, and some to spare.
constexpr int kStrikeSave = kStrikeClick + 30;
constexpr int kStrikeFrames = kStrikeSave + 14;

TMouseState StrikeMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kStrikeRatX, kStrikeRatY);
    mouse.rightClick = frame == kStrikeClick ? 1 : 0;
    return mouse;
}

// The statistics behind the saved record of the promoted agent so named.
int32_t StruckNpcHitPoints(const std::string& path, const std::string& name)
{
    const size_t record = playback::SavedNpcRecordAt(ReadBinaryFile(path), name);
    if (record == 0)
        return -1;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    std::fseek(file, long(record) + kNpcRecordBytes, SEEK_SET);
    TSaveStream stream;
    stream.SetFile(file);
    CMonsterStatistics statistics;
    statistics.Load(stream);
    std::fclose(file);
    return statistics.Hp;
}

TEST_F(ShellTest, TheHerosElementalStrikeHitsTheRatOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kStrikeType, kStrikeCost, before, WriteSampleLoot);
    if (HasFatalFailure())
        return;
    const int32_t ratBefore = StruckNpcHitPoints("savegames/m1/data.000", kSampleRatName);
    ASSERT_GT(ratBefore, 0) << "the rat is saved with its hit points";
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kStrikeSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("strike.rec", kStrikeFrames, StrikeMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "strike.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    // The strikes kill the rat; the hero's mana is not compared, since what
    // the kill brings it may refill it.
    const int32_t ratAfter = StruckNpcHitPoints(second, kSampleRatName);
    EXPECT_NE(ratAfter, -1) << "the rat is saved";
    EXPECT_LE(ratAfter, 0) << "three strikes took all of the rat's hit points";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kStrikeFrames));
    playback::ExpectGoldenFrames(made, kStrikeGoldenFile);
}

} // namespace
