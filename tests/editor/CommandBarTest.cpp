// The command bar's menu tree from the editor's command table, its checks
// and its dispatch under simulated clicks, and the state bar's fields; the
// golden frame of both bars on the headless renderer.
#include "EditorBarsFixture.h"

#include "editor/CommandBar.h"
#include "editor/StateBar.h"
#include "graphics/GoldenPng.h"
#include "plates/EditorWindow.h"
#include "support/RenderTestSupport.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Stands in for the editor behind the bar: ids collects each dispatched command in order, so a
// test can compare the whole history at once. bar and clearExtra matter only to the test in which
// a command changes the menu tree while it is being dispatched.
struct Commands {
    std::vector<int> ids;
    CCommandBar* bar = nullptr;
    bool clearExtra = false;
    // Static because the bar takes a plain function and a data pointer; the object comes back
    // through data, which must therefore be the address of a Commands.
    static void Take(void* data, int32_t command, intptr_t value)
    {
        auto* commands = static_cast<Commands*>(data);
        EXPECT_EQ(value, 0);
        // Recorded before the group is cleared, so the id is kept even when the item it came from
        // goes away in this same call.
        commands->ids.push_back(command);
        // A module change clears the group its item may sit in.
        if (commands->clearExtra && commands->bar)
            commands->bar->ClearGroup(kCommandGroupExtra);
    }
};

class CommandBarTest : public EditorBarsFixture {
protected:
    // The last argument stretches the bar to the right edge of the screen. No draw happens here,
    // so a new fixture has items but no sizes or positions yet.
    CommandBarTest() : bar(Commands::Take, &commands, 0, 0, true)
    {
        commands.bar = &bar;
        bar.AddItems(kEditorCommandTable);
    }
    // Lays the open menus out as the first draw does.
    void Lay()
    {
        // The tests read positions and pixels back from the menus themselves, so Draw gets a null
        // first argument and its depth result is dropped.
        int depth = 0;
        bar.Draw(nullptr, 0, 0, &depth);
    }
    // For groups that must exist: the result is dereferenced. Tests that expect a group to be
    // absent call FindGroup themselves and compare with null. Each call searches the tree again,
    // so it also finds a sub-menu that has been replaced.
    CCommandMenu& Menu(int group)
    {
        CCommandMenu* menu = bar.Root()->FindGroup(group);
        EXPECT_NE(menu, nullptr) << group;
        return *menu;
    }
    // Returns the first match. Separators share one id, so asking for kCommandSeparatorId gives
    // the topmost separator of the list.
    static int IndexOf(const CCommandMenu& menu, int id)
    {
        for (int i = 0; i < menu.Count(); ++i)
            if (menu.Item(i).id == id)
                return i;
        return -1;
    }
    // A press in the middle of the item's cell.
    void Press(CCommandMenu& menu, int id)
    {
        // Clicks are matched against the positions of the last draw, so a menu opened by the
        // previous press has to be laid out before it can be hit.
        Lay();
        const int i = IndexOf(menu, id);
        // A failed ASSERT leaves only this helper; the calling test goes on without the click.
        ASSERT_GE(i, 0) << id;
        // Item x counts from the menu's left edge, so a bar item is hit at menu x + item x + half
        // its width. A list has equal rows: item 2 with row height h is hit at 2h + h/2 below the
        // menu's top.
        if (menu.Layout() == kCommandLayoutHorizontal)
            bar.MouseDown(0, menu.X() + menu.Item(i).x + menu.Item(i).width / 2, menu.Y() + 2);
        else
            bar.MouseDown(0, menu.X() + 20, menu.Y() + i * menu.RowHeight() + menu.RowHeight() / 2);
    }
    void PressAt(int x, int y)
    {
        Lay();
        bar.MouseDown(0, x, y);
    }

    // Declared before bar, so it is built first and destroyed last; the bar holds its address as
    // callback data.
    Commands commands;
    CCommandBar bar;
};

