// A map switch in the running program: the game file "two" holds two maps;
// a click walks the hero into the trap region near its start, whose
// teleport trap lands it on map 1; Ctrl+F5 saves as "m1". The saved hero
// stands on map 1 at the landing; every shown frame (the loading frame of
// the switch, then map 1 with its own roof) is compared with the hashes
// kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSwitchGoldenFile = "mapswitch_frames.txt";
// The hero's start; the view is centred on it.
constexpr int32_t kSwitchHeroX = 22 * 64, kSwitchHeroY = 22 * 64 + 16;
constexpr int32_t kSwitchClickX = playback::kCentreX + kSampleMapSwitchRegionX - kSwitchHeroX;
constexpr int32_t kSwitchClickY = playback::kCentreY + kSampleMapSwitchRegionY - kSwitchHeroY;
constexpr int kSwitchAimFrame = 3;
constexpr int kSwitchClickFrame = 6;
constexpr int kSwitchSave = 52;
constexpr int kSwitchFrames = kSwitchSave + 12;

TMouseState SwitchMouse(int frame)
{
    if (frame < kSwitchAimFrame)
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    if (frame == kSwitchClickFrame)
        return playback::ClickAt(kSwitchClickX, kSwitchClickY);
    return playback::RestingAt(kSwitchClickX, kSwitchClickY);
}

// Whether the sample roof's picture shows with its corner at screen (x, y):
// on three rows its grey chimney is greener than the slope on both sides,
// and right of the tree before it the dark ridge is darker than the slopes
// above and below.
bool ShowsSampleRoof(const RgbPicture& picture, int32_t x, int32_t y)
{
    auto channel = [&](int32_t px, int32_t py, int c) {
        px += x;
        py += y;
        if (px < 0 || py < 0 || uint32_t(px) >= picture.width || uint32_t(py) >= picture.height)
            return -1000;
        return int(picture.rgb[(size_t(py) * picture.width + size_t(px)) * 3 + size_t(c)]);
    };
    for (int32_t row : {20, 30, 40})
        if (channel(120, row, 1) - channel(60, row, 1) <= 20 || channel(120, row, 1) - channel(20, row, 1) <= 20)
            return false;
    for (int32_t column : {90, 140, 150})
        if (channel(column, 63, 0) + 20 >= channel(column, 56, 0) || channel(column, 63, 0) + 20 >= channel(column, 70, 0))
            return false;
    return true;
}

TEST_F(ShellTest, ATeleportTrapSwitchesTheHeroToTheSecondMap)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleMapSwitch("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kSwitchSave, "m1");
    playback::WritePlayback("switch.rec", kSwitchFrames, SwitchMouse, keys);
    const ProgramResult result =
        playback::RunPlayback(m_dir.Path(), "switch.rec", std::string("game ") + kSampleMapSwitchGame + "\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/m1/data.000", hero));
    EXPECT_EQ(hero.agent.CurrentMap, 1);
    EXPECT_EQ(hero.agent.CellX(), CellU(kSampleMapSwitchLandingX, kSampleMapSwitchLandingY))
        << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_EQ(hero.agent.CellY(), CellV(kSampleMapSwitchLandingY)) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    // The save keeps both maps, the current one among them.
    EXPECT_TRUE(std::filesystem::exists("savegames/m1/world.x1"));

    // The last frame shows map 1's roof beside the hero.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    ASSERT_FALSE(files.empty());
    const RgbPicture last = ReadPng(files.back().string());
    ASSERT_FALSE(last.rgb.empty());
    const int32_t viewX = hero.agent.TrueX() - playback::kCentreX, viewY = hero.agent.TrueY() - playback::kCentreY;
    EXPECT_TRUE(ShowsSampleRoof(last, kSampleMapSwitchRoofX - viewX, kSampleMapSwitchRoofY - viewY));

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kSwitchFrames));
    playback::ExpectGoldenFrames(made, kSwitchGoldenFile);
}

} // namespace
