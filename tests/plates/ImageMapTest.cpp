// The image map: its file of rectangles and texts, the edges of a
// rectangle, the first match, and the tooltip it sets and clears.
#include "support/TestSupport.h"

#include "plates/ExtendedTooltip.h"
#include "plates/ImageMap.h"

#include <gtest/gtest.h>

TEST(ImageMap, ReadsRectanglesWithTheRestOfTheLineAsText)
{
    TempDir dir;
    WriteTextFile("map.txt", "10 20 110 70 The old well\r\n"
                             "not a rectangle\n"
                             "0 0 640 480 Anywhere else\n"
                             "5 5 6");
    CImageMap map("map.txt");
    ASSERT_EQ(map.Count(), 2) << "lines without four numbers are skipped";
    EXPECT_EQ(map.At(0).text, "The old well");
    EXPECT_EQ(map.At(1).x2, 640);

    struct Case {
        int x, y, entry;
    };
    const Case cases[] = {
        {10, 20, 0},  {109, 69, 0}, // the top-left corner is inside
        {110, 30, 1}, {50, 70, 1},  // the right and bottom edges are outside
        {9, 30, 1},   {640, 5, -1}, {5, 480, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.Find(c.x, c.y), c.entry) << c.x << "," << c.y;

    EXPECT_EQ(CImageMap("missing.txt").Count(), 0);
}

TEST(ImageMap, ShowsTheTextInTheTooltipAndClearsItAgain)
{
    TempDir dir;
    WriteTextFile("map.txt", "10 20 110 70 The old well\n");
    SetExtendedTooltip(new CExtendedTooltip);
    {
        CImageMap map("map.txt");
        map.Update(50, 50);
        EXPECT_STREQ(ExtendedTooltip()->Text(), "The old well");
        EXPECT_EQ(ExtendedTooltip()->Owner(), &map);
        map.Update(200, 200);
        EXPECT_EQ(ExtendedTooltip()->Text(), nullptr) << "off the rectangles the tooltip clears";
        map.Update(50, 50);
    }
    EXPECT_EQ(ExtendedTooltip()->Text(), nullptr) << "the destructor clears its tooltip";

    // Another owner's text is left alone.
    int other = 0;
    ExtendedTooltip()->SetText(&other, "Someone else");
    {
        CImageMap map("map.txt");
        map.Update(50, 50);
        EXPECT_STREQ(ExtendedTooltip()->Text(), "Someone else");
    }
    EXPECT_STREQ(ExtendedTooltip()->Text(), "Someone else");
    SetExtendedTooltip(nullptr);
}
