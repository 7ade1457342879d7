// The owner, treasure, region, bird and NPC editors in the running program on
// the sample tree, started with "-editor" and driven by recorded input. Each run
// first brings the well to the middle of the view (World, Goto..., Location,
// the well, Choose), then selects its module from the Mode menu.
// - Owners: space opens the NPC list and an NPC is chosen; a click makes the
//   chest its property, a Shift-drawn rectangle and "Set Owner" the two
//   barrels under it; File, Save saves the world.
// - Treasure: a click marks the chest (given an inventory) as a treasure
//   holder; the region editor, set to treasure regions, loads the treasure
//   settings, outlines a region and names it, makes the chest's type a
//   candidate and saves the candidates and the regions.
// - Birds (on the sample's game of two maps: the shell refuses bird editing
//   in a world of one map): Page Up twice chooses the blue butterfly, a
//   click places it beside the house the hero starts in; a new game started
//   on the result shows it once the hero walks out of the house.
// - NPCs: "Add Npc", a click on the map, a class, a typed name and the
//   script panel's OK add an NPC with its own location; "Delete Npc" and a
//   click on the sentry remove it and free its location's name; keypad 8
//   and a drag move the well's location, snapped to the cell grid.
// The saved files are read back with the game's readers; every shown frame
// is compared with golden/.
#include "WorldPlayback.h"
#include "editor/LocationEditor.h"
#include "editor/NpcList.h"
#include "editor/TreasureInfo.h"
#include "effects/BirdManager.h"
#include "graphics/GoldenPng.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "world/GameFile.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kOwnRunVkShift = 0x10;
constexpr int kOwnRunVkSpace = 0x20;
constexpr int kOwnRunVkPageUp = 0x21;
constexpr int kOwnRunVkNumpad7 = 0x67;
constexpr int kOwnRunShiftModifier = 4;

// The bar's menus and the rows of their lists.
constexpr int32_t kOwnRunBarY = 7;
constexpr int32_t kOwnRunFileX = 18, kOwnRunWorldX = 60, kOwnRunModeX = 108, kOwnRunExtraX = 158;
constexpr int32_t kOwnRunFileSaveY = 24;
constexpr int32_t OwnRunRowY(int row)
{
    return 22 + 13 * row;
}
constexpr int kOwnRunModeBirds = 14, kOwnRunModeTreasure = 15, kOwnRunModeOwners = 17;
// World, Goto... and its Location; the lookup's well and Choose.
constexpr int32_t kOwnRunGotoX = 70, kOwnRunGotoY = 102, kOwnRunLocationX = 230, kOwnRunLocationY = 115;
constexpr int32_t kOwnRunLookupFirstX = 100, kOwnRunLookupWellY = 52;
constexpr int32_t kOwnRunLookupChooseX = 75, kOwnRunLookupChooseY = 337;

// The view with the well (world 1472, 1472) in its middle.
constexpr int32_t kOwnRunOriginX = 1472 - 400, kOwnRunOriginY = 1472 - 300;

// One step of the pointer: from its frame on it rests at its point; a press
// goes down in its frame, a drag holds the button since the last press, a
// release lets it go.
enum class EOwnRunStep { kRest, kPress, kDrag, kRelease };
struct TOwnRunStep {
    int frame;
    EOwnRunStep kind;
    int32_t x, y;
};

