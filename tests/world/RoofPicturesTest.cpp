// Roof pictures in tiles, split roofs drawn as pieces, and the binary roof
// and picture files.
#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"
#include "world/RoofManager.h"
#include "world/WorldView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int32_t kList = 3;
constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 130;

// A 200 x 130 picture: 4 x 3 tiles, the top-left one transparent when asked.
TSprite* MakePicture(bool transparentCorner)
{
    std::vector<uint16_t> pixels(size_t(kWidth * kHeight));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels[size_t(y * kWidth + x)] =
                transparentCorner && x < kRoofTileSize && y < kRoofTileSize ? 0 : uint16_t(0x1000 + x + y);
    return CreateSprite16(pixels.data(), kWidth, kHeight);
}

std::unique_ptr<CRoof> MakePictureRoof(int32_t image, int32_t x, int32_t y, int32_t map = 0)
{
    auto roof = std::make_unique<CRoof>();
    roof->image = image;
    roof->list = kList;
    roof->x = x;
    roof->y = y;
    roof->height = 10;
    roof->map = map;
    roof->width = kWidth;
    roof->heightPixels = kHeight;
    return roof;
}

int32_t ChainLength(const CSortSprite& head)
{
    int32_t length = head.m_image ? 1 : 0;
    for (const CSortSprite* node = head.m_next; node; node = node->m_next)
        ++length;
    return length;
}

class RoofPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = WorldViewSettings();
        m_screen[0] = g_ScreenWidth;
        m_screen[1] = g_ScreenHeight;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        WorldViewSettings().screenWidth = 640;
        WorldViewSettings().screenHeight = 480;
        m_corner = m_images.AddImage(MakePicture(true), kList, nullptr, -1);
        m_full = m_images.AddImage(MakePicture(false), kList, nullptr, -1);
    }
    void TearDown() override
    {
        WorldViewSettings() = m_saved;
        g_ScreenWidth = m_screen[0];
        g_ScreenHeight = m_screen[1];
    }

    // Shown outside, drawn once.
    void DrawOnce(CRoofManager& roofs)
    {
        roofs.UpdateFade(1);
        roofs.Update(0, 0);
    }

    TempDir m_folder;
    TWorldViewSettings m_saved;
    int m_screen[2] = {};
    CImageManager m_images{nullptr, nullptr, 4, 0, 0xF, 0};
    int32_t m_corner = -1, m_full = -1;
};

