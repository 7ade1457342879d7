#include "objects/ObjectTestSupport.h"

#include "world/CellManager.h"
#include "world/QuickObjectGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Types: a crate, a glass pane (no look-through, shoot-through, ignored by
// reach), a door, a walk-on plank, a pebble for the last cell.
enum : int32_t { kCrate, kGlass, kGridDoorType, kPlank, kPebble, kGridTypes };

class QuickObjectGridTest : public ObjectWorldTest {
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        std::vector<CParentObject> types = DefaultParents(kGridTypes);
        types[kGlass].flags = kSbNoLookThrough | kSbShootThrough | kSbIgnoreObjectInCanReachCheck;
        SetObjectSemantic(types[kGridDoorType].defaults, kSemDoor, 1);
        types[kPlank].flags = kSbWalkOn;
        SetObjectSemantic(types[kPlank].defaults, kSemWalkThrough, 0);
        WriteParents(types);
        std::vector<TCubeRecord> boxes(kGridTypes, MakeCubeRecord(0, 0, 40, 20, 50));
        boxes[kPlank] = MakeCubeRecord(0, 0, 40, 20, 30);
        boxes[kPebble] = MakeCubeRecord(0, 0, 10, 10, 5);
        ASSERT_TRUE(WriteCubeListFile("static\\imagelists\\collide.0", boxes));
        Start(kGridTypes);
        m_grid.Init(64, 64);
        m_grid.SetSources(m_objects.get(), nullptr, nullptr);
    }

    // An instance at view-relative (x, y) and height z, its cube placed as
    // the world places it.
    CObjectInstance* Place(int32_t parent, int32_t x, int32_t y, int32_t z = 0)
    {
        CObjectInstance* instance = m_objects->NewInstance(parent);
        instance->x = instance->drawX = x;
        instance->y = instance->drawY = y;
        instance->height = int16_t(z);
        TLiveCube& cube = m_cubes->Cube(instance->cube);
        cube.x = x + cube.offsetX + cube.width / 2;
        cube.y = y + cube.offsetY - cube.width / 2;
        cube.z = z;
        cube.base = int16_t(z);
        cube.flags = kCubeInUse;
        return instance;
    }

    // A free-standing cube of the type's shape, as a mover would hold.
    int32_t Mover(int32_t parent) { return m_cubes->AddCube(parent, 0); }

    CQuickObjectGrid m_grid;
};

} // namespace

