/*
 * Draws polygons into CRegionSet objects and checks what the set then answers about points, names,
 * areas, files and marks. A region comes into being through BeginRegion, AddPoint and
 * FinishRegion, and the index FinishRegion gives is what the later calls take. The global
 * g_MapManager decides which map a new region belongs to, so tests set its mode before they draw
 * or import. The file tests build or patch bytes at fixed offsets, load them and compare the
 * resulting regions, fatal texts and warning boxes.
 */
#include "support/TestSupport.h"

#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/TileRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Polygon = std::vector<std::pair<int32_t, int32_t>>;

// The result is the new region's index, which the tests pass on to Contains, At and the like;
// fewer than two points would give -1.
int32_t DrawRegion(CRegionSet& set, const Polygon& points)
{
    set.BeginRegion();
    for (auto [x, y] : points)
        set.AddPoint(x, y);
    return set.FinishRegion();
}

// Corners run from (left, top) along the top edge and back along the bottom. The far edges lie at
// left + size and top + size, so the area is exactly size * size, which the area key checks rely
// on.
Polygon Square(int32_t left, int32_t top, int32_t size)
{
    return {{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
}

// The ring's points from the first.
Polygon RingOf(const CRegion& region)
{
    // The anchor is the ring's last point, so the walk starts at the one after it. A ring has no
    // end to test for; the number of points stops the loop. Coordinates are cut to whole units for
    // comparison.
    Polygon points;
    const TRingPoint* point = region.Anchor()->next;
    for (size_t i = 0; i < region.points.size(); ++i, point = point->next)
        points.emplace_back(int32_t(point->x), int32_t(point->y));
    return points;
}

// Byte by byte: GCC 12 sees false overflows in ranged inserts at -O3.
void PutRegionBytes(Bytes& bytes, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(p[i]);
}

// One point on disk takes 24 bytes: x and y as doubles, then two 32-bit integers, here zero.
void PutPoint(Bytes& bytes, double x, double y)
{
    PutRegionBytes(bytes, &x, 8);
    PutRegionBytes(bytes, &y, 8);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 0);
}

class RegionSetTest : public testing::Test {
protected:
    // The map manager is global, so it is reset on both sides of a test; otherwise multi-map mode
    // set in one test would change the map numbers of regions drawn in the next.
    void SetUp() override { g_MapManager = CMapManager(); }
    void TearDown() override { g_MapManager = CMapManager(); }

    TempDir m_dir;
};

} // namespace

TEST_F(RegionSetTest, PointsOfAnotherMapAreNeverInside)
{
    CRegionSet set(kRegionStory);
    // Single-map mode: the region belongs to map -1.
    const int32_t local = DrawRegion(set, Square(0, 0, 100));
    // The mode and the map must change before the second square is drawn, because a region takes
    // its map number when it is made.
    g_MapManager.SetMultiMap(1);
    g_MapManager.ReopenMap(2);
    const int32_t onMap2 = DrawRegion(set, Square(0, 0, 100));
    ASSERT_EQ(set.At(local).map, -1);
    ASSERT_EQ(set.At(onMap2).map, 2);

    // Both squares cover the same ground, so the map argument alone decides these four answers.
    // The point at x = 500 then fails on the right map because it lies outside the square.
    EXPECT_EQ(set.Contains(local, 50, 50, -1), 1);
    EXPECT_EQ(set.Contains(local, 50, 50, 2), 0);
    EXPECT_EQ(set.Contains(onMap2, 50, 50, 2), 1);
    EXPECT_EQ(set.Contains(onMap2, 50, 50, 0), 0);
    EXPECT_EQ(set.Contains(onMap2, 500, 50, 2), 0);
    EXPECT_EQ(set.FindRegionAt(50, 50, 2, 0), onMap2);
    EXPECT_EQ(set.FindRegionAt(50, 50, 1, 0), -1);
    EXPECT_EQ(set.FindPartAt(50, 50, -1, 0), local);
}

