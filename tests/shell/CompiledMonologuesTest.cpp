// The monologues of the compiled start: the start set's writer keeps them
// in their binary form, and the quick-start loader reads them from it
// instead of the texts.
#include "WorldPlayback.h"
#include "shell/LoadingOrder.h"
#include "story/Monologues.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

TEST_F(ShellTest, TheQuickStartReadsTheMonologuesFromTheirBinaryFile)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    delete g_Monologues;
    g_Monologues = nullptr;
    LoadMonologues();
    ASSERT_EQ(g_Monologues->Count(), kSampleMonologueCount) << "the sample's monologue text";
    EXPECT_STREQ(CompiledMonologuePath(), "dat\\mono.cmp");
    ASSERT_TRUE(WriteCompiledMonologues());
    ASSERT_TRUE(std::filesystem::exists("dat/mono.cmp"));

    // Without the text, the binary file alone gives the monologue.
    std::filesystem::remove("dat/mono.dat");
    delete g_Monologues;
    g_Monologues = nullptr;
    ReadMonologuesFromCompiled(true);
    LoadMonologues();
    ReadMonologuesFromCompiled(false);
    ASSERT_EQ(g_Monologues->Count(), kSampleMonologueCount);
    ASSERT_EQ(g_Monologues->Monologue(0).lines.size(), 1u);
    EXPECT_EQ(g_Monologues->Monologue(0).lines[0].text, kSampleMonologueLine);
    ASSERT_EQ(g_Monologues->Monologue(1).lines.size(), 1u);
    EXPECT_EQ(g_Monologues->Monologue(1).lines[0].text, kSampleFallenMonologueLine);

    // The texts again once the compiled start is read: none left.
    delete g_Monologues;
    g_Monologues = nullptr;
    LoadMonologues();
    EXPECT_EQ(g_Monologues->Count(), 0);
    delete g_Monologues;
    g_Monologues = nullptr;
}

// A binary file refused while its text is there is compiled again from the
// text, with the warning: the start keeps its monologues.
TEST_F(ShellTest, ARefusedBinaryMonologueFileIsCompiledAgainFromItsText)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    delete g_Monologues;
    g_Monologues = nullptr;
    LoadMonologues();
    ASSERT_TRUE(WriteCompiledMonologues());
    Bytes cut = ReadBinaryFile("dat/mono.cmp");
    ASSERT_GT(cut.size(), 8u);
    cut.resize(cut.size() - 8);
    WriteBinaryFile("dat/mono.cmp", cut);
    delete g_Monologues;
    g_Monologues = nullptr;
    Boxes().shown.clear();
    ReadMonologuesFromCompiled(true);
    LoadMonologues();
    ReadMonologuesFromCompiled(false);
    ASSERT_EQ(g_Monologues->Count(), kSampleMonologueCount) << "no monologues after a refused binary file";
    EXPECT_EQ(g_Monologues->Monologue(0).lines[0].text, kSampleMonologueLine);
    CMonologues again;
    EXPECT_TRUE(again.LoadBinary("dat\\mono.cmp")) << "the binary file was not written again";
    const auto warned = [](const char* text) {
        return std::any_of(Boxes().shown.begin(), Boxes().shown.end(),
                           [&](const ShownBox& box) { return box.text.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(warned("Monologue file dat\\mono.cmp is damaged"));
    EXPECT_TRUE(warned("Monologue file dat\\mono.cmp is compiled again from dat\\mono.dat"));
    delete g_Monologues;
    g_Monologues = nullptr;
}

TEST_F(ShellTest, TheCompiledStartWritesTheMonologuesInTheirBinaryForm)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("monologues.rec", 30, [](int) { return playback::RestingAt(20, 20); }, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "monologues.rec", "compile start\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists("main/startup/data.000")) << "no start set was written";
    CMonologues read;
    ASSERT_TRUE(read.LoadBinary("dat\\mono.cmp"));
    ASSERT_EQ(read.Count(), kSampleMonologueCount);
    EXPECT_EQ(read.Monologue(0).lines[0].text, kSampleMonologueLine);

    // A quick start from the set runs without the monologue text.
    std::filesystem::remove("dat/mono.dat");
    const ProgramResult quick =
        playback::RunPlayback(m_dir.Path(), "monologues.rec", "quickstart \"main\\startup\"\n", "quick.err");
    ASSERT_TRUE(quick.exited) << "the quick start did not end by itself";
    EXPECT_EQ(quick.exitCode, 0) << ReadWholeFile("quick.err");

    // A cut binary file is refused with a warning naming it, and the quick
    // start plays on without monologues.
    Bytes cut = ReadBinaryFile("dat/mono.cmp");
    ASSERT_GT(cut.size(), 8u);
    cut.resize(cut.size() - 8);
    WriteBinaryFile("dat/mono.cmp", cut);
    const ProgramResult damaged =
        playback::RunPlayback(m_dir.Path(), "monologues.rec", "quickstart \"main\\startup\"\ndebug on\n", "cut.err");
    ASSERT_TRUE(damaged.exited) << "the quick start did not end by itself";
    EXPECT_EQ(damaged.exitCode, 0) << ReadWholeFile("cut.err");
    EXPECT_NE(ReadWholeFile("cut.err").find("Monologue file dat\\mono.cmp is damaged"), std::string::npos)
        << ReadWholeFile("cut.err");
}

} // namespace