TEST_F(CommandBarTest, TheTreeFollowsTheTable)
{
    const CCommandMenu& root = *bar.Root();
    ASSERT_EQ(root.Count(), 6);
    // Extra (1006) stands before View (1005): the order comes from the table's rows, not from the
    // ids.
    const std::vector<std::pair<std::string, int>> top = {{"File", 1002},  {"World", 1003}, {"Mode", 1004},
                                                          {"Extra", 1006}, {"View", 1005},  {"Help", 1007}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(root.Item(i).text, top[size_t(i)].first);
        EXPECT_EQ(root.Item(i).id, top[size_t(i)].second);
    }
    EXPECT_EQ(root.Layout(), kCommandLayoutHorizontal);
    EXPECT_TRUE(root.IsOpen());
    struct Group {
        int id;
        int count;
        int separators;
        const char* first;
        int lastId;
    };
    // The counts include separators, so File's 20 entries are 14 commands and 6 separators. An id
    // can be both an item and a group: 3014 is the last item of World and also the sub-menu that
    // begins with "Position".
    const Group groups[] = {
        {1002, 20, 6, "Save", 2004},
        {1003, 7, 2, "Select Map...", 3014},
        {3002, 3, 0, "1024 x 1024", 3007},
        {3003, 3, 0, "1024 x 1024", 3010},
        {3004, 4, 0, "1024 x 1024", 3020},
        {3014, 3, 0, "Position", 3017},
        {1004, 20, 0, "Objects", 4021},
        {1005, 19, 6, "Objects", 5008},
        {1007, 1, 0, "*LOL* ...and still somebody is trying...", 1001},
    };
    for (const Group& g : groups) {
        CCommandMenu& menu = Menu(g.id);
        // Stops the test on a wrong count, because the checks below index the first and last item
        // and would leave the range of an empty menu.
        ASSERT_EQ(menu.Count(), g.count) << g.id;
        int separators = 0;
        for (int i = 0; i < menu.Count(); ++i)
            if (menu.Item(i).separator) {
                ++separators;
                EXPECT_EQ(menu.Item(i).id, kCommandSeparatorId) << g.id;
            }
        EXPECT_EQ(separators, g.separators) << g.id;
        EXPECT_EQ(menu.Item(0).text, g.first) << g.id;
        EXPECT_EQ(menu.Item(menu.Count() - 1).id, g.lastId) << g.id;
        EXPECT_EQ(menu.Layout(), kCommandLayoutVertical) << g.id;
        EXPECT_FALSE(menu.IsOpen()) << g.id;
    }
    EXPECT_EQ(IndexOf(Menu(1004), 4015), -1) << "no 4015";
    EXPECT_EQ(bar.Root()->FindGroup(kCommandGroupExtra), nullptr) << "Extra is the module's";
    EXPECT_FALSE(bar.IsAnyOpen());
}

