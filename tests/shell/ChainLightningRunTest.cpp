// The hero's dragon breath as a player casts it on the sample tree with a
// pack of three imps east of the hero: the sample game saved with the
// breath armed and priced, loaded through the load window; the player
// right-clicks the nearest imp and the hero casts. The breath takes the
// hostile creatures in range in the order of the agent list: the archer at
// its post west of the floor, then the three imps; the lightning jumps from
// the hero to the archer, from it back to the first imp and on to the second
// and the third, each bolt drawn and each strike taking hit points. The game
// is saved after the last strike: the hero has paid the cost and every
// creature of the chain has lost one strike's hit points. Every shown frame
// is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "tools/datawriters/SampleImps.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

constexpr const char* kChainGoldenFile = "chain_lightning_frames.txt";
constexpr int32_t kChainType = 81;
constexpr int32_t kChainCost = 3;
constexpr int32_t kChainDamage = 10;
constexpr int32_t kChainDamageRoll = 5;
// The first imp stands east of the hero on the screen's middle row.
constexpr int32_t kImpX = 460;
constexpr int32_t kImpY = 275;
constexpr int kChainClick = 18;
// Bolts 9, 12 and 15 pulses into the breath; each link strikes after the
// default 16 pulses of casting and 16 of connecting.
constexpr int kChainSave = kChainClick + 70;
constexpr int kChainFrames = kChainSave + 14;

TMouseState ChainMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kImpX, kImpY);
    mouse.rightClick = frame == kChainClick ? 1 : 0;
    return mouse;
}

TEST_F(ShellTest, TheHerosDragonBreathChainsLightningThroughThreeImpsOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kChainType, kChainCost, before, WriteSampleImps);
    if (HasFatalFailure())
        return;
    // The chain's creatures in the order they are struck.
    const char* const struck[] = {kSampleArcherName, kSampleImpNames[0], kSampleImpNames[1], kSampleImpNames[2]};
    int32_t hitPointsBefore[std::size(struck)];
    for (size_t i = 0; i < std::size(struck); ++i) {
        hitPointsBefore[i] = armed::SavedNpcHitPoints("savegames/m1/data.000", struck[i]);
        ASSERT_GT(hitPointsBefore[i], 0) << struck[i] << " is saved with its hit points";
    }
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kChainSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("chain.rec", kChainFrames, ChainMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "chain.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kChainCost) << "the hero paid for the cast";
    for (size_t i = 0; i < std::size(struck); ++i) {
        const int32_t lost = hitPointsBefore[i] - armed::SavedNpcHitPoints(second, struck[i]);
        // One strike each: the chain's damage at the hero's level, 10 and a
        // roll below 5.
        EXPECT_GE(lost, kChainDamage) << struck[i] << " was struck by its link";
        EXPECT_LT(lost, kChainDamage + kChainDamageRoll) << struck[i] << " was struck once";
    }
    EXPECT_EQ(armed::SavedNpcHitPoints(second, kSampleArcherTargetName),
              armed::SavedNpcHitPoints("savegames/m1/data.000", kSampleArcherTargetName))
        << "the hero's own side is spared";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kChainFrames));
    playback::ExpectGoldenFrames(made, kChainGoldenFile);
}

} // namespace
