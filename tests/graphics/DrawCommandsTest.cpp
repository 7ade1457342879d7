// Coordinates, clipping, lines and circles on the render surface and in
// buffers, and the deferred command list.
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;

// Differs from the 0 that Clear writes, so drawn pixels can be told from untouched ones.
constexpr uint16_t kInk = 0xF81F;

// The headless library with a 640 × 480 screen.
class DrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: Clear writes through g_VorskedSurface, so the library and the screen
        // have to be set up first. A failed ASSERT here also keeps the test body from running.
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_NE(ApplyScreen(640, 480, false), 0);
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        Clear();
    }
    void TearDown() override
    {
        // The screen size is global and outlives the fixture, so it is put back for the tests that
        // follow.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }

    static void Clear()
    {
        uint16_t* pixels = g_VorskedSurface->Pixels();
        // The surface is treated as 480 rows of 640 pixels with no padding between them.
        std::fill(pixels, pixels + 640 * 480, uint16_t(0));
    }
    // Every pixel of the surface holding the colour.
    static Points Inked(uint16_t colour = kInk)
    {
        Points points;
        const std::vector<uint16_t> screen = ReadScreen();
        // The index turns back into a position: 6405 is x = 6405 % 640 = 5, y = 6405 / 640 = 10.
        // Being a set, the result says which pixels hold the colour but not in what order they
        // were drawn.
        for (size_t i = 0; i < screen.size(); ++i)
            if (screen[i] == colour)
                points.insert({int(i % 640), int(i / 640)});
        return points;
    }

    RenderSession m_session;
};

} // namespace

// Map x is x + z / 2, map y is 65536 - z / 2 and the third map value is the world y. For (100, 7,
// 40) that gives 120, 65516 and 7. Going back, z is twice the distance from 65536, which is why an
// odd z comes back even.
TEST(MapCoordinates, WorldAndMapPlaneConvertBothWays)
{
    struct Case {
        int32_t world[3];
        int32_t map[3];
        int32_t back[3];
    } cases[] = {
        {{100, 7, 40}, {120, 65516, 7}, {100, 7, 40}},
        {{100, 7, 41}, {120, 65516, 7}, {100, 7, 40}},   // an odd depth loses its half pixel
        {{100, 7, -41}, {80, 65556, 7}, {100, 7, -40}},  // halves truncate towards zero
        {{0, 0, 0}, {0, 65536, 0}, {0, 0, 0}},
        {{-5000, -30, 131072}, {60536, 0, -30}, {-5000, -30, 131072}},
    };
    for (const Case& c : cases) {
        int32_t x = c.world[0];
        int32_t y = c.world[1];
        int32_t z = c.world[2];
        // Both functions change their arguments in place, so MapToWorld below works on what
        // WorldToMap left here.
        WorldToMap(x, y, z);
        EXPECT_EQ((std::vector<int32_t>{x, y, z}), (std::vector<int32_t>{c.map[0], c.map[1], c.map[2]}))
            << c.world[0] << "," << c.world[1] << "," << c.world[2];
        MapToWorld(x, y, z);
        EXPECT_EQ((std::vector<int32_t>{x, y, z}), (std::vector<int32_t>{c.back[0], c.back[1], c.back[2]}))
            << c.world[0] << "," << c.world[1] << "," << c.world[2];
    }
}

