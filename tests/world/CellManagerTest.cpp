/*
 * Checks the grid of cells that records where the world can be walked, seen through or shot
 * through. Most tests change the grid through one call, such as stamping an object, setting a
 * height or marking an arrival, and then compare the flags and heights of single cells with a
 * table. Two ways of addressing recur: a cell is named by u and row v, where u is column + row, or
 * by an index of column + 1025 * row. Stamping and unstamping are tested as a pair, since the
 * count kept in a cell's flags decides when it stops blocking.
 */
#include "WorldTestSupport.h"

#include "core/ByteOrder.h"

#include <string>
#include <vector>

namespace {

// Types by what they give the cells: plain, walk-on, shoot-through, no
// look-through, repulsive (short and long), with ends (long and deep).
enum : int32_t {
    // The number of a type is also its index into the parent records and the boxes that SetUp
    // passes to StartManagers, so the order here and there must match, with kCellTypes last as the
    // count.
    kPlain,
    kWalkOn,
    kShoot,
    kSight,
    kRepulsive,
    kLongRepulsive,
    kLongEnds,
    kDeepEnds,
    kFlat,
    kCellTypes
};

// Starts the managers with nine object types that differ in type flags, box size and height limit,
// so that a test picks a behaviour by its type number.
class CellManagerTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        std::vector<CParentObject> types;
        for (int32_t n = 0; n < kCellTypes; ++n)
            types.push_back(NewParentRecord(n));
        types[kWalkOn].flags = kSbWalkOn;
        types[kShoot].flags = kSbShootThrough;
        types[kSight].flags = kSbNoLookThrough;
        types[kRepulsive].flags = kSbRepulsive;
        types[kLongRepulsive].flags = kSbRepulsive;
        types[kLongEnds].maxHeightDiff = 5;
        types[kDeepEnds].maxHeightDiff = 5;
        // One box per type in the order of the enum, as x and y offset, length, width and height.
        // The sizes matter: 16 against 64 long decides whether a repulsive type has a strip, 64 ×
        // 16 against 4 × 32 where the blocked ends lie, and the last box has no height.
        StartManagers(types, {MakeCubeRecord(0, 0, 32, 32, 40), MakeCubeRecord(0, 0, 64, 64, 20), MakeCubeRecord(0, 0, 32, 32, 40), MakeCubeRecord(0, 0, 32, 32, 40), MakeCubeRecord(0, 0, 16, 32, 40),
                              MakeCubeRecord(0, 0, 64, 32, 40), MakeCubeRecord(0, 0, 64, 16, 40), MakeCubeRecord(0, 0, 4, 32, 40), MakeCubeRecord(0, 0, 32, 32, 0)});
    }

    uint16_t FlagsAt(int32_t x, int32_t y) const { return m_cells->Cell(CellIndexAt(x, y)).flags; }
};

// The bit of one semantic in an object's mask. The shift is unsigned so that bit 31 would not
// overflow a signed value.
constexpr int32_t kMask(int semantic)
{
    return int32_t(1u << semantic);
}

// A stamp count placed in the upper bits of a cell's flags, where the grid keeps it, so that
// expected flags can be written as one sum of bits.
int32_t Stamps(int count)
{
    return count << kCellStampCountShift;
}

} // namespace

