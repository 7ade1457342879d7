// The whole program on the sample tree, driven by a recorded input file
// through the headless render library: the mouse moves, Ctrl+F11 takes a
// screenshot, the playback ends and closes the window. Every shown frame and
// the screenshot are compared with the hashes kept in golden/.
#include "FrameHashes.h"
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kPlaybackFrames = 24;
constexpr int kScreenshotFrame = 16;
constexpr const char* kGoldenFile = "playback_frames.txt";
// Where the sample sentry stands on the screen (left, top, right, bottom).

// The mouse glides from the top left towards the bottom right; Ctrl+F11 once.
void WriteGlidingPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kPlaybackFrames; ++frame) {
        TMouseState mouse;
        mouse.x = 40 + 25 * frame;
        mouse.y = 30 + 18 * frame;
        recorder.RecordMouse(mouse);
        if (frame == kScreenshotFrame)
            recorder.RecordValueB(1);
        recorder.NextFrame();
    }
    recorder.Close();
}

TEST_F(ShellTest, RecordedPlaybackDrawsTheSameFramesAndScreenshot)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteGlidingPlayback("playback.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file playback.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    FrameHashList made = HashFrameFiles(files);
    ASSERT_GE(made.size(), size_t(kPlaybackFrames));
    // The sample figures are drawn in their red shirts in the last frame
    // (where they stand, the frame hashes tell).
    {
        const RgbPicture last = ReadPng(files.back().string());
        int shirt = 0;
        for (uint32_t y = 0; y < last.height; ++y)
            for (uint32_t x = 0; x < last.width; ++x) {
                const uint8_t* p = &last.rgb[(size_t(y) * last.width + x) * 3];
                shirt += p[0] > 150 && p[1] < 60 && p[2] < 70;
            }
        EXPECT_GT(shirt, 200) << "the sample figures are not drawn";
    }
    const std::vector<unsigned char> jpeg = ReadBinaryFile("capture/Keltaron_1.jpg");
    ASSERT_GT(jpeg.size(), 2u) << "Ctrl+F11 wrote no screenshot";
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_FALSE(std::filesystem::exists("capture/Keltaron_2.jpg")) << "one request, one screenshot";
    made.push_back({"screenshot", FrameHashText(FrameBytesHash(std::vector<uint8_t>(jpeg.begin(), jpeg.end())))});

    std::ostringstream text;
    for (const auto& [name, hash] : made)
        text << name << ' ' << hash << '\n';
    WriteTextFile(kGoldenFile, text.str());
    const FrameHashList golden = ReadFrameHashes(GoldenPath(kGoldenFile, kGoldenFile));
    ASSERT_FALSE(golden.empty()) << "no golden hashes; run with KEL_UPDATE_GOLDEN=1 to write them";
    for (size_t i = 0; i < std::min(made.size(), golden.size()); ++i)
        ASSERT_EQ(made[i], golden[i]) << "the first frame that differs";
    EXPECT_EQ(made.size(), golden.size());
}

} // namespace