// The clippers move the end points in place and return 1 if some of the line remains, 0 if nothing
// does. The direction of the line is kept, and the last pixels inside are 639 and 479, not 640 and
// 480.
TEST(LineClipping, ScreenAndRectangleCases)
{
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    struct Case {
        const char* name;
        int in[4];
        int result;
        int out[4];
    } screen[] = {
        {"crossing the left edge", {-10, 5, 10, 5}, 1, {0, 5, 10, 5}},
        {"crossing it the other way", {10, 5, -10, 5}, 1, {10, 5, 0, 5}},
        {"wholly left", {-10, 5, -1, 8}, 0, {}},
        {"wholly below", {5, 480, 600, 900}, 0, {}},
        {"inside", {1, 2, 638, 478}, 1, {1, 2, 638, 478}},
        {"through both sides", {-10, 100, 700, 100}, 1, {0, 100, 639, 100}},
        {"through top and bottom", {320, -50, 320, 600}, 1, {320, 0, 320, 479}},
        {"a diagonal into the corner", {-10, -10, 10, 10}, 1, {0, 0, 10, 10}},
        {"a point outside", {-1, -1, -1, -1}, 0, {}},
    };
    for (const Case& c : screen) {
        int x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        EXPECT_EQ(ClipLineToScreen(x1, y1, x2, y2), c.result) << c.name;
        // For a rejected line the coordinates are not compared, so callers should not rely on
        // them.
        if (c.result) {
            EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.out[0], c.out[1], c.out[2], c.out[3]}))
                << c.name;
        }
    }
    Case rect[] = {
        {"inside", {12, 12, 18, 18}, 1, {12, 12, 18, 18}},
        {"crossing the left side", {0, 15, 15, 15}, 1, {10, 15, 15, 15}},
        {"right and bottom are inclusive", {15, 15, 40, 40}, 1, {15, 15, 20, 20}},
        {"wholly above", {0, 0, 30, 5}, 0, {}},
    };
    for (const Case& c : rect) {
        int x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        // The limits are passed as low and high pairs, not as two corners; both axes run from 10
        // to 20, and 20 itself still belongs to the rectangle.
        EXPECT_EQ(ClipLineToRect(x1, y1, x2, y2, 10, 20, 10, 20), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.out[0], c.out[1], c.out[2], c.out[3]}))
                << c.name;
        }
    }
}

TEST(LineClipping, MapPlaneCoordinatesDoNotOverflow)
{
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    // Through the screen's centre at slope 0.7, from far beyond 65,536.
    int x1 = 320 - 100000, y1 = 240 - 70000, x2 = 320 + 100000, y2 = 240 + 70000;
    ASSERT_EQ(ClipLineToScreen(x1, y1, x2, y2), 1);
    // Each end must lie on the screen, on one of its edges and on the original line. At x = 0 the
    // exact y is 240 - 0.7 * 320 = 16; one pixel of tolerance leaves room for rounding.
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << x << "," << y;
        EXPECT_TRUE(x == 0 || x == 639 || y == 0 || y == 479) << x << "," << y;
        EXPECT_LE(std::abs((y - 240) - 0.7 * (x - 320)), 1.0) << x << "," << y;
    }
}

