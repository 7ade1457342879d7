// The list and tab controls: the grid, the selection after the callback,
// drawing the selected child in front, and tab pages chosen by the primary
// controller.
#include "ControlTestSupport.h"

#include "gui/BMListControl.h"
#include "gui/BMSurface.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Exercises the list and tab containers with children whose answers are scripted, so that a test
// decides who takes an event and then checks the container's result, its selection and what each
// child received. MakeList builds a list of marks and keeps plain pointers to them in the fixture;
// MakeTabs uses such a list as the primary controller and adds pages. An answer of -1 means not
// taken, 0 or more means taken, and the containers report the index of the child that took it. The
// callback reaches its list through a global, which a test sets first and clears at the end.
int g_selectionSeen = -2;
CBMListControl* g_list = nullptr;
// Records what Selected() returns at the moment of the call. The value tells three cases apart:
// -2, when preset by the test, means never called, -3 means called without a list, anything else
// is the selection.
void NoteSelection(void*, int32_t, intptr_t)
{
    g_selectionSeen = g_list ? g_list->Selected() : -3;
}

// A control drawing one sprite-less mark per draw: records state and depth.
class MarkControl : public ScriptedControl {
public:
    // The fixed size of 30 x 20 enters the expected sizes below: three children 40 apart are 2 *
    // 40 + 30 = 110 wide.
    MarkControl(std::vector<std::string>* log, const char* tag, int answer) : ScriptedControl(log, tag, answer)
    {
        SetSize(30, 20);
    }
    void Draw(VorskedRenderer*, int x, int y, int* depth, int state, int last) override
    {
        TestControl::Draw(nullptr, x, y, depth, state, last);
        // The base class has already lowered the depth by one, so one is added back to record the
        // value this control was given: called with 100, it leaves 99 and records 100.
        drawnDepth = depth ? *depth + 1 : 0;
        // The counter is shared by all marks and is not reset between tests, so only comparing two
        // orders means anything, not a single value.
        order = ++s_order;
    }
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override
    {
        TestControl::DrawToSurface(surface, x, y, state);
        // The base version drops the state on this path, so it is recorded here.
        drawnState = state;
        order = ++s_order;
    }
    int drawnDepth = 0;
    int order = 0;
    static inline int s_order = 0;
};

class ListTest : public ControlTest {
protected:
    // A list of n children answering `answer`.
    CBMListControl* MakeList(int n, int answer = 0)
    {
        auto* list = new CBMListControl;
        // Forgets the children of an earlier list without deleting them; the vector holds the
        // newest list's children.
        children.clear();
        for (int i = 0; i < n; ++i) {
            // The child gets a pointer into this string. A deque does not move its elements when
            // one is appended at the end, so earlier pointers stay valid; a vector could move the
            // strings as it grows.
            tags.push_back(std::string(1, char('a' + i)));
            auto* child = new MarkControl(&log, tags.back().c_str(), answer);
            children.push_back(child);
            list->AddChild(child);
        }
        return list;
    }

    std::vector<std::string> log;
    std::deque<std::string> tags;
    std::vector<MarkControl*> children;
};

} // namespace

