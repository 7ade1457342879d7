#include "world/EditorPolygon.h"

#include <gtest/gtest.h>

TEST(EditorPolygonTest, PointsAreInsideByTheCrossingRule)
{
    // A square from (0, 0) to (100, 100) and a triangle; the lower end of an
    // edge's y range is open, so the top side is outside and the bottom one
    // inside, the left side inside and the right one outside.
    const CEditorPolygon square({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const CEditorPolygon triangle({{0, 0}, {100, 100}, {0, 100}});
    struct Case {
        const CEditorPolygon* polygon;
        int32_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {&square, 50, 50, true},   {&square, 0, 50, true},     {&square, 100, 50, false},
        {&square, 50, 0, false},   {&square, 50, 100, true},   {&square, -1, 50, false},
        {&square, 50, 101, false}, {&triangle, 10, 50, true},  {&triangle, 49, 50, true},
        {&triangle, 51, 50, false}, {&triangle, 50, 50, false}, {&triangle, 0, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.polygon->Contains(c.x, c.y), c.inside) << c.x << "," << c.y;

    // The slanted edge lies at x = 10 / 3 for y = 1, found by integer
    // division: x = 3 already counts as beyond it.
    const CEditorPolygon slanted({{0, 0}, {10, 3}, {0, 3}});
    EXPECT_TRUE(slanted.Contains(2, 1));
    EXPECT_FALSE(slanted.Contains(3, 1));

    CEditorPolygon empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_FALSE(empty.Contains(0, 0));
    empty.AddVertex(4, 5);
    EXPECT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(empty.GetVertices()[0].y, 5);
    EXPECT_FALSE(empty.Contains(4, 5));
}
