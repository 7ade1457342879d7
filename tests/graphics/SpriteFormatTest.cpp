/*
 * Pins down the sprite block format byte by byte and checks the functions that build, convert,
 * copy, store and free such blocks. A sprite is a 12-byte head, then row records listing the
 * visible spans, then the visible pixels packed together; a container is a count, a table of
 * member offsets and the members. Most tests build a sprite from a small picture and compare
 * either its raw bytes or the picture decoded from it. The file tests send blocks through
 * temporary streams, and damaged ones must come back as null.
 */
#include "SpriteTestUtil.h"

#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with transparent gaps, runs at both edges and an empty row.
std::vector<uint16_t> Sample(int width, int height)
{
    std::vector<uint16_t> picture(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y != 1 && (x + y) % 5 != 2)
                picture[size_t(y * width + x)] = uint16_t(0x1000 + y * 64 + x);
    return picture;
}

// The size is taken from the stream position, so the callback must leave the stream at the end of
// what it wrote.
Bytes FileBytes(const std::function<void(FILE*)>& write)
{
    FILE* file = std::tmpfile();
    write(file);
    std::fflush(file);
    const long size = std::ftell(file);
    std::rewind(file);
    Bytes bytes(static_cast<size_t>(size));
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// Reads a sprite back from raw file bytes.
SpritePtr ReadFromBytes(const Bytes& bytes, bool wide = false)
{
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    SpritePtr sprite(wide ? ReadSprite32(file) : ReadSprite(file));
    std::fclose(file);
    return sprite;
}

} // namespace