TEST_F(ListTest, ChildrenSitOnTheGrid)
{
    struct Case {
        const char* name;
        int size, row;
        int index, x, y;
    } cases[] = {
        {"rows of three: child 4", 3, 1, 4, 44, 32},
        {"rows of three: child 2", 3, 1, 2, 88, 0},
        {"columns of three: child 4", 3, 0, 4, 44, 32},
        {"columns of three: child 2", 3, 0, 2, 0, 64},
        {"one line (-1)", -1, 1, 4, 176, 0},
        {"one line (0)", 0, 1, 4, 176, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBMListControl> list(MakeList(5));
        // A cell is 4 + 40 = 44 wide and 2 + 30 = 32 high. With rows of three, child 4 sits in
        // column 1 of row 1, at (44, 32); with columns of three, child 2 sits in row 2 of column
        // 0, at (0, 64). Sizes -1 and 0 both give one line: 4 * 44 = 176.
        list->SetLayout(4, 2, 40, 30, c.size, c.row, 0, 0);
        int x = -1, y = -1;
        list->ChildOffset(c.index, &x, &y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
        int depth = 0;
        // Drawing must place a child at the same offset that ChildOffset reports, added to the
        // list's own position.
        list->Draw(nullptr, 1000, 2000, &depth, 0, 0);
        EXPECT_EQ(children[size_t(c.index)]->drawnX, 1000 + c.x) << c.name;
        EXPECT_EQ(children[size_t(c.index)]->drawnY, 2000 + c.y) << c.name;
    }
}

TEST_F(ListTest, EventsReachEveryChildAndTheHighestTakerIsReported)
{
    std::unique_ptr<CBMListControl> list(MakeList(3, -1));
    list->SetLayout(0, 0, 40, 0, -1, 1, 0, 0);
    EXPECT_EQ(list->MouseDown(0, 45, 5), -1);
    EXPECT_FALSE(list->IsPressed(0));
    // Each child sees the point relative to itself, 40 further left per index, even when the point
    // lies outside it. The list does no hit test of its own before passing the event on.
    EXPECT_EQ(log, (std::vector<std::string>{"a:down 45,5", "b:down 5,5", "c:down -35,5"}));
    // Children 0 and 1 both take the event now; the result is the higher index, 1, and the list
    // counts as pressed.
    children[0]->answer = 0;
    children[1]->answer = 0;
    EXPECT_EQ(list->MouseDown(0, 45, 5), 1);
    EXPECT_TRUE(list->IsPressed(0));
    EXPECT_EQ(list->HotkeyTest(65, 0), 1);
    EXPECT_EQ(list->MouseMove(1, 1), 1);
    EXPECT_TRUE(list->IsHovered());
    EXPECT_EQ(list->HitTest(1, 1), 3);
    children[0]->refreshResult = 4;
    EXPECT_EQ(list->Refresh(), 4);
    // With no children a press is not taken and nothing is hit.
    CBMListControl empty;
    EXPECT_EQ(empty.MouseDown(0, 1, 1), -1);
    EXPECT_EQ(empty.HitTest(1, 1), 0);
}

TEST_F(ListTest, TheCallbackSeesThePreviousSelection)
{
    CBMListControl* list = MakeList(3, -1);
    list->SetLayout(0, 0, 40, 0, -1, 1, 0, 0);
    list->SetCallback(NoteSelection, nullptr, 0, 0);
    // Set before any event, because NoteSelection reads the selection through this pointer.
    g_list = list;
    SetRoot(list);
    // Only child 2 answers. Its cell starts at x = 80, so the point (85, 5) is inside it.
    children[2]->answer = 0;
    g_BMGui->MouseDown(0, 85, 5);
    EXPECT_EQ(g_BMGui->MouseUp(0, 85, 5), 2);
    // A handler that reads Selected() still gets the old child, 0 here. The new index is the
    // result of MouseUp and can be read from the list after that call.
    EXPECT_EQ(g_selectionSeen, 0) << "the callback runs before the selection moves";
    EXPECT_EQ(list->Selected(), 2);
    children[2]->answer = -1;
    EXPECT_EQ(g_BMGui->MouseUp(0, 85, 5), -1);
    EXPECT_EQ(list->Selected(), 2) << "a release nobody takes keeps the selection";
    // Cleared so that a later callback does not read a list that no longer exists.
    g_list = nullptr;
}

TEST_F(ListTest, KeysFireTheListsOwnHotkeyOnlyWhenAChildAnswered)
{
    std::unique_ptr<CBMListControl> list(MakeList(2, -1));
    list->SetHotkey(70, 0, 0);
    list->SetCallback(NoteSelection, nullptr, 0, 0);
    g_list = list.get();
    // The global keeps its value from earlier tests, so it is put back to "never called" first.
    g_selectionSeen = -2;
    EXPECT_EQ(list->KeyBindingInput(70, 0), -1);
    EXPECT_EQ(g_selectionSeen, -2);
    // Hotkey 70 is the list's own, yet the callback runs only once a child takes the key. The call
    // then returns that child's index, 1, while the callback still sees selection 0.
    children[1]->answer = 0;
    EXPECT_EQ(list->KeyBindingInput(70, 0), 1);
    EXPECT_EQ(g_selectionSeen, 0);
    g_list = nullptr;
}

TEST_F(ListTest, TheSelectedChildIsDrawnHighlightedAndInFront)
{
    std::unique_ptr<CBMListControl> list(MakeList(3));
    list->SetLayout(0, 0, 40, 0, -1, 1, 1, 1);
    children[1]->MouseDown(0, 0, 0);
    list->MouseUp(0, 45, 5);
    ASSERT_EQ(list->Selected(), 2) << "every child answers; the highest index wins";
    int depth = 100;
    list->Draw(nullptr, 0, 0, &depth, 0, 9);
    // The running depth goes 100, 99, 98 for the three children. The selected one is drawn at 98 -
    // 3 = 95, but the running value is not lowered by those 3 as well: it ends at 97, one step per
    // child.
    EXPECT_EQ(children[0]->drawnDepth, 100);
    EXPECT_EQ(children[1]->drawnDepth, 99);
    EXPECT_EQ(children[2]->drawnDepth, 98 - 3) << "lowered by the number of children";
    EXPECT_EQ(children[2]->drawnState, kDrawHighlighted);
    // The last argument reaches the selected child; child 0 gets 0 in its place.
    EXPECT_EQ(children[2]->drawnLast, 9);
    EXPECT_EQ(children[0]->drawnLast, 0);
    EXPECT_EQ(depth, 97);
    EXPECT_EQ(list->Width(), 110);
    EXPECT_EQ(list->Height(), 20);

    // The surface path: the selected child comes last.
    list->MouseUp(0, 5, 5);
    ASSERT_EQ(list->Selected(), 2);
    for (MarkControl* child : children)
        child->answer = -1;
    // With child 0 as the only taker, the release moves the selection from 2 to 0. That matters
    // for the order check: child 0 would otherwise be drawn first anyway.
    children[0]->answer = 0;
    list->MouseUp(0, 5, 5);
    ASSERT_EQ(list->Selected(), 0);
    // A null surface works here because the marks record the call and paint nothing.
    list->DrawToSurface(nullptr, 0, 0, 0);
    EXPECT_GT(children[0]->order, children[2]->order);
    EXPECT_EQ(children[0]->drawnState, kDrawHighlighted);
    EXPECT_EQ(children[1]->drawnState, kDrawNormal);
    EXPECT_EQ(children[0]->drawnX, 0);
}

TEST_F(ListTest, ResetReachesChildrenOnly)
{
    std::unique_ptr<CBMListControl> list(MakeList(2));
    list->MouseDown(0, 1, 1);
    list->ResetMouseState();
    // A reset clears nothing in the list itself: both children are reset, but the list still
    // reports button 0 as pressed.
    EXPECT_TRUE(list->IsPressed(0));
    EXPECT_EQ(children[0]->resets + children[1]->resets, 2);
}

// ---- Tabs ------------------------------------------------------------------------------------

namespace {

class TabTest : public ListTest {
protected:
    // Three tab buttons in a row as primary, three pages below.
    CBMTabControl* MakeTabs(int pageCount = 3)
    {
        // The primary's buttons start silent, so events fall through to the page until a test lets
        // one of them answer.
        CBMListControl* buttons = MakeList(3, -1);
        buttons->SetLayout(0, 0, 40, 0, -1, 1, 1, 0);
        // Kept apart from children, which the next MakeList call would clear.
        tabs = children;
        auto* tab = new CBMTabControl(buttons);
        tab->SetPrimaryPosition(0, 0);
        tab->SetSecondaryPosition(0, 30);
        pages.clear();
        for (int i = 0; i < pageCount; ++i) {
            tags.push_back("page" + std::to_string(i));
            auto* page = new MarkControl(&log, tags.back().c_str(), 0);
            pages.push_back(page);
            tab->AddPage(page);
        }
        return tab;
    }
    std::vector<MarkControl*> tabs;
    std::vector<MarkControl*> pages;
};

} // namespace

TEST_F(TabTest, ReleasingATabButtonShowsItsPage)
{
    CBMTabControl* tab = MakeTabs();
    SetRoot(tab);
    tabs[2]->answer = 0;
    g_BMGui->MouseDown(0, 85, 5);
    // The primary's result doubles as the page number: button 2 answers, so page 2 becomes
    // current.
    EXPECT_EQ(g_BMGui->MouseUp(0, 85, 5), 2);
    EXPECT_EQ(tab->Current(), 2);
    EXPECT_EQ(tab->CurrentPage(), pages[2]);
    // Silenced again, or the primary would take the next press and the page would not get it.
    tabs[2]->answer = -1;

    log.clear();
    EXPECT_EQ(g_BMGui->MouseDown(0, 7, 40), 0);
    // Pages lie at (0, 30), so the point (7, 40) reaches the page as (7, 10).
    EXPECT_EQ(log.back(), "page2:down 7,10") << "the page gets the event at its own position";

    tabs[0]->answer = 0;
    EXPECT_EQ(tab->KeyBindingInput(VK_F1, 0), 0);
    EXPECT_EQ(tab->Current(), 0) << "a key the primary answers switches pages too";

    int depth = 0;
    tab->Draw(nullptr, 10, 10, &depth, 0, 0);
    EXPECT_EQ(pages[0]->draws, 1);
    EXPECT_EQ(pages[2]->draws, 0);
    // Drawn at y = 10 with the pages 30 lower gives 40. The height below is 30 + 20 = 50, the
    // page's offset plus its own height.
    EXPECT_EQ(pages[0]->drawnY, 40);
    EXPECT_EQ(tab->Width(), 110);
    EXPECT_EQ(tab->Height(), 50);
}

TEST_F(TabTest, MovingOntoThePrimaryTakesThePagesHover)
{
    std::unique_ptr<CBMTabControl> tab(MakeTabs());
    tabs[0]->answer = -1;
    EXPECT_EQ(tab->MouseMove(5, 40), 0);
    EXPECT_TRUE(pages[0]->IsHovered());
    tabs[0]->answer = 0;
    log.clear();
    EXPECT_EQ(tab->MouseMove(5, 5), 0);
    // The page is told to move to (-1, -1), a point outside it, and so drops its hover when the
    // primary takes the move.
    EXPECT_EQ(log.back(), "page0:move -1,-1");
    EXPECT_FALSE(pages[0]->IsHovered());
}

TEST_F(TabTest, PageNumbersOutsideThePagesShowNothing)
{
    std::unique_ptr<CBMTabControl> tab(MakeTabs(2));
    // There are three buttons but two pages, so button 2 picks a number without a page.
    tabs[2]->answer = 0;
    EXPECT_EQ(tab->MouseUp(0, 85, 5), 2);
    EXPECT_EQ(tab->Current(), 2) << "kept even though no page has that number";
    EXPECT_EQ(tab->CurrentPage(), nullptr);
    tabs[2]->answer = -1;
    // Neither the primary nor a page can take the event now, so it comes back as not taken instead
    // of going to page 0 or 1.
    EXPECT_EQ(tab->MouseDown(0, 5, 40), -1);
    EXPECT_EQ(tab->KeyChar('x', 0), -1);
    int depth = 0;
    tab->Draw(nullptr, 0, 0, &depth, 0, 0);
    EXPECT_EQ(pages[0]->draws + pages[1]->draws, 0);
    pages[0]->refreshResult = 1;
    pages[1]->refreshResult = 1;
    EXPECT_EQ(tab->Refresh(), 2) << "every page ticks, shown or not";

    // With no pages at all the primary's answer is still returned and kept as the current number.
    CBMTabControl bare(new ScriptedControl(nullptr, "", 4));
    EXPECT_EQ(bare.MouseUp(0, 1, 1), 4);
    EXPECT_EQ(bare.Current(), 4);
    EXPECT_EQ(bare.HitTest(0, 0), 1);
}

TEST_F(TabTest, NamesAreSearchedInTheTabThePrimaryAndThePages)
{
    std::unique_ptr<CBMTabControl> tab(MakeTabs());
    tab->SetName("Tabs");
    tabs[1]->SetName("Second");
    pages[2]->SetName("Last page");
    EXPECT_EQ(tab->MatchName("tabs"), tab.get());
    EXPECT_EQ(tab->MatchName("second"), tabs[1]);
    // Page 2 is not the one shown, as a new tab control starts on page 0; names are found on
    // hidden pages too.
    EXPECT_EQ(tab->MatchName("last page"), pages[2]);
    EXPECT_EQ(tab->MatchName("none"), nullptr);
}
