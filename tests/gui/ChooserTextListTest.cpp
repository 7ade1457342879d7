// The chooser (stepping through a caller's values) and the placeholder
// file list of the editor.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "gui/BMChooserControl.h"
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 10 × 10 button that answers only inside and records its draw state.
class ArrowButton : public TestControl {
public:
    ArrowButton()
    {
        m_width = 10;
        m_height = 10;
    }
    // The range is half open: 0 to 9 counts as inside and 10 as outside, which matches the size
    // set in the constructor.
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < 10 && y < 10; }
    int MouseDown(int, int x, int y) override { return Inside(x, y) ? 0 : -1; }
    int MouseUp(int, int x, int y) override { return Inside(x, y) ? 0 : -1; }
    int MouseMove(int x, int y) override { return Inside(x, y) ? 0 : -1; }
    int HitTest(int x, int y) override { return Inside(x, y) ? 1 : 0; }
};

class ChooserTest : public ControlTest {
protected:
    // The count goes in by address, so a test can change its own variable later and the chooser
    // sees the new number. The next button is moved to x 100 while the previous one stays at the
    // origin, so the two do not overlap.
    CBMChooserControl* Make(int32_t* count)
    {
        next = new ArrowButton;
        previous = new ArrowButton;
        auto* chooser = new CBMChooserControl(next, previous, count, &textTable);
        chooser->m_nextX = 100;
        return chooser;
    }
    // A release is sent with no press before it. 105 less 100 is 5, inside the next button, while
    // the previous button sees 105 and answers -1.
    void ClickNext(CBMChooserControl& c) { c.MouseUp(0, 105, 5); }
    void ClickPrevious(CBMChooserControl& c) { c.MouseUp(0, 5, 5); }

    const char* texts[2] = {"No", "Yes"};
    // The chooser is handed the address of this pointer, so it is a fixture member and outlives
    // the choosers made in the test bodies.
    const char* const* textTable = texts;
    ArrowButton* next = nullptr;
    ArrowButton* previous = nullptr;
    FixtureFontTable fonts;
};

} // namespace

TEST_F(ChooserTest, StepsAroundItsValues)
{
    int32_t count = 2;
    std::unique_ptr<CBMChooserControl> chooser(Make(&count));
    // Starting on the last of two values makes the first step wrap: 1 to 0 with next, then 0 back
    // to 1 with previous.
    chooser->m_current = 1;
    ClickNext(*chooser);
    EXPECT_EQ(chooser->m_current, 0) << "next from the last value";
    ClickPrevious(*chooser);
    EXPECT_EQ(chooser->m_current, 1) << "previous from the first value";
    EXPECT_EQ(chooser->MouseUp(0, 50, 50), -1) << "no button";
    EXPECT_EQ(chooser->MouseUp(1, 105, 5), 0) << "another button steps nothing";
    EXPECT_EQ(chooser->m_current, 1);
    EXPECT_EQ(chooser->MouseDown(0, 105, 5), 0) << "one button's answer + the other's -1 + 1";
    // Outside both buttons the sum is -1 + -1 + 1 = -1.
    EXPECT_EQ(chooser->MouseDown(0, 50, 50), -1);
    EXPECT_EQ(chooser->HitTest(105, 5), 1);
}