TEST_F(RegionSetTest, NestedRegions)
{
    CRegionSet set(kRegionMusic);
    ASSERT_EQ(DrawRegion(set, Square(0, 0, 1000)), 0);
    ASSERT_EQ(DrawRegion(set, Square(100, 100, 100)), 1);
    // At (150, 150) both squares match. FindPartAt gives the inner region 1, while FindRegionAt
    // with a last argument of 0 gives the outer region 0 and with 1 the inner one. At (500, 500)
    // only the outer square is left.
    EXPECT_EQ(set.FindPartAt(150, 150, -1, 0), 1);
    EXPECT_EQ(set.FindRegionAt(150, 150, -1, 0), 0);
    EXPECT_EQ(set.FindRegionAt(150, 150, -1, 1), 1);
    EXPECT_EQ(set.FindPartAt(500, 500, -1, 0), 0);
    // The key is twice the area: a side of 100 gives 20000, a side of 1000 gives 2000000.
    EXPECT_EQ(set.GetAreaKey(1), 2 * 100 * 100);
    EXPECT_EQ(set.GetAreaKey(0), 2 * 1000 * 1000);
    EXPECT_EQ(set.GetRegion(1)->MinX(), 100);
}

TEST_F(RegionSetTest, DeletedSlotsAreReused)
{
    CRegionSet set(kRegionStory);
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_EQ(DrawRegion(set, Square(i * 200, 0, 100)), i);
    // Deleting empties the slot but keeps it in place, so the indexes of regions 3 and 4 still
    // hold. Region 2 spanned x from 400 to 500, hence the probe at 450 that now finds nothing.
    set.DeleteRegion(2);
    EXPECT_EQ(set.GetAreaKey(2), 0);
    EXPECT_EQ(set.FindRegionAt(450, 50, -1, 0), -1);
    EXPECT_EQ(set.Records()[2].third, 1);
    EXPECT_EQ(set.Records()[2].polygon, nullptr);

    // The freed slot 2 is filled first and named after its index again. With no free slot left,
    // the next region is appended as 5.
    EXPECT_EQ(DrawRegion(set, Square(2000, 0, 50)), 2);
    EXPECT_EQ(set.At(2).name, "Region 2");
    EXPECT_EQ(set.FindRegionAt(2010, 10, -1, 0), 2);
    EXPECT_EQ(DrawRegion(set, Square(3000, 0, 50)), 5);
    // Names are matched without regard to case; an unknown name gives -1.
    EXPECT_EQ(set.FindByName("REGION 5"), 5);
    EXPECT_EQ(set.FindByName("Region 9"), -1);
}

TEST_F(RegionSetTest, DrawingNeedsTwoPoints)
{
    CRegionSet set(kRegionStory);
    // With no drawing begun there is nothing to finish. AddPoint begins one by itself, and
    // finishing it with a single point ends the drawing without adding a region.
    EXPECT_EQ(set.FinishRegion(), -1);
    EXPECT_EQ(set.AddPoint(5, 5), 1); // starts a drawing
    EXPECT_EQ(set.IsDrawing(), 1);
    EXPECT_EQ(set.FinishRegion(), -1);
    EXPECT_EQ(set.IsDrawing(), 0);
    EXPECT_EQ(set.Count(), 0);
}

