// Loot in the running program on the sample tree: the sample rat appears by
// the hero carrying a chest; a recorded playback clicks it, the hero kills
// it, and the game is saved. The saved rat is dead and its inventory empty;
// the saved world holds the chest it carried and the barrels of its class
// treasure beside its body, besides the sample's own objects; the rat was
// worth the hero's next level; a bat by the hero has risen into the air. The
// sound output's play log shows the blows, the hero's comment and the rat's
// death cry over the map's music; the rat's blood spurts where it dies. A
// second run has the hero beat a sturdier dummy, which leaves blood spots on
// the ground.
#include "FrameHashes.h"
#include "WorldPlayback.h"
#include "agents/Agent.h"
#include "agents/AgentSave.h"
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "shell/SaveManager.h"
#include "shell/ShellTestSupport.h"
#include "shell/SoundWiring.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleLoot.h"
#include "world/ExternalObjectInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLootCtrl = 1;
constexpr int kLootF5 = 0x74;
constexpr int kLootEnter = 13;
// The world is saved as "l0" first; then the cursor rests on the rat (east
// of the hero, on the screen's middle row) before the click that attacks it.
constexpr int kLootAimFrame = 12;
constexpr int kLootClickFrame = 15;
constexpr int kLootSaveFrame = 56;
constexpr int kLootFrames = kLootSaveFrame + 12;
constexpr int kLootAimX = 460;
constexpr int kLootAimY = 275;
// The loot falls within this many pixels of the rat, which stands within a
// cell or two of the hero.
constexpr int kLootReach = 160;

struct TLootKey {
    int frame;
    int key;
    int modifiers;
};
constexpr TLootKey kLootKeys[] = {
    {1, kLootF5, kLootCtrl},
    {5, 'L', 0},
    {6, '0', 0},
    {7, kLootEnter, 0},
    {kLootSaveFrame, kLootF5, kLootCtrl},
    {kLootSaveFrame + 4, 'L', 0},
    {kLootSaveFrame + 5, '1', 0},
    {kLootSaveFrame + 6, kLootEnter, 0},
};

void WriteLootPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kLootFrames; ++frame) {
        TMouseState mouse;
        const bool aimed = frame >= kLootAimFrame;
        mouse.x = aimed ? kLootAimX : 20;
        mouse.y = aimed ? kLootAimY : 20;
        if (frame == kLootClickFrame) {
            mouse.leftClick = 1;
            mouse.leftDownX = mouse.x;
            mouse.leftDownY = mouse.y;
        }
        recorder.RecordMouse(mouse);
        for (const TLootKey& key : kLootKeys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

// The objects of a saved world's external records.
std::vector<ExternalObjectInfo> SavedObjects(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadBinaryFile(path);
    std::vector<ExternalObjectInfo> objects;
    for (size_t at = 0; at + kExternalRecordSize <= bytes.size(); at += kExternalRecordSize)
        if (const ExternalObjectInfo record = ReadExternalRecordBytes(&bytes[at]); !IsFreeRecord(record))
            objects.push_back(record);
    return objects;
}

// Agent 0 of a save's agent block: behind the block's tag, the boost
// counter, the two counts and the agent's tag and kind.
bool ReadLootHero(const std::vector<unsigned char>& data, CPartyMember& hero)
{
    const char* tag = SaveBlockTag(kBlockAgents);
    const size_t tagLength = std::strlen(tag) + 1;
    std::vector<unsigned char> marker(4 + tagLength);
    marker[0] = uint8_t(tagLength);
    std::memcpy(marker.data() + 4, tag, tagLength);
    const auto at = std::search(data.begin(), data.end(), marker.begin(), marker.end());
    if (at == data.end())
        return false;
    const size_t offset = size_t(at - data.begin()) + marker.size() + 3 * 4 + 4 + std::strlen(kSavedAgentTag) + 1;
    if (offset + 4 + sizeof(TAgentRecord) > data.size())
        return false;
    hero.ReadRecord(&data[offset + 4]);
    return true;
}

TEST_F(ShellTest, AKilledMonsterDropsItsInventoryAndItsTreasure)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleLoot("."));
    ASSERT_TRUE(WriteSampleFlyer("."));
    WriteImplementation(kHeadlessLibrary);
    WriteLootPlayback("loot.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file loot.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ScopedEnvironment soundLog(kSoundLogVariable, (m_dir.Path() + "/sound.log").c_str());
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Over the map's music and ambience the hero's six blows are heard (the
    // sample's swing is its step on stone), then the hero's comment on the
    // kill with the rat's death cry. (The archer's arrows that hit the
    // scarecrow meanwhile draw from the random table the blows' rolls use.)
    playback::ExpectSoundsOfTheRun(
        "sound.log", {"stream wav\\music\\day.wav", "stream wav\\ambience\\wind.wav", "sample wav\\steps\\stone.wav",
                      "sample wav\\steps\\stone.wav", "sample wav\\steps\\stone.wav", "sample wav\\steps\\stone.wav",
                      "sample wav\\steps\\stone.wav", "sample wav\\steps\\stone.wav", "stream voice\\ac2_84.mp2",
                      "sample wav\\steps\\grass.wav"});

    CPartyMember hero;
    ASSERT_TRUE(ReadLootHero(ReadBinaryFile("savegames/l1/data.000"), hero)) << "no saved hero";
    EXPECT_NE(hero.StateFlags & SF_FightMode, 0u) << "the click did not attack";

    // The rat was worth the hero's next level, which refilled it.
    playback::TSavedHero before, after;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/l0/data.000", before));
    ASSERT_TRUE(playback::ReadSavedHero("savegames/l1/data.000", after));
    EXPECT_EQ(before.statistics.Level, 1);
    EXPECT_EQ(after.statistics.Level, 2) << "no level-up";
    EXPECT_GE(after.statistics.Experience, 2000);
    EXPECT_EQ(after.statistics.Hp, after.statistics.MaxHitpoints);
    EXPECT_EQ(after.agent.StaminaCounter, 300 * after.statistics.MaxStamina);

    // The bat by the hero rises from the ground while the game runs, up to
    // its band.
    CNpc batBefore, batAfter;
    ASSERT_TRUE(playback::ReadSavedNpc("savegames/l0/data.000", kSampleFlyerName, batBefore)) << "no saved bat";
    ASSERT_TRUE(playback::ReadSavedNpc("savegames/l1/data.000", kSampleFlyerName, batAfter));
    EXPECT_GE(batAfter.Height - batBefore.Height, 40) << "the bat did not rise";
    EXPECT_LE(batAfter.Height, 128);

    // What the world gained between the saves lies by the hero and the rat:
    // the chest the rat carried and at least one barrel of its treasure.
    std::vector<ExternalObjectInfo> gained = SavedObjects("savegames/l1/objects.x0");
    for (const ExternalObjectInfo& old : SavedObjects("savegames/l0/objects.x0")) {
        const auto same = std::find_if(gained.begin(), gained.end(), [&](const ExternalObjectInfo& o) {
            return o.parent == old.parent && o.x == old.x && o.y == old.y;
        });
        if (same != gained.end())
            gained.erase(same);
    }
    int chests = 0, barrels = 0;
    for (const ExternalObjectInfo& object : gained) {
        EXPECT_LE(std::abs(int(object.x) - hero.TrueX()), kLootReach) << object.parent;
        EXPECT_LE(std::abs(int(object.y) - object.height - hero.TrueY()), kLootReach) << object.parent;
        chests += object.parent == kSampleRatCarriedType;
        barrels += object.parent == 1;
    }
    EXPECT_EQ(chests, 1) << "the rat's inventory did not fall";
    EXPECT_GE(barrels, 1) << "the rat's treasure did not fall";

    ExpectGoldenFrameHashes(HashFrameFiles(SortedFrameFiles("frames")), "loot_frames.txt");
}

// The hero's blows on a dummy that bleeds: the blood spots it leaves on the
// ground (pools of the sample's blood pictures) stay in view.
constexpr int kDummyFrames = 240;

// The pools' dark and light reds as the run's daylight shows them.
bool ShowsBloodSpot(const RgbPicture& picture)
{
    for (size_t at = 0; at + 3 <= picture.rgb.size(); at += 3) {
        const uint8_t* p = &picture.rgb[at];
        if ((p[0] == 156 && p[1] == 0 && p[2] == 0) || (p[0] == 231 && p[1] == 24 && p[2] == 16))
            return true;
    }
    return false;
}

void WriteDummyPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kDummyFrames; ++frame) {
        const bool aimed = frame >= kLootAimFrame;
        TMouseState mouse = aimed ? playback::RestingAt(kLootAimX, kLootAimY) : playback::RestingAt(20, 20);
        if (frame == kLootClickFrame)
            mouse = playback::ClickAt(kLootAimX, kLootAimY);
        recorder.RecordMouse(mouse);
        recorder.NextFrame();
    }
    recorder.Close();
}

TEST_F(ShellTest, TheHerosBlowsOnADummyLeaveBloodSpotsOnTheGround)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleDummy("."));
    WriteImplementation(kHeadlessLibrary);
    WriteDummyPlayback("dummy.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file dummy.rec\n");
    std::filesystem::create_directories("frames");
    const std::string framesPath = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), framesPath.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> blood = playback::FramesShowing(files, ShowsBloodSpot);
    ASSERT_FALSE(blood.empty());
    EXPECT_FALSE(blood.front()) << "blood before the fight";
    EXPECT_TRUE(blood.back()) << "no blood spot on the ground";
    playback::ExpectGoldenFrames(HashFrameFiles(files), "dummy_frames.txt");
}

} // namespace
