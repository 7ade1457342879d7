/*
 * Checks writing and reading of uncompressed 24-bit Targa pictures, the row order chosen by the
 * descriptor byte, and the results left behind by failures. Header builds the 18 header bytes that
 * the tests compare with or extend into files. Load wraps LoadTarga, copies the pixels into a
 * vector and frees the original, so the tests compare plain values. Each test works in its own
 * temporary directory, and Boxes() records the messages shown.
 */
#include "graphics/Targa.h"

#include "core/Memory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Sizes are stored low byte first, so a width of 258 gives the bytes 2 and 1. Bytes not set here
// stay 0, which means no identification field and no colour map.
Bytes Header(int width, int height, int descriptor, int type = 2, int bits = 24)
{
    Bytes header(18, 0);
    header[2] = uint8_t(type);
    header[12] = uint8_t(width);
    header[13] = uint8_t(width >> 8);
    header[14] = uint8_t(height);
    header[15] = uint8_t(height >> 8);
    header[16] = uint8_t(bits);
    header[17] = uint8_t(descriptor);
    return header;
}

struct Loaded {
    bool ok;
    Bytes pixels;
    int width, height;
};

Loaded Load(const char* name)
{
    // Starts as a non-null dummy, so a failing LoadTarga has to null the pointer itself; left
    // untouched, address 1 would be read and freed below.
    uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
    int width = 0, height = 0;
    const bool ok = LoadTarga(&pixels, &width, &height, name);
    Loaded result{ok, {}, width, height};
    if (pixels) {
        // Failures report -1 for both sizes; without the clamp to 0, the cast to size_t would turn
        // that into a huge number.
        result.pixels.assign(pixels, pixels + size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3);
        MemFree(pixels);
    }
    return result;
}

} // namespace

TEST(Targa, WrittenPictureReadsBackEqual)
{
    TempDir dir;
    Bytes pixels(5 * 3 * 3);
    // The 45 values are all different even after wrapping at 256, so a swapped row, pixel or
    // channel shows up.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + 1);
    std::filesystem::create_directory("Pics");
    ASSERT_EQ(WriteTarga(pixels.data(), 5, 3, "pics\\picture.tga"), 1);
    const Bytes file = ReadBinaryFile("Pics/picture.tga");
    ASSERT_EQ(file.size(), 18 + pixels.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), Header(5, 3, 0x20));

    // The directory is "Pics" and the file "picture.tga", so this works only if backslashes and a
    // different case are accepted.
    const Loaded loaded = Load("PICS\\Picture.tga");
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_EQ(loaded.pixels, pixels);
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST(Targa, RowOrderFollowsTheDescriptor)
{
    TempDir dir;
    const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // two stored rows of 2 pixels
    struct Case {
        int descriptor;
        Bytes expected;
    };
    // Bit 0x20 or bit 0x10 alone keeps the stored order; with neither, the two 6-byte rows change
    // places.
    const Case cases[] = {
        {0x00, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}}, // bottom row stored first
        {0x20, rows},
        {0x10, rows},
    };
    for (const Case& c : cases) {
        Bytes file = Header(2, 2, c.descriptor);
        for (unsigned char byte : rows)
            file.push_back(byte);
        WriteBinaryFile("two.tga", file);
        const Loaded loaded = Load("two.tga");
        EXPECT_TRUE(loaded.ok) << c.descriptor;
        EXPECT_EQ(loaded.pixels, c.expected) << c.descriptor;
    }
}

TEST(Targa, FailuresLeaveNoPicture)
{
    TempDir dir;
    Loaded missing = Load("missing.tga");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.width, -1);
    EXPECT_EQ(missing.height, -1);
    EXPECT_TRUE(missing.pixels.empty());
    // A missing file fails silently, unlike the damaged files below, which each show one message
    // box.
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_FALSE(Load(nullptr).ok);
    EXPECT_EQ(WriteTarga(nullptr, 1, 1, nullptr), 0);

    auto withBytes = [](Bytes file, size_t extra) {
        file.resize(file.size() + extra, 0);
        return file;
    };
    const Bytes header = Header(2, 2, 0);
    struct Case {
        const char* name;
        Bytes file;
    };
    // The short row case needs 4 * 2 * 3 = 24 bytes but has 17, so the second row breaks off after
    // 5. The last two cases carry 8 bytes, more than their single pixel needs, so the header has
    // to cause the refusal and not a lack of data.
    const std::vector<Case> cases = {
        {"short header", Bytes(header.begin(), header.begin() + 10)},
        {"short row", withBytes(Header(4, 2, 0x20), 4 * 3 + 5)},
        {"huge size, no rows", Header(65535, 65535, 0)},
        {"compressed", withBytes(Header(1, 1, 0x20, 10), 8)},
        {"not 24 bits", withBytes(Header(1, 1, 0x20, 2, 32), 8)},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count of 1 below covers this load alone.
        Boxes().shown.clear();
        WriteBinaryFile("bad.tga", c.file);
        const Loaded loaded = Load("bad.tga");
        EXPECT_FALSE(loaded.ok) << c.name;
        EXPECT_EQ(loaded.width, -1) << c.name;
        EXPECT_TRUE(loaded.pixels.empty()) << c.name;
        ASSERT_EQ(Boxes().shown.size(), 1u) << c.name;
        EXPECT_EQ(Boxes().shown[0].text, "File reading error");
        EXPECT_EQ(Boxes().shown[0].caption, "LoadTarga");
    }
}
