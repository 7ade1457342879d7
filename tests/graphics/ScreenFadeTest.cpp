// The fade to black, the grabbed frame, the pause screen, the fast polygon
// and the history list.
#include "graphics/ScreenFade.h"

#include "RecordingRenderer.h"
#include "core/Persist.h"
#include "core/Processor.h"
#include "core/RandomTable.h"
#include "graphics/FastPoly.h"
#include "graphics/HistoryList.h"
#include "graphics/ImageFilter.h"
#include "graphics/ShroudMap.h"
#include "graphics/Sprite.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks effects that change the picture over several steps, together with two small helpers, the
// polygon test and the history list. The fade and the frame grabber's drawing run against
// RecordingRenderer, where the grid and the calls can be inspected. The grabbing itself and the
// pause screen need the started render library, because they work on real pixels. Expected values
// are built from the starting data and compared step by step, so the number and order of the calls
// matter.
constexpr int32_t kCols = kShroudColumns;

// m_renderer is declared before m_fade, so it is installed before the fade exists and is removed
// after the fade is destroyed.
class FadeBlackTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        // Mixes held cells (bit 0x10) and free ones over many levels: cell 7 becomes 0x17, held at
        // level 7, and cell 1 becomes 5, free at level 5. Bits 5 to 7 are set in some cells too,
        // so losing them for good would show in the final comparison.
        for (size_t i = 0; i < m_renderer.grid.size(); ++i)
            m_renderer.grid[i] = uint8_t(i % 7 == 0 ? 0x10 | (i % 16) : (i * 5) % 256);
    }
    uint8_t Cell(int32_t column, int32_t row) const { return m_renderer.grid[size_t(column + row * kCols)]; }

    RecordingRenderer m_renderer;
    CFadeBlack m_fade;
};

TEST_F(FadeBlackTest, TwentyDownOneBlackTwentyUpAndTheGridBack)
{
    // A full copy, since the fade changes the renderer's grid in place.
    const std::vector<uint8_t> start = m_renderer.grid;
    // View at map (6400, 12800): window columns 96 to 110, rows 196 to 207.
    const int32_t viewX = 6400, viewY = 12800;
    // A cell is 64 map units wide, so the view begins at column 100 and row 200, and the window
    // starts four cells before it in both directions.
    m_fade.Start(0);
    m_fade.Start(5); // ignored while one runs
    int32_t steps = 0;
    int32_t blackSteps = 0;
    while (m_fade.Running()) {
        // Read before Step, because Step moves the counters on and the test needs the state this
        // step began with.
        const bool black = m_fade.m_outCounter == 0;
        m_fade.Step(viewX, viewY);
        ++steps;
        if (black) {
            ++blackSteps;
            for (int32_t row = 196; row < 208; ++row)
                for (int32_t column = 96; column <= 110; ++column) {
                    const uint8_t before = start[size_t(column + row * kCols)];
                    // Compares the low four bits, the level: a held 0x17 stays at 7, while a free
                    // 0x05 is at 15.
                    ASSERT_EQ(Cell(column, row) & 0x0F, before & 0x10 ? before & 0x0F : 15);
                }
        }
        if (steps == 20) {
            // Unheld cells of the window have gone up 20 levels (at most 15);
            // held ones kept their level; cells outside are untouched.
            for (int32_t row = 190; row < 215; ++row)
                for (int32_t column = 90; column < 115; ++column) {
                    // The expected value comes from the saved start, not from the previous step,
                    // so an error that builds up over the steps is caught.
                    const uint8_t before = start[size_t(column + row * kCols)];
                    const bool inWindow = row >= 196 && row < 208 && column >= 96 && column <= 110;
                    if (!inWindow)
                        ASSERT_EQ(Cell(column, row), before);
                    else if (before & 0x10)
                        ASSERT_EQ(Cell(column, row), before & 0x1F);
                    else
                        ASSERT_EQ(Cell(column, row), 15);
                }
        }
    }
    EXPECT_EQ(blackSteps, 1);
    // 20 steps down, 1 black, 20 up and 1 that ends the fade.
    EXPECT_EQ(steps, 42);
    // Equality of whole bytes also covers bits 5 to 7, which the window's cells had lost by step
    // 20.
    EXPECT_EQ(m_renderer.grid, start);
    EXPECT_EQ(m_fade.m_savedGrid, nullptr);
}

