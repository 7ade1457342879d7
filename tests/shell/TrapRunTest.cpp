// A trap in the running program on the sample tree: the game is saved as
// "t0" where the hero stands at its start; a click on free ground beyond the
// pit west of it walks the hero through the pit's region, and Ctrl+F5 saves
// as "t1". The saved hero has lost the pit's damage once, and the saved trap
// block holds the pit as fired; every shown frame is compared with the
// hashes kept in golden/. The sound output's play log shows the sounds the
// run started and that what it mixed is heard.
#include "SavedTraps.h"
#include "WorldPlayback.h"
#include "shell/SoundWiring.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleTraps.h"
#include "world/CellManager.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTrapGoldenFile = "trap_frames.txt";
// The hero's start; the view is centred on it.
constexpr int32_t kTrapHeroX = 22 * 64, kTrapHeroY = 22 * 64 + 16;
// Free ground just past the pit's far side, on the hero's row.
constexpr int32_t kTrapGoalX = kSamplePitX - kSamplePitHalf - 24, kTrapGoalY = kTrapHeroY;
constexpr int32_t kTrapAimX = playback::kCentreX + kTrapGoalX - kTrapHeroX;
constexpr int32_t kTrapAimY = playback::kCentreY + kTrapGoalY - kTrapHeroY;
constexpr int kTrapStartSave = 1;
constexpr int kTrapAimFrame = 10;
constexpr int kTrapClickFrame = 12;
constexpr int kTrapEndSave = 50;
constexpr int kTrapFrames = kTrapEndSave + 10;

// The cursor rests on the goal before the click (what lies under it is
// looked up in the frame drawn before), then goes back to the hero.
TMouseState TrapMouse(int frame)
{
    if (frame == kTrapClickFrame)
        return playback::ClickAt(kTrapAimX, kTrapAimY);
    if (frame >= kTrapAimFrame && frame < kTrapClickFrame)
        return playback::RestingAt(kTrapAimX, kTrapAimY);
    return playback::RestingAt(playback::kCentreX, playback::kCentreY);
}

TEST_F(ShellTest, APitOnTheHerosWayHurtsItOnce)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kTrapStartSave, "t0");
    playback::AddSaveKeys(keys, kTrapEndSave, "t1");
    playback::WritePlayback("trap.rec", kTrapFrames, TrapMouse, keys);
    const ScopedEnvironment soundLog(kSoundLogVariable, (m_dir.Path() + "/sound.log").c_str());
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "trap.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    playback::TSavedHero before, after;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/t0/data.000", before));
    ASSERT_TRUE(playback::ReadSavedHero("savegames/t1/data.000", after));
    EXPECT_EQ(before.agent.TrueX(), kTrapHeroX);
    EXPECT_EQ(after.agent.CellX(), CellU(kTrapGoalX, kTrapGoalY)) << after.agent.TrueX() << "," << after.agent.TrueY();
    EXPECT_EQ(after.agent.CellY(), CellV(kTrapGoalY)) << after.agent.TrueX() << "," << after.agent.TrueY();
    // The hero starts full: the start values' reset derives its hit points
    // from its stamina over the script's value.
    EXPECT_EQ(before.statistics.Hp, before.statistics.MaxHitpoints);
    EXPECT_GT(before.statistics.Hp, kSamplePitDamage);
    EXPECT_EQ(after.statistics.Hp, before.statistics.Hp - kSamplePitDamage)
        << "the pit hurts once";

    // Fired, the pit's trap is spent; the other traps are untouched (the
    // last, the second game's way up, has its region on a map this game
    // does not have).
    CTrapManager start, end;
    ASSERT_TRUE(ReadSavedTraps("savegames/t0/data.000", start));
    ASSERT_TRUE(ReadSavedTraps("savegames/t1/data.000", end));
    ASSERT_EQ(end.Count(), kSampleMapSwitchWayUpTrap + 1);
    ASSERT_EQ(end.Triggers().size(), 2u);
    EXPECT_EQ(end.Triggers()[0].trap, kSamplePitTrap);
    EXPECT_EQ(end.Triggers()[1].trap, kSampleMapSwitchWayUpTrap);
    EXPECT_FALSE(start.Trap(kSamplePitTrap)->IsDisarmed());
    EXPECT_TRUE(end.Trap(kSamplePitTrap)->IsDisarmed());
    for (int32_t n = 0; n < end.Count(); ++n) {
        if (n != kSamplePitTrap) {
            EXPECT_EQ(end.Trap(n)->flags, start.Trap(n)->flags) << n;
        }
    }

    // The map's music and ambience play from the start; the hero's first
    // step on the stone floor is heard.
    playback::ExpectSoundsOfTheRun("sound.log", {"stream wav\\music\\day.wav", "stream wav\\ambience\\wind.wav",
                                                 "sample wav\\steps\\stone.wav"});

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kTrapFrames));
    playback::ExpectGoldenFrames(made, kTrapGoldenFile);
}

} // namespace
