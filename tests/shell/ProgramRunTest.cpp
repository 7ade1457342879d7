/*
 * Runs the built program as a separate headless process and judges it from outside, by its exit
 * code, its error output and the files it leaves or deletes. Each test first lays out a folder
 * with the sample tree and a configuration, then starts the program there. Runs meant to succeed
 * are ended by a recorded playback, while the others must end by themselves with a failure code.
 * The tests work with paths relative to the current folder, so that folder must be the right one
 * when files are written and when the program starts.
 */
#include "core/FileUtils.h"
#include "core/RandomTable.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecordedFrames = 40;

// A playback of `frames` frames, written by the recorder itself from the
// table of random numbers as start-up leaves it.
void WriteFramePlayback(const char* path, int frames)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    // No input is handed to the recorder between frames, so the playback does nothing but let time
    // pass.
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
    // Planted so that its absence after the run proves the deletion.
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
            // The semaphore is made under the same runtime folder that the program is given below,
            // so that both copies meet on one name. The variable is needed only while it is
            // created; the handle lives on outside this block.
            ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_dir.Path().c_str());
            held = CreateSemaphoreA(nullptr, 0, 1, GetVersionTag().c_str());
        }
        ASSERT_NE(held, nullptr);
        const ProgramResult refused = RunHeadlessProgram(KEL_PROGRAM, {}, m_dir.Path(), nullptr, 120, "second.err");
        // Released before the assertions, which may leave the test early, and before the later
        // runs, which would otherwise be refused for this reason instead of their own.
        CloseHandle(held);
        ASSERT_TRUE(refused.exited);
        EXPECT_NE(refused.exitCode, 0);
        // It says why, in its box and on the error output.
        const std::string said = ReadWholeFile("second.err");
        EXPECT_NE(said.find("[Keltaron] Keltaron is already running"), std::string::npos) << said;
        EXPECT_NE(said.find("kel: another copy is already running"), std::string::npos) << said;
        // A normal start deletes this log, so finding it shows that the refusal comes before that
        // step.
        EXPECT_TRUE(std::filesystem::exists("debug.lst")) << "no file is touched";
        EXPECT_FALSE(std::filesystem::exists("keylist.txt"));
    }
    // A command line naming a missing file.
    const ProgramResult missing = RunProgram({"missing.cfg"}, m_dir.Path());
    ASSERT_TRUE(missing.exited);
    EXPECT_NE(missing.exitCode, 0);
    // An invalid resolution.
    WriteTextFile("bad.cfg", "width 800\nheight 480\n");
    // Emptied so that no setting in it plays a part in the refusal.
    WriteTextFile("config.kel", "");
    const ProgramResult invalid = RunProgram({"bad.cfg"}, m_dir.Path());
    ASSERT_TRUE(invalid.exited);
    EXPECT_NE(invalid.exitCode, 0);
    // Covers both failed runs above: neither got as far as writing the key list.
    EXPECT_FALSE(std::filesystem::exists("keylist.txt"));
}