TEST_F(RegionSetTest, WrittenAndReadBack)
{
    // Multi-map mode without a call to ReopenMap puts the new regions on map 0, which is checked
    // again after the file is read.
    g_MapManager.SetMultiMap(1);
    CRegionSet set(kRegionTreasure);
    DrawRegion(set, {{0, 0}, {100, 0}, {50, 80}});
    DrawRegion(set, Square(300, 300, 10));
    set.SetName(1, "Wine cellar");
    DrawRegion(set, Square(600, 600, 10));
    // A deleted region is still written as a record, so the set read back has three entries and
    // the indexes stay the same.
    set.DeleteRegion(2);
    set.Mark(7);
    set.Save("region.003");

    CRegionSet read(kRegionTreasure);
    // This mark is there to be lost: Load clears the marks a set already has, and the mark 7 of
    // the saved set does not come along either.
    read.Mark(1);
    read.Load("region.003");
    EXPECT_EQ(read.MarkCount(), 0);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.At(1).name, "Wine cellar");
    EXPECT_EQ(read.At(1).map, 0);
    EXPECT_EQ(read.At(2).deleted, 1);
    // Written from the anchor: the ring comes back turned by one place.
    EXPECT_EQ(RingOf(read.At(0)), (Polygon{{50, 80}, {0, 0}, {100, 0}}));
    EXPECT_EQ(read.FindRegionAt(305, 305, 0, 0), 1);
    EXPECT_EQ(read.GetAreaKey(0), set.GetAreaKey(0));

    // The same bytes again.
    read.Save("again.003");
    // Lengths are compared here. Each write starts at the anchor, so a second pass through the
    // file turns the ring once more and the points stand in another order.
    EXPECT_EQ(ReadBinaryFile("again.003").size(), ReadBinaryFile("region.003").size());

    FILE* symbols = GameFopen("symbols.txt", "w");
    // The count returned covers all three slots, though the deleted one gets no line. The space in
    // "Wine cellar" becomes an underscore in the symbol.
    EXPECT_EQ(read.ExportSymbols(symbols), 3);
    // Closing the file writes out what is still buffered, so it has to come before the text is
    // read.
    std::fclose(symbols);
    EXPECT_EQ(ReadWholeFile("symbols.txt"), "object {REGION_Region_0,7,(7,0,0,0)}\n"
                                            "object {REGION_Wine_cellar,7,(7,1,0,0)}\n");
}

TEST_F(RegionSetTest, OlderFormIsUpgradedOnSave)
{
    // The older form has no header and starts with the record count. A record is three integers,
    // the name length, the name, the point count and the points; it carries no map number.
    Bytes old;
    AppendInt32(old, 2);
    for (int32_t value : {0, 0, 0})
        AppendInt32(old, value);
    AppendInt32(old, 4);
    // The length 4 counts "Old" and its closing zero, yet five bytes follow: one more zero stands
    // between the name and the point count.
    PutRegionBytes(old, "Old\0\0", 5);
    AppendInt32(old, 3);
    PutPoint(old, 10, 10);
    PutPoint(old, 90, 10);
    PutPoint(old, 50, 90);
    // The third integer is 1, so this record is a deleted one and ends here, with neither name nor
    // points.
    for (int32_t value : {0, 0, 1})
        AppendInt32(old, value);
    WriteBinaryFile("region.000", old);

    CRegionSet set(kRegionStory);
    set.Load("region.000");
    ASSERT_EQ(set.Count(), 2);
    // Having no map number in the file, both records get -1, the map of single-map mode.
    EXPECT_EQ(set.At(0).map, -1);
    EXPECT_EQ(set.At(1).map, -1);
    EXPECT_EQ(set.At(0).name, "Old");
    EXPECT_EQ(set.FindRegionAt(50, 30, -1, 0), 0);
    set.Save("region.000");

    const Bytes upgraded = ReadBinaryFile("region.000");
    ASSERT_GT(upgraded.size(), 35u);
    // The offsets follow from the header: 20 characters and a zero make 21 bytes, then comes the
    // length 10 of the type name at 21, the name itself at 25 and the record count at 35. Records
    // start at 39.
    EXPECT_EQ(std::memcmp(upgraded.data(), "Keltaron RegionsV1.0", 21), 0);
    EXPECT_EQ(Int32At(upgraded, 21), 10);
    EXPECT_EQ(std::memcmp(&upgraded[25], "StoryV1.0", 10), 0);
    EXPECT_EQ(Int32At(upgraded, 35), 2);
    // First record: reserved, reserved, deleted 0, map -1, name length 4.
    EXPECT_EQ(Int32At(upgraded, 47), 0);
    EXPECT_EQ(Int32At(upgraded, 51), -1);
    EXPECT_EQ(Int32At(upgraded, 55), 4);
}

