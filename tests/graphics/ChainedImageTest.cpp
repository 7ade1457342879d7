// Chained images: cutting into tiles, emitting to the sorter, the file block;
// and the relative-mouse wrapper.
#include "graphics/ChainedImage.h"

#include "RecordingRenderer.h"
#include "SpriteTestUtil.h"
#include "graphics/ImageManager.h"
#include "graphics/MouseDevice.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteSorter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// 100 x 70 with pixel (x, y) = x + 100 y + 1, except a transparent block
// over columns 64-99 of rows 0-63 when `hole` is set.
SpritePtr Picture(bool hole)
{
    // Values run from 1 at (0, 0) to 99 + 6900 + 1 = 7000 at (99, 69). Outside the hole no pixel
    // is 0, so 0 can stand for transparent and a value alone tells which place in the picture it
    // came from.
    std::vector<uint16_t> pixels(100 * 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[size_t(y * 100 + x)] = hole && x >= 64 && y < 64 ? 0 : uint16_t(x + 100 * y + 1);
    return SpritePtr(CreateSprite16(pixels.data(), 100, 70));
}

// Unpacks a sprite by blitting it into a zeroed buffer of exactly its own size, so pixels the blit
// leaves out read as 0 and two sprites can be compared as plain vectors.
std::vector<uint16_t> Pixels(const TSprite* sprite)
{
    std::vector<uint16_t> pixels(size_t(sprite->width) * size_t(sprite->height), 0);
    BlitSprite16(pixels.data(), sprite, sprite->width, sprite->height, 0, 0, 0);
    return pixels;
}

class ChainedImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The emit test's off-screen positions, such as x = 641, are chosen for this screen size.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    // The picture cut into 64 x 64 tiles and written to "roof.bin".
    static bool WriteRoof(const TSprite* picture, CChainedImage& image)
    {
        image.CutIntoPieces(picture, 64, 64);
        FILE* file = std::fopen("roof.bin", "wb");
        const bool written = file && image.Write(file);
        // The close stands before `written` in the chain, so the file is closed even when Write
        // failed. A failed close counts as a failed write because buffered bytes may not have
        // reached the disk.
        return file && std::fclose(file) == 0 && written;
    }
    TempDir m_dir;
};

TEST_F(ChainedImageTest, CutIntoTilesOfTheGrid)
{
    SpritePtr picture = Picture(false);
    CChainedImage image;
    // Read before the cut. The pieces are expected to take firstId, firstId + 1 and so on, so
    // asking for the next id must not use one up.
    const int32_t firstId = CChainedImage::NextCacheId();
    EXPECT_GE(firstId, kChainedCacheIdBase);
    image.CutIntoPieces(picture.get(), 64, 64);
    EXPECT_EQ(image.m_width, 100);
    EXPECT_EQ(image.m_height, 70);
    ASSERT_EQ(image.m_pieceCount, 4);
    struct Tile {
        int32_t x, y, width, height;
    };
    // Tiles go row by row. The last column and row keep only what is left of the picture: 100 - 64
    // = 36 wide and 70 - 64 = 6 high.
    const Tile tiles[] = {{0, 0, 64, 64}, {64, 0, 36, 64}, {0, 64, 64, 6}, {64, 64, 36, 6}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TChainedPiece* piece = image.m_pieces[i];
        EXPECT_EQ(piece->x, tiles[i].x);
        EXPECT_EQ(piece->y, tiles[i].y);
        EXPECT_EQ(piece->sprite->width, tiles[i].width);
        EXPECT_EQ(piece->sprite->height, tiles[i].height);
        EXPECT_EQ(piece->image->width, tiles[i].width);
        EXPECT_EQ(piece->image->height, tiles[i].height);
        // This compares pointers: the image record refers to the piece's own sprite, not to a copy
        // of it.
        EXPECT_EQ(piece->image->data, piece->sprite);
        EXPECT_EQ(piece->image->flags, 1);
        EXPECT_EQ(piece->image->box[2], tiles[i].width);
        EXPECT_EQ(piece->image->box[3], tiles[i].height);
        EXPECT_EQ(piece->cacheId, firstId + i);
        const std::vector<uint16_t> pixels = Pixels(piece->sprite);
        // First and last pixel prove that the tile was taken from the right place. For the fourth
        // tile they are 64 + 6400 + 1 = 6465 and 99 + 6900 + 1 = 7000.
        EXPECT_EQ(pixels[0], tiles[i].x + 100 * tiles[i].y + 1);
        EXPECT_EQ(pixels.back(), tiles[i].x + tiles[i].width - 1 + 100 * (tiles[i].y + tiles[i].height - 1) + 1);
    }

    // A transparent tile gets no piece.
    SpritePtr holed = Picture(true);
    // The same object is cut again, so the count of 3 also shows that the four earlier pieces were
    // replaced and not added to. With the tile at (64, 0) gone, index 1 is now the tile at (0,
    // 64).
    image.CutIntoPieces(holed.get(), 64, 64);
    ASSERT_EQ(image.m_pieceCount, 3);
    EXPECT_EQ(image.m_pieces[1]->x, 0);
    EXPECT_EQ(image.m_pieces[1]->y, 64);
}

