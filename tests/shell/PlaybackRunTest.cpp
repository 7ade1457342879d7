// The whole program on the sample tree, driven by a recorded input file
// through the headless render library: the mouse moves, Ctrl+F11 takes a
// screenshot, the playback ends and closes the window. Every shown frame and
// the screenshot are compared with the hashes kept in golden/.
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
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

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The mouse glides from the top left towards the bottom right; Ctrl+F11 once.
void WritePlayback(const char* path)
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

std::string HashText(uint64_t hash)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// "name hash" lines, in order.
std::vector<std::pair<std::string, std::string>> ReadHashes(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> hashes;
    std::ifstream file(path);
    std::string name, hash;
    while (file >> name >> hash)
        hashes.push_back({name, hash});
    return hashes;
}

TEST_F(ShellTest, RecordedPlaybackDrawsTheSameFramesAndScreenshot)
{
    ASSERT_TRUE(WriteSampleDataTree("."));
    WriteImplementation(kHeadlessLibrary);
    WritePlayback("playback.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file playback.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    std::vector<std::pair<std::string, std::string>> made;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator("frames"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        ASSERT_FALSE(picture.rgb.empty()) << file;
        made.push_back({file.stem().string(), HashText(Fnv1a(picture.rgb))});
    }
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
    made.push_back({"screenshot", HashText(Fnv1a(std::vector<uint8_t>(jpeg.begin(), jpeg.end())))});

    std::ostringstream text;
    for (const auto& [name, hash] : made)
        text << name << ' ' << hash << '\n';
    WriteTextFile(kGoldenFile, text.str());
    const std::vector<std::pair<std::string, std::string>> golden = ReadHashes(GoldenPath(kGoldenFile, kGoldenFile));
    ASSERT_FALSE(golden.empty()) << "no golden hashes; run with KEL_UPDATE_GOLDEN=1 to write them";
    for (size_t i = 0; i < std::min(made.size(), golden.size()); ++i)
        ASSERT_EQ(made[i], golden[i]) << "the first frame that differs";
    EXPECT_EQ(made.size(), golden.size());
}

} // namespace
