/*
 * Exercises sprites stored as rows of opaque spans: hit and overlap questions, rectangles, frames,
 * crops, clipping by a shape, masks, row flips and the merging of layers. Small pictures, typed as
 * text or filled at random, are turned into sprites, passed to the function under test and decoded
 * back into a flat pixel vector. That vector is compared with one worked out by plain loops over
 * the source picture. Functions that fill a growing block get the same pointer and capacity from
 * call to call, and the test frees the block at the end.
 */
#include "SpriteTestUtil.h"

#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using ShapePicture = std::vector<uint16_t>;

// A picture from rows of '.' (transparent) and other characters.
ShapePicture Draw(const std::vector<std::string>& rows, uint16_t base = 0x100)
{
    // Each opaque pixel gets a value of its own while rows are at most 32 wide, so a comparison
    // also notices pixels that moved. With the default base, the mark at x = 2, y = 1 becomes 256
    // + 32 + 2 + 1 = 291.
    ShapePicture picture;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            picture.push_back(rows[y][x] == '.' ? 0 : uint16_t(base + y * 32 + x + 1));
    return picture;
}

// Takes the width from the first row, so there must be at least one row and the rows must be
// equally long; a shorter one would leave the picture with fewer pixels than width times height.
SpritePtr Make(const std::vector<std::string>& rows, uint16_t base = 0x100)
{
    const ShapePicture picture = Draw(rows, base);
    return SpritePtr(CreateSprite16(picture.data(), int(rows[0].size()), int(rows.size())));
}

// Leaves about a third of the pixels transparent. The | 1 keeps the others opaque: without it a
// random value whose low 16 bits are zero would turn transparent when cut to uint16_t.
SpritePtr RandomSprite(std::mt19937& random, int width, int height)
{
    ShapePicture picture(size_t(width) * size_t(height));
    for (uint16_t& p : picture)
        p = random() % 3 == 0 ? 0 : uint16_t(random() | 1);
    return SpritePtr(CreateSprite16(picture.data(), width, height));
}

} // namespace

