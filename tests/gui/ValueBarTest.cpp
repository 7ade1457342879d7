// The gauges: the value bar's copies and cut, its range and tooltip; the
// level gauge's blank rows; the effect bar's clamped value.
#include "ControlTestSupport.h"

#include "gui/BMValueBarControl.h"

#include <gtest/gtest.h>

namespace {

class ValueBarTest : public ControlTest {
protected:
    // The lengths of the first span of every row.
    static std::vector<int> FirstSpanLengths(const TSprite* sprite)
    {
        std::vector<int> lengths;
        // Rows differ in size, so they are walked one after another instead of being indexed.
        const uint8_t* row = SpriteFirstRow(sprite);
        for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row))
            lengths.push_back(RowSpanCount(row) ? RowSpanLength(row, 0) : 0);
        return lengths;
    }
};

TEST_F(ValueBarTest, CopiesAndCutFollowTheValue)
{
    const int image = AddImage(20, 4, 0x07E0);
    // The bar is 60 wide and its image 20, with a range of 0 to 100. Value 50 fills 30 pixels: one
    // whole copy and a cut of 10. Value 10 fills 6: no whole copy and a cut of 6. The cut copy is
    // never narrower than one pixel, so at 100 it still follows the three whole copies as a fourth
    // sprite, while at 0 nothing is drawn.
    struct Case {
        const char* what;
        int value;
        int fullCopies;
        int cut;
        int shownValue;
        size_t sprites;
    } cases[] = {
        {"half", 50, 1, 10, 50, 2},
        {"the minimum", 0, 0, 1, 0, 0},
        {"the maximum", 100, 3, 1, 100, 4},
        {"below the range", -30, 0, 1, 0, 0},
        {"a little", 10, 0, 6, 10, 1},
    };
    for (const Case& c : cases) {
        CBMValueBarControl bar(image, kImages, 60, 512);
        // Moving away from 99 first means that every case has to change the bar, and none passes
        // on the state of a new one.
        bar.SetValue(99);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.FullCopies(), c.fullCopies) << c.what;
        EXPECT_EQ(bar.Value(), c.shownValue) << c.what;
        EXPECT_EQ(FirstSpanLengths(bar.CutCopy()), std::vector<int>(4, c.cut)) << c.what;
        SpriteRecorder recorder;
        // Draw lowers the depth through the pointer by one for each sprite, so the copies get 100,
        // 99, 98 and so on.
        int depth = 100;
        bar.Draw(&recorder, 5, 7, &depth, 0, 0);
        ASSERT_EQ(recorder.draws.size(), c.sprites) << c.what;
        for (size_t i = 0; i < recorder.draws.size(); ++i) {
            EXPECT_EQ(recorder.draws[i].x, 5 + 20 * int(i)) << c.what;
            EXPECT_EQ(recorder.draws[i].depth, 100 - int(i)) << c.what;
            EXPECT_EQ(recorder.draws[i].flags, 512) << c.what;
        }
        // Calling back() on an empty list is undefined, and the two cases at the minimum record no
        // draws.
        if (!recorder.draws.empty()) {
            EXPECT_EQ(recorder.draws.back().sprite, bar.CutCopy()) << c.what;
        }
    }
}

TEST_F(ValueBarTest, NewBarsShowOneWholeImageAndRangesOrderThemselves)
{
    const int image = AddImage(20, 4, 0x07E0);
    CBMValueBarControl fresh(image, kImages, -1, 0);
    EXPECT_EQ(fresh.Width(), 20) << "-1 takes the image's width";
    EXPECT_EQ(fresh.Height(), 4);
    // Until a value or range is set, the cut copy is the uncut image.
    EXPECT_EQ(FirstSpanLengths(fresh.CutCopy()), std::vector<int>(4, 20));

    CBMValueBarControl bar(image, kImages, 60, 0);
    // The bounds come in the wrong order and are swapped, giving 0 to 10.
    bar.SetRange(10, 0);
    EXPECT_EQ(bar.Minimum(), 0);
    EXPECT_EQ(bar.Maximum(), 10);
    EXPECT_EQ(bar.Value(), 10) << "the value is pulled into the range";
    EXPECT_EQ(bar.FullCopies(), 3);

    CBMValueBarControl flat(image, kImages, 60, 0);
    // Maximum minus minimum is 0 here, so no share of the width can be worked out by dividing by
    // it.
    flat.SetRange(5, 5);
    EXPECT_EQ(flat.Value(), 5);
    EXPECT_EQ(flat.FullCopies(), 3) << "equal bounds: the whole width";
}

