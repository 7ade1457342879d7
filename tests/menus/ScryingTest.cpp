// The water ripple and the scrying picture: a flat surface copies the
// picture, steep slopes wrap inside it and never read past it, splashes stay
// inside the grid, heights stay bytes; the picture is darkened to its edge;
// opening the same name again changes nothing.
#include "graphics/Targa.h"
#include "menus/Scrying.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRippleDestWidth = 640;
constexpr int kRippleDestHeight = 480;

std::vector<uint16_t> NumberedSource()
{
    std::vector<uint16_t> source(size_t(CLiqWarp::kSourceSide) * CLiqWarp::kSourceSide);
    for (size_t k = 0; k < source.size(); ++k)
        source[k] = uint16_t(k * 7 + 1);
    return source;
}

TEST(Scrying, AFlatSurfaceCopiesThePicture)
{
    const CLiqWarp ripple;
    const std::vector<uint16_t> source = NumberedSource();
    std::vector<uint16_t> dest(size_t(kRippleDestWidth) * kRippleDestHeight, 0);
    ripple.Apply(dest.data(), kRippleDestWidth, 64, 0, source.data(), kRippleDestWidth, kRippleDestHeight);
    for (int i : {1, 95, 190}) {
        for (int j : {1, 128, 255}) {
            const size_t s = size_t((2 * i - 1) * 512 + 2 * j - 1);
            const size_t d = size_t((2 * i - 1) * kRippleDestWidth + 64 + 2 * j - 1);
            EXPECT_EQ(dest[d], source[s]) << i << "," << j;
            EXPECT_EQ(dest[d + 1], source[s + 1]);
            EXPECT_EQ(dest[d + kRippleDestWidth], source[s + 512]);
            EXPECT_EQ(dest[d + kRippleDestWidth + 1], source[s + 513]);
        }
    }
    // 510 x 380 pixels from (x + 1, y + 1): the rest stays.
    EXPECT_EQ(dest[size_t(64)], 0);
    EXPECT_EQ(dest[size_t(kRippleDestWidth + 64 + 511)], 0);
    EXPECT_EQ(dest[size_t(381 * kRippleDestWidth + 65)], 0);
}

TEST(Scrying, SlopesWrapInsideThePictureAndNeverReadPastIt)
{
    CLiqWarp ripple;
    // The last cell's slopes point at the picture's last pixel: its right
    // and lower neighbours wrap to the picture's start.
    ripple.Current(191, 255) = 132;
    ripple.Current(191, 0) = 2;
    const std::vector<uint16_t> source = NumberedSource();
    std::vector<uint16_t> dest(size_t(kRippleDestWidth) * kRippleDestHeight, 0);
    ripple.Apply(dest.data(), kRippleDestWidth, 64, 0, source.data(), kRippleDestWidth, kRippleDestHeight);
    const size_t d = size_t(379 * kRippleDestWidth + 64 + 509);
    EXPECT_EQ(dest[d], source[262143]);
    EXPECT_EQ(dest[d + 1], source[0]);
    EXPECT_EQ(dest[d + kRippleDestWidth], source[511]);
    EXPECT_EQ(dest[d + kRippleDestWidth + 1], source[512]);

    // Waves of every height; a destination smaller than the drawn area is
    // not written past either.
    for (int i = 0; i < CLiqWarp::kRows; ++i)
        for (int j = 0; j < CLiqWarp::kColumns; ++j)
            ripple.Current(i, j) = uint8_t((i * 131 + j * 17) * 29);
    std::vector<uint16_t> small(size_t(300) * 200, 0);
    ripple.Apply(small.data(), 300, 0, 0, source.data(), 300, 200);
    ripple.Apply(dest.data(), kRippleDestWidth, -20, -10, source.data(), kRippleDestWidth, kRippleDestHeight);
}