TEST(SpriteTests, PointAndExtentHits)
{
    // Row 0 has the spans 1..2 and 5, so its extent runs from 1 to 5 and takes in the gap at 3 and
    // 4. The extent test answers for that whole stretch, the plain hit test for the spans alone.
    SpritePtr sprite = Make({".##..#", "......", "#....#"});
    struct Case {
        int x, y, hit, extent;
    };
    const Case cases[] = {
        {2, 0, 1, 1},  // last pixel of a span
        {3, 0, 0, 1},  // one right of it: a gap inside the extent
        {0, 0, 0, 0},  // before the first span
        {5, 0, 1, 1},  // last span's last pixel
        {6, 0, 0, 0},  // right of the sprite
        {2, 1, 0, 0},  // empty row
        {0, 2, 1, 1},  {3, 2, 0, 1}, {-1, 0, 0, 0}, {1, 3, 0, 0}, {1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpriteHitTest(sprite.get(), c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(SpriteRowExtentHitTest(sprite.get(), c.x, c.y), c.extent) << c.x << "," << c.y;
    }
    // The second member is opaque at (0, 0), where the first is transparent, so a hit there shows
    // that the container test looks past its first member. At (3, 0) neither has a pixel.
    SpritePtr other = Make({"#....."});
    const TSprite* members[] = {sprite.get(), other.get()};
    SpritePtr both(FlattenSpriteContainer(members, 2));
    EXPECT_EQ(SpriteHitTest(both.get(), 0, 0), 1);
    EXPECT_EQ(SpriteHitTest(both.get(), 3, 0), 0);
}

TEST(SpriteTests, RectanglesAndCounts)
{
    SpritePtr sprite = Make({"..##....", "........", "#......#", "..####.."});
    struct Case {
        const char* name;
        int x1, y1, x2, y2, hit, count;
    };
    // Rectangles are half-open: x2 and y2 lie just outside. So 3, 3 to 5, 4 covers x = 3 and 4 of
    // the bottom span and counts 2, and a rectangle with x1 equal to x2 holds nothing. The whole
    // picture counts 2 + 0 + 2 + 4 = 8.
    const Case cases[] = {
        {"whole", 0, 0, 8, 4, 1, 8},
        {"past every edge", -5, -5, 20, 20, 1, 8},
        {"empty row only", 0, 1, 8, 2, 0, 0},
        {"inside an extent gap", 2, 2, 6, 3, 1, 0}, // extents meet although no pixel is there
        {"left of everything", 0, 0, 2, 2, 0, 0},
        {"touching a span", 3, 0, 4, 1, 1, 1},
        {"empty rectangle", 3, 0, 3, 4, 0, 0},
        {"upside down rectangle", 3, 3, 2, 0, 0, 0},
        {"beyond the right", 8, 0, 12, 4, 0, 0},
        {"beyond the bottom", 0, 4, 8, 9, 0, 0},
        {"part of a span", 3, 3, 5, 4, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpriteRectHitTest(sprite.get(), c.x1, c.y1, c.x2, c.y2), c.hit) << c.name;
        EXPECT_EQ(CountSpritePixelsInRect(sprite.get(), c.x1, c.y1, c.x2, c.y2), c.count) << c.name;
    }
    // The same sprite twice makes the count add up over the members, 8 + 8 = 16, while the
    // rectangle hit test is expected to answer 0 for a container.
    const TSprite* members[] = {sprite.get(), sprite.get()};
    SpritePtr pair(FlattenSpriteContainer(members, 2));
    EXPECT_EQ(CountSpritePixelsInRect(pair.get(), 0, 0, 8, 4), 16);
    EXPECT_EQ(SpriteRectHitTest(pair.get(), 0, 0, 8, 4), 0);
}

TEST(SpriteTests, OverlapComparesRowBelowWithRow)
{
    // A single row has no row below it to compare, which is why the line laid exactly on itself is
    // expected not to overlap, while the three-row block on itself is.
    SpritePtr line = Make({"####"});
    SpritePtr block = Make({"####", "####", "####"});
    // Row r + 1 of A against row r of B: A's row 1 is far left, B's row 0 is
    // far left too; same-index rows never meet.
    SpritePtr a = Make({"......##", "##......"});
    SpritePtr b = Make({"##......", "......##"});
    SpritePtr inner = Make({"..##..", "..##.."});
    struct Case {
        const char* name;
        int ax, ay;
        const TSprite* a;
        int bx, by;
        const TSprite* b;
        int plain, mirrored;
    };
    // Run ends count as touching: the block at 0 ends at x = 4, where the block at 4 starts, and
    // the expected answer is 1. A missing sprite also gives 1, so callers can't take 1 as proof
    // that both sprites exist.
    const Case cases[] = {
        {"one row each at one place", 0, 0, line.get(), 0, 0, line.get(), 0, 0},
        {"three rows each at one place", 0, 0, block.get(), 0, 0, block.get(), 1, 1},
        {"shifted rows meet", 0, 0, a.get(), 0, 0, b.get(), 1, 0},
        {"apart horizontally", 0, 0, block.get(), 10, 0, block.get(), 0, 0},
        {"apart vertically", 0, 0, block.get(), 0, 3, block.get(), 0, 0},
        {"A's end on B's start", 0, 0, block.get(), 4, 0, block.get(), 1, 1},
        {"B's run inside A's is missed", 0, 0, Make({"######", "######"}).release(), 0, 0, inner.get(), 0, 0},
        {"none", 0, 0, nullptr, 0, 0, block.get(), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpritesOverlap(c.ax, c.ay, c.a, c.bx, c.by, c.b), c.plain) << c.name;
        EXPECT_EQ(SpritesOverlapMirrored(c.ax, c.ay, c.a, c.bx, c.by, c.b), c.mirrored) << c.name;
    }
    // Case 6 holds the sprite that was released from its SpritePtr inside the table, so nothing
    // else frees it. The index depends on the order of the cases: a case inserted before it means
    // this number has to change too.
    TSprite* wide = const_cast<TSprite*>(cases[6].a);
    FreeSprite(&wide);
}

TEST(SpriteRectangles, WithAndWithoutPixels)
{
    // The last argument is the number of source pixels to skip after each row. With 1, the two 99s
    // are passed over and must not turn up in the decoded sprite. The six pixels that remain take
    // the final 12 bytes of the size.
    const uint16_t source[] = {1, 2, 3, 99, 4, 5, 6, 99};
    SpritePtr rect(MakeRectSprite(source, 3, 2, 1));
    EXPECT_EQ(rect->pixelOffset, 12 + 24);
    EXPECT_EQ(rect->size, 12 + 24 + 12);
    EXPECT_EQ(Decode<uint16_t>(rect.get()), (ShapePicture{1, 2, 3, 4, 5, 6}));
    // The field counts bytes, not pixels: the second row's pixels start after the first row's 3
    // pixels of 2 bytes each.
    EXPECT_EQ(RowPixelField(SpriteRowAt(rect.get(), 1)), 6);

    // Without source pixels the block ends where its pixels would begin, so size and pixelOffset
    // agree. The row fields are still filled in, and counting works because it needs the spans and
    // not the colours.
    SpritePtr shape(MakeRectSprite(nullptr, 3, 2, 0));
    EXPECT_EQ(shape->size, 36);
    EXPECT_EQ(shape->pixelOffset, 36);
    EXPECT_EQ(RowPixelField(SpriteRowAt(shape.get(), 1)), 6);
    EXPECT_EQ(CountSpritePixelsInRect(shape.get(), 0, 0, 3, 2), 6);

    // A shape over a buffer draws the buffer's current pixels.
    uint16_t buffer[] = {1, 2, 3, 99, 4, 5, 6, 99};
    SpritePtr view(MakeRectShapeSprite(buffer, 3, 2, 1));
    // Index 4 is the first pixel of the second row, since index 3 is the skipped one. The change
    // comes after the sprite was made and must still show, so the sprite refers to the buffer and
    // the buffer has to outlive it.
    buffer[4] = 40;
    std::vector<uint16_t> out(6, 0);
    BlitSprite16(out.data(), view.get(), 3, 2, 0, 0, 0);
    EXPECT_EQ(out, (ShapePicture{1, 2, 3, 40, 5, 6}));
    // Here the caller provides the memory, sized by the number of rows. The vector stays its
    // owner, so the returned pointer is not wrapped in a SpritePtr or freed.
    std::vector<uint8_t> memory(size_t(RectShapeSpriteSize(2)));
    TSprite* into = MakeRectShapeSpriteInto(buffer, 3, 2, memory.data(), 1);
    EXPECT_EQ(BlockBytes(into), BlockBytes(view.get()));
}

TEST(SpriteRectangles, FrameOutline)
{
    TSprite* block = nullptr;
    int capacity = 0;
    TSprite* frame = MakeFrameSprite(&block, &capacity, 4, 3, 0x1234);
    EXPECT_EQ(frame, block);
    EXPECT_EQ(frame->size, 72);
    // The outline has 4 + 2 + 4 = 10 pixels, which take the 20 bytes between the pixel offset 52
    // and the size 72.
    EXPECT_EQ(frame->pixelOffset, 52);
    // Of 72 = 64 + 8 the mask clears the 8 and leaves 64, so the capacity comes to 64 + 8092 =
    // 8156, far more than this frame needs.
    EXPECT_EQ(capacity, (72 & ~8091) + 8092);
    EXPECT_EQ(Decode<uint16_t>(frame), (ShapePicture{0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0, 0, 0x1234, 0x1234,
                                                     0x1234, 0x1234, 0x1234}));
    // Spans are pairs of start and length: the middle row keeps its first and last pixel, with the
    // transparent inside of the frame between them.
    EXPECT_EQ(RowSpans(frame, 1), (std::vector<std::pair<int, int>>{{0, 1}, {3, 1}}));
    EXPECT_EQ(CountSpritePixelsInRect(frame, 0, 0, 4, 3), 10);
    // A smaller frame reuses the block.
    const int before = capacity;
    MakeFrameSprite(&block, &capacity, 2, 2, 7);
    EXPECT_EQ(capacity, before);
    EXPECT_EQ(Decode<uint16_t>(block), (ShapePicture{7, 7, 7, 7}));
    // A frame beyond the capacity grows it.
    MakeFrameSprite(&block, &capacity, 900, 300, 7);
    // Growing may move the block, so from here on the test reads it through block; the frame
    // pointer from the first call may no longer be valid.
    EXPECT_GE(capacity, block->size);
    // The four corners belong to both a horizontal and a vertical side and are counted once: 1800
    // + 600 - 4 = 2396.
    EXPECT_EQ(CountSpritePixelsInRect(block, 0, 0, 900, 300), 2 * 900 + 2 * 300 - 4);
    FreeSprite(&block);
}

TEST(SpriteCrops, ClampedRectangles)
{
    const std::vector<std::string> rows = {".##.", "####", "#..#"};
    SpritePtr sprite = Make(rows);
    const ShapePicture picture = Draw(rows);
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        int left, top, right, bottom; // expected kept region, or right < left for none
    };
    // Corners are inclusive here, unlike the half-open rectangles of the counting functions: 1, 0
    // to 2, 1 keeps 2 x 2 pixels. In the clamped case -3, 1 to 10, 10 is cut to 0, 1 to 3, 2, the
    // last column and row of the 4 x 3 sprite.
    const Case cases[] = {
        {"inside", 1, 0, 2, 1, 1, 0, 2, 1},
        {"clamped", -3, 1, 10, 10, 0, 1, 3, 2},
        {"one pixel", 3, 2, 3, 2, 3, 2, 3, 2},
        {"outside", 5, 0, 7, 2, 1, 0, 0, 0},
        {"upside down", 2, 2, 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SpritePtr crop(CropSprite(sprite.get(), c.x1, c.y1, c.x2, c.y2));
        // A crop that keeps nothing gives no sprite at all, not an empty one, so callers have to
        // check for null before using the result.
        if (c.right < c.left) {
            EXPECT_FALSE(crop) << c.name;
            continue;
        }
        ASSERT_TRUE(crop) << c.name;
        ShapePicture expected;
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = c.left; x <= c.right; ++x)
                expected.push_back(picture[size_t(y * 4 + x)]);
        EXPECT_EQ(crop->width, c.right - c.left + 1) << c.name;
        EXPECT_EQ(Decode<uint16_t>(crop.get()), expected) << c.name;
    }
}

TEST(SpriteClipping, ShapeCutsTheImage)
{
    // The fixed seed gives the same picture on every run, so a failure can be repeated.
    std::mt19937 random(3);
    SpritePtr image = RandomSprite(random, 12, 9);
    const ShapePicture picture = Decode<uint16_t>(image.get());
    SpritePtr shape = Make({"..####..", ".######.", "###..###", "#......#", "########"});
    const ShapePicture mask = Decode<uint16_t>(shape.get());
    TSprite* result = nullptr;
    int capacity = 0;

    // A full rectangle at (0, 0) gives the image back unchanged.
    SpritePtr full(MakeRectSprite(nullptr, 12, 9, 0));
    ClipSpriteByShape(image.get(), full.get(), &result, &capacity, 0, 0, 0, 2);
    EXPECT_EQ(BlockBytes(result), BlockBytes(image.get()));
    // The first call starts from a null block and capacity 0, so the capacity shows exactly what
    // was asked for: the image's size plus the shape's bytes before its pixels. Later calls pass
    // the same block on.
    EXPECT_EQ(capacity, image->size + full->pixelOffset);

    struct Case {
        const char* name;
        int x, y, flags;
    };
    const Case cases[] = {
        {"inside", 2, 2, 0},
        {"mirrored", 2, 2, kClipShapeMirrored},
        {"flipped", 3, 1, kClipShapeFlipped},
        {"both", 3, 1, kClipShapeMirrored | kClipShapeFlipped},
        {"hanging off the left and top", -3, -2, 0},
        {"hanging off the right and bottom", 7, 6, kClipShapeMirrored},
        {"missing to the right", 12, 0, 0},
        {"missing above", 0, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpriteByShape(image.get(), shape.get(), &result, &capacity, c.x, c.y, c.flags, 2);
        // Starts fully transparent at the image's size, because clipping keeps the 12 x 9 size
        // even when the shape misses the image. In the cases at x = 12 and y = -5 no pixel passes
        // the range test and this stays as it is.
        ShapePicture expected(picture.size(), 0);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 12; ++x) {
                int sx = x - c.x;
                int sy = y - c.y;
                if (sx < 0 || sx >= 8 || sy < 0 || sy >= 5)
                    continue;
                // The flags turn the shape within its own 8 x 5 area and leave its position alone,
                // so the range test can come first. Flipped at y = 1, image row 1 gives sy = 0 and
                // then 4, the shape's solid bottom row.
                if (c.flags & kClipShapeMirrored)
                    sx = 7 - sx;
                if (c.flags & kClipShapeFlipped)
                    sy = 4 - sy;
                if (mask[size_t(sy * 8 + sx)])
                    expected[size_t(y * 12 + x)] = picture[size_t(y * 12 + x)];
            }
        }
        ASSERT_EQ(result->width, 12);
        ASSERT_EQ(result->height, 9);
        EXPECT_EQ(Decode<uint16_t>(result), expected);
        EXPECT_LE(result->size, capacity);
    }
    FreeSprite(&result);
}