// An empty row still takes 8 bytes: a 2-byte span count, a 4-byte pixel field and the count again.
// With the 12-byte head, three rows give 12 + 3 * 8 = 36, and as no pixels follow, size and pixel
// offset are equal.
TEST(SpriteBuilders, TransparentBufferGivesHeaderOnly)
{
    const std::vector<uint16_t> clear(30, 0);
    SpritePtr sprite(CreateSprite16(clear.data(), 10, 3));
    const Bytes expected = {36, 0, 0, 0, 36, 0, 0, 0, 10, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The list above is longer than the block, so only its first 36 bytes are compared.
    EXPECT_EQ(BlockBytes(sprite.get()), Bytes(expected.begin(), expected.begin() + 36));
    EXPECT_EQ(CountSpriteSpans(sprite.get()), 0);
}

// Spans are start and length: pixels 1 to 2 give (1, 2) and pixel 4 gives (4, 1). The row takes 2
// + 4 + 2 * 4 + 2 = 16 bytes, so pixels begin at 12 + 16 = 28, and three 2-byte pixels end the
// block at 34.
TEST(SpriteBuilders, RowOfRunsGivesSpansAndPixels)
{
    const uint16_t row[] = {0, 5, 5, 0, 7};
    SpritePtr sprite(CreateSprite16(row, 5, 1));
    const Bytes expected = {34, 0, 0, 0, 28, 0, 0, 0, 5, 0, 1, 0, // head
                            2,  0, 0, 0, 0,  0,                   // n, pixel field
                            1,  0, 2, 0, 4,  0, 1, 0, 2, 0,       // spans, n
                            5,  0, 5, 0, 7,  0};                  // pixels
    EXPECT_EQ(BlockBytes(sprite.get()), expected);
}

TEST(SpriteBuilders, RowFieldsRunOnThroughThePixels)
{
    const uint16_t picture[] = {1, 2, 0, 0, 0, 0, 0, 3, 4, 5};
    SpritePtr sprite(CreateSprite16(picture, 5, 2));
    const uint8_t* second = SpriteRowAt(sprite.get(), 1);
    EXPECT_EQ(RowPixelField(SpriteFirstRow(sprite.get())), 0);
    // The field counts bytes, not pixels: row 0 stores two 16-bit pixels, so row 1 begins at byte
    // 4.
    EXPECT_EQ(RowPixelField(second), 4);
    EXPECT_EQ(RowSpans(sprite.get(), 1), (std::vector<std::pair<int, int>>{{2, 3}}));
    // Rows vary in length, so stepping back from the end relies on the span count repeated at the
    // end of each row.
    EXPECT_EQ(PreviousSpriteRow(SpriteRowsEnd(sprite.get())), second);
}

TEST(SpriteBuilders, AllSixteenBitBuildersAgree)
{
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint16_t> picture;
    };
    const std::vector<Case> cases = {
        {"sample", 13, 6, Sample(13, 6)},
        {"full", 4, 3, std::vector<uint16_t>(12, 0xABCD)},
        {"single", 1, 1, {7}},
        {"odd gaps", 7, 1, {9, 0, 9, 0, 0, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpritePtr a(CreateSprite16(c.picture.data(), c.width, c.height));
        SpritePtr b(ConvertBitmapToSprite16(c.picture.data(), c.width, c.height));
        EXPECT_EQ(BlockBytes(a.get()), BlockBytes(b.get()));
        EXPECT_LE(a->pixelOffset, MaxSpriteHeaderSize(c.width, c.height));
        // Room for the largest possible header plus every pixel. The 0xEE filling makes a byte the
        // builder forgets to write show up in the comparison.
        std::vector<uint8_t> into(size_t(MaxSpriteHeaderSize(c.width, c.height)) + c.picture.size() * 2, 0xEE);
        // The sprite is built in the vector's memory, so it is not wrapped in a SpritePtr, which
        // would try to free it.
        TSprite* built = CreateSprite16Into(c.picture.data(), c.width, c.height, into.data());
        EXPECT_EQ(BlockBytes(built), BlockBytes(a.get()));
        EXPECT_EQ(Decode<uint16_t>(a.get()), c.picture);
        EXPECT_EQ(a->width, c.width);
        EXPECT_EQ(a->height, c.height);
    }
}

TEST(SpriteBuilders, EightAndThirtyTwoBitPixels)
{
    const uint8_t bytes[] = {0, 200, 1, 0, 0, 0, 255, 0};
    SpritePtr mask(CreateSprite8(bytes, 4, 2));
    EXPECT_EQ(Decode<uint8_t>(mask.get()), Bytes(bytes, bytes + 8));
    // Three bytes are not zero, and the block ends right after them without padding.
    EXPECT_EQ(mask->size, mask->pixelOffset + 3);

    // Transparency is the alpha byte alone.
    const uint32_t wide[] = {0x00FFFFFF, 0x01000000, 0xFF102030, 0x00000000};
    SpritePtr sprite(ConvertBitmapToSprite32(wide, 2, 2));
    EXPECT_EQ(Decode<uint32_t>(sprite.get()), (std::vector<uint32_t>{0, 0x01000000, 0xFF102030, 0}));
    EXPECT_EQ(sprite->size - sprite->pixelOffset, 8);
}

TEST(SpriteBuilders, ValueRangesAndBands)
{
    // One value per band, one between bands, one below all.
    const uint16_t values[] = {60000, 40000, 20000, 5000, 49000, 100};
    const uint16_t pixels[] = {1, 2, 3, 4, 5, 6};
    // Both limits are inclusive: 20000 and 40000 themselves keep their pixels 3 and 2.
    SpritePtr inRange(CreateSpriteInValueRange(values, pixels, 6, 1, 20000, 40000));
    EXPECT_EQ(Decode<uint16_t>(inRange.get()), (std::vector<uint16_t>{0, 2, 3, 0, 0, 0}));

    SpritePtr banded(CreateBandedSprite(values, pixels, 6, 1));
    ASSERT_TRUE(IsSpriteContainer(banded.get()));
    ASSERT_EQ(SpriteContainerCount(banded.get()), 4);
    // The first member follows the 8-byte container head and four 4-byte offsets, 8 + 4 * 4 = 24.
    EXPECT_EQ(SpriteRead32(reinterpret_cast<const uint8_t*>(banded.get()) + 8), 24);
    for (int band = 0; band < 4; ++band) {
        std::vector<uint16_t> expected(6, 0);
        // Member i holds only the pixel of the i-th value; 49000 and 100 belong to no band, so
        // pixels 5 and 6 appear in none.
        expected[size_t(band)] = uint16_t(band + 1);
        EXPECT_EQ(Decode<uint16_t>(SpriteContainerMember(banded.get(), band)), expected) << band;
    }
    EXPECT_EQ(CountSpriteSpans(banded.get()), 4);
}

TEST(SpriteBuilders, PromoteToThirtyTwoBits)
{
    const uint16_t row[] = {0xF800, 0x07E0};
    SpritePtr sprite(CreateSprite16(row, 2, 1));
    struct Case {
        int is565, mirror;
        uint32_t left, right;
    };
    // Red ends up in the lowest byte and alpha in the highest. 0xF800 read as 5-6-5 has red 31,
    // giving 0xF8; read as 5-5-5 it has red 30, giving 0xF0. Likewise 0x07E0 is pure green in
    // 5-6-5 but has a trace of red, 8, in 5-5-5.
    const Case cases[] = {
        {1, 0, 0xFF0000F8, 0xFF00FC00},
        {1, 1, 0xFF00FC00, 0xFF0000F8},
        {0, 0, 0xFF0000F0, 0xFF00F808}, // the same values read as 5-5-5
    };
    for (const Case& c : cases) {
        SpritePtr wide(SpritePromote16to32(sprite.get(), c.is565, c.mirror, 2, 2));
        // Adding 2 to each dimension turns 2 × 1 into 4 × 3, a clear border one pixel wide. The
        // source row therefore lands at indices 4 + 1 = 5 and 6.
        ASSERT_EQ(wide->width, 4);
        ASSERT_EQ(wide->height, 3);
        std::vector<uint32_t> expected(12, 0);
        expected[5] = c.left;
        expected[6] = c.right;
        EXPECT_EQ(Decode<uint32_t>(wide.get()), expected) << c.is565 << c.mirror;
    }
}

TEST(SpriteConversion, PixelsTo555)
{
    struct Case {
        uint16_t in, out;
    };
    // Green loses its lowest bit, so 0x0020, which has only that bit, becomes 0. Red and green
    // move down one place and blue stays.
    const Case cases[] = {{0xFFFF, 0x7FFF}, {0xF800, 0x7C00}, {0x07E0, 0x03E0}, {0x001F, 0x001F}, {0x0020, 0x0000}};
    std::vector<uint16_t> pixels;
    for (const Case& c : cases)
        pixels.push_back(c.in);
    PixelsTo555(pixels.data(), int(pixels.size())); // odd count: the last pixel alone
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], cases[i].out) << i;

    std::vector<uint16_t> tile(64 * 64, 0xF800);
    TileTo555(tile.data());
    EXPECT_EQ(tile.front(), 0x7C00);
    EXPECT_EQ(tile.back(), 0x7C00);

    const uint16_t row[] = {0xFFFF, 0, 0xF800};
    SpritePtr sprite(CreateSprite16(row, 3, 1));
    // Taken before the conversion, to show that only pixels change: header fields must not be
    // mistaken for colours.
    Bytes header = BlockBytes(sprite.get(), size_t(sprite->pixelOffset));
    SpriteTo555(sprite.get());
    EXPECT_EQ(BlockBytes(sprite.get(), size_t(sprite->pixelOffset)), header);
    EXPECT_EQ(Decode<uint16_t>(sprite.get()), (std::vector<uint16_t>{0x7FFF, 0, 0x7C00}));
}

