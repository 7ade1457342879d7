// The world editor in the running program on the sample tree, started with
// "-editor" as a world builder starts it: the command bar at the top, the
// state bar at the bottom and the map view between them. The arrows and a
// right drag scroll the view; a click on the command bar's "Tiles" selects
// the Terrain Editor with its Tile Group Window; keypad 0 leaves it, so the
// state bar says no module is selected; 'S' then compresses and saves the
// world, whose report shows as the editor's message plate, closed with its
// button, which reads "Ok". The playback's end closes the window. Every shown frame is compared
// with golden/.
#include "WorldPlayback.h"
#include "shell/Startup.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditorGoldenFile = "editor_frames.txt";
constexpr int kEditorFrames = 34;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkNumpad0 = 0x60;

struct TEditorStep {
    int frame;
    int32_t x, y;
    bool left;
    bool right;
};

// The command bar's "Mode" and, in its menu, "Tiles"; the message plate's
// "Ok".
constexpr int32_t kModeX = 108, kModeY = 8;
constexpr int32_t kTilesX = 115, kTilesY = 36;
constexpr int32_t kOkX = 418, kOkY = 333;
// The light letters of the sample's button pictures (240, 240, 230 in 16
// bits) and how many of them "Ok" has.
constexpr uint8_t kCaptionRgb[3] = {247, 243, 231};
constexpr int kOkCaptionPixels = 28;

constexpr TEditorStep kEditorSteps[] = {
    {0, 400, 300, false, false},
    // A right drag: pressed at (400, 300), then held 200 right and 200 down,
    // 500 world units a frame.
    {6, 400, 300, false, true},
    {7, 600, 500, false, true},
    {9, 600, 500, false, false},
    {12, kModeX, kModeY, false, false},
    {13, kModeX, kModeY, true, false},
    {14, kModeX, kModeY, false, false},
    {16, kTilesX, kTilesY, false, false},
    {17, kTilesX, kTilesY, true, false},
    {18, kTilesX, kTilesY, false, false},
    {20, 400, 300, false, false},
    {27, kOkX, kOkY, false, false},
    {28, kOkX, kOkY, true, false},
    {29, kOkX, kOkY, false, false},
};

// The message plate's button reads "Ok": the caption's letters lie within
// the button around the point the playback clicks.
bool ShowsOkCaption(const RgbPicture& picture)
{
    int letters = 0;
    for (int32_t y = kOkY - 10; y <= kOkY + 8; ++y)
        for (int32_t x = kOkX - 20; x <= kOkX + 20; ++x) {
            const uint8_t* rgb = &picture.rgb[(size_t(y) * picture.width + size_t(x)) * 3];
            letters += rgb[0] == kCaptionRgb[0] && rgb[1] == kCaptionRgb[1] && rgb[2] == kCaptionRgb[2];
        }
    return letters == kOkCaptionPixels;
}

TMouseState EditorMouse(int frame)
{
    const TEditorStep* step = &kEditorSteps[0];
    for (const TEditorStep& s : kEditorSteps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    mouse.rightHeld = step->right ? 1 : 0;
    if (step->left) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

std::vector<playback::TPlaybackKey> EditorKeys()
{
    return {
        {3, kVkRight, 0},
        {4, kVkDown, 0},
        {21, kVkNumpad0, 0},
        {24, 'S', 0},
    };
}

TEST_F(ShellTest, TheEditorStartsOnTheSampleTreeScrollsAndSwitchesModules)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kEditorFrames, EditorMouse, EditorKeys());
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");
    // The shown frames: the loading screen, then the editor's.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    ASSERT_GE(files.size(), size_t(kEditorFrames));
    const std::vector<bool> caption = playback::FramesShowing(files, ShowsOkCaption);
    ASSERT_GE(caption.size(), size_t(kEditorFrames));
    EXPECT_GE(std::count(caption.begin(), caption.end(), true), 2) << "the message plate's button reads \"Ok\"";
    EXPECT_FALSE(caption.back()) << "the button closed the plate";
    playback::ExpectGoldenFrames(HashFrameFiles(files), kEditorGoldenFile);
}

} // namespace
