// The spell engine in the running program on the sample tree: at start the
// program finds every per-level table the spells read and compiles the
// sample's spell timing text into "dat\magic.cmp", and a save made a few
// frames in holds the engine's "Magic" block: the pool of 128 free entries,
// the teleport regions and the heroes' mana costs. Every shown frame is
// compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "spellfx/MagicVisualManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleSpells.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

constexpr const char* kSpellGoldenFile = "spell_frames.txt";
constexpr int kSpellSave = 6;
constexpr int kSpellFrames = kSpellSave + 20;

TMouseState SpellMouse(int)
{
    return playback::RestingAt(playback::kCentreX, playback::kCentreY);
}

// The bytes after the block's tag (int32 length with the terminator, text).
size_t BlockStart(const Bytes& data, const std::string& tag)
{
    const std::string text(data.begin(), data.end());
    const size_t at = text.find(tag);
    return at == std::string::npos ? 0 : at + tag.size() + 1;
}

TEST_F(ShellTest, TheProgramCompilesTheSpellTimingsAndSavesTheSpellPool)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kSpellSave, "m1");
    playback::WritePlayback("spell.rec", kSpellFrames, SpellMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "spell.rec", "", "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // No table was missing as the program started.
    const std::string errors = ReadWholeFile("errors.txt");
    EXPECT_EQ(errors.find("Cannot find property list"), std::string::npos) << errors;

    // The compiled table, byte for byte as the one writer makes it.
    const std::string compiled = ReadWholeFile("dat/magic.cmp");
    const std::vector<uint8_t> expected = CMagicVisualManager::TimingBytes(SampleSpellTimings());
    EXPECT_EQ(Bytes(compiled.begin(), compiled.end()), Bytes(expected.begin(), expected.end()));

    const std::string saved = ReadWholeFile("savegames/m1/data.000");
    const Bytes data(saved.begin(), saved.end());
    size_t at = BlockStart(data, "MagicV0.935 25-02-2002");
    ASSERT_GT(at, 0u) << "the save has no spell block";
    EXPECT_EQ(Int32At(data, at), playback::kPoolEntries);
    at += 4;
    for (int32_t i = 0; i < playback::kPoolEntries; ++i, at += 8) {
        EXPECT_EQ(Int32At(data, at), 0) << "entry " << i << " is free";
        EXPECT_EQ(Int32At(data, at + 4), -1) << i;
    }
    const size_t regions = BlockStart(data, "Check teleport regions");
    EXPECT_EQ(regions, at + 4 + sizeof("Check teleport regions"));
    const size_t costs = BlockStart(data, "End check teleport regions") + 4;
    EXPECT_EQ(BlockStart(data, "ProjectilesV0.935 25-02-2002"),
              costs + 4 * playback::kManaCosts + 4 + sizeof("ProjectilesV0.935 25-02-2002"));

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kSpellFrames));
    playback::ExpectGoldenFrames(made, kSpellGoldenFile);
}

TEST_F(ShellTest, TheCompiledStartWritesTheSpellTimingsAgain)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    // A compiled table from long ago: the program reads it, and the start
    // set writes the table it holds over it.
    const std::vector<uint8_t> table = CMagicVisualManager::TimingBytes(SampleSpellTimings());
    WriteBinaryFile("dat/magic.cmp", Bytes(table.begin(), table.end()));
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time("dat/magic.cmp", longAgo);
    playback::WritePlayback("compile.rec", 40, SpellMouse, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "compile.rec", "compile start\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists("main/startup/data.000")) << "no start set was written";
    EXPECT_GT(std::filesystem::last_write_time("dat/magic.cmp"), longAgo + std::chrono::hours(1));
    const std::string compiled = ReadWholeFile("dat/magic.cmp");
    EXPECT_EQ(Bytes(compiled.begin(), compiled.end()), Bytes(table.begin(), table.end()));
}

} // namespace
