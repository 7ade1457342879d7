// Resting in the running program on the sample tree: a click on the bed in
// the house's back room walks the hero round the house, through the pit
// that hurts it, into the room, and rests it there: the view fades to black
// and back. Ctrl+F5 opens the save window during the rest; the clock
// stands while it is open (no game time passes, so the villagers draw
// nothing from the random table and the written playback stays in step),
// and the rest, carried by the frames, ends under it. The game is saved as
// "r1" once the view shows again, and the program ends with the recording.
// The save holds the pit fired and the hero whole; every shown frame is
// compared with the hashes kept in golden/.
#include "SavedTraps.h"
#include "WorldPlayback.h"
#include "graphics/ScreenFade.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleBed.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleTraps.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kRestGoldenFile = "rest_frames.txt";
// The hero's start, and the view centred on it.
constexpr int32_t kRestHeroX = 22 * 64, kRestHeroY = 22 * 64 + 16;
constexpr int32_t kRestViewX = kRestHeroX - playback::kCentreX;
constexpr int32_t kRestViewY = kRestHeroY - playback::kCentreY;
// The bed's middle on the screen.
constexpr int32_t kRestBedX = kSampleBedX + kSampleBedWidth / 2 - kRestViewX;
constexpr int32_t kRestBedY = kSampleBedY + kSampleBedHeight / 2 - kRestViewY;

struct TRestStep {
    int frame;
    bool click;
    int32_t x, y;
};
// What lies under the cursor is looked up in the frame drawn before: the
// cursor rests on each target before the click.
constexpr TRestStep kRestSteps[] = {
    {0, false, playback::kCentreX, playback::kCentreY},
    {1, false, kRestBedX, kRestBedY},
    {3, true, kRestBedX, kRestBedY},
    {4, false, playback::kCentreX, playback::kCentreY},
};
// The save window opens during the rest and takes the name once the
// rest is over.
constexpr int kRestSaveWindow = 70;
constexpr int kRestSaveName = 118;
constexpr int kRestFrames = kRestSaveName + 12;
// The bed's rest holds the black view for 8 hours, one frame each, and
// turns in one more.
constexpr long kRestDarkFrames = 9;

TMouseState RestMouse(int frame)
{
    const TRestStep* step = &kRestSteps[0];
    for (const TRestStep& s : kRestSteps)
        if (s.frame <= frame)
            step = &s;
    if (step->click && step->frame == frame)
        return playback::ClickAt(step->x, step->y);
    return playback::RestingAt(step->x, step->y);
}

TEST_F(ShellTest, TheHeroRestsInTheBedAndTheGameGoesOn)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<playback::TPlaybackKey> keys = {{kRestSaveWindow, playback::kF5, playback::kCtrl},
                                                      {kRestSaveName, 'R', 0},
                                                      {kRestSaveName + 1, '1', 0},
                                                      {kRestSaveName + 2, playback::kEnter, 0}};
    playback::WritePlayback("rest.rec", kRestFrames, RestMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "rest.rec", "", "rest.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("rest.err");

    playback::TSavedHero rested;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/r1/data.000", rested)) << "no save after the rest";
    // The pit on the way hurt the hero; the rest made it whole again.
    CTrapManager traps;
    ASSERT_TRUE(ReadSavedTraps("savegames/r1/data.000", traps));
    ASSERT_EQ(traps.Count(), kSampleMapSwitchWayUpTrap + 1);
    EXPECT_TRUE(traps.Trap(kSamplePitTrap)->IsDisarmed()) << "the hero did not cross the pit";
    EXPECT_GT(rested.statistics.MaxHitpoints, kSamplePitDamage);
    EXPECT_EQ(rested.statistics.Hp, rested.statistics.MaxHitpoints) << "the rest did not heal the pit's hurt";

    // The view went black for the hours held and the turn, once, and came
    // back: the world shows in frames after the dark ones.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> dark = playback::FramesShowing(files, [](const RgbPicture& picture) {
        return !picture.rgb.empty() &&
               std::all_of(picture.rgb.begin(), picture.rgb.end(), [](uint8_t value) { return value == 0; });
    });
    const auto first = std::find(dark.begin(), dark.end(), true);
    ASSERT_NE(first, dark.end()) << "the view never went black";
    const auto after = std::find(first, dark.end(), false);
    EXPECT_EQ(after - first, kRestDarkFrames);
    EXPECT_EQ(std::count(after, dark.end(), true), 0) << "the view went black again";
    EXPECT_GT(dark.end() - after, kFadeSteps) << "the view did not come back";

    const FrameHashList made = HashFrameFiles(files);
    ASSERT_GE(made.size(), size_t(kRestFrames));
    playback::ExpectGoldenFrames(made, kRestGoldenFile);
}

} // namespace
