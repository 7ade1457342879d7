// The mouse wheel in the running program on the sample tree: a recorded
// playback opens the key-bindings window (scroll lock), whose scrolled view
// shows all its rows, turns the wheel down once over them, clicks the assign
// button of the last row, "Fight mode", and presses K. Rows that all show
// stay where they are under the wheel, so "keylist.txt" binds K to fight
// mode and leaves the pause unbound. Every shown frame is compared with the
// hashes kept in golden/.
#include "FrameHashes.h"
#include "core/RandomTable.h"
#include "plates/KeyBindingPlate.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleLayouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

constexpr int kWheelFrames = 24;
constexpr int kWheelOpenFrame = 2;
constexpr int kWheelAimFrame = 4;
constexpr int kWheelTurnFrame = 6;
constexpr int kWheelClickFrame = 10;
constexpr int kWheelKeyFrame = 14;
constexpr int kWheelCloseFrame = 18;
constexpr int kWheelScrollLock = 0x91;
// The window's modal layer keeps every key from the game; Esc closes it.
constexpr int kWheelEscape = 27;
// Rows are 25 pixels apart; "Fight mode" is the ninth and last.
constexpr int kWheelRowPitch = 25;
constexpr int kWheelFightSlot = 8;
constexpr int kWheelPlateX = (800 - kKeyBindingsWidth) / 2;
constexpr int kWheelPlateY = (600 - kKeyBindingsHeight) / 2;
constexpr int kWheelAssignX = kWheelPlateX + kSampleKeyRowsLeft + 270 + 10;
constexpr int kWheelAssignY = kWheelPlateY + kSampleKeyRowsTop + kWheelFightSlot * kWheelRowPitch + 8;

void WriteWheelPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kWheelFrames; ++frame) {
        TMouseState mouse;
        mouse.x = frame < kWheelAimFrame ? 100 : kWheelAssignX;
        mouse.y = frame < kWheelAimFrame ? 100 : kWheelAssignY;
        mouse.leftClick = frame == kWheelClickFrame ? 1 : 0;
        recorder.RecordMouse(mouse);
        if (frame == kWheelOpenFrame)
            recorder.RecordKey(kWheelScrollLock);
        if (frame == kWheelCloseFrame)
            recorder.RecordKey(kWheelEscape);
        if (frame == kWheelTurnFrame)
            recorder.RecordValueA(-1);
        if (frame == kWheelKeyFrame)
            recorder.RecordKey('K');
        recorder.NextFrame();
    }
    recorder.Close();
}

// The line of "keylist.txt" that binds the event.
std::string WheelEventLine(const std::string& text, int event)
{
    std::istringstream lines(text);
    const std::string prefix = std::to_string(~event) + "\t";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

TEST_F(ShellTest, TheWheelLeavesKeyBindingRowsThatAllShowInPlace)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteWheelPlayback("wheel.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file wheel.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string keys = ReadWholeFile("keylist.txt");
    ASSERT_FALSE(keys.empty()) << "no keylist.txt at the exit";
    EXPECT_EQ(WheelEventLine(keys, 19), "-20\t-\t-\tk") << "the click reached the last row\n" << keys;
    EXPECT_EQ(WheelEventLine(keys, 13), "-14\t- -\t-") << "the pause row stayed unbound\n" << keys;

    ExpectGoldenFrameHashes(HashFrameFiles(SortedFrameFiles("frames")), "wheel_frames.txt");
}

} // namespace
