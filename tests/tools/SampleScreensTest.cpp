#include "support/TestSupport.h"

#include "tools/datawriters/SampleScreens.h"

#include <gtest/gtest.h>

#include <string>

// One ffmpeg run writes each of its videos as a run of its own writes it,
// each from its own source.
TEST(SampleScreensTest, OneRunWritesEachVideoAsItsOwnRunDoes)
{
    TempDir folder;
    ASSERT_TRUE(MakeVideosWithFfmpeg({{"bars.bik", "smptebars=size=64x48", 3, 16},
                                      {"pattern.bik", "testsrc=size=32x16", 2, 25}}));
    ASSERT_TRUE(MakeVideoWithFfmpeg("bars_alone.bik", "smptebars=size=64x48", 3, 16));
    ASSERT_TRUE(MakeVideoWithFfmpeg("pattern_alone.bik", "testsrc=size=32x16", 2, 25));
    EXPECT_EQ(ReadBinaryFile("bars.bik"), ReadBinaryFile("bars_alone.bik"));
    EXPECT_EQ(ReadBinaryFile("pattern.bik"), ReadBinaryFile("pattern_alone.bik"));
    EXPECT_NE(ReadBinaryFile("bars.bik"), ReadBinaryFile("pattern.bik"));
    EXPECT_FALSE(ReadBinaryFile("bars.bik").empty());
    EXPECT_FALSE(MakeVideosWithFfmpeg({{"bad.bik", "nosuchsource", 1, 16}})) << "a failing run is reported";
}
