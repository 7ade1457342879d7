/*
 * Draws small sprites with the blitters and compares whole buffers, mostly against ReferenceBlit,
 * which applies a per-pixel operation at the same placement and clip. Sprites are built from plain
 * pictures, where 0 is a hole, or read from bytes, and then drawn with the plain, mirrored,
 * flipped, tinted, converting, filling and shadow forms. Buffers often have gap columns or spare
 * pixels holding a known value, so a stray write shows up as a difference. The vector copy switch
 * and the tint record are state shared by the tests: whoever changes them puts them back or sets
 * them again before drawing.
 */
#include "SpriteTestUtil.h"

#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 12;
// Pixels between the end of one row and the start of the next. Blitters get this gap, not the
// stride: 16 + 3 = 19 pixels a row here. The comparisons cover the gap too.
constexpr int kExtra = 3;
constexpr int kStride = kWidth + kExtra;
// Figure's values end at 0x050A, so this one cannot be mistaken for a sprite pixel.
constexpr uint16_t kBackground = 0x5555;

// 10 × 5 with several spans a row, an empty row and unique pixel values.
SpritePtr Figure()
{
    const char* rows[] = {
        ".##..###.#",
        "##########",
        "..........",
        "#.#.#.#.#.",
        ".#######..",
    };
    std::vector<uint16_t> picture;
    // The high byte is the row plus 1 and the low byte the column plus 1, so a misplaced pixel
    // tells where it came from: row 4, column 1 gives 0x0502. No drawn pixel is 0, which would
    // turn it into a hole.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            picture.push_back(rows[y][x] == '#' ? uint16_t(0x0100 * (y + 1) + x + 1) : 0);
    return SpritePtr(CreateSprite16(picture.data(), 10, 5));
}

SpritePtr RandomSprite8(std::mt19937& random, int width, int height)
{
    std::vector<uint8_t> picture(size_t(width) * size_t(height));
    // About one value in four is forced to 0, and the cast to eight bits yields a further 0 now
    // and then. The result depends only on the generator's state, so a fixed seed repeats the same
    // sprites.
    for (uint8_t& p : picture)
        p = random() % 4 == 0 ? 0 : uint8_t(random());
    return SpritePtr(CreateSprite8(picture.data(), width, height));
}

std::vector<uint16_t> Buffer(uint16_t fill = kBackground)
{
    return std::vector<uint16_t>(size_t(kStride) * kHeight, fill);
}

using Blit = void (*)(uint16_t*, const TSprite*, int, int, int, int, int);
using ClippedBlit = void (*)(uint16_t*, const TSprite*, int, int, int, int, int, int, int, int, int);

// Pairs the flags ReferenceBlit needs with the two blitters that must give the same picture: one
// cut by the buffer, one cut by a rectangle as well.
struct Orientation {
    const char* name;
    bool mirrored, flipped;
    Blit blit;
    ClippedBlit clipped;
};
const Orientation kOrientations[] = {
    {"normal", false, false, BlitSprite16, BlitSpriteClipped16},
    {"mirrored", true, false, BlitSpriteMirrored16, BlitSpriteClippedMirrored16},
    {"flipped", false, true, BlitSpriteFlipped16, BlitSpriteClippedFlipped16},
    {"flipped mirrored", true, true, BlitSpriteFlippedMirrored16, BlitSpriteClippedFlippedMirrored16},
};

struct PlaceCase {
    const char* name;
    int x, y;
};
// Chosen for the 10 × 5 figure in the 16 × 12 buffer. The last four miss it by the smallest step:
// at x = -10 the figure ends on column -1, at y = -5 on row -1, and x = 16 is the first gap
// column, where a missing cut would leave pixels.
const PlaceCase kPlaces[] = {
    {"inside", 3, 4},
    {"cut left", -3, 2},
    {"cut right", 12, 1},
    {"cut top", 2, -2},
    {"cut bottom", 4, 9},
    {"cut on every side", -4, -3},
    {"wider than a clip", -1, 0},
    {"left of the buffer", -10, 2},
    {"right of the buffer", 16, 2},
    {"above the buffer", 2, -5},
    {"below the buffer", 2, 12},
};

} // namespace

TEST(SpriteBlit, CopiesMatchThePerPixelPlacement)
{
    SpritePtr figure = Figure();
    struct ClipCase {
        const char* name;
        bool rect;
        int left, top, right, bottom;
    };
    // In the empty rectangle left equals right, so no column qualifies and the buffer must come
    // back unchanged, although the rectangle still spans rows 5 to 8.
    const ClipCase clips[] = {
        {"whole buffer", false, 0, 0, kWidth, kHeight},
        {"rectangle", true, 2, 1, 11, 8},
        {"empty rectangle", true, 5, 5, 5, 9},
    };
    for (const Orientation& o : kOrientations) {
        for (const PlaceCase& place : kPlaces) {
            for (const ClipCase& clip : clips) {
                SCOPED_TRACE(std::string(o.name) + ", " + place.name + ", " + clip.name);
                std::vector<uint16_t> expected = Buffer();
                ReferenceBlit(expected.data(), kStride, figure.get(),
                              Placement{place.x, place.y, o.mirrored, o.flipped, clip.left, clip.top, clip.right,
                                        clip.bottom},
                              [](uint16_t& d, uint16_t s, int, int) { d = s; });
                std::vector<uint16_t> actual = Buffer();
                // The height passed with a rectangle is -1, so the rectangle alone has to bound
                // the rows. Both rectangles end within the 12 rows.
                if (clip.rect)
                    o.clipped(actual.data(), figure.get(), kWidth, -1, place.x, place.y, kExtra, clip.left, clip.top,
                              clip.right, clip.bottom);
                else
                    o.blit(actual.data(), figure.get(), kWidth, kHeight, place.x, place.y, kExtra);
                EXPECT_EQ(actual, expected);
            }
        }
    }
}