TEST_F(DrawTest, LinesRunInIncreasingOrderOfTheLongerAxis)
{
    // At a tie the line stays on the lower step: in the shallow case y is 0.5 at x = 1 and is
    // drawn as 0. The backward line must give the same pixels, which works only if the ends are
    // put in order first; stepping from (4, 2) with the same tie rule would give (3, 2) instead of
    // (3, 1).
    struct Case {
        const char* name;
        int line[4];
        Points pixels;
    } cases[] = {
        {"shallow", {0, 0, 4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"shallow, drawn backwards", {4, 2, 0, 0}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"steep", {0, 0, 2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {"one point", {7, 7, 7, 7}, {{7, 7}}},
        {"clipped at the left edge", {-10, 5, 2, 5}, {{0, 5}, {1, 5}, {2, 5}}},
        {"wholly off the screen", {-10, 5, -1, 5}, {}},
    };
    for (const Case& c : cases) {
        // The surface keeps its pixels between cases, so without this the earlier lines would be
        // counted again.
        Clear();
        DrawLineClipped(c.line[0], c.line[1], c.line[2], c.line[3], kInk);
        EXPECT_EQ(Inked(), c.pixels) << c.name;
    }
    Clear();
    // Only an outline is drawn: (0, 2) and (1, 2) stay empty. The left side at x = -2 is off the
    // screen and vanishes; it is not moved to column 0.
    DrawRectClipped(-2, 1, 2, 3, kInk);
    EXPECT_EQ(Inked(), (Points{{0, 1}, {1, 1}, {2, 1}, {2, 2}, {0, 3}, {1, 3}, {2, 3}}));
}

TEST_F(DrawTest, CirclesDrawOnlyTheirVisiblePoints)
{
    // A radius of zero or less draws nothing, and neither does the third circle, whose rightmost
    // point is at -50 + 20 = -30.
    DrawCircle(100, 100, 0, kInk);
    DrawCircle(100, 100, -3, kInk);
    DrawCircle(-50, 100, 20, kInk);
    EXPECT_TRUE(Inked().empty());

    DrawCircle(100, 100, 6, kInk);
    const Points whole = Inked();
    ASSERT_FALSE(whole.empty());
    for (auto [x, y] : whole) {
        // Mirroring about the centre 100 turns x into 200 - x, so a point at 106 needs its partner
        // at 94.
        EXPECT_TRUE(whole.count({200 - x, y}) && whole.count({x, 200 - y})) << "symmetric " << x << "," << y;
        const double distance = std::hypot(x - 100, y - 100);
        EXPECT_NEAR(distance, 6.0, 1.0) << x << "," << y;
    }
    // At the corner only the quarter on the screen is drawn.
    Clear();
    // Comparing the whole surface also catches points that wrap: x = -1 written without a check
    // would land in column 639 of the row above.
    DrawCircle(0, 0, 6, kInk);
    Points quarter;
    for (auto [x, y] : whole)
        if (x >= 100 && y >= 100)
            quarter.insert({x - 100, y - 100});
    // The expected points are the lower right quarter of the full circle, moved by -100 on both
    // axes to the new centre.
    EXPECT_EQ(Inked(), quarter);
}

TEST_F(DrawTest, CommandsAreDrawnOnceAndTheListKeepsItsMemory)
{
    CDrawCommandList list;
    // Drawing an empty list is allowed and allocates nothing.
    list.DrawAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);

    // Lines and rectangles hold two corners and then the colour. A circle holds its centre, radius
    // and colour, which leaves the fifth value unused.
    const int32_t line[5] = {0, 0, 4, 0, kInk};
    const int32_t rect[5] = {10, 10, 12, 12, kInk};
    const int32_t circle[5] = {50, 50, 2, kInk, 0};
    const int32_t unknown[5] = {0, 0, 0, 0, 0};
    list.Add(kDrawLine, line);
    list.Add(kDrawRect, rect);
    list.Add(kDrawCircle, circle);
    // A kind the list does not know is stored and counted like the others.
    list.Add(7, unknown);
    // 4 + 61 = 65 commands, one more than 64, so the list has to grow and the capacity reads 128.
    for (int i = 0; i < 61; ++i)
        list.Add(kDrawLine, line);
    EXPECT_EQ(list.Count(), 65);
    EXPECT_EQ(list.Capacity(), 128);
    EXPECT_EQ(list.At(2).values[2], 2);
    list.DrawAll();
    // Drawing resets the count but not the capacity, so the next frame can refill the list without
    // allocating.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 128);
    const Points drawn = Inked();
    EXPECT_TRUE(drawn.count({4, 0}));
    // The rectangle is an outline: (11, 10) lies on its top edge, while its middle (11, 11) stays
    // empty.
    EXPECT_TRUE(drawn.count({11, 10}) && !drawn.count({11, 11}));
    EXPECT_TRUE(drawn.count({52, 50}) && drawn.count({50, 48}));

    // The next frame draws only what was added after.
    Clear();
    // Both ends are the same point, so one pixel is expected. Commands left over from the first
    // round would show up beside it.
    const int32_t later[5] = {0, 9, 0, 9, kInk};
    list.Add(kDrawLine, later);
    list.DrawAll();
    EXPECT_EQ(Inked(), (Points{{0, 9}}));
}

TEST_F(DrawTest, CommandsHandedOverAsASpriteSortWithTheScene)
{
    const int32_t line[5] = {0, 0, 4, 0, kInk};
    const int32_t rect[5] = {10, 10, 12, 12, kInk};
    const int32_t circle[5] = {50, 50, 2, kInk, 0};
    const int32_t unknown[5] = {0, 0, 0, 0, 0};
    // Runs past both sides of the screen, so the clipped line has to reach columns 0 and 639.
    const int32_t black[5] = {-5, 100, 700, 100, 0};
    auto fill = [&](CDrawCommandList& list) {
        list.Add(kDrawLine, line);
        list.Add(kDrawRect, rect);
        list.Add(kDrawCircle, circle);
        list.Add(7, unknown);
    };
    // The picture holds what DrawAll draws on the surface.
    CDrawCommandList list;
    fill(list);
    list.DrawAll();
    const Points direct = Inked();
    ASSERT_FALSE(direct.empty());
    // DrawAll has emptied the list, so it is filled again for the second way of drawing. The
    // direct result was read from the surface beforehand.
    fill(list);
    std::vector<uint16_t> screen = DrawTestFrame(640, 480, [&] { list.SubmitAsSprite(g_VorskedRenderer, -1); });
    Points handed;
    for (size_t i = 0; i < screen.size(); ++i)
        if (screen[i] == kInk)
            handed.insert({int(i % 640), int(i / 640)});
    EXPECT_EQ(handed, direct);
    // Handing the list over uses it up, just as DrawAll does.
    EXPECT_EQ(list.Count(), 0);

    // Nearer submissions cover the lines, farther ones lie under them; a
    // line in colour 0 stays visible, clipped to the screen.
    struct Case {
        const char* name;
        int32_t boxDepth;
        uint16_t seen;
    } cases[] = {
        {"a window in front", -1000, 0x001F},
        {"the world behind", 0, 0x0001},
    };
    // The list goes in at depth -1, and smaller depths are nearer: the box at -1000 covers the
    // line, the one at 0 lies under it. The line, given colour 0, is expected on the screen as
    // 0x0001.
    for (const Case& c : cases) {
        list.Add(kDrawLine, black);
        screen = DrawTestFrame(640, 480, [&] {
            list.SubmitAsSprite(g_VorskedRenderer, -1);
            g_VorskedRenderer->FillBox(200, 90, c.boxDepth, 100, 20, 0, 0, 255);
        });
        // The box spans columns 200 to 299 and rows 90 to 109, so (250, 100) shows whichever lies
        // in front. Columns 0 and 639 are outside the box and show the line in both cases.
        EXPECT_EQ(screen[100 * 640 + 250], c.seen) << c.name;
        EXPECT_EQ(screen[100 * 640 + 0], 0x0001) << c.name;
        EXPECT_EQ(screen[100 * 640 + 639], 0x0001) << c.name;
    }

    // An empty list, or none to hand it to, shows nothing.
    screen = DrawTestFrame(640, 480, [&] { list.SubmitAsSprite(g_VorskedRenderer, -1); });
    EXPECT_NE(screen[100 * 640 + 250], 0x0001);
    list.Add(kDrawLine, black);
    // Without a renderer the commands are dropped and not kept, so the black line must not turn up
    // in the next frame.
    list.SubmitAsSprite(nullptr, -1);
    EXPECT_EQ(list.Count(), 0);
    screen = DrawTestFrame(640, 480, [&] { list.SubmitAsSprite(g_VorskedRenderer, -1); });
    EXPECT_NE(screen[100 * 640 + 250], 0x0001);
}

TEST(BufferLines, ClipToTheBufferAndKeepOutOfTheRowPadding)
{
    constexpr int kWidth = 10;
    constexpr int kHeight = 8;
    // Each row takes 12 entries, but only the first 10 belong to the picture; entries 10 and 11
    // are padding and must stay 0.
    constexpr int kPitch = 12;
    std::vector<uint16_t> buffer(kPitch * kHeight, 0);
    // Known values are set first, so that the check at the end can tell whether DrawLine16 put
    // them back.
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    // The diagonal from (-5, -5) enters at (0, 0) and leaves at (7, 7), because the 8 rows run out
    // before the 10 columns do.
    DrawLine16(-5, -5, 20, 20, kInk, buffer.data(), kWidth, kHeight, kPitch);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kPitch; ++x)
            EXPECT_EQ(buffer[size_t(y * kPitch + x)], x == y && x < kWidth ? kInk : 0) << x << "," << y;
    // The screen size the clipper borrowed is back.
    EXPECT_EQ(g_ScreenWidth, 640);
    EXPECT_EQ(g_ScreenHeight, 480);
}

TEST_F(DrawTest, CollisionBoxWireframe)
{
    CDrawCommandList& queue = g_DrawCommandList;
    // The queue is global and may hold commands from elsewhere. Drawing them marks the surface, so
    // Clear has to come after it.
    queue.DrawAll();
    Clear();
    // The first five values are x, y, width, height and depth. From (100, 100) the front face
    // starts at (110, 120), runs right to 140 and up to 80; the back face is moved by (10, -10).
    const TIsoBox box{10, 20, 30, 40, 20, 0, 1, 5};
    DrawIsoBox(box, 100, 100, kInk);
    // Read before the queue is drawn: these edges went straight to the surface, while the nine
    // lines checked below are still waiting.
    const Points drawn = Inked();
    // Front face corners, the back face moved by (d / 2, −d / 2).
    for (auto corner : {std::pair{110, 120}, std::pair{140, 120}, std::pair{140, 80}, std::pair{110, 80},
                        std::pair{120, 110}, std::pair{150, 70}})
        EXPECT_TRUE(drawn.count(corner)) << corner.first << "," << corner.second;
    // Shown direction and level: the front face, a mark and the bottom face.
    ASSERT_EQ(queue.Count(), 9);
    const TDrawCommand& mark = queue.At(4);
    // The mark is a horizontal line from (145, 95) to (165, 95) in colour 31.
    EXPECT_EQ((std::vector<int32_t>{mark.values[0], mark.values[1], mark.values[2], mark.values[3], mark.values[4]}),
              (std::vector<int32_t>{110 + 30 + 5, 120 - 20 - 5, 110 + 30 + 5 + 20, 120 - 20 - 5, 31}));
    const TDrawCommand& bottom = queue.At(5);
    // The bottom face starts 5 pixels below the front corner (110, 120), and its colour is the ink
    // shifted right by one, 0x7C0F.
    EXPECT_EQ((std::vector<int32_t>{bottom.values[0], bottom.values[1], bottom.values[4]}),
              (std::vector<int32_t>{110, 125, kInk >> 1}));
    queue.DrawAll();

    // Only the seventh value differs from the box above, 3 instead of 1, and that alone keeps the
    // queue empty.
    const TIsoBox hidden{10, 20, 30, 40, 20, 0, 3, 5};
    DrawIsoBox(hidden, 100, 100, kInk);
    EXPECT_EQ(queue.Count(), 0);

    // A quad is queued as four lines; the last one closes the shape from the fourth corner (0, 10)
    // back to the first.
    QueueQuad(0, 0, 10, 0, 10, 10, 0, 10, kInk);
    ASSERT_EQ(queue.Count(), 4);
    EXPECT_EQ(queue.At(3).values[0], 0);
    EXPECT_EQ(queue.At(3).values[1], 10);
    EXPECT_EQ(queue.At(3).values[2], 0);
    EXPECT_EQ(queue.At(3).values[3], 0);
    // Leaves the global queue empty for whatever runs next.
    queue.DrawAll();
}

TEST_F(DrawTest, SpriteBoxesAndCubeBasesAreQueuedRelativeToTheOrigin)
{
    CDrawCommandList& queue = g_DrawCommandList;
    // Leftover commands would be taken for lines of the first case.
    queue.DrawAll();
    using Line = std::vector<int32_t>;
    // The lines queued by `queue` as (x1, y1, x2, y2, colour).
    auto queued = [&](const std::function<void()>& fill) {
        fill();
        std::vector<Line> lines;
        for (int32_t i = 0; i < queue.Count(); ++i) {
            const TDrawCommand& command = queue.At(i);
            EXPECT_EQ(command.kind, kDrawLine);
            lines.push_back(Line(command.values, command.values + 5));
        }
        queue.DrawAll();
        return lines;
    };
    // Four lines joining the corners in order and back to the first.
    auto outline = [](std::vector<std::pair<int32_t, int32_t>> corners, int32_t colour) {
        std::vector<Line> lines;
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto [x1, y1] = corners[i];
            const auto [x2, y2] = corners[(i + 1) % corners.size()];
            lines.push_back({x1, y1, x2, y2, colour});
        }
        return lines;
    };

    TImageRecord image{};
    // Left, top, right and bottom relative to the drawing position. In the first case the left
    // edge is 1000 - 960 - 5 = 35 and the bottom 2000 - 1900 + 3 = 103.
    const int32_t box[4] = {-5, -40, 27, 3};
    std::copy(box, box + 4, image.box);
    struct SpriteCase {
        const char* name;
        int32_t x, y, originX, originY;
        std::vector<std::pair<int32_t, int32_t>> corners;
    } sprites[] = {
        {"left, top, right, bottom from the drawing position", 1000, 2000, 960, 1900,
         {{35, 60}, {67, 60}, {67, 103}, {35, 103}}},
        {"at the origin", 960, 1900, 960, 1900, {{-5, -40}, {27, -40}, {27, 3}, {-5, 3}}},
        {"left of and above the origin", 900, 1800, 960, 1900, {{-65, -140}, {-33, -140}, {-33, -97}, {-65, -97}}},
    };
    // The lines are compared as an ordered list, so the corner to start from and the direction
    // round the box are checked too.
    for (const SpriteCase& c : sprites)
        EXPECT_EQ(queued([&] { QueueSpriteBox(image, c.x, c.y, c.originX, c.originY, 0x1234); }),
                  outline(c.corners, 0x1234))
            << c.name;

    // Each footprint from its offset corner (X, Y): along x by the length,
    // then back by r = width / 2 along the diagonal (y - r, x + r).
    TCubeRecord wide{};
    wide.offsetX = -10;
    wide.offsetY = 6;
    wide.length = 40;
    wide.extent = 50;
    // The odd width shows that the half is rounded down. The first corner is 500 - 10 - 400 = 90,
    // 300 + 6 - 200 = 106; going back by r gives (100, 96). The extent of 50 does not enter into
    // any corner.
    wide.width = 21; // r = 10
    TCubeRecord square{};
    square.length = 32;
    square.width = 32;
    // The four lines of the first cube come before those of the second. The square one starts at
    // (520 - 400, 310 - 200) = (120, 110) and with r = 16 its back edge runs from (136, 94) to
    // (168, 94).
    std::vector<Line> expected = outline({{90, 106}, {130, 106}, {140, 96}, {100, 96}}, 0x7FFF);
    for (const Line& line : outline({{120, 110}, {152, 110}, {168, 94}, {136, 94}}, 0x7FFF))
        expected.push_back(line);
    EXPECT_EQ(queued([&] { QueueCubeBases(wide, 500, 300, square, 520, 310, 400, 200, 0x7FFF); }), expected);
    // A flat cube gives a line drawn back and forth along its length.
    TCubeRecord flat{};
    // Width stays 0, so r is 0 and the back edge falls on the front one. Lines of zero length are
    // still queued, which keeps four lines per cube.
    flat.length = 8;
    EXPECT_EQ(queued([&] { QueueCubeBases(flat, 0, 0, flat, 10, 10, 0, 0, 5); }),
              (std::vector<Line>{{0, 0, 8, 0, 5}, {8, 0, 8, 0, 5}, {8, 0, 0, 0, 5}, {0, 0, 0, 0, 5},
                                 {10, 10, 18, 10, 5}, {18, 10, 18, 10, 5}, {18, 10, 10, 10, 5},
                                 {10, 10, 10, 10, 5}}));
}