TEST_F(FadeBlackTest, HoldKeepsItBlackAndTheWindowStaysInTheGrid)
{
    const std::vector<uint8_t> start = m_renderer.grid;
    m_fade.Start(3);
    int32_t steps = 0;
    // A view past the map's corner: the window is cut at the grid's edges.
    while (m_fade.Running()) {
        // At 64 units a cell this view starts near column -16 and row 1093, while the last row is
        // 1024. An index made from these without cutting, about 1093 * 513, would lie past the
        // 525825 bytes of the grid.
        m_fade.Step(-1000, 70000);
        ++steps;
    }
    // A hold of 3 adds three steps to the single black one, which gives 45 in place of 42.
    EXPECT_EQ(steps, 20 + 4 + 20 + 1);
    EXPECT_EQ(m_renderer.grid, start);
}

TEST(FrameGrabber, GrabsOncePerPeriodAndHandsTheAgeToTheRenderer)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    CFrameGrabber grabber;
    grabber.Grab(0);
    EXPECT_EQ(grabber.m_sprite, nullptr); // idle
    // Release sets the time the period counts from; the Grab at the same time then takes the
    // picture.
    grabber.Release(100);
    grabber.Grab(100);
    ASSERT_NE(grabber.m_sprite, nullptr);
    EXPECT_EQ(grabber.m_sprite->width, 640);
    EXPECT_EQ(grabber.m_sprite->height, 480);
    const TSprite* first = grabber.m_sprite;
    // Still within the period, so the sprite taken at 100 is kept and not replaced.
    grabber.Grab(110);
    EXPECT_EQ(grabber.m_sprite, first);
    {
        // The recorder lives in this block only, so the grabs before and after it run with the
        // earlier renderer installed.
        RecordingRenderer renderer;
        grabber.Tick(110);
        // By 136, 36 after the release, the period is over and nothing is handed on. The one
        // recorded call is the tick at 110, with age 110 - 100 = 10.
        grabber.Tick(136);
        ASSERT_EQ(renderer.grabbed.size(), 1u);
        EXPECT_EQ(renderer.grabbed[0].sprite, first);
        EXPECT_EQ(renderer.grabbed[0].age, 10);
        EXPECT_EQ(renderer.grabbed[0].zero, 0);
    }
    // A Grab after the period drops the sprite, and a new Release is needed before another is
    // taken.
    grabber.Grab(136);
    EXPECT_EQ(grabber.m_sprite, nullptr);
    grabber.Release(200);
    grabber.Grab(200);
    EXPECT_NE(grabber.m_sprite, nullptr);
    grabber.Free();
    EXPECT_EQ(grabber.m_sprite, nullptr);
    // The start lies one whole period before time 0, so even a clock at 0 finds the period used
    // up.
    EXPECT_EQ(grabber.m_start, -kGrabPeriod);
}

// The pause screen through the headless library: the frozen frame blends
// into its dimmed copy over the steps and then stays.
TEST(Pauser, FramesThroughTheHeadlessLibrary)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    VorskedLoadVariables();
    ASSERT_EQ(g_VorskedDisplay565, 1);
    std::vector<uint16_t> frame(640 * 480);
    // Red is full, green follows the row and blue the column: pixel 641 is row 1, column 1, and
    // gives 0xF821. Neighbouring pixels differ, so a shifted picture would not compare equal.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint16_t(0xF800 | ((i / 640) % 64) << 5 | (i % 32));
    uint16_t* pixels = g_VorskedSurface->Pixels();
    std::copy(frame.begin(), frame.end(), pixels);

    // The noise comes from Rand, so the same seed is set again below to replay the sequence.
    SeedRand(1);
    CPauser pauser(pixels, 640, 480, 0);
    const int32_t steps = CPauser::StepCount();
    EXPECT_EQ(steps, HasMMX() ? 16 : 8);
    std::vector<std::vector<uint16_t>> shown;
    // Two ticks more than the blend has steps, to show that the picture then stays.
    for (int32_t i = 0; i < steps + 2; ++i) {
        DllVorskedStartFrame(i);
        pauser.Tick(g_VorskedSurface->Pixels());
        g_VorskedRenderer->RenderToSurface(nullptr);
        shown.push_back(ReadScreen());
        DllVorskedEndFrame();
    }
    // The dimmed picture: grey, then tinted red-brown with noise.
    std::vector<uint16_t> dimmed(frame.size());
    uint16_t* out = dimmed.data();
    GreyImage(frame.data(), &out, 640, 480);
    SeedRand(1);
    for (uint16_t& p : dimmed) {
        uint32_t r = p >> 11, g = p >> 5 & 63, b = p & 31;
        // One number is drawn for each pixel in row order, even when its low bits are 0; skipping
        // a draw would shift the noise of the pixels after it.
        const uint32_t n = uint32_t(Rand()) & 15;
        if (n) {
            // A grey of r 16, g 32, b 16 with n 8 becomes 14, 26, 14, and after the halving and
            // quartering below 14, 13, 3. The largest results are 27 for red and blue and 51 for
            // green, so no channel spills into the next.
            r = (3 * r + n) / 4;
            g = (3 * g + n) / 4;
            b = (3 * b + n) / 4;
        }
        p = uint16_t(r << 11 | (g / 2) << 5 | b / 4);
    }
    std::vector<uint16_t> expected(frame.size());
    // The first tick already shows one step of the blend: 256 / steps is 16 for 16 steps and 32
    // for 8.
    CrossFadeImages(frame.data(), dimmed.data(), expected.data(), 640, 480, 0, 256 / steps, 1);
    EXPECT_EQ(shown[0], expected);
    EXPECT_NE(shown[0], frame);
    EXPECT_EQ(shown[size_t(steps - 1)], dimmed);
    EXPECT_EQ(shown[size_t(steps + 1)], dimmed);
}