namespace {

// A start that cannot go on: the folder it is run in made by `make`, and the
// parts the one message must hold.
struct TFailedStart {
    // Label for the trace of a failing case.
    const char* what;
    // Called with the case's own folder already current; false means the folder could not be
    // prepared and stops the test.
    bool (*make)();
    // Each part is searched for separately, so their order in the message is not checked.
    std::vector<std::string> message;
};

bool MakeNothing()
{
    // The folder stays empty, which is the case being tested.
    return true;
}

bool MakeNoConfiguration()
{
    if (!PlaceSampleTree("."))
        return false;
    std::filesystem::remove("config.lcl");
    return true;
}

bool MakeUnknownGame()
{
    if (!PlaceSampleTree("."))
        return false;
    WriteImplementation(kHeadlessLibrary);
    // The old text is read in full before the file is opened for writing, so the extra line is
    // added to the tree's own settings.
    WriteTextFile("config.kel", ReadWholeFile("config.kel") + "game nosuch\n");
    return true;
}

bool MakeDamagedGameFile()
{
    if (!PlaceSampleTree("."))
        return false;
    WriteImplementation(kHeadlessLibrary);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    Bytes noise(5000);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    WriteBinaryFile("local/Anybody/game.sav", noise);
    return true;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// Started where it cannot play, the program says why in one message (shown
// whatever the configuration) and ends with exit code 1.
TEST_F(ShellTest, AStartThatCannotGoOnSaysWhyInOneMessageAndEnds)
{
    // Kept as a full path because the loop changes the current folder; the expected messages and
    // the error files are built from it.
    const std::string folder = std::filesystem::current_path().string();
    const TFailedStart starts[] = {
        {"a folder without game data", MakeNothing, {"No game data in " + folder + "/nothing", "dat\\props.dat"}},
        {"no configuration", MakeNoConfiguration, {"Error reading config file", "config.lcl", folder + "/props"}},
        {"an unknown game", MakeUnknownGame,
         {"Failed loading map", "game \"nosuch\"", "config.kel", "local\\Anybody\\game.nosuch"}},
        {"a damaged game file", MakeDamagedGameFile,
         {"Failed loading map", "game \"sav\"", "local\\Anybody\\game.sav", "Damaged archive"}},
    };
    // In the same order as the cases above, whose expected texts name "nothing" and "props"
    // literally.
    const char* const folders[] = {"nothing", "props", "unknown", "damaged"};
    for (size_t i = 0; i < std::size(starts); ++i) {
        const TFailedStart& start = starts[i];
        SCOPED_TRACE(start.what);
        std::filesystem::create_directories(folders[i]);
        std::filesystem::current_path(folders[i]);
        ASSERT_TRUE(start.make());
        const std::string errorFile = folder + "/" + folders[i] + ".err";
        const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {}, m_dir.Path(), nullptr, 120, errorFile.c_str());
        // Back to the start before the next case, whose folder is created by a relative name.
        std::filesystem::current_path(folder);
        const std::string errors = ReadWholeFile(errorFile);
        ASSERT_TRUE(result.exited) << errors;
        EXPECT_EQ(result.exitCode, 1) << errors;
        // The headless box writes this mark once per message, after its text. Counting it counts
        // the messages, and cutting at it below leaves the text of the first one.
        EXPECT_EQ(Count(errors, "[answered"), 1u) << "one message\n" << errors;
        EXPECT_EQ(Count(errors, "Proceed ?"), 0u) << errors;
        const std::string message = errors.substr(0, errors.find("[answered"));
        // Searching backwards from position 0 can match only at the very start, so nothing may be
        // printed ahead of the message.
        EXPECT_EQ(message.rfind("[Keltaron] ", 0), 0u) << message;
        for (const std::string& part : start.message)
            EXPECT_NE(message.find(part), std::string::npos) << part << " is not in: " << message;
    }
}

// A story region drawn past the world's edge (an older editor's mistake)
// no longer ends the start: the program plays on, and in debug mode says
// which file and region it moved.
TEST_F(ShellTest, TheProgramStartsWithARegionPointOutsideTheWorld)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    CRegionSet regions(kRegionStory);
    regions.Load("dat\\region.000");
    // Regions are numbered from zero, so the count before adding is the new region's index: with 3
    // regions present, the new one is number 3. The expected error text below uses it twice.
    const int32_t before = regions.Count();
    // Only the second point, with x at 40000, is meant to lie outside; the other two are ordinary
    // corners.
    for (auto [x, y] : {std::pair{100, 100}, std::pair{40000, 100}, std::pair{100, 300}})
        regions.AddPoint(x, y);
    ASSERT_EQ(regions.FinishRegion(), before);
    regions.Save("dat\\region.000");

    WriteImplementation(kHeadlessLibrary);
    WriteFramePlayback("frames.rec", 8);
    // Debug mode is on because the report about the moved point is expected only then.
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