// The border is 16 cells wide on every side: columns 0 to 15 and 1009 to 1024, rows 0 to 15 and
// 2032 to 2047. Its cells hold the blocked flag, value 1, with a stamp count of 0.
TEST_F(CellManagerTest, ANewGridHoldsOnlyItsBorder)
{
    struct Case {
        int32_t c, v;
        uint16_t flags;
    };
    const Case cases[] = {
        {0, 0, 1},     {15, 100, 1},   {16, 100, 0},  {1008, 100, 0}, {1009, 100, 1}, {1024, 100, 1},
        {500, 15, 1},  {500, 16, 0},   {500, 2031, 0}, {500, 2032, 1}, {500, 2047, 1}, {1024, 2047, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_cells->Cell(c.c + kCellColumns * c.v).flags, c.flags) << c.c << "," << c.v;
    // The generation starts at 1, so the zero search word of an untouched cell does not belong to
    // the current search.
    EXPECT_EQ(m_cells->Generation(), 1);
    EXPECT_EQ(m_cells->ResumeMarker(), -1);
    EXPECT_EQ(m_cells->IterationLimit(), 4096);
    EXPECT_EQ(m_cells->NodesUsed(), 0);
}

// Covers the step from a point to a cell index and back. Cells are slanted, so the column depends
// on x and y together: in (10, 25) the remainders add up to 35, past 32, and the point is in
// column 1, while (10, 21) gives 31 and stays in column 0. Points off the grid give -1.
TEST(CellAddressTest, PointsLieInTheirCells)
{
    struct Case {
        int32_t x, y;
        int32_t index;
    };
    const Case cases[] = {
        {0, 0, 0},
        {31, 0, 0},
        {32, 0, 1},
        {0, 32, 1 + 1024},
        // (x mod 32) + (y mod 32) >= 32: column x / 32 + 1.
        {10, 25, 1},
        {10, 21, 0},
        {32767, 65535, 3071 + 1024 * 2047},
        {-1, 0, -1},
        {0, 65536, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellIndexAt(c.x, c.y), c.index) << c.x << "," << c.y;
    // The last cell. Its u of 3071 is above 1024, so the row cannot be had by dividing the index
    // by 1024, which would give 2049; it takes the 1025 cells that a row really has.
    EXPECT_EQ(CellRowOf(3071 + 1024 * 2047), 2047);
    EXPECT_EQ(CellUOf(3071 + 1024 * 2047), 3071);

    // A box 64 long at a cell corner covers three cells along u.
    const TCubeRecord box = MakeCubeRecord(0, 0, 64, 32, 10);
    // The loops reach beyond the box on each side, so cells wrongly counted around it would raise
    // the sum above 3 * 2.
    int32_t covered = 0;
    for (int32_t u = 38; u <= 44; ++u)
        for (int32_t v = 18; v <= 21; ++v)
            covered += CellInFootprint(box, 640, 640, CellIndex(u, v));
    EXPECT_EQ(covered, 3 * 2);
    EXPECT_EQ(CellInFootprint(box, 640, 640, CellIndex(40, 20)), 1);
    EXPECT_EQ(CellInFootprint(box, 640, 640, CellIndex(42, 19)), 1);
    EXPECT_EQ(CellInFootprint(box, 640, 640, CellIndex(43, 20)), 0);
    // A negative index, as CellIndexAt gives for a point off the grid, is in no footprint.
    EXPECT_EQ(CellInFootprint(box, 640, 640, -5), 0);
}

// Stamps one object at a time and reads the cell under it, then unstamps it and expects no flags
// left. The count goes up only with a blocking flag: a door that is merely closed gets its mark
// without a stamp, and a locked one blocks as well. A walk-on type that blocks everyone gets
// neither the walk-on flag nor a surface. An unknown type changes nothing.
TEST_F(CellManagerTest, AnObjectsSemanticsAndTypeChooseItsCellFlags)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t mask;
        int32_t flags;
        uint8_t surface;
    };
    // The surface is the box's height plus one, in units of four and rounded up: for the walk-on
    // box of height 20, (21 + 3) / 4 = 6.
    const Case cases[] = {
        {"solid", kPlain, 0, kCellBlocked | Stamps(1), 0},
        {"walk-through", kPlain, kMask(kSemWalkThrough), 0, 0},
        {"player block", kPlain, kMask(kSemPlayerBlock), kCellBlocksPlayer | Stamps(1), 0},
        {"player block walked through", kPlain, kMask(kSemPlayerBlock) | kMask(kSemWalkThrough), 0, 0},
        {"closed door", kPlain, kMask(kSemDoor) | kMask(kSemClosed), kCellClosedDoor, 0},
        {"locked door", kPlain, kMask(kSemDoor) | kMask(kSemClosed) | kMask(kSemLocked),
         kCellClosedDoor | kCellBlocked | Stamps(1), 0},
        {"open door", kPlain, kMask(kSemDoor), 0, 0},
        {"light", kPlain, kMask(kSemLight), kCellBlocked | kCellLight | Stamps(1), 0},
        {"lever walked through", kPlain, kMask(kSemLever) | kMask(kSemWalkThrough), kCellLever, 0},
        {"walk-on", kWalkOn, kMask(kSemWalkThrough), kCellWalkOn, 6},
        {"walk-on that blocks", kWalkOn, 0, kCellBlocked | Stamps(1), 0},
        {"walk-on blocking the player", kWalkOn, kMask(kSemPlayerBlock),
         kCellBlocksPlayer | kCellWalkOn | Stamps(1), 6},
        {"shoot-through", kShoot, 0, kCellBlocked | kCellShootThrough | Stamps(1), 0},
        {"no look-through", kSight, kMask(kSemWalkThrough), kCellBlocksSight, 0},
        {"unknown type", 99, 0, 0, 0},
        {"flat and walked through", kFlat, kMask(kSemWalkThrough), 0, 0},
    };
    // Cell (31, 31) by column and row, well inside the border, so its flags start at 0.
    const int32_t x = 1000;
    const int32_t y = 1000;
    for (const Case& c : cases) {
        m_cells->Clear();
        m_cells->StampObject(x, y, 0, c.type, c.mask);
        EXPECT_EQ(FlagsAt(x, y), c.flags) << c.name;
        EXPECT_EQ(m_cells->Cell(CellIndexAt(x, y)).surfaceHeight, c.surface) << c.name;
        m_cells->UnstampObject(x, y, 0, c.type, c.mask);
        EXPECT_EQ(FlagsAt(x, y), 0) << c.name;
    }
}

