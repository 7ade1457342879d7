// The sample's teleporter stones in the running program, in the game of two
// maps (whose story locations lie on map 0, so that a stone can take the
// party there): the story knows the well's stone from the start. A click far
// to the left walks the hero west into the pit by its start, which drops it
// to map 1; there a click on the pit's place takes it back up beside the
// pit, and two clicks far to the left walk it on west, out of the village,
// towards the villager at the butts; a click on the villager, still a few
// cells off, addresses it, and the story wakes the gate's stone and opens
// the teleport plate for travelling: the well's stone still, the gate's
// glowing. A click on the gate's stone puts the hero at the village gate,
// and the game is saved as "p1". Every shown frame is compared with the
// hashes kept in golden/.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleStory.h"
#include "tools/datawriters/SampleTeleporters.h"
#include "tools/datawriters/SampleTraps.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char* kTeleportGoldenFile = "teleporter_frames.txt";
// The walk west, into the pit.
constexpr int32_t kWestX = 10, kWestY = 300;
constexpr int kPitWalkFrame = 2;
// On map 1 the view is centred on the hero at the landing's cell; the way
// up is the pit's place.
constexpr int32_t kStonesLandingX =
    ((kSampleMapSwitchLandingX + kSampleMapSwitchLandingY) / 32 - kSampleMapSwitchLandingY / 32) * 32;
constexpr int32_t kStonesLandingY = kSampleMapSwitchLandingY / 32 * 32 + 16;
constexpr int32_t kWayUpX = playback::kCentreX + kSamplePitX - kStonesLandingX;
constexpr int32_t kWayUpY = playback::kCentreY + kSamplePitY - kStonesLandingY;
constexpr int kWayUpAimFrame = 40;
constexpr int kWayUpClickFrame = kWayUpAimFrame + 3;
// Back on map 0, saved and loaded (the hero standing), so that the rest,
// far to the left twice, the villager, the stone and the save, ends short
// of the wanderer's first own random draw after the load (about frame
// kBackLoad + 114).
constexpr int kBackSave = kWayUpClickFrame + 62;
constexpr int kBackLoad = kBackSave + 12;
constexpr int kFirstWalkFrame = kBackLoad + 11;
constexpr int kSecondWalkFrame = kFirstWalkFrame + 38;
// The villager at the butts, where the frames show it, at the edge of the
// hero's sight, in the frame before the click (the view moves west with the
// hero, the villager drifts right on the screen).
constexpr int32_t kKeeperX = 123, kKeeperY = 268;
constexpr int kKeeperAimFrame = kSecondWalkFrame + 28;
constexpr int kKeeperClickFrame = kKeeperAimFrame + 4;
// The gate's stone on the plate: the plate centred on the 800 × 600 screen,
// the stone at (300, 90) of its form.
constexpr int32_t kGateStoneX = (800 - 500) / 2 + 300 + kSampleTeleporterStoneSize / 2;
constexpr int32_t kGateStoneY = (600 - 364) / 2 + 90 + kSampleTeleporterStoneSize / 2;
constexpr int kStoneAimFrame = kKeeperClickFrame + 8;
constexpr int kStoneClickFrame = kStoneAimFrame + 4;
constexpr int kTeleportSave = kStoneClickFrame + 7;
constexpr int kTeleportFrames = kTeleportSave + 10;
// The village gate, the first story location.
constexpr int32_t kGateX = kSampleFloorColumn * 64 + 32, kGateY = kSampleFloorRow * 64 + 32;

TMouseState TeleportMouse(int frame)
{
    if (frame >= kStoneAimFrame)
        return frame == kStoneClickFrame ? playback::ClickAt(kGateStoneX, kGateStoneY)
                                         : playback::RestingAt(kGateStoneX, kGateStoneY);
    if (frame >= kKeeperAimFrame)
        return frame == kKeeperClickFrame ? playback::ClickAt(kKeeperX, kKeeperY)
                                          : playback::RestingAt(kKeeperX, kKeeperY);
    if (frame == kPitWalkFrame || frame == kFirstWalkFrame || frame == kSecondWalkFrame)
        return playback::ClickAt(kWestX, kWestY);
    if (frame >= kWayUpAimFrame && frame < kFirstWalkFrame)
        return frame == kWayUpClickFrame ? playback::ClickAt(kWayUpX, kWayUpY) : playback::RestingAt(kWayUpX, kWayUpY);
    return playback::RestingAt(kWestX, kWestY);
}

TEST_F(ShellTest, TheStoryWakesATeleporterStoneAndTheHeroTravelsByIt)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kBackSave, "p0");
    playback::AddLoadKeys(keys, kBackLoad, "p0");
    playback::AddSaveKeys(keys, kTeleportSave, "p1");
    playback::WritePlayback("teleport.rec", kTeleportFrames, TeleportMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "teleport.rec",
                                                       std::string("game ") + kSampleMapSwitchGame + "\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    CZandre engine;
    ASSERT_TRUE(engine.Compile("storyeditor\\story.kel", "r"));
    ASSERT_TRUE(engine.Load("savegames/p1/story.000"));
    ASSERT_NE(engine.Global(kSampleStoryStones), nullptr);
    EXPECT_EQ(engine.Global(kSampleStoryStones)->value, 1) << "the hero asked the keeper of the stones once";

    // The states the save keeps, in the order of "teleporter.txt": the
    // well's stone (location 1) known, the gate's (location 0) usable.
    const Bytes states = ReadBinaryFile("savegames/p1/telpstates.000");
    ASSERT_EQ(states.size(), 20u);
    EXPECT_EQ(Int32At(states, 0), 2);
    EXPECT_EQ(std::vector<int32_t>({Int32At(states, 4), Int32At(states, 8), Int32At(states, 12), Int32At(states, 16)}),
              std::vector<int32_t>({1, 1, 0, 2}));

    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/p1/data.000", hero));
    EXPECT_EQ(hero.agent.CellX(), CellU(kGateX, kGateY)) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_EQ(hero.agent.CellY(), CellV(kGateY)) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_EQ(hero.agent.CurrentMap, 0);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kTeleportGoldenFile);
}

} // namespace
