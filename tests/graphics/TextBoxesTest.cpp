// Text boxes of a frame and texts floating over the world.
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "graphics/ScreenText.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets a 640 × 480 screen and loads the fixture fonts before each test. The fonts are released in
// TearDown, while m_folder still exists.
class TextBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        m_fonts = std::make_unique<FixtureFontTable>();
    }
    void TearDown() override { m_fonts.reset(); }

    int BlockWidth(const char* text)
    {
        int width = 0;
        int height = 0;
        MeasureTextBlock(text, &width, &height);
        return width;
    }

    TempDir m_folder;
    std::unique_ptr<FixtureFontTable> m_fonts;
};

} // namespace

TEST_F(TextBoxTest, BoxesAreMeasuredPlacedAndStacked)
{
    CTextBoxList boxes;
    // A null format is refused with -1 and adds no box.
    EXPECT_EQ(boxes.Printf(10, 10, 1, 2, 3, 0, nullptr), -1);
    EXPECT_EQ(boxes.Count(), 0);

    // Two tooltips at one place: the second moves up until its bottom is
    // above the first one's top.
    const int first = boxes.Printf(300, 200, 1, 2, 3, 0, "%s", "hint");
    const int second = boxes.Printf(300, 200, 1, 2, 3, 0, "%s", "hint");
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    const CTextBox& a = *boxes.Box(first);
    const CTextBox& b = *boxes.Box(second);
    // One text line takes the font height plus 1; the other 8 are the box's own, which remain even
    // when no fonts are set.
    EXPECT_EQ(a.m_height, kFixtureTallHeight + 1 + 8);
    EXPECT_EQ(a.m_y, 200);
    // With the first box at 200, the second ends before row 199, which leaves one row free between
    // them.
    EXPECT_EQ(b.m_y + b.m_height, a.m_y - 1);
    // Printf takes no depth and uses -31999, while PrintfEx below passes its own.
    EXPECT_EQ(a.m_depth, -31999);
    // A box beside them is not moved; one touching their edge is.
    const int beside = boxes.PrintfEx(300 + a.m_width + 1, 200, -5, 0, 0, 0, 0, "%s", "hint");
    EXPECT_EQ(boxes.Box(beside)->m_y, 200);
    EXPECT_EQ(boxes.Box(beside)->m_depth, -5);
    // This corner lies just past the last column and row of the first box, so no pixel is shared,
    // yet it counts as a collision. One column further right, as above, is clear.
    const int touching = boxes.PrintfEx(300 + a.m_width, 200 + a.m_height, -5, 0, 0, 0, 0, "%s", "hint");
    EXPECT_LT(boxes.Box(touching)->m_y, 200 + a.m_height);

    // Centred: x moves left by half the width, truncating.
    std::string text;
    // Tries mixes of two letters until one measures exactly 101. The width has to be odd, or the
    // truncation of its half could not be seen.
    for (int as = 0; as < 25 && text.empty(); ++as)
        for (int ls = 0; ls < 25 && text.empty(); ++ls) {
            const std::string candidate = std::string(size_t(as), 'a') + std::string(size_t(ls), 'l');
            if (BlockWidth(candidate.c_str()) == 101)
                text = candidate;
        }
    ASSERT_FALSE(text.empty()) << "no text measures 101";
    const int centred = boxes.AddBox(200, 400, -7, 0, 0, 0, 1, text.c_str());
    // 101 / 2 truncates to 50, so x is 200 - 50 = 150; rounding up would give 149.
    EXPECT_EQ(boxes.Box(centred)->m_x, 150);
    // Two tooltips, the box beside them, the touching one and the centred one; the refused null
    // format left nothing.
    EXPECT_EQ(boxes.Count(), 5);

    // Drawn boxes are reused by the next frame.
    boxes.DrawAll();
    // Index 0 is handed out again while Count stays at 5, so Count tells how many boxes exist, not
    // how many the current frame uses.
    EXPECT_EQ(boxes.Printf(0, 0, 0, 0, 0, 0, "%s", "x"), 0);
    EXPECT_EQ(boxes.Count(), 5);
}