TEST_F(ValueBarTest, TooltipNamesValueAndMaximum)
{
    const int image = AddImage(20, 4, 0x07E0);
    CBMValueBarControl bar(image, kImages, 60, 0);
    bar.SetRange(0, 80);
    bar.SetValue(30);
    EXPECT_EQ(bar.MouseMove(3, 2), -1) << "moves also reach the controls below";
    EXPECT_STREQ(g_BMGui->Tooltip().Text(), "30/80");
    bar.SetName("HP");
    // The new name reaches the tooltip with the next move over the bar.
    bar.MouseMove(4, 2);
    EXPECT_STREQ(g_BMGui->Tooltip().Text(), "HP 30/80");
    EXPECT_EQ(bar.MouseMove(60, 2), -1);
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr) << "x = width is outside";
    // The press is passed on with -1 although HitTest answers 0 for the same point: the bar is
    // there, but takes no clicks.
    EXPECT_EQ(bar.MouseDown(0, 3, 2), -1);
    EXPECT_EQ(bar.HitTest(3, 2), 0);
}

TEST_F(ValueBarTest, LevelGaugeShowsItsLowestRows)
{
    const int image = AddImage(6, 10, 0x001F);
    CBMLevelGaugeControl gauge(image, kImages, 0);
    gauge.SetPercent(30);
    // 30 percent of 10 rows is 3. The copy keeps its full height and the seven rows above are
    // emptied, so the level rises from the bottom without moving the image.
    EXPECT_EQ(FirstSpanLengths(gauge.Copy()), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 6, 6, 6}));
    gauge.SetPercent(100);
    EXPECT_EQ(FirstSpanLengths(gauge.Copy()), std::vector<int>(10, 6)) << "a full gauge shows the whole image";
    SpriteRecorder recorder;
    int depth = 0;
    gauge.Draw(&recorder, 0, 0, &depth, 0, 0);
    EXPECT_EQ(recorder.draws.size(), 1u);
    gauge.SetPercent(0);
    gauge.Draw(&recorder, 0, 0, &depth, 0, 0);
    // The recorder is shared by both draws, so a count still at 1 means the second added nothing.
    EXPECT_EQ(recorder.draws.size(), 1u) << "0 percent draws nothing";
}

TEST_F(ValueBarTest, EffectBarClampsAndDrawsThroughTheEffect)
{
    const int image = AddImage(60, 12, 0xF800);
    CBMEffectBarControl bar(image, kImages);
    bar.SetValue(150);
    EXPECT_EQ(bar.Value(), 100);
    // The bounds are swapped to 20 and 40, and the value of 100 drops to the new maximum.
    bar.SetRange(40, 20);
    EXPECT_EQ(bar.Value(), 40);
    bar.SetRange(0, 100);
    bar.SetValue(50);
    SpriteRecorder recorder;
    int depth = 0;
    bar.Draw(&recorder, 0, 0, &depth, 0, 0);
    ASSERT_EQ(recorder.draws.size(), 1u);
    // The bar's rows 2 to 8 darken to a quarter right of half its 56 pixels.
    const TSprite* shown = recorder.draws[0].sprite;
    ASSERT_NE(shown, nullptr);
    const uint8_t* base = SpritePixelBase(shown);
    // Pixels take two bytes each, hence 2 * x from the start of the row's pixels.
    auto pixel = [&](int x, int y) { return uint16_t(SpriteRead16(RowPixels(base, SpriteRowAt(shown, y)) + 2 * x)); };
    // Half of 56 is 28, so 27 is the last bright column and 28 the first dark one. The red part of
    // 0xF800 is 31; a quarter, rounded down, is 7, which gives 0x3800.
    EXPECT_EQ(pixel(27, 2), 0xF800);
    EXPECT_EQ(pixel(28, 2), 0x3800);
    EXPECT_EQ(pixel(55, 8), 0x3800);
    // Column 56 and rows 1 and 9 lie just outside the darkened area and keep the image's colour.
    EXPECT_EQ(pixel(56, 8), 0xF800);
    EXPECT_EQ(pixel(40, 9), 0xF800);
    EXPECT_EQ(pixel(40, 1), 0xF800);
    // A press is taken only inside the 60-pixel image and with a first argument of 0; with 1, or
    // at x = 70, the answer is -1.
    EXPECT_EQ(bar.MouseDown(0, 2, 1), 0);
    EXPECT_EQ(bar.MouseDown(1, 2, 1), -1);
    EXPECT_EQ(bar.MouseDown(0, 70, 1), -1);
}

} // namespace
