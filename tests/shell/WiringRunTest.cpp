// The real program on the sample tree lists its hooks as its start-up left
// them: every hook is installed but those waiting for a subsystem not built
// yet, and none of those is installed.
#include "core/RandomTable.h"
#include "shell/GameWiring.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kWiringFrames = 4;

// Records a few frames without any input. The recorder is closed here so that the file is finished
// before the program opens it.
void WriteShortPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kWiringFrames; ++frame)
        recorder.NextFrame();
    recorder.Close();
}

} // namespace

TEST_F(ShellTest, TheProgramStartsWithEveryHookInstalledOrWaitingForItsOwner)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteShortPlayback("frames.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file frames.rec\n");
    const std::string list = m_dir.Path() + "/hooks.txt";
    setenv(kHookListVariable, list.c_str(), 1);
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path());
    // Unset before the assertions, which leave the test on failure and would otherwise keep the
    // variable for later tests.
    unsetenv(kHookListVariable);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    std::ifstream in(list);
    ASSERT_TRUE(in) << "the program wrote no hook list";
    int hooks = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string table, name, state;
        std::getline(fields, table, '\t');
        std::getline(fields, name, '\t');
        // The last field takes the rest of the line, so a state with spaces such as "waits for"
        // and an owner stays whole.
        std::getline(fields, state);
        ++hooks;
        const TWaitingHook* waiting = FindWaitingHook(table.c_str(), name.c_str());
        if (waiting)
            EXPECT_EQ(state, std::string("waits for ") + waiting->waitsFor)
                << table << "." << name << " is installed: take it off the waiting list";
        else
            EXPECT_EQ(state, "set") << table << "." << name << " is empty in the running game";
    }
    // An empty list would pass the loop without a single check; the count makes it fail.
    EXPECT_GT(hooks, kWaitingHookCount) << "the list holds every hook of the program";
}
