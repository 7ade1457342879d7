/*
 * Checks the editor's integer polygon: point and segment tests, vertex editing, nearest searches,
 * bounds, grid, orientation and the binary file form. The tests build small polygons whose answers
 * can be worked out by hand, and compare vertex lists as plain pairs. The expected values pin down
 * the rules for ties and limits: which sides count as inside, which way rounding goes, which index
 * wins. Edge i runs from vertex i to the next one, the last edge closing the ring.
 */
#include "world/EditorPolygon.h"

#include "core/Persist.h"
#include "platform/win32/GamePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

// With y down the corners run top left, top right, bottom right, bottom left, so edge 0 is the top
// side and edge 2 the bottom one. The nearest-edge and orientation tests rely on this order.
CEditorPolygon PolygonSquare()
{
    return CEditorPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

std::vector<TPolygonVertex> PolygonVerticesOf(const CEditorPolygon& polygon)
{
    return std::vector<TPolygonVertex>(polygon.GetVertices(), polygon.GetVertices() + polygon.GetCount());
}

std::vector<std::pair<int32_t, int32_t>> PolygonPairs(const CEditorPolygon& polygon)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const TPolygonVertex& v : PolygonVerticesOf(polygon))
        pairs.emplace_back(v.x, v.y);
    return pairs;
}

} // namespace

