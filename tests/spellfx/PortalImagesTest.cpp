// The portal-frame pictures against their formulas and their golden
// hashes, and the generators' life as prefabs of the visual manager.
#include "spellfx/MagicVisualManager.h"
#include "spellfx/PortalImages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The tables as their definitions give them, computed here on their own.
int32_t FormulaWave(int64_t i)
{
    // The inner remainder keeps the sign in C++, so 512 is added and the remainder taken again: -1
    // becomes 511. 512 steps of 0.012271847 make one full sine turn, and the result is cut to a
    // whole number no greater than 240.
    i = ((i % 512) + 512) % 512;
    return int32_t((std::sin(double(i) * 0.012271847) + 1.0) * 120.0);
}

int32_t FormulaDistance(int row, int column)
{
    // Measured from row 63, column 63 and rounded to nearest, where the other formulas truncate:
    // row 0, column 0 gives 89.1, so 89.
    const double dx = column - 63, dy = row - 63;
    return int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
}

int32_t FormulaSpiral(int row, int column)
{
    // The angle is cut to a whole number before it is mixed with the distance, so both truncations
    // matter. Row 63, column 73: angle 64, distance 10, (9.6 + 1.0) × 81.48733 = 863.
    const double dx = column - 63, dy = row - 63;
    const int32_t angle = int32_t(std::atan2(dy, dx) * 20.216491354499126 + 64);
    return int32_t((angle * 0.15 + FormulaDistance(row, column) * 0.1) * 81.48733);
}

int32_t FormulaScaled(int row, int column)
{
    return int32_t(FormulaDistance(row, column) * 16.297466);
}

int32_t FormulaPixel(int32_t kind, int32_t frame, int x, int y)
{
    // Each frame moves the wave on by 32, so 16 frames cover its period of 512 and the animation
    // closes on itself.
    const int64_t t = 32 * frame;
    const int row = 127 - y;
    if (kind == kPortalRipple)
        return FormulaWave(t + FormulaScaled(row, 14 + x));
    if (kind == kPortalSpiral)
        return FormulaWave(t + FormulaSpiral(row, 14 + x));
    // Rows above 64 are cut to a half circle around x 36, y 64. At x 0, y 0 the distance is 73, so
    // the pixel is empty; at x 36, y 1 it is 63, so it is drawn.
    if (y < 64 && FormulaDistance(99 - x, 127 - y) >= 64)
        return 0;
    // Each wave is divided as an integer before the sum. With waves of at most 240 that is at most
    // 120 + 80 = 200, which fits a byte.
    return FormulaWave(t + FormulaSpiral(row, 22 + x)) / 2 + FormulaWave(t + FormulaScaled(row, 22 + x)) / 3;
}

uint64_t HashFrames(int32_t kind)
{
    uint64_t hash = 1469598103934665603ull;
    std::vector<uint8_t> pixels(size_t(kPortalFrameWidth) * kPortalFrameHeight);
    for (int32_t frame = 0; frame < kPortalFrameCount; ++frame) {
        PortalFramePixels(kind, frame, pixels.data());
        for (uint8_t p : pixels)
            hash = (hash ^ p) * 1099511628211ull;
    }
    return hash;
}

TEST(PortalImagesTest, EveryPixelFollowsItsFormula)
{
    std::vector<uint8_t> pixels(size_t(kPortalFrameWidth) * kPortalFrameHeight);
    int mismatches = 0, transparent = 0;
    for (int32_t kind : {kPortalRipple, kPortalSpiral, kPortalArch})
        for (int32_t frame : {0, 5, 15}) {
            PortalFramePixels(kind, frame, pixels.data());
            for (int y = 0; y < kPortalFrameHeight; ++y)
                for (int x = 0; x < kPortalFrameWidth; ++x) {
                    const int32_t got = pixels[size_t(y) * kPortalFrameWidth + size_t(x)];
                    if (std::abs(got - FormulaPixel(kind, frame, x, y)) > 0)
                        ++mismatches;
                    // A zero inside the arch counts too, so the check below asks only for a lower
                    // bound: over 500 a frame for three frames.
                    transparent += kind == kPortalArch && got == 0 && y < 64;
                }
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(transparent, 3 * 500) << "the arch's corners above row 64 stay empty";
}

// FNV-1a of the 16 frames' bytes, as first generated.
TEST(PortalImagesTest, TheFramesMatchTheirGoldenHashes)
{
    EXPECT_EQ(HashFrames(kPortalRipple), 3519056913589971199ull);
    EXPECT_EQ(HashFrames(kPortalSpiral), 6937428486584401127ull);
    EXPECT_EQ(HashFrames(kPortalArch), 8762651965071900933ull);
}

TEST(PortalImagesTest, TheManagerRegistersTheGeneratorsAndFreesIdleOnes)
{
    TempDir dir;
    std::filesystem::create_directories("dat");
    {
        // The inner block ends the manager's life before the last check, which expects its prefabs
        // to be gone.
        CMagicVisualManager manager;
        for (int32_t id = kPortalRipple; id <= kPortalArch; ++id)
            EXPECT_EQ(PrefabGenerator(FindPrefab(id)), &PortalFrameGenerator(id));
        CSLImageGenerator& arch = PortalFrameGenerator(kPortalArch);
        const TSprite* first = arch.GetImage(17);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(arch.GetImage(1), first) << "frame 17 is frame 1";
        EXPECT_EQ(arch.GetDeltaX(3), 0);
        // The limit is tested from both sides: after 100 updates without a new GetImage the frames
        // are still there, and the 101st frees them.
        for (int pulse = 0; pulse < 100; ++pulse)
            manager.Update();
        EXPECT_TRUE(arch.Generated()) << "kept for 100 idle pulses";
        manager.Update();
        EXPECT_FALSE(arch.Generated());
    }
    EXPECT_LT(FindPrefab(kPortalArch), 0) << "gone with the manager";
}

} // namespace
