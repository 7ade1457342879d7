// The generated glow pictures: alpha maps of discs, rings and stars against
// golden bytes, and the two glow sets of the effect scripts.
#include "graphics/GlowSprites.h"
#include "graphics/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using TAlphaMap = std::vector<uint8_t>;

// 32-bit FNV-1a: each byte is mixed in before the multiplication, so a change in the order of the
// bytes changes the result as well as a change in their values.
uint32_t GlowHash(const TAlphaMap& map)
{
    uint32_t hash = 2166136261u;
    for (uint8_t byte : map)
        hash = (hash ^ byte) * 16777619u;
    return hash;
}

// The values fit a straight fall from 255 at the centre to 0 at the radius, rounded down. For size
// 8 and radius 4 the pixel one step from (4, 4) gets 255 × 3/4 = 191, and the diagonal one 164.
TAlphaMap DiscMap(int32_t size, int32_t radius)
{
    TAlphaMap map(size_t(size * size), 0);
    MakeDiscAlpha(map.data(), size, radius);
    return map;
}

TAlphaMap RingMap(int32_t size, int32_t inner)
{
    TAlphaMap map(size_t(size * size), 0);
    MakeRingAlpha(map.data(), size, inner, 1, 5);
    return map;
}

// The map must start at zero, because MakeStarAlpha keeps whatever is already brighter than the
// star.
TAlphaMap StarMap(int32_t size, float rotation)
{
    TAlphaMap map(size_t(size * size), 0);
    MakeStarAlpha(map.data(), size, 4, 10.0f, rotation);
    return map;
}

// Multiplying by 31 before each addition makes the order of the maps count, so the loops that fill
// the golden sets must keep their order and ranges.
uint32_t SetHash(const std::vector<TAlphaMap>& maps)
{
    uint32_t hash = 0;
    for (const TAlphaMap& map : maps)
        hash = hash * 31 + GlowHash(map);
    return hash;
}

TEST(GlowSpritesTest, DiscsRingsAndStarsMatchTheirGoldenBytes)
{
    // Only pixels closer than 2 to (2.5, 2.5) are lit.
    EXPECT_EQ(DiscMap(5, 2), (TAlphaMap{0, 0, 0, 0, 0, 0, 0, 53, 53, 0, 0, 53, 164, 164, 53, 0, 53, 164, 164, 53, 0, 0, 53, 53, 0}));
    EXPECT_EQ(DiscMap(8, 4),
              (TAlphaMap{0, 0,   0,   0,   0,   0,   0,   0,  0,  0,   25,  53,  63,  53,  25,  0,
                         0, 25,  74,  112, 127, 112, 74,  25, 0,  53,  112, 164, 191, 164, 112, 53,
                         0, 63,  127, 191, 255, 191, 127, 63, 0,  53,  112, 164, 191, 164, 112, 53,
                         0, 25,  74,  112, 127, 112, 74,  25, 0,  0,   25,  53,  63,  53,  25,  0}));
    EXPECT_EQ(RingMap(8, 1),
              (TAlphaMap{0,  0,   0,   0,   0,   0,   0,   0,  0,  0,  0,   17,  31,  17,  0,   0,
                         0,  0,   45,  89,  103, 89,  45,  0,  0,  17, 89,  133, 147, 133, 89,  17,
                         0,  31,  103, 147, 163, 147, 103, 31, 0,  17, 89,  133, 147, 133, 89,  17,
                         0,  0,   45,  89,  103, 89,  45,  0,  0,  0,  0,   17,  31,  17,  0,   0}));
    // Unrotated, the star is a plus through pixel (4, 4) with arms of three pixels. Row 0 and
    // column 0 stay dark.
    EXPECT_EQ(StarMap(8, 0),
              (TAlphaMap{0, 0, 0, 0, 0,   0, 0, 0, 0,   0,   0,   0,   255, 0,   0,   0,   0,   0, 0, 0, 255, 0,
                         0, 0, 0, 0, 0,   0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0,
                         255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0}));
    // A negative rotation counts from 360: -350 is 10 degrees.
    EXPECT_EQ(StarMap(8, -350), StarMap(8, 10));
    EXPECT_EQ(GlowHash(StarMap(8, 10)), 0x205281EAu);

    // Sixty discs, thirty rings and nine stars are folded into one hash per kind. The radius is
    // size / 2 in whole numbers, so size 5 gives radius 2, and the stars turn from 0 to 80 degrees
    // in steps of 10. A mismatch tells which kind changed but not which picture.
    std::vector<TAlphaMap> discs, rings, stars;
    for (int32_t size = 5; size <= 64; ++size)
        discs.push_back(DiscMap(size, size / 2));
    for (int32_t inner = 0; inner < 30; ++inner)
        rings.push_back(RingMap(32, inner));
    for (int32_t turn = 0; turn < 9; ++turn)
        stars.push_back(StarMap(48, float(turn * 10)));
    EXPECT_EQ(SetHash(discs), 0x07C66CBCu);
    EXPECT_EQ(SetHash(rings), 0x8818E17Au);
    EXPECT_EQ(SetHash(stars), 0xFA6C2E3Bu);
}

TEST(GlowSpritesTest, RingZeroIsOnlyItsCentrePixelOfOne)
{
    const TAlphaMap ring = RingMap(32, 0);
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ(ring[i], i == 16 * 32 + 16 ? 1 : 0) << i;
    // A ring without width has no pixels.
    TAlphaMap empty(16, 0);
    MakeRingAlpha(empty.data(), 4, 0, 1, 0);
    EXPECT_EQ(empty, TAlphaMap(16, 0));
}

TEST(GlowSpritesTest, AStarKeepsTheBrighterOfOldAndNewPixels)
{
    // An unrotated star holds only 0 and 255, so over a ground of 200 the result is 255 on the
    // arms and 200 elsewhere.
    TAlphaMap map(64, 200);
    MakeStarAlpha(map.data(), 8, 4, 10.0f, 0.0f);
    const TAlphaMap fresh = StarMap(8, 0);
    for (size_t i = 0; i < map.size(); ++i)
        EXPECT_EQ(map[i], std::max<uint8_t>(200, fresh[i])) << i;
}

TEST(GlowSpritesTest, TheSetsHoldOneSpritePerSizeClampedIntoTheirRange)
{
    CGlowDiscSet discs(5, 64);
    // Sizes outside the set are clamped rather than refused: 2 gives the sprite of 5 and 100 that
    // of 64.
    EXPECT_EQ(discs.Get(2)->width, 5);
    EXPECT_EQ(discs.Get(17)->width, 17);
    EXPECT_EQ(discs.Get(100)->height, 64);
    CGlowRingSet rings(3, 32);
    // Both ends count, so 3 to 32 makes 32 - 3 + 1 = 30 rings. Get takes a size and Ring an index
    // from 0, so Get(3) and Ring(0) are the same sprite object, and 40 is clamped to 32, which is
    // Ring(29).
    EXPECT_EQ(rings.Count(), 30);
    EXPECT_EQ(rings.Get(3), rings.Ring(0));
    EXPECT_EQ(rings.Get(40), rings.Ring(29));
    EXPECT_EQ(rings.Ring(7)->width, 32);
    // A minimum below 1 becomes 1 and a maximum below it the minimum.
    CGlowDiscSet odd(-4, -9);
    EXPECT_EQ(odd.Minimum(), 1);
    EXPECT_EQ(odd.Maximum(), 1);
}

} // namespace
