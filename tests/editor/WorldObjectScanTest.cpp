/*
 * Checks the editor's scans over placed objects: deleting, raising, shifting, collecting and
 * finding them, in tiles and in the overflow list. A test first puts objects into tiles in memory,
 * then opens the world, which writes those tiles to disk and stores one record per object, and
 * then runs a scan. Results are read back through the world as sorted lists, so the tests compare
 * what is stored and not the order of storage. The globals for the world, the object manager and
 * the editor flag are set on opening and cleared at teardown.
 */
#include "editor/WorldObjectScan.h"

#include "world/WorldTestSupport.h"

#include "core/ShellState.h"
#include "world/EditorPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// Objects of the scan world: far from the view, so every change goes
// through the tiles on disk.
constexpr int32_t kBase = 8192;
// Size of both the type table and the box table, so a type number used in a test must stay below
// it.
constexpr int32_t kScanTypes = 8;
constexpr int32_t kMover = 7;

// One placed object as the world holds it.
struct TScanPlaced {
    int32_t type;
    int32_t x;
    int32_t y;
    int32_t height;
    // Equality and order look at the same four fields, so two sorted lists are equal exactly when
    // they hold the same objects, duplicates included.
    bool operator==(const TScanPlaced&) const = default;
    bool operator<(const TScanPlaced& other) const
    {
        return std::tie(type, x, y, height) < std::tie(other.type, other.x, other.y, other.height);
    }
};

// What an object carries into its record besides its type's defaults.
struct TScanGiven {
    int semantic;
    int value;
};

// Fixture that gathers the world in m_tiles and m_records before anything is opened. Call Put for
// each object, then Open, then run the scan; an object put after Open does not reach the opened
// world.
class WorldObjectScanTest : public WorldTest {
protected:
    void TearDown() override
    {
        // The pointers are cleared before the base class tears down, so that the globals do not
        // outlast the world and the manager held by the fixture.
        g_World = nullptr;
        g_ObjectManager = nullptr;
        g_EditorFlag = 0;
        WorldTest::TearDown();
    }

    // Every type's box: 32 along x, 16 across, so the footprint reaches 8
    // units up and to the right.
    static std::vector<TCubeRecord> Boxes()
    {
        return std::vector<TCubeRecord>(kScanTypes, MakeCubeRecord(0, 0, 32, 16, 20));
    }

    // Adds an entry to the tile of (x, y) with its record; each tile keeps
    // `spare` deleted slots for objects that come back to it.
    void Put(int32_t type, int32_t x, int32_t y, int32_t height, std::vector<TScanGiven> given = {})
    {
        ObjectSemantics semantics{};
        for (const TScanGiven& g : given)
            SetObjectSemantic(semantics, g.semantic, g.value);
        TileRecord& tile = TileOf(x, y);
        // The entry holds the position within the tile and the number its record is about to get,
        // which is the current length of m_records. The push below must therefore come after it
        // and must not be skipped.
        tile.entries[tile.count++] =
            Entry(x % kTileUnits, y % kTileUnits, int32_t(m_records.size()), height, type);
        m_records.push_back({semantics, x, y, height, type});
    }

    // Finds the tile by whole-number division and makes an empty one on first use. This fits
    // positions from zero up; a negative one would round towards tile 0.
    TileRecord& TileOf(int32_t x, int32_t y)
    {
        auto key = std::make_pair(x / kTileUnits, y / kTileUnits);
        auto it = m_tiles.find(key);
        if (it == m_tiles.end())
            it = m_tiles.emplace(key, Tile({})).first;
        return it->second;
    }

    // Writes the world with two spare slots per tile and opens it.
    void Open()
    {
        // The steps depend on each other: the tile file has to be written before OpenWorld, and
        // the managers must exist before records are stored in them.
        g_EditorFlag = 1;
        StartManagers(std::vector<CParentObject>(kScanTypes, NewParentRecord(0)), Boxes());
        // The deleted slots are added to m_tiles itself, so opening twice without clearing it
        // would add two more to each tile.
        for (auto& [key, tile] : m_tiles)
            for (int spare = 0; spare < 2; ++spare)
                tile.entries[tile.count++] = Entry(0, 0, 0xFFFFF, 0, 0, kEntryDeleted);
        WriteWorld(kWorldFile, m_tiles);
        for (size_t n = 0; n < m_records.size(); ++n) {
            const Record& r = m_records[n];
            // Record n is stored under number n, the same number Put wrote into the entry; this is
            // what ties an object to its semantics.
            m_objects->StoreExternalInfo(int32_t(n), r.semantics, r.x, r.y, r.height, r.type);
        }
        OpenWorld();
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
    }