TEST_F(RoofPicturesTest, PicturesAreCutIntoSharedTiles)
{
    CRoofImageCache cache;
    CRoofImage* picture = cache.Get(&m_images, m_corner, kList);
    // 4 x 3 tiles less the transparent one; the last column is 8 wide.
    ASSERT_EQ(picture->tiles.m_pieceCount, 11);
    EXPECT_EQ(picture->tiles.m_width, kWidth);
    EXPECT_EQ(picture->tiles.m_pieces[0]->x, 64);
    EXPECT_EQ(picture->tiles.m_pieces[2]->sprite->width, 8);
    EXPECT_EQ(picture->tiles.m_pieces[10]->sprite->height, 2);
    EXPECT_EQ(cache.Get(&m_images, m_corner, kList), picture);
    EXPECT_EQ(picture->users, 2);
    EXPECT_EQ(picture->slot, 0);
    picture->Release();
    EXPECT_EQ(picture->tiles.m_pieceCount, 11);
    picture->Release();
    EXPECT_EQ(picture->tiles.m_pieceCount, 0) << "the tiles go with the last user";
    const FatalResult result = CatchFatal([&] { picture->Release(); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Attempt to deallocate roof image but that's not possible");
    // Taken again, it is cut again; without an image manager it stays empty.
    EXPECT_EQ(cache.Get(&m_images, m_corner, kList)->tiles.m_pieceCount, 11);
    CRoofImage* other = cache.Get(nullptr, 7, kList);
    EXPECT_EQ(other->tiles.m_pieceCount, 0);
    EXPECT_EQ(other->slot, 1);
    EXPECT_EQ(cache.Users(7, kList), 1);
}

TEST_F(RoofPicturesTest, AWholeRoofGoesToTheSorterAsOneNode)
{
    CSpriteSorter sorter;
    CRoofManager roofs;
    roofs.SetSources(&m_images, &sorter);
    auto roof = MakePictureRoof(m_corner, 100, 50);
    roof->offsetX = 3;
    roof->offsetY = 4;
    roofs.AddRoof(std::move(roof));
    DrawOnce(roofs);
    const CRoof& drawn = roofs.Roof(0);
    ASSERT_EQ(sorter.Count(), 1);
    const CSortSprite& node = *sorter.Node(0);
    EXPECT_EQ(&node, &drawn.sprite);
    EXPECT_EQ(ChainLength(node), 11);
    EXPECT_EQ(drawn.lastEmitted, 11);
    EXPECT_EQ(node.m_sortFlags, 0x400000 | kSortOwnBox);
    // K1 = height + x + y + offsets, K2 = height + y + offset y.
    EXPECT_EQ(node.m_ownA0, 10 + 100 + 50 + 4 + 3);
    EXPECT_EQ(node.m_ownA1, node.m_ownA0 + 2);
    EXPECT_EQ(node.m_ownY0, 10 + 50 + 4);
    EXPECT_EQ(node.m_ownY1, node.m_ownY0);
    EXPECT_EQ(node.m_ownZ, 10);
    EXPECT_EQ(node.m_x1 - node.m_x0, kWidth);
    EXPECT_EQ(roofs.Pictures().Users(m_corner, kList), 1);

    // Partly off screen only the tiles on screen are handed on.
    roofs.Update(230, 0);
    EXPECT_EQ(roofs.Roof(0).lastEmitted, 6) << "the last two columns";

    // An undrawn roof gives its picture back after 160 clock counts.
    roofs.SetClock(kRoofPictureAge);
    roofs.Update(5000, 5000);
    EXPECT_EQ(roofs.Pictures().Users(m_corner, kList), 1);
    roofs.SetClock(kRoofPictureAge + 1);
    roofs.Update(5000, 5000);
    EXPECT_EQ(roofs.Pictures().Users(m_corner, kList), 0);
    EXPECT_EQ(roofs.Roof(0).held, nullptr);
}

TEST_F(RoofPicturesTest, RoofsSharingAPictureKeepTheirOwnTiles)
{
    CSpriteSorter sorter;
    CRoofManager roofs;
    roofs.SetSources(&m_images, &sorter);
    roofs.AddRoof(MakePictureRoof(m_corner, 0, 0));
    roofs.AddRoof(MakePictureRoof(m_corner, 300, 200));
    DrawOnce(roofs);
    EXPECT_EQ(roofs.Pictures().Users(m_corner, kList), 2);
    ASSERT_EQ(sorter.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const CSortSprite& head = roofs.Roof(i).sprite;
        EXPECT_EQ(ChainLength(head), 11);
        const int32_t left = i == 0 ? 0 : 300;
        for (const CSortSprite* node = &head; node; node = node->m_next)
            EXPECT_TRUE(node->m_x >= left && node->m_x < left + kWidth) << "roof " << i << " at " << node->m_x;
    }
}

TEST_F(RoofPicturesTest, FadeLevelsOutOfRangeStayWithinTheAlphas)
{
    CRoofManager roofs;
    roofs.AddRoof(MakePictureRoof(m_corner, 0, 0));
    roofs.Roof(0).fade = 40;
    DrawOnce(roofs);
    EXPECT_EQ(roofs.Roof(0).lastAlpha, 0);
    roofs.Roof(0).fade = -40;
    roofs.Update(0, 0);
    EXPECT_EQ(roofs.Roof(0).lastAlpha, 255);
}

TEST(RoofSplitsTest, TilesBelongToTheirPieces)
{
    CRoofSplits splits;
    splits.AddDiagonalSplit(192);
    splits.AddDiagonalSplit(64);
    splits.AddRowSplit(64);
    EXPECT_EQ(splits.diagonalStarts, (std::vector<int32_t>{64, 192}));
    struct Case {
        int32_t tx, ty, piece;
    };
    // Pieces (i, j) are numbered i x (row starts + 1) + j.
    const Case cases[] = {
        {0, 0, -1},    // above the first row start
        {128, 0, -1},  // likewise
        {0, 64, 0},    // diagonal 64
        {64, 64, 0},   // diagonal 128
        {128, 64, 2},  // diagonal 192 starts the second piece
        {192, 128, 2}, // the last piece reaches the edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(splits.PieceOf(c.tx, c.ty), c.piece) << c.tx << "," << c.ty;
    // Along one list alone.
    CRoofSplits rows;
    rows.AddRowSplit(64);
    EXPECT_EQ(rows.PieceOf(500, 0), -1);
    EXPECT_EQ(rows.PieceOf(0, 64), 0);
    EXPECT_EQ(rows.PieceOf(999, 200), 0);
    CRoofSplits diagonals;
    diagonals.AddDiagonalSplit(0);
    diagonals.AddDiagonalSplit(100);
    EXPECT_EQ(diagonals.PieceOf(64, 64), 1 * 1 + 0);
    EXPECT_EQ(diagonals.PieceOf(0, 64), 0);
    diagonals.EnsurePieces();
    EXPECT_EQ(diagonals.PieceCount(), 3 * 1);
}

TEST_F(RoofPicturesTest, ASplitRoofIsDrawnAsPieces)
{
    CSpriteSorter sorter;
    CRoofManager roofs;
    roofs.SetSources(&m_images, &sorter);
    auto roof = MakePictureRoof(m_full, 100, 50);
    // Offsets are ignored once a roof has splits.
    roof->offsetX = 3;
    roof->offsetY = 4;
    roof->splits.AddDiagonalSplit(64);
    roof->splits.AddDiagonalSplit(192);
    roof->splits.AddRowSplit(64);
    roofs.AddRoof(std::move(roof));
    roofs.SetEditorModule(kRoofEditorModule);
    const int32_t commands = g_DrawCommandList.Count();
    DrawOnce(roofs);
    CRoof& drawn = roofs.Roof(0);
    EXPECT_EQ(drawn.lastEmitted, 2);
    ASSERT_EQ(sorter.Count(), 2);
    EXPECT_EQ(drawn.splits.PieceCount(), 3 * 2);
    const int32_t k1 = 10 + 100 + 50, k2 = 10 + 50;
    struct Case {
        int32_t piece, tiles, a0, y0;
    };
    // The top row lies before the first row start; piece (0, 0) holds three
    // tiles and moves by the next diagonal start, piece (1, 0) five, moving
    // by the picture's width + height; both move by its height in rows.
    const Case cases[] = {{0, 3, k1 + 192, k2 + kHeight}, {2, 5, k1 + kWidth + kHeight, k2 + kHeight}};
    for (int32_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        const CSortSprite& node = *sorter.Node(i);
        EXPECT_EQ(&node, &drawn.splits.Piece(c.piece));
        EXPECT_EQ(ChainLength(node), c.tiles);
        EXPECT_EQ(node.m_sortFlags, 0x400000 | kSortOwnBox | kSortSameDepth);
        EXPECT_EQ(node.m_ownA0, c.a0);
        EXPECT_EQ(node.m_ownA1, c.a0 + 2);
        EXPECT_EQ(node.m_ownY0, c.y0);
        EXPECT_EQ(node.m_ownY1, c.y0);
        EXPECT_EQ(node.m_opacity, drawn.lastAlpha);
    }
    // The roof editor marks the two pieces' corners.
    ASSERT_EQ(g_DrawCommandList.Count(), commands + 2);
    const TDrawCommand& marker = g_DrawCommandList.At(commands + 1);
    EXPECT_EQ(marker.kind, kDrawRect);
    EXPECT_EQ(marker.values[0], 100 + 192 - 64);
    EXPECT_EQ(marker.values[1], 50 + 64);
    EXPECT_EQ(marker.values[3] - marker.values[1], kRoofMarkerSize);
    EXPECT_EQ(marker.values[4], kRoofMarkerColour);
    g_DrawCommandList.DrawAll();
}

TEST_F(RoofPicturesTest, BinaryFilesKeepRoofsAndTiles)
{
    std::filesystem::create_directories("static/imagelists");
    {
        CRoofManager roofs;
        roofs.SetSources(&m_images, nullptr);
        auto split = MakePictureRoof(m_corner, 100, 50);
        split->offsetX = -3;
        split->splits.AddDiagonalSplit(64);
        split->splits.AddDiagonalSplit(128);
        split->splits.AddRowSplit(5);
        roofs.AddRoof(std::move(split));
        auto other = MakePictureRoof(m_full, 4000, 60, 2);
        roofs.AddRoof(std::move(other));
        // The first roof holds its picture already, the second does not.
        DrawOnce(roofs);
        ASSERT_NE(roofs.Roof(0).held, nullptr);
        ASSERT_EQ(roofs.Roof(1).held, nullptr);
        // A picture the cache keeps without users is not written.
        roofs.Pictures().Get(nullptr, 9, 1)->Release();
        ASSERT_TRUE(roofs.SaveBinary(kRoofPictureFile, kRoofBinaryFile));
        // Only the roof that took its picture for the saving gave it back.
        EXPECT_EQ(roofs.Pictures().Users(m_corner, kList), 1);
        EXPECT_EQ(roofs.Pictures().Users(m_full, kList), 0);
    }
    CRoofManager roofs;
    roofs.LoadBinary(kRoofPictureFile, kRoofBinaryFile);
    ASSERT_EQ(roofs.RoofCount(), 2);
    const std::vector<TRoofPictureEntry>& index = roofs.Pictures().Index();
    ASSERT_EQ(index.size(), 3u);
    EXPECT_GT(index[0].offset, 0);
    EXPECT_EQ(index[0].image, m_corner);
    EXPECT_EQ(index[1].offset, -1);
    EXPECT_EQ(index[1].image, 9);
    EXPECT_GT(index[2].offset, index[0].offset);
    EXPECT_EQ(index[2].image, m_full);
    const CRoof& split = roofs.Roof(0);
    EXPECT_EQ(split.image, m_corner);
    EXPECT_EQ(split.list, kList);
    EXPECT_EQ(split.offsetX, -3);
    EXPECT_EQ(split.x, 100);
    EXPECT_EQ(split.y, 50);
    EXPECT_EQ(split.height, 10);
    EXPECT_EQ(split.width, kWidth);
    EXPECT_EQ(split.heightPixels, kHeight);
    EXPECT_EQ(split.splits.diagonalStarts, (std::vector<int32_t>{64, 128}));
    EXPECT_EQ(split.splits.rowStarts, (std::vector<int32_t>{5}));
    EXPECT_EQ(split.held, nullptr) << "a roof read from the file holds no picture";
    EXPECT_EQ(roofs.Roof(1).map, 2);
    EXPECT_EQ(roofs.CurrentCount(), 1);
    // The pictures come cut from the file, without an image manager.
    roofs.SetCurrentMap(2);
    roofs.Update(3900, 0);
    roofs.UpdateFade(1);
    roofs.Update(3900, 0);
    ASSERT_NE(roofs.Roof(1).held, nullptr);
    const CChainedImage& tiles = roofs.Roof(1).held->tiles;
    ASSERT_EQ(tiles.m_pieceCount, 12);
    EXPECT_EQ(tiles.m_width, kWidth);
    EXPECT_EQ(tiles.m_pieces[11]->x, 192);
    EXPECT_EQ(tiles.m_pieces[11]->y, 128);

    // A roof whose picture is not in the open file's index is fatal.
    roofs.AddRoof(MakePictureRoof(5, 3900, 0, 2));
    const FatalResult invalid = CatchFatal([&] { roofs.Update(3900, 0); });
    EXPECT_TRUE(invalid.raised);
    EXPECT_EQ(invalid.text, "Invalid roof found 5,3");
}

TEST_F(RoofPicturesTest, MissingAndDamagedBinaryFiles)
{
    std::filesystem::create_directories("static/imagelists");
    CRoofManager roofs;
    roofs.SetSources(&m_images, nullptr);
    roofs.AddRoof(MakePictureRoof(m_corner, 0, 0));
    const FatalResult unwritable = CatchFatal([&] { roofs.SaveBinary("none\\roofs.000", kRoofBinaryFile); });
    EXPECT_TRUE(unwritable.raised);
    EXPECT_EQ(unwritable.text, "Can't open none\\roofs.000");
    ASSERT_TRUE(roofs.SaveBinary(kRoofPictureFile, kRoofBinaryFile));

    // No picture file: no roofs.
    CRoofManager loaded;
    loaded.LoadBinary("static\\imagelists\\none.000", kRoofBinaryFile);
    EXPECT_EQ(loaded.RoofCount(), 0);
    EXPECT_FALSE(loaded.Pictures().HasFile());
    // No roof file: only the index.
    loaded.LoadBinary(kRoofPictureFile, "static\\imagelists\\none.dat");
    EXPECT_EQ(loaded.RoofCount(), 0);
    EXPECT_EQ(loaded.Pictures().Index().size(), 1u);

    // A roof file that claims more than it holds keeps the whole roofs; a
    // count of starts beyond the file ends the reading.
    struct Case {
        const char* name;
        std::vector<int32_t> words;
        int32_t roofs;
    };
    std::vector<int32_t> roof = {m_corner, kList, 0, 0, 0, 0, 0, 0, kWidth, kHeight, 1, 0, 64};
    std::vector<int32_t> twoPlusMore = {1000};
    twoPlusMore.insert(twoPlusMore.end(), roof.begin(), roof.end());
    twoPlusMore.insert(twoPlusMore.end(), roof.begin(), roof.end());
    std::vector<int32_t> hugeStarts = {2};
    hugeStarts.insert(hugeStarts.end(), roof.begin(), roof.end());
    hugeStarts.insert(hugeStarts.end(), {1, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0x40000000, 0});
    std::vector<int32_t> negative = {1, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1, -1, 0};
    const Case cases[] = {
        {"count beyond the file", twoPlusMore, 2},
        {"starts beyond the file", hugeStarts, 1},
        {"negative count of starts", negative, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        FILE* file = GameFopen(kRoofBinaryFile, "wb");
        ASSERT_NE(file, nullptr);
        for (int32_t word : c.words)
            WriteLE32(file, word);
        std::fclose(file);
        loaded.LoadBinary(kRoofPictureFile, kRoofBinaryFile);
        EXPECT_EQ(loaded.RoofCount(), c.roofs) << c.name;
    }

    // A picture index longer than its file is not used: the pictures then
    // come from the image manager.
    FILE* file = GameFopen(kRoofPictureFile, "wb");
    ASSERT_NE(file, nullptr);
    WriteLE32(file, 1000);
    std::fclose(file);
    loaded.LoadBinary(kRoofPictureFile, kRoofBinaryFile);
    EXPECT_FALSE(loaded.Pictures().HasFile());
    EXPECT_TRUE(loaded.Pictures().Index().empty());
}

} // namespace