// Several objects can block one cell, so the flags hold a count from 0 to 15 and the cell opens
// when it is back at 0. Stamps past 15 are not counted.
TEST_F(CellManagerTest, StampCountsKeepBlockingUntilTheLastUnstampAndSaturate)
{
    const int32_t x = 2000;
    const int32_t y = 2000;
    m_cells->StampObject(x, y, 0, kPlain, 0);
    m_cells->StampObject(x, y, 0, kPlain, 0);
    m_cells->UnstampObject(x, y, 0, kPlain, 0);
    EXPECT_EQ(FlagsAt(x, y), kCellBlocked | Stamps(1));
    m_cells->UnstampObject(x, y, 0, kPlain, 0);
    EXPECT_EQ(FlagsAt(x, y), 0);
    // One unstamp too many must leave the cell alone; a count taken below zero would wrap and show
    // as blocked.
    m_cells->UnstampObject(x, y, 0, kPlain, 0);
    EXPECT_EQ(FlagsAt(x, y), 0) << "never below zero";

    // Twenty blocking objects on one cell: the count stays at 15 instead of
    // wrapping to 4, so the cell stays blocked until the 15th unstamp.
    for (int i = 0; i < 20; ++i)
        m_cells->StampObject(x, y, 0, kPlain, kMask(kSemLight));
    EXPECT_EQ(FlagsAt(x, y), kCellBlocked | kCellLight | Stamps(15));
    // These calls pass a mask without the light, so they lower the count and leave the light mark.
    // The unstamp after them names the light and removes both.
    for (int i = 0; i < 14; ++i)
        m_cells->UnstampObject(x, y, 0, kPlain, 0);
    EXPECT_EQ(FlagsAt(x, y), kCellBlocked | kCellLight | Stamps(1));
    m_cells->UnstampObject(x, y, 0, kPlain, kMask(kSemLight));
    EXPECT_EQ(FlagsAt(x, y), 0);

    // Objects at the edge of the world stamp only the cells of the grid.
    m_cells->StampObject(0, 0, 0, kPlain, 0);
    // The last point of the grid with a long type, whose footprint and ends reach past the last
    // cell. The call must leave out the cells that do not exist.
    m_cells->StampObject(32767, 65535, 0, kLongEnds, 0);
    EXPECT_EQ(FlagsAt(0, 0), kCellBlocked | Stamps(1));
}