TEST_F(TextBoxTest, BoxesAreMovedOntoTheScreenAndFilled)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_NE(ApplyScreen(640, 480, false), 0);
    struct Case {
        const char* name;
        int x, y;
        const char* text;
        // A value of -1 stands for a box flush with the right or bottom edge. That position
        // depends on the box size, which is known only after Set.
        int drawnX, drawnY;
    } cases[] = {
        {"inside", 100, 100, "ab", 100, 100},
        {"past the right edge", 630, 100, "ab", -1, 100},
        {"past the bottom", 100, 475, "ab", 100, -1},
        {"left of the screen", -20, -3, "ab", 0, 0},
    };
    for (const Case& c : cases) {
        CTextBox box(0);
        box.Set(c.x, c.y, -10, 10, 20, 30, 0, c.text);
        DllVorskedStartFrame(1);
        box.Draw();
        g_VorskedRenderer->EndScene();
        g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
        DllVorskedEndFrame();
        // Draw itself moves the box, so m_x and m_y are compared after the frame.
        const int x = c.drawnX < 0 ? 640 - box.m_width : c.drawnX;
        const int y = c.drawnY < 0 ? 480 - box.m_height : c.drawnY;
        EXPECT_EQ(box.m_x, x) << c.name;
        EXPECT_EQ(box.m_y, y) << c.name;
        // The fill in the box's three style values.
        const uint16_t fill = uint16_t((10 >> 3) << 11 | (20 >> 2) << 5 | (30 >> 3));
        EXPECT_EQ(*g_VorskedSurface->PixelAddress(x, y), fill) << c.name;
        // Together with the first corner, the opposite one shows that the fill reaches the full
        // width and height.
        EXPECT_EQ(*g_VorskedSurface->PixelAddress(x + box.m_width - 1, y + box.m_height - 1), fill) << c.name;
    }
    // A box wider than the screen starts at 0.
    std::string wide(200, 'H');
    CTextBox box(0);
    box.Set(50, 50, -10, 0, 0, 0, 0, wide.c_str());
    ASSERT_GT(box.m_width, 640);
    box.Draw();
    // Aligning to the right edge alone would give 640 - m_width, a negative x, so the left edge
    // has to win.
    EXPECT_EQ(box.m_x, 0);

    // Without the fonts a box is 8 × 8.
    SetScreenFontTable(nullptr, 0);
    CTextBox empty(0);
    empty.Set(0, 0, 0, 0, 0, 0, 0, "text");
    EXPECT_EQ(empty.m_width, 8);
    EXPECT_EQ(empty.m_height, 8);
}

TEST_F(TextBoxTest, FloatingTextsStackRiseAndExpire)
{
    CFloatText texts;
    texts.Add(100, 300, "%d", 12);
    texts.Add(100, 300, "%d", 34);
    // Entries come in blocks of eight, and Count includes the unused ones.
    ASSERT_EQ(texts.Count(), 8);
    const CFloatTextEntry& first = *texts.Entry(0);
    const CFloatTextEntry& second = *texts.Entry(1);
    EXPECT_STREQ(first.m_text, "12");
    EXPECT_EQ(first.m_height, 10);
    // Placed just below the active text it covered.
    EXPECT_EQ(second.m_y, first.m_y + first.m_height + 1);
    EXPECT_EQ(first.m_life, kFloatTextLife);

    // Each tick moves a text up by one pixel and uses up one unit of life, so after kFloatTextLife
    // - 1 ticks it is still active.
    for (int tick = 1; tick <= kFloatTextLife - 1; ++tick)
        texts.Tick();
    EXPECT_EQ(first.m_active, 1);
    EXPECT_EQ(first.m_y, 300 - (kFloatTextLife - 1));
    texts.Tick();
    EXPECT_EQ(first.m_active, 0);
    EXPECT_EQ(second.m_active, 0);
    // Expiry also clears the text pointer, so m_text may be read only while the entry is active.
    EXPECT_EQ(first.m_text, nullptr);

    // Inactive entries are reused; nine texts need a second block of eight.
    for (int i = 0; i < 9; ++i)
        texts.Add(i * 50, 0, "t%d", i);
    EXPECT_EQ(texts.Count(), 16);
    // Fixed-point values have 16 fraction bits: 1.5 * 65536 = 98304 and -0.5 * 65536 = -32768.
    EXPECT_EQ(ToFixed16(1.5), 98304);
    EXPECT_EQ(ToFixed16(-0.5), -32768);
}

TEST_F(TextBoxTest, FloatingTextsAreDrawnInFont3RelativeToTheView)
{
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_NE(ApplyScreen(640, 480, false), 0);
    CFloatText texts;
    texts.Add(1100, 2050, "%s", "on");
    texts.Add(5000, 5000, "%s", "off");
    // Draws one whole frame for a view origin and returns the screen, so stray pixels anywhere
    // make the comparison fail.
    auto frame = [&](int viewX, int viewY) {
        DllVorskedStartFrame(1);
        texts.DrawAll(viewX, viewY);
        g_VorskedRenderer->EndScene();
        g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
        DllVorskedEndFrame();
        return ReadScreen();
    };
    std::vector<uint16_t> expected(640 * 480, 0);
    // The view origin is subtracted from the world position: 1100 - 1000 = 100 and 2050 - 2000 =
    // 50. The other text would land at 4000, 3000, outside the screen, and must leave no trace.
    m_fonts->Plain().PrintfToSurface(expected.data(), 640, 480, 0, 100, 50, "on");
    EXPECT_EQ(frame(1000, 2000), expected);
    // Off the screen: not drawn this frame.
    EXPECT_EQ(frame(0, 0), std::vector<uint16_t>(640 * 480, 0));
}
