// The hero's teleport jump as a player casts it on the sample tree: the
// sample game saved with the jump armed and priced, loaded through the load
// window; the player right-clicks the ground south-west of the hero, the
// hero fades out along a line of sparks and lands on the clicked cell. The
// game is saved after the landing: the hero stands elsewhere and has paid
// the cost. Every shown frame is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kJumpGoldenFile = "teleport_jump_frames.txt";
constexpr int32_t kJumpType = 51;
constexpr int32_t kJumpCost = 2;
// Open ground south-west of the hero (where the recorded walk goes).
constexpr int32_t kJumpX = 272;
constexpr int32_t kJumpY = 396;
constexpr int kJumpClick = 18;
constexpr int kJumpSave = kJumpClick + 70;
constexpr int kJumpFrames = kJumpSave + 14;

TMouseState JumpMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kJumpX, kJumpY);
    mouse.rightClick = frame == kJumpClick ? 1 : 0;
    return mouse;
}

TEST_F(ShellTest, TheHeroJumpsToTheClickedGroundOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kJumpType, kJumpCost, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kJumpSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("jump.rec", kJumpFrames, JumpMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "jump.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/m2/data.000", after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kJumpCost) << "the hero paid for the jump";
    EXPECT_TRUE(after.agent.CellX() != before.agent.CellX() || after.agent.CellY() != before.agent.CellY())
        << "the hero stands elsewhere";
    EXPECT_LT(after.agent.TrueX() + after.agent.TrueY(), before.agent.TrueX() + before.agent.TrueY())
        << "it went west";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kJumpFrames));
    playback::ExpectGoldenFrames(made, kJumpGoldenFile);
}

} // namespace