class COwnRunScript {
public:
    void Rest(int frame, int32_t x, int32_t y) { m_steps.push_back({frame, EOwnRunStep::kRest, x, y}); }
    // Moved there a frame before, pressed, let go in the next frame.
    void Click(int frame, int32_t x, int32_t y)
    {
        Rest(frame - 1, x, y);
        m_steps.push_back({frame, EOwnRunStep::kPress, x, y});
        Rest(frame + 1, x, y);
    }
    // A menu of the bar, then its item four frames later.
    void Menu(int frame, int32_t barX, int32_t itemX, int32_t itemY)
    {
        Click(frame, barX, kOwnRunBarY);
        Click(frame + 4, itemX, itemY);
    }
    // The well to the middle of the view, in frames 4 to 23.
    void GotoWell()
    {
        Click(5, kOwnRunWorldX, kOwnRunBarY);
        Click(9, kOwnRunGotoX, kOwnRunGotoY);
        Click(13, kOwnRunLocationX, kOwnRunLocationY);
        Click(18, kOwnRunLookupFirstX, kOwnRunLookupWellY);
        Click(22, kOwnRunLookupChooseX, kOwnRunLookupChooseY);
    }
    // Pressed at the start, moved over three frames, let go at the end.
    void Drag(int frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        Rest(frame - 1, x0, y0);
        m_steps.push_back({frame, EOwnRunStep::kPress, x0, y0});
        for (int i = 1; i <= 3; ++i)
            m_steps.push_back({frame + i, EOwnRunStep::kDrag, x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3});
        m_steps.push_back({frame + 4, EOwnRunStep::kRelease, x1, y1});
        Rest(frame + 5, x1, y1);
    }

    TMouseState Mouse(int frame) const
    {
        const TOwnRunStep* step = nullptr;
        const TOwnRunStep* press = nullptr;
        for (const TOwnRunStep& s : m_steps) {
            if (s.frame > frame)
                continue;
            if (!step || s.frame >= step->frame)
                step = &s;
            if (s.kind == EOwnRunStep::kPress && (!press || s.frame >= press->frame))
                press = &s;
        }
        if (!step)
            return playback::RestingAt(400, 400);
        switch (step->kind) {
        case EOwnRunStep::kPress:
            if (step->frame == frame) {
                TMouseState mouse = playback::RestingAt(step->x, step->y);
                mouse.leftDown = 1;
                mouse.leftDownX = step->x;
                mouse.leftDownY = step->y;
                return mouse;
            }
            break;
        case EOwnRunStep::kDrag:
            if (press)
                return playback::DraggedTo(press->x, press->y, step->x, step->y);
            break;
        case EOwnRunStep::kRelease:
            if (press && step->frame == frame)
                return playback::ReleasedAt(press->x, press->y, step->x, step->y);
            break;
        case EOwnRunStep::kRest: break;
        }
        return playback::RestingAt(step->x, step->y);
    }

    void Write(const char* path, int frames, const std::vector<playback::TPlaybackKey>& keys) const
    {
        playback::WritePlayback(path, frames, [this](int frame) { return Mouse(frame); }, keys);
    }

private:
    std::vector<TOwnRunStep> m_steps;
};

ProgramResult RunOwnEditor(const std::string& folder, const std::string& configuration = "")
{
    return playback::RunEditorPlayback(folder, "editor.rec", configuration, "editor.err");
}

// The saved external records of the sample's objects of a type, in record
// order.
std::vector<ExternalObjectInfo> OwnRunRecordsOfType(int32_t type)
{
    return playback::RecordsOfType(playback::ReadSavedObjects("dynamic/objects.000"), type);
}

constexpr int32_t kOwnRunBarrelType = 1;
constexpr int32_t kOwnRunChestType = 2;
constexpr int32_t kOwnRunWallType = 3;

// ---- Owners

constexpr const char* kOwnRunOwnersGoldenFile = "editor_owner_frames.txt";
constexpr int kOwnRunOwnersFrames = 88;
// The NPC list's wanderer, and its Choose.
constexpr int32_t kOwnRunOwnersNpcX = 100, kOwnRunOwnersNpcY = 160;
constexpr int32_t kOwnRunOwnersChooseX = 116, kOwnRunOwnersChooseY = 375;
// The chest (world 1440, 1568) and a rectangle over the feet of the two
// barrels before the house (world 1374, 1438 and 1394, 1448), clear of the
// house's walls.
constexpr int32_t kOwnRunOwnersChestX = 388, kOwnRunOwnersChestY = 380;
constexpr int32_t kOwnRunOwnersRectX0 = 285, kOwnRunOwnersRectY0 = 301;
constexpr int32_t kOwnRunOwnersRectX1 = 360, kOwnRunOwnersRectY1 = 325;
constexpr int kOwnRunOwnersDragFrame = 56;

