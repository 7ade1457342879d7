#include "core/FileUtils.h"
#include "core/RandomTable.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kRecordedFrames = 40;

// A playback of `frames` frames, written by the recorder itself from the
// table of random numbers as start-up leaves it.
void WriteFramePlayback(const char* path, int frames)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < frames; ++frame)
        recorder.NextFrame();
    recorder.Close();
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& runtimeFolder)
{
    return RunHeadlessProgram(KEL_PROGRAM, arguments, runtimeFolder);
}

} // namespace

TEST_F(ShellTest, ProgramRunsTheSampleTreeHeadlessForRecordedFrames)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteFramePlayback("frames.rec", kRecordedFrames);
    // The game frame (no main menu) plays the recording back and then closes the window.
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file frames.rec\n");
    WriteTextFile("debug.lst", "old log\n");
    const ProgramResult result = RunProgram({"ci.cfg"}, m_dir.Path());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists("keylist.txt"));
    EXPECT_TRUE(std::filesystem::exists("init.cfg")) << "the first run leaves its marker";
    EXPECT_FALSE(std::filesystem::exists("debug.lst")) << "old debug logs are deleted";
    EXPECT_TRUE(std::filesystem::is_directory("logs")) << "the fonts were built and their logs written";
    const std::string keys = ReadWholeFile("keylist.txt");
    EXPECT_NE(keys.find("-2\t- scrolllock\t-\n"), std::string::npos);
    EXPECT_NE(keys.find("# Key bindings  (fixed)\n-2\t"), std::string::npos) << "the events are named";
}

TEST_F(ShellTest, ProgramRefusesASecondCopyAndABadStart)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("debug.lst", "old log\n");
    {
        // Another copy of this version holds the semaphore.
        HANDLE held = nullptr;
        {
            ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_dir.Path().c_str());
            held = CreateSemaphoreA(nullptr, 0, 1, GetVersionTag().c_str());
        }
        ASSERT_NE(held, nullptr);
        const ProgramResult refused = RunProgram({}, m_dir.Path());
        CloseHandle(held);
        ASSERT_TRUE(refused.exited);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(std::filesystem::exists("debug.lst")) << "no file is touched";
        EXPECT_FALSE(std::filesystem::exists("keylist.txt"));
    }
    // A command line naming a missing file.
    const ProgramResult missing = RunProgram({"missing.cfg"}, m_dir.Path());
    ASSERT_TRUE(missing.exited);
    EXPECT_NE(missing.exitCode, 0);
    // An invalid resolution.
    WriteTextFile("bad.cfg", "width 800\nheight 480\n");
    WriteTextFile("config.kel", "");
    const ProgramResult invalid = RunProgram({"bad.cfg"}, m_dir.Path());
    ASSERT_TRUE(invalid.exited);
    EXPECT_NE(invalid.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists("keylist.txt"));
}

// A story region drawn past the world's edge (an older editor's mistake)
// no longer ends the start: the program plays on, and in debug mode says
// which file and region it moved.
TEST_F(ShellTest, TheProgramStartsWithARegionPointOutsideTheWorld)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    CRegionSet regions(kRegionStory);
    regions.Load("dat\\region.000");
    const int32_t before = regions.Count();
    for (auto [x, y] : {std::pair{100, 100}, std::pair{40000, 100}, std::pair{100, 300}})
        regions.AddPoint(x, y);
    ASSERT_EQ(regions.FinishRegion(), before);
    regions.Save("dat\\region.000");

    WriteImplementation(kHeadlessLibrary);
    WriteFramePlayback("frames.rec", 8);
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\ndebug on\nmacro play\nmacro file frames.rec\n");
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), nullptr, 240, "run.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("run.err");
    const std::string errors = ReadWholeFile("run.err");
    EXPECT_NE(errors.find("region.000: a point of region " + std::to_string(before) + " (Region " +
                          std::to_string(before) + ") lies outside the world"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Error reading regions"), std::string::npos) << errors;
}
