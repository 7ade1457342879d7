// Saving and loading in the running program on the sample tree: a recorded
// playback presses Ctrl+F5 and saves as "s1", presses Ctrl+F6 and loads
// "s1" (with the question a running game asks), then saves as "s2". The two
// saves hold the same blocks in the fixed order and the same files; the game
// runs on between the load and the second save, so the blocks that passing
// time changes (the clocks, the agents and their classes' timers, the eggs)
// keep only their sizes.
#include "core/RandomTable.h"
#include "shell/SaveManager.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCtrl = 1;
constexpr int kF5 = 0x74;
constexpr int kF6 = 0x75;
constexpr int kEnter = 13;

struct TPlayedKey {
    int frame;
    int key;
    int modifiers;
};

// Saves "s1", loads it over the running game, saves "s2".
constexpr TPlayedKey kSaveLoadKeys[] = {
    {4, kF5, kCtrl}, {8, 'S', 0},  {9, '1', 0},  {10, kEnter, 0},                   // save s1
    {14, kF6, kCtrl}, {17, 'S', 0}, {18, '1', 0}, {19, kEnter, 0}, {22, kEnter, 0}, // load s1
    {28, kF5, kCtrl}, {32, 'S', 0}, {33, '2', 0}, {34, kEnter, 0},                  // save s2
};
constexpr int kSaveLoadFrames = 40;

void WriteSaveLoadPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kSaveLoadFrames; ++frame) {
        TMouseState mouse;
        mouse.x = 400;
        mouse.y = 300;
        recorder.RecordMouse(mouse);
        for (const TPlayedKey& key : kSaveLoadKeys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

// The blocks of "data.000" by tag, in the stream's order; the banner and the
// difficulty come first under "".
std::vector<std::pair<std::string, Bytes>> SaveBlocks(const Bytes& data)
{
    std::vector<std::pair<std::string, Bytes>> blocks;
    size_t start = 0;
    std::string name;
    size_t from = 0;
    for (int block = 0; block <= kSaveBlockCount; ++block) {
        size_t at = data.size();
        size_t tagBytes = 0;
        if (block < kSaveBlockCount) {
            const char* tag = SaveBlockTag(block);
            const size_t length = std::strlen(tag) + 1;
            Bytes marker(4 + length);
            marker[0] = uint8_t(length);
            std::memcpy(marker.data() + 4, tag, length);
            const auto found = std::search(data.begin() + long(from), data.end(), marker.begin(), marker.end());
            if (found == data.end())
                return blocks;
            at = size_t(found - data.begin());
            tagBytes = marker.size();
        }
        blocks.push_back({name, Bytes(data.begin() + long(start), data.begin() + long(at))});
        if (block < kSaveBlockCount)
            name = SaveBlockTag(block);
        start = from = at + tagBytes;
    }
    return blocks;
}

TEST_F(ShellTest, TheProgramSavesLoadsAndSavesAgainThroughItsKeys)
{
    ASSERT_TRUE(WriteSampleDataTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteSaveLoadPlayback("saveload.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file saveload.rec\n");
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    for (const char* slot : {"savegames/s1", "savegames/s2"}) {
        SCOPED_TRACE(slot);
        for (const char* name : {"data.000", "quickinfo.000", "shot.xxx", "world.x0", "objects.x0", "extfree.x0",
                                 "shroud.x0", "inv.i0", "inv.b0", "inv.i1", "inv.b1", "inv.i2", "inv.b2",
                                 "items.000"})
            EXPECT_TRUE(std::filesystem::exists(std::string(slot) + "/" + name)) << name;
        EXPECT_EQ(std::filesystem::file_size(std::string(slot) + "/quickinfo.000"), uintmax_t(kQuickInfoBytes));
        // The picture is the screen's, taken as the save window opened.
        const Bytes shot = ReadBinaryFile(std::string(slot) + "/shot.xxx");
        EXPECT_EQ(shot.size(), size_t(18 + 800 * 600 * 3));
    }
    EXPECT_FALSE(std::filesystem::exists("savegames/s1.tmp"));
    EXPECT_FALSE(std::filesystem::exists("savegames/s2.tmp"));

    const auto first = SaveBlocks(ReadBinaryFile("savegames/s1/data.000"));
    const auto second = SaveBlocks(ReadBinaryFile("savegames/s2/data.000"));
    ASSERT_EQ(first.size(), size_t(kSaveBlockCount + 1));
    ASSERT_EQ(second.size(), first.size());
    const std::set<std::string> timed = {SaveBlockTag(kBlockAgentClasses), SaveBlockTag(kBlockAgents),
                                         SaveBlockTag(kBlockEggs), SaveBlockTag(kBlockTime),
                                         SaveBlockTag(kBlockGameclock)};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].first, first[i].first);
        if (timed.count(first[i].first))
            EXPECT_EQ(second[i].second.size(), first[i].second.size()) << "block " << first[i].first;
        else
            EXPECT_EQ(second[i].second, first[i].second) << "block " << first[i].first;
    }
    for (const char* name : {"world.x0", "objects.x0", "extfree.x0", "shroud.x0", "inv.i0", "inv.b0", "inv.i1",
                             "inv.b1", "inv.i2", "inv.b2", "items.000"})
        EXPECT_EQ(ReadBinaryFile(std::string("savegames/s2/") + name), ReadBinaryFile(std::string("savegames/s1/") + name))
            << name;
}

} // namespace
