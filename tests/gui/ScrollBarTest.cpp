// Scroll bars and the simple scroller: bringing content into view, held
// arrows, paging, thumb drags, autohide and following the end of a log.
#include "ControlTestSupport.h"

#include "gui/BMHorizScrollBarControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A part that answers presses, releases and hit tests only inside its own
// w × h box, and fills that box with its colour when drawn into a surface.
class BoxControl : public TestControl {
public:
    // Colour 0 means the box paints nothing, which keeps the content from covering the pixels a
    // test looks at.
    BoxControl(int w, int h, uint16_t colour = 0) : m_colour(colour)
    {
        m_width = w;
        m_height = h;
    }
    // The right and bottom edges are outside: a 16 x 16 box takes 0 to 15 both ways.
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    int MouseDown(int, int x, int y) override { return Inside(x, y) ? 0 : -1; }
    int MouseUp(int, int x, int y) override { return Inside(x, y) ? 0 : -1; }
    int HitTest(int x, int y) override { return Inside(x, y) ? 1 : 0; }
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override
    {
        TestControl::DrawToSurface(surface, x, y, state);
        if (m_colour)
            surface->FillRect(x, y, x + m_width, y + m_height, m_colour);
    }
    // Lets a test grow or shrink the content while the bar is in use; the bar notices on a later
    // tick.
    void SetHeight(int h) { m_height = h; }

private:
    uint16_t m_colour;
};

constexpr int kBarWidth = 120;
constexpr int kBarHeight = 200;

// Arrows and thumb 16 × 16 in the column at x 0; the content, 500 high,
// shows in (20, 0)-(120, 200): a view of 200. The track runs from 16 to 184
// and the thumb travels 152 pixels.
class ScrollBarTest : public testing::Test {
protected:
    ScrollBarTest()
        : up(new BoxControl(16, 16, 0x001F)), thumb(new BoxControl(16, 16, 0x07E0)),
          down(new BoxControl(16, 16, 0xF800)), content(new BoxControl(100, 500)),
          bar(up, thumb, down, content), pixels(size_t(kBarWidth * kBarHeight), 0)
    {
        bar.SetContentArea(20, 0, 120, 200);
        // The row length is given in bytes, two for each 16-bit pixel.
        surface.Init(pixels.data(), 0, 0, kBarWidth, kBarHeight, kBarWidth * 2, 1);
        // Drawing also lays out the parts, so the bar is drawn once before a test presses
        // anything, and again wherever a test relies on a moved thumb.
        LayOut();
    }
    void LayOut() { bar.DrawToSurface(&surface, 0, 0, 0); }
    // One Refresh is one tick of a held arrow; the offset afterwards is returned.
    int Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            bar.Refresh();
        return bar.ScrollOffset();
    }

    // Declared before the bar because members are built in this order and the bar's constructor
    // takes these pointers.
    BoxControl *up, *thumb, *down, *content;
    CBMScrollBarControl bar;
    std::vector<uint16_t> pixels;
    CBMSurface surface;
};

} // namespace

TEST_F(ScrollBarTest, ContentMovedBringsRangesIntoView)
{
    EXPECT_EQ(bar.MaxScroll(), 300);
    // The cases build on each other, each starting from the offset the one before left. From 0,
    // the range 400 to 416 must end at the view's bottom: 416 - 200 = 216. From 216, the range at
    // 100 lies above and goes to the top; from 100, the range at 150 is already visible.
    struct Case {
        int first, length, offset;
    } cases[] = {
        {-1, -1, 300}, // the end
        {0, 16, 0},    // above the view: to its top
        {400, 16, 216},
        {100, 16, 100},
        {150, 16, 100}, // already in view
        {-50, 10, 0},   // never above 0
    };
    for (const Case& c : cases) {
        // The result is the largest offset, 500 - 200 = 300, not the new one.
        EXPECT_EQ(bar.ContentMoved(c.first, c.length), 300);
        EXPECT_EQ(bar.ScrollOffset(), c.offset) << c.first << "," << c.length;
    }
}

TEST_F(ScrollBarTest, HeldArrowAcceleratesWhateverTheScrollSpeed)
{
    bar.SetScrollSpeed(7);
    ASSERT_EQ(bar.MouseDown(0, 5, 190), 0) << "the down arrow";
    // The first 14 ticks move one pixel each, the next 15 two and the 15 after that three. The
    // speed of 7 set above has no part in it.
    EXPECT_EQ(Ticks(14), 14);
    EXPECT_EQ(Ticks(15), 14 + 30);
    EXPECT_EQ(Ticks(15), 14 + 30 + 45) << "44 ticks scroll 89 pixels";
    bar.MouseUp(0, 5, 190);
    EXPECT_EQ(Ticks(5), 89) << "released: no more scrolling";

    ASSERT_EQ(bar.MouseDown(0, 5, 5), 0) << "the up arrow";
    // Had the count of the earlier hold been kept, these three ticks would move three pixels each
    // and reach 80 instead of 86.
    EXPECT_EQ(Ticks(3), 86) << "a new hold starts again at one pixel";
    EXPECT_EQ(Ticks(200), 0) << "never above the top";
}

