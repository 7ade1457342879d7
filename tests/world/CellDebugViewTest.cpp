// The cell grid's debug overlay and wall view on the headless render
// library's surface, with the labels and pictures recorded at the renderer.
#include "graphics/RecordingRenderer.h"
#include "support/FontFixture.h"
#include "support/ManagerTestSupport.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"
#include "world/CellManager.h"
#include "world/CellWallView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Points = std::set<std::pair<int, int>>;
using Draw = std::tuple<const TSprite*, int32_t, int32_t>;

// Pixel (x, y) sits at index y * 640 + x of the surface, which is how Clear, Inked and the tests
// address it.
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
// The overlay's view: cell (c, v) has its top corner at screen
// (32 c - 3208, 32 v - 6405); rows start at y = 27 + 32 k and the slanted
// sides hold (x + y + 13) mod 32 = 0.
constexpr int32_t kViewX = 3208;
constexpr int32_t kViewY = 6405;
// The cell the overlay tests write to. With the view above its corner shows at x = 32 * 105 - 3208
// = 152 and y = 32 * 203 - 6405 = 91. Changing the view or the cell means working out kCellX and
// kCellY again.
constexpr int32_t kCellC = 105;
constexpr int32_t kCellV = 203;
constexpr int kCellX = 152;
constexpr int kCellY = 91;

// Gives each test a headless 640 × 480 surface, a font table, a recorder and a new cell grid.
// Lines and boxes are read back as pixels from the surface, while glyphs and wall pictures are
// caught as draws in the recorder, so a test can check the two kinds of output separately.
class CellViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The library must have started before a screen can be applied, and the surface must exist
        // before Clear writes to it at the end of the set-up.
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_NE(ApplyScreen(kScreenW, kScreenH, false), 0);
        g_ScreenWidth = kScreenW;
        g_ScreenHeight = kScreenH;
        m_fonts = std::make_unique<FixtureFontTable>();
        m_recorder = std::make_unique<RecordingRenderer>();
        // The grid gets no cube or object manager: these tests write flags and heights straight
        // into the cells and stamp no objects.
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        Clear();
    }
    void TearDown() override
    {
        // The recorder goes before the fonts, the reverse of the order in which SetUp made them.
        m_recorder.reset();
        m_fonts.reset();
    }

    static void Clear()
    {
        uint16_t* pixels = g_VorskedSurface->Pixels();
        std::fill(pixels, pixels + kScreenW * kScreenH, uint16_t(0));
    }
    // Collects the pixels that hold exactly this colour. A line of one colour can therefore be
    // checked while others are on the screen, but a pixel painted over later is lost to the
    // earlier colour.
    static Points Inked(uint16_t colour)
    {
        Points points;
        const std::vector<uint16_t> screen = ReadScreen();
        for (size_t i = 0; i < screen.size(); ++i)
            if (screen[i] == colour)
                points.insert({int(i % kScreenW), int(i / kScreenW)});
        return points;
    }
    // The pictures handed to the recorder by `draw`, in a fixed order.
    std::vector<Draw> Recorded(const std::function<void()>& draw)
    {
        // Emptied before and after the call, so that one Recorded call never sees the draws of
        // another or of code that ran in between.
        m_recorder->plainDraws.clear();
        draw();
        std::vector<Draw> drawn;
        for (const PlainDraw& d : m_recorder->plainDraws)
            drawn.emplace_back(d.sprite, d.x, d.y);
        m_recorder->plainDraws.clear();
        // Sorting makes two recordings comparable whatever the order of drawing, and std::includes
        // needs sorted ranges too. Repeated draws are kept, so drawing a glyph twice still shows
        // up as a difference.
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }
    // CellAt takes u = column + row, not the column, hence the sum: u = 105 + 203 = 308 in row
    // 203.
    CellRecord& TestCell() { return m_cells->CellAt(kCellC + kCellV, kCellV); }

    // Members are destroyed in reverse order of declaration, so the grid goes first and the render
    // session outlives the grid, the recorder and the fonts.
    TempDir m_folder;
    RenderSession m_session;
    std::unique_ptr<FixtureFontTable> m_fonts;
    std::unique_ptr<RecordingRenderer> m_recorder;
    std::unique_ptr<CCellManager> m_cells;
};

