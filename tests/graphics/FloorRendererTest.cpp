// The floor pass of the render library: raw tiles are made sprites once and
// kept while their pixels stay; a released tile's sprite lasts to the next
// floor, as the frame may still draw it.
#include "RecordingRenderer.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A tile with transparent holes, so its sprite has several spans a row.
std::vector<uint16_t> FloorTestPixels(uint16_t seed)
{
    std::vector<uint16_t> pixels(size_t(kRawTileSide * kRawTileSide));
    // Each seventh pixel, from index 3 on, is 0, a hole; the others wrap to 16 bits. With seed 5,
    // index 0 gives 5, index 3 gives 0 and index 4 gives 5 + 148 = 153.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 7 == 3) ? 0 : uint16_t(seed + i * 37);
    return pixels;
}

// The record borrows the vector's storage, so it holds only while the vector lives and keeps its
// buffer. The flags stay zero, which marks the data as raw pixels and not as a finished sprite.
TImageRecord FloorTestTile(std::vector<uint16_t>& pixels)
{
    TImageRecord tile{};
    tile.width = kRawTileSide;
    tile.height = kRawTileSide;
    tile.data = pixels.data();
    return tile;
}

// Compares content, not addresses. A null on either side counts as different, and the sizes are
// compared first so that memcmp stays inside both blocks.
bool SameSprite(const TSprite* a, const TSprite* b)
{
    return a && b && SpriteBlockSize(a) == SpriteBlockSize(b) && std::memcmp(a, b, SpriteBlockSize(a)) == 0;
}

TEST(FloorRendererTest, ARawTileBecomesOneSpriteKeptFromFrameToFrame)
{
    RecordingRenderer renderer;
    std::vector<uint16_t> pixels = FloorTestPixels(5);
    const TImageRecord tile = FloorTestTile(pixels);
    // Built straight from the same pixels, as a reference for the floor's own sprite; the test
    // owns it and frees it at the end.
    TSprite* expected = CreateSprite16(pixels.data(), kRawTileSide, kRawTileSide);
    {
        CVorskedFloorRenderer floor;
        for (int frame = 0; frame < 3; ++frame) {
            floor.BeginFloor(0, 0);
            floor.DrawTile(0, 0, &tile, nullptr, nullptr, 1, 0, 0, 0, 0);
            // The same record goes in through the second tile slot, so the sprite has to be found
            // by its pixels and not by the slot it came in.
            floor.DrawTile(64, 0, nullptr, &tile, nullptr, 1, 0, 0, 0, 0);
        }
        EXPECT_EQ(floor.TileSpriteCount(), 1u);
        // The recorder adds up over frames: 3 frames of 2 tiles make 6 draws, though one sprite
        // serves them all.
        ASSERT_EQ(renderer.plainDraws.size(), 6u);
        for (const PlainDraw& draw : renderer.plainDraws) {
            EXPECT_EQ(draw.sprite, renderer.plainDraws[0].sprite);
            EXPECT_EQ(draw.depth, 0x7FFF);
        }
        // Read while the floor renderer still lives, since the recorded pointer is to a sprite
        // that it owns.
        EXPECT_TRUE(SameSprite(renderer.plainDraws[0].sprite, expected));
        // Draw 1 is the second call of the first frame, the one placed at x 64.
        EXPECT_EQ(renderer.plainDraws[1].x, 64);
    }
    FreeSprite(&expected);
}

TEST(FloorRendererTest, AReleasedTileIsMadeAgainAndItsOldSpriteLastsTheFrame)
{
    RecordingRenderer renderer;
    std::vector<uint16_t> pixels = FloorTestPixels(9);
    const TImageRecord tile = FloorTestTile(pixels);
    TSprite* expected = CreateSprite16(pixels.data(), kRawTileSide, kRawTileSide);
    {
        CVorskedFloorRenderer floor;
        floor.BeginFloor(0, 0);
        floor.DrawTile(0, 0, &tile, nullptr, nullptr, 1, 0, 0, 0, 0);
        // The release names the pixel address, not the sprite. The count drops to 0 at once, while
        // the sprite itself stays readable for the draw already recorded.
        ReleaseSpriteTexture(pixels.data(), 0);
        EXPECT_EQ(floor.TileSpriteCount(), 0u);
        // Still whole: the frame is not rendered yet.
        ASSERT_EQ(renderer.plainDraws.size(), 1u);
        EXPECT_TRUE(SameSprite(renderer.plainDraws[0].sprite, expected));

        // The pixels are rewritten: the next floor shows the new ones.
        pixels = FloorTestPixels(200);
        // The assignment above hands the vector a new buffer, so the old record's data pointer is
        // stale and a fresh record is needed.
        const TImageRecord rewritten = FloorTestTile(pixels);
        TSprite* now = CreateSprite16(pixels.data(), kRawTileSide, kRawTileSide);
        // From here the first frame's sprite may be gone, so the checks below read draw 1 and
        // leave draw 0 alone.
        floor.BeginFloor(0, 0);
        floor.DrawTile(0, 0, &rewritten, nullptr, nullptr, 1, 0, 0, 0, 0);
        ASSERT_EQ(renderer.plainDraws.size(), 2u);
        EXPECT_TRUE(SameSprite(renderer.plainDraws[1].sprite, now));
        EXPECT_EQ(floor.TileSpriteCount(), 1u);
        FreeSprite(&now);
    }
    // With no floor renderer left, a release reaches none.
    ReleaseSpriteTexture(pixels.data(), 1);
    FreeSprite(&expected);
}