TEST_F(RegionSetTest, DamagedOrForeignFiles)
{
    CRegionSet story(kRegionStory);
    story.AddPoint(0, 0);
    story.AddPoint(10, 0);
    story.AddPoint(0, 10);
    story.FinishRegion();
    story.Save("region.000");

    CRegionSet music(kRegionMusic);
    // The type name in the header is compared with the set's own kind, so a story file cannot be
    // loaded into a music set.
    EXPECT_EQ(CatchFatal([&] { music.Load("region.000"); }).text, "Regiontype desired does not match (story)");

    // A count far beyond the file is refused before anything is made.
    const Bytes good = ReadBinaryFile("region.000");
    Bytes bytes = good;
    PutInt32(bytes, 35, 50000000);
    WriteBinaryFile("region.000", bytes);
    EXPECT_EQ(CatchFatal([&] { story.Load("region.000"); }).text, "Error reading regions");
    // A point count beyond the file (after the record and "Region 0").
    bytes = good;
    // Offset 69 is reached from the first record at 39: five integers end at 59, then come the
    // nine bytes of "Region 0" with its zero and one further zero.
    PutInt32(bytes, 69, 1 << 28);
    WriteBinaryFile("again.000", bytes);
    EXPECT_EQ(CatchFatal([&] { story.Load("again.000"); }).text, "Error reading regions");

    // A point that is no number ends the reading (the first point's x at
    // 73, its y at 81).
    for (const auto& [at, value] : {std::pair<size_t, double>{73, std::nan("")},
                                    {81, std::numeric_limits<double>::infinity()},
                                    {73, -std::numeric_limits<double>::infinity()}}) {
        bytes = good;
        // The bytes are copied because offsets 73 and 81 are not aligned for a double.
        std::memcpy(&bytes[at], &value, sizeof value);
        WriteBinaryFile("point.000", bytes);
        EXPECT_EQ(CatchFatal([&] { story.Load("point.000"); }).text, "Error reading regions") << value;
    }
    // A point outside the world is moved onto its last unit, with a warning
    // naming the file and the region; the last unit itself is inside.
    const double width = double(kWorldWidth - 1), height = double(kWorldHeight - 1);
    // Each case overwrites the eight bytes at one offset and leaves the other coordinate alone.
    // The untouched point is (0, 10), so a bad x keeps y = 10 and a bad y keeps x = 0. The value
    // 2147483648.0 is one more than a 32-bit integer can hold, and 17.5 shows that a fraction
    // inside the world survives.
    struct PointCase {
        size_t at;
        double value;
        std::pair<double, double> point;
        bool warned;
    } points[] = {
        {73, 1e12, {width, 10}, true},         {73, 2147483648.0, {width, 10}, true},
        {81, -1.0, {0, 0}, true},              {81, height + 2, {0, height}, true},
        {73, -1e300, {0, 10}, true},           {73, width + 1, {width, 10}, true},
        {81, height + 1, {0, height}, true},   {73, width, {width, 10}, false},
        {81, height, {0, height}, false},      {73, 17.5, {17.5, 10}, false},
    };
    for (const PointCase& c : points) {
        bytes = good;
        std::memcpy(&bytes[c.at], &c.value, sizeof c.value);
        WriteBinaryFile("point.000", bytes);
        // Boxes pile up across loads, so the list is emptied before each one to let the count
        // below speak for this case alone.
        Boxes().shown.clear();
        EXPECT_FALSE(CatchFatal([&] { story.Load("point.000"); }).raised) << c.value;
        // Loading replaces the regions the set had, so repeated loads into the same set still
        // leave one.
        ASSERT_EQ(story.Count(), 1);
        // The file's first point (0, 10), appended first.
        const TRingPoint& first = story.At(0).points.front();
        EXPECT_EQ(std::make_pair(first.x, first.y), c.point) << c.value;
        const std::vector<std::string> texts = ShownBoxTexts(true);
        if (!c.warned) {
            EXPECT_TRUE(texts.empty()) << c.value;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.value;
        EXPECT_NE(texts[0].find("point.000: a point of region 0 (Region 0) lies outside the world"), std::string::npos)
            << texts[0];
    }

    // A missing file leaves the set as it was.
    CRegionSet kept(kRegionStory);
    kept.AddPoint(0, 0);
    kept.AddPoint(5, 5);
    kept.FinishRegion();
    kept.Load("nowhere.000");
    EXPECT_EQ(kept.Count(), 1);
    // The table's last case cleared the list and showed no box, so the single box found here comes
    // from the missing file.
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("Can't open nowhere.000 for reading"), std::string::npos);
}

