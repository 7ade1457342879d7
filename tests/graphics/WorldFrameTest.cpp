// A world frame through the headless render library: sprites ordered by the
// sorter, a light and the shroud, written as a PNG by the library and
// compared with the golden picture.
#include "GoldenPng.h"
#include "graphics/LightLibrary.h"
#include "graphics/ShroudMap.h"
#include "graphics/Sprite.h"
#include "SpriteTestUtil.h"
#include "graphics/SpriteSorter.h"
#include "platform/render/headless/PngFrame.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

// A filled disc of the colour in a square of the size.
SpritePtr Disc(int size, uint16_t colour)
{
    std::vector<uint16_t> pixels(size_t(size * size), 0);
    const int r = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x - r) * (x - r) + (y - r) * (y - r) <= r * r)
                pixels[size_t(y * size + x)] = colour;
    return SpritePtr(CreateSprite16(pixels.data(), size, size));
}

class WorldFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv(kHeadlessFramesVariable, m_dir.Path().c_str(), 1);
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(640, 480, false), 1);
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    void TearDown() override { unsetenv(kHeadlessFramesVariable); }

    TempDir m_dir;
    RenderSession m_session;
};

TEST_F(WorldFrameTest, SortedSpritesLightAndShroudMatchTheGoldenPicture)
{
    WriteTextFile("light.lib", "begin normal name \"Lamp\" color ( 0.6 , 0.5 , 0.2 ) radius ( 30 , 140 ) "
                               "end normal\n");
    CLightLibrary lights;
    lights.Read("light.lib");

    // The view's top-left corner at map (6400, 19200): grid column 100, row 300.
    const int32_t viewX = 6400, viewY = 19200;
    uint8_t* grid = ShroudGrid();
    ASSERT_NE(grid, nullptr);
    for (int32_t row = 300; row < 309; ++row)
        for (int32_t column = 100; column < 111; ++column)
            grid[column + row * kShroudColumns] = column >= 108 ? 15 : row >= 306 ? 8 : 0;

    // Three discs: the red one lies furthest back, the blue one in front,
    // though they are added front first.
    const SpritePtr red = Disc(160, 0xF800), green = Disc(160, 0x07E0), blue = Disc(160, 0x001F);
    const struct {
        const TSprite* sprite;
        int32_t x, y, boxY;
    } placed[] = {{blue.get(), 260, 200, 40}, {green.get(), 200, 150, 20}, {red.get(), 140, 100, 0}};
    std::deque<CSortSprite> nodes;
    CSpriteSorter sorter;
    sorter.m_scrollX = viewX;
    sorter.m_scrollY = viewY;

    DllVorskedStartFrame(0);
    g_VorskedRenderer->SetViewPosition(viewX, viewY);
    // A grey floor behind everything.
    g_VorskedRenderer->FillBox(0, 0, 1000000, 640, 480, 64, 64, 64);
    for (const auto& p : placed) {
        CSortSprite& node = nodes.emplace_back();
        node.m_ownSprite = const_cast<TSprite*>(p.sprite);
        node.m_x = p.x;
        node.m_y = p.y;
        node.m_x0 = p.x;
        node.m_y0 = p.y;
        node.m_x1 = p.x + 160;
        node.m_y1 = p.y + 160;
        node.m_sortFlags = kSortOwnBox;
        node.m_ownY0 = p.boxY;
        node.m_ownY1 = p.boxY + 20;
        node.m_ownA1 = 100;
        node.m_ownH = 50;
        sorter.Add(&node);
    }
    sorter.sortspr();
    // The lamp 40 world units right of the view centre, 60 deep (30 up on screen).
    lights.EmitLight(lights.FindLight("Lamp"), 40, 0, 60, 0);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();

    // Spot checks that say what the picture shows.
    const std::vector<uint16_t> screen = ReadScreen();
    auto at = [&](int x, int y) { return screen[size_t(y * 640 + x)]; };
    const uint16_t floor = 0x4208;
    EXPECT_EQ(at(170, 140), 0xF800); // red where only red lies
    EXPECT_EQ(at(300, 330), 0x001F); // blue in front of green, away from the lamp
    EXPECT_EQ(at(20, 20), floor);
    EXPECT_GT(at(390, 210) >> 11, floor >> 11); // the lamp lights the floor
    EXPECT_EQ(at(639, 100), 0);                 // fully shrouded
    EXPECT_LT(at(20, 470) >> 5 & 63, floor >> 5 & 63); // half shrouded
    EXPECT_GT(at(20, 470) >> 5 & 63, 0);

    const std::string made = m_dir.Path() + "/frame000000.png";
    const RgbPicture picture = ReadPng(made);
    ASSERT_EQ(picture.width, 640u);
    ASSERT_EQ(picture.height, 480u);
    const RgbPicture golden = ReadPng(GoldenPath("world_frame.png", made));
    ASSERT_FALSE(golden.rgb.empty()) << "no golden picture; run with KEL_UPDATE_GOLDEN=1 to write it";
    EXPECT_TRUE(picture.rgb == golden.rgb) << "the frame differs from tests/graphics/golden/world_frame.png";
}

} // namespace
