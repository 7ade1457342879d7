#include "WorldPassTestSupport.h"

#include "core/ByteOrder.h"
#include "world/MapManager.h"
#include "world/MapUpdateHooks.h"
#include "world/RegionSet.h"

#include <filesystem>
#include <utility>

namespace {

using WorldPassesTest = WorldPassTest;

// Rewrites the version at the end of the world file.
void SetVersion(const char* path, int32_t version)
{
    Bytes bytes = ReadBinaryFile(path);
    PutInt32(bytes, bytes.size() - 4, version);
    WriteBinaryFile(path, bytes);
}

TEST_F(WorldPassesTest, Version103IsNotUpgraded)
{
    CWorld& world = OpenTiles({{{1, 1}, Tile({Entry(1, 1, 0, 0, kBlock)})}}, 1);
    EXPECT_EQ(world.UpgradeMap(kWorldFile), 0);
    EXPECT_FALSE(std::filesystem::exists("dynamic/world.001"));
}

TEST_F(WorldPassesTest, Version102LosesItemMarksAndGhosts)
{
    StartManagers();
    Record(0, kBlock, {{kSemTreasure, 0}, {kSemGenerated, 0}, {kSemValue, 9}});
    WriteWorld(kWorldFile, {{{1, 1}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 30, 0, kBlock)})}});
    SetVersion("dynamic/world.000", 102);
    CWorld& world = OpenWorld();
    EXPECT_EQ(world.UpgradeMap(kWorldFile), 1);
    EXPECT_TRUE(Shown("Upgrading map from 102 to 103"));
    EXPECT_TRUE(Shown("Map upgraded.- You have to restart"));
    EXPECT_EQ(TileOfFile("dynamic\\world.001", 1, 1).count, 1);
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_FALSE(HasSemantic(record.semantics, kSemTreasure));
    EXPECT_FALSE(HasSemantic(record.semantics, kSemGenerated));
    EXPECT_TRUE(HasSemantic(record.semantics, kSemValue));
}

TEST_F(WorldPassesTest, ACorruptParentBecomesParent0WithOneWarning)
{
    StartManagers();
    Record(0, kBlock);
    WriteWorld(kWorldFile, {{{3, 3}, Tile({Entry(1, 1, 0, 0, 9000)})}});
    SetVersion("dynamic/world.000", 102);
    CWorld& world = OpenWorld();
    ASSERT_EQ(world.UpgradeMap(kWorldFile), 1);
    EXPECT_EQ(EntryParent(TileOfFile("dynamic\\world.001", 3, 3).entries[0].b), 0);
    int warnings = 0;
    for (const ShownBox& box : Boxes().shown)
        warnings += box.text.find("Corrupt object parent index 9000. Max is 5.") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(WorldPassesTest, CheckMapRepairsTilesAndIndicesAndMergesOverflow)
{
    TileRecord tile = Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 77, 0, kBlock)}, 50);
    tile.cover = 60;
    CWorld& world = OpenTiles({{{2, 2}, tile}}, 2);
    world.AddOverflowEntry(2 * 64 + 5, 2 * 64 + 5, Entry(5, 5, 1, 0, kBlock).a, Entry(5, 5, 1, 0, kBlock).b);
    ASSERT_TRUE(world.CheckMap());
    const TileRecord out = TileOfFile("dynamic\\world.001", 2, 2);
    EXPECT_EQ(out.floor, 0);
    EXPECT_EQ(out.cover, -1);
    EXPECT_EQ(EntryWordsA(out), (std::vector<uint32_t>{Entry(1, 1, 0, 0, 0).a, Entry(5, 5, 1, 0, 0).a}));
    EXPECT_TRUE(Shown("Illegal tile index (50) - setting to 0"));
    EXPECT_TRUE(Shown("Illegal cover tile index (60) - setting to -1"));
    EXPECT_TRUE(Shown("Illegal external index (77) - removing object"));
    EXPECT_TRUE(Shown("Map checked and saved. You have to reload to see the effects. (2 Objects)"));
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(1, &record);
    EXPECT_EQ(record.x, 2 * 64 + 5);
}