TEST_F(RegionSetTest, Marks)
{
    CRegionSet set(kRegionStory);
    // Mark returns the number of marks after adding. Taking 9 out of the middle keeps 4 and 6 in
    // order, and unmarking a number that was not marked does nothing.
    EXPECT_EQ(set.Mark(4), 1);
    EXPECT_EQ(set.Mark(9), 2);
    EXPECT_EQ(set.Mark(6), 3);
    set.Unmark(9);
    ASSERT_EQ(set.MarkCount(), 2);
    EXPECT_EQ(set.MarkAt(0), 4);
    EXPECT_EQ(set.MarkAt(1), 6);
    set.Unmark(42);
    EXPECT_EQ(set.MarkCount(), 2);
    EXPECT_EQ(set.IsMarked(6), 1);
    EXPECT_EQ(set.IsMarked(9), 0);

    // The mode "wb+" lets the same handle write both lists and, after the rewind, read them.
    FILE* file = GameFopen("marks.sav", "wb+");
    g_SaveStream.SetFile(file);
    set.SaveMarks();
    CRegionSet empty(kRegionStory);
    empty.SaveMarks();
    std::rewind(file);
    CRegionSet loaded(kRegionStory);
    loaded.Mark(1);
    // Lists are read in the order they were written: first 4 and 6, which replace the mark 1, then
    // the empty list, which clears the set again.
    loaded.LoadMarks();
    EXPECT_EQ(loaded.MarkCount(), 2);
    EXPECT_EQ(loaded.MarkAt(1), 6);
    loaded.LoadMarks();
    EXPECT_EQ(loaded.MarkCount(), 0);
    // The stream lets go of the file before it is closed, so the global does not keep a dead
    // handle for later tests.
    g_SaveStream.SetFile(nullptr);
    std::fclose(file);
}

TEST_F(RegionSetTest, ImportingARegion)
{
    CRegionSet source(kRegionStory);
    DrawRegion(source, {{0, 0}, {40, 0}, {40, 40}});
    source.SetName(0, "Cave");

    CRegionSet target(kRegionStory);
    DrawRegion(target, Square(500, 500, 10));
    DrawRegion(target, Square(600, 600, 10));
    target.DeleteRegion(0);
    // The source was drawn in single-map mode and belongs to map -1. Switching now shows that an
    // imported region takes the current map, 0, and not the source's.
    g_MapManager.SetMultiMap(1);
    // The result 1 means imported. The region goes into the freed slot 0, so the count stays at 2.
    EXPECT_EQ(target.ImportRegion(source.At(0)), 1);
    EXPECT_EQ(target.At(0).name, "Cave");
    EXPECT_EQ(target.At(0).map, 0);
    EXPECT_EQ(RingOf(target.At(0)), RingOf(source.At(0)));
    EXPECT_EQ(target.FindRegionAt(30, 10, 0, 0), 0);
    // A region of that name is there already.
    EXPECT_EQ(target.ImportRegion(source.At(0)), 0);
    EXPECT_EQ(target.Count(), 2);
}