    // Every live object of the tiles and the overflow list, sorted.
    std::vector<TScanPlaced> Objects()
    {
        // Tiles are read from two before kBase to seven after it in both directions. An object
        // that lands outside this window in a tile is not reported, so tests that go elsewhere
        // must read the tile themselves.
        std::vector<TScanPlaced> placed;
        TileRecord tile;
        for (int32_t row = kBase / kTileUnits - 2; row < kBase / kTileUnits + 8; ++row)
            for (int32_t column = kBase / kTileUnits - 2; column < kBase / kTileUnits + 8; ++column) {
                m_world->ReadTile(column, row, &tile);
                for (int32_t i = 0; i < tile.count; ++i)
                    if (!EntryDeleted(tile.entries[i].b))
                        placed.push_back({EntryParent(tile.entries[i].b), column * kTileUnits + EntryX(tile.entries[i].a),
                                          row * kTileUnits + EntryY(tile.entries[i].a),
                                          EntryHeight(tile.entries[i].b)});
            }
        // Slots with a negative tile are passed over as holding no object. The rest of the list is
        // taken wherever it lies, without the window used for tiles.
        for (const TOverflowObject& object : m_world->GetOverflowList())
            if (object.tile >= 0)
                placed.push_back({EntryParent(object.b), OverflowX(object), OverflowY(object), EntryHeight(object.b)});
        std::sort(placed.begin(), placed.end());
        return placed;
    }

    // Gives the corners in order around the rectangle, from (x0, y0) along the x side first, so
    // that the edges do not cross.
    static CEditorPolygon Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        return CEditorPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }

    // The position here is in world units, unlike the entry's, which is relative to its tile.
    struct Record {
        ObjectSemantics semantics;
        int32_t x;
        int32_t y;
        int32_t height;
        int32_t type;
    };
    TileMap m_tiles;
    std::vector<Record> m_records;
};

// Takes its list by value and returns it sorted, so expected objects can be written in whatever
// order reads best.
std::vector<TScanPlaced> ScanSorted(std::vector<TScanPlaced> placed)
{
    std::sort(placed.begin(), placed.end());
    return placed;
}

TEST_F(WorldObjectScanTest, DeleteInPolygonKeepsStoryObjectsAndTakesFootprintsThatReachIn)
{
    Put(1, kBase + 10, kBase + 20, 0);
    Put(2, kBase + 12, kBase + 20, 0, {{kSemStoryId, 5}});
    // Anchor left of the box; its footprint's right edge (x + 32) reaches in.
    Put(3, kBase - 20, kBase + 30, 0);
    // Wholly outside.
    Put(4, kBase + 100, kBase + 20, 0);
    Open();

    CEditorPolygon polygon = Box(kBase, kBase, kBase + 50, kBase + 50);
    CWorldObjectScan scan;
    // Types 1 and 3 go. The footprint of type 3 runs from -20 to 12 relative to the box's left
    // edge, so it reaches in although its anchor does not. Type 2 lies inside as well but carries
    // a story id and stays.
    EXPECT_EQ(scan.DeleteInPolygon(polygon), 2);
    EXPECT_EQ(Objects(), ScanSorted({{2, kBase + 12, kBase + 20, 0}, {4, kBase + 100, kBase + 20, 0}}));
}

TEST_F(WorldObjectScanTest, DeleteInPolygonTestsTheGroundPoint)
{
    // At height 40 the ground point lies 40 below the entry: inside.
    Put(1, kBase + 10, kBase - 30, 40);
    // Same type and place as the one before, but at height 0 its ground point stays at kBase - 30,
    // outside the box. Height alone decides between the two.
    Put(1, kBase + 10, kBase - 30, 0);
    Open();
    CEditorPolygon polygon = Box(kBase, kBase, kBase + 50, kBase + 50);
    CWorldObjectScan scan;
    EXPECT_EQ(scan.DeleteInPolygon(polygon), 1);
    EXPECT_EQ(Objects(), ScanSorted({{1, kBase + 10, kBase - 30, 0}}));
}