TEST_F(WorldPassesTest, UpdateMapRebuildsFromTheTypeKeepingTheObjectsOwnValues)
{
    StartManagers();
    Record(0, kBlock, {{kSemProperty, 3}, {kSemCount, 0}, {kSemValue, 99}});
    Record(1, kBlock, {{kSemStoryId, 5}, {kSemValue, 99}});
    WriteWorld(kWorldFile, {{{4, 4}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, kBlock)})}});
    CWorld& world = OpenWorld();
    ASSERT_TRUE(world.UpdateMap());
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemProperty), 3);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemCount), 1);
    EXPECT_FALSE(HasSemantic(record.semantics, kSemValue));
    m_objects->ReadExternalRecord(1, &record);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 99);
    EXPECT_TRUE(Shown("Map updated and saved. You'll have to reload to see any effect. (2 Objects)"));
}

TEST_F(WorldPassesTest, WarpFogMarksFloors201To206Only)
{
    TileMap tiles;
    for (int16_t floor = 200; floor <= 207; ++floor)
        tiles[{floor - 200, 9}] = Tile({}, floor);
    StartManagers(DefaultTypes(), DefaultBoxes(), 2, 300);
    WriteWorld(kWorldFile, tiles);
    CWorld& world = OpenWorld();
    world.WarpFog();
    for (int16_t floor = 200; floor <= 207; ++floor) {
        TileRecord tile;
        world.ReadTile(floor - 200, 9, &tile);
        EXPECT_EQ((tile.flags & kTileFog) != 0, floor >= 201 && floor <= 206) << floor;
    }
    EXPECT_TRUE(Shown("Fog warping complete."));
}

TEST_F(WorldPassesTest, CheckExternalIndicesReportsRangeAndDuplicates)
{
    CWorld& world = OpenTiles({{{1, 1}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 5, 0, kBlock)})},
                               {{2, 1}, Tile({Entry(1, 1, 0, 0, kBlock, kEntryDeleted)})}},
                              2);
    EXPECT_EQ(world.CheckExternalIndices(), 2);
    EXPECT_TRUE(Shown("Problem - EOL out of range : stored size is 5, list size is 2"));
    EXPECT_TRUE(Shown("Problem - EOL uniqueness not guaranteed anymore."));
}

TEST_F(WorldPassesTest, FixMapGivesEveryObjectAFreshRecord)
{
    CWorld& world = OpenTiles({{{1, 1}, Tile({Entry(1, 1, 7, 0, kLamp, kEntryInside)})}}, 8);
    ASSERT_TRUE(world.FixMap());
    const TileRecord tile = TileOfFile("dynamic\\world.001", 1, 1);
    ASSERT_EQ(tile.count, 1);
    EXPECT_EQ(EntryExternal(tile.entries[0].a), 0);
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_EQ(record.parent, kLamp);
    EXPECT_TRUE(HasSemantic(record.semantics, kSemInside));
    EXPECT_TRUE(HasSemantic(record.semantics, kSemLight));
    EXPECT_TRUE(Shown("Map fixed. Don't do it again !!!(1 Objects)"));
}

// What the update passes asked of the libraries above the world.
struct MapUpdateCalls {
    std::vector<int32_t> droppedStatistics;
    std::vector<std::pair<int32_t, int32_t>> contentOwners;
};
MapUpdateCalls g_mapUpdate;

void RecordMapUpdates()
{
    g_mapUpdate = {};
    g_MapUpdateHooks.dropDerivedStatistic = [](ObjectSemantics& item) {
        g_mapUpdate.droppedStatistics.push_back(GetObjectSemantic(item, kSemItemStatistic));
        RemoveObjectSemantic(item, kSemItemStatistic);
    };
    g_MapUpdateHooks.setContentsOwner = [](int32_t contents, int32_t owner) {
        g_mapUpdate.contentOwners.emplace_back(contents, owner);
    };
    g_WorldPassHooks.containerInventory = [](int32_t contents) {
        TContainerInventory settled;
        settled.listLoaded = true;
        settled.contents = contents >= 1 ? contents : 40;
        return settled;
    };
}