TEST_F(ScrollBarTest, TrackPressesPageOnRelease)
{
    bar.ContentMoved(-1, -1);
    LayOut();
    EXPECT_EQ(bar.ThumbY(), 16 + 152);
    EXPECT_EQ(bar.MouseDown(0, 5, 50), 0) << "above the thumb";
    EXPECT_EQ(bar.ScrollOffset(), 300) << "nothing before the release";
    EXPECT_EQ(bar.MouseUp(0, 5, 50), 0);
    // A page is the height of the view: 300 - 200 = 100.
    EXPECT_EQ(bar.ScrollOffset(), 100);
    // The redraw moves the thumb to 16 + 152 * 100 / 300 = 66. At its old place, 168 to 184, it
    // would cover y = 180, and the press below is meant for the track.
    LayOut();
    EXPECT_EQ(bar.MouseDown(0, 5, 180), 0) << "below the thumb";
    EXPECT_EQ(bar.MouseUp(0, 5, 180), 0);
    EXPECT_EQ(bar.ScrollOffset(), 300);
    bar.PageDown();
    EXPECT_EQ(bar.ScrollOffset(), 300);
    EXPECT_TRUE(bar.IsAtEnd()) << "paging past the end";
    // The wheel pages too.
    EXPECT_EQ(bar.MouseWheel(1), 1);
    EXPECT_EQ(bar.ScrollOffset(), 100);
    EXPECT_FALSE(bar.IsAtEnd());
}