TEST_F(WorldObjectScanTest, ElevateRaisesOnlyObjectsBelowTheirCellHeight)
{
    Put(1, kBase + 10, kBase + 20, 12);
    Put(2, kBase + 200, kBase + 20, 4);
    // Outside the polygon: stays low.
    Put(3, kBase + 400, kBase + 20, 4);
    Open();
    // The cell under each footprint's right corner (P.x + 32, P.y + 8).
    for (const auto& [x, y, h] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
             {kBase + 10, kBase + 20, 12}, {kBase + 200, kBase + 20, 4}, {kBase + 400, kBase + 20, 4}}) {
        // Each cell gets height 8. For the second object the point is (kBase + 232, kBase + 32),
        // from x 200 + 32 and y 20 + 4 + 8.
        const int32_t px = x + 32;
        const int32_t py = y + h + 8;
        m_cells->SetCellHeight(CellU(px, py), CellV(py), 8);
    }
    CEditorPolygon polygon = Box(kBase, kBase, kBase + 300, kBase + 100);
    CWorldObjectScan scan;
    // Just type 2 changes: it rises from 4 to 8 and its y falls from 20 to 16, so y + height stays
    // 24. Type 1 at 12 is already above its cell and is not lowered.
    EXPECT_EQ(scan.ElevateToCellHeight(polygon), 1);
    EXPECT_EQ(Objects(), ScanSorted({{1, kBase + 10, kBase + 20, 12},
                                 {2, kBase + 200, kBase + 16, 8},
                                 {3, kBase + 400, kBase + 20, 4}}));
}

TEST_F(WorldObjectScanTest, ChangeHeightKeepsTheGroundPointAndTheHeightField)
{
    struct Case {
        int32_t height;
        int32_t delta;
        int32_t newHeight;
        int32_t dy;
    };
    // The y change is the opposite of the height change really made, not of the one asked for.
    // From 3 by -5 the height stops at 0, a change of -3, so y grows by 3; from 1020 by 10 it
    // stops at 1023 and y drops by 3.
    const Case cases[] = {
        {20, -5, 15, 5},
        {20, 7, 27, -7},
        // Cut at the bounds of the 10-bit field.
        {3, -5, 0, 3},
        {1020, 10, 1023, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " by " << c.delta);
        // Both must be emptied together, as the entries hold indexes into m_records. The next Put
        // then starts again at record 0.
        m_tiles.clear();
        m_records.clear();
        Put(1, kBase + 10, kBase + 200, c.height);
        Put(2, kBase + 300, kBase + 200, c.height);
        Open();
        // The ground point (y + height) lies inside for the first object.
        CEditorPolygon polygon = Box(kBase, kBase, kBase + 100, kBase + 1300);
        CWorldObjectScan scan;
        EXPECT_EQ(scan.ChangeHeightInPolygon(polygon, c.delta), 1);
        EXPECT_EQ(Objects(), ScanSorted({{1, kBase + 10, kBase + 200 + c.dy, c.newHeight},
                                     {2, kBase + 300, kBase + 200, c.height}}));
    }
}

TEST_F(WorldObjectScanTest, ChangeHeightKeepsSemantics)
{
    Put(1, kBase + 10, kBase + 20, 20, {{kSemKey, 9}});
    Open();
    CEditorPolygon polygon = Box(kBase, kBase, kBase + 100, kBase + 100);
    CWorldObjectScan scan;
    // Height 20 becomes 15 and y moves from 20 to 25. The key collected next must show the new
    // place and still hold 9, so the semantics have to follow the object to its changed entry.
    ASSERT_EQ(scan.ChangeHeightInPolygon(polygon, -5), 1);
    scan.ForEach(CWorldObjectScan::CollectKeys);
    ASSERT_EQ(scan.GetCount(), 1);
    EXPECT_EQ(scan.GetEntries()[0].a, kBase + 10);
    EXPECT_EQ(scan.GetEntries()[0].b, kBase + 25);
    EXPECT_EQ(scan.GetEntries()[0].d, 9);
}