TEST_F(CommandBarTest, ItemsUnderUnknownIdsAreDroppedAndExtraGrowsOnDemand)
{
    // No item has the id 9999, so the new item has no parent and is dropped. Checking 9998
    // afterwards must then be a harmless miss; there is no value to compare, the call just has to
    // return.
    bar.AddItem(9999, "Nowhere", 9998);
    EXPECT_EQ(bar.Root()->FindGroup(9999), nullptr);
    bar.CheckItem(9998, true);

    // Rows are parent, text and id. "Deep" hangs under 7002, which the row before it creates, so a
    // parent has to come before its children. The end row stops the reading: Extra gets Paint, a
    // separator and Fill, which makes 3, and 7999 is not reached.
    const TCommandTableRow module[] = {
        {kCommandGroupExtra, "Paint", 7001}, {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
        {kCommandGroupExtra, "Fill", 7002},  {7002, "Deep", 7003},
        {0, nullptr, kCommandTableEnd},      {kCommandGroupExtra, "after the end", 7999},
    };
    bar.AddItems(module);
    CCommandMenu& extra = Menu(kCommandGroupExtra);
    ASSERT_EQ(extra.Count(), 3);
    EXPECT_EQ(extra.Item(1).id, kCommandSeparatorId);
    ASSERT_NE(bar.Root()->FindGroup(7002), nullptr);
    EXPECT_EQ(bar.Root()->FindGroup(7002)->Item(0).text, "Deep");

    // A row without text whose third column is a layout code gives the group a new, empty sub-menu
    // with that layout. "Deep" is lost by this, so such a row belongs before the rows that fill
    // the group.
    const TCommandTableRow layout[] = {{7002, nullptr, kCommandLayoutHorizontal}, {0, nullptr, kCommandTableEnd}};
    bar.AddItems(layout);
    EXPECT_EQ(bar.Root()->FindGroup(7002)->Layout(), kCommandLayoutHorizontal);
    EXPECT_EQ(bar.Root()->FindGroup(7002)->Count(), 0) << "a fresh sub-menu";

    // Clearing empties Extra's own list but keeps the list, so Menu still finds it. The nested
    // group 7002 hung under Fill and goes with it.
    bar.ClearGroup(kCommandGroupExtra);
    EXPECT_EQ(Menu(kCommandGroupExtra).Count(), 0);
    EXPECT_EQ(bar.Root()->FindGroup(7002), nullptr);
    EXPECT_EQ(bar.Root()->Count(), 6) << "the Extra item stays";
}

TEST_F(CommandBarTest, LayoutPlacesSubMenusBelowTheBarAndBesideLists)
{
    Lay();
    const CCommandMenu& root = *bar.Root();
    const int row = GetEditorRowHeight();
    EXPECT_EQ(root.Width(), 640) << "stretched to the right edge";
    EXPECT_EQ(root.Height(), row + 2);
    EXPECT_EQ(root.Item(0).x, 0);
    EXPECT_EQ(root.Item(1).x, root.Item(0).width + 20);
    Press(*bar.Root(), 1003);
    CCommandMenu& world = Menu(1003);
    ASSERT_TRUE(world.IsOpen());
    // The press opened World after the last layout, so its position is only valid after another
    // one.
    Lay();
    EXPECT_EQ(world.X(), root.Item(1).x);
    // The list starts at row although the bar is row + 2 high, so it covers the bar's two bottom
    // lines.
    EXPECT_EQ(world.Y(), row);
    // A separator takes a full row like any other item: 7 entries, 2 of them separators, give 7
    // rows plus 4 pixels.
    EXPECT_EQ(world.Height(), 7 * row + 4);
    // Only World was pressed, yet its closed sub-menu already has a place: at World's right edge,
    // level with its parent item at index 2, hence two rows down.
    const CCommandMenu& upper = Menu(3002);
    EXPECT_EQ(upper.X(), world.X() + world.Width());
    EXPECT_EQ(upper.Y(), world.Y() + 2 * row);

    // The callback may be null here because nothing is clicked on this bar.
    CCommandBar fixed(nullptr, nullptr, 30, 40, false);
    fixed.AddItem(0, "One", 1);
    fixed.AddItem(0, "Two", 2);
    int depth = 0;
    fixed.Draw(nullptr, 0, 0, &depth);
    // Draw lowers the caller's depth, here by one from 0.
    EXPECT_EQ(depth, -1);
    EXPECT_EQ(fixed.Root()->Width(), fixed.Root()->Item(1).x + fixed.Root()->Item(1).width)
        << "without stretch the last gap is taken off";
}

TEST_F(CommandBarTest, ChoosingSaveClosesFileAndDispatches2001)
{
    // These two checks must come before the first Lay, while the bar still has no size.
    EXPECT_EQ(bar.HitTest(600, 300), 0) << "nothing open: only the bar itself";
    EXPECT_EQ(bar.HitTest(5, 2), 0) << "before the first draw the bar has no size";
    Lay();
    EXPECT_EQ(bar.HitTest(5, 2), 1);
    Press(*bar.Root(), 1002);
    EXPECT_TRUE(Menu(1002).IsOpen());
    EXPECT_TRUE(bar.IsAnyOpen());
    EXPECT_TRUE(commands.ids.empty()) << "an item with a sub-menu dispatches nothing";
    EXPECT_EQ(bar.HitTest(600, 300), 1) << "an open menu takes every click";
    Press(Menu(1002), 2001);
    EXPECT_EQ(commands.ids, std::vector<int>{2001});
    EXPECT_FALSE(Menu(1002).IsOpen());
    EXPECT_FALSE(bar.IsAnyOpen());
}

TEST_F(CommandBarTest, ClicksOpenSwitchAndCloseMenus)
{
    // The steps share one bar, so each begins with the menus the previous one left open.
    // dispatched is the whole history so far, not just what the step adds. Group 0 means the root
    // bar.
    struct Step {
        const char* what;
        int group;
        int id;
        std::vector<int> open;
        std::vector<int> dispatched;
    };
    const Step steps[] = {
        {"open File", 0, 1002, {1002}, {}},
        {"World closes File", 0, 1003, {1003}, {}},
        {"open a screenshot list", 1003, 3004, {1003, 3004}, {}},
        {"the other list replaces it", 1003, 3002, {1003, 3002}, {}},
        {"a size dispatches and closes all", 3002, 3006, {}, {3006}},
        {"open World again", 0, 1003, {1003}, {3006}},
        {"World again closes it", 0, 1003, {}, {3006}},
        {"open File", 0, 1002, {1002}, {3006}},
        {"a separator passes -1", 1002, kCommandSeparatorId, {}, {3006, -1}},
        {"open Help", 0, 1007, {1007}, {3006, -1}},
        {"its text", 1007, 1001, {}, {3006, -1, 1001}},
    };
    // Extra is left out because the editor's table gives it no sub-menu, and Menu needs one.
    const int all[] = {1002, 1003, 3002, 3003, 3004, 3014, 1004, 1005, 1007};
    for (const Step& step : steps) {
        Press(step.group ? Menu(step.group) : *bar.Root(), step.id);
        std::vector<int> open;
        for (int group : all)
            if (Menu(group).IsOpen())
                open.push_back(group);
        // Both sides are sorted, so a step may name its open menus in any order; the list above is
        // not in numeric order either.
        std::sort(open.begin(), open.end());
        std::vector<int> expected = step.open;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(open, expected) << step.what;
        EXPECT_EQ(commands.ids, step.dispatched) << step.what;
    }
    Press(*bar.Root(), 1005);
    ASSERT_TRUE(Menu(1005).IsOpen());
    // The point is outside the bar and the View list. The click is spent on closing, so the
    // history keeps its 3 entries.
    PressAt(600, 400);
    EXPECT_FALSE(bar.IsAnyOpen()) << "a click elsewhere closes";
    EXPECT_EQ(commands.ids.size(), 3u);
}

TEST_F(CommandBarTest, HoverHighlightsAndChecksShowOnlyInLists)
{
    Lay();
    CCommandMenu& root = *bar.Root();
    const int mode = IndexOf(root, 1004);
    // The return value tells whether a menu is open, not whether an item was hit: it is 0 here
    // although the item is highlighted.
    EXPECT_EQ(bar.MouseMove(root.Item(mode).x + 1, 3), 0) << "nothing open";
    EXPECT_EQ(root.Highlighted(), mode);
    bar.MouseMove(600, 300);
    EXPECT_EQ(root.Highlighted(), -1);

    Lay();
    // A copy taken after the highlight is gone, since the next Lay draws into the same menu again
    // and the only difference left should be the check mark.
    const std::vector<uint16_t> plain = root.Pixels();
    bar.CheckItem(1004, true);
    Lay();
    EXPECT_EQ(root.Pixels(), plain) << "the root bar never shows check marks";

    Press(root, 1004);
    bar.CheckItem(4001, true);
    Lay();
    CCommandMenu& modes = Menu(1004);
    const int row = modes.RowHeight();
    // Counts white pixels with x2 and y2 exclusive. The callers start 2 pixels in, because the
    // outline is white too and would be counted as a check mark.
    const auto whiteIn = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += BarsWhiteInk(modes.Pixels()[size_t(y * modes.Width() + x)]);
        return n;
    };
    EXPECT_GT(whiteIn(2, 2, 10, row), 0) << "\"*\" in front of Objects";
    EXPECT_EQ(whiteIn(2, row + 2, 10, 2 * row), 0) << "none in front of Tiles";
    EXPECT_EQ(modes.Pixels()[size_t(row * modes.Width() + 5)], 0x0101) << "the fill";
    EXPECT_EQ(modes.Pixels()[0], 0xFFFF) << "the outline";
    bar.CheckItem(4001, false);
    Lay();
    EXPECT_EQ(whiteIn(2, 2, 10, row), 0);
    // One line below the first row boundary, which is the item at index 1.
    bar.MouseMove(modes.X() + 20, modes.Y() + row + 1);
    EXPECT_EQ(modes.Highlighted(), 1);
    EXPECT_EQ(bar.MouseMove(modes.X() + 20, modes.Y() + row + 1), 1) << "a menu is open";
}