TEST(SpriteContainers, FlattenCopyAndCount)
{
    const std::vector<uint16_t> picture = Sample(9, 4);
    const uint16_t one = 5;
    SpritePtr a(CreateSprite16(picture.data(), 9, 4));
    SpritePtr b(CreateSprite16(&one, 1, 1));
    const TSprite* inner[] = {a.get(), b.get()};
    SpritePtr pair(FlattenSpriteContainer(inner, 2));
    // Two members need 8 + 2 * 4 = 16 bytes before the first one starts.
    EXPECT_EQ(SpriteRead32(reinterpret_cast<const uint8_t*>(pair.get()) + 8), 16);
    EXPECT_EQ(SpriteBlockSize(pair.get()), size_t(16 + a->size + b->size));

    // Nested: the inner container is copied whole and stays usable.
    const TSprite* outer[] = {b.get(), pair.get()};
    SpritePtr nested(FlattenSpriteContainer(outer, 2));
    const TSprite* copied = SpriteContainerMember(nested.get(), 1);
    ASSERT_TRUE(IsSpriteContainer(copied));
    EXPECT_EQ(Decode<uint16_t>(SpriteContainerMember(copied, 0)), picture);
    // The count goes down into nested containers: b is counted once directly and once inside the
    // pair, a only inside the pair.
    EXPECT_EQ(CountSpriteSpans(nested.get()), 2 * CountSpriteSpans(b.get()) + CountSpriteSpans(a.get()));

    std::vector<uint8_t> destination(SpriteBlockSize(nested.get()));
    CopySprite(destination.data(), nested.get());
    EXPECT_EQ(destination, BlockBytes(nested.get()));
}

TEST(SpriteContainers, AddressFormsLeaveTheBlockAlone)
{
    const std::vector<uint16_t> picture = Sample(6, 3);
    SpritePtr sprite(CreateSprite16(picture.data(), 6, 3));
    // Compared only after all four calls, so this shows that the round trip as a whole leaves the
    // bytes as they were.
    const Bytes before = BlockBytes(sprite.get());
    SpriteToAbsolute(sprite.get());
    SpriteToRelative(sprite.get());
    Sprite32ToAbsolute(sprite.get());
    Sprite32ToRelative(sprite.get());
    EXPECT_EQ(BlockBytes(sprite.get()), before);
}