TEST_F(WorldPassesTest, UpdateMapDropsDerivedStatisticsAndGivesTheOwnerToTheContents)
{
    std::vector<CParentObject> types = DefaultTypes();
    types.push_back(NewParentRecord(kDefaultTypes));
    SetObjectSemantic(types.back().defaults, kSemInventory, 0);
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes.push_back(MakeCubeRecord(0, 0, 32, 32, 10));
    StartManagers(types, boxes);
    const int32_t chest = kDefaultTypes;
    Record(0, kBlock, {{kSemItemClass, 4}, {kSemItemStatistic, 17}});
    Record(1, chest, {{kSemInventory, 6}, {kSemProperty, 3}});
    Record(2, chest, {{kSemInventory, 7}});
    Record(3, chest, {{kSemProperty, 2}});
    // A story object keeps its record: nothing is dropped.
    Record(4, kBlock, {{kSemStoryId, 5}, {kSemItemStatistic, 18}});
    WriteWorld(kWorldFile, {{{4, 4},
                             Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, chest), Entry(3, 3, 2, 0, chest),
                                   Entry(4, 4, 3, 0, chest), Entry(5, 5, 4, 0, kBlock)})}});
    CWorld& world = OpenWorld();
    RecordMapUpdates();
    ASSERT_TRUE(world.UpdateMap());
    EXPECT_EQ(g_mapUpdate.droppedStatistics, std::vector<int32_t>{17});
    EXPECT_EQ(g_mapUpdate.contentOwners,
              (std::vector<std::pair<int32_t, int32_t>>{{6, 3}, {7, -1}, {40, 2}}));
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_FALSE(HasSemantic(record.semantics, kSemItemStatistic));
    m_objects->ReadExternalRecord(3, &record);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemInventory), 40);
}

TEST_F(WorldPassesTest, CheckItemHandlesReportsUnknownClassesAndMismatchesOnly)
{
    std::vector<CParentObject> types = DefaultTypes();
    SetObjectSemantic(types[kLamp].defaults, kSemItemClass, 5);
    StartManagers(types);
    Record(0, kBlock, {{kSemItemClass, 4}});
    Record(1, kBlock, {{kSemItemClass, 9}});
    Record(2, kLamp, {{kSemItemClass, 4}});
    Record(3, kLamp, {{kSemItemClass, 5}});
    Record(4, kBlock, {{kSemItemClass, 9}});
    Record(5, kBlock);
    WriteWorld(kWorldFile, {{{4, 4},
                             Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 1, 0, kBlock), Entry(3, 3, 2, 0, kLamp),
                                   Entry(4, 4, 3, 0, kLamp), Entry(5, 5, 4, 0, kBlock, kEntryDeleted),
                                   Entry(6, 6, 5, 0, kBlock)})}});
    CWorld& world = OpenWorld();
    g_MapUpdateHooks.hasItemLink = [](int32_t itemClass) { return itemClass == 4 || itemClass == 5; };
    Boxes().shown.clear();
    world.CheckItemHandles();
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes().shown)
        texts.push_back(box.text.substr(0, box.text.find("\nProceed")));
    EXPECT_EQ(texts, (std::vector<std::string>{"Item at 256,256 has invalid handle (9)",
                                               "Item at 256,256 has a different item class than its parent (4 vs 5)",
                                               "1 handles are wrong\n1 mismatches"}));
}

