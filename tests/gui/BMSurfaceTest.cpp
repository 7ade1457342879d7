// The drawing surface: its clip rectangle, fills, lines and outlines in
// both pixel layouts.
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The sizes are small enough to count by hand: 12 × 8 = 96 visible pixels inside a buffer of 16 ×
// 8 = 128.
constexpr int kWidth = 12;
constexpr int kHeight = 8;
constexpr int kPitch = 16; // pixels per row; the four beyond the width are padding

// The surface draws into the vector through the pointer given to Init, so the vector must keep its
// size while the surface is in use. It starts at zero, which lets the tests read a nonzero pixel
// as a drawn one.
struct Buffer {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kPitch * kHeight, 0);
    CBMSurface surface;

    // Init takes the pitch in bytes, and a pixel is two bytes wide, hence 16 pixels become 32.
    explicit Buffer(int is565 = 1) { surface.Init(pixels.data(), 0, 0, kWidth, kHeight, kPitch * 2, is565); }
    uint16_t At(int x, int y) const { return pixels[size_t(y * kPitch + x)]; }
    // The padding is counted too, so a write that ran past column 11 would still raise the total.
    int Count(uint16_t colour) const { return int(std::count(pixels.begin(), pixels.end(), colour)); }
};

} // namespace

// The corners arrive swapped and must come out ordered, so width is 100 - 10 = 90 and height 50 -
// 5 = 45. Nothing is drawn, which is why four pixels are enough behind a rectangle of this size.
TEST(BMSurface, InitNormalisesTheCorners)
{
    std::vector<uint16_t> pixels(4);
    CBMSurface surface;
    EXPECT_EQ(surface.Init(pixels.data(), 100, 50, 10, 5, 1280, 1), &surface);
    EXPECT_EQ(surface.left, 10);
    EXPECT_EQ(surface.top, 5);
    EXPECT_EQ(surface.right, 100);
    EXPECT_EQ(surface.bottom, 50);
    EXPECT_EQ(surface.width, 90);
    EXPECT_EQ(surface.height, 45);
    EXPECT_EQ(surface.pitch, 1280);
}

// The clip starts as the full 12 × 8 surface. A rectangle beyond it collapses onto the nearest
// edge: 20 to 30 across becomes 12 to 12, an empty clip, while its rows 2 to 6 stay as given.
TEST(BMSurface, ClipIntersections)
{
    struct Case {
        const char* name;
        int rect[4];
        int clip[4]; // left, top, right, bottom after
    } cases[] = {
        {"inside", {2, 3, 6, 7}, {2, 3, 6, 7}},
        {"given backwards", {6, 7, 2, 3}, {2, 3, 6, 7}},
        {"overlapping the edge", {-5, -5, 4, 4}, {0, 0, 4, 4}},
        {"entirely to the right", {20, 2, 30, 6}, {12, 2, 12, 6}},
        {"entirely above", {2, -9, 6, -1}, {2, 0, 6, 0}},
        {"covering it all", {-1, -1, 99, 99}, {0, 0, 12, 8}},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        buffer.surface.IntersectClip(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        const CBMSurface& s = buffer.surface;
        EXPECT_EQ((std::vector<int>{s.left, s.top, s.right, s.bottom}),
                  (std::vector<int>{c.clip[0], c.clip[1], c.clip[2], c.clip[3]}))
            << c.name;
        // Never inverted; the size stays as Init set it; a second time changes nothing.
        EXPECT_LE(s.left, s.right) << c.name;
        EXPECT_LE(s.top, s.bottom) << c.name;
        EXPECT_EQ(s.width, kWidth) << c.name;
        // A copy is needed here because s refers to the live surface, which the second call could
        // change.
        const CBMSurface before = s;
        buffer.surface.IntersectClip(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        EXPECT_EQ(s.left, before.left) << c.name;
        EXPECT_EQ(s.right, before.right) << c.name;
        EXPECT_EQ(s.top, before.top) << c.name;
        EXPECT_EQ(s.bottom, before.bottom) << c.name;
    }
}

// Expected counts are width times height after clipping, with right and bottom left out: (1, 1, 4,
// 3) gives 3 × 2 = 6. A rectangle starting at x = 6 misses a clip whose right edge is 6.
TEST(BMSurface, FillsStayInTheClipRectangle)
{
    struct Case {
        const char* name;
        int clip[4];
        int rect[4];
        int pixels;
    } cases[] = {
        {"zero width", {0, 0, 12, 8}, {0, 0, 0, 10}, 0},
        {"right and bottom exclusive", {0, 0, 12, 8}, {1, 1, 4, 3}, 6},
        {"given backwards", {0, 0, 12, 8}, {4, 3, 1, 1}, 6},
        {"odd width", {0, 0, 12, 8}, {0, 0, 5, 1}, 5},
        {"clamped to the clip", {2, 2, 6, 6}, {0, 0, 12, 8}, 16},
        {"missing the clip", {2, 2, 6, 6}, {6, 0, 9, 8}, 0},
        {"whole buffer", {0, 0, 12, 8}, {-3, -3, 40, 40}, 96},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        buffer.surface.IntersectClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        buffer.surface.FillRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3], 0x1234);
        EXPECT_EQ(buffer.Count(0x1234), c.pixels) << c.name;
        // Nothing in the row padding.
        for (int y = 0; y < kHeight; ++y)
            for (int x = kWidth; x < kPitch; ++x)
                EXPECT_EQ(buffer.At(x, y), 0) << c.name;
    }
}