TEST_F(QuickObjectGridTest, TheRebuildListsEachInstanceInTheCellsOfItsFootprint)
{
    // A crate at (100, 100) reaches cells 1 to 3 of row 1; one at (10, 200)
    // cell 0 of row 3 and cells 0 and 1 of row 2.
    Place(kCrate, 100, 100);
    Place(kCrate, 10, 200);
    // Left of the view by a whole cell: not listed at all. Less than a cell
    // left: its first column is 0 by truncation.
    Place(kCrate, -80, 300);
    Place(kCrate, -20, 400);
    // In the last cell.
    Place(kPebble, 63 * 64 + 5, 63 * 64 + 40);
    // Past the bottom: not listed.
    Place(kCrate, 100, 64 * 64 + 10);
    m_grid.Rebuild();
    ASSERT_TRUE(m_grid.HasList());

    struct Case {
        int32_t x, y;
        int32_t count;
    };
    const Case cases[] = {
        {100, 100, 1}, {130, 64, 1}, {200, 64, 1}, {260, 64, 0}, {10, 200, 1}, {70, 130, 1}, {130, 130, 0},
        {0, 0, 0},     {1, 300, 0},  {1, 400, 1},  {63 * 64 + 63, 63 * 64 + 63, 1}, {64 * 64, 0, 0}, {-1, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_grid.CountAt(c.x, c.y), c.count) << c.x << "," << c.y;
    EXPECT_EQ(m_grid.CellObjects(1 + 64 * 1), std::vector<int32_t>{0});
    EXPECT_EQ(m_grid.CellObjects(0 + 64 * 2), std::vector<int32_t>{1});
    EXPECT_EQ(m_grid.ListLength(), 3 + 3 + 1 + 1);

    // Without instances there is no list and nothing answers.
    m_objects->ClearInstances();
    m_grid.Rebuild();
    EXPECT_FALSE(m_grid.HasList());
    EXPECT_EQ(m_grid.CountAt(100, 100), 0);
    const int32_t mover = Mover(kCrate);
    EXPECT_FALSE(m_grid.LineHitsObject(0, 0, 500, 500, 10, 0, -1, 1, 1));
    EXPECT_EQ(m_grid.FindBlockingObject(mover, 110, 90, 0, 1), -1);
    EXPECT_EQ(m_grid.GetStandingHeight(mover, 110, 90, 7, 0), 7);
    EXPECT_FALSE(m_grid.FindBlockingObjectOnLine(mover, 0, 0, 0, 300, 300, 0, 0));
}

TEST_F(QuickObjectGridTest, SegmentsHitFootprintsTheyCrossAtTheirHeight)
{
    // The crate's footprint: 90 <= y <= 100, 200 <= x + y <= 240.
    const CObjectInstance* crate = Place(kCrate, 100, 100);
    const CObjectInstance* glass = Place(kGlass, 300, 100);
    m_grid.Rebuild();
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2, z;
        int32_t sight, ignored, shoot, reach;
        bool crateHit, glassHit;
    };
    const Case cases[] = {
        {"across", 90, 95, 160, 95, 10, 0, -1, 1, 1, true, true},
        {"inside one footprint", 112, 94, 118, 96, 10, 0, -1, 1, 1, false, false},
        {"above the boxes", 90, 95, 160, 95, 60, 0, -1, 1, 1, false, false},
        {"at the top", 90, 95, 160, 95, 50, 0, -1, 1, 1, true, true},
        {"beside", 90, 120, 160, 120, 10, 0, -1, 1, 1, false, false},
        {"sight through the crate", 90, 95, 160, 95, 10, 1, -1, 1, 1, false, true},
        {"a shot through the glass", 90, 95, 160, 95, 10, 0, -1, 0, 1, true, false},
        {"reach through the glass", 90, 95, 160, 95, 10, 0, -1, 1, 0, true, false},
        {"the crate's own cube", 90, 95, 160, 95, 10, 0, crate->cube, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        const int32_t dx = 200;
        EXPECT_EQ(m_grid.CellHitsSegment(1, 1, c.z, c.x1, c.y1, c.x2, c.y2, c.sight, c.ignored, c.shoot, c.reach),
                  c.crateHit)
            << c.name;
        EXPECT_EQ(m_grid.CellHitsSegment(4, 1, c.z, c.x1 + dx, c.y1, c.x2 + dx, c.y2, c.sight,
                                         c.ignored == crate->cube ? glass->cube + 1000 : c.ignored, c.shoot, c.reach),
                  c.glassHit)
            << c.name;
        EXPECT_EQ(m_grid.LineHitsObject(c.x1, c.y1, c.x2, c.y2, c.z, c.sight, c.ignored, c.shoot, c.reach), c.crateHit)
            << c.name;
    }
    EXPECT_FALSE(m_grid.CellHitsSegment(64, 1, 10, 90, 95, 160, 95, 0, -1, 1, 1));
    // From cell (0, 0) across (1, 0) into the crate's cell (1, 1).
    EXPECT_TRUE(m_grid.LineHitsObject(0, 0, 150, 100, 10, 0, -1, 1, 1));
    EXPECT_TRUE(m_grid.LineHitsObject(150, 100, 0, 0, 10, 0, -1, 1, 1));
    EXPECT_FALSE(m_grid.LineHitsObject(0, 300, 500, 300, 10, 0, -1, 1, 1));
}

TEST_F(QuickObjectGridTest, BlockingObjectsAreFoundByHeightOrByKind)
{
    const CObjectInstance* crate = Place(kCrate, 100, 100, 20);
    CObjectInstance* door = Place(kGridDoorType, 100, 300, 200);
    m_grid.Rebuild();
    const int32_t mover = Mover(kCrate);
    m_cubes->Cube(mover).x = 7;
    struct Case {
        const char* name;
        int32_t x, y, z, mode;
        int32_t found;
    };
    const Case cases[] = {
        {"overlapping at its height", 115, 92, 0, 0, crate->cube},
        {"above it", 115, 92, 71, 0, -1},
        {"touching its top", 115, 92, 70, 0, crate->cube},
        {"beside it", 300, 92, 20, 0, -1},
        {"any height in mode 1", 115, 92, 500, 1, crate->cube},
        {"an open door", 115, 292, 200, 1, -1},
        {"an open door at its height in mode 0", 115, 292, 200, 0, door->cube},
        {"other modes take nothing", 115, 92, 20, 2, -1},
        {"outside the world", -5, 92, 0, 1, kForbiddenPlace},
        {"past the right edge", 32767 - 30, 92, 0, 1, kForbiddenPlace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_grid.FindBlockingObject(mover, c.x, c.y, c.z, c.mode), c.found) << c.name;
    EXPECT_EQ(m_cubes->Cube(mover).x, 7) << "the cube is put back";

    // A closed or locked door blocks at any height in mode 1.
    for (int semantic : {kSemClosed, kSemLocked}) {
        ObjectSemantics saved = door->semantics;
        SetObjectSemantic(door->semantics, semantic, 0);
        EXPECT_EQ(m_grid.FindBlockingObject(mover, 115, 292, 0, 1), door->cube) << semantic;
        door->semantics = saved;
    }

    // A repulsive cell under a corner forbids the place.
    CCellManager cells(m_cubes.get(), m_objects.get());
    m_grid.SetSources(m_objects.get(), &cells, nullptr);
    EXPECT_EQ(m_grid.FindBlockingObject(mover, 1000 + 40, 1000, 0, 1), -1);
    cells.Cell(CellIndexAt(1000 + 40 + 40, 1000)).flags = kCellRepulsive;
    EXPECT_EQ(m_grid.FindBlockingObject(mover, 1000 + 40, 1000, 0, 1), kForbiddenPlace);
    EXPECT_EQ(m_grid.FindBlockingObject(mover, 1000 + 40, 1000, 0, 0), -1) << "mode 0 does not look";

    // Along a line: the first place that answers anything.
    EXPECT_TRUE(m_grid.FindBlockingObjectOnLine(mover, 115, 20, 20, 115, 150, 0, 0));
    EXPECT_FALSE(m_grid.FindBlockingObjectOnLine(mover, 300, 20, 20, 300, 150, 0, 0));
    EXPECT_TRUE(m_grid.FindBlockingObjectOnLine(mover, 20, 20, 0, -20, 20, 0, 1));
}

TEST_F(QuickObjectGridTest, ACubeStandsOnTheWalkOnObjectsUnderIt)
{
    Place(kPlank, 100, 100, 10);
    Place(kPlank, 100, 100, 50);
    Place(kCrate, 100, 100, 0);
    m_grid.Rebuild();
    const int32_t mover = Mover(kPebble);
    struct Case {
        int32_t x, y, z;
        int32_t height;
    };
    // Planks' tops are 40 and 80; the crate is no walk-on object.
    const Case cases[] = {{115, 92, 0, 81}, {115, 92, 45, 81}, {115, 92, 80, 80}, {115, 92, 90, 90}, {400, 92, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(m_grid.GetStandingHeight(mover, c.x, c.y, c.z, 0), c.height) << c.z;
}