TEST(EditorPolygonTest, PointsAreInsideByTheCrossingRule)
{
    // A square from (0, 0) to (100, 100) and a triangle; the lower end of an
    // edge's y range is open, so the top side is outside and the bottom one
    // inside, the left side inside and the right one outside.
    const CEditorPolygon square({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const CEditorPolygon small = PolygonSquare();
    const CEditorPolygon triangle({{0, 0}, {100, 100}, {0, 100}});
    struct Case {
        const CEditorPolygon* polygon;
        int32_t x, y;
        bool inside;
    };
    // At y = 50 the triangle's slanted side lies at x = 50, so 49 is inside and 50 already
    // outside. At y = 1 it lies at x = 1, which leaves x = 0 inside.
    const Case cases[] = {
        {&square, 50, 50, true},    {&square, 0, 50, true},     {&square, 100, 50, false},
        {&square, 50, 0, false},    {&square, 50, 100, true},   {&square, -1, 50, false},
        {&square, 50, 101, false},  {&triangle, 10, 50, true},  {&triangle, 49, 50, true},
        {&triangle, 51, 50, false}, {&triangle, 50, 50, false}, {&triangle, 0, 1, true},
        {&small, 5, 5, true},       {&small, 10, 5, false},     {&small, 0, 5, true},
        {&small, 5, 0, false},      {&small, 5, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.polygon->Contains(c.x, c.y), c.inside) << c.x << "," << c.y;

    // The slanted edge lies at x = 10 / 3 for y = 1, found by integer
    // division: x = 3 already counts as beyond it.
    const CEditorPolygon slanted({{0, 0}, {10, 3}, {0, 3}});
    // The side x = 0 is not to the right of either point, so the answer hangs on the slanted edge
    // alone: 0 + 10 * 1 / 3 = 3, where 2 < 3 holds and 3 < 3 does not.
    EXPECT_TRUE(slanted.Contains(2, 1));
    EXPECT_FALSE(slanted.Contains(3, 1));

    // Coordinates at the int32 extremes: the products do not overflow.
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    const CEditorPolygon huge({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
    EXPECT_TRUE(huge.Contains(0, 0));
    // GetArea gives twice the area. Here that would be 2 * (2^32 - 1)^2, about 2^65, so the result
    // stops at the int64 maximum instead of wrapping.
    EXPECT_EQ(huge.GetArea(), std::numeric_limits<int64_t>::max());

    CEditorPolygon empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_FALSE(empty.Contains(0, 0));
    empty.Append(4, 5);
    EXPECT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(empty.GetVertices()[0].y, 5);
    EXPECT_FALSE(empty.Contains(4, 5));
}

TEST(EditorPolygonTest, SegmentsCrossOnlyInsideBoth)
{
    struct Case {
        int32_t a[8];
        bool cross;
    };
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    // In the row ending in 11, 9 the line through the second segment would meet (10, 10), the end
    // of the first, but the segment stops short of it. The last row spans the int32 range, where a
    // coordinate difference reaches 2^32 - 1 and needs 64 bits.
    const Case cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, true},
        // Touching at an end, an end on the other segment, collinear overlap,
        // parallel, degenerate.
        {{0, 0, 10, 10, 10, 10, 20, 0}, false},
        {{0, 0, 10, 0, 5, 0, 5, 10}, false},
        {{0, 0, 10, 0, 5, 0, 15, 0}, false},
        {{0, 0, 10, 0, 0, 1, 10, 1}, false},
        {{0, 0, 0, 0, 0, 10, 10, 0}, false},
        {{0, 0, 10, 10, 20, 0, 11, 9}, false},
        {{lo, lo, hi, hi, lo, hi, hi, lo}, true},
    };
    for (const Case& c : cases) {
        const int32_t* v = c.a;
        EXPECT_EQ(SegmentsCross(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.cross)
            << v[0] << "," << v[1] << " " << v[2] << "," << v[3] << " / " << v[4] << "," << v[5] << " " << v[6]
            << "," << v[7];
        EXPECT_EQ(SegmentsCross(v[4], v[5], v[6], v[7], v[0], v[1], v[2], v[3]), c.cross);
    }
}

TEST(EditorPolygonTest, EditingTheVertexList)
{
    CEditorPolygon polygon = PolygonSquare();
    polygon.InsertVertex(5, -5, 0);
    EXPECT_EQ(PolygonPairs(polygon),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {5, -5}, {10, 0}, {10, 10}, {0, 10}}));
    // After the last index: appended; below 0: in front.
    polygon.InsertVertex(-5, 5, 4);
    polygon.InsertVertex(1, 1, 99);
    polygon.InsertVertex(2, 2, -7);
    EXPECT_EQ(PolygonPairs(polygon), (std::vector<std::pair<int32_t, int32_t>>{
                                         {2, 2}, {0, 0}, {5, -5}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}, {1, 1}}));
    // Deleting from the end first removes (1, 1), then (2, 2) in front. Six vertices are left, so
    // 8 and -1 name nothing and the list stays as it is.
    polygon.DeleteVertex(7);
    polygon.DeleteVertex(0);
    polygon.DeleteVertex(8);
    polygon.DeleteVertex(-1);
    polygon.SetVertex(3, 4, 1);
    // Index 6 is one past the last of six vertices, so the call is ignored; unlike GetVertex,
    // SetVertex does not wrap.
    polygon.SetVertex(9, 9, 6);
    EXPECT_EQ(PolygonPairs(polygon),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 4}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}}));
    polygon.Move(1, -1);
    polygon.Reverse();
    EXPECT_EQ(PolygonPairs(polygon),
              (std::vector<std::pair<int32_t, int32_t>>{{-4, 4}, {1, 9}, {11, 9}, {11, -1}, {4, 3}, {1, -1}}));

    // Vertex n modulo the count, negative counting from the end.
    EXPECT_EQ(polygon.GetVertex(6)->x, -4);
    EXPECT_EQ(polygon.GetVertex(-1)->x, 1);
    CEditorPolygon empty;
    EXPECT_EQ(empty.GetVertex(0), nullptr);
    EXPECT_EQ(empty.GetVertex(-3), nullptr);

    // Copies are deep and scaled ones truncate toward zero; a copy of itself
    // keeps the vertices.
    CEditorPolygon copy(polygon);
    polygon.Clear();
    EXPECT_EQ(copy.GetCount(), 6);
    CEditorPolygon scaled;
    // Vertex 1 is (1, 9): 9 * 1.5 = 13.5 gives 13. Vertex 3 is (11, -1): -1.5 gives -1, where
    // rounding down would give -2.
    scaled.CopyScaled(copy, 0.5, 1.5);
    EXPECT_EQ(scaled.GetVertex(0)->x, -2);
    EXPECT_EQ(scaled.GetVertex(1)->y, 13);
    EXPECT_EQ(scaled.GetVertex(3)->y, -1);
    // Source and target are the same object, so clearing the target before reading the source
    // would lose the vertices.
    scaled.CopyScaled(scaled, 1.0, 1.0);
    EXPECT_EQ(scaled.GetCount(), 6);
    // 1 * 1e12 and 9 * -1e12 do not fit int32 and end at its limits; converting such a double
    // directly is undefined in C++.
    scaled.CopyScaled(copy, 1e12, -1e12);
    EXPECT_EQ(scaled.GetVertex(1)->x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(scaled.GetVertex(1)->y, std::numeric_limits<int32_t>::min());
}