// A short repulsive object blocks its footprint and, once more, a strip that also carries the
// repulsive mark. Where the two overlap the cell is stamped twice.
TEST_F(CellManagerTest, RepulsiveObjectsStampAStripBeyondTheirFootprint)
{
    // Footprint u 62..63 in rows 30 and 31; the strip is u 63.
    const int32_t x = 1000;
    const int32_t y = 1000;
    m_cells->StampObject(x, y, 0, kRepulsive, 0);
    for (int32_t v : {30, 31}) {
        EXPECT_EQ(m_cells->CellAt(62, v).flags, kCellBlocked | Stamps(1)) << v;
        // Two stamps, one from the footprint and one from the strip, so unstamping has to take
        // both off again.
        EXPECT_EQ(m_cells->CellAt(63, v).flags, kCellBlocked | kCellRepulsive | Stamps(2)) << v;
        // Height 40 plus one, in units of four rounded up: 44 / 4 = 11.
        EXPECT_EQ(m_cells->CellAt(63, v).surfaceHeight, (41 + 3) / 4);
        EXPECT_EQ(m_cells->CellAt(64, v).flags, 0);
    }
    m_cells->UnstampObject(x, y, 0, kRepulsive, 0);
    for (int32_t v : {30, 31}) {
        EXPECT_EQ(m_cells->CellAt(62, v).flags, 0);
        EXPECT_EQ(m_cells->CellAt(63, v).flags, 0);
        EXPECT_EQ(m_cells->CellAt(63, v).surfaceHeight, 0);
    }
    // A cell that has the mark already only loses it.
    m_cells->CellAt(63, 30).flags = kCellRepulsive;
    m_cells->StampObject(x, y, 0, kRepulsive, kMask(kSemWalkThrough));
    EXPECT_EQ(m_cells->CellAt(63, 30).flags, 0);
    EXPECT_EQ(m_cells->CellAt(63, 31).flags, kCellBlocked | kCellRepulsive | Stamps(1));
    // A box longer than 32 has no strip.
    m_cells->Clear();
    m_cells->StampObject(x, y, 0, kLongRepulsive, kMask(kSemWalkThrough));
    for (int32_t u = 60; u < 70; ++u)
        EXPECT_EQ(m_cells->CellAt(u, 31).flags, 0) << u;
}

// The box's longer side decides which ends are blocked: 64 × 16 blocks a cell to the left and
// right, 4 × 32 one above and below.
TEST_F(CellManagerTest, ObjectsWithAHeightLimitBlockTheCellsAtTheirEnds)
{
    // Long: the cells left and right of the footprint (u 62 to 64 in row 31
    // for the box of width 16 at (1000, 1000)); deep: above and below it (u
    // 62, rows 30 and 31).
    struct Case {
        int32_t type;
        std::vector<std::pair<int32_t, int32_t>> ends;
    };
    const Case cases[] = {
        {kLongEnds, {{61, 31}, {65, 31}}},
        {kDeepEnds, {{62, 29}, {62, 32}}},
    };
    for (const Case& c : cases) {
        m_cells->Clear();
        // Walk-through leaves the footprint itself without flags, so any flag found in the area
        // comes from the ends.
        m_cells->StampObject(1000, 1000, 0, c.type, kMask(kSemWalkThrough));
        int32_t blocked = 0;
        for (int32_t u = 55; u < 70; ++u)
            for (int32_t v = 25; v < 36; ++v)
                blocked += m_cells->CellAt(u, v).flags != 0;
        // Counts flagged cells over a wider area than the object, so a block in the wrong place
        // fails even when both ends are right.
        EXPECT_EQ(blocked, int32_t(c.ends.size())) << c.type;
        for (auto [u, v] : c.ends)
            EXPECT_EQ(m_cells->CellAt(u, v).flags, kCellBlocked | Stamps(1)) << c.type << ": " << u << "," << v;
        m_cells->UnstampObject(1000, 1000, 0, c.type, kMask(kSemWalkThrough));
        for (auto [u, v] : c.ends)
            EXPECT_EQ(m_cells->CellAt(u, v).flags, 0) << c.type;
    }
}