TEST_F(CommandBarTest, ACommandThatClearsExtraWhileItsItemIsClickedIsSafe)
{
    const TCommandTableRow module[] = {{kCommandGroupExtra, "Paint", 7001}, {0, nullptr, kCommandTableEnd}};
    bar.AddItems(module);
    commands.clearExtra = true;
    Press(*bar.Root(), kCommandGroupExtra);
    ASSERT_TRUE(Menu(kCommandGroupExtra).IsOpen());
    // Take clears Extra inside MouseDown, so the clicked item is gone before the callback returns.
    // MouseDown must have finished with the item by then and still close the menus.
    Press(Menu(kCommandGroupExtra), 7001);
    EXPECT_EQ(commands.ids, std::vector<int>{7001});
    EXPECT_EQ(Menu(kCommandGroupExtra).Count(), 0);
    EXPECT_FALSE(bar.IsAnyOpen());
}

// ---- state bar

class StateBarTest : public EditorBarsFixture {
protected:
    StateBarTest()
    {
        // The layouts are written below the current directory before a test builds a CStateBar,
        // which takes its form from them.
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
    }
    static void Closed(void* data, int32_t argument, intptr_t value)
    {
        EXPECT_EQ(argument, 0);
        EXPECT_EQ(value, 0);
        ++*static_cast<int*>(data);
    }
};