// The pixels of a line with both ends included, one step per pixel along the longer axis. The
// lines used here are level, upright or at 45 degrees, so the divisions leave no remainder: (184,
// 91) to (152, 123) takes 32 steps of (-1, +1). The max with 1 avoids dividing by zero when both
// ends are the same point.
Points Line(int x1, int y1, int x2, int y2)
{
    Points points;
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; ++i)
        points.insert({x1 + (x2 - x1) * i / std::max(steps, 1), y1 + (y2 - y1) * i / std::max(steps, 1)});
    return points;
}

} // namespace

// Compares each pixel of the screen with a formula for the grid lines, so a stray pixel fails as
// well as a gap. Mode 0 draws rows and slanted sides, mode 1 rows only.
TEST_F(CellViewTest, RowLinesAlwaysAndSlantedSidesInModeZero)
{
    for (int mode : {0, 1}) {
        Clear();
        const std::vector<Draw> labels = Recorded([&] { m_cells->DrawDebugOverlay(kViewX, kViewY, mode, nullptr); });
        // An empty stretch of the grid has nothing to label.
        EXPECT_TRUE(labels.empty()) << mode;
        const std::vector<uint16_t> screen = ReadScreen();
        int wrong = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                uint16_t expected = 0;
                // The slanted side is tested first because it wins where it crosses a row line: at
                // (24, 27) both conditions hold, 24 + 27 + 13 = 64 and 27 + 6405 = 6432 = 32 *
                // 201, and the pixel must be 0x7FFF.
                if (mode == 0 && (x + y + 13) % 32 == 0)
                    expected = 0x7FFF;
                else if ((y + kViewY) % 32 == 0)
                    expected = 31;
                wrong += screen[size_t(y * kScreenW + x)] != expected;
            }
        EXPECT_EQ(wrong, 0) << "mode " << mode;
    }
}

// Sets one combination of flags and search word at a time on the test cell and checks the labels
// printed for it. The labels' offsets are relative to the cell's corner on the screen.
TEST_F(CellViewTest, LabelsNameTheFlagsAndTheCurrentSearch)
{
    // A search word holds the generation from bit 4 up. In the low four bits the cases use 0x1 for
    // the start's search, 0x2 for the goal's, 0x4 for open and 0x8 for closed.
    const uint16_t current = uint16_t(m_cells->Generation() << 4);
    // One above the grid's generation. What counts for the overlay is that the upper bits differ
    // from the current number; such a word gives no label.
    const uint16_t older = uint16_t((m_cells->Generation() + 1) << 4);
    struct Label {
        int dx, dy;
        const char* text;
    };
    // The stamp count sits in bits 12 to 15 of the flags, so 2 << 12 prints as (2). The shift
    // binds tighter than the |, which is why the terms need no brackets.
    struct Case {
        const char* name;
        uint16_t flags;
        uint16_t search;
        std::vector<Label> labels;
    } cases[] = {
        {"blocked, with its stamp count", kCellBlocked | 2 << 12, 0, {{0, 0, "Us(2)"}}},
        {"player block 10 lower", kCellBlocksPlayer | 1 << 12, 0, {{0, 10, "Pb(1)"}}},
        {"both share the count", kCellBlocked | kCellBlocksPlayer | 3 << 12, 0, {{0, 0, "Us(3)"}, {0, 10, "Pb(3)"}}},
        {"walk-on", kCellWalkOn, 0, {{0, 0, "Wa"}}},
        {"busy", kCellBusy, 0, {{0, 0, "Busy"}}},
        {"door", kCellClosedDoor, 0, {{0, 0, "Door"}}},
        {"light", kCellLight, 0, {{0, 0, "Light"}}},
        {"lever 20 lower", kCellLever, 0, {{0, 20, "Lever"}}},
        {"unlabelled flags", kCellBlocksSight | kCellExplored | kCellVisited | kCellRepulsive | kCellShootThrough, 0,
         {}},
        {"open from the start", 0, uint16_t(current | 0x4 | 0x1), {{0, 0, "O1"}}},
        {"open from the goal", 0, uint16_t(current | 0x4 | 0x2), {{0, 0, "O2"}}},
        {"closed from the start, 10 right", 0, uint16_t(current | 0x8 | 0x1), {{10, 0, "C1"}}},
        {"closed from the goal", 0, uint16_t(current | 0x8 | 0x2), {{10, 0, "C2"}}},
        {"reached by both searches", 0, uint16_t(current | 0x4 | 0x3), {{0, 0, "O1"}, {0, 0, "O2"}}},
        {"an earlier search's word", 0, uint16_t(older | 0x4 | 0x1), {}},
        {"a word never written", 0, uint16_t(0x8 | 0x1), {}},
    };
    for (const Case& c : cases) {
        TestCell().flags = c.flags;
        TestCell().search = c.search;
        const std::vector<Draw> drawn = Recorded([&] { m_cells->DrawDebugOverlay(kViewX, kViewY, 2, nullptr); });
        // The expected glyphs come from printing the same text through the same recorder, so the
        // test depends on neither the font's pictures nor its widths.
        const std::vector<Draw> expected = Recorded([&] {
            for (const Label& label : c.labels)
                ScreenPrintf(kCellX + label.dx, kCellY + label.dy, "%s", label.text);
        });
        EXPECT_EQ(drawn, expected) << c.name;
        // Without this check the comparison above would also pass if printing recorded nothing at
        // all.
        EXPECT_EQ(drawn.empty(), c.labels.empty()) << c.name;
        // Mode 0 writes no labels.
        EXPECT_TRUE(Recorded([&] { m_cells->DrawDebugOverlay(kViewX, kViewY, 0, nullptr); }).empty()) << c.name;
    }
}

