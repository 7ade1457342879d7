// The hero's lightning as a player casts it on the sample tree with the
// sample rat beside the hero: the sample game saved with the lightning armed and priced (as the skill bar and the
// spell skills would leave them), loaded through the load window; the player
// right-clicks the rat east of the hero, the hero casts, the bolt is drawn
// from the hero to the rat, and the strike takes the rat's hit points. The
// game is saved after the strike: the hero has paid the cost and the rat has
// lost the lightning's damage. Every shown frame is compared with the hashes
// kept in golden/.
#include "ArmedSpellRun.h"
#include "tools/datawriters/SampleLoot.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLightningGoldenFile = "lightning_frames.txt";
constexpr int32_t kLightningType = 1;
constexpr int32_t kLightningCost = 3;
// The rat stands east of the hero on the screen's middle row.
constexpr int32_t kRatX = 460;
constexpr int32_t kRatY = 275;
constexpr int kBoltClick = 18;
// The default phases of a type the timing table does not hold: 16 pulses of
// casting and 16 of connecting before the strike.
constexpr int kBoltSave = kBoltClick + 45;
constexpr int kBoltFrames = kBoltSave + 14;

TMouseState BoltMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kRatX, kRatY);
    mouse.rightClick = frame == kBoltClick ? 1 : 0;
    return mouse;
}

TEST_F(ShellTest, TheHerosLightningStrikesTheRatOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kLightningType, kLightningCost, before, WriteSampleLoot);
    if (HasFatalFailure())
        return;
    const int32_t ratBefore = armed::SavedNpcHitPoints("savegames/m1/data.000", kSampleRatName);
    ASSERT_GT(ratBefore, 0) << "the rat is saved with its hit points";
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kBoltSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("bolt.rec", kBoltFrames, BoltMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "bolt.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kLightningCost) << "the hero paid for the cast";
    const int32_t ratAfter = armed::SavedNpcHitPoints(second, kSampleRatName);
    EXPECT_LT(ratAfter, ratBefore) << "the strike took the rat's hit points";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kBoltFrames));
    playback::ExpectGoldenFrames(made, kLightningGoldenFile);
}

} // namespace