TEST_F(ShellTest, TheOwnerEditorGivesObjectsToAnNpcByClickAndByRectangle)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    COwnRunScript script;
    script.GotoWell();
    script.Menu(27, kOwnRunModeX, kOwnRunModeX + 10, OwnRunRowY(kOwnRunModeOwners));
    script.Click(40, kOwnRunOwnersNpcX, kOwnRunOwnersNpcY);
    script.Click(44, kOwnRunOwnersChooseX, kOwnRunOwnersChooseY);
    script.Click(50, kOwnRunOwnersChestX, kOwnRunOwnersChestY);
    script.Drag(kOwnRunOwnersDragFrame, kOwnRunOwnersRectX0, kOwnRunOwnersRectY0, kOwnRunOwnersRectX1,
                kOwnRunOwnersRectY1);
    script.Menu(64, kOwnRunExtraX, kOwnRunExtraX + 12, OwnRunRowY(2));
    script.Menu(73, kOwnRunFileX, kOwnRunFileX, kOwnRunFileSaveY);
    script.Rest(80, 400, 400);
    script.Write("editor.rec", kOwnRunOwnersFrames,
                 {{35, kOwnRunVkSpace, 0}, {kOwnRunOwnersDragFrame, kOwnRunVkShift, kOwnRunShiftModifier}});
    const ProgramResult result = RunOwnEditor(m_dir.Path());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kOwnRunOwnersGoldenFile);

    // The wanderer's index in the NPC file is the owner of the chest and of
    // the two barrels under the rectangle; the third barrel has none.
    CNpcList npcs;
    ASSERT_TRUE(npcs.Load("dat\\npclist.dat"));
    int32_t wanderer = -1;
    for (int32_t n = 0; n < npcs.GetCount(); ++n)
        if (npcs.GetNpc(n).name == kSampleBehaviourAgentNames[1])
            wanderer = n;
    ASSERT_GE(wanderer, 0);
    const std::vector<ExternalObjectInfo> chests = OwnRunRecordsOfType(kOwnRunChestType);
    ASSERT_EQ(chests.size(), 1u);
    ASSERT_TRUE(HasSemantic(chests[0].semantics, kSemProperty));
    EXPECT_EQ(GetObjectSemantic(chests[0].semantics, kSemProperty), wanderer);
    struct TOwnedBarrel {
        int32_t x, y;
        bool owned;
    };
    const TOwnedBarrel expected[] = {{1374, 1438, true}, {1394, 1448, true}, {1482, 1492, false}};
    const std::vector<ExternalObjectInfo> barrels = OwnRunRecordsOfType(kOwnRunBarrelType);
    ASSERT_EQ(barrels.size(), std::size(expected));
    for (const TOwnedBarrel& barrel : expected) {
        const auto at = std::find_if(barrels.begin(), barrels.end(), [&](const ExternalObjectInfo& record) {
            return record.x == barrel.x && record.y == barrel.y;
        });
        ASSERT_NE(at, barrels.end()) << barrel.x << ", " << barrel.y;
        EXPECT_EQ(HasSemantic(at->semantics, kSemProperty), barrel.owned) << barrel.x << ", " << barrel.y;
        if (barrel.owned) {
            EXPECT_EQ(GetObjectSemantic(at->semantics, kSemProperty), wanderer);
        }
    }
    for (const ExternalObjectInfo& wall : OwnRunRecordsOfType(kOwnRunWallType))
        EXPECT_FALSE(HasSemantic(wall.semantics, kSemProperty));
}

// ---- Treasure

