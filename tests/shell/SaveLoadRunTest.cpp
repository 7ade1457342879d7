// Saving and loading in the running program on the sample tree: a recorded
// playback presses Ctrl+F5 and saves as "s1", presses Ctrl+F6 and loads
// "s1" (with the question a running game asks), and presses Ctrl+F5 again
// in the frame before the load runs; then it loads "s1" once more the same
// way and saves "s3". The load runs at the start of a frame and the save
// window opens at its end. The loaded player controller follows no agent
// until its input step, so that first frame carries one tick: "s2" and "s3"
// each hold "s1" one tick on, the one loaded over the first game and the
// other over the loaded one, and every block and every file of the two is
// the same; of "s1" they differ by that tick.
// What the save does not keep stays out of the compare: the clock's timer
// readings and its frame-driven animation counter, the screen pictures, and
// the agents' fights and action sequences, which a load starts empty.
#include "agents/AgentRecord.h"
#include "agents/AgentSave.h"
#include "core/ByteOrder.h"
#include "core/GameClock.h"
#include "core/RandomTable.h"
#include "shell/SaveManager.h"
#include "shell/ShellTestSupport.h"
#include "SaveRunSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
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

// Saves "s1", loads it over the running game, saves "s2", loads "s1" again
// and saves "s3". A key played in frame n reaches the window after that
// frame; the load question's answer (frame 22) sets the pending load in
// frame 23, which runs at the start of frame 24; the Ctrl+F5 of frame 23
// opens the save window at its end. The second round is the first 26 frames
// later.
constexpr TPlayedKey kSaveLoadKeys[] = {
    {4, kF5, kCtrl}, {8, 'S', 0},  {9, '1', 0},  {10, kEnter, 0},                   // save s1
    {14, kF6, kCtrl}, {17, 'S', 0}, {18, '1', 0}, {19, kEnter, 0}, {22, kEnter, 0}, // load s1
    {23, kF5, kCtrl}, {32, 'S', 0}, {33, '2', 0}, {34, kEnter, 0},                  // save s2
    {40, kF6, kCtrl}, {43, 'S', 0}, {44, '1', 0}, {45, kEnter, 0}, {48, kEnter, 0}, // load s1
    {49, kF5, kCtrl}, {58, 'S', 0}, {59, '3', 0}, {60, kEnter, 0},                  // save s3
};
constexpr int kSaveLoadFrames = 66;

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

// "" when equal, else where the bytes first part.
std::string DifferenceAt(const Bytes& saved, const Bytes& again)
{
    if (saved == again)
        return "";
    size_t at = 0;
    while (at < saved.size() && at < again.size() && saved[at] == again[at])
        ++at;
    char text[96];
    std::snprintf(text, sizeof text, "sizes %zu and %zu, first difference at byte %zu", saved.size(), again.size(), at);
    return text;
}

TEST_F(ShellTest, TheProgramSavesLoadsAndSavesAgainThroughItsKeys)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    // The statistics cache holds the sample sword's statistic (semantic 20 of
    // an item of the containers' list) and the hero's amulet's.
    const Bytes itemCache = ReadBinaryFile("dynamic/items.000");
    ASSERT_GE(itemCache.size(), 12u);
    EXPECT_EQ(GetLE32(itemCache.data() + 8), 2) << "the cache holds two items' statistics";
    WriteImplementation(kHeadlessLibrary);
    WriteSaveLoadPlayback("saveload.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file saveload.rec\n");
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    for (const char* slot : {"savegames/s1", "savegames/s2", "savegames/s3"}) {
        SCOPED_TRACE(slot);
        for (const char* name : {"data.000", "quickinfo.000", "shot.xxx", "world.x0", "objects.x0", "extfree.x0",
                                 "shroud.x0", "inv.i0", "inv.b0", "inv.i1", "inv.b1", "inv.i2", "inv.b2",
                                 "items.000"})
            EXPECT_TRUE(std::filesystem::exists(std::string(slot) + "/" + name)) << name;
        EXPECT_EQ(std::filesystem::file_size(std::string(slot) + "/quickinfo.000"), uintmax_t(kQuickInfoBytes));
        // The picture is the screen's, taken as the save window opened.
        const Bytes shot = ReadBinaryFile(std::string(slot) + "/shot.xxx");
        EXPECT_EQ(shot.size(), size_t(18 + 800 * 600 * 3));
        EXPECT_FALSE(std::filesystem::exists(std::string(slot) + ".tmp"));
        // The cache read at start is saved as it was read.
        EXPECT_EQ(DifferenceAt(ReadBinaryFile(std::string(slot) + "/items.000"), itemCache), "");
    }

    const auto first = SaveBlocks(ReadBinaryFile("savegames/s1/data.000"));
    const auto second = SaveBlocks(ReadBinaryFile("savegames/s2/data.000"));
    const auto third = SaveBlocks(ReadBinaryFile("savegames/s3/data.000"));
    ASSERT_EQ(first.size(), size_t(kSaveBlockCount + 1));
    ASSERT_EQ(second.size(), first.size());
    ASSERT_EQ(third.size(), first.size());
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(second[i].first, first[i].first);
        EXPECT_EQ(third[i].first, second[i].first);
        Bytes saved = second[i].second;
        Bytes again = third[i].second;
        if (second[i].first == SaveBlockTag(kBlockGameclock)) {
            // The loaded game's first frame is the one tick s1 is behind.
            ASSERT_EQ(first[i].second.size(), size_t(kGameClockSaveBytes));
            ASSERT_EQ(saved.size(), size_t(kGameClockSaveBytes));
            EXPECT_EQ(GetLE32(saved.data()), GetLE32(first[i].second.data()) + 1) << "ticks carried out";
            EXPECT_EQ(GetLE32(saved.data() + 4), GetLE32(first[i].second.data() + 4) + 1) << "ticks due";
            MaskClockReadings(saved, again);
        }
        if (second[i].first == SaveBlockTag(kBlockAgents))
            MaskAgentRunState(saved, again);
        EXPECT_EQ(DifferenceAt(saved, again), "") << "block \"" << second[i].first << "\"";
    }

    // Every other file of the folder, the subsystems' own files included.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("savegames/s2"))
        names.insert(entry.path().filename().string());
    std::set<std::string> namesAgain;
    for (const auto& entry : std::filesystem::directory_iterator("savegames/s3"))
        namesAgain.insert(entry.path().filename().string());
    EXPECT_EQ(namesAgain, names);
    for (const std::string& name : names) {
        if (name == "data.000" || name == "shot.xxx")
            continue;
        Bytes saved = ReadBinaryFile("savegames/s2/" + name);
        Bytes again = ReadBinaryFile("savegames/s3/" + name);
        // The preview's picture is the screen's; its header is the game's.
        if (name == "quickinfo.000") {
            saved.resize(std::min(saved.size(), size_t(kQuickInfoHeaderBytes)));
            again.resize(std::min(again.size(), size_t(kQuickInfoHeaderBytes)));
        }
        EXPECT_EQ(DifferenceAt(saved, again), "") << name;
    }
}

} // namespace
