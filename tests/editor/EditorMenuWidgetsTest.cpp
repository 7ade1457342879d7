// The editor's status strip, menu bar, pop-up menu and indent list on an
// in-memory 16-bit surface.
#include "EditorBarsFixture.h"

#include "editor/EditorMenuWidgets.h"
#include "graphics/Font.h"
#include "plates/EditorWindow.h"

#include <string>
#include <vector>

namespace {

// Checks the widgets by feeding them mouse positions and by counting pixels of known colours after
// a draw. The expected places are worked out from the font's own measures, so they follow the font
// and not fixed numbers. Input comes first and drawing after it in most tests, since a highlight
// left by a press decides the colour of the text. Several tests carry one widget through many
// steps, so the order of the calls matters. The last test takes the GUI away to see what is left
// without fonts.
class EditorMenuWidgets : public EditorBarsFixture {
protected:
    // Measures with the highlight font, letting BreakLine run up to the screen width so that the
    // short test texts stay on one line.
    static int TextWidth(const char* text)
    {
        const char* next = nullptr;
        return GetEditorHighlightFont()->BreakLine(text, g_ScreenWidth, &next, nullptr);
    }
    static int LineHeight() { return GetEditorHighlightFont()->LineHeight(); }
};

TEST_F(EditorMenuWidgets, StatusStripTilesItsPictureAcrossTheScreen)
{
    CStateBarControl strip;
    EXPECT_EQ(strip.Width(), 640);
    EXPECT_EQ(strip.Height(), kBarsPictureHeight) << "the height of image 37";
    BarsSurface screen(640, 15);
    strip.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_EQ(screen.Count(kBarsLeftColour, 0, 0, kBarsLeftWidth, 15), kBarsLeftWidth * 15);
    // Middle pieces while running x + 50 < 640: 12 of them, from 6 to 606.
    const int rightX = kBarsLeftWidth + 12 * kBarsMiddleWidth;
    // The count over the whole strip equals the count between the two ends on the next line, so no
    // middle piece lies anywhere else. The twelfth starts at 556 and ends at 606; a thirteenth
    // would need 606 + 50 = 656, which is past 640.
    EXPECT_EQ(screen.Count(kBarsMiddleColour, 0, 0, 640, 15), 12 * kBarsMiddleWidth * 15);
    EXPECT_EQ(screen.Count(kBarsMiddleColour, kBarsLeftWidth, 0, rightX, 15), 12 * kBarsMiddleWidth * 15);
    EXPECT_EQ(screen.Count(kBarsRightColour, rightX, 0, rightX + kBarsRightWidth, 15), kBarsRightWidth * 15);
    EXPECT_EQ(screen.Count(0, rightX + kBarsRightWidth, 0, 640, 15), (640 - rightX - kBarsRightWidth) * 15)
        << "nothing after the right end";
    EXPECT_EQ(strip.MouseDown(0, 5, 5), -1);
    EXPECT_EQ(strip.MouseMove(5, 5), -1);
    EXPECT_EQ(strip.HotkeyTest(0x41, 0), -1);
    EXPECT_EQ(strip.HitTest(5, 5), 1);
    EXPECT_EQ(strip.Refresh(), 1);
}

// A field starts where the one before it ends: 0, then 120, then 120 + 320 = 440. Only the start
// has to lie on the screen, so object_info is taken although it would run to 900. The field
// without a name adds nothing either.
TEST_F(EditorMenuWidgets, StatusFieldsFollowEachOtherAndShowTheirTexts)
{
    CStateBarControl strip;
    strip.AddField("position", 120);
    strip.AddField("module_name", 320);
    strip.AddField("object_info", 460);
    strip.AddField("past_the_edge", 100);
    strip.AddField(nullptr, 10);
    ASSERT_EQ(strip.FieldCount(), 3) << "a field that would start at 900 is refused";
    struct Case {
        const char* name;
        int x;
        int width;
    };
    // The names are looked up regardless of case.
    for (const Case& c : {Case{"position", 0, 120}, Case{"MODULE_NAME", 120, 320}, Case{"Object_Info", 440, 460}}) {
        const CStateBarControl::Field* field = strip.FindField(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->x, c.x) << c.name;
        EXPECT_EQ(field->width, c.width) << c.name;
        EXPECT_FALSE(field->hasText) << c.name;
    }
    EXPECT_EQ(strip.FindField("nothing"), nullptr);

    BarsSurface screen(640, 15);
    // A text for a name the strip lacks is dropped and makes no field.
    strip.SetFieldText("unknown", "never shown");
    strip.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_EQ(screen.Ink(BarsWhiteInk, 0, 0, 640, 15), 0) << "no field has a text";

    strip.SetFieldText("Module_Name", "%d %s");
    strip.SetFieldText("module_name", "Terrain");
    EXPECT_EQ(strip.FindField("module_name")->text, "Terrain") << "the old text is replaced";
    // Percent signs must come out as they stand; the text is not treated as a format.
    strip.SetFieldText("position", "100% done %n");
    strip.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_GT(screen.Ink(BarsWhiteInk, 0, 2, 120, 15), 10) << "literal text in font 21";
    EXPECT_GT(screen.Ink(BarsWhiteInk, 120, 2, 440, 15), 10);
    // Looks from just behind "Terrain" to the end of the strip, which takes in object_info: a
    // field that was never given a text draws nothing.
    EXPECT_EQ(screen.Ink(BarsWhiteInk, 120 + TextWidth("Terrain") + 2, 0, 640, 15), 0);
    EXPECT_EQ(screen.Ink(BarsWhiteInk, 0, 0, 640, 2), 0) << "texts start at y 2";

    strip.Clear();
    EXPECT_EQ(strip.FieldCount(), 0);
    strip.AddField("again", 50);
    // Clear also resets the running start, so the next field begins at the left edge again.
    EXPECT_EQ(strip.FindField("again")->x, 0);
}

TEST_F(EditorMenuWidgets, MenuBarPressesHitUpToRow14AndMovesUpToRow15)
{
    CEditorMenuBar bar;
    bar.AddItem("File");
    bar.AddItem("World");
    bar.AddItem("an entry text longer than sixty-three characters is cut at sixty-three");
    ASSERT_EQ(bar.Count(), 3);
    // The first entry starts at 10, and a gap of 10 follows each text.
    EXPECT_EQ(bar.Entry(0).x, 10);
    EXPECT_EQ(bar.Entry(0).width, TextWidth("File"));
    EXPECT_EQ(bar.Entry(1).x, 10 + TextWidth("File") + 10);
    EXPECT_EQ(bar.Entry(2).text.size(), kEditorMenuTextLimit);
    EXPECT_EQ(bar.FindItem("world"), &bar.Entry(1));
    EXPECT_EQ(bar.FindItem("Help"), nullptr);

    const CEditorMenuEntry& world = bar.Entry(1);
    struct Step {
        const char* what;
        bool press;
        int x;
        int y;
        const CEditorMenuEntry* highlighted;
        bool clicked;
    };
    // Each step starts from the state the last one left. A press sets highlight and click
    // together, or clears both when it misses. A move touches the highlight only, so in the gap
    // the click on World survives. The right edge belongs to the entry: x + width hits, one more
    // misses.
    const Step steps[] = {
        {"press on World", true, world.x + 1, 5, &world, true},
        {"move at y 15 still highlights", false, world.x + 1, 15, &world, true},
        {"press at y 15 hits nothing", true, world.x + 1, 15, nullptr, false},
        {"press on the right edge", true, world.x + world.width, 14, &world, true},
        {"move in the gap", false, world.x - 5, 5, nullptr, true},
        {"press one past the right edge", true, world.x + world.width + 1, 5, nullptr, false},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.press ? bar.MouseDown(1, step.x, step.y) : bar.MouseMove(step.x, step.y), -1) << step.what;
        const CEditorMenuEntry* lit = nullptr;
        for (int i = 0; i < bar.Count(); ++i)
            if (bar.Entry(i).highlighted)
                lit = &bar.Entry(i);
        EXPECT_EQ(lit, step.highlighted) << step.what;
        EXPECT_EQ(bar.WasClicked(), step.clicked) << step.what;
        EXPECT_EQ(bar.GetClickedItem(), step.clicked ? &world : nullptr) << step.what;
    }