constexpr const char* kOwnRunTreasureGoldenFile = "editor_treasure_frames.txt";
constexpr int kOwnRunTreasureFrames = 128;
// The region's corners on the screen, around the chest.
constexpr int32_t kOwnRunTreasureCorners[3][2] = {{300, 350}, {470, 360}, {380, 470}};
constexpr int32_t kOwnRunTreasureTypeX = 330;
// The name window's field and its OK.
constexpr int32_t kOwnRunTreasureNameX = 515, kOwnRunTreasureNameY = 243;
constexpr int32_t kOwnRunTreasureOkX = 385, kOwnRunTreasureOkY = 279;
// The region editor's rows of "Extra".
constexpr int kOwnRunRegionRowFinish = 1, kOwnRunRegionRowType = 14, kOwnRunRegionRowCandidates = 17;
constexpr int kOwnRunRegionRowSaveCandidates = 18, kOwnRunRegionRowLoadCandidates = 19, kOwnRunRegionRowSave = 21;
// The treasure set among the region types.
constexpr int kOwnRunRegionTypeTreasure = 3;

// The sample chest as a container: its record gets the inventory that holds
// its contents, and the working files are packed again into the game file
// the program starts from.
void OwnRunGiveTheChestItsInventory()
{
    std::vector<unsigned char> bytes = ReadBinaryFile("dynamic/objects.000");
    int chests = 0;
    for (size_t at = 0; at + kExternalRecordSize <= bytes.size(); at += kExternalRecordSize) {
        ExternalObjectInfo record = ReadExternalRecordBytes(&bytes[at]);
        if (IsFreeRecord(record) || record.parent != kOwnRunChestType)
            continue;
        SetObjectSemantic(record.semantics, kSemInventory, kSampleChestContents);
        WriteExternalRecordBytes(record, &bytes[at]);
        ++chests;
    }
    ASSERT_EQ(chests, 1);
    WriteBinaryFile("dynamic/objects.000", bytes);
    ASSERT_TRUE(PackSampleGameFile());
}

TEST_F(ShellTest, TheTreasureAndRegionEditorsMarkTheChestAndSaveATreasureRegion)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    OwnRunGiveTheChestItsInventory();
    CRegionSet before(kRegionTreasure);
    before.Load("dat\\region.003");
    COwnRunScript script;
    script.GotoWell();
    script.Menu(27, kOwnRunModeX, kOwnRunModeX + 10, OwnRunRowY(kOwnRunModeTreasure));
    script.Click(36, kOwnRunOwnersChestX, kOwnRunOwnersChestY);
    // Keypad 7 at 40: the region editor.
    const int32_t itemX = kOwnRunExtraX + 12;
    script.Menu(44, kOwnRunExtraX, itemX, OwnRunRowY(kOwnRunRegionRowType));
    script.Click(52, kOwnRunTreasureTypeX, OwnRunRowY(kOwnRunRegionRowType + kOwnRunRegionTypeTreasure));
    script.Menu(56, kOwnRunExtraX, itemX, OwnRunRowY(kOwnRunRegionRowLoadCandidates));
    script.Menu(64, kOwnRunExtraX, itemX, OwnRunRowY(0));
    for (int i = 0; i < 3; ++i)
        script.Click(72 + 2 * i, kOwnRunTreasureCorners[i][0], kOwnRunTreasureCorners[i][1]);
    script.Menu(79, kOwnRunExtraX, itemX, OwnRunRowY(kOwnRunRegionRowFinish));
    // Into the name field; the name is typed in 88 to 92, then OK.
    script.Click(86, kOwnRunTreasureNameX, kOwnRunTreasureNameY);
    script.Click(94, kOwnRunTreasureOkX, kOwnRunTreasureOkY);
    script.Menu(97, kOwnRunExtraX, itemX, OwnRunRowY(kOwnRunRegionRowCandidates));
    script.Click(105, kOwnRunOwnersChestX, kOwnRunOwnersChestY);
    script.Menu(108, kOwnRunExtraX, itemX, OwnRunRowY(kOwnRunRegionRowSaveCandidates));
    script.Menu(116, kOwnRunExtraX, itemX, OwnRunRowY(kOwnRunRegionRowSave));
    script.Rest(123, 400, 400);
    std::vector<playback::TPlaybackKey> keys = {{40, kOwnRunVkNumpad7, 0}};
    int frame = 88;
    for (char c : std::string("HOARD"))
        keys.push_back({frame++, c, 0});
    script.Write("editor.rec", kOwnRunTreasureFrames, keys);
    const ProgramResult result = RunOwnEditor(m_dir.Path());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kOwnRunTreasureGoldenFile);

    // The chest holds treasure, still with its inventory.
    const std::vector<ExternalObjectInfo> chests = OwnRunRecordsOfType(kOwnRunChestType);
    ASSERT_EQ(chests.size(), 1u);
    EXPECT_TRUE(HasSemantic(chests[0].semantics, kSemTreasure));
    EXPECT_TRUE(HasSemantic(chests[0].semantics, kSemGenerated));
    EXPECT_EQ(GetObjectSemantic(chests[0].semantics, kSemInventory), kSampleChestContents);

    // The game's reader finds the named treasure region around the chest.
    CRegionSet after(kRegionTreasure);
    after.Load("dat\\region.003");
    ASSERT_EQ(after.Count(), before.Count() + 1);
    const int32_t n = after.Count() - 1;
    EXPECT_EQ(after.At(n).name, "hoard");
    EXPECT_EQ(after.VertexCount(n), 3);
    EXPECT_TRUE(after.Contains(n, 1440, 1560, after.At(n).map));

    // The treasure settings keep their region and gain the chest's type.
    const CTreasureInfo info(kTreasureInfoFile);
    ASSERT_EQ(info.Regions().size(), 1u);
    EXPECT_EQ(info.Regions()[0].name, kSampleTreasureRegion);
    EXPECT_EQ(info.Regions()[0].frequency, kSampleTreasureFrequency);
    EXPECT_EQ(info.Regions()[0].table, kSampleTreasureTable);
    EXPECT_EQ(info.Candidates(), (std::vector<int32_t>{kSampleTreasureCandidate, kOwnRunChestType}));
    ASSERT_NE(info.GetRegionTable(after.At(n).name.c_str()), nullptr);
    EXPECT_STREQ(info.GetRegionTable(after.At(n).name.c_str()), kSampleTreasureTable);
}