// The ring constructor follows next from the given point until it is back there, and cuts each
// double toward zero: -1.9 becomes -1 and 30.99 becomes 30.
TEST(EditorPolygonTest, RingPointsBecomeVertices)
{
    TRingPoint points[3] = {{1.9, -1.9, nullptr}, {20.5, 0.0, nullptr}, {3.0, 30.99, nullptr}};
    points[0].next = &points[1];
    points[1].next = &points[2];
    points[2].next = &points[0];
    const CEditorPolygon polygon(&points[0]);
    EXPECT_EQ(PolygonPairs(polygon), (std::vector<std::pair<int32_t, int32_t>>{{1, -1}, {20, 0}, {3, 30}}));
    EXPECT_EQ(CEditorPolygon(static_cast<const TRingPoint*>(nullptr)).GetCount(), 0);
}

TEST(EditorPolygonTest, NearestVertexAndEdge)
{
    CEditorPolygon polygon = PolygonSquare();
    // (5, -3) is as far from vertex 0 as from vertex 1: the earlier wins.
    EXPECT_EQ(polygon.FindNearestVertex(5, -3).index, 0);
    // The distance is cut to an integer: sqrt(25 + 9) = 5.83 gives 5, and from (9, 12) to (10, 10)
    // sqrt(1 + 4) = 2.24 gives 2. GetNearest returns the result of the last search, so it has to
    // be read before the next one.
    EXPECT_EQ(polygon.GetNearest().distance, 5);
    EXPECT_EQ(polygon.FindNearestVertex(9, 12).index, 2);
    EXPECT_EQ(polygon.GetNearest().distance, 2);

    struct Case {
        int32_t x, y;
        int32_t index, distance;
        float px, py;
    };
    // Among equally near edges the lowest index wins: (5, 5) is 5 away from all four, and (-2, -2)
    // is nearest to the corner shared by edges 3 and 0. (12, 14) lies past the end of edge 1, so
    // its nearest point is the corner (10, 10), at sqrt(4 + 16) = 4.47, cut to 4.
    const Case cases[] = {
        {5, -3, 0, 3, 5.0f, 0.0f},   {13, 4, 1, 3, 10.0f, 4.0f},  {-2, -2, 0, 2, 0.0f, 0.0f},
        {12, 14, 1, 4, 10.0f, 10.0f}, {5, 5, 0, 5, 5.0f, 0.0f},  {4, 9, 2, 1, 4.0f, 10.0f},
    };
    for (const Case& c : cases) {
        const CEditorPolygon::TNearest& nearest = polygon.FindNearestEdge(c.x, c.y);
        EXPECT_EQ(nearest.index, c.index) << c.x << "," << c.y;
        EXPECT_EQ(nearest.distance, c.distance) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(nearest.x, c.px) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(nearest.y, c.py) << c.x << "," << c.y;
    }

    // An edge whose ends coincide offers its end.
    CEditorPolygon point({{7, 7}, {7, 7}});
    // An edge of length zero has no direction to project onto, and its squared length would be a
    // zero divisor. The end is 3 and 4 away, so the distance is 5.
    EXPECT_EQ(point.FindNearestEdge(10, 11).distance, 5);
    EXPECT_FLOAT_EQ(point.GetNearest().x, 7.0f);

    CEditorPolygon empty;
    EXPECT_EQ(empty.FindNearestVertex(1, 1).index, -1);
    EXPECT_EQ(empty.GetNearest().distance, 0);
    EXPECT_EQ(empty.FindNearestEdge(1, 1).index, -1);
}

