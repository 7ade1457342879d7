// A storm over the sample world: the sample game saved with the hero's
// Timestop armed and priced, loaded through the load window; the player
// right-clicks beside the hero, the hero casts, and the spell starts the
// weather's storm over the hero. The rain level climbs tick by tick and
// darkens the day towards dusk; once it reaches its cap the drops fall,
// except over covered tiles. The run's game rate of 480 makes the level
// climb twenty times as fast as at the default 24 (and the cast take
// longer). Every shown frame is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kWeatherGoldenFile = "weather_frames.txt";
constexpr int32_t kTimestopType = 80;
constexpr int32_t kTimestopCost = 2;
constexpr int kStormClick = 18;
// At a game rate of 480 the rain level reaches its cap (half the ticks of an
// hour) in 4 ticks; after the cast's phases it rains for the last 60 frames.
constexpr int kStormFrames = kStormClick + 264;

TMouseState StormMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(playback::kCentreX + 160, playback::kCentreY + 150);
    mouse.rightClick = frame == kStormClick ? 1 : 0;
    return mouse;
}

TEST_F(ShellTest, AStormDarkensTheDayAndRainsOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kTimestopType, kTimestopCost, before);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    std::filesystem::remove_all("frames");
    playback::WritePlayback("storm.rec", kStormFrames, StormMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "storm.rec", "game rate 480 fps\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kStormFrames));
    playback::ExpectGoldenFrames(made, kWeatherGoldenFile);
}

} // namespace