TEST_F(WorldObjectScanTest, ShiftByTypeMovesEveryObjectOnceAlsoIntoLaterTiles)
{
    // The first moves into the next tile to the right, the second into the
    // next row; the third is in the tile the first lands in.
    Put(kMover, kBase + 62, kBase + 10, 0);
    Put(kMover, kBase + 10, kBase + 62, 3);
    Put(kMover, kBase + 70, kBase + 10, 0);
    Put(1, kBase + 20, kBase + 20, 0);
    Open();
    // Each row is a type with its x and y shift. No object has type 5, so the second row changes
    // nothing and adds nothing to the count.
    const ScanShift shifts[] = {{kMover, 3, -2}, {5, 100, 100}};
    CWorldObjectScan scan;
    // The first object goes from x 62 to 65, into a tile the scan has yet to reach. Were it met
    // again there, it would be shifted a second time to 68 and counted twice.
    EXPECT_EQ(scan.ShiftObjectsByType(shifts, 2), 3);
    EXPECT_EQ(Objects(), ScanSorted({{kMover, kBase + 65, kBase + 8, 0},
                                 {kMover, kBase + 13, kBase + 60, 3},
                                 {kMover, kBase + 73, kBase + 8, 0},
                                 {1, kBase + 20, kBase + 20, 0}}));
    // Into later rows as well.
    const ScanShift lower[] = {{kMover, 0, 70}};
    // A shift of 70 down carries the objects into rows that are scanned later, which puts the same
    // rule to the test between rows: y 60 must end at 130, not at 200.
    EXPECT_EQ(scan.ShiftObjectsByType(lower, 1), 3);
    EXPECT_EQ(Objects(), ScanSorted({{kMover, kBase + 65, kBase + 78, 0},
                                 {kMover, kBase + 13, kBase + 130, 3},
                                 {kMover, kBase + 73, kBase + 78, 0},
                                 {1, kBase + 20, kBase + 20, 0}}));
}

TEST_F(WorldObjectScanTest, ShiftOutOfTheWorldLeavesTheObject)
{
    Put(kMover, 10, kBase, 0);
    Open();
    const ScanShift shifts[] = {{kMover, -20, 0}};
    CWorldObjectScan scan;
    // The new x would be 10 - 20 = -10, left of the world, so the object is neither moved nor
    // counted.
    EXPECT_EQ(scan.ShiftObjectsByType(shifts, 1), 0);
    TileRecord tile;
    m_world->ReadTile(0, kBase / kTileUnits, &tile);
    // The object and the two spare slots from Open make three. The tile is read directly because x
    // 10 lies outside the window that Objects() looks at.
    ASSERT_EQ(tile.count, 3);
    EXPECT_FALSE(EntryDeleted(tile.entries[0].b));
    EXPECT_EQ(EntryX(tile.entries[0].a), 10);
}

TEST_F(WorldObjectScanTest, CollectorsListDoorsChestsKeysAndLevers)
{
    // Values of 0 matter here: the chest and the key with 0 further down give no row, while this
    // object has door 0 and chest 4 and gives a single row with 4 and the door mark.
    Put(1, kBase + 1, kBase + 1, 0, {{kSemDoor, 0}, {kSemChest, 4}});
    Put(1, kBase + 2, kBase + 1, 0, {{kSemDoor, 6}});
    Put(1, kBase + 3, kBase + 1, 0, {{kSemChest, 0}});
    Put(1, kBase + 4, kBase + 1, 0, {{kSemChest, 9}});
    Put(1, kBase + 5, kBase + 70, 0, {{kSemKey, 3}});
    Put(1, kBase + 6, kBase + 70, 0, {{kSemKey, 0}});
    Put(1, kBase + 7, kBase + 70, 0, {{kSemLever, 2}});
    Put(1, kBase + 8, kBase + 70, 0);
    Open();
    // One more key in the overflow list.
    ObjectSemantics key{};
    SetObjectSemantic(key, kSemKey, 11);
    // The first number after those Put has handed out, so the record stored for the overflow key
    // does not overwrite one that belongs to a tile entry.
    const int32_t index = int32_t(m_records.size());
    m_objects->StoreExternalInfo(index, key, kBase + 9, kBase + 200, 0, 1);
    const TileObjectEntry overflow = Entry(9, 8, index, 0, 1);
    const int32_t triple = m_world->AddOverflowEntry(kBase + 9, kBase + 200, overflow.a, overflow.b);

    // Uses a new scan for each collector and leaves the rows unsorted, so the expected lists also
    // fix the order: tile objects come before those of the overflow list.
    auto list = [&](CWorldObjectScan::TCollector collector) {
        CWorldObjectScan scan;
        scan.ForEach(collector);
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
        for (int32_t n = 0; n < scan.GetCount(); ++n)
            out.emplace_back(scan.GetEntries()[n].a, scan.GetEntries()[n].b, scan.GetEntries()[n].c,
                             scan.GetEntries()[n].d);
        return out;
    };
    using Row = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    // The third value is the slot within the tile. It jumps from 1 to 3 because the chest with
    // value 0 in slot 2 is left out.
    EXPECT_EQ(list(CWorldObjectScan::CollectDoorsAndChests),
              (std::vector<Row>{{kBase + 1, kBase + 1, 0, 4 | kScanDoorMark},
                                {kBase + 2, kBase + 1, 1, 6 | kScanDoorMark},
                                {kBase + 4, kBase + 1, 3, 9}}));
    EXPECT_EQ(list(CWorldObjectScan::CollectKeys),
              (std::vector<Row>{{kBase + 5, kBase + 70, 0, 3}, {kBase + 9, kBase + 200, OverflowSlot(triple), 11}}));
    EXPECT_EQ(list(CWorldObjectScan::CollectLevers), (std::vector<Row>{{kBase + 7, kBase + 70, 2, 2}}));
}