TEST(SpriteMasksAndFlips, MaskAndRowOrder)
{
    const uint16_t pixels[] = {0x001F, 0xF800, 0x0001, 0x07E3};
    SpritePtr sprite(CreateSprite16(pixels, 2, 2));
    TSprite* mask = nullptr;
    EXPECT_EQ(SpriteToMask(sprite.get(), &mask), mask);
    // The mask value is the low five bits times 8: 0x001F gives 31 * 8 = 248, 0x07E3 gives 3 * 8 =
    // 24, and 0xF800 has none of those bits and gives 0.
    EXPECT_EQ(Decode<uint8_t>(mask), (std::vector<uint8_t>{248, 0, 8, 24}));
    FreeSprite(&mask);

    SpritePtr figure = Make({"#..#", "....", ".##.", "####"});
    const ShapePicture before = Decode<uint16_t>(figure.get());
    const TSprite* members[] = {figure.get()};
    // The container is built before the flips and both are flipped once. Matching results show
    // that it has rows of its own: if it shared them with figure, the second flip would undo the
    // first.
    SpritePtr container(FlattenSpriteContainer(members, 1));
    FlipSpriteRows(figure.get());
    FlipSpriteRows(container.get());
    ShapePicture flipped;
    for (int y = 3; y >= 0; --y)
        flipped.insert(flipped.end(), before.begin() + y * 4, before.begin() + y * 4 + 4);
    EXPECT_EQ(Decode<uint16_t>(figure.get()), flipped);
    EXPECT_EQ(Decode<uint16_t>(SpriteContainerMember(container.get(), 0)), flipped);
}

