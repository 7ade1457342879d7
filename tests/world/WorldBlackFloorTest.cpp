// The black floor: the view position handed to the renderer and one black
// box per 64 × 64 step of the screen.
#include "WorldTestSupport.h"

#include "graphics/RecordingRenderer.h"

#include <climits>
#include <utility>
#include <vector>

namespace {

class BlackFloorTest : public WorldTest {
protected:
    void TearDown() override
    {
        // The cases change these two globals, so they go back to 640 × 480 here, which also runs
        // after a failed ASSERT.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        WorldTest::TearDown();
    }
};

} // namespace

TEST_F(BlackFloorTest, OneBlackBoxPerStepFromTheOffsetsRemainder)
{
    CWorld& world = OpenWorld();
    world.CenterOn(64 * 20 + 5, 64 * 30 + 7);
    ASSERT_EQ(world.ViewOriginX(), 1280);
    ASSERT_EQ(world.ViewOriginY(), 1920);
    // firstX and firstY are minus the offset's remainder by 64, taken as a value from 0 to 63 for
    // negative offsets too. For x = -10 the remainder is 54, so the first box starts at -54; a
    // plain % would give -10 and a start at 10, leaving a gap on the left. From -54 the eleventh
    // box starts at 586, still inside 640, hence 11 columns.
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        int32_t x, y;
        int32_t firstX, firstY;
        int columns, rows;
    } cases[] = {
        {"no offset", 640, 480, 0, 0, 0, 0, 10, 8},
        {"whole blocks of offset", 640, 480, 64, 128, 0, 0, 10, 8},
        {"part blocks", 640, 480, 70, 10, -6, -10, 11, 8},
        {"a negative offset still covers the left and top", 640, 480, -10, -70, -54, -58, 11, 9},
        {"a small screen", 100, 50, 1, 1, -1, -1, 2, 1},
    };
    for (const Case& c : cases) {
        g_ScreenWidth = c.screenWidth;
        g_ScreenHeight = c.screenHeight;
        RecordingRenderer renderer;
        world.DrawBlackFloor(c.x, c.y);
        EXPECT_EQ(renderer.viewPositions, (std::vector<std::pair<int32_t, int32_t>>{{1280 + c.x, 1920 + c.y}}))
            << c.name;
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column)
                expected.push_back({c.firstX + 64 * column, c.firstY + 64 * row});
        std::vector<std::pair<int32_t, int32_t>> drawn;
        for (const FilledBox& box : renderer.filledBoxes) {
            drawn.push_back({box.x, box.y});
            EXPECT_EQ((std::vector<int32_t>{box.width, box.height, box.red, box.green, box.blue, box.depth}),
                      (std::vector<int32_t>{64, 64, 0, 0, 0, INT32_MAX}))
                << c.name;
        }
        // The vectors are compared in order, so the boxes must come row by row, each row from the
        // left.
        EXPECT_EQ(drawn, expected) << c.name;
    }
}

TEST_F(BlackFloorTest, NothingWithoutARenderer)
{
    CWorld& world = OpenWorld();
    // The pointer is global, so it is put back after the call. The test passes if the call returns
    // at all.
    VorskedRenderer* previous = g_VorskedRenderer;
    g_VorskedRenderer = nullptr;
    world.DrawBlackFloor(3, 4);
    g_VorskedRenderer = previous;
    SUCCEED();
}