TEST(Scrying, SplashesStayInsideTheGrid)
{
    struct Case {
        int a, b, c;
        int row, column;
        uint8_t height;
    } cases[] = {
        {0, 0, 0, 1, 1, 15},
        {255, 191, 31, 188, 252, 46},
        {1000, 187, 32, 188, 233, 15},
    };
    for (const Case& c : cases) {
        CLiqWarp ripple;
        ripple.DisturbWith(c.a, c.b, c.c);
        int set = 0;
        for (int i = 0; i < CLiqWarp::kRows; ++i) {
            for (int j = 0; j < CLiqWarp::kColumns; ++j) {
                const bool inside = i >= c.row && i <= c.row + 2 && j >= c.column && j <= c.column + 2;
                EXPECT_EQ(ripple.Current(i, j), inside ? c.height : 0) << i << "," << j;
                set += inside ? 1 : 0;
            }
        }
        EXPECT_EQ(set, 9);
    }
    CLiqWarp ripple;
    for (int n = 0; n < 500; ++n) {
        ripple.Disturb();
        ripple.Step();
    }
    for (int j = 0; j < CLiqWarp::kColumns; ++j)
        EXPECT_EQ(ripple.Current(0, j) + ripple.Current(191, j), 0);
    for (int i = 0; i < CLiqWarp::kRows; ++i)
        EXPECT_EQ(ripple.Current(i, 0) + ripple.Current(i, 255), 0);
}

TEST(Scrying, AWaveStepKeepsHeightsBytes)
{
    CLiqWarp ripple;
    for (int i = 9; i <= 11; ++i)
        for (int j = 9; j <= 11; ++j)
            ripple.Current(i, j) = 255;
    ripple.Step();
    // Four neighbours of 255: 510 stays at the top, not 254.
    EXPECT_EQ(ripple.Current(10, 10), 255);
    // One neighbour of 255: 127.
    EXPECT_EQ(ripple.Current(10, 12), 127);
    EXPECT_EQ(ripple.Current(9, 12), 127);
    // The block itself is the grid of two steps ago now: its centre's
    // neighbours sum to 510 over 2, less 255.
    ripple.Step();
    EXPECT_EQ(ripple.Current(10, 10), 255);
    EXPECT_EQ(ripple.Current(9, 9), 127);
}

TEST(Scrying, ThePictureIsDarkenedToItsEdgeWithoutZeroPixels)
{
    std::vector<uint8_t> white(size_t(640) * 480 * 3, 255);
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565);
        const std::vector<uint16_t> picture = MakeScryingPicture(white.data(), 640, 480, 640, 480, is565);
        ASSERT_EQ(picture.size(), size_t(512 * 512));
        EXPECT_EQ(picture[256 * 512 + 256], is565 ? 0xFFFF : 0x7FFF);
        for (size_t corner : {size_t(0), size_t(511), size_t(511 * 512), size_t(512 * 512 - 1)})
            EXPECT_EQ(picture[corner], is565 ? 0x0821 : 0x0421);
        EXPECT_LT(picture[256 * 512 + 128], picture[256 * 512 + 256]);
    }
    // A picture smaller than the screen: the rest of the image is black.
    std::vector<uint8_t> tiny(size_t(4) * 4 * 3, 255);
    const std::vector<uint16_t> picture = MakeScryingPicture(tiny.data(), 4, 4, 640, 480, true);
    EXPECT_EQ(picture[256 * 512 + 256], 0x0821);
    EXPECT_NE(picture[1 * 512 + 1], 0);
}

TEST(Scrying, OpeningTheOpenPictureInOtherLettersChangesNothing)
{
    TempDir dir;
    std::vector<uint8_t> pixels(size_t(64) * 48 * 3, 200);
    ASSERT_EQ(WriteTarga(pixels.data(), 64, 48, "vision.tga"), 1);
    CScrying scrying;
    EXPECT_EQ(scrying.Open("missing.tga"), 0);
    EXPECT_FALSE(scrying.IsOpen());
    EXPECT_NE(scrying.Open("vision.tga"), 0);
    EXPECT_TRUE(scrying.IsOpen());
    const std::vector<uint16_t> shown = scrying.Picture();
    EXPECT_EQ(scrying.Open("VISION.TGA"), 0);
    EXPECT_TRUE(scrying.IsOpen());
    EXPECT_EQ(scrying.Picture(), shown);
    EXPECT_EQ(scrying.Open(nullptr), 0);
    EXPECT_FALSE(scrying.IsOpen());
    EXPECT_TRUE(scrying.Picture().empty());
}

} // namespace