TEST(SpriteFiles, PlainSpriteRoundTripsBitExact)
{
    const std::vector<uint16_t> picture = Sample(11, 5);
    SpritePtr sprite(CreateSprite16(picture.data(), 11, 5));
    const Bytes file = FileBytes([&](FILE* f) { EXPECT_TRUE(WriteSprite(f, sprite.get())); });
    // A plain sprite is stored exactly as it lies in memory, with nothing added around it.
    EXPECT_EQ(file, BlockBytes(sprite.get()));
    SpritePtr back = ReadFromBytes(file);
    ASSERT_TRUE(back);
    EXPECT_NE(back.get(), sprite.get());
    EXPECT_EQ(BlockBytes(back.get()), file);
    EXPECT_EQ(FileBytes([&](FILE* f) { WriteSprite(f, back.get()); }), file);

    const uint32_t wide[] = {0xFF000001, 0, 0xFF000002, 0xFF000003};
    SpritePtr sprite32(ConvertBitmapToSprite32(wide, 2, 2));
    const Bytes file32 = FileBytes([&](FILE* f) { EXPECT_TRUE(WriteSprite32(f, sprite32.get())); });
    SpritePtr back32 = ReadFromBytes(file32, true);
    ASSERT_TRUE(back32);
    EXPECT_EQ(BlockBytes(back32.get()), file32);
}

