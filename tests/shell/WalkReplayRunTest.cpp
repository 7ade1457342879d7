// The whole program on the sample tree replays a recorded walk: the hero
// stands at its start, a left click on free ground some cells away walks it
// there with the view following, and Ctrl+F5 saves the game. The hero's
// cell is read from the saved agent record; every shown frame is compared
// with the hashes kept in golden/.
#include "FrameHashes.h"
#include "agents/Agent.h"
#include "agents/AgentSave.h"
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "shell/SaveManager.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kWalkGoldenFile = "walk_frames.txt";
constexpr int kWalkCtrl = 1;
constexpr int kWalkF5 = 0x74;
constexpr int kWalkEnter = 13;
// The screen is 800 × 600; the view is centred on the hero, so a click at
// the centre plus (dx, dy) aims at the hero's point plus (dx, dy).
constexpr int32_t kWalkCentreX = 400;
constexpr int32_t kWalkCentreY = 300;
constexpr int32_t kWalkClickDx = -128;
constexpr int32_t kWalkClickDy = 96;
// The cursor rests on the goal a few frames before the click: what lies
// under the cursor is looked up in the frame drawn before.
constexpr int kWalkAimFrame = 3;
constexpr int kWalkClickFrame = 6;
// The walk is over by frame 50. The recording ends before the sample
// villagers' first own random draw (frame 71): a recording written without
// the game's draws would go out of step there and the playback would end.
constexpr int kWalkSaveFrame = 52;
constexpr int kWalkFrames = kWalkSaveFrame + 12;

struct TWalkKey {
    int frame;
    int key;
    int modifiers;
};
constexpr TWalkKey kWalkSaveKeys[] = {
    {kWalkSaveFrame, kWalkF5, kWalkCtrl},
    {kWalkSaveFrame + 4, 'W', 0},
    {kWalkSaveFrame + 5, '1', 0},
    {kWalkSaveFrame + 6, kWalkEnter, 0},
};

// The mouse rests at the centre, moves onto the free ground down to the
// left, clicks there once and stays; at the end the game is saved as "w1".
void WriteWalkPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kWalkFrames; ++frame) {
        TMouseState mouse;
        const bool aimed = frame >= kWalkAimFrame;
        mouse.x = kWalkCentreX + (aimed ? kWalkClickDx : 0);
        mouse.y = kWalkCentreY + (aimed ? kWalkClickDy : 0);
        if (frame == kWalkClickFrame) {
            mouse.leftClick = 1;
            mouse.leftDownX = mouse.x;
            mouse.leftDownY = mouse.y;
        }
        recorder.RecordMouse(mouse);
        for (const TWalkKey& key : kWalkSaveKeys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

// Agent 0 as the save's agent block holds it: the block's tag, the boost
// counter, the two counts, the agent's tag and kind, then its record.
bool ReadSavedHero(const std::vector<unsigned char>& data, CPartyMember& hero)
{
    const char* tag = SaveBlockTag(kBlockAgents);
    const size_t tagLength = std::strlen(tag) + 1;
    std::vector<unsigned char> marker(4 + tagLength);
    marker[0] = uint8_t(tagLength);
    std::memcpy(marker.data() + 4, tag, tagLength);
    auto at = std::search(data.begin(), data.end(), marker.begin(), marker.end());
    if (at == data.end())
        return false;
    size_t offset = size_t(at - data.begin()) + marker.size() + 3 * 4;
    const size_t agentTagLength = std::strlen(kSavedAgentTag) + 1;
    offset += 4 + agentTagLength;
    if (offset + 4 + sizeof(TAgentRecord) > data.size())
        return false;
    int32_t kind = 0;
    std::memcpy(&kind, &data[offset], 4);
    if (kind != kSavedPartyMember)
        return false;
    hero.ReadRecord(&data[offset + 4]);
    return true;
}

TEST_F(ShellTest, ARecordedClickWalksTheHeroAndTheViewFollows)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteWalkPlayback("walk.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file walk.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // The hero started on the centre of the sample's "Hero start" cell and
    // now stands on the clicked cell.
    CPartyMember hero;
    ASSERT_TRUE(ReadSavedHero(ReadBinaryFile("savegames/w1/data.000"), hero)) << "no saved hero";
    const int32_t locationX = kSampleFloorColumn * 64 + 2 * 64, locationY = kSampleFloorRow * 64 + 2 * 64;
    const int32_t startX = locationX, startY = locationY + kCellUnits / 2;
    EXPECT_EQ(hero.CellX(), CellU(startX + kWalkClickDx, startY + kWalkClickDy)) << hero.TrueX() << "," << hero.TrueY();
    EXPECT_EQ(hero.CellY(), CellV(startY + kWalkClickDy)) << hero.TrueX() << "," << hero.TrueY();
    EXPECT_NE(hero.CellX(), CellU(startX, startY));
    EXPECT_EQ(hero.StateFlags & SF_Walking, 0u) << "the walk is over";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kWalkFrames));

    std::ostringstream text;
    for (const auto& [name, hash] : made)
        text << name << ' ' << hash << '\n';
    WriteTextFile(kWalkGoldenFile, text.str());
    const FrameHashList golden = ReadFrameHashes(GoldenPath(kWalkGoldenFile, kWalkGoldenFile));
    ASSERT_FALSE(golden.empty()) << "no golden hashes; run with KEL_UPDATE_GOLDEN=1 to write them";
    for (size_t i = 0; i < std::min(made.size(), golden.size()); ++i)
        ASSERT_EQ(made[i], golden[i]) << "the first frame that differs";
    EXPECT_EQ(made.size(), golden.size());
}

} // namespace