TEST_F(ChainedImageTest, EmitChainsTheVisibleTilesToOneNode)
{
    SpritePtr picture = Picture(false);
    CChainedImageList roof;
    roof.Append()->CutIntoPieces(picture.get(), 64, 64);

    // The head gets distinctive values so that the checks below can tell that they were copied to
    // the chained node.
    CSortSprite head;
    head.m_opacity = 128;
    head.m_effectFlags = 4;
    head.m_sortFlags = kSortOwnBox;
    head.m_renderValue1 = 9;
    // Off screen: nothing, and the head keeps no image.
    EXPECT_EQ(roof.EmitAll(-200, 0, &head), 0);
    EXPECT_EQ(roof.EmitAll(641, 0, &head), 0);
    EXPECT_EQ(head.m_image, nullptr);
    // Only the bottom row of tiles lies on screen.
    EXPECT_EQ(roof.EmitAll(10, -65, &head), 2);
    const CChainedImage& image = *roof.m_images[0];
    EXPECT_EQ(head.m_image, image.m_pieces[2]->image);
    EXPECT_EQ(head.m_x, 10);
    EXPECT_EQ(head.m_y, -1);
    EXPECT_EQ(head.m_cacheId, image.m_pieces[2]->cacheId);
    // The first visible tile goes into the caller's head and the next one into a further node
    // behind it, at x = 10 + 64 = 74.
    const CSortSprite* chained = head.m_next;
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(chained->m_image, image.m_pieces[3]->image);
    EXPECT_EQ(chained->m_x, 74);
    EXPECT_EQ(chained->m_opacity, 128);
    EXPECT_EQ(chained->m_effectFlags, 4);
    EXPECT_EQ(chained->m_renderValue1, 9);
    // The chained node keeps the head's flags and adds the two that tie it to the head's depth.
    EXPECT_EQ(chained->m_sortFlags, kSortOwnBox | kSortSameDepth | kSortChainFront);
    EXPECT_EQ(chained->m_next, nullptr);

    // Drawn through the sorter: the chained tile takes the head's depth.
    RecordingRenderer renderer;
    CSpriteSorter sorter;
    // Only the head is added; the second draw has to come from following m_next.
    sorter.Add(&head);
    sorter.sortspr();
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].depth, 48);
    EXPECT_EQ(renderer.draws[1].depth, 48);
    EXPECT_EQ(renderer.draws[1].sprite, image.m_pieces[3]->sprite);
}

TEST_F(ChainedImageTest, WriteAndReadGiveTheSamePiecesWithNewCacheIds)
{
    SpritePtr picture = Picture(true);
    CChainedImage image;
    ASSERT_TRUE(WriteRoof(picture.get(), image));

    CChainedImage read;
    FILE* file = std::fopen("roof.bin", "rb");
    // Read returns the number of pieces, and 0 for a block it refuses.
    EXPECT_EQ(read.Read(file), 3);
    std::fclose(file);
    EXPECT_EQ(read.m_width, 100);
    EXPECT_EQ(read.m_height, 70);
    ASSERT_EQ(read.m_pieceCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.m_pieces[i]->x, image.m_pieces[i]->x);
        EXPECT_EQ(read.m_pieces[i]->y, image.m_pieces[i]->y);
        EXPECT_EQ(Pixels(read.m_pieces[i]->sprite), Pixels(image.m_pieces[i]->sprite));
        // Piece 2 has the highest id of the written image. The block holds no ids, so reading has
        // to hand out later ones.
        EXPECT_GT(read.m_pieces[i]->cacheId, image.m_pieces[2]->cacheId);
    }

    // The block as laid out: count, two zeros, width, height, then x, y and
    // the sprite of each piece.
    const Bytes bytes = ReadBinaryFile("roof.bin");
    EXPECT_EQ(Int32At(bytes, 0), 3);
    EXPECT_EQ(Int32At(bytes, 4), 0);
    EXPECT_EQ(Int32At(bytes, 8), 0);
    EXPECT_EQ(Int32At(bytes, 12), 100);
    EXPECT_EQ(Int32At(bytes, 16), 70);
    EXPECT_EQ(Int32At(bytes, 20), 0);
    EXPECT_EQ(Int32At(bytes, 24), 0);
    EXPECT_EQ(Int32At(bytes, 28), image.m_pieces[0]->sprite->size);
}