TEST(SpriteLayers, SingleLayerComesBackUnchanged)
{
    TLayerWorkArea area;
    SpritePtr sprite = Make({".##..#", "######", "......", "#....#"});
    const TSprite* layers[] = {sprite.get()};
    const int x[] = {10}, y[] = {5};
    int minX = 0, minY = 0;
    SpritePtr merged(CombineSpriteLayers(&area, layers, x, y, 1, &minX, &minY));
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(minY, 5);
    EXPECT_EQ(BlockBytes(merged.get()), BlockBytes(sprite.get()));

    // A second layer over the right half replaces those pixels; touching runs
    // of different layers make one span.
    SpritePtr cover = Make({"###", "###", "###", "###"}, 0x4000);
    const TSprite* two[] = {sprite.get(), cover.get()};
    // The cover starts at 13 - 10 = 3 columns into the sprite and is 3 wide, so it replaces
    // columns 3 to 5 in each row.
    const int x2[] = {10, 13}, y2[] = {5, 5};
    SpritePtr covered(CombineSpriteLayers(&area, two, x2, y2, 2, &minX, &minY));
    const ShapePicture under = Decode<uint16_t>(sprite.get());
    const ShapePicture over = Decode<uint16_t>(cover.get());
    ShapePicture expected = under;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            expected[size_t(r * 6 + 3 + c)] = over[size_t(r * 3 + c)];
    EXPECT_EQ(Decode<uint16_t>(covered.get()), expected);
    // Row 0 had the spans 1..2 and 5; the cover fills 3..5, which joins them into one span that
    // starts at 1 and is 5 long.
    EXPECT_EQ(RowSpans(covered.get(), 0), (std::vector<std::pair<int, int>>{{1, 5}}));
}