TEST_F(RegionSetTest, RandomPointInside)
{
    CRegionSet set(kRegionMonster);
    // The triangle fills half of its bounding box; a point such as (80, 80) is in the box but
    // outside the triangle. Twenty draws make it unlikely that a missing inside test would pass
    // unseen.
    DrawRegion(set, {{0, 0}, {100, 0}, {0, 100}});
    for (int i = 0; i < 20; ++i) {
        int32_t x = -1, y = -1;
        ASSERT_EQ(set.RandomPointInside(0, x, y), 1);
        EXPECT_EQ(set.Contains(0, x, y, -1), 1) << x << "," << y;
    }
    // No width: the search gives up instead of dividing by zero.
    DrawRegion(set, {{50, 0}, {50, 100}});
    int32_t x = 0, y = 0;
    EXPECT_EQ(set.RandomPointInside(1, x, y), 0);
    // Index 7 has no region, which also gives 0.
    EXPECT_EQ(set.RandomPointInside(7, x, y), 0);
}

TEST_F(RegionSetTest, DrawingQueuesLines)
{
    CRegionSet set(kRegionStory);
    // The command list is global and may already hold entries, so the counts are taken relative to
    // this one.
    const int32_t before = g_DrawCommandList.Count();
    set.AddPoint(10, 10);
    set.DrawPoints(0, 0);
    EXPECT_EQ(g_DrawCommandList.Count(), before);
    set.AddPoint(50, 10);
    set.AddPoint(30, 40);
    set.DrawPoints(5, 5);
    ASSERT_EQ(g_DrawCommandList.Count(), before + 3);
    const TDrawCommand& last = g_DrawCommandList.At(before + 2);
    EXPECT_EQ(last.kind, kDrawLine);
    // Three points give three lines, the last closing the outline from (30, 40) back to (10, 10).
    // The view position (5, 5) is subtracted, leaving 25, 35, 5, 5.
    EXPECT_EQ(std::vector<int32_t>(last.values, last.values + 5), (std::vector<int32_t>{25, 35, 5, 5, 0x7fff}));
    set.FinishRegion();
    set.DrawDebug(0, 0);
    // The finished region adds its own three lines; their fifth value is 63, where the outline
    // being drawn had 0x7fff.
    EXPECT_EQ(g_DrawCommandList.Count(), before + 6);
    EXPECT_EQ(g_DrawCommandList.At(before + 3).values[4], 63);
}

TEST_F(RegionSetTest, MapPieceKeepsTheDrawnOutline)
{
    CRegionSet set(kRegionStory);
    EXPECT_EQ(set.WritePiece("piece.bin"), 0); // nothing drawn
    set.AddPoint(0, 0);
    // One point is too few for a piece. The refusal also ends the drawing, so the square below
    // starts afresh and does not inherit (0, 0).
    EXPECT_EQ(set.WritePiece("piece.bin"), 0);
    EXPECT_EQ(set.IsDrawing(), 0);

    for (auto [x, y] : Square(64, 64, 128))
        set.AddPoint(x, y);
    ASSERT_EQ(set.WritePiece("piece.bin"), 1);
    EXPECT_EQ(set.IsDrawing(), 0);
    const Bytes piece = ReadBinaryFile("piece.bin");
    // Two counts of four bytes each, for tiles and points, and 24 bytes for each corner make 104.
    ASSERT_EQ(piece.size(), 8u + 4 * 24);
    EXPECT_EQ(Int32At(piece, 0), 0); // no world: no tiles
    EXPECT_EQ(Int32At(piece, 4), 4);

    CRegion outline;
    EXPECT_EQ(set.ReadPart("piece.bin", 0, 0, 1, &outline), 1);
    // As in a region file, writing starts at the anchor: the corner drawn last, (64, 192), comes
    // back first.
    EXPECT_EQ(RingOf(outline), (Polygon{{64, 192}, {64, 64}, {192, 64}, {192, 192}}));
    EXPECT_EQ(set.ReadPart("nowhere.bin", 0, 0, 1, &outline), 0);

    // Forty bytes hold the two counts, one whole point and 8 bytes of the second, while the count
    // still promises four. A cut file is fatal, whereas a missing one merely gives 0.
    WriteBinaryFile("short.bin", Bytes(piece.begin(), piece.begin() + 40));
    EXPECT_EQ(CatchFatal([&] { set.ReadPart("short.bin", 0, 0, 1, nullptr); }).text, "Error reading region part");
}