TEST_F(ChainedImageTest, DamagedBlocksAreRefused)
{
    SpritePtr picture = Picture(false);
    CChainedImage image;
    ASSERT_TRUE(WriteRoof(picture.get(), image));
    const Bytes good = ReadBinaryFile("roof.bin");

    // One 32-bit value is overwritten at byte `at`, then the block is optionally shortened.
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
        size_t cut; // bytes kept, 0 = all
    };
    // Offset 0 is the count, 12 the width and 28 the first sprite's size. The last two rows write
    // the true count of 4, so only the cut damages them; 12 bytes end just before the width.
    const Case cases[] = {
        {"negative count", 0, -1, 0},
        {"count larger than the file holds", 0, 0x10000000, 0},
        {"one piece more than written", 0, 5, 0},
        {"negative width", 12, -100, 0},
        {"sprite size past the file", 28, 0x7FFFFFF0, 0},
        {"file cut inside a piece", 0, 4, good.size() - 10},
        {"file cut inside the header", 0, 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        PutInt32(bytes, c.at, c.value);
        if (c.cut)
            bytes.resize(c.cut);
        WriteBinaryFile("bad.bin", bytes);
        CChainedImage read;
        // The image is filled first, so the zero count and width below show that a refused read
        // also drops the old contents.
        read.CutIntoPieces(picture.get(), 64, 64);
        FILE* file = std::fopen("bad.bin", "rb");
        EXPECT_EQ(read.Read(file), 0);
        std::fclose(file);
        EXPECT_EQ(read.m_pieceCount, 0);
        EXPECT_EQ(read.m_width, 0);
    }
}

class FakeMouse final : public CRelativeMouse {
public:
    // Only an unscripted call raises the counter; a result queued in acquireResults is returned
    // without being counted.
    int32_t Acquire() override { return acquireResults.empty() ? ++acquired, 0 : Next(acquireResults); }
    int32_t Unacquire() override { return ++released, 0; }
    int32_t GetState(uint8_t* state) override
    {
        // The state is filled in even when the result is an error, so a reader that ignores the
        // result would be noticed.
        std::memcpy(state, m_state, 16);
        return Next(readResults);
    }
    // Takes results in the order they were queued; an empty queue means success, 0.
    static int32_t Next(std::vector<int32_t>& results)
    {
        if (results.empty())
            return 0;
        int32_t result = results.front();
        results.erase(results.begin());
        return result;
    }

    // Little-endian motion x = 5 and y = 0xFFFFFFFD = -3, then four zero bytes, then the buttons
    // from byte 12.
    uint8_t m_state[16] = {5, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x00, 0x81, 0};
    std::vector<int32_t> readResults, acquireResults;
    int acquired = 0, released = 0;
};

TEST(MouseDevice, WithoutADeviceNothingChanges)
{
    CMouseDevice mouse;
    EXPECT_EQ(mouse.Create(nullptr, nullptr), 0);
    EXPECT_EQ(mouse.m_device, nullptr);
    mouse.m_active = 1;
    EXPECT_EQ(mouse.SetAcquired(), 1);
    EXPECT_EQ(mouse.ReadState(), 0);
    EXPECT_EQ(mouse.m_x, 0);
    EXPECT_EQ(mouse.m_y, 0);
    EXPECT_EQ(mouse.m_button0, 0);
    // Release has to cope with a null device too.
    mouse.Release();
}

TEST(MouseDevice, ADeviceMovesTwiceItsMotion)
{
    CMouseDevice mouse;
    auto* device = new FakeMouse;
    mouse.m_device = device;
    // Two lost reads lead to two Acquire calls, and the third read succeeds. Motion is doubled, 5
    // to 10 and -3 to -6, and of a button byte only the top bit stays, so 0x81 gives 0x80.
    device->readResults = {kInputLost, kInputLost, 0};
    EXPECT_EQ(mouse.ReadState(), 0);
    EXPECT_EQ(device->acquired, 2);
    EXPECT_EQ(mouse.m_x, 10);
    EXPECT_EQ(mouse.m_y, -6);
    EXPECT_EQ(mouse.m_button0, 0x80);
    EXPECT_EQ(mouse.m_button1, 0);
    EXPECT_EQ(mouse.m_button2, 0x80);
    device->readResults = {kInputLost};
    // When acquiring again fails, ReadState gives up and returns that error.
    device->acquireResults = {-5};
    EXPECT_EQ(mouse.ReadState(), -5);
    // An error other than kInputLost is returned as it is, and the position stays that of the last
    // good read.
    device->readResults = {-7};
    EXPECT_EQ(mouse.ReadState(), -7);
    EXPECT_EQ(mouse.m_x, 10);
    mouse.m_active = 0;
    EXPECT_EQ(mouse.SetAcquired(), 0);
    // Checked before Release, since the test does not delete the fake and must not use it after
    // handing it back.
    EXPECT_EQ(device->released, 1);
    mouse.Release();
    EXPECT_EQ(mouse.m_device, nullptr);
}

} // namespace