TEST(FastPoly, InsideTest)
{
    auto ring = [](std::vector<TRingPoint>& points, const std::vector<std::pair<double, double>>& xy) {
        // The size is set before any address is taken, since growing the vector later would break
        // the links. The last point links back to the first.
        points.resize(xy.size());
        for (size_t i = 0; i < xy.size(); ++i)
            points[i] = {xy[i].first, xy[i].second, &points[(i + 1) % xy.size()]};
        return &points[0];
    };
    std::vector<TRingPoint> square, triangle, far;
    CFastPoly box(ring(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(box.Count(), 4);
    EXPECT_EQ(box.DoubleArea(), 200);
    struct Case {
        int32_t x, y, inside;
    };
    for (const Case& c : {Case{5, 5, 1}, Case{11, 5, 0}, Case{5, -1, 0}, Case{0, 5, 1}, Case{9, 9, 1}})
        EXPECT_EQ(box.IsInside(c.x, c.y), c.inside) << c.x << "," << c.y;
    // The long side runs along x + y = 110: (20, 20) sums to 40 and is inside, (60, 60) sums to
    // 120 and is outside.
    CFastPoly slanted(ring(triangle, {{0, 0}, {100, 10}, {10, 100}}));
    EXPECT_EQ(slanted.IsInside(20, 20), 1);
    EXPECT_EQ(slanted.IsInside(90, 90), 0);
    EXPECT_EQ(slanted.IsInside(60, 60), 0);
    // Map-plane coordinates whose products pass 32 bits.
    CFastPoly large(ring(far, {{0, 0}, {2000000, 100000}, {100000, 2000000}}));
    EXPECT_EQ(large.IsInside(1000000, 1000000), 1);
    EXPECT_EQ(large.IsInside(1100000, 1100000), 0);
    // Twice the area is 3990000000000, far above what 32 bits can hold.
    EXPECT_EQ(large.DoubleArea(), 2000000LL * 2000000 - 100000LL * 100000);
    CFastPoly empty(nullptr);
    EXPECT_EQ(empty.IsInside(0, 0), 0);
}

// The drawer passed below captures nothing, so it reaches its output through this function. The
// list outlives a test and is cleared before each Draw.
std::vector<std::string>& DrawnLines()
{
    static std::vector<std::string> lines;
    return lines;
}

TEST(HistoryList, KeepsTheLast100AndDrawsTheNewestAtTheBottom)
{
    CHistoryList history;
    for (int i = 0; i < 105; ++i)
        history.Add("line %d", i);
    ASSERT_EQ(history.Count(), 100);
    EXPECT_STREQ(history.Line(0), "line 5");
    EXPECT_STREQ(history.Line(99), "line 104");

    DrawnLines().clear();
    HistoryTextDrawer previous = SetHistoryTextDrawer([](int32_t x, int32_t y, const char* text) {
        DrawnLines().push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    });
    // The newest line goes to y = 20 + 3 * 12 = 56, and older ones follow 12 higher each time.
    history.Draw(10, 20, 12, 3);
    EXPECT_EQ(DrawnLines(), (std::vector<std::string>{"10,56 line 104", "10,44 line 103", "10,32 line 102"}));

    CHistoryList two;
    two.Add("old");
    two.Add("new");
    DrawnLines().clear();
    // A list shorter than the rows asked for still starts at the bottom row, 0 + 5 * 10 = 50.
    two.Draw(0, 0, 10, 5);
    EXPECT_EQ(DrawnLines(), (std::vector<std::string>{"0,50 new"}));
    // Puts the earlier drawer back so that later text does not land in this test's list.
    SetHistoryTextDrawer(previous);
}

} // namespace