TEST_F(WorldObjectScanTest, FindInPolygonCollectsFootprintsFromTilesAndOverflow)
{
    Put(1, kBase + 10, kBase + 20, 5);
    // Anchor outside to the left, the footprint reaches in.
    Put(2, kBase - 20, kBase + 30, 0);
    // Far to the left: outside.
    Put(3, kBase - 200, kBase + 30, 0);
    Open();
    m_world->AddOverflowEntry(kBase + 40, kBase + 40, Entry(40, 40, 0, 2, 4).a, Entry(40, 40, 0, 2, 4).b);
    CEditorPolygon polygon = Box(kBase, kBase, kBase + 50, kBase + 50);
    CWorldObjectScan scan;
    // Entries filled here hold x, y, height and type, whereas the collectors for doors, keys and
    // levers put a slot and a semantic value in the last two places.
    scan.FindInPolygon(polygon);
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> found;
    for (int32_t n = 0; n < scan.GetCount(); ++n)
        found.emplace_back(scan.GetEntries()[n].a, scan.GetEntries()[n].b, scan.GetEntries()[n].c,
                           scan.GetEntries()[n].d);
    // Sorted before comparing, so the order in which tiles and overflow are visited is left open.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{
                         {kBase - 20, kBase + 30, 0, 2}, {kBase + 10, kBase + 20, 5, 1}, {kBase + 40, kBase + 40, 2, 4}}));
}

} // namespace

namespace {

TEST_F(WorldObjectScanTest, ObjectsOfTheLoadedWindowAreChangedLiveAndOnDisk)
{
    Put(1, kBase + 300, kBase + 300, 20);
    Put(2, kBase + 340, kBase + 300, 0);
    Open();
    // Moves the view so that the tiles with both objects are loaded. The scan then has to deal
    // with live instances as well as with the stored tiles.
    m_world->CenterOn(kBase, kBase);
    const int32_t live = m_objects->InstanceCount();
    ASSERT_GE(live, 2) << "the window holds both objects";
    CEditorPolygon polygon = Box(kBase + 290, kBase + 290, kBase + 330, kBase + 330);
    CWorldObjectScan scan;
    // The first object's ground point is y 300 + 20 = 320, inside the box that ends at 330. The
    // second stands at x 340, beyond the right edge, and keeps its height.
    EXPECT_EQ(scan.ChangeHeightInPolygon(polygon, -5), 1);
    EXPECT_EQ(Objects(), ScanSorted({{1, kBase + 300, kBase + 305, 15}, {2, kBase + 340, kBase + 300, 0}}));
    EXPECT_EQ(m_objects->InstanceCount(), live) << "the old instance went, a new one came";
    CEditorPolygon wide = Box(kBase + 290, kBase + 290, kBase + 400, kBase + 330);
    EXPECT_EQ(scan.DeleteInPolygon(wide), 2);
    EXPECT_TRUE(Objects().empty());
    // Deleting must take the live instances away too; checking the tiles alone would miss objects
    // that are still standing in the loaded window.
    EXPECT_EQ(m_objects->InstanceCount(), live - 2);
}

} // namespace