// ---- Birds

constexpr const char* kOwnRunBirdEditorGoldenFile = "editor_bird_frames.txt";
constexpr const char* kOwnRunBirdGameGoldenFile = "editor_bird_game_frames.txt";
constexpr int kOwnRunBirdEditorFrames = 48;
constexpr int kOwnRunBirdGameFrames = 60;
// The shell lets the bird editor start only in a world of several maps: the
// runs play the sample's game of two maps, whose first map is the sample
// world.
const std::string kOwnRunBirdGame = std::string("game ") + kSampleMapSwitchGame + "\n";
// Where the butterfly goes: south-east of the house the hero starts in,
// where the hero walks to (birds do not show while it stands under the
// roof). The view is centred on the hero's start.
constexpr int32_t kOwnRunBirdPlaceX = 1500, kOwnRunBirdPlaceY = 1540;
constexpr int32_t kOwnRunBirdHeroX = 22 * 64, kOwnRunBirdHeroY = 22 * 64 + 16;
constexpr int32_t kOwnRunBirdWalkX = playback::kCentreX + 1500 - kOwnRunBirdHeroX;
constexpr int32_t kOwnRunBirdWalkY = playback::kCentreY + 1570 - kOwnRunBirdHeroY;
constexpr int kOwnRunBirdWalkFrame = 6;
// The blue butterfly's wings on the screen; no other picture of the first
// map has their colour.
constexpr int kOwnRunWingRgb[3] = {90, 121, 255};
constexpr int kOwnRunWingSlack = 12;
constexpr int kOwnRunWingShown = 20;

int OwnRunWingPixels(const RgbPicture& picture)
{
    int count = 0;
    for (size_t at = 0; at + 2 < picture.rgb.size(); at += 3) {
        bool wing = true;
        for (int c = 0; c < 3; ++c)
            wing = wing && std::abs(int(picture.rgb[at + size_t(c)]) - kOwnRunWingRgb[c]) <= kOwnRunWingSlack;
        count += wing ? 1 : 0;
    }
    return count;
}