TEST_F(ChooserTest, OneValueDrawsDisabledAndTheIndexIsClampedWhenTheCountShrinks)
{
    int32_t count = 2;
    std::unique_ptr<CBMChooserControl> chooser(Make(&count));
    chooser->m_current = 1;
    // Nothing tells the chooser about this change; its index 1 is past the end until the next draw
    // compares it with the count.
    count = 1;
    std::vector<uint16_t> pixels(200 * 40);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 200, 40, 400, 1);
    chooser->Draw(nullptr, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(next->drawnState, kDrawDisabled);
    EXPECT_EQ(chooser->m_current, 0) << "clamped to the caller's new count";
    ClickNext(*chooser);
    EXPECT_EQ(chooser->m_current, 0);
    ClickPrevious(*chooser);
    EXPECT_EQ(chooser->m_current, 0);
    count = 0;
    ClickNext(*chooser);
    EXPECT_EQ(chooser->m_current, 0) << "no values: stays 0";
    // Setting the flag by hand shows that an empty count is enough by itself to disable the
    // buttons.
    chooser->m_enabled = 1;
    chooser->Draw(nullptr, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(next->drawnState, kDrawDisabled) << "no values";
    count = 2;
    chooser->DrawToSurface(&surface, 0, 0, 0);
    chooser->Draw(nullptr, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(next->drawnState, kDrawNormal);
}

TEST_F(ChooserTest, SizesAreShownAsWidthByHeight)
{
    const CBMChooserControl::Size sizes[] = {{640, 480}, {800, 600}};
    const CBMChooserControl::Size* sizeTable = sizes;
    int32_t count = 2;
    CBMChooserControl chooser(new ArrowButton, new ArrowButton, &count, &sizeTable);
    chooser.m_current = 1;
    chooser.m_valueX = 20;
    // The same text drawn by the font beside it must match.
    std::vector<uint16_t> shown(200 * 20), expected(200 * 20);
    CBMSurface surface;
    surface.Init(shown.data(), 0, 0, 200, 20, 400, 1);
    chooser.DrawToSurface(&surface, 0, 0, 0);
    // The 20 is the chooser's m_valueX, so the text starts at the same place in both buffers.
    // Whole buffers are compared, so one stray pixel fails the test.
    fonts.Tall().PrintfToSurface(expected.data(), 200, 20, 0, 20, 0, "%s", "800x600");
    EXPECT_EQ(shown, expected);
}

TEST_F(ChooserTest, TextListHighlightsAndConfirmsWithAMessageBox)
{
    CBMTextListControl list;
    ASSERT_EQ(list.ItemCount(), 10);
    EXPECT_STREQ(list.Item(9), "Test File 9");
    EXPECT_EQ(list.Height(), 10 * kFixtureTallHeight);
    // The row is y divided by the row height, so two pixels below the top of row 3 still gives 3.
    EXPECT_EQ(list.MouseMove(50, kFixtureTallHeight * 3 + 2), 0);
    EXPECT_EQ(list.ItemUnderPointer(), 3);
    EXPECT_EQ(list.MouseMove(101, 5), -1);

    // Pressed and released on another row: only the press is cleared.
    EXPECT_EQ(list.MouseDown(0, 50, 2), 0);
    EXPECT_EQ(list.MouseUp(0, 50, kFixtureTallHeight + 2), 0);
    EXPECT_EQ(list.ChosenItem(), -1);
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(list.MouseUp(0, 50, 2), -1) << "nothing pressed any more";

    EXPECT_EQ(list.MouseDown(0, 50, 2), 0);
    // The release is one pixel lower than the press: the two have to share the row, not the exact
    // point.
    EXPECT_EQ(list.MouseUp(0, 50, 3), 0);
    EXPECT_EQ(list.ChosenItem(), 0);
    // The test stops here if no box was shown, because the next lines read element 0.
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Piekeboo");
    EXPECT_EQ(Boxes().shown[0].caption, "Boo");

    // The row under the pointer is written in font 1, the others in font 21.
    CFont* plain = &fonts.Plain();
    std::vector<uint16_t> pixels(120 * 160);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 120, 160, 240, 1);
    list.MouseMove(50, kFixtureTallHeight * 5 + 1);
    list.DrawToSurface(&surface, 0, 0, 0);
    std::vector<uint16_t> row(120 * kFixtureTallHeight), expected(120 * kFixtureTallHeight);
    // Cuts row 5 out of the picture so it can be compared with text drawn at the origin. The copy
    // stays inside the buffer as long as 6 * kFixtureTallHeight is at most 160.
    std::copy(pixels.begin() + 120 * 5 * kFixtureTallHeight, pixels.begin() + 120 * 6 * kFixtureTallHeight,
              row.begin());
    plain->PrintfToSurface(expected.data(), 120, kFixtureTallHeight, 0, 0, 0, "%s", "Test File 5");
    EXPECT_EQ(row, expected);

    list.SetItems(nullptr);
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.Height(), 0);
}