    // The last step left nothing highlighted, so World is pressed again to have one red entry to
    // draw.
    bar.MouseDown(0, world.x + 1, 5);
    BarsSurface screen(400, 20);
    screen.Fill(0x1234);
    bar.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_EQ(screen.Count(0x1234, 0, 0, 400, 20), 0) << "the rectangle is cleared";
    EXPECT_GT(screen.Ink(BarsRedInk, world.x, 0, world.x + world.width + 1, 20), 5);
    EXPECT_EQ(screen.Ink(BarsRedInk, 0, 0, world.x, 20), 0);
    EXPECT_GT(screen.Ink(BarsWhiteInk, 10, 0, world.x, 20), 5) << "File in font 21";

    bar.Clear();
    EXPECT_EQ(bar.Count(), 0);
    EXPECT_FALSE(bar.WasClicked());
}

// Collects the values the menu reports. The callback is a static function, so the object travels
// through the data pointer given at registration.
struct PopupCalls {
    std::vector<int> values;
    static void Take(void* data, int32_t value, intptr_t zero)
    {
        EXPECT_EQ(zero, 0);
        static_cast<PopupCalls*>(data)->values.push_back(value);
    }
};

TEST_F(EditorMenuWidgets, PopupMenuCallsBackWithTheValueOfThePressedEntry)
{
    CEditorPopupMenu menu;
    PopupCalls calls;
    menu.SetClickCallback(PopupCalls::Take, &calls);
    // An empty menu already measures 10 by 10.
    EXPECT_EQ(menu.ContentWidth(), 10);
    EXPECT_EQ(menu.ContentHeight(), 10);
    menu.AddItem("Copy", 11, false);
    menu.AddItem("Paste here", 22, true);
    menu.AddItem(nullptr, 33, false);
    ASSERT_EQ(menu.Count(), 2);
    const int line = LineHeight();
    EXPECT_EQ(menu.Entry(0).y, 2);
    EXPECT_EQ(menu.Entry(1).y, 2 + line + 2);
    // Two gaps of 2 and two lines of text; the entry without a text takes no room.
    EXPECT_EQ(menu.ContentHeight(), 2 + line + 2 + line);
    EXPECT_EQ(menu.ContentWidth(), TextWidth("Paste here") + 10);
    // The control's own size stays 0 even with entries; the size needed has to be asked for by the
    // Content calls.
    EXPECT_EQ(menu.Width(), 0);
    EXPECT_EQ(menu.Height(), 0);

    // x is far outside the content and the entry is still hit: only the row decides.
    EXPECT_EQ(menu.MouseMove(500, menu.Entry(0).y + 1), -1);
    EXPECT_TRUE(menu.WasEntered());
    EXPECT_EQ(menu.GetActiveItem(), &menu.Entry(0));
    // WasEntered and the active item describe the last move alone. A second move within the same
    // entry reports neither, while the highlight stays.
    menu.MouseMove(0, menu.Entry(0).y + 2);
    EXPECT_FALSE(menu.WasEntered()) << "already highlighted";
    EXPECT_EQ(menu.GetActiveItem(), nullptr);
    EXPECT_TRUE(menu.Entry(0).highlighted);

    EXPECT_EQ(menu.MouseDown(1, 999, menu.Entry(1).y + 1), -1);
    EXPECT_EQ(calls.values, std::vector<int>{22}) << "once, with the second entry's value";
    EXPECT_TRUE(menu.WasClicked());
    EXPECT_EQ(menu.GetActiveItem(), &menu.Entry(1));
    EXPECT_FALSE(menu.Entry(0).highlighted) << "entries before the hit lose their highlight";
    EXPECT_TRUE(menu.Entry(1).highlighted);

    // A press below the last entry takes back the click and makes no call.
    menu.MouseDown(0, 0, menu.ContentHeight() + 5);
    EXPECT_FALSE(menu.WasClicked());
    EXPECT_EQ(calls.values.size(), 1u);

    BarsSurface screen(200, 60);
    menu.DrawToSurface(&screen.surface, 0, 0, 0);
    const int y1 = menu.Entry(1).y;
    EXPECT_GT(screen.Ink(BarsRedInk, 0, y1, 10, y1 + line), 0) << "the mark of the marked entry";
    EXPECT_EQ(screen.Ink(BarsRedInk, 0, 0, 10, y1), 0) << "no mark on the first";
    EXPECT_GT(screen.Ink(BarsWhiteInk, 10, 0, 200, y1), 5);
}