// Saves a grid, loads it into others and checks what survives. A record has three bytes per cell:
// the floor height, then the flags with the low byte first. The surface height is not in it.
// Loading takes the floors, which bring the walk-on flag, and the repulsive mark, and then writes
// the border.
TEST_F(CellManagerTest, TheHeightFileKeepsFloorsAndRepulsiveMarks)
{
    m_cells->SetCellHeight(100, 50, 40);
    // 1023 / 4 = 255, the largest height the one byte can hold.
    m_cells->SetCellHeight(200, 60, 1023);
    m_cells->CellAt(300, 70).flags = kCellRepulsive | kCellExplored | kCellBusy;
    m_cells->CellAt(301, 70).flags = uint16_t(kCellBlocked | kCellLight | Stamps(3));
    m_cells->CellAt(302, 70).surfaceHeight = 9;
    // Opens a border cell before saving, to show that loading blocks it again whatever was stored.
    m_cells->CellAt(0, 0).flags = 0;
    ASSERT_TRUE(m_cells->Save("dynamic\\height.000"));
    const Bytes file = ReadBinaryFile("dynamic/height.000");
    // 1025 columns * 2048 rows * 3 bytes.
    ASSERT_EQ(file.size(), 6297600u);
    const size_t record = size_t(CellIndex(300, 70)) * 3;
    EXPECT_EQ(file[record + 1] | file[record + 2] << 8, kCellRepulsive | kCellExplored | kCellBusy);
    EXPECT_EQ(file[size_t(CellIndex(200, 60)) * 3], 255);

    CCellManager loaded(m_cubes.get(), m_objects.get());
    loaded.Load("dynamic\\height.000");
    EXPECT_EQ(loaded.CellAt(100, 50).floorHeight, 10);
    EXPECT_EQ(loaded.CellAt(100, 50).flags, kCellWalkOn);
    EXPECT_EQ(loaded.CellAt(200, 60).floorHeight, 255);
    // Only the repulsive mark comes back, blocked with one stamp; bit 0 of
    // the saved word and every other bit are ignored.
    EXPECT_EQ(loaded.CellAt(300, 70).flags, kCellBlocked | kCellRepulsive | Stamps(1));
    EXPECT_EQ(loaded.CellAt(301, 70).flags, 0);
    EXPECT_EQ(loaded.CellAt(302, 70).surfaceHeight, 0);
    EXPECT_EQ(loaded.CellAt(0, 0).flags, kCellBlocked) << "the border whatever the file holds";
    // A second round trip must give the same flags, so that the stamp from the repulsive mark does
    // not add up with each save.
    ASSERT_TRUE(loaded.Save("again.000"));
    CCellManager again(m_cubes.get(), m_objects.get());
    again.Load("again.000");
    EXPECT_EQ(again.CellAt(300, 70).flags, loaded.CellAt(300, 70).flags);

    // A missing file keeps the cells and writes the border; a short one
    // gives the records it holds.
    loaded.CellAt(0, 0).flags = 0;
    loaded.Load("missing.000");
    EXPECT_EQ(loaded.CellAt(0, 0).flags, kCellBlocked);
    EXPECT_EQ(loaded.CellAt(100, 50).floorHeight, 10);
    // Ends one byte into the record of (150, 55), at index 150 + 1024 * 55 = 56470. Cell (100, 50)
    // at 51300 lies before the cut and (200, 60) at 61640 after it.
    Bytes shortFile(file.begin(), file.begin() + long(CellIndex(150, 55)) * 3 + 1);
    WriteBinaryFile("short.000", shortFile);
    CCellManager cut(m_cubes.get(), m_objects.get());
    cut.Load("short.000");
    EXPECT_EQ(cut.CellAt(100, 50).floorHeight, 10);
    EXPECT_EQ(cut.CellAt(200, 60).floorHeight, 0);

    EXPECT_FALSE(m_cells->Save("no/such/folder/height.000"));
    // On Linux this device opens but refuses the data with a full-disk error, so Save has to
    // report failed writes too, not just a failed open.
    EXPECT_FALSE(m_cells->Save("/dev/full"));
}