// A renderer passed to the overlay gets the labels, and the current renderer is the same one after
// the call as before.
TEST_F(CellViewTest, LabelsGoToTheTargetRenderer)
{
    TestCell().flags = kCellWalkOn;
    RecordingRenderer target; // now the current renderer too
    RecordingRenderer* current = m_recorder.get();
    // Puts the fixture's recorder back as the current renderer, so that target can receive draws
    // only through the overlay's last argument.
    g_VorskedRenderer = current;
    m_cells->DrawDebugOverlay(kViewX, kViewY, 1, &target);
    EXPECT_EQ(g_VorskedRenderer, current);
    EXPECT_TRUE(current->plainDraws.empty());
    // "Wa" is two glyphs, so two draws, the first at the cell's corner.
    ASSERT_EQ(target.plainDraws.size(), 2u);
    EXPECT_EQ(target.plainDraws[0].x, kCellX);
    EXPECT_EQ(target.plainDraws[0].y, kCellY);
}

// A cell with a height gets a box in colour 4095: its outline on the ground, the same outline
// lifted, and four uprights joining them. The lift is four pixels per unit of floor plus surface,
// so floor 2 and surface 3 give (2 + 3) * 4 = 20. A raise of -1 in the table stands for no box.
TEST_F(CellViewTest, CellsWithHeightsGetBoxes)
{
    struct Case {
        const char* name;
        uint8_t floor, surface;
        int raise;
    } cases[] = {
        {"floor and surface", 2, 3, 20},
        {"a surface only", 0, 1, 4},
        {"no height", 0, 0, -1},
    };
    // The box's lower outline falls on the grid lines: y = 91 is a row line, and in mode 0 the
    // slanted edges coincide with the slanted sides. The pixels match only if the box is painted
    // over the grid.
    for (int mode : {1, 0})
        for (const Case& c : cases) {
            Clear();
            TestCell().floorHeight = c.floor;
            TestCell().surfaceHeight = c.surface;
            m_cells->DrawDebugOverlay(kViewX, kViewY, mode, nullptr);
            Points expected;
            if (c.raise >= 0) {
                const int x = kCellX, y = kCellY, r = c.raise;
                for (int lift : {0, r}) {
                    // The outline runs from the cell's corner 32 to the right, down the slant to
                    // (x, y + 32), 32 to the left and back up the slant.
                    expected.merge(Line(x, y - lift, x + 32, y - lift));
                    expected.merge(Line(x + 32, y - lift, x, y + 32 - lift));
                    expected.merge(Line(x, y + 32 - lift, x - 32, y + 32 - lift));
                    expected.merge(Line(x - 32, y + 32 - lift, x, y - lift));
                }
                for (auto [cx, cy] : {std::pair{x, y}, std::pair{x + 32, y}, std::pair{x, y + 32},
                                      std::pair{x - 32, y + 32}})
                    expected.merge(Line(cx, cy, cx, cy - r));
            }
            EXPECT_EQ(Inked(4095), expected) << c.name << ", mode " << mode;
        }
}