TEST_F(ShellTest, TheBirdEditorPlacesAButterflyThatTheNewGameShows)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    TBirdMapTable before;
    ASSERT_TRUE(ParseBirdFile(ReadBinaryFile("dat/birds.000"), before));
    COwnRunScript script;
    script.GotoWell();
    script.Menu(27, kOwnRunModeX, kOwnRunModeX + 10, OwnRunRowY(kOwnRunModeBirds));
    script.Click(41, kOwnRunBirdPlaceX - kOwnRunOriginX, kOwnRunBirdPlaceY - kOwnRunOriginY);
    script.Rest(44, 400, 400);
    script.Write("editor.rec", kOwnRunBirdEditorFrames, {{36, kOwnRunVkPageUp, 0}, {38, kOwnRunVkPageUp, 0}});
    const ProgramResult result = RunOwnEditor(m_dir.Path(), kOwnRunBirdGame);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kOwnRunBirdEditorGoldenFile);

    // The game's reader: the first map holds the butterfly, the second map
    // its flocks as before.
    TBirdMapTable after;
    ASSERT_TRUE(ParseBirdFile(ReadBinaryFile("dat/birds.000"), after));
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(after[0].size(), before[0].size() + 1);
    EXPECT_EQ(after[0].back().x, kOwnRunBirdPlaceX);
    EXPECT_EQ(after[0].back().y, kOwnRunBirdPlaceY);
    EXPECT_EQ(after[0].back().kind, kBirdButterflyB);
    EXPECT_EQ(after[1].size(), before[1].size());

    // A new game on the tree: the butterfly flutters by the hero.
    std::filesystem::remove_all("frames");
    playback::WritePlayback("game.rec", kOwnRunBirdGameFrames, [](int frame) {
        if (frame < kOwnRunBirdWalkFrame - 2)
            return playback::RestingAt(playback::kCentreX, playback::kCentreY);
        return frame == kOwnRunBirdWalkFrame ? playback::ClickAt(kOwnRunBirdWalkX, kOwnRunBirdWalkY)
                                       : playback::RestingAt(kOwnRunBirdWalkX, kOwnRunBirdWalkY);
    }, {});
    const ProgramResult game = playback::RunPlayback(m_dir.Path(), "game.rec", kOwnRunBirdGame, "game.err");
    ASSERT_TRUE(game.exited) << "the game did not end by itself";
    EXPECT_EQ(game.exitCode, 0) << ReadWholeFile("game.err");
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    playback::ExpectGoldenFrames(HashFrameFiles(files), kOwnRunBirdGameGoldenFile);
    ASSERT_FALSE(files.empty());
    EXPECT_GE(OwnRunWingPixels(ReadPng(files.back().string())), kOwnRunWingShown)
        << "the butterfly does not show in the game's last frame";
}

// ---- NPCs

constexpr const char* kOwnRunNpcGoldenFile = "editor_npc_add_frames.txt";
constexpr int kOwnRunNpcFrames = 102;
constexpr int kOwnRunVkNumpad8 = 0x68;
// The well's location is dragged from the middle of the view to a point off
// the cell grid.
constexpr int32_t kOwnRunWellDropX = 447, kOwnRunWellDropY = 333;
constexpr int kOwnRunModeNpcs = 7;
constexpr int kOwnRunNpcRowAdd = 0, kOwnRunNpcRowDelete = 3;
// Where the new NPC stands; the class list's first row; the script panel's
// OK; the sentry at the village gate (world 1312, 1312).
constexpr int32_t kOwnRunNpcAddX = 480, kOwnRunNpcAddY = 430;
constexpr int32_t kOwnRunNpcClassX = 100, kOwnRunNpcClassY = 75;
constexpr int32_t kOwnRunNpcScriptOkX = 480, kOwnRunNpcScriptOkY = 372;
constexpr int32_t kOwnRunNpcSentryX = 1312 - kOwnRunOriginX, kOwnRunNpcSentryY = 1312 - kOwnRunOriginY;

