// A sorted projectile picture in the world view: where it lands on screen,
// when it is left out, its roof cover and its depth box against an agent's.
#include "world/WorldTestSupport.h"

#include "core/Hook.h"
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "graphics/SpriteSorter.h"
#include "spells/Projectile.h"
#include "spells/ProjectileSprite.h"
#include "world/TileRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

// The arrow: one 8 × 8 picture of image list 14 whose point 0 (4, 4) is the
// projectile's point; its box stands on the picture's bottom edge.
constexpr int32_t kArrowImages = 14;
constexpr int32_t kArrowAnimations = 2;
// The one roofed tile. Tiles are 64 units wide, so it covers map points 640 to 703 on both axes.
constexpr int32_t kRoofColumn = 10, kRoofRow = 10;

class ProjectileSortTest : public WorldTest {
protected:
    // Builds a world with a single roofed tile and an animation of one picture with its box, then
    // points the globals at the managers. Sprites are given no manager when constructed, so a test
    // can make one only after this has run.
    void SetUp() override
    {
        WorldTest::SetUp();
        TileMap tiles;
        TileRecord roof = Tile({});
        roof.flags = kTileInside;
        tiles[{kRoofColumn, kRoofRow}] = roof;
        StartManagers();
        WriteWorld(kWorldFile, tiles);
        OpenWorld();
        m_world->CenterOn(8 * 64, 8 * 64);
        uint16_t pixels[64];
        std::fill(std::begin(pixels), std::end(pixels), uint16_t(0x1234));
        TSprite* sprite = CreateSprite16(pixels, 8, 8);
        // The points are x and y pairs; only point 0 is given, and the pairs of -1 leave the
        // others unset.
        int16_t points[12] = {4, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        arrow = m_animations->AddGeneratedAnimation(&sprite, 1, nullptr, nullptr, kArrowAnimations, kArrowImages,
                                                    nullptr, nullptr, points);
        FreeSprite(&sprite);
        // The box must land at index 0 of the image list, because the list's only picture is
        // number 0.
        ASSERT_EQ(m_cubes->AppendListCube(MakeCubeRecord(0, 8, 8, 8, 8), kArrowImages), 0);
        g_World = m_world.get();
        g_AnimationManager = m_animations.get();
        g_CubeManager = m_cubes.get();
        g_SpriteSorter = &sorter;
        InstallSorterCubes();
    }
    // The globals are cleared before the base class tears down, so none of them still points at a
    // manager while that happens.
    void TearDown() override
    {
        g_SpriteSorter = nullptr;
        g_CubeManager = nullptr;
        g_AnimationManager = nullptr;
        g_World = nullptr;
        WorldTest::TearDown();
    }

    // Draws the sprite at the map point and height; the node it added, or
    // null.
    const CSortSprite* DrawAt(CProjectileSprite& sprite, int32_t mx, int32_t my, int32_t h)
    {
        // Draw reports nothing back, so a picture left out is recognised by an unchanged node
        // count. A node that was added is the last one.
        const int32_t before = sorter.Count();
        int32_t x = mx, y = my, z = h;
        MapToWorld(x, y, z);
        sprite.Draw(owner, float(x), float(y), float(z));
        return sorter.Count() > before ? sorter.Node(sorter.Count() - 1) : nullptr;
    }

    CHookSnapshot hooks;
    CSpriteSorter sorter;
    CProjectile owner;
    int32_t arrow = -1;
};

TEST_F(ProjectileSortTest, APictureIsPlacedByItsPointAndHeightAndLeftOutOffScreen)
{
    CProjectileImage image(arrow, kArrowAnimations, 0);
    ASSERT_GE(image.Cube(), 0);
    // The view's corner is (512, 512); the screen 640 × 480.
    struct Case {
        const char* what;
        int32_t mx, my, h;
        bool added;
        int32_t covered;
    };
    // The left edge on screen is mx - 4 - 512. At 1155 that is 639, the last column, and 1156
    // gives 640, which is out. At 508 the edge is -8 and the 8 wide picture ends exactly at 0,
    // which still counts, while 507 does not. A height of 200 puts the top at 600 - 4 - 512 - 200
    // = -116.
    const Case cases[] = {
        {"in the open", 600, 600, 20, true, 0},
        {"last column on screen", 1155, 600, 0, true, 0},
        {"past the right edge", 1156, 600, 0, false, 0},
        {"first column on screen", 508, 600, 0, true, 0},
        {"past the left edge", 507, 600, 0, false, 0},
        {"lifted above the top edge", 600, 600, 200, false, 0},
        {"under the roof", kRoofColumn * 64 + 10, kRoofRow * 64 + 50, 30, true, 1},
    };
    for (const Case& c : cases) {
        const CSortSprite* node = DrawAt(image, c.mx, c.my, c.h);
        ASSERT_EQ(node != nullptr, c.added) << c.what;
        if (!node)
            continue;
        EXPECT_EQ(node->m_x, c.mx - 4 - 512) << c.what;
        EXPECT_EQ(node->m_y, c.my - 4 - 512 - c.h) << c.what;
        EXPECT_EQ(node->m_renderValue1, c.h) << c.what;
        EXPECT_EQ(node->m_renderValue4, c.covered) << c.what;
        EXPECT_EQ(node->m_sortFlags & kSortDrawFlag4, kSortDrawFlag4) << c.what;
        EXPECT_EQ(node->m_cubeIndex, uint32_t(image.Cube())) << c.what;
        // The box stands under the picture, relative to the view.
        const TLiveCube& cube = m_cubes->Cube(image.Cube());
        // At map point (600, 600) the picture's left edge is 84 and the box's x is 88, half the
        // width further in. Its y comes from the bottom edge on the ground, 92 - 4 = 88. The
        // height is left out of y and goes into z alone, otherwise a high arrow would sort as if
        // it were farther away.
        EXPECT_EQ(cube.x, c.mx - 4 - 512 + 4) << c.what;
        EXPECT_EQ(cube.y, c.my - 4 - 512 + 8 - 4) << c.what;
        EXPECT_EQ(cube.z, c.h) << c.what;
        // Its corners in world coordinates, for the renderer.
        int32_t near[3] = {c.mx - 4, c.my - 4 + 8, c.h};
        // The near left corner at the picture's bottom edge, converted in place, so index 1 now
        // holds the height and index 2 the depth into the world.
        MapToWorld(near[0], near[1], near[2]);
        EXPECT_EQ(node->m_world1[0], near[0]) << c.what;
        EXPECT_EQ(node->m_world1[2], near[2]) << c.what;
        EXPECT_EQ(node->m_world2[1], c.h + 8) << c.what;
        sorter.sortspr();
    }
}

TEST_F(ProjectileSortTest, ASpriteThatSkipsTheCoverTestIsNeverCovered)
{
    // Both sprites are drawn at the same spot under the roof and differ in the flag. The second
    // shows that the roof does cover this point, without which the first result would prove
    // nothing.
    CProjectileAnimSprite open(arrow, kArrowAnimations, kSpriteNotCovered, 0, false, 5);
    CProjectileAnimSprite tested(arrow, kArrowAnimations, 0, 0, false, 6);
    const int32_t mx = kRoofColumn * 64 + 10, my = kRoofRow * 64 + 50;
    const CSortSprite* node = DrawAt(open, mx, my, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_renderValue4, 0);
    node = DrawAt(tested, mx, my, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_renderValue4, 1);
    // Both sprites are alive here, so sharing a box would let one move the other's.
    EXPECT_NE(open.Cube(), tested.Cube()) << "a cube each";
    sorter.sortspr();
}

// An agent's node whose box stands on view row 100 to 116: an arrow whose
// box lies nearer the viewer is drawn in front of it (a smaller depth), one
// farther away behind it.
TEST_F(ProjectileSortTest, TheDepthBoxOrdersAnArrowAgainstAnAgent)
{
    const int32_t agentCube = m_cubes->AddCube(kBlock, 0);
    TLiveCube& live = m_cubes->Cube(agentCube);
    live.x = 200;
    live.y = 100;
    live.z = 0;
    struct Case {
        int32_t my;
        bool inFront;
    };
    // The arrow's box lies at view row my - 4 - 512 + 8 - 4. For 640 that is 128, nearer than the
    // agent's 100 to 116, and for 590 it is 78, behind it.
    for (const Case& c : {Case{640, true}, Case{590, false}}) {
        CProjectileImage image(arrow, kArrowAnimations, 0);
        const CSortSprite* node = DrawAt(image, 700, c.my, 10);
        ASSERT_NE(node, nullptr);
        CSortSprite agent;
        // The agent gets the arrow's own picture and place on screen, so the two overlap
        // completely and only their boxes can decide the order.
        agent.m_image = node->m_image;
        agent.m_x = node->m_x;
        agent.m_y = node->m_y;
        agent.m_cubeIndex = uint32_t(agentCube);
        agent.m_pickKind = kPickAgent;
        // The sorter works on the caller's node and writes the depth into it, so the local must
        // outlive sortspr.
        sorter.Add(&agent);
        sorter.sortspr();
        EXPECT_EQ(node->m_depth < agent.m_depth, c.inFront) << c.my;
    }
}

TEST_F(ProjectileSortTest, ASpriteFreesItsCubeAndALoadedOneTakesANewOne)
{
    int32_t cube = -1;
    {
        // The inner block ends the sprite's life, so that the flag of its box can be read again
        // afterwards through the index kept outside.
        CProjectileDirectionalSprite sprite(arrow, kArrowAnimations, 1, 0, 0.0f);
        cube = sprite.Cube();
        ASSERT_GE(cube, 0);
        EXPECT_TRUE(m_cubes->Cube(cube).flags & kCubeInUse);
        EXPECT_EQ(m_cubes->Cube(cube).extent, 8) << "shaped as the first frame's box";
    }
    EXPECT_FALSE(m_cubes->Cube(cube).flags & kCubeInUse);
    CProjectilePhasedSprite phased(-1, kArrowAnimations, arrow, kArrowAnimations, -1, kArrowAnimations, 0, 0, 0, 0,
                                   0, 0);
    EXPECT_GE(phased.Cube(), 0) << "the loop animation's box";
    // The arrow is now in the third pair, and the second, which the box is taken from, is empty.
    // The sprite then has no box at all and reports -1.
    CProjectilePhasedSprite none(-1, kArrowAnimations, -1, kArrowAnimations, arrow, kArrowAnimations, 0, 0, 0, 0, 0,
                                 0);
    EXPECT_EQ(none.Cube(), -1) << "no loop animation, no box";

    // This sprite stays alive while its copy is loaded. Its box is therefore still in use, and a
    // loaded sprite that merely took over a saved index would end up sharing it.
    CProjectileImage saved(arrow, kArrowAnimations, 0);
    FILE* file = std::fopen("arrow.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    saved.Save(stream);
    std::fclose(file);
    file = std::fopen("arrow.bin", "rb");
    stream.SetFile(file);
    const std::unique_ptr<CProjectileSprite> loaded = ReadProjectileSprite(stream);
    std::fclose(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_GE(loaded->Cube(), 0);
    EXPECT_NE(loaded->Cube(), saved.Cube());
}

} // namespace
