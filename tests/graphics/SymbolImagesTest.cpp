/*
 * Checks that symbol tree nodes holding sprites survive a save and load byte for byte, and that
 * freeing a tree reports its sprites to the texture side. The fixture installs the image hooks and
 * a recording release callback first. Its tests then build m_tree, pass it through tree.bin into
 * m_loaded, and compare the sprites or read g_released. The last test works without the fixture
 * and uses the real renderer, freeing a node between queueing its sprite and drawing the frame.
 */
#include "core/SymbolTable.h"
#include "graphics/Sprite.h"
#include "graphics/SymbolImages.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<const void*> g_released;

// Calls with a flag other than 1 are ignored, so g_released holds just the pictures reported with
// flag 1, in call order.
void RecordSymbolRelease(const void* picture, int flag)
{
    if (flag == 1)
        g_released.push_back(picture);
}

// Zero pixels are invisible, so the rows have spans of different start and length: two pixels from
// column 1, then one from column 2. The colour must not be 0.
TSprite* SmallSprite(uint16_t colour)
{
    const uint16_t pixels[6] = {0, colour, colour, 0, 0, colour};
    return CreateSprite16(pixels, 3, 2);
}

class SymbolImagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallSymbolImageHooks();
        g_released.clear();
        m_previous = SetSpriteTextureRelease(RecordSymbolRelease);
    }
    void TearDown() override
    {
        // Both trees go while the recorder is still installed; restoring m_previous first would
        // send these test sprites to the earlier callback.
        SymFreeTree(&m_tree);
        SymFreeTree(&m_loaded);
        SetSpriteTextureRelease(m_previous);
    }
    // The node keeps the bare pointer, and the tests release such a sprite through SymFreeTree
    // alone.
    TSymbol* AddImage(const char* name, TSprite* sprite)
    {
        TSymbol* node = SymInsert(name, &m_tree);
        node->type = kSymImage;
        node->value.image = sprite;
        return node;
    }
    bool SaveAndLoad()
    {
        FILE* file = std::fopen("tree.bin", "wb");
        bool saved = SymSave(m_tree, file) == 1;
        // Closing flushes the buffered bytes, so the file is complete before it is opened again
        // for reading.
        std::fclose(file);
        file = std::fopen("tree.bin", "rb");
        bool loaded = SymLoad(&m_loaded, file) == 1;
        std::fclose(file);
        return saved && loaded;
    }
    TempDir dir;
    CHookSnapshot m_hooks;
    TSymbol* m_tree = nullptr;
    TSymbol* m_loaded = nullptr;
    SpriteTextureRelease m_previous = nullptr;
};

} // namespace

TEST_F(SymbolImagesTest, ImageNodesKeepTheirSprite)
{
    TSprite* plain = SmallSprite(0xF800);
    AddImage("Flame", plain);
    TSprite* members[2] = {SmallSprite(0x07E0), SmallSprite(0x001F)};
    TSprite* container = FlattenSpriteContainer(members, 2);
    // The members are freed before the container is used, so it must hold its own copies of them.
    FreeSprite(&members[0]);
    FreeSprite(&members[1]);
    AddImage("Frames", container);
    ASSERT_TRUE(SaveAndLoad());

    // The lookups use another case than the inserted names, "flame" for "Flame" and "FRAMES" for
    // "Frames".
    TSymbol* flame = SymFind("flame", m_loaded);
    ASSERT_NE(flame, nullptr);
    ASSERT_EQ(flame->type, kSymImage);
    auto* loaded = static_cast<TSprite*>(flame->value.image);
    ASSERT_EQ(loaded->size, plain->size);
    EXPECT_EQ(std::memcmp(loaded, plain, size_t(plain->size)), 0);

    auto* frames = static_cast<TSprite*>(SymFind("FRAMES", m_loaded)->value.image);
    ASSERT_TRUE(IsSpriteContainer(frames));
    ASSERT_EQ(SpriteContainerCount(frames), 2);
    EXPECT_EQ(SpriteBlockSize(frames), SpriteBlockSize(container));
    EXPECT_EQ(std::memcmp(frames, container, SpriteBlockSize(container)), 0);
}

TEST_F(SymbolImagesTest, FreeingReleasesTheTextureFirst)
{
    TSprite* sprite = SmallSprite(0xFFFF);
    AddImage("picture", sprite);
    SymFreeTree(&m_tree);
    // The sprite pointer is dangling here and is compared by value, never dereferenced.
    EXPECT_EQ(g_released, std::vector<const void*>{sprite});
}

TEST_F(SymbolImagesTest, AnImageOfAnotherSizeThanAnnouncedIsRefused)
{
    AddImage("picture", SmallSprite(0x1234));
    FILE* file = std::fopen("tree.bin", "wb");
    ASSERT_EQ(SymSave(m_tree, file), 1);
    std::fclose(file);
    std::vector<unsigned char> bytes = ReadBinaryFile("tree.bin");
    // name length, "picture", id, type, pointer slot: the size follows.
    const size_t sizeAt = 4 + 7 + 12;
    // The size starts at offset 4 + 7 + 12 = 23, and lowering its first byte by 2 makes it
    // disagree with the sprite data that follows.
    bytes[sizeAt] = uint8_t(bytes[sizeAt] - 2);
    WriteBinaryFile("tree.bin", bytes);
    file = std::fopen("tree.bin", "rb");
    EXPECT_EQ(SymLoad(&m_loaded, file), 0);
    std::fclose(file);
    EXPECT_EQ(m_loaded, nullptr);
}

TEST(SymbolImagesRenderTest, AFreedImageNodeLeavesTheTextureCache)
{
    CHookSnapshot hooks;
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    InstallSymbolImageHooks();
    const uint16_t pixels[4] = {0xF800, 0xF800, 0xF800, 0xF800};
    TSymbol* tree = nullptr;
    TSymbol* node = SymInsert("red", &tree);
    node->type = kSymImage;
    node->value.image = CreateSprite16(pixels, 2, 2);

    DllVorskedStartFrame(1);
    g_VorskedRenderer->DrawSprite(static_cast<TSprite*>(node->value.image), 4, 4, 0, 0, 0, 0, 0);
    // Freed before the frame is drawn: the queued sprite must be dropped.
    SymFreeTree(&tree);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    // All four sprite pixels are 0xF800, so a 0 here shows that the queued sprite was not drawn.
    EXPECT_EQ(*g_VorskedSurface->PixelAddress(4, 4), 0);
}