// Views that reach past the grid at its first and last cells must neither label nor outline cells
// that do not exist.
TEST_F(CellViewTest, ViewsAtTheGridsEndsStayInside)
{
    // Top left: rows and columns before 0 are skipped; the border is labelled.
    std::vector<Draw> drawn = Recorded([&] { m_cells->DrawDebugOverlay(-100, -50, 1, nullptr); });
    // Cell (0, 0) shows at (100, 50) in this view. The border is blocked without any stamp, hence
    // the count 0.
    std::vector<Draw> corner = Recorded([] { ScreenPrintf(100, 50, "Us(0)"); });
    ASSERT_FALSE(corner.empty());
    // Other border cells in view are labelled too, so the corner's glyphs need only be among the
    // draws.
    EXPECT_TRUE(std::includes(drawn.begin(), drawn.end(), corner.begin(), corner.end()));
    EXPECT_TRUE(Inked(31).count({0, 50}));
    EXPECT_FALSE(Inked(31).count({0, 49}));
    // Bottom right: the last row and column are the last walked.
    Clear();
    // The last row, 2047, starts at 32 * 2047 - (32 * 2048 - 100) = 68. A row 2048 would start at
    // 100, where no line may appear.
    drawn = Recorded([&] { m_cells->DrawDebugOverlay(32 * 1025 - 100, 32 * 2048 - 100, 1, nullptr); });
    EXPECT_FALSE(drawn.empty());
    EXPECT_TRUE(Inked(31).count({0, 68}));
    EXPECT_FALSE(Inked(31).count({0, 100}));
}

// Five steps each way, one more than the range needs, so that the limit is met at both ends:
// zooming out gives 2, 4, 8, 16 and stays at 16, zooming in comes back to 1 and stays there.
TEST(CellWallViewZoom, HalvesAndDoublesWithinOneToSixteen)
{
    CCellWallView view;
    EXPECT_EQ(view.Zoom(), 1);
    view.ZoomIn();
    EXPECT_EQ(view.Zoom(), 1);
    std::vector<int32_t> zooms;
    for (int i = 0; i < 5; ++i) {
        view.ZoomOut();
        zooms.push_back(view.Zoom());
    }
    for (int i = 0; i < 5; ++i) {
        view.ZoomIn();
        zooms.push_back(view.Zoom());
    }
    EXPECT_EQ(zooms, (std::vector<int32_t>{2, 4, 8, 16, 16, 8, 4, 2, 1, 1}));
}

namespace {

// Adds an image manager whose wall view list holds two pictures, one for row sides and one for
// column sides, and makes it the global one for the length of the test.
class CellWallViewTest : public CellViewTest {
protected:
    void SetUp() override
    {
        CellViewTest::SetUp();
        std::vector<int32_t> counts(kTestImageLists, 0);
        counts[kWallViewImageList] = 2;
        m_images = ImagesWithCounts(counts);
        m_previousImages = g_ImageManager;
        g_ImageManager = m_images.get();
    }
    void TearDown() override
    {
        // The global pointer is put back before the images are freed, so that it never points at a
        // destroyed manager.
        g_ImageManager = m_previousImages;
        m_images.reset();
        CellViewTest::TearDown();
    }
    // Gives the sprite's address, which is what the recorder keeps, so a draw can be matched to
    // its picture by pointer.
    const TSprite* Picture(int32_t n)
    {
        return m_images->GetImage(m_images->RequestImage(n, kWallViewImageList), kWallViewImageList)->Sprite();
    }
    // Takes a column, unlike TestCell's CellAt, so the index is c + kCellColumns * v. The flag is
    // added and the cell's other flags, such as the border's, stay.
    void Wall(int32_t c, int32_t v) { m_cells->Cell(c + kCellColumns * v).flags |= kCellBlocksSight; }

    std::unique_ptr<CImageManager> m_images;
    CImageManager* m_previousImages = nullptr;
};

} // namespace