// Heights are stored in units of four and limited to 255. A floor is rounded down, so 3 becomes 0,
// and a top rounded up, so 81 becomes 21. A blocked cell keeps its heights but gets no walk-on
// flag.
TEST_F(CellManagerTest, HeightsSetTheWalkOnFlagUnlessTheCellIsBlocked)
{
    struct Case {
        uint16_t flags;
        uint8_t surface;
        int32_t floor, top;
        bool both;
        uint16_t expectedFlags;
        uint8_t expectedFloor, expectedSurface;
    };
    // With SetCellHeight a surface already there keeps the walk-on flag at floor 0, as in the
    // third row. In the last row SetCellHeights is given a floor of 0 and does not set the flag,
    // even though the surface becomes 255.
    const Case cases[] = {
        {0, 0, 40, 0, false, kCellWalkOn, 10, 0},
        {kCellWalkOn, 0, 3, 0, false, 0, 0, 0},
        {kCellWalkOn, 5, 0, 0, false, kCellWalkOn, 0, 5},
        {kCellBlocked, 0, 40, 0, false, kCellBlocked, 10, 0},
        {0, 0, 2000, 0, false, kCellWalkOn, 255, 0},
        {0, 0, 40, 81, true, kCellWalkOn, 10, 21},
        {kCellBlocked, 0, 40, 81, true, kCellBlocked, 10, 21},
        {0, 0, 0, 5000, true, 0, 0, 255},
    };
    for (const Case& c : cases) {
        CellRecord& cell = m_cells->CellAt(400, 400);
        // Cell (400, 400) is in column 0, part of the border, so it starts out blocked. The reset
        // drops that and whatever the case before left.
        cell = CellRecord{};
        cell.flags = c.flags;
        cell.surfaceHeight = c.surface;
        if (c.both)
            m_cells->SetCellHeights(400, 400, c.floor, c.top);
        else
            m_cells->SetCellHeight(400, 400, c.floor);
        EXPECT_EQ(cell.flags, c.expectedFlags) << c.floor << "," << c.top;
        EXPECT_EQ(cell.floorHeight, c.expectedFloor) << c.floor;
        EXPECT_EQ(cell.surfaceHeight, c.expectedSurface) << c.top;
    }
    // Neither place exists: u = 5 in row 400 would be column -395, and row 5000 is past the last.
    // Both calls must return without writing.
    m_cells->SetCellHeight(5, 400, 40);
    m_cells->SetCellHeights(400, 5000, 40, 40);
}