TEST(SpriteBlit, VectorAndPlainCopiesAgree)
{
    // Wide spans, opaque rectangles (drawn row by row without walking the
    // records) and cut placements, in every orientation.
    std::mt19937 random(5);
    constexpr int width = 200, height = 40, extra = 7, stride = width + extra;
    struct Shape {
        const char* name;
        int w, h;
        int holes; // one pixel in `holes` transparent; 0 for opaque
    };
    const Shape shapes[] = {
        {"opaque wide", 150, 6, 0}, {"opaque narrow", 3, 5, 0}, {"opaque row", 97, 1, 0},
        {"sparse", 120, 7, 3},      {"dense", 70, 4, 40},      {"single pixels", 9, 9, 2},
    };
    // Some leave a single pixel or row: at x = -149 only the last column of the 150-wide sprite is
    // inside, on column 0; (199, 39) shows just the sprite's top left pixel; and y = -5 keeps one
    // row of a 6-row sprite but nothing of a 5-row one.
    const int placements[][2] = {{0, 0}, {25, 10}, {-40, -2}, {120, 36}, {-149, 5}, {199, 39}, {60, -5}};
    // The last rectangle is one pixel, so a long span has to be cut on both sides at once.
    const int rects[][4] = {{0, 0, width, height}, {13, 4, 131, 30}, {50, 10, 51, 11}};
    for (const Shape& shape : shapes) {
        std::vector<uint16_t> picture(size_t(shape.w) * size_t(shape.h));
        // The test of holes comes first, as a remainder by 0 would be undefined for the opaque
        // shapes. Setting the low bit keeps a random 0 from making an unplanned hole.
        for (uint16_t& p : picture)
            p = shape.holes && random() % unsigned(shape.holes) == 0 ? 0 : uint16_t(random() | 1);
        SpritePtr sprite(CreateSprite16(picture.data(), shape.w, shape.h));
        for (const Orientation& o : kOrientations) {
            for (const auto& at : placements) {
                for (const auto& rect : rects) {
                    SCOPED_TRACE(std::string(shape.name) + ", " + o.name + " at " + std::to_string(at[0]) + "," +
                                 std::to_string(at[1]) + " clip " + std::to_string(rect[0]));
                    std::vector<uint16_t> expected(size_t(stride) * height, 0x5A5A);
                    ReferenceBlit(expected.data(), stride, sprite.get(),
                                  Placement{at[0], at[1], o.mirrored, o.flipped, rect[0], rect[1], rect[2], rect[3]},
                                  [](uint16_t& d, uint16_t s, int, int) { d = s; });
                    // Both settings are held against the same expected buffer, so they are proved
                    // equal to the reference and not just to each other.
                    for (bool vector : {true, false}) {
                        // The call returns the former setting, which goes back in after drawing,
                        // so the switch does not leak into later rounds or tests.
                        const bool previous = SetBlitVectorCopy(vector);
                        std::vector<uint16_t> actual(size_t(stride) * height, 0x5A5A);
                        o.clipped(actual.data(), sprite.get(), width, height, at[0], at[1], extra, rect[0], rect[1],
                                  rect[2], rect[3]);
                        // Only the first rectangle reaches 200 and 40, and it starts at (0, 0), so
                        // it equals the buffer clip and the form without a rectangle must draw the
                        // same picture.
                        if (rect[2] == width && rect[3] == height) {
                            std::vector<uint16_t> whole(size_t(stride) * height, 0x5A5A);
                            o.blit(whole.data(), sprite.get(), width, height, at[0], at[1], extra);
                            EXPECT_EQ(whole, expected) << "buffer clip, vector " << vector;
                        }
                        SetBlitVectorCopy(previous);
                        EXPECT_EQ(actual, expected) << "vector " << vector;
                    }
                }
            }
        }
    }
}