// Rows lie row height + 4 apart. Level 0 starts at x 2 and level 2 at 22, so a level is worth 10
// pixels.
TEST_F(EditorMenuWidgets, IndentListIndentsByLevelAndUnderlinesIndentedRows)
{
    CEditorIndentList list;
    const int row = GetEditorRowHeight();
    EXPECT_EQ(list.RowHeight(), row);
    list.AddRow("Top", 0, 1);
    list.AddRow("Second", 2, 2);
    list.AddRow(nullptr, 1, 3);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Height(), 2 * (row + 4));
    EXPECT_EQ(list.Width(), 0);
    EXPECT_EQ(list.RowAt(1).spacing, 4);
    EXPECT_EQ(list.MouseMove(7, 9), -1);
    EXPECT_EQ(list.MouseX(), 7);
    EXPECT_EQ(list.MouseY(), 9);
    EXPECT_EQ(list.MouseDown(0, 7, 9), -1);

    BarsSurface screen(200, 80);
    list.DrawToSurface(&screen.surface, 0, 0, 0);
    // Row 0: text at (2, 2), no line at y = row height.
    EXPECT_GT(screen.Ink(BarsWhiteInk, 2, 2, 100, 2 + row), 5);
    // The text of row 0 covers this line of pixels too, so some ink is allowed; a full underline
    // would be nearly 200 pixels.
    EXPECT_EQ(screen.Ink(BarsWhiteInk, 0, row, 200, row + 1) < 100, true) << "no full line under row 0";
    // Row 1: text from x 22; line at y = row height + row pitch, x 22 to 198.
    const int lineY = row + (row + 4);
    EXPECT_EQ(screen.Ink(BarsWhiteInk, 0, 2 + row + 4, 22, 2 + 2 * row + 4), 0) << "indented by 22";
    // The underline runs from x 22 up to and including 198, 177 pixels; the next two checks find
    // the pixel on either side black.
    EXPECT_EQ(screen.Count(0xFFFF, 22, lineY, 199, lineY + 1), 199 - 22);
    EXPECT_EQ(screen.At(21, lineY), 0);
    EXPECT_EQ(screen.At(199, lineY), 0);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Height(), 0);
}

