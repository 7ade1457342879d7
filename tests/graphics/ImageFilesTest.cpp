// Raw .bmp pixels in, list pictures out as JPEG files read back by an
// independent decoder.
#include "ListTestUtil.h"

#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "graphics/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The size stays at -1 until a header is read, and rgb stays empty unless the whole picture
// arrived, so a failed decoding can't pass for a picture.
struct Decoded {
    int width = -1;
    int height = -1;
    std::vector<uint8_t> rgb;
};

// The picture as djpeg decodes it (binary PPM).
Decoded DecodeWithDjpeg(const std::string& file)
{
    Decoded decoded;
    const std::string command = "djpeg -pnm '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return decoded;
    int maximum = 0;
    // If djpeg can't run or rejects the file, the pipe still opens but yields no header, and the
    // scan fails here. A grey picture would start with P5 and fail as well.
    if (std::fscanf(pipe, "P6 %d %d %d", &decoded.width, &decoded.height, &maximum) == 3 && maximum == 255) {
        // One whitespace byte separates the maximum from the pixels. Left unread, it would shift
        // every channel by one.
        std::fgetc(pipe);
        decoded.rgb.resize(size_t(decoded.width) * size_t(decoded.height) * 3);
        if (std::fread(decoded.rgb.data(), 1, decoded.rgb.size(), pipe) != decoded.rgb.size())
            decoded.rgb.clear();
    }
    pclose(pipe);
    return decoded;
}

// Builds an 8-bit file without a palette, and its rows are not padded to four bytes. The headers
// end at byte 54, so the default offset of 64 leaves a gap of ten zero bytes that a reader must
// skip by using the stored offset. The offset must be at least 29, or the writes below leave the
// buffer.
Bytes BmpBytes(int32_t width, int32_t height, const Bytes& pixels, int32_t offset = 64)
{
    Bytes bytes(size_t(offset), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLE32(&bytes[2], int32_t(offset + pixels.size()));
    PutLE32(&bytes[10], offset);
    PutLE32(&bytes[14], 40);
    PutLE32(&bytes[18], width);
    PutLE32(&bytes[22], height);
    bytes[26] = 1;
    bytes[28] = 8;
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

} // namespace

TEST(JpegFiles, PicturesAreWrittenForAnIndependentDecoder)
{
    TempDir folder;
    CImageListWriter writer("jpeg_data", "jpeg_index", 0, false);
    const std::vector<uint16_t> orange(37 * 23, uint16_t(31 << 11 | 32 << 5 | 4));
    SpritePtr sprite(CreateSprite16(orange.data(), 37, 23));
    writer.AddSprite(sprite.get());
    const std::vector<uint16_t> tile(64 * 64, uint16_t(4 << 11 | 63 << 5 | 10));
    writer.AddTile(tile.data());
    // Image 2 is a 32-bit sprite, kept for the refusal checked at the end.
    const std::vector<uint32_t> pixels32(8 * 8, 0xFF102030);
    TSprite* sprite32 = ConvertBitmapToSprite32(pixels32.data(), 8, 8);
    writer.AddSprite32(sprite32);
    FreeSprite(&sprite32);
    // The list is closed before the manager opens the same files.
    writer.Close();
    CImageManager manager("jpeg_data", "jpeg_index", 1, 0u, 0u, 0);
    // SaveImageAsJpeg takes no manager and finds its images through this global. It is cleared at
    // the end because the manager is a local of this test.
    g_ImageManager = &manager;
    ASSERT_TRUE(GameMakeFolder("capture"));

    // The expected colours are the 5-6-5 channels shifted up to eight bits: the sprite's 31, 32
    // and 4 become 248, 128 and 32.
    struct Case {
        const char* name;
        int image;
        int width, height;
        int red, green, blue;
    } cases[] = {
        {"a sprite", 0, 37, 23, 248, 128, 32},
        {"a raw tile", 1, 64, 64, 32, 252, 80},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SaveImageAsJpeg(c.image, 0, "capture\\shot.jpg")) << c.name;
        const Decoded decoded = DecodeWithDjpeg(MapGamePath("capture\\shot.jpg"));
        EXPECT_EQ(decoded.width, c.width) << c.name;
        EXPECT_EQ(decoded.height, c.height) << c.name;
        ASSERT_FALSE(decoded.rgb.empty()) << c.name;
        // One colour all over: the decoded middle pixel is close to it.
        const size_t middle = (size_t(c.height / 2) * size_t(c.width) + size_t(c.width / 2)) * 3;
        // JPEG is lossy, hence the margin of 6.
        EXPECT_NEAR(decoded.rgb[middle], c.red, 6) << c.name;
        EXPECT_NEAR(decoded.rgb[middle + 1], c.green, 6) << c.name;
        EXPECT_NEAR(decoded.rgb[middle + 2], c.blue, 6) << c.name;
        // The picture was released again.
        EXPECT_EQ(manager.GetCache(0)->Entry(c.image)->references, 0) << c.name;
    }
    // Without this removal the file of the last good case would still be there, and the check that
    // a refused image leaves no file would fail.
    GameRemove("capture\\shot.jpg");
    EXPECT_FALSE(SaveImageAsJpeg(2, 0, "capture\\shot.jpg"));
    EXPECT_FALSE(GameFileExists("capture\\shot.jpg"));
    EXPECT_FALSE(SaveImageAsJpeg(0, 0, "no\\such\\folder\\shot.jpg"));
    g_ImageManager = nullptr;
}

TEST(BmpFiles, PixelBytesAreReadAsTheyStand)
{
    TempDir folder;
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    // "Too few pixels" needs 9 bytes and has 6. The huge size has 2^40 pixels, a product that
    // wraps to 0 in 32 bits, so it also guards the size arithmetic.
    struct Case {
        const char* name;
        Bytes file;
        bool read;
    } cases[] = {
        {"three by two", BmpBytes(3, 2, pixels), true},
        {"pixels right behind the headers", BmpBytes(3, 2, pixels, 54), true},
        {"no width", BmpBytes(0, 2, pixels), false},
        {"a negative height", BmpBytes(3, -2, pixels), false},
        {"too few pixels", BmpBytes(3, 3, pixels), false},
        {"a huge size", BmpBytes(1 << 20, 1 << 20, pixels), false},
        {"cut in the headers", Bytes(20, 'B'), false},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("picture.bmp", c.file);
        int width = 0;
        int height = 0;
        // The file was written in lower case, so the name has to be found whatever its case. The
        // returned pixels belong to the caller, who frees them with MemFree.
        uint8_t* read = OpenBmpFile("PICTURE.BMP", &width, &height);
        EXPECT_EQ(read != nullptr, c.read) << c.name;
        if (read) {
            EXPECT_EQ(width, 3) << c.name;
            EXPECT_EQ(height, 2) << c.name;
            EXPECT_EQ(Bytes(read, read + 6), pixels) << c.name;
            MemFree(read);
        }
    }
    int width = 0;
    int height = 0;
    EXPECT_EQ(OpenBmpFile("missing.bmp", &width, &height), nullptr);
}