// Colours are passed in 5-6-5 form. With is565 at 0 they are stored as 5-5-5, so the six green
// bits 0x07E0 become the five bits 0x03E0, and white loses its top bit.
TEST(BMSurface, ColoursFollowThePixelLayout)
{
    Buffer wide(0);
    wide.surface.FillRect(0, 0, 1, 1, 0xFFFF);
    EXPECT_EQ(wide.At(0, 0), 0x7FFF);
    wide.surface.FillRect(1, 0, 2, 1, 0x07E0);
    EXPECT_EQ(wide.At(1, 0), 0x03E0);
    Buffer native(1);
    native.surface.FillRect(0, 0, 1, 1, 0xFFFF);
    EXPECT_EQ(native.At(0, 0), 0xFFFF);
}

TEST(BMSurface, LinesAndOutlinesAreClipped)
{
    Buffer buffer;
    buffer.surface.IntersectClip(2, 2, 10, 6);
    // The clip leaves columns 2 to 9 of the line, eight pixels; column 10 is already outside.
    buffer.surface.DrawLine(0, 4, 20, 4, 0x00FF);
    EXPECT_EQ(buffer.Count(0x00FF), 8);
    EXPECT_EQ(buffer.At(2, 4), 0x00FF);
    EXPECT_EQ(buffer.At(9, 4), 0x00FF);
    EXPECT_EQ(buffer.At(10, 4), 0);

    Buffer outline;
    // The corners (1, 1) and (5, 4) enclose 12 pixels, and taking away the two inner ones at (2,
    // 2) and (3, 2) leaves 10.
    outline.surface.DrawRect(1, 1, 5, 4, 0x0F0F);
    // The border of the 4 × 3 block FillRect would fill.
    EXPECT_EQ(outline.Count(0x0F0F), 10);
    EXPECT_EQ(outline.At(1, 1), 0x0F0F);
    EXPECT_EQ(outline.At(4, 3), 0x0F0F);
    EXPECT_EQ(outline.At(2, 2), 0);
    Buffer clipped;
    // Only columns 1 and 2 of the outline survive. Its right side at x = 4 must vanish rather than
    // be redrawn along the clip edge, which would add a pixel at (2, 2).
    clipped.surface.IntersectClip(0, 0, 3, 8);
    clipped.surface.DrawRect(1, 1, 5, 4, 0x0F0F);
    // Top and bottom rows two pixels each, the left column one more.
    EXPECT_EQ(clipped.Count(0x0F0F), 5);
    Buffer missed;
    missed.surface.DrawRect(20, 20, 30, 30, 0x0F0F);
    EXPECT_EQ(missed.Count(0x0F0F), 0);
}