TEST_F(ScrollBarTest, ThumbDraggedPastTheTrackStopsAtTheEnd)
{
    // With offset 0 the thumb covers y 16 to 32, so the press at 20 grabs it.
    ASSERT_EQ(bar.MouseDown(0, 5, 20), 0) << "the thumb";
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(bar.MouseMove(5, 400), 0);
    EXPECT_EQ(bar.ThumbY(), 16 + 152);
    // The offset is read after a tick. The thumb has made its full travel of 152 pixels, which
    // stands for the full 300.
    bar.Refresh();
    EXPECT_EQ(bar.ScrollOffset(), 300);
    // The anchor stayed where the clamping began: moving back a little
    // leaves the thumb at the end.
    bar.MouseMove(5, 300);
    EXPECT_EQ(bar.ThumbY(), 16 + 152);
    bar.MouseUp(0, 5, 300);
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(ScrollBarTest, AutohideDrawsNothingAndRefusesPresses)
{
    bar.SetAutohide(1);
    // 150 is less than the view of 200, so there is nothing to scroll, and the next tick hides the
    // bar.
    content->SetHeight(150);
    bar.Refresh();
    EXPECT_FALSE(bar.IsVisible());
    // The constructor has already painted the parts, so the old pixels are wiped before looking
    // for new ones.
    std::fill(pixels.begin(), pixels.end(), uint16_t(0));
    LayOut();
    EXPECT_EQ(pixels[size_t(5 * kBarWidth + 5)], 0) << "the up arrow is not drawn";
    // One draw came from the constructor and one from the call above, although the pixel stayed
    // empty.
    EXPECT_EQ(up->surfaceDraws, 2) << "but still measured";
    EXPECT_EQ(bar.MouseDown(0, 5, 5), -1);
    EXPECT_EQ(bar.MouseDown(0, 50, 50), -1) << "the content gets nothing either";

    content->SetHeight(500);
    bar.Refresh();
    EXPECT_TRUE(bar.IsVisible());
    LayOut();
    EXPECT_EQ(pixels[size_t(5 * kBarWidth + 5)], 0x001F);
    EXPECT_EQ(pixels[size_t(190 * kBarWidth + 5)], 0xF800);
    EXPECT_EQ(pixels[size_t(20 * kBarWidth + 5)], 0x07E0) << "the thumb at the track's start";
}

TEST_F(ScrollBarTest, FollowEndKeepsTheLastLineInViewUntilScrolledAway)
{
    bar.SetFollowEnd(1);
    EXPECT_EQ(Ticks(1), 300);
    content->SetHeight(600);
    // The end moves to 600 - 200 = 400, and the offset goes with it.
    EXPECT_EQ(Ticks(1), 400) << "growing content is followed";
    bar.MouseDown(0, 5, 5);
    EXPECT_EQ(Ticks(1), 399);
    bar.MouseUp(0, 5, 5);
    content->SetHeight(700);
    // The end is now at 700 - 200 = 500, but the offset stays at 399, where the user left it.
    EXPECT_EQ(Ticks(1), 399) << "one step up stops the following";
    EXPECT_FALSE(bar.IsAtEnd());
}

TEST_F(ScrollBarTest, ContentGetsEventsWithTheOffsetAdded)
{
    std::vector<std::string> log;
    auto* scripted = new ScriptedControl(&log, "content", 3);
    scripted->SetSize(100, 500);
    CBMScrollBarControl other(new BoxControl(16, 16), new BoxControl(16, 16), new BoxControl(16, 16), scripted);
    other.SetContentArea(20, 0, 120, 200);
    // Drawn before the first event, as the fixture does with its own bar, so that the parts have
    // their places.
    other.DrawToSurface(&surface, 0, 0, 0);
    other.ContentMoved(400, 16);
    EXPECT_EQ(other.MouseDown(0, 30, 10), 3);
    EXPECT_EQ(other.MouseMove(30, 10), 3);
    EXPECT_EQ(other.MouseMove(30, 10), -1) << "the same point as the last move is ignored";
    EXPECT_EQ(other.MouseUp(0, 200, 10), -1) << "outside the content";
    // The content area starts at x = 20 and the offset is 416 - 200 = 216, so (30, 10) arrives as
    // (10, 226). The repeated move leaves no entry. A release outside still reaches the content,
    // as (-1, -1), so that it can end its press.
    EXPECT_EQ(log, (std::vector<std::string>{"content:down 10,226", "content:move 10,226", "content:up -1,-1"}));
}

TEST(SimpleScrollerTest, ArrowsScrollWithinTheContent)
{
    auto* content = new BoxControl(100, 260);
    CBMSimpleVScrollControl scroller(new BoxControl(16, 16), new BoxControl(16, 16), content);
    scroller.SetUpPosition(0, 0);
    scroller.SetDownPosition(0, 100);
    scroller.SetContentArea(20, 0, 120, 200);
    ASSERT_EQ(scroller.MouseDown(0, 5, 105), 0);
    for (int i = 0; i < 44; ++i)
        scroller.Refresh();
    // The same 44 ticks move a scroll bar by 89 pixels; here 260 - 200 = 60 is the limit.
    EXPECT_EQ(scroller.ScrollOffset(), 60) << "stops at content height - view height";
    scroller.MouseUp(0, 5, 105);
    ASSERT_EQ(scroller.MouseDown(0, 5, 5), 0);
    for (int i = 0; i < 3; ++i)
        scroller.Refresh();
    EXPECT_EQ(scroller.ScrollOffset(), 57);
}

TEST(HorizScrollBarTest, ArrowsDragsAndPagesMoveTheHorizontalOffset)
{
    // A 200 × 40 area; the row of 12-pixel parts 1 pixel above the bottom.
    auto* content = new BoxControl(500, 20);
    CBMHorizScrollBarControl bar(new BoxControl(12, 12), new BoxControl(12, 12), new BoxControl(12, 12), content);
    // The row of parts starts at y = 40 - 12 - 1 = 27, so the presses at y = 30 hit it and the one
    // at y = 10 hits the content.
    bar.SetShift(-1);
    std::vector<uint16_t> pixels(200 * 40);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 200, 40, 400, 1);
    auto layOut = [&] { bar.DrawToSurface(&surface, 0, 0, 0); };
    layOut();
    EXPECT_EQ(bar.MaxHorizontalScroll(), 300);

    ASSERT_EQ(bar.MouseDown(0, 190, 30), 0) << "the right arrow";
    for (int i = 0; i < 44; ++i)
        bar.Refresh();
    EXPECT_EQ(bar.HorizontalOffset(), 89);
    bar.MouseUp(0, 190, 30);

    layOut();
    // The track is 200 - 2 * 12 = 176 wide and the thumb 12, which leaves 164 to travel. At offset
    // 89 the thumb is at 12 + 48 = 60.
    EXPECT_EQ(bar.ThumbX(), 12 + 164 * 89 / 300);
    ASSERT_EQ(bar.MouseDown(0, bar.ThumbX() + 2, 30), 0) << "the thumb";
    bar.MouseMove(bar.ThumbX() + 40, 30);
    bar.Refresh();
    EXPECT_GT(bar.HorizontalOffset(), 89);
    bar.MouseMove(-1, -1);
    // Leaving puts back the offset from before the drag, not the one reached during it.
    EXPECT_EQ(bar.HorizontalOffset(), 89) << "a drag that leaves is cancelled";
    EXPECT_FALSE(bar.IsDragging());

    layOut();
    EXPECT_EQ(bar.MouseDown(0, 150, 30), 0) << "the track right of the thumb";
    EXPECT_EQ(bar.HorizontalOffset(), 89);
    bar.MouseUp(0, 150, 30);
    // The track pages by the view's width on release: 89 + 200 = 289. One more page is cut to 300.
    EXPECT_EQ(bar.HorizontalOffset(), 289);
    bar.PageDown();
    EXPECT_EQ(bar.HorizontalOffset(), 300);
    layOut();
    EXPECT_EQ(bar.MouseDown(0, 50, 10), 0) << "the content above the row, at x 350";
    EXPECT_EQ(content->drawnX, -300) << "drawn moved left by the offset";
}
