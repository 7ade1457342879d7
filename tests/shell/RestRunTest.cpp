// Resting in the running program on the sample tree: a click on the door
// opens it, a click beyond it walks the hero into the back room, and a click
// on the bed there rests the hero: the view fades to black and back. Ctrl+F5
// opens the save window while the view is dark; the clock stands while it is
// open (no game time passes, so the villagers draw nothing from the random
// table and the written playback stays in step), and the rest, carried by the
// frames, ends under it. The game is saved as "r1" once the view shows
// again, and the program ends with the recording. The hero starts whole: the
// pit that could hurt it lies on a walk too long for a written playback
// (the villagers' first draw from the random table puts it out of step and
// ends the program). Every shown frame is compared with the hashes kept in
// golden/.
#include "WorldPlayback.h"
#include "graphics/ScreenFade.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleBed.h"
#include "tools/datawriters/SampleDoor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kRestGoldenFile = "rest_frames.txt";
// The hero's start, and the view centred on it.
constexpr int32_t kRestHeroX = 22 * 64, kRestHeroY = 22 * 64 + 16;
constexpr int32_t kRestViewX = kRestHeroX - playback::kCentreX;
constexpr int32_t kRestViewY = kRestHeroY - playback::kCentreY;
// On the closed door's panel; free ground beyond it, the hero's goal cell.
constexpr int32_t kRestDoorX = kSampleDoorX + 52 - kRestViewX, kRestDoorY = kSampleDoorY + 20 - kRestViewY;
constexpr int32_t kRestGoalX = kSampleDoorX + 36, kRestGoalY = kSampleDoorY + 8;
// The bed's middle, seen from the goal cell's centre.
constexpr int32_t kRestGoalCellY = kRestGoalY / 32 * 32 + 16;
constexpr int32_t kRestBedX = kSampleBedX + kSampleBedWidth / 2 - kRestViewX;
constexpr int32_t kRestBedY = kSampleBedY + kSampleBedHeight / 2 - (kRestViewY + kRestGoalCellY - kRestHeroY);

struct TRestStep {
    int frame;
    bool click;
    int32_t x, y;
};
// What lies under the cursor is looked up in the frame drawn before: the
// cursor rests on each target before the click.
constexpr TRestStep kRestSteps[] = {
    {0, false, playback::kCentreX, playback::kCentreY},
    {3, false, kRestDoorX, kRestDoorY},
    {5, true, kRestDoorX, kRestDoorY},
    {10, false, kRestGoalX - kRestViewX, kRestGoalY - kRestViewY},
    {12, true, kRestGoalX - kRestViewX, kRestGoalY - kRestViewY},
    {13, false, playback::kCentreX, playback::kCentreY},
    {32, false, kRestBedX, kRestBedY},
    {34, true, kRestBedX, kRestBedY},
    {35, false, playback::kCentreX, playback::kCentreY},
};
// The save window opens while the view is dark and takes the name once the
// rest is over.
constexpr int kRestSaveWindow = 60;
constexpr int kRestSaveName = 100;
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
    EXPECT_EQ(rested.statistics.Hp, rested.statistics.MaxHitpoints);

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