TEST_F(StateBarTest, FieldsTakeFormattedTextsAndClosingIsReported)
{
    int closed = 0;
    auto* state = new CStateBar(Closed, &closed);
    ASSERT_NE(state->InnerPlate(), nullptr) << "the layout \"StateBar\" of \"editpl.bmg\"";
    EXPECT_EQ(state->Find<CStateBarControl>(kStateBarFieldsName), state->Fields()) << "the form holds the fields";
    EXPECT_EQ(state->m_width, 640);
    EXPECT_EQ(state->m_height, 15);
    state->AddField("position", 120);
    state->AddField("module_name", 320);
    state->AddField("object_info", 460);
    state->SetText("position", "%d, %d", 1234, -56);
    // Field names match regardless of case. The "%d" inside the argument has to survive, which
    // shows that the text is formatted once and not used as a format again.
    state->SetText("MODULE_NAME", "%s", "Terrain %d");
    // A name without a field is ignored.
    state->SetText("missing", "%s", "nothing");
    EXPECT_EQ(state->Fields()->FindField("position")->text, "1234, -56");
    EXPECT_EQ(state->Fields()->FindField("module_name")->text, "Terrain %d");
    const std::string longText(2000, 'x');
    state->SetText("object_info", "%s", longText.c_str());
    // The 2000 characters are cut to one less than the limit instead of overflowing it.
    EXPECT_EQ(state->Fields()->FindField("object_info")->text.size(), CStateBar::kTextLimit - 1);
    EXPECT_EQ(state->HitTest(100, 5), 1);
    EXPECT_EQ(state->IsDragArea(100, 5), 1);
    EXPECT_EQ(state->GetResizeDirection(0, 0), 0);
    // The close callback comes from the destructor, so the count is read only after the delete.
    delete state;
    EXPECT_EQ(closed, 1);
}