namespace {

SpritePtr ReadSpriteBytes(const std::vector<uint8_t>& bytes)
{
    // A temporary file stands in because ReadSprite takes a stream. The rewind is required:
    // writing leaves the position at the end, and a stream open for both needs repositioning
    // between a write and a read.
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    SpritePtr sprite(ReadSprite(file));
    std::fclose(file);
    return sprite;
}

// The bytes of a hex text from byte `skip` on.
std::vector<uint8_t> FromHex(const std::string& hex, size_t skip = 0)
{
    std::vector<uint8_t> bytes;
    // Two digits make a byte, so skipping starts at digit 2 × skip. The bound i + 1 < size drops
    // an odd last digit: "0a1b2" gives 0x0A and 0x1B.
    for (size_t i = 2 * skip; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

// Sprites the reader accepts whose head looks like an opaque rectangle (row
// records of 12 bytes on average, width × height pixels) but whose rows are
// not: the 32-byte copies draw them as the plain walk does, reading only the
// pixels of their spans.
TEST(SpriteBlit, RectangleLookalikesAreWalked)
{
    const struct {
        const char* what;
        std::vector<uint8_t> file; // ReadSprite's form
    } cases[] = {
        // A fuzzer's input: byte 0 picked the placement (0, 0), the rest is
        // a 2 × 2 sprite of one pixel a row.
        {"one pixel a row",
         FromHex("002c00000024000000020002000100000000000100010001000100060000000100010001001111222233334444", 1)},
        // 4 × 2 with rows of 0 and 2 spans: 24 bytes of records for two rows.
        {"rows of 0 and 2 spans", FromHex("3400000024000000040002000000000000000000" // head, row 0
                                          "02000000000000000100020001000200"         // row 1
                                          "11112222333344445555666677778888")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpritePtr sprite = ReadSpriteBytes(c.file);
        // Ends the test if the reader refuses the bytes, since the steps after it use the sprite.
        ASSERT_NE(sprite, nullptr);
        std::vector<uint16_t> expected(4 * 3, kBackground);
        ReferenceBlit(expected.data(), 4, sprite.get(), Placement{0, 0, false, false, 0, 0, 4, 3},
                      [](uint16_t& d, uint16_t s, int, int) { d = s; });
        for (bool vector : {true, false}) {
            const bool previous = SetBlitVectorCopy(vector);
            std::vector<uint16_t> actual(4 * 3, kBackground);
            // A 4 × 3 buffer without a gap is larger than either sprite, so pixels drawn beyond
            // their spans would replace background.
            BlitSprite16(actual.data(), sprite.get(), 4, 3, 0, 0, 0);
            SetBlitVectorCopy(previous);
            EXPECT_EQ(actual, expected) << "vector " << vector;
        }
    }
}

TEST(SpriteBlit, PlacementEdgeCases)
{
    // First span (1, 5) at x = −3: its last 3 pixels land on columns 0 to 2.
    const uint16_t row[] = {0, 11, 12, 13, 14, 15};
    SpritePtr line(CreateSprite16(row, 6, 1));
    std::vector<uint16_t> buffer(8, 0);
    BlitSprite16(buffer.data(), line.get(), 8, 1, -3, 0, 0);
    EXPECT_EQ(buffer, (std::vector<uint16_t>{13, 14, 15, 0, 0, 0, 0, 0}));

    // y = −2 draws from the third row at destination row 0.
    const uint16_t column[] = {1, 2, 3, 4};
    SpritePtr tall(CreateSprite16(column, 1, 4));
    // Three rows for two visible pixels: the sprite's rows 2 and 3 fill the first two, and the
    // last keeps its 0.
    std::vector<uint16_t> strip(3, 0);
    BlitSprite16(strip.data(), tall.get(), 1, 3, 0, -2, 0);
    EXPECT_EQ(strip, (std::vector<uint16_t>{3, 4, 0}));
    // Entirely below: nothing.
    std::vector<uint16_t> untouched(3, 0);
    // y = 3 is the first row past the 3-row buffer, the nearest placement that shows nothing.
    BlitSprite16(untouched.data(), tall.get(), 1, 3, 0, 3, 0);
    EXPECT_EQ(untouched, std::vector<uint16_t>(3, 0));

    // Mirrored: column 0 of a 10-wide sprite at x = 0 lands on column 9.
    std::vector<uint16_t> wide(10, 0);
    const uint16_t ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SpritePtr tenWide(CreateSprite16(ten, 10, 1));
    // Column c lands on 9 - c, so checking both ends is enough to tell a mirrored row from a plain
    // or shifted one.
    BlitSpriteMirrored16(wide.data(), tenWide.get(), 10, 1, 0, 0, 0);
    EXPECT_EQ(wide[9], 1);
    EXPECT_EQ(wide[0], 10);

    // Upside down: row 2 of a 3-row sprite at y = 0 lands on row 0.
    SpritePtr three(CreateSprite16(column, 1, 3));
    std::vector<uint16_t> flipped(3, 0);
    BlitSpriteFlipped16(flipped.data(), three.get(), 1, 3, 0, 0, 0);
    EXPECT_EQ(flipped, (std::vector<uint16_t>{3, 2, 1}));
}

TEST(SpriteBlit, TopBitAndShapes)
{
    SpritePtr figure = Figure();
    // Takes the operation as auto because each lambda has its own type. The figure at x = -2 loses
    // its first two columns, so every form is tried with a left cut as well.
    auto check = [&](const char* name, Blit blit, auto op) {
        SCOPED_TRACE(name);
        std::vector<uint16_t> expected = Buffer(0x1234);
        ReferenceBlit(expected.data(), kStride, figure.get(),
                      Placement{-2, 3, false, false, 0, 0, kWidth, kHeight}, op);
        std::vector<uint16_t> actual = Buffer(0x1234);
        blit(actual.data(), figure.get(), kWidth, kHeight, -2, 3, kExtra);
        EXPECT_EQ(actual, expected);
    };
    check("top bit", BlitSpriteTopBit16, [](uint16_t& d, uint16_t s, int, int) { d = uint16_t(s | 0x8000); });
    // The erase and brighten operations ignore the sprite's pixel: it supplies only the shape, and
    // the result comes from the destination or is 0.
    check("erase", EraseSpriteShape16, [](uint16_t& d, uint16_t, int, int) { d = 0; });
    check("erase vector", EraseSpriteShape16MMX, [](uint16_t& d, uint16_t, int, int) { d = 0; });
    // 0x1234 = (2, 17, 20) in 5-6-5 and (4, 17, 20) in 5-5-5.
    check("brighten 5-6-5", BrightenSpriteShape565, [](uint16_t& d, uint16_t, int, int) { d = 5 << 11 | 24 << 5 | 23; });
    check("brighten 5-5-5", BrightenSpriteShape555, [](uint16_t& d, uint16_t, int, int) { d = 7 << 10 | 20 << 5 | 23; });
}

TEST(SpriteBlit, BrightenCapsEachChannel)
{
    struct Case {
        Blit blit;
        uint16_t in, out;
    };
    // The values sit on both sides of the limit. In 5-6-5, 29 + 3 = 32 and 57 + 7 = 64 must stop
    // at 31 and 63, while 28 + 3 and 56 + 7 reach them exactly. Without the cap a channel would
    // carry into its neighbour.
    const Case cases[] = {
        {BrightenSpriteShape565, 0xFFFF, 0xFFFF},
        {BrightenSpriteShape565, 29 << 11 | 57 << 5 | 29, 0xFFFF},
        {BrightenSpriteShape565, 28 << 11 | 56 << 5 | 28, 31 << 11 | 63 << 5 | 31},
        {BrightenSpriteShape565, 0, 3 << 11 | 7 << 5 | 3},
        {BrightenSpriteShape555, 0x7FFF, 0x7FFF},
        {BrightenSpriteShape555, 29 << 10 | 28 << 5 | 29, 0x7FFF},
        {BrightenSpriteShape555, 0, 3 << 10 | 3 << 5 | 3},
    };
    // The sprite's value is 1 but never shows in the results, as only the shape counts. A lone
    // variable serves as a 1 × 1 buffer.
    const uint16_t one = 1;
    SpritePtr dot(CreateSprite16(&one, 1, 1));
    for (const Case& c : cases) {
        uint16_t pixel = c.in;
        c.blit(&pixel, dot.get(), 1, 1, 0, 0, 0);
        EXPECT_EQ(pixel, c.out) << std::hex << c.in;
    }
}

TEST(SpriteBlit, HalfBlend)
{
    // 0xFFFF over 0 in 5-6-5; then in 5-5-5.
    const uint16_t white[] = {0xFFFF};
    SpritePtr dot(CreateSprite16(white, 1, 1));
    uint16_t pixel = 0;
    BlitSpriteHalf16(&pixel, dot.get(), 1, 1, 1, 0, 0, 0);
    // Each side is halved before adding. 0xFFFF >> 1 is 0x7FFF, and the mask 0x7BEF removes the
    // bits that slid from one channel into the top of the next. In 5-5-5 the channel borders
    // differ, so the same pixel gives 0x3DEF.
    EXPECT_EQ(pixel, 0x7BEF);
    pixel = 0;
    BlitSpriteHalf16(&pixel, dot.get(), 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(pixel, 0x3DEF);

    // A pair equal to the destination pair is left alone; a pair with one
    // differing pixel is blended whole.
    const uint16_t pair[] = {0x1235, 0x1235, 0x1235};
    SpritePtr three(CreateSprite16(pair, 3, 1));
    std::vector<uint16_t> row = {0x1235, 0x1235, 0x1235};
    BlitSpriteHalf16(row.data(), three.get(), 3, 1, 1, 0, 0, 0);
    // Halving drops each channel's lowest bit, so blending a pixel with itself darkens it: 0x1235
    // is (2, 17, 21), halves to (1, 8, 10) and doubles to (2, 16, 20), or 0x1214. That loss makes
    // it visible whether a pair was skipped.
    const uint16_t self = uint16_t(((0x1235 >> 1) & 0x7BEF) * 2);
    EXPECT_EQ(row, (std::vector<uint16_t>{0x1235, 0x1235, self})); // the odd last pixel alone
    row = {0x1235, 0, 0};
    BlitSpriteHalf16(row.data(), three.get(), 3, 1, 1, 0, 0, 0);
    // The first pixel equals its destination but the second does not, so the pair is not skipped
    // and the first pixel drops to 0x1214 too.
    EXPECT_EQ(row[0], self);

    SpritePtr figure = Figure();
    using HalfBlit = void (*)(uint16_t*, const TSprite*, int, int, int, int, int, int);
    const struct {
        const char* name;
        bool mirrored, flipped;
        HalfBlit blit;
    } forms[] = {
        {"normal", false, false, BlitSpriteHalf16},
        {"mirrored", true, false, BlitSpriteHalfMirrored16},
        {"flipped", false, true, BlitSpriteHalfFlipped16},
        {"flipped mirrored", true, true, BlitSpriteHalfFlippedMirrored16},
    };
    for (const auto& form : forms) {
        for (const PlaceCase& place : kPlaces) {
            SCOPED_TRACE(std::string(form.name) + ", " + place.name);
            // No figure pixel equals 0xF0F0, so no pair is left alone and the reference can use
            // the plain blend formula for each pixel.
            std::vector<uint16_t> expected = Buffer(0xF0F0);
            ReferenceBlit(expected.data(), kStride, figure.get(),
                          Placement{place.x, place.y, form.mirrored, form.flipped, 0, 0, kWidth, kHeight},
                          [](uint16_t& d, uint16_t s, int, int) { d = uint16_t(((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF)); });
            std::vector<uint16_t> actual = Buffer(0xF0F0);
            form.blit(actual.data(), figure.get(), kWidth, kHeight, 1, place.x, place.y, kExtra);
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(SpriteBlit, TintRecord)
{
    float r = 0, g = 0, b = 0;
    SetTintColour(1, 1.0f, 0.5f, 0.0f);
    // A reference to the live record: the checks further down read the values set by later calls
    // through it, which a copy would not show.
    const TTintColour& tint = GetTintRecord();
    EXPECT_EQ(tint.red, 255);
    // 0.5 × 255 = 127.5 is cut to 127, not rounded up. In 5-6-5 green keeps six bits, 127 >> 2 =
    // 31, and red 255 >> 3 = 31.
    EXPECT_EQ(tint.green, 127);
    EXPECT_EQ(tint.blue, 0);
    EXPECT_EQ(tint.greenN, 31);
    EXPECT_EQ(tint.colour24, 0xFF7F00u);
    EXPECT_EQ(tint.colour16, 31 << 11 | 31 << 5);
    SetTintColourBytes(0, 8, 255, 16);
    EXPECT_EQ(tint.greenN, 31);
    // Now 5-5-5: 8 >> 3 = 1, 255 >> 3 = 31 and 16 >> 3 = 2.
    EXPECT_EQ(tint.colour16, 1 << 10 | 31 << 5 | 2);
    GetTintColour(&r, &g, &b);
    // After the byte form the float colour reads 1, 1, 1: neither the 1, 0.5, 0 set before nor the
    // bytes just given.
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(b, 1.0f);
    // Leaves the shared record white in 5-6-5 for whatever runs next.
    SetTintColour(1, r, g, b);
    EXPECT_EQ(tint.colour16, 0xFFFF);
}

TEST(SpriteBlit, TintedIntensities)
{
    SetTintColour(1, 1, 1, 1);
    const uint8_t full = 255;
    SpritePtr dot(CreateSprite8(&full, 1, 1));
    struct Case {
        const char* name;
        int is565;
        Blit blit;
        uint16_t before, after;
    };
    // Full intensity with a white tint gives 30 of 31 and 62 of 63, one step short of the maximum.
    // Adding that to white must cap and leave it white, while blending over white in 5-5-5 ends at
    // 30 a channel.
    const Case cases[] = {
        {"add 5-6-5 over black", 1, BlitSpriteTintAdd565, 0, 30 << 11 | 62 << 5 | 30},
        {"add 5-6-5 caps", 1, BlitSpriteTintAdd565, 0xFFFF, 0xFFFF},
        {"add 5-5-5 over black", 0, BlitSpriteTintAdd555, 0, 30 << 10 | 30 << 5 | 30},
        {"add 5-5-5 caps", 0, BlitSpriteTintAdd555, 0x7FFF, 0x7FFF},
        {"blend 5-6-5", 1, BlitSpriteTintBlend565, 0, 30 << 11 | 62 << 5 | 30},
        {"blend 5-5-5", 0, BlitSpriteTintBlend555, 0x7FFF, 30 << 10 | 30 << 5 | 30},
        {"add 5-6-5 vector", 1, BlitSpriteTintAdd565MMX, 0, 30 << 11 | 62 << 5 | 30},
        {"blend 5-5-5 vector", 0, BlitSpriteTintBlend555MMX, 0x7FFF, 30 << 10 | 30 << 5 | 30},
    };
    for (const Case& c : cases) {
        // The record is packed for one layout, as its 16-bit colour shows, so it is set again
        // before each case to fit the blitter.
        SetTintColour(c.is565, 1, 1, 1);
        uint16_t pixel = c.before;
        c.blit(&pixel, dot.get(), 1, 1, 0, 0, 0);
        EXPECT_EQ(pixel, c.after) << c.name;
    }
    SetTintColour(1, 1, 1, 1);
}

TEST(SpriteBlit, VectorTintFormsMatchThePlainForms)
{
    std::mt19937 random(7);
    struct Form {
        const char* name;
        int is565;
        Blit plain, vector;
        void (*chooser)(uint16_t*, const TSprite*, int, int, int, int, int, int);
    };
    // The chooser gets the layout as an argument and must draw the same as the plain form of that
    // layout.
    const Form forms[] = {
        {"add 5-6-5", 1, BlitSpriteTintAdd565, BlitSpriteTintAdd565MMX, BlitSpriteTinted},
        {"add 5-5-5", 0, BlitSpriteTintAdd555, BlitSpriteTintAdd555MMX, BlitSpriteTinted},
        {"blend 5-6-5", 1, BlitSpriteTintBlend565, BlitSpriteTintBlend565MMX, BlitSpriteTintBlended},
        {"blend 5-5-5", 0, BlitSpriteTintBlend555, BlitSpriteTintBlend555MMX, BlitSpriteTintBlended},
    };
    const int tints[][3] = {{255, 255, 255}, {0, 0, 0}, {200, 37, 90}, {7, 250, 128}};
    for (const Form& form : forms) {
        for (const auto& tint : tints) {
            // The widths lie around multiples of 8: below, exactly on and just above one, and 23
            // is two eights and a rest of 7.
            for (int width : {1, 7, 8, 9, 23, 40}) {
                SCOPED_TRACE(std::string(form.name) + " width " + std::to_string(width));
                SetTintColourBytes(form.is565, tint[0], tint[1], tint[2]);
                SpritePtr sprite = RandomSprite8(random, width, 5);
                std::vector<uint16_t> base(size_t(40 + 5) * 8);
                // 5-5-5 has no use for the top bit, so it is cleared in that layout's backgrounds.
                for (uint16_t& p : base)
                    p = uint16_t(form.is565 ? random() : random() & 0x7FFF);
                // In a 40-pixel row, x = -3 hides the 1-wide sprite altogether and cuts the others
                // on the left; x = 30 cuts the widths 23 and 40 on the right.
                for (int x : {0, -3, 30}) {
                    std::vector<uint16_t> plain = base, vector = base, chosen = base;
                    form.plain(plain.data(), sprite.get(), 40, 8, x, 2, 5);
                    form.vector(vector.data(), sprite.get(), 40, 8, x, 2, 5);
                    form.chooser(chosen.data(), sprite.get(), 40, 8, form.is565, x, 2, 5);
                    // The plain form is the yardstick here; its absolute values are pinned by the
                    // single-pixel cases of the test above.
                    EXPECT_EQ(vector, plain);
                    EXPECT_EQ(chosen, plain);
                }
            }
        }
    }
    SetTintColour(1, 1, 1, 1);
}

TEST(SpriteBlit, IntensityConversions)
{
    const uint8_t values[] = {200, 8, 127};
    SpritePtr sprite(CreateSprite8(values, 3, 1));
    // Each call starts from a fresh row of four pixels under a sprite of three, so the last 0xEEEE
    // shows that nothing runs past the sprite.
    auto run16 = [&](auto blit) {
        std::vector<uint16_t> out(4, 0xEEEE);
        blit(out.data());
        return out;
    };
    // level = g / 4: 50, 2, 31.
    EXPECT_EQ(run16([&](uint16_t* d) { BlitSpriteGrey565(d, sprite.get(), 4, 1, 0, 0, 0); }),
              (std::vector<uint16_t>{25 << 11 | 50 << 5 | 25, 1 << 11 | 2 << 5 | 1, 15 << 11 | 31 << 5 | 15, 0xEEEE}));
    // 2114 is 2048 + 64 + 2, so the multiplication puts half the level at bits 11, 6 and 1 in one
    // go, and the 1 added sets bit 0. For 200 the half level is 25.
    EXPECT_EQ(run16([&](uint16_t* d) { BlitSpriteGreyAlt16(d, sprite.get(), 4, 1, 0, 0, 0); }),
              (std::vector<uint16_t>{25 * 2114 + 1, 1 * 2114 + 1, 15 * 2114 + 1, 0xEEEE}));
    EXPECT_EQ(run16([&](uint16_t* d) { BlitSpriteChannel16(d, sprite.get(), 4, 1, 0, 0, 0, 0, 0); }),
              (std::vector<uint16_t>{0xFF00 | 200, 0xFF00 | 8, 0xFF00 | 127, 0xEEEE}));
    // Grey to 5-6-5 through losses and shifts: (l >> 1) << 11 + l << 5 + (l >> 1), | 1.
    EXPECT_EQ(run16([&](uint16_t* d) { BlitSpriteGreyToFormat(d, sprite.get(), 4, 1, 0, 0, 0, 16, 0, 11, 0, 5, 0, 0); }),
              (std::vector<uint16_t>{25 << 11 | 50 << 5 | 25, 1 << 11 | 2 << 5 | 1, 15 << 11 | 31 << 5 | 15, 0xEEEE}));

    std::vector<uint32_t> wide(4, 7);
    BlitSpriteGrey32(wide.data(), sprite.get(), 4, 1, 0, 0, 0);
    // The 32-bit form keeps all eight bits: 200 is 0xC8 in each colour byte, with 0xFF on top.
    EXPECT_EQ(wide, (std::vector<uint32_t>{0xFFC8C8C8, 0xFF080808, 0xFF7F7F7F, 7}));
    std::vector<uint32_t> format(4, 7);
    BlitSpriteGreyToFormat(format.data(), sprite.get(), 4, 1, 0, 0, 0, 32, 0, 11, 0, 5, 0, 0);
    EXPECT_EQ(format[0], uint32_t(25 << 11 | 50 << 5 | 25));
    EXPECT_EQ(format[3], 7u);

    std::vector<uint8_t> bytes(4, 9);
    // Drawn at x = 1, so the first byte keeps its 9 and the three values just fit.
    BlitSprite8(bytes.data(), sprite.get(), 4, 1, 1, 0, 0);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 200, 8, 127}));
}

TEST(SpriteBlit, LayoutConversions)
{
    const uint16_t pixels[] = {0xFFFF, 0x0821, 0xF800};
    SpritePtr sprite(CreateSprite16(pixels, 3, 1));
    // 5-6-5 to 5-5-5: green loses one bit; 0x0821 is (1, 1, 1) → (1, 0, 1).
    std::vector<uint16_t> out(3, 0);
    // After the 16 bits a pixel come a loss and a shift each for red, green and blue. White
    // becomes 31, 63 >> 1 = 31, 31, that is 0x7FFF.
    BlitSpriteToFormat(out.data(), sprite.get(), 3, 1, 0, 0, 0, 16, 0, 10, 1, 5, 0, 0);
    EXPECT_EQ(out, (std::vector<uint16_t>{0x7FFF, 1 << 10 | 1, 0x7C00}));
    // A result of 0 becomes 1: everything lost.
    BlitSpriteToFormat(out.data(), sprite.get(), 3, 1, 0, 0, 0, 16, 8, 0, 8, 0, 8, 0);
    EXPECT_EQ(out, (std::vector<uint16_t>{1, 1, 1}));
    // To 8-8-8 in 32 bits (negative loss widens).
    std::vector<uint32_t> wide(3, 0);
    BlitSpriteToFormat(wide.data(), sprite.get(), 3, 1, 0, 0, 0, 32, -3, 16, -2, 8, -3, 0);
    // A loss of -3 shifts left by 3 and fills in zeros, so full red 31 becomes 0xF8 and full green
    // 63 becomes 0xFC, not 0xFF.
    EXPECT_EQ(wide, (std::vector<uint32_t>{0xF8FCF8, 0x080408, 0xF80000}));

    std::vector<uint8_t> rgb(3 * 4, 0);
    // Four bytes a pixel: the three colours and then 255.
    BlitSpriteToRGB(rgb.data(), sprite.get(), 3, 1, 0, 0, 1, 4);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{0xF8, 0xFC, 0xF8, 255, 0x08, 0x04, 0x08, 255, 0xF8, 0, 0, 255}));
    std::vector<uint8_t> rgb3(4 * 3, 0);
    BlitSpriteToRGB(rgb3.data(), sprite.get(), 3, 1, 1, 0, 1, 3);
    // The row is 3 pixels wide but the array holds 4, so the sprite's third pixel is cut by the
    // width, and its place stays 0.
    EXPECT_EQ(rgb3, (std::vector<uint8_t>{0, 0, 0, 0xF8, 0xFC, 0xF8, 0x08, 0x04, 0x08, 0, 0, 0})); // the last is cut

    std::vector<uint16_t> tile(64 * 64, 0x0821);
    tile[64 + 1] = 0xFFFF;
    std::vector<uint8_t> tileRgb(size_t(70 * 3) * 64, 0);
    // The row step is in bytes, 70 × 3 = 210. The white pixel at row 1, column 1 thus starts at
    // byte 210 + 3, and the gap after a tile row at byte 64 × 3 = 192.
    TileToRGB(tileRgb.data(), tile.data(), 70 * 3, 3);
    EXPECT_EQ(tileRgb[0], 0x08);
    EXPECT_EQ(tileRgb[70 * 3 + 3], 0xF8);
    EXPECT_EQ(tileRgb[64 * 3], 0); // the gap between rows is left alone
    std::vector<uint16_t> tile555(64 * 64, 0);
    // Here too the step is in bytes: 64 pixels of 16 bits make 128.
    TileToFormat(tile555.data(), tile.data(), 128, 16, 0, 10, 1, 5, 0, 0);
    EXPECT_EQ(tile555[0], 1 << 10 | 1);
    EXPECT_EQ(tile555[65], 0x7FFF);
}

TEST(SpriteBlit, TiledFill)
{
    std::vector<uint16_t> row(9, 0);
    const uint16_t texture[] = {10, 11, 12, 13, 20, 21, 22, 23};
    // Starts at texture column 2 and wraps after column 3, so nine pixels read 12, 13, 10, 11 and
    // so on.
    CopyTiledRow16(row.data(), texture, 4, 2, 9);
    EXPECT_EQ(row, (std::vector<uint16_t>{12, 13, 10, 11, 12, 13, 10, 11, 12}));

    // The texture is anchored at the sprite's corner, also when cut.
    SpritePtr figure = Figure();
    for (const PlaceCase& place : kPlaces) {
        SCOPED_TRACE(place.name);
        std::vector<uint16_t> expected = Buffer();
        // The operation gets the sprite's own column and row, not the buffer's. With x = -3 and y
        // = 2, buffer column 0 of row 3 is sprite column 3 of row 1: texture[4 + 3] = 23. The
        // masks work as remainders because the texture is 4 × 2.
        ReferenceBlit(expected.data(), kStride, figure.get(), Placement{place.x, place.y, false, false, 0, 0, kWidth, kHeight},
                      [&](uint16_t& d, uint16_t, int c, int r) { d = texture[(r & 1) * 4 + (c & 3)]; });
        std::vector<uint16_t> actual = Buffer();
        FillSpriteShapeTiled16(actual.data(), figure.get(), kWidth, kHeight, place.x, place.y, kExtra, texture, 4, 2);
        EXPECT_EQ(actual, expected);
    }
}

TEST(SpriteBlit, Shadows)
{
    std::vector<uint16_t> picture(64 * 64);
    // An odd factor keeps all 4096 values different even after they wrap at 16 bits, so the
    // picture has no repeating pattern that could hide a wrong offset.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint16_t(i * 37 + 0x8421);
    SpritePtr figure = Figure();
    using Shadow = void (*)(uint16_t*, const TSprite*, int, int, const uint16_t*, int, int, int, int, int, int, int,
                            int, int, int, int, int, int);
    const struct {
        const char* name;
        bool mirrored, flipped;
        Shadow draw;
    } forms[] = {
        {"normal", false, false, DrawSpriteShadow16},
        {"mirrored", true, false, DrawSpriteShadowMirrored16},
        {"flipped", false, true, DrawSpriteShadowFlipped16},
        {"flipped mirrored", true, true, DrawSpriteShadowFlippedMirrored16},
    };
    for (const auto& form : forms) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(form.name) + " mode " + std::to_string(mode));
            const int px = -5, py = -2;
            std::vector<uint16_t> expected = Buffer();
            ReferenceBlit(expected.data(), kStride, figure.get(), Placement{-2, 1, form.mirrored, form.flipped, 1, 0, 12, kHeight},
                          [&](uint16_t& d, uint16_t, int, int) {
                              // The shadow's colour comes from the picture at the buffer position,
                              // so that position is recovered from the pixel's address. Offset 20
                              // is row 1, column 1 of the 19-pixel stride, which with px = -5 and
                              // py = -2 reads picture[3 × 64 + 6].
                              const ptrdiff_t at = &d - expected.data();
                              const uint16_t p = picture[size_t((at / kStride - py) * 64 + (at % kStride - px))];
                              // Mode 0 keeps a quarter of the picture's brightness, mode 1 half,
                              // mode 2 writes black. The masks drop bits shifted into the
                              // neighbouring 5-6-5 channel: two a channel for the quarter, one for
                              // the half.
                              d = mode == 0 ? uint16_t((p >> 2) & 0x39E7) : mode == 1 ? uint16_t((p >> 1) & 0x7BEF) : 0;
                          });
            std::vector<uint16_t> actual = Buffer();
            // The clip bottom of -1 stands for the buffer's height, which is why the reference
            // ends at kHeight.
            form.draw(actual.data(), figure.get(), kWidth, kHeight, picture.data(), 64, px, py, 1, 0, mode, -2, 1, kExtra,
                      1, 0, 12, -1);
            EXPECT_EQ(actual, expected);
        }
    }

    // Squashed: rows 0, 2, 4 drawn on rows y + 2, y + 3, y + 4, shifted by 1, 1, 0.
    std::vector<uint16_t> actual = Buffer();
    DrawSpriteShadow16(actual.data(), figure.get(), kWidth, kHeight, picture.data(), 64, 0, 0, 0, 1, 2, 3, 1, kExtra, 0,
                       0, -1, -1);
    std::vector<uint16_t> expected = Buffer();
    const std::vector<uint16_t> pixels = Decode<uint16_t>(figure.get());
    const int shifts[] = {1, 1, 0};
    // Sprite row 2j goes to buffer row 3 + j. Row 2 of the figure is empty, so buffer row 4 keeps
    // its background.
    for (int j = 0; j < 3; ++j)
        for (int c = 0; c < 10; ++c)
            if (pixels[size_t(2 * j * 10 + c)])
                expected[size_t((1 + 2 + j) * kStride + 3 + shifts[j] + c)] = 0;
    EXPECT_EQ(actual, expected);
}

// Clip values past the buffer are cut to it, and the picture is read only
// inside its 64 columns and its rows: an 8 × 4 buffer with clip right 100.
TEST(SpriteBlit, ShadowsStayInsideTheBufferAndThePicture)
{
    constexpr int kSmallWidth = 8, kSmallHeight = 4;
    SpritePtr figure = Figure();
    const struct {
        const char* what;
        int pictureHeight, pictureX, pictureY, clipRight, clipBottom;
        Placement drawn; // where the reference draws: the buffer and picture cut
    } cases[] = {
        {"clip past the buffer", 64, -10, -10, 100, 100, {2, 0, false, false, 0, 0, kSmallWidth, kSmallHeight}},
        {"clip -1", 64, -10, -10, -1, -1, {2, 0, false, false, 0, 0, kSmallWidth, kSmallHeight}},
        {"picture two rows high", 2, -10, 1, 100, 100, {2, 0, false, false, 0, 1, kSmallWidth, 3}},
        {"picture starting right of the sprite", 64, 5, 0, 100, 100, {2, 0, false, false, 5, 0, kSmallWidth, kSmallHeight}},
        {"picture ending left of the buffer's end", 64, -60, 0, 100, 100, {2, 0, false, false, 0, 0, 4, kSmallHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the picture and the buffer: any access past them is caught.
        std::vector<uint16_t> picture(size_t(64) * size_t(c.pictureHeight), 0x7FFF);
        std::vector<uint16_t> expected(size_t(kSmallWidth) * kSmallHeight, kBackground);
        // Mode 2 is used, so a shadow pixel is 0 whatever the picture holds; the picture's extent
        // still decides where one may be drawn.
        ReferenceBlit(expected.data(), kSmallWidth, figure.get(), c.drawn, [](uint16_t& d, uint16_t, int, int) { d = 0; });
        auto actual = std::make_unique<uint16_t[]>(size_t(kSmallWidth) * kSmallHeight);
        std::fill_n(actual.get(), kSmallWidth * kSmallHeight, kBackground);
        DrawSpriteShadow16(actual.get(), figure.get(), kSmallWidth, kSmallHeight, picture.data(), c.pictureHeight,
                           c.pictureX, c.pictureY, 1, 0, 2, 2, 0, 0, 0, 0, c.clipRight, c.clipBottom);
        EXPECT_EQ(std::vector<uint16_t>(actual.get(), actual.get() + kSmallWidth * kSmallHeight), expected);
    }
}