// A side is drawn where a wall cell meets an open one within the view. The two wall cells share a
// side at column 501, and no column picture is expected there: at zoom 1 that would be (432, 128).
TEST_F(CellWallViewTest, SidesFacingOpenCellsAreDrawn)
{
    // A wall of two cells in row 600, columns 500 and 501.
    Wall(500, 600);
    Wall(501, 600);
    const TSprite* row = Picture(kWallViewRowSide);
    const TSprite* column = Picture(kWallViewColumnSide);
    // If both pictures were the same sprite, the draws could not tell a row side from a column
    // side.
    ASSERT_NE(row, column);
    auto sorted = [](std::vector<Draw> draws) {
        std::sort(draws.begin(), draws.end());
        return draws;
    };
    // The centre cell is given as u and v, so u = 1100 in row 600 is column 500. The view starts
    // 256 pixels right of x: at zoom 1 column 500 is the 10th after column 490, so 256 + 10 * 16 =
    // 416, and row 600 is the 8th after 592, so 8 * 16 = 128.
    struct Case {
        const char* name;
        int zoomOuts;
        int32_t x, y, u, v;
        std::vector<Draw> expected;
    } cases[] = {
        // 20 × 16 cells of 16 pixels from column 490, row 592.
        {"zoom 1 around the wall's first cell", 0, 0, 0, 1100, 600,
         {{column, 416, 128}, {row, 416, 128}, {row, 416, 144}, {row, 432, 128}, {column, 448, 128},
          {row, 432, 144}}},
        // 40 × 32 cells of 8 pixels from column 480, row 584, moved by (10, 20).
        {"zoom 2 at an offset", 1, 10, 20, 1100, 600,
         {{column, 426, 148}, {row, 426, 148}, {row, 426, 156}, {row, 434, 148}, {column, 442, 148},
          {row, 434, 156}}},
        // The wall in the view's first column and row: no left or top sides.
        {"the wall at the view's first column and row", 0, 0, 0, 1118, 608,
         {{row, 256, 16}, {row, 272, 16}, {column, 288, 0}}},
    };
    for (const Case& c : cases) {
        // A new view for each case, as the zoom belongs to the view and would carry over.
        CCellWallView view(m_cells.get());
        for (int i = 0; i < c.zoomOuts; ++i)
            view.ZoomOut();
        EXPECT_EQ(Recorded([&] { view.Draw(c.x, c.y, c.u, c.v); }), sorted(c.expected)) << c.name;
    }
}

// The centre (5, 3) is column 2, row 3. Ten columns left and eight rows up would be column -8 and
// row -5, so the view is cut to start at (0, 0) and the centre is no longer in its middle. The
// border cells in view draw no sides, because they are blocked but do not block sight.
TEST_F(CellWallViewTest, TheCentreGetsADiamondAndTheViewStopsAtColumnAndRowZero)
{
    // A wall in column 0 near the grid's top left: the view starts there.
    Wall(0, 2);
    CCellWallView view(m_cells.get());
    const TSprite* row = Picture(kWallViewRowSide);
    const TSprite* column = Picture(kWallViewColumnSide);
    // Column 0 is the view's first column (no left side), row 2 a later row.
    std::vector<Draw> expected = {{column, 272, 32}, {row, 256, 48}, {row, 256, 32}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Recorded([&] { view.Draw(0, 0, 5, 3); }), expected);
    // The centre cell (column 2, row 3) at (288, 48), 16 pixels: a diamond
    // of half-size 3 around (296, 56).
    const Points diamond = Inked(0xFFFF);
    for (auto tip : {std::pair{296, 53}, std::pair{299, 56}, std::pair{296, 59}, std::pair{293, 56}})
        EXPECT_TRUE(diamond.count(tip)) << tip.first << "," << tip.second;
    // The outline of a diamond of half-size 3 has 4 * 3 = 12 pixels; a filled one would have 25.
    EXPECT_EQ(diamond.size(), 12u);
}