// A walk-on flag is stray when the cell is also blocked or has neither floor nor surface. Other
// flags stay as they are.
TEST_F(CellManagerTest, StrayWalkOnFlagsAreCleared)
{
    struct Case {
        uint16_t flags;
        uint8_t floor, surface;
        uint16_t after;
    };
    const Case cases[] = {
        {kCellWalkOn | kCellBlocked, 5, 5, kCellBlocked},
        {kCellWalkOn, 0, 0, 0},
        {kCellWalkOn, 3, 0, kCellWalkOn},
        {kCellWalkOn | kCellBusy, 0, 2, kCellWalkOn | kCellBusy},
    };
    for (const Case& c : cases) {
        CellRecord& cell = m_cells->CellAt(500, 500);
        cell.flags = c.flags;
        cell.floorHeight = c.floor;
        cell.surfaceHeight = c.surface;
        m_cells->ClearStrayWalkOnFlags();
        EXPECT_EQ(cell.flags, c.after) << c.flags << " " << int(c.floor) << " " << int(c.surface);
    }
}

// An arrival marks a diamond of explored cells: a row d away from the centre gets radius - d cells
// to each side. Exploring stops after row 1023 and at column 0, but the centre gets its own mark,
// value 2, even in row 1030 where no cell is explored.
TEST_F(CellManagerTest, ArrivalMarksCoverADiamondCutAtTheMarkedRows)
{
    struct Case {
        int32_t c, r, radius;
        // The rows that get explored cells, with the half-width of each.
        std::vector<std::pair<int32_t, int32_t>> rows;
    };
    const Case cases[] = {
        {500, 500, 2, {{498, 0}, {499, 1}, {500, 2}, {501, 1}, {502, 0}}},
        {500, 1, 3, {{0, 2}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {500, 1023, 2, {{1021, 0}, {1022, 1}, {1023, 2}}},
        {500, 1025, 3, {{1022, 0}, {1023, 1}}},
        {500, 1030, 3, {}},
        {1, 600, 2, {{598, 0}, {599, 1}, {600, 2}, {601, 1}, {602, 0}}},
    };
    for (const Case& c : cases) {
        m_cells->Clear();
        // The added 5 and 7 keep the point inside cell (c, r): together they stay below 32, so the
        // column does not move on by one.
        m_cells->MarkArea(c.c * 32 + 5, c.r * 32 + 7, c.radius);
        EXPECT_EQ(m_cells->GetArrivalMarks(c.c, c.r) & 2, 2) << c.r;
        int32_t explored = 0;
        // Counts over the whole grid, so that explored cells outside the diamond are found as
        // well.
        for (int32_t i = 0; i < kCellCount; ++i)
            explored += (m_cells->Cell(i).flags & kCellExplored) != 0;
        int32_t expected = 0;
        for (auto [row, half] : c.rows) {
            // Columns left of 0 are cut. For the centre in column 1 with radius 2, row 600 runs
            // from 0 to 3, four cells instead of five.
            const int32_t first = std::max(c.c - half, 0);
            const int32_t last = c.c + half;
            expected += last - first + 1;
            for (int32_t column = first; column <= last; ++column)
                EXPECT_TRUE(m_cells->GetArrivalMarks(column, row) & 1) << c.r << ": " << column << "," << row;
        }
        EXPECT_EQ(explored, expected) << c.r;
    }
    // Nothing wraps into the row before at column 0.
    m_cells->Clear();
    m_cells->MarkArea(0, 600 * 32, 3);
    // Column -1 of row 600 has the same index as column 1024 of row 599, so an unchecked diamond
    // would mark that cell.
    EXPECT_EQ(m_cells->Cell(599 * kCellColumns + 1024).flags & kCellExplored, 0);
    // Explored (1) and the arrival itself (2) together. Places outside the grid give 0.
    EXPECT_EQ(m_cells->GetArrivalMarks(0, 600), 3);
    EXPECT_EQ(m_cells->GetArrivalMarks(-1, 600), 0);
    EXPECT_EQ(m_cells->GetArrivalMarks(0, 2048), 0);
    // A point left of the world; the call has to return without touching a cell.
    m_cells->MarkArea(-5, 10, 3);
}

// The search starts at the row of the given point and runs down the grid, then goes back in blocks
// of 16 rows, reading each block from its top. Visited cells that are busy or blocked are passed
// over, so the two in row 200 are never the answer. The result is the pixel corner of the cell
// found.
TEST_F(CellManagerTest, AVisitedCellIsSoughtForwardThenInEarlierBlocks)
{
    auto visit = [&](int32_t c, int32_t v, uint16_t extra = 0) {
        m_cells->Cell(c + kCellColumns * v).flags = uint16_t(kCellVisited | extra);
    };
    visit(300, 100);
    visit(300, 105);
    visit(310, 200, kCellBusy);
    visit(320, 200, kCellBlocked);
    struct Case {
        int32_t fromRow;
        int found;
        int32_t c, v;
    };
    // From row 110: nothing after it; the block of the 16 rows before it
    // starts at row 94 and meets row 100 first (so does the search from 400).
    const Case cases[] = {{50, 1, 300, 100}, {101, 1, 300, 105}, {110, 1, 300, 100}, {400, 1, 300, 100}};
    for (const Case& c : cases) {
        // Set again for each case because a hit overwrites both. The start column, 20, is far from
        // the marks: the row alone steers the search.
        int32_t x = 20 * 32;
        int32_t y = c.fromRow * 32;
        EXPECT_EQ(m_cells->FindVisitedMark(&x, &y), c.found) << c.fromRow;
        EXPECT_EQ(x, c.c * 32) << c.fromRow;
        EXPECT_EQ(y, c.v * 32) << c.fromRow;
    }
    m_cells->Clear();
    int32_t x = 77;
    int32_t y = 88;
    // With nothing found the result is 0 and the point stays unchanged.
    EXPECT_EQ(m_cells->FindVisitedMark(&x, &y), 0);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 88);
}

// Ring n holds the cells whose larger distance in u or v is n, so both (u + 1, v) and (u - 1, v -
// 1) are on ring 1. First and last ring are both included.
TEST_F(CellManagerTest, FlaggedCellsAreCountedOnRings)
{
    const int32_t u = 600;
    const int32_t v = 500;
    m_cells->CellAt(u + 1, v).flags = kCellBusy;
    m_cells->CellAt(u - 1, v - 1).flags = kCellBusy;
    m_cells->CellAt(u + 2, v - 2).flags = kCellBusy | kCellBlocked;
    m_cells->CellAt(u, v + 3).flags = kCellBlocked;
    struct Case {
        uint16_t mask;
        int32_t first, last, count;
    };
    // A cell counts once if it has at least one flag of the mask: (u + 2, v - 2) has both and
    // still adds one to the 4 in the fourth case.
    const Case cases[] = {{kCellBusy, 1, 1, 2}, {kCellBusy, 2, 2, 1}, {kCellBusy, 3, 3, 0},
                          {kCellBusy | kCellBlocked, 1, 3, 4}, {kCellBlocked, 1, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(m_cells->CountFlaggedCells(u, v, c.mask, c.first, c.last), c.count) << c.mask << " " << c.first;
    EXPECT_EQ(m_cells->AnyFlaggedCellNear(u, v, kCellBlocked, 2), 1);
    EXPECT_EQ(m_cells->AnyFlaggedCellNear(u, v, kCellBlocked, 1), 0);
    EXPECT_EQ(m_cells->AnyFlaggedCellNear(u, v, kCellLever, 3), 0);
    // At the top of the grid the rings are cut: ring 1 of (1, 0) holds the
    // cells of rows 0 and 1 that exist (u 0..2 of row 0 are u >= 0, v = 0).
    EXPECT_EQ(m_cells->CountFlaggedCells(1, 0, kCellBlocked, 1, 1), 4);
    // Ring 0 is the cell itself.
    EXPECT_EQ(m_cells->CountFlaggedCells(0, 0, kCellBlocked, 0, 0), 1);
}
