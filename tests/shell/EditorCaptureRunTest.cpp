// The world editor's capture in the running program on the sample tree,
// started with "-editor": the arrows scroll the view over the sample's floor
// with its objects, keypad 8 and keypad 0 choose a module and leave it (the
// start's plain module counts as one), 'B' starts the capture of the whole
// world and Escape ends it, leaving no picture behind. Every shown frame is
// compared with golden/. A second run lets the 'B' capture finish:
// "capture\big_shot.png" holds the whole world at one pixel per 16 x 16
// units.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaptureGoldenFile = "editor_capture_frames.txt";
constexpr int kCaptureVkRight = 0x27;
constexpr int kCaptureVkDown = 0x28;
constexpr int kCaptureVkNumpad0 = 0x60;
constexpr int kCaptureVkNumpad8 = 0x68;
constexpr int kCaptureVkEscape = 0x1B;
// 19 steps of 64 right and down: the view's origin at (1216, 1216), over
// the sample's floor from (1280, 1280) on.
constexpr int kCaptureScrollSteps = 19;
constexpr int kCaptureScrolled = 2 + 2 * kCaptureScrollSteps;
constexpr int kCaptureLeaveModule = kCaptureScrolled + 2;
constexpr int kCaptureStartKey = kCaptureLeaveModule + 2;
constexpr int kCaptureEscapeKey = kCaptureStartKey + 4;
constexpr int kCaptureRunFrames = kCaptureEscapeKey + 4;

std::vector<playback::TPlaybackKey> CaptureRunKeys(bool escape)
{
    std::vector<playback::TPlaybackKey> keys;
    for (int i = 0; i < kCaptureScrollSteps; ++i) {
        keys.push_back({2 + i, kCaptureVkRight, 0});
        keys.push_back({2 + kCaptureScrollSteps + i, kCaptureVkDown, 0});
    }
    // 'B' needs no module: the start's plain module counts as one, so a
    // module is chosen and left.
    keys.push_back({kCaptureScrolled, kCaptureVkNumpad8, 0});
    keys.push_back({kCaptureLeaveModule, kCaptureVkNumpad0, 0});
    keys.push_back({kCaptureStartKey, 'B', 0});
    if (escape)
        keys.push_back({kCaptureEscapeKey, kCaptureVkEscape, 0});
    return keys;
}

ProgramResult RunCapturePlayback(const std::string& tempFolder, bool keepFrames)
{
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file editor.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    return RunHeadlessProgram(KEL_PROGRAM, {"-editor", "ci.cfg"}, tempFolder, keepFrames ? frames.c_str() : nullptr,
                              240, "errors.txt");
}

const uint8_t* CaptureRunPixel(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    return picture.rgb.data() + (size_t(y) * picture.width + x) * 3;
}

// The sample's sand tile at (1280, 1408) lies at (64, 192) once the view
// has scrolled: not grass there.
bool CaptureShowsSampleFloor(const RgbPicture& picture)
{
    const uint8_t* p = CaptureRunPixel(picture, 96, 224);
    return !(p[1] > p[0] + 40 && p[1] > p[2] + 40);
}

} // namespace

TEST_F(ShellTest, TheEditorsCaptureEndedByEscapeLeavesNoPicture)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("editor.rec", kCaptureRunFrames, [](int) { return playback::RestingAt(400, 560); },
                            CaptureRunKeys(true));
    const ProgramResult result = RunCapturePlayback(m_dir.Path(), true);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> floor = playback::FramesShowing(files, CaptureShowsSampleFloor);
    ASSERT_GE(floor.size(), size_t(kCaptureRunFrames));
    const size_t start = floor.size() - size_t(kCaptureRunFrames);
    EXPECT_FALSE(floor[start + 1]);
    EXPECT_TRUE(floor[start + kCaptureScrolled + 1]) << "the arrows scrolled to the sample's floor";

    EXPECT_FALSE(std::filesystem::exists("capture/big_shot.png")) << "Escape leaves no picture";
    EXPECT_FALSE(std::filesystem::exists("capture/big_shot.png.tmp"));
    playback::ExpectGoldenFrames(HashFrameFiles(files), kCaptureGoldenFile);
}

TEST_F(ShellTest, TheEditorsBigShotCapturesTheWholeWorld)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    // 41 strips of 800 columns by 128 bands of 512 rows, one a frame.
    constexpr int kCaptureFrames = 41 * 128;
    playback::WritePlayback("editor.rec", kCaptureStartKey + kCaptureFrames + 8,
                            [](int) { return playback::RestingAt(400, 560); }, CaptureRunKeys(false));
    const ProgramResult result = RunCapturePlayback(m_dir.Path(), false);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    ASSERT_TRUE(std::filesystem::exists("capture/big_shot.png"));
    EXPECT_FALSE(std::filesystem::exists("capture/big_shot.png.tmp"));
    const RgbPicture picture = ReadPng("capture/big_shot.png");
    ASSERT_EQ(picture.width, 2048u);
    ASSERT_EQ(picture.height, 4096u);
    // Grass everywhere but the sample's floor: blocks one 64-unit tile
    // apart (4 pixels) average the same picture.
    for (const auto& [x, y] : {std::pair{10u, 10u}, {600u, 90u}, {2000u, 4000u}, {1024u, 2048u}}) {
        EXPECT_TRUE(std::equal(CaptureRunPixel(picture, x, y), CaptureRunPixel(picture, x, y) + 3, CaptureRunPixel(picture, x + 4, y + 4)))
            << x << "," << y;
        const uint8_t* p = CaptureRunPixel(picture, x, y);
        EXPECT_GT(p[1], p[0]) << "green grass at " << x << "," << y;
    }
    // The sample's floor with its objects, 1280 to 1664: not grass.
    bool differs = false;
    for (uint32_t y = 80; y < 104; ++y)
        for (uint32_t x = 80; x < 104; ++x)
            differs = differs || !std::equal(CaptureRunPixel(picture, x, y), CaptureRunPixel(picture, x, y) + 3,
                                             CaptureRunPixel(picture, x % 4 + 8, y % 4 + 8));
    EXPECT_TRUE(differs);
}