// Wall sides need both pictures. With no image manager, or with one picture of the two, no side is
// drawn, and the first part shows that the diamond does not depend on them.
TEST_F(CellWallViewTest, WithoutThePicturesOnlyTheDiamondIsDrawn)
{
    Wall(500, 600);
    {
        CCellWallView view(m_cells.get());
        // Cleared after the view is made, so Draw itself has to cope with the null manager.
        g_ImageManager = nullptr;
        EXPECT_TRUE(Recorded([&] { view.Draw(0, 0, 1100, 600); }).empty());
        EXPECT_EQ(Inked(0xFFFF).size(), 12u);
    }
    // A list 10 with one picture only.
    std::vector<int32_t> counts(kTestImageLists, 0);
    counts[kWallViewImageList] = 1;
    std::unique_ptr<CImageManager> images = ImagesWithCounts(counts);
    g_ImageManager = images.get();
    {
        CCellWallView view(m_cells.get());
        EXPECT_TRUE(Recorded([&] { view.Draw(0, 0, 1100, 600); }).empty());
    }
    // The local manager dies at the end of the test, so the global pointer must leave it first;
    // TearDown then finds the fixture's manager in place.
    g_ImageManager = m_images.get();
}

// The outline queued for a box and the footprint used for the cells must agree: each corner of the
// outline has to lie in the matching corner cell of FootprintCells.
TEST(CubeBaseOutline, CornersLieInTheFootprintsCornerCells)
{
    CDrawCommandList& queue = g_DrawCommandList;
    struct Case {
        int16_t offsetX, offsetY, length, width;
        int32_t x, y;
    } cases[] = {
        {0, 0, 32, 32, 3200, 6400}, {-10, 6, 40, 21, 5000, 7000}, {12, -30, 64, 64, 4100, 6450},
        {0, 0, 4, 2, 4000, 4000},
    };
    for (const Case& c : cases) {
        TCubeRecord cube{};
        cube.offsetX = c.offsetX;
        cube.offsetY = c.offsetY;
        cube.length = c.length;
        cube.width = c.width;
        // The command list is global, so it is drained before queueing, or the count of 8 and the
        // positions 0 to 3 would include older commands.
        queue.DrawAll();
        QueueCubeBases(cube, c.x, c.y, cube, c.x, c.y, 0, 0, 1);
        ASSERT_EQ(queue.Count(), 8);
        const CellFootprint f = FootprintCells(cube, c.x, c.y);
        std::vector<std::pair<int32_t, int32_t>> cells;
        // Values 0 and 1 of a command are the x and y of a line's start. The first four starts go
        // round the box: (u0, v1), (u1, v1), (u1, v0), (u0, v0).
        for (int32_t i = 0; i < 4; ++i)
            cells.push_back({CellU(queue.At(i).values[0], queue.At(i).values[1]), CellV(queue.At(i).values[1])});
        EXPECT_EQ(cells, (std::vector<std::pair<int32_t, int32_t>>{{f.u0, f.v1}, {f.u1, f.v1}, {f.u1, f.v0},
                                                                   {f.u0, f.v0}}))
            << c.x << "," << c.y;
        queue.DrawAll();
    }
}

// A path point gets a "P" only if its screen position is above 0 on both axes and inside the right
// and lower edges.
TEST_F(CellViewTest, PathPointsStrictlyInsideTheScreenGetP)
{
    // Point (u, v) shows at (32 (u - v) - viewX, 32 v - viewY).
    const CellPoint points[] = {
        {7, 3},                // (128 - 10, 96 - 20): shown
        {0, 0},                // (-10, -20): off
        {1, 1},                // (-10, 12): off on the left
        {kScreenW / 32, 1},    // (598, 12): shown
        {21, 0},               // (672 - 10 = 662): off on the right
        {2, 15},               // y = 480 - 20 = 460 but x negative: off
        {17, 15},              // (54, 460): shown
        {19, 16},              // (86, 492): below the screen
    };
    const std::vector<Draw> drawn = Recorded([&] { m_cells->DrawPathDebug(10, 20, points, 8); });
    const std::vector<Draw> expected = Recorded([] {
        ScreenPrintf(118, 76, "P");
        ScreenPrintf(32 * (kScreenW / 32 - 1) - 10, 12, "P");
        ScreenPrintf(54, 460, "P");
    });
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(drawn, expected);
    // On the screen's edge (x or y 0) nothing is printed; no points, nothing.
    const CellPoint edge[] = {{1, 0}, {0, 0}};
    EXPECT_TRUE(Recorded([&] { m_cells->DrawPathDebug(32, 0, edge, 2); }).empty());
    // A null list prints nothing even when the count says 3.
    EXPECT_TRUE(Recorded([&] { m_cells->DrawPathDebug(0, 0, nullptr, 3); }).empty());
}