TEST(SpriteLayers, MatchesPaintingInOrderAndClipsToTheCanvas)
{
    TLayerWorkArea area;
    std::mt19937 random(11);
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> layers; // x, y, width, height
    };
    const std::vector<Case> cases = {
        {"stacked", {{20, 30, 17, 9}, {25, 28, 6, 14}, {18, 33, 30, 2}, {22, 31, 3, 3}}},
        {"past the right and bottom", {{240, 250, 20, 10}, {250, 200, 9, 70}}},
        {"past the left and top", {{-5, -7, 12, 12}, {3, 2, 6, 6}}},
        {"wholly outside and inside", {{300, 10, 5, 5}, {100, 100, 4, 4}}},
        {"many layers", {{0, 0, 8, 8}, {1, 1, 8, 8}, {2, 2, 8, 8}, {3, 3, 8, 8}, {4, 4, 8, 8}, {5, 5, 8, 8}}},
        // Places a chain description can carry: cut, never overflowed.
        {"at the ends of the coordinates",
         {{10, 10, 4, 4}, {INT32_MAX, 20, 6, 6}, {INT32_MIN, INT32_MIN, 5, 5}, {30, INT32_MAX, 3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SpritePtr> sprites;
        std::vector<const TSprite*> layers;
        std::vector<int> xs, ys;
        ShapePicture canvas(256 * 256, 0);
        // The bounds start inverted so that the first layer replaces them, and they are 64 bits
        // wide because INT32_MAX + 6 would overflow an int.
        int64_t left = 256, top = 256, right = -1, bottom = -1;
        for (const auto& layer : c.layers) {
            sprites.push_back(RandomSprite(random, layer[2], layer[3]));
            layers.push_back(sprites.back().get());
            xs.push_back(layer[0]);
            ys.push_back(layer[1]);
            left = std::min<int64_t>(left, layer[0]);
            top = std::min<int64_t>(top, layer[1]);
            right = std::max<int64_t>(right, int64_t(layer[0]) + layer[2]);
            bottom = std::max<int64_t>(bottom, int64_t(layer[1]) + layer[3]);
            const ShapePicture picture = Decode<uint16_t>(sprites.back().get());
            for (int r = 0; r < layer[3]; ++r)
                for (int k = 0; k < layer[2]; ++k) {
                    const int64_t cx = int64_t(layer[0]) + k, cy = int64_t(layer[1]) + r;
                    // Zero pixels don't paint, so what earlier layers left there stays visible;
                    // opaque pixels replace it, which makes the last layer in the list the
                    // topmost.
                    const uint16_t p = picture[size_t(r * layer[2] + k)];
                    if (p && cx >= 0 && cx < 256 && cy >= 0 && cy < 256)
                        canvas[size_t(cy * 256 + cx)] = p;
                }
        }
        // The box is cut to the canvas only after the union, so a layer wholly outside still
        // stretches it. With layers at 300, 10 and 100, 100 the result spans x 100 to 256 and y 10
        // to 104, although pixels come from the second layer alone.
        left = std::clamp<int64_t>(left, 0, 256);
        top = std::clamp<int64_t>(top, 0, 256);
        right = std::clamp<int64_t>(right, 0, 256);
        bottom = std::clamp<int64_t>(bottom, 0, 256);
        int minX = -1, minY = -1;
        SpritePtr merged(CombineSpriteLayers(&area, layers.data(), xs.data(), ys.data(), int(layers.size()), &minX, &minY));
        ASSERT_TRUE(merged);
        EXPECT_EQ(minX, left);
        EXPECT_EQ(minY, top);
        ASSERT_EQ(merged->width, right - left);
        ASSERT_EQ(merged->height, bottom - top);
        ShapePicture expected;
        for (int64_t y = top; y < bottom; ++y)
            for (int64_t x = left; x < right; ++x)
                expected.push_back(canvas[size_t(y * 256 + x)]);
        EXPECT_EQ(Decode<uint16_t>(merged.get()), expected);
        EXPECT_TRUE(CheckSpriteBlock(merged.get(), size_t(merged->size), 2));
    }

    int minX = 0, minY = 0;
    // With no layers there is nothing to merge and the result is null; the array pointers may then
    // be null as well.
    EXPECT_EQ(CombineSpriteLayers(&area, nullptr, nullptr, nullptr, 0, &minX, &minY), nullptr);
}