TEST(EditorPolygonTest, BoundsAreaAndCrossings)
{
    CEditorPolygon polygon({{3, -4}, {10, 2}, {-1, 8}});
    polygon.UpdateBounds();
    EXPECT_EQ(polygon.GetMinX(), -1);
    EXPECT_EQ(polygon.GetMinY(), -4);
    EXPECT_EQ(polygon.GetMaxX(), 10);
    EXPECT_EQ(polygon.GetMaxY(), 8);
    CEditorPolygon empty;
    empty.UpdateBounds();
    EXPECT_EQ(empty.GetMaxX(), 0);
    EXPECT_EQ(empty.GetArea(), 0);
    EXPECT_FALSE(empty.IntersectsSegment(0, 0, 5, 5));
    EXPECT_FALSE(empty.CrossesShifted(1, 1));

    const CEditorPolygon square = PolygonSquare();
    // Twice 10 * 10. The reversed square gives the same 200, so the winding does not show in the
    // sign.
    EXPECT_EQ(square.GetArea(), 200);
    CEditorPolygon reversed = square;
    reversed.Reverse();
    EXPECT_EQ(reversed.GetArea(), 200);

    EXPECT_TRUE(square.IntersectsSegment(5, 5, 15, 5));
    EXPECT_FALSE(square.IntersectsSegment(2, 2, 8, 8));
    EXPECT_FALSE(square.IntersectsSegment(10, 5, 20, 5));

    const CEditorPolygon inner({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    const CEditorPolygon straddling({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    const CEditorPolygon around({{-5, -5}, {20, -5}, {20, 20}, {-5, 20}});
    const CEditorPolygon apart({{30, 30}, {40, 30}, {40, 40}});
    EXPECT_TRUE(square.ContainsPolygon(inner));
    EXPECT_FALSE(square.ContainsPolygon(straddling));
    EXPECT_FALSE(square.ContainsPolygon(around));
    EXPECT_FALSE(square.ContainsPolygon(empty));
    // No edges cross for inner and around, so an edge test alone would miss them; one polygon
    // lying inside the other counts as overlap in both directions.
    EXPECT_TRUE(square.Overlaps(inner));
    EXPECT_TRUE(square.Overlaps(straddling));
    EXPECT_TRUE(square.Overlaps(around));
    EXPECT_FALSE(square.Overlaps(apart));
    EXPECT_FALSE(square.Overlaps(empty));
    EXPECT_FALSE(empty.Overlaps(square));

    // The square is tested against itself moved by the offset. At (5, 5) the outlines cross, at
    // (20, 0) they lie apart, and at (0, 0) they coincide, which is no crossing.
    EXPECT_TRUE(square.CrossesShifted(5, 5));
    EXPECT_FALSE(square.CrossesShifted(20, 0));
    EXPECT_FALSE(square.CrossesShifted(0, 0));
}

TEST(EditorPolygonTest, GridRelativeToVertexZero)
{
    const CEditorPolygon polygon({{10, 10}, {100, 10}, {100, 100}});
    struct Case {
        int32_t in, out;
    };
    // The grid starts at vertex 0, (10, 10). 41 is 31 away and goes back to 10; 42 is 32 away,
    // half a step, and goes on to 74. Below the origin halves also go outward: -22 is -32 away and
    // ends at -54.
    const Case cases[] = {{41, 10}, {42, 74}, {-21, 10}, {-22, -54}, {10, 10}, {138, 138}};
    for (const Case& c : cases) {
        int32_t x = c.in;
        int32_t y = c.in;
        polygon.SnapToGrid(&x, &y, 64, 64);
        EXPECT_EQ(x, c.out) << c.in;
        EXPECT_EQ(y, c.out) << c.in;
    }
    int32_t x = 41;
    int32_t y = 42;
    // A step of 0 turns snapping off for that axis: x stays 41 while y still moves by its own
    // step.
    polygon.SnapToGrid(&x, &y, 0, 64);
    EXPECT_EQ(x, 41);
    EXPECT_EQ(y, 74);
    CEditorPolygon().SnapToGrid(&x, &y, 64, 64);
    EXPECT_EQ(x, 41);

    EXPECT_TRUE(polygon.IsOnGrid(74, -54, 64, 64));
    EXPECT_FALSE(polygon.IsOnGrid(75, 10, 64, 64));
    EXPECT_FALSE(polygon.IsOnGrid(74, 11, 64, 64));
    // On an axis with step 0 just vertex 0's own coordinate is on the grid, so x = 10 passes and
    // 11 fails.
    EXPECT_TRUE(polygon.IsOnGrid(10, 74, 0, 64));
    EXPECT_FALSE(polygon.IsOnGrid(11, 74, 0, 64));
    EXPECT_TRUE(CEditorPolygon().IsOnGrid(3, 3, 64, 64));
}

TEST(EditorPolygonTest, OrientationFollowsTheProbe)
{
    // Clockwise on screen (y down): the probe below the top edge is inside.
    const CEditorPolygon square = PolygonSquare();
    EXPECT_TRUE(square.ProbeEdgeInside(0));
    // The bottom edge runs right to left, yet its probe also goes below the edge and so outside;
    // the side of the probe does not follow the edge's direction.
    EXPECT_FALSE(square.ProbeEdgeInside(2));
    CEditorPolygon normalized = square;
    // The vertices are reversed when the probe of edge 0 is inside. The order then starts with the
    // bottom edge, whose probe is outside, so the square that is already reversed stays as it is.
    normalized.NormalizeOrientation();
    EXPECT_EQ(PolygonPairs(normalized), (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}));

    CEditorPolygon reversed = square;
    reversed.Reverse();
    reversed.NormalizeOrientation();
    EXPECT_EQ(PolygonPairs(reversed), PolygonPairs(normalized));

    // A slanted first edge: the probe goes up and right of its left end.
    const CEditorPolygon slanted({{0, 40}, {40, 0}, {40, 40}});
    EXPECT_TRUE(slanted.ProbeEdgeInside(0));
    EXPECT_FALSE(slanted.ProbeEdgeInside(2));
    EXPECT_TRUE(slanted.ProbeEdgeInside(3));

    CEditorPolygon one({{4, 4}});
    EXPECT_FALSE(one.ProbeEdgeInside(0));
    one.NormalizeOrientation();
    EXPECT_EQ(one.GetCount(), 1);
}

TEST(EditorPolygonTest, SavedAndLoadedFieldByField)
{
    TempDir dir;
    const CEditorPolygon square({{0, -1}, {0x01020304, 10}, {10, 10}});
    FILE* file = GameFopen("polygon.bin", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(square.Save(file));
    // An empty polygon writes its count and fails.
    EXPECT_FALSE(CEditorPolygon().Save(file));
    std::fclose(file);

    const Bytes bytes = ReadBinaryFile("polygon.bin");
    // A 4-byte count, three vertices of two int32 each, and the count of the empty polygon. The
    // second vertex starts at 12, and the low byte of 0x01020304 comes first.
    ASSERT_EQ(bytes.size(), 4u + 3 * 8 + 4);
    EXPECT_EQ(Int32At(bytes, 0), 3);
    EXPECT_EQ(Int32At(bytes, 8), -1);
    EXPECT_EQ(bytes[12], 0x04);
    EXPECT_EQ(Int32At(bytes, 28), 0);

    file = GameFopen("polygon.bin", "rb");
    ASSERT_NE(file, nullptr);
    CEditorPolygon loaded({{9, 9}});
    EXPECT_TRUE(loaded.Load(file));
    EXPECT_EQ(PolygonPairs(loaded), PolygonPairs(square));
    // The count 0 that follows loads nothing.
    EXPECT_FALSE(loaded.Load(file));
    EXPECT_EQ(loaded.GetCount(), 0);
    std::fclose(file);

    // Broken files leave an empty polygon.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes shortBlock;
    AppendInt32(shortBlock, 2);
    AppendInt32(shortBlock, 1);
    AppendInt32(shortBlock, 2);
    AppendInt32(shortBlock, 3);
    Bytes negative;
    AppendInt32(negative, -1);
    Bytes huge;
    AppendInt32(huge, 0x7fffffff);
    AppendInt32(huge, 1);
    Bytes tooMany;
    AppendInt32(tooMany, kMaxPolygonVertices + 1);
    // The file really holds as many vertices as it announces, so nothing but the bound itself can
    // make Load refuse it.
    tooMany.resize(4 + size_t(kMaxPolygonVertices + 1) * 8);
    const Case cases[] = {
        {"no count", {1, 2}},
        {"ends inside the vertices", shortBlock},
        {"negative count", negative},
        {"count beyond the file", huge},
        {"count beyond the bound", tooMany},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("broken.bin", c.bytes);
        file = GameFopen("broken.bin", "rb");
        ASSERT_NE(file, nullptr);
        CEditorPolygon polygon({{1, 1}, {2, 2}});
        EXPECT_FALSE(polygon.Load(file)) << c.what;
        EXPECT_EQ(polygon.GetCount(), 0) << c.what;
        std::fclose(file);
    }
    EXPECT_FALSE(CEditorPolygon().Load(nullptr));
}