// ---- golden frame

class EditorBarsGolden : public StateBarTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    }
    // Draws the plate manager's plates as one frame and returns its pixels line by line, so the
    // pixel at x, y is at y * 640 + x.
    std::vector<uint16_t> DrawPlates()
    {
        return DrawTestFrame(640, 480, [] {
            int depth = -1000;
            g_PlateManager->Draw(g_VorskedRenderer, &depth);
        });
    }
    RenderSession m_session;
};

TEST_F(EditorBarsGolden, TheCommandBarWithModeOpenAndTheStateBarWithItsFields)
{
    Commands commands;
    auto* bar = new CCommandBar(Commands::Take, &commands, 0, 0, true);
    bar->AddItems(kEditorCommandTable);
    const TCommandTableRow module[] = {{kCommandGroupExtra, "Paint", 7001}, {0, nullptr, kCommandTableEnd}};
    bar->AddItems(module);
    bar->CheckItem(4002, true);
    g_PlateManager->AddPlate(kEditorPlateLayer, bar, 0, 0, 1);
    auto* state = new CStateBar(nullptr, nullptr);
    state->AddField("position", 120);
    state->AddField("module_name", 320);
    state->AddField("object_info", 460);
    state->SetText("position", "%d, %d", 4160, 2112);
    state->SetText("module_name", "%s", "Tiles: brush 3");
    state->SetText("object_info", "%s", "tree_oak (17)");
    g_PlateManager->AddPlate(kEditorPlateLayer, state, 0, 480 - CStateBar::kHeight, 1);

    // This first frame gives the bar its size; without it the click below would hit nothing.
    DrawPlates();
    // Open "Mode" and point at its second item.
    CCommandMenu& root = *bar->Root();
    const CCommandMenuItem& mode = root.Item(2);
    // Sent to the plate manager rather than to the bar, so the way from the manager to the plate
    // is tested as well.
    g_PlateManager->MouseDown(0, mode.x + 2, 3);
    ASSERT_TRUE(root.FindGroup(1004)->IsOpen());
    // Lays out the list just opened, whose position the mouse move below uses.
    DrawPlates();
    const CCommandMenu& modes = *root.FindGroup(1004);
    g_PlateManager->MouseMove(modes.X() + 20, modes.Y() + modes.RowHeight() + 2);
    const std::vector<uint16_t> screen = DrawPlates();
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    EXPECT_EQ(screen[size_t(300 * 640 + 600)], Rgb565(16, 48, 16)) << "nothing between the bars";
    // The state bar is 15 pixels high and starts at 480 - 15 = 465, so this is its top line.
    EXPECT_EQ(screen[size_t(465 * 640 + 2)], kBarsLeftColour) << "the state bar's left end";
    EXPECT_EQ(screen[size_t(1 * 640 + 638)], 0x0101) << "the command bar reaches the right edge";
    EXPECT_EQ(screen[size_t(1 * 640 + 639)], 0xFFFF) << "its outline";
    int ink = 0;
    // Starts two lines below the top of the state bar and counts only white text pixels.
    for (int y = 467; y < 480; ++y)
        for (int x = 120; x < 440; ++x)
            ink += BarsWhiteInk(screen[size_t(y * 640 + x)]);
    EXPECT_GT(ink, 20) << "the module name";
    EXPECT_TRUE(commands.ids.empty());
    // Compares the whole picture; the single pixels above tell which part is wrong when it
    // differs.
    EXPECT_TRUE(MatchesGolden("editor_bars.png", screen, 640, 480));
}

} // namespace