TEST_F(EditorMenuWidgets, WithoutFontsMenusAddNothingAndDrawOnlyTheirClearing)
{
    CEditorMenuBar bar;
    CEditorPopupMenu menu;
    CEditorIndentList list;
    // Added while the fonts are still there, so the list has a row it could draw later on.
    list.AddRow("kept", 1, 0);
    CBMGui* gui = g_BMGui;
    // The fonts are reached through this global, so clearing it stands for a GUI that isn't
    // loaded. The pointer is kept and put back at the end for whatever runs next.
    g_BMGui = nullptr;
    bar.AddItem("File");
    menu.AddItem("Copy", 1, false);
    EXPECT_EQ(bar.Count(), 0);
    EXPECT_EQ(menu.Count(), 0);
    BarsSurface screen(100, 40);
    screen.Fill(0x1234);
    bar.DrawToSurface(&screen.surface, 0, 0, 0);
    // The bar clears its rectangle before any font is needed, so all 4000 pixels turn black.
    EXPECT_EQ(screen.Count(0, 0, 0, 100, 40), 100 * 40);
    screen.Fill(0x1234);
    list.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_EQ(screen.Count(0x1234, 0, 0, 100, 40), 100 * 40) << "the indent list draws nothing";
    g_BMGui = gui;
}

} // namespace
