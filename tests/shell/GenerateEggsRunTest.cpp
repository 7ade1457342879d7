/*
 * Runs the program headless in its egg-generating mode on the sample tree, checks the size of the
 * file it writes, then runs it again and expects the same bytes.
 */
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

ProgramResult RunGenerateAllEggs(const std::string& runtimeFolder)
{
    return RunHeadlessProgram(KEL_PROGRAM, {"eggs.cfg"}, runtimeFolder);
}

} // namespace

TEST_F(ShellTest, GenerateAllEggsWritesTheSameEggsFileTwice)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("eggs.cfg", "width 800\nheight 600\ngenerate all eggs\n");
    // With any earlier file gone, the existence check below proves that the first run wrote one.
    std::filesystem::remove("dat/eggs.000");
    const ProgramResult first = RunGenerateAllEggs(m_dir.Path());
    ASSERT_TRUE(first.exited) << "the tool mode did not end by itself";
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists("dat/eggs.000"));
    const Bytes eggs = ReadBinaryFile("dat/eggs.000");
    ASSERT_GE(eggs.size(), 4u);
    // A four-byte count comes first, then 92 bytes for each egg: 3 eggs make 4 + 3 * 92 = 280
    // bytes.
    EXPECT_EQ(eggs.size(), 4u + size_t(Int32At(eggs, 0)) * 92);
    EXPECT_GT(Int32At(eggs, 0), 0) << "the meadow gets its ghouls";

    // The first run's file stays in place for this run.
    const ProgramResult second = RunGenerateAllEggs(m_dir.Path());
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(ReadBinaryFile("dat/eggs.000"), eggs);
}