// Global because the release hook is a plain function that gets no context to store its calls in.
std::vector<const void*> g_floorTestReleased;
void RecordFloorTestRelease(const void* picture, int)
{
    g_floorTestReleased.push_back(picture);
}

// The render library may still hold draws of the frame when the renderer
// goes: it is told of every sprite before it is freed.
TEST(FloorRendererTest, ARendererGoneReleasesItsSpritesToTheRenderLibrary)
{
    RecordingRenderer renderer;
    std::vector<uint16_t> kept = FloorTestPixels(11);
    std::vector<uint16_t> released = FloorTestPixels(77);
    const TImageRecord keptTile = FloorTestTile(kept);
    const TImageRecord releasedTile = FloorTestTile(released);
    // The list outlives a single test, so it is emptied before the hook starts to record.
    g_floorTestReleased.clear();
    const SpriteTextureRelease previous = SetSpriteTextureRelease(RecordFloorTestRelease);
    {
        CVorskedFloorRenderer floor;
        floor.BeginFloor(0, 0);
        floor.DrawTile(0, 0, &keptTile, nullptr, nullptr, 1, 0, 0, 0, 0);
        floor.DrawTile(64, 0, &releasedTile, nullptr, nullptr, 1, 0, 0, 0, 0);
        // This call puts the pixel address in the list as its first entry. The size of 1 checked
        // next shows that the sprite made from those pixels is not yet reported.
        ReleaseSpriteTexture(released.data(), 1);
        ASSERT_EQ(g_floorTestReleased.size(), 1u);
    }
    // The hook is put back only after the block has destroyed the floor renderer, so the releases
    // from its destructor are recorded too.
    SetSpriteTextureRelease(previous);
    ASSERT_EQ(renderer.plainDraws.size(), 2u);
    std::vector<const void*> drawn{renderer.plainDraws[0].sprite, renderer.plainDraws[1].sprite};
    // Entry 0 is the pixel address from the test's own release, so it is left out. What remains
    // must be the kept sprite and the one whose tile was released.
    std::vector<const void*> freed(g_floorTestReleased.begin() + 1, g_floorTestReleased.end());
    // Sprites may be freed in another order than they were drawn, so both lists are sorted first.
    // The pointers are compared but not followed, as the sprites are gone.
    std::sort(drawn.begin(), drawn.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, drawn);
}

// With kImageIsSprite set, data points to a finished sprite. The draw must carry that very pointer
// and the count stay 0, because nothing is converted or kept; the test still owns the sprite and
// frees it after the renderer.
TEST(FloorRendererTest, ASpriteTileIsDrawnAsItIs)
{
    RecordingRenderer renderer;
    std::vector<uint16_t> pixels = FloorTestPixels(3);
    TSprite* sprite = CreateSprite16(pixels.data(), kRawTileSide, kRawTileSide);
    TImageRecord tile{};
    tile.width = kRawTileSide;
    tile.height = kRawTileSide;
    tile.data = sprite;
    tile.flags = kImageIsSprite;
    {
        CVorskedFloorRenderer floor;
        floor.BeginFloor(0, 0);
        floor.DrawTile(0, 0, &tile, nullptr, nullptr, 1, 0, 0, 0, 0);
        EXPECT_EQ(floor.TileSpriteCount(), 0u);
        ASSERT_EQ(renderer.plainDraws.size(), 1u);
        EXPECT_EQ(renderer.plainDraws[0].sprite, sprite);
    }
    FreeSprite(&sprite);
}

} // namespace
