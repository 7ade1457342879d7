// The object editor's overview selector and the cube editor in the running
// program on the sample tree, driven by recorded input: keypad 5 selects the
// object editor, Extra, "Overview Selector" opens the window of the meta
// objects' groups beside their pictures, and keypad 4 then selects the cube
// editor with the records of the sample's cube list. Every shown frame is
// compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kSelectorGoldenFile = "editor_selector_frames.txt";
constexpr int kSelectorFrames = 24;
constexpr int kSelectorVkNumpad4 = 0x64;
constexpr int kSelectorVkNumpad5 = 0x65;
// The command bar's "Extra" and its second row, "Overview Selector".
constexpr int32_t kSelectorExtraX = 158, kSelectorBarY = 7;
constexpr int32_t kSelectorOverviewX = 170, kSelectorOverviewY = 36;

TMouseState SelectorMouse(int frame)
{
    if (frame >= 6 && frame < 9) {
        TMouseState mouse = playback::RestingAt(kSelectorExtraX, kSelectorBarY);
        if (frame == 7) {
            mouse.leftDown = 1;
            mouse.leftDownX = kSelectorExtraX;
            mouse.leftDownY = kSelectorBarY;
        }
        return mouse;
    }
    if (frame >= 9 && frame < 13) {
        TMouseState mouse = playback::RestingAt(kSelectorOverviewX, kSelectorOverviewY);
        if (frame == 11) {
            mouse.leftDown = 1;
            mouse.leftDownX = kSelectorOverviewX;
            mouse.leftDownY = kSelectorOverviewY;
        }
        return mouse;
    }
    return playback::RestingAt(700, 500);
}

TEST_F(ShellTest, TheObjectEditorsOverviewSelectorAndTheCubeEditorShow)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kSelectorFrames, SelectorMouse,
                            {{3, kSelectorVkNumpad5, 0}, {17, kSelectorVkNumpad4, 0}});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "editor.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kSelectorGoldenFile);
}

} // namespace