TEST(SpriteFiles, ContainerReadsBackAsOneBlock)
{
    const uint16_t a[] = {1, 0, 2};
    const uint16_t b[] = {3, 4};
    SpritePtr first(CreateSprite16(a, 3, 1));
    SpritePtr second(CreateSprite16(b, 1, 2));
    const TSprite* members[] = {first.get(), second.get()};
    SpritePtr container(FlattenSpriteContainer(members, 2));
    const TSprite* outerMembers[] = {container.get(), first.get()};
    SpritePtr nested(FlattenSpriteContainer(outerMembers, 2));

    const Bytes file = FileBytes([&](FILE* f) { EXPECT_TRUE(WriteSprite(f, nested.get())); });
    // In the file a container is just a zero and its count, followed by its members depth first.
    // The offset table is left out, so these 16 bytes are two container heads in a row.
    Bytes expected = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    for (const TSprite* s : {first.get(), second.get(), first.get()}) {
        const Bytes bytes = BlockBytes(s);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(file, expected);

    SpritePtr back = ReadFromBytes(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(BlockBytes(back.get()), BlockBytes(nested.get()));
    const TSprite* inner = SpriteContainerMember(back.get(), 0);
    // The reader has to rebuild the offset table: the inner container's first member is again 16
    // bytes from that container's own start.
    EXPECT_EQ(SpriteRead32(reinterpret_cast<const uint8_t*>(inner) + 8), 16);
    EXPECT_EQ(Decode<uint16_t>(SpriteContainerMember(inner, 1)), std::vector<uint16_t>(b, b + 2));
}

TEST(SpriteFiles, DamagedSpritesAreRefused)
{
    const uint16_t row[] = {0, 5, 5, 0, 7};
    SpritePtr good(CreateSprite16(row, 5, 1));
    // The 34 bytes that every single-field case changes: size at 0, pixel offset at 4, width at 8,
    // height at 10, span count at 12, pixel field at 14, spans at 18 to 25, closing count at 26
    // and pixels from 28.
    const Bytes valid = BlockBytes(good.get());
    // If the unchanged bytes were refused too, the cases below would pass without proving
    // anything.
    ASSERT_TRUE(ReadFromBytes(valid));

    // Works on a fresh copy each time, so the cases don't add up and each refusal has a single
    // cause.
    auto with = [&](std::function<void(Bytes&)> change) {
        Bytes bytes = valid;
        change(bytes);
        return bytes;
    };
    // Copied with memcpy because fields such as the one at 14 are not aligned for a 32-bit store.
    auto put32 = [](Bytes& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [](Bytes& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); };
    Bytes deep;
    // Forty containers of one member each, with a sound sprite at the bottom, so only the depth of
    // nesting can be the reason for refusal.
    for (int i = 0; i < 40; ++i)
        deep.insert(deep.end(), {0, 0, 0, 0, 1, 0, 0, 0});
    deep.insert(deep.end(), valid.begin(), valid.end());

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Examples against the 5-wide row: a second span starting at 5 lies past the width, and one
    // starting at 2 meets the first span, which covers 1 and 2. A pixel field of 2 would need
    // bytes 2 to 7 of only 6.
    const std::vector<Case> cases = {
        {"short block", Bytes(valid.begin(), valid.end() - 1)},
        {"short head", Bytes(valid.begin(), valid.begin() + 3)},
        {"size below head", with([&](Bytes& b) { put32(b, 0, 8); })},
        {"size beyond file", with([&](Bytes& b) { put32(b, 0, 0x7FFFFFF0); })},
        {"pixel offset beyond size", with([&](Bytes& b) { put32(b, 4, 40); })},
        {"pixel offset inside rows", with([&](Bytes& b) { put32(b, 4, 24); })},
        {"negative width", with([&](Bytes& b) { put16(b, 8, -5); })},
        {"more rows than records", with([&](Bytes& b) { put16(b, 10, 2); })},
        {"closing count differs", with([&](Bytes& b) { put16(b, 26, 1); })},
        {"span past width", with([&](Bytes& b) { put16(b, 22, 5); })},
        {"spans overlap", with([&](Bytes& b) { put16(b, 22, 2); })},
        {"empty span", with([&](Bytes& b) { put16(b, 20, 0); })},
        {"negative span start", with([&](Bytes& b) { put16(b, 18, -1); })},
        {"row pixels past block", with([&](Bytes& b) { put32(b, 14, 2); })},
        {"odd row field", with([&](Bytes& b) { put32(b, 14, 1); })},
        {"negative span count", with([&](Bytes& b) { put16(b, 12, -1); })},
        {"container with negative count", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"container missing members", {0, 0, 0, 0, 3, 0, 0, 0, 36, 0, 0, 0}},
        {"containers nested without end", deep},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ReadFromBytes(c.bytes)) << c.name;
}

TEST(SpriteFiles, NullStreamsAndSprites)
{
    EXPECT_EQ(ReadSprite(nullptr), nullptr);
    EXPECT_FALSE(WriteSprite(nullptr, nullptr));
    FILE* file = std::tmpfile();
    EXPECT_EQ(ReadSprite(file), nullptr); // empty stream
    std::fclose(file);
}

TEST(SpriteCopies, RectangleShapesKeepTheirExternalPixels)
{
    std::vector<uint16_t> buffer = {1, 2, 9, 3, 4, 9}; // 2 × 2 with one extra pixel per row
    // The last argument is the number of pixels to skip after each row, here the two 9s, which
    // must not appear in the decoded picture.
    SpritePtr shape(MakeRectShapeSprite(buffer.data(), 2, 2, 1));
    // Two rows with one span each take 2 * 12 = 24 bytes after the head. Size equals pixel offset
    // because the pixels stay in the buffer, which must outlive both the shape and its copy.
    EXPECT_EQ(shape->size, 12 + 24);
    EXPECT_EQ(shape->pixelOffset, 12 + 24);
    std::vector<uint8_t> copy(SpriteBlockSize(shape.get()));
    CopySprite(copy.data(), shape.get());
    // Index 3 is the first pixel of the second row. The change shows through the copy, so copying
    // takes the reference to the buffer and not its pixels.
    buffer[3] = 8;
    EXPECT_EQ(Decode<uint16_t>(reinterpret_cast<TSprite*>(copy.data())), (std::vector<uint16_t>{1, 2, 8, 4}));
}

TEST(SpriteTextureSeam, ReleaseGoesToTheInstalledHook)
{
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer. It is cleared first because a static keeps its contents if the test runs
    // again in the same process.
    static std::vector<std::pair<const void*, int>> released;
    released.clear();
    int dummy = 0;
    ReleaseSpriteTexture(&dummy, 1); // nothing installed: nothing happens
    SpriteTextureRelease previous = SetSpriteTextureRelease([](const void* p, int flag) { released.emplace_back(p, flag); });
    ReleaseSpriteTexture(&dummy, 0);
    ReleaseSpriteTexture(nullptr, 1);
    // Puts back what was installed before, so later tests don't reach this hook.
    SetSpriteTextureRelease(previous);
    ReleaseSpriteTexture(&dummy, 1);
    // Of the four calls only one is recorded: the first and last run without this hook, and the
    // null sprite isn't passed on to it.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].first, &dummy);
    EXPECT_EQ(released[0].second, 0);
}

TEST(SpriteCopies, FreeSpriteClearsThePointer)
{
    const uint16_t one = 1;
    TSprite* sprite = CreateSprite16(&one, 1, 1);
    // Takes the pointer's address so that it can set it to null, which makes the second call
    // harmless.
    FreeSprite(&sprite);
    EXPECT_EQ(sprite, nullptr);
    FreeSprite(&sprite); // already none
}
