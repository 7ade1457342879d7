// The key-bindings window in the running program on the sample tree: a
// recorded playback presses scroll lock (the window opens), clicks the
// assign button of "Character status", presses K (the key is captured) and
// ends; "keylist.txt" written at the exit holds the new key.
#include "graphics/GoldenPng.h"
#include "core/RandomTable.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kFrames = 14;
constexpr int kScrollLockFrame = 2;
constexpr int kClickFrame = 6;
constexpr int kKeyFrame = 10;
constexpr int kScrollLock = 0x91;
constexpr int kLetterK = 'K';
// The window stands centred on 800 x 600; its rows from (20, 40), 25 pixels
// apart; "Character status" is the fifth row, its assign button at x 270.
constexpr int kAssignX = (800 - 415) / 2 + 20 + 270 + 10;
constexpr int kAssignY = (600 - 381) / 2 + 40 + 4 * 25 + 8;

void WritePlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kFrames; ++frame) {
        TMouseState mouse;
        mouse.x = frame < kClickFrame ? 100 : kAssignX;
        mouse.y = frame < kClickFrame ? 100 : kAssignY;
        mouse.leftClick = frame == kClickFrame ? 1 : 0;
        recorder.RecordMouse(mouse);
        if (frame == kScrollLockFrame)
            recorder.RecordKey(kScrollLock);
        if (frame == kKeyFrame)
            recorder.RecordKey(kLetterK);
        recorder.NextFrame();
    }
    recorder.Close();
}

// The line of "keylist.txt" that binds the event.
std::string EventLine(const std::string& text, int event)
{
    std::istringstream lines(text);
    const std::string prefix = std::to_string(~event) + "\t";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

TEST_F(ShellTest, ScrollLockOpensTheKeyBindingsAndACapturedKeyIsWrittenAtExit)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WritePlayback("keys.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file keys.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string keys = ReadWholeFile("keylist.txt");
    ASSERT_FALSE(keys.empty()) << "no keylist.txt at the exit";
    const std::string line = EventLine(keys, 9);
    ASSERT_FALSE(line.empty()) << keys;
    EXPECT_EQ(line, "-10\t-\t-\tk") << "K typed during the capture binds its character";
    EXPECT_NE(keys.find("-2\t- scrolllock"), std::string::npos) << "the window's own key stays";

    // The window was shown: a frame holds its panel at its centre's left edge.
    bool shown = false;
    for (const auto& entry : std::filesystem::directory_iterator("frames")) {
        const RgbPicture picture = ReadPng(entry.path().string());
        if (picture.width != 800 || picture.rgb.empty())
            continue;
        const size_t at = (size_t(450) * 800 + 200) * 3;
        shown = shown || (picture.rgb[at] < 40 && picture.rgb[at + 1] < 48 && picture.rgb[at + 2] > 40);
    }
    EXPECT_TRUE(shown) << "no frame shows the key-bindings window";
}

} // namespace