TEST_F(ShellTest, TheNpcEditorAddsAnNpcAndDeletesAnotherAndTheWellIsSnappedToTheGrid)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    CNpcList before;
    ASSERT_TRUE(before.Load("dat\\npclist.dat"));
    COwnRunScript script;
    script.GotoWell();
    script.Menu(27, kOwnRunModeX, kOwnRunModeX + 10, OwnRunRowY(kOwnRunModeNpcs));
    script.Menu(35, kOwnRunExtraX, kOwnRunExtraX + 12, OwnRunRowY(kOwnRunNpcRowAdd));
    script.Click(44, kOwnRunNpcAddX, kOwnRunNpcAddY);
    script.Click(49, kOwnRunNpcClassX, kOwnRunNpcClassY);
    script.Click(53, kOwnRunOwnersChooseX, kOwnRunOwnersChooseY);
    // The name typed in 60 to 62 into the input window, then its OK; the
    // script panel's OK keeps the script.
    script.Click(58, kOwnRunTreasureNameX, kOwnRunTreasureNameY);
    script.Click(65, kOwnRunTreasureOkX, kOwnRunTreasureOkY);
    script.Click(70, kOwnRunNpcScriptOkX, kOwnRunNpcScriptOkY);
    script.Menu(75, kOwnRunExtraX, kOwnRunExtraX + 12, OwnRunRowY(kOwnRunNpcRowDelete));
    script.Click(84, kOwnRunNpcSentryX, kOwnRunNpcSentryY);
    // Keypad 8 at 88: the location editor.
    script.Drag(92, 400, 300, kOwnRunWellDropX, kOwnRunWellDropY);
    std::vector<playback::TPlaybackKey> keys = {{88, kOwnRunVkNumpad8, 0}};
    int frame = 60;
    for (char c : std::string("TOM"))
        keys.push_back({frame++, c, 0});
    script.Write("editor.rec", kOwnRunNpcFrames, keys);
    const ProgramResult result = RunOwnEditor(m_dir.Path());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("editor.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kOwnRunNpcGoldenFile);

    // The NPC file: the sentry is gone, the new NPC stands at its own
    // location, the others are as they were.
    CNpcList after;
    ASSERT_TRUE(after.Load("dat\\npclist.dat"));
    std::vector<std::string> expected;
    for (int32_t n = 0; n < before.GetCount(); ++n)
        if (before.GetNpc(n).name != kSampleBehaviourAgentNames[0])
            expected.push_back(before.GetNpc(n).name);
    expected.push_back("tom");
    std::vector<std::string> names;
    for (int32_t n = 0; n < after.GetCount(); ++n)
        names.push_back(after.GetNpc(n).name);
    EXPECT_EQ(names, expected);
    const CLocationList locations(kLocationStory, "dat\\location.000");
    const int32_t tom = locations.Find("stps_tom");
    ASSERT_GE(tom, 0);
    EXPECT_EQ(locations.At(tom).x, kOwnRunOriginX + kOwnRunNpcAddX);
    EXPECT_EQ(locations.At(tom).y, kOwnRunOriginY + kOwnRunNpcAddY);
    ASSERT_GT(after.GetCount(), 0);
    const CNpcTextBlock& block = after.GetNpcText(after.GetCount() - 1);
    bool placed = false;
    for (int32_t line = 0; line < block.GetLineCount(); ++line)
        placed = placed || block.GetLine(line).find("set location \"stps_tom\"") != std::string::npos;
    EXPECT_TRUE(placed) << "the new NPC's script names its location";
    // The sentry's location name is freed with it.
    EXPECT_LT(locations.Find(kSampleGateLocation), 0);
    // The well went where the drag ended, snapped to the cell grid.
    int32_t wellX = kOwnRunWellDropX, wellY = kOwnRunWellDropY;
    SnapLocationPoint(kOwnRunOriginX, kOwnRunOriginY, wellX, wellY);
    ASSERT_NE(wellX, kOwnRunWellDropX) << "the drop point must lie off the grid";
    const int32_t well = locations.Find(kSampleWellLocation);
    ASSERT_GE(well, 0);
    EXPECT_EQ(locations.At(well).x, kOwnRunOriginX + wellX);
    EXPECT_EQ(locations.At(well).y, kOwnRunOriginY + wellY);
}

} // namespace