TEST_F(WorldPassesTest, UpdatePropertyFieldsGivesTheRegionToTheMarkedAgent)
{
    struct Case {
        int32_t candidate; // -1: no agent carries the mark
        int32_t inside, outside;
    };
    const Case cases[] = {{2, 2, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        StartManagers();
        Record(0, kBlock, {{kSemProperty, 9}});
        Record(1, kBlock, {{kSemProperty, 9}});
        Record(2, kBlock);
        WriteWorld(kWorldFile, {{{4, 4}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(3, 3, 2, 0, kBlock)})},
                                {{20, 20}, Tile({Entry(1, 1, 1, 0, kBlock)})}});
        CWorld& world = OpenWorld();
        CRegionSet regions(kRegionStory);
        regions.BeginRegion();
        for (auto [x, y] : {std::pair{200, 200}, {400, 200}, {400, 400}, {200, 400}})
            regions.AddPoint(x, y);
        regions.FinishRegion();
        CRegionSet* previous = g_RegionSets[kRegionStory];
        g_RegionSets[kRegionStory] = &regions;
        static int32_t candidate;
        candidate = c.candidate;
        g_MapUpdateHooks.ownerCandidate = nullptr;
        if (c.candidate >= 0)
            g_MapUpdateHooks.ownerCandidate = [] { return candidate; };
        const bool updated = world.UpdatePropertyFields();
        g_RegionSets[kRegionStory] = previous;
        ASSERT_TRUE(updated);
        ExternalObjectInfo record;
        for (auto [index, owner] : {std::pair{0, c.inside}, {2, c.inside}, {1, c.outside}}) {
            m_objects->ReadExternalRecord(index, &record);
            EXPECT_EQ(HasSemantic(record.semantics, kSemProperty) ? GetObjectSemantic(record.semantics, kSemProperty)
                                                                   : -1,
                      owner)
                << index << " candidate " << c.candidate;
        }
        EXPECT_TRUE(Shown("Map property fields updated and saved. You have to reload to see the effects. (3 Objects)"));
    }
}

// The passes pack the open map alone into the game file: in multi-map mode
// that would replace a game of several maps by one map, so each refuses
// before it touches the world, whichever command runs it.
TEST_F(WorldPassesTest, PassesThatWriteTheGameFileRefuseInMultiMapMode)
{
    struct Case {
        const char* pass;
        bool (*run)(CWorld& world);
        const char* message;
    };
    const Case cases[] = {
        {"compress", [](CWorld& w) { return w.CompressWorld(); }, "Save functionality disabled in multi map mode"},
        {"check", [](CWorld& w) { return w.CheckMap(); }, "Cannot check the map in multi map mode"},
        {"update", [](CWorld& w) { return w.UpdateMap(); }, "Cannot update with parent data in multi map mode"},
        {"owners", [](CWorld& w) { return w.UpdatePropertyFields(); },
         "Cannot update property fields in multi map mode"},
    };
    const Bytes game = {'t', 'w', 'o', ' ', 'm', 'a', 'p', 's'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        Boxes().shown.clear();
        WriteBinaryFile("local/Anybody/game.sav", game);
        CWorld& world = OpenTiles({{{2, 2}, Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 77, 0, kBlock)})}}, 1);
        g_MapManager.SetMultiMap(1);
        const bool done = c.run(world);
        g_MapManager.SetMultiMap(0);
        EXPECT_FALSE(done);
        EXPECT_TRUE(Shown(c.message));
        EXPECT_EQ(Boxes().shown.size(), 1u) << "nothing else was said";
        EXPECT_EQ(ReadBinaryFile("local/Anybody/game.sav"), game);
        EXPECT_FALSE(std::filesystem::exists("dynamic/world.001"));
        EXPECT_FALSE(std::filesystem::exists("dynamic/world.w01"));
    }
    // In single-map mode the same passes run.
    CWorld& world = OpenTiles({{{2, 2}, Tile({Entry(1, 1, 0, 0, kBlock)})}}, 1);
    EXPECT_TRUE(world.CompressWorld());
    EXPECT_NE(ReadBinaryFile("local/Anybody/game.sav"), game);
}

} // namespace
