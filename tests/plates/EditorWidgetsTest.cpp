// The editor's window base, list box and text edit: behaviour tables on an
// in-memory 16-bit surface, the text panel assembled from its layout on the
// editor's plate layer, and its golden frame.
#include "PanelsFixture.h"

#include "graphics/Font.h"
#include "graphics/GoldenPng.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "objects/BookContent.h"
#include "plates/BugReportWindow.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
#include "plates/EditorWindow.h"
#include "support/RenderTestSupport.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

// White and red as 16-bit 5-6-5 pixels. They must match the font colours set in the fixture's
// constructor, because the tests tell the two fonts apart by counting these pixels.
constexpr uint16_t kNormalInk = 0xFFFF;
constexpr uint16_t kHighlightInk = 0xF800;
// These are the Windows codes of the arrow keys Up and Down; the names have nothing to do with a
// key being released.
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;

// An off-screen picture for the drawing tests. The surface draws straight into the vector's
// memory, so the vector must not be resized, and a copy of this struct would still draw into the
// first one's pixels.
struct TestSurface {
    TestSurface(int w, int h) : width(w), height(h), pixels(size_t(w * h), 0)
    {
        // The row length is given in bytes, two for each pixel.
        surface.Init(pixels.data(), 0, 0, w, h, w * 2, 1);
    }
    // Counts pixels of exactly one colour; x2 and y2 are outside the rectangle, so neighbouring
    // rows can be counted without overlap.
    int Count(uint16_t colour, int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += pixels[size_t(y * width + x)] == colour;
        return n;
    }
    // Counts everything that is not 0, which works because the vector starts at 0 and Clear brings
    // it back to that.
    int Ink(int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                n += pixels[size_t(y * width + x)] != 0;
        return n;
    }
    void Clear() { std::fill(pixels.begin(), pixels.end(), uint16_t(0)); }

    int width;
    int height;
    std::vector<uint16_t> pixels;
    CBMSurface surface;
};

class EditorWidgets : public PanelsFixture {
protected:
    EditorWidgets()
    {
        // Font 1 (the highlight) red, every other one white.
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, n == 1 ? 0 : 255, n == 1 ? 0 : 255, 0, 0, 0);
        // The fonts are built after all 25 are added, so that numbers 0 to 24 exist when the
        // widgets ask for 1 and 21.
        g_BMGui->BuildFonts(1);
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
    }

    static void Rows(CEditorListBox& list, const std::vector<std::pair<const char*, int>>& rows)
    {
        for (const auto& [text, value] : rows)
            list.AddItem(text, value);
    }
    // Draws the list with the pointer at (x, y).
    static void Hover(CEditorListBox& list, TestSurface& screen, int x, int y)
    {
        // The move only leaves the pointer's place behind; the draw that follows works out the row
        // under it. Drawing at 0, 0 makes list and screen coordinates the same.
        list.MouseMove(x, y);
        list.DrawToSurface(&screen.surface, 0, 0, 0);
    }
};

struct Picked {
    int calls = 0;
    int32_t value = -1;
    std::string text;
    static void Take(void* data, int32_t value, const char* text)
    {
        // The data pointer given to SetCallback comes back here and leads to the test's own
        // record. The text is copied, so the record stays readable after the list changes.
        auto* picked = static_cast<Picked*>(data);
        ++picked->calls;
        picked->value = value;
        picked->text = text ? text : "";
    }
};

TEST_F(EditorWidgets, TheEditorFontsAreGuiFonts21And1)
{
    EXPECT_EQ(GetEditorFont(), g_BMGui->GetFont(21));
    EXPECT_EQ(GetEditorHighlightFont(), g_BMGui->GetFont(1));
    CEditorListBox list;
    // A row is as high as the taller of the two fonts, so a row keeps its height when it is
    // selected and drawn in the other one.
    EXPECT_EQ(list.RowHeight(), std::max(g_BMGui->GetFont(21)->LineHeight(), g_BMGui->GetFont(1)->LineHeight()));
    EXPECT_EQ(list.RowPitch(), list.RowHeight() + 4);
    EXPECT_EQ(list.Height(), 0);
    EXPECT_EQ(list.Width(), 0);
}

TEST_F(EditorWidgets, ListBoxAddsKeepTheSelectionAndSetTheHeight)
{
    CEditorListBox list;
    EXPECT_EQ(list.GetSelectedValue(), -1);
    EXPECT_EQ(list.GetSelectedText(), nullptr);
    Rows(list, {{"alpha", 1}, {"beta", 2}});
    list.AddItem(nullptr, 3);
    list.AddTwoColumnItem("gamma", nullptr, 4);
    // A null in either column is enough to refuse the row, so these three calls leave the two rows
    // added before them.
    list.AddTwoColumnItem(nullptr, "x", 5);
    EXPECT_EQ(list.Count(), 2) << "null texts add nothing";
    EXPECT_EQ(list.GetSelectedValue(), -1) << "adding selects nothing";
    for (int key : {kKeyUp, kKeyDown})
        EXPECT_EQ(list.HotkeyTest(key, 0), -1);
    EXPECT_EQ(list.GetSelectedValue(), -1) << "Up and Down need a selection";
    // The height is the pitch times the rows plus 3, worked out when a row is added.
    EXPECT_EQ(list.Height(), list.RowPitch() * 2 + 3);
    list.SelectValue(2);
    list.AddItem("delta", 6);
    EXPECT_EQ(list.GetSelectedValue(), 2) << "a selected row stays selected";
    list.Clear();
    // "delta" had made it three rows. Clear drops the rows but not this height, and the next add
    // sets it for one row.
    EXPECT_EQ(list.Height(), list.RowPitch() * 3 + 3) << "Clear keeps the height until the next add";
    EXPECT_EQ(list.GetSelectedValue(), -1);
    list.AddItem("one", 1);
    EXPECT_EQ(list.Height(), list.RowPitch() + 3);
}

TEST_F(EditorWidgets, ListBoxRemovalsAndProgramSelections)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*act)(CEditorListBox&);
        std::vector<int> values;
        int selected;
    };
    // Each case starts with "beta", value 2, selected. A removal that finds a row drops the
    // selection even if another row went: removing 7 leaves "beta" in the list and still ends at
    // -1. A removal without a match keeps it.
    const Case cases[] = {
        {"remove value: the first carrier", [](CEditorListBox& l) { l.RemoveValue(7); }, {2, 7, 9}, -1},
        {"remove value: no match keeps all", [](CEditorListBox& l) { l.RemoveValue(42); }, {7, 2, 7, 9}, 2},
        {"remove text: exact case", [](CEditorListBox& l) { l.RemoveText("Beta"); }, {7, 2, 7, 9}, 2},
        {"remove text: match", [](CEditorListBox& l) { l.RemoveText("beta"); }, {7, 7, 9}, -1},
        {"select value: the first of two", [](CEditorListBox& l) { l.SelectValue(7); }, {7, 2, 7, 9}, 7},
        {"select value: miss selects none", [](CEditorListBox& l) { l.SelectValue(5); }, {7, 2, 7, 9}, -1},
        {"select text: case-sensitive miss", [](CEditorListBox& l) { l.SelectText("DELTA"); }, {7, 2, 7, 9}, -1},
        {"select text", [](CEditorListBox& l) { l.SelectText("delta"); }, {7, 2, 7, 9}, 9},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that no removal or selection reaches the next one.
        CEditorListBox list;
        Rows(list, {{"alpha", 7}, {"beta", 2}, {"gamma", 7}, {"delta", 9}});
        list.SelectValue(2);
        c.act(list);
        std::vector<int> values;
        for (int i = 0; i < list.Count(); ++i)
            values.push_back(list.Item(i).value);
        EXPECT_EQ(values, c.values) << c.what;
        EXPECT_EQ(list.GetSelectedValue(), c.selected) << c.what;
    }
    CEditorListBox list;
    Rows(list, {{"alpha", 7}, {"beta", 2}, {"gamma", 7}});
    list.SelectValue(7);
    EXPECT_EQ(list.SelectedIndex(), 0) << "the first of two rows with the value";
}

TEST_F(EditorWidgets, ListBoxSortKeepsTheSelectedRowAndTypeAheadFindsTheFirstRowNotLess)
{
    CEditorListBox list;
    Rows(list, {{"cherry", 3}, {"apple", 1}, {"Banana", 2}, {"apple pie", 4}});
    list.SelectText("cherry");
    // Capitals come before small letters in byte order, so "Banana" leads. "cherry" moves from
    // index 0 to 3 and the selection has to move with it.
    list.Sort();
    std::vector<std::string> order;
    for (int i = 0; i < list.Count(); ++i)
        order.push_back(list.Item(i).text);
    EXPECT_EQ(order, (std::vector<std::string>{"Banana", "apple", "apple pie", "cherry"})) << "byte order";
    EXPECT_STREQ(list.GetSelectedText(), "cherry") << "the selected row, not the selected index";
    EXPECT_EQ(list.SelectedIndex(), 3);

    list.KeyChar('b', 0);
    EXPECT_STREQ(list.GetSelectedText(), "cherry") << "type-ahead only while active";
    // The tests set the flag themselves, in place of the window that would give the control the
    // focus.
    list.m_active = 1;
    struct Step {
        int character;
        const char* selected;
        const char* typed;
    };
    // The typed text grows from step to step. With "br", "Banana" is less because a comes before
    // r, both apples are less by their first letter, and "cherry" is the first row that is not.
    const Step steps[] = {
        {'b', "Banana", "b"},      // not less than "b" without regard to case
        {'\t', "Banana", "b"},     // not printable: ignored
        {'r', "cherry", "br"},     // the first row not less, also on an unsorted tail
    };
    for (const Step& step : steps) {
        // The list answers -1 even for a character it uses.
        EXPECT_EQ(list.KeyChar(step.character, 0), -1);
        if (step.selected)
            EXPECT_STREQ(list.GetSelectedText(), step.selected) << step.typed;
        else
            EXPECT_EQ(list.GetSelectedText(), nullptr) << step.typed;
        EXPECT_STREQ(list.TypedText(), step.typed);
    }
    // The typed "br" has to go first, or the 'z' below would be looked up as "brz" and find
    // "cherry".
    list.MouseDown(1, 0, 0);
    EXPECT_STREQ(list.TypedText(), "") << "a press empties the typed text";
    list.KeyChar('z', 0);
    EXPECT_EQ(list.GetSelectedText(), nullptr) << "every row is less than z: none selected";
    list.SelectText("apple");
    // By now the typed text is "z" again, so the key has something to empty.
    list.HotkeyTest(kKeyUp, 0);
    EXPECT_STREQ(list.TypedText(), "") << "a key move empties the typed text";

    CEditorListBox longRows;
    longRows.m_active = 1;
    // Two rows that differ only in their 64th character show whether that character counts. After
    // 63 times x the row ending in m is the first not less; an accepted n would move the selection
    // to the row ending in z, value 2.
    const std::string stem(63, 'x');
    longRows.AddItem((stem + "m").c_str(), 1);
    longRows.AddItem((stem + "z").c_str(), 2);
    for (int i = 0; i < 63; ++i)
        longRows.KeyChar('x', 0);
    EXPECT_EQ(longRows.GetSelectedValue(), 1);
    longRows.KeyChar('n', 0);
    EXPECT_EQ(std::string(longRows.TypedText()), stem) << "the 64th character is ignored";
    EXPECT_EQ(longRows.GetSelectedValue(), 1) << "and does not move the selection";
}

TEST_F(EditorWidgets, ListBoxUpAndDown)
{
    struct Case {
        int start;
        int key;
        int selected;
    };
    // Up on the first row and Down on the last stay where they are, and a key other than these two
    // changes nothing.
    const Case cases[] = {
        {-1, kKeyUp, -1}, {-1, kKeyDown, -1}, {0, kKeyUp, 0}, {1, kKeyUp, 0},
        {1, kKeyDown, 2}, {2, kKeyDown, 2},   {1, 0x41, 1},
    };
    for (const Case& c : cases) {
        CEditorListBox list;
        Rows(list, {{"a", 10}, {"b", 11}, {"c", 12}});
        // The row values are 10, 11 and 12, so the start index is added to 10 to select by value.
        if (c.start >= 0)
            list.SelectValue(10 + c.start);
        Picked picked;
        list.SetCallback(Picked::Take, &picked);
        EXPECT_EQ(list.HotkeyTest(c.key, 0), -1) << "keys still reach other controls";
        EXPECT_EQ(list.SelectedIndex(), c.selected) << c.start << " key " << c.key;
        EXPECT_EQ(picked.calls, 0) << "keys call no callback";
    }
}

TEST_F(EditorWidgets, ListBoxHoverIsFoundByDrawingAndAClickSelectsTheHoveredRow)
{
    TestSurface screen(320, 200);
    CEditorListBox list;
    Rows(list, {{"alpha", 10}, {"", 20}, {"gamma", 30}});
    const int pitch = list.RowPitch();
    struct Case {
        const char* what;
        int x;
        int y;
        int button;
        int value;
    };
    // The y values lie 2 pixels into a row: row 2 starts at twice the pitch. The expected value is
    // the row's own, or -1 where the press must select nothing.
    const Case cases[] = {
        {"on the first row", 3, 2, 0, 10},
        {"on the third row", 3, 2 * pitch + 2, 0, 30},
        {"the empty row keeps its place but is not hoverable", 3, pitch + 2, 0, -1},
        {"right of the row's text", 300, 2, 0, -1},
        {"below the rows", 3, 3 * pitch + 2, 0, -1},
        {"the right button selects nothing", 3, 2, 1, -1},
    };
    for (const Case& c : cases) {
        Picked picked;
        list.SetCallback(Picked::Take, &picked);
        // No row carries -5, so this clears the selection that the case before left behind. The
        // list itself is shared, and only the draw in Hover replaces the old hovered row.
        list.SelectValue(-5);
        Hover(list, screen, c.x, c.y);
        EXPECT_EQ(list.MouseDown(c.button, c.x, c.y), 1) << c.what;
        EXPECT_EQ(list.GetSelectedValue(), c.value) << c.what;
        EXPECT_EQ(picked.calls, c.value == -1 ? 0 : 1) << c.what;
        if (c.value != -1) {
            EXPECT_EQ(picked.value, c.value) << c.what;
        }
    }
    // Hovering needs a draw after the move.
    list.SetCallback(nullptr, nullptr);
    // The draw finds the first row under the pointer, then the pointer goes to the third without
    // another draw. The press still takes the first row, value 10, because it uses the hovered row
    // and not its own coordinates.
    list.SelectValue(-5);
    Hover(list, screen, 3, 2);
    list.MouseMove(3, 2 * pitch + 2);
    list.MouseDown(0, 3, 2 * pitch + 2);
    EXPECT_EQ(list.GetSelectedValue(), 10);
}

TEST_F(EditorWidgets, ListBoxDrawsTheSelectedRowInTheHighlightFontAndCutsWideFirstTexts)
{
    TestSurface screen(400, 120);
    CEditorListBox list;
    list.SetSecondColumn(175);
    // Sixty wide letters cannot fit before the second column at 175, so the first text has to be
    // cut.
    const std::string wide(60, 'W');
    list.AddTwoColumnItem(wide.c_str(), "12.03.2026 10:00:00", 1);
    list.AddTwoColumnItem("short", "01.01.2026 08:00:00", 2);
    list.AddItem("", 3);
    // Percent signs must reach the screen as they stand; this row would show it if a text were
    // used as a format string.
    list.AddItem("%s%n", 4);
    const int pitch = list.RowPitch();
    // Counts one colour within one row. The height is RowHeight and not the pitch, so the gap
    // under the row is left out.
    auto band = [&](int row, uint16_t colour, int x1 = 0, int x2 = 400) {
        return screen.Count(colour, x1, row * pitch, x2, row * pitch + list.RowHeight());
    };
    // Both rows are selected in turn, so the wide text is cut once in the highlight font and once
    // in the normal one, whose letters may differ in width.
    for (int selected : {0, 1}) {
        screen.Clear();
        list.SelectValue(selected + 1);
        list.DrawToSurface(&screen.surface, 0, 0, 0);
        for (int row = 0; row < 2; ++row) {
            const bool chosen = row == selected;
            EXPECT_EQ(band(row, kHighlightInk) > 0, chosen) << "row " << row << " selected " << selected;
            EXPECT_EQ(band(row, kNormalInk) > 0, !chosen) << "row " << row << " selected " << selected;
        }
        // The cut text and its "..." end well before the second column.
        EXPECT_EQ(screen.Ink(170, 0, 175, pitch), 0) << "selected " << selected;
        EXPECT_GT(screen.Ink(175, 0, 400, pitch), 0) << "the second column";
    }
    EXPECT_EQ(screen.Ink(0, 2 * pitch, 400, 3 * pitch), 0) << "an empty text is not drawn";
    EXPECT_GT(screen.Ink(0, 3 * pitch, 400, 4 * pitch), 0) << "a text is drawn literally";
    // Drawn lower, the rows above the clip rectangle are skipped.
    screen.Clear();
    // Moved up by two rows, the first two lie above the surface and the empty third one comes at
    // the top. The fourth starts at 3 - 2 = 1 pitch.
    list.DrawToSurface(&screen.surface, 0, -2 * pitch, 0);
    EXPECT_GT(screen.Ink(0, pitch, 400, 2 * pitch), 0) << "the fourth row in the second band";
    EXPECT_EQ(screen.Ink(0, 2 * pitch, 400, 120), 0);
}

// ---- text edit

std::vector<std::string> LinesOf(const CEditorTextEdit& edit)
{
    // The lines are copied into strings, so the result stays valid when the edit changes later.
    std::vector<std::string> lines;
    for (int i = 0; i < edit.GetLineCount(); ++i)
        lines.push_back(edit.GetLine(i));
    return lines;
}

TEST_F(EditorWidgets, TextEditSetTextSplitsLines)
{
    CEditorTextEdit edit;
    // An edit without text has one empty line and not zero lines, which gives the caret a line to
    // stand on.
    EXPECT_EQ(LinesOf(edit), std::vector<std::string>{""});
    EXPECT_EQ(edit.Width(), 400);
    EXPECT_EQ(edit.Height(), 400);
    // The wrap width is -1 until a draw gives the edit its real width.
    EXPECT_EQ(edit.WrapWidth(), -1);
    EXPECT_EQ(edit.Font()->LineHeight(), 18);
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Line feeds before the first text are dropped, however many there are, while those inside and
    // at the end make empty lines. A carriage return is no line break and stays at the end of its
    // line.
    const Case cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"abc\n", {"abc", ""}},
        {"\nabc", {"abc"}},
        {"\n\nabc\n\nd", {"abc", "", "d"}},
        {"a\r\nb", {"a\r", "b"}},
    };
    // One edit takes all the texts in turn, so each SetText must also replace the lines of the one
    // before.
    for (const Case& c : cases) {
        edit.SetCursor(0, 0);
        edit.SetText(c.text);
        EXPECT_EQ(LinesOf(edit), c.lines) << c.text;
        EXPECT_EQ(edit.CursorLine(), 0);
        EXPECT_EQ(edit.CursorColumn(), 0);
    }
    edit.SetText("abc\n");
    EXPECT_EQ(edit.GetText(), "abc\n") << "stored back the same";
}

TEST_F(EditorWidgets, TextEditKeys)
{
    // Steps: a number is a virtual key, a one-character string a typed one.
    struct Step {
        // A key of 0 means that the step is a typed character, which goes to KeyChar; any other
        // value goes to HotkeyTest.
        int key;
        char character;
    };
    struct Case {
        const char* what;
        const char* text;
        int line;
        int column;
        std::vector<Step> steps;
        std::vector<std::string> lines;
        int endLine;
        int endColumn;
    };
    // The caret is given as line and column. Splitting "hello world" at column 5 keeps the space
    // with the second line, and Backspace at column 0 joins the lines and puts the caret at the
    // seam, column 5 again.
    const Case cases[] = {
        {"Enter splits", "hello world", 0, 5, {{0x0D, 0}}, {"hello", " world"}, 1, 0},
        {"Backspace joins again", "hello world", 0, 5, {{0x0D, 0}, {0x08, 0}}, {"hello world"}, 0, 5},
        {"Delete joins the next line", "ab\ncd", 0, 2, {{0x2E, 0}}, {"abcd"}, 0, 2},
        {"Delete at the last line's end", "ab\ncd", 1, 2, {{0x2E, 0}}, {"ab", "cd"}, 1, 2},
        {"Backspace at the text's start", "ab", 0, 0, {{0x08, 0}}, {"ab"}, 0, 0},
        {"Left at the start", "ab", 0, 0, {{0x25, 0}}, {"ab"}, 0, 0},
        {"Right at the end", "ab\ncd", 1, 2, {{0x27, 0}}, {"ab", "cd"}, 1, 2},
        {"Left over a line start", "ab\ncd", 1, 0, {{0x25, 0}}, {"ab", "cd"}, 0, 2},
        {"Right over a line end", "ab\ncd", 0, 2, {{0x27, 0}}, {"ab", "cd"}, 1, 0},
        {"End goes to the line's end", "ab\ncdef\ngh", 1, 1, {{0x23, 0}}, {"ab", "cdef", "gh"}, 1, 4},
        {"Home goes to the line's start", "ab\ncdef\ngh", 1, 3, {{0x24, 0}}, {"ab", "cdef", "gh"}, 1, 0},
        {"Page Up and Page Down do not move", "abcd", 0, 2, {{0x21, 0}, {0x22, 0}}, {"abcd"}, 0, 2},
        {"typing inserts at the caret", "ad", 0, 1, {{0, 'b'}, {0, 'c'}, {0, '\t'}}, {"abcd"}, 0, 3},
        {"Enter at the end makes an empty line", "ab", 0, 2, {{0x0D, 0}, {0, 'x'}}, {"ab", "x"}, 1, 1},
    };
    for (const Case& c : cases) {
        CEditorTextEdit edit;
        edit.SetText(c.text);
        edit.SetCursor(c.line, c.column);
        // Checked before the flag is set: an edit without the focus must give the key back and
        // leave the text alone, or the line checks below would fail.
        EXPECT_EQ(edit.HotkeyTest(0x08, 0), -1) << "without the focus no key is taken";
        EXPECT_EQ(edit.KeyChar('x', 0), -1);
        edit.m_active = 1;
        for (const Step& step : c.steps) {
            // The result is 1 even for steps that change nothing, such as Left at the start or the
            // tab, which is taken but not inserted: 'b', 'c' and the tab leave "abcd" with the
            // caret at 3.
            const int result = step.key ? edit.HotkeyTest(step.key, 0) : edit.KeyChar(step.character, 0);
            EXPECT_EQ(result, 1) << c.what;
        }
        // The request to bring the caret into view is made after each case, also where the caret
        // could not move.
        EXPECT_TRUE(edit.ScrollRequested()) << c.what;
        EXPECT_EQ(LinesOf(edit), c.lines) << c.what;
        EXPECT_EQ(edit.CursorLine(), c.endLine) << c.what;
        EXPECT_EQ(edit.CursorColumn(), c.endColumn) << c.what;
    }
    CEditorTextEdit edit;
    edit.m_active = 1;
    EXPECT_EQ(edit.HotkeyTest(0x41, 0), -1) << "a key outside the table";
}

TEST_F(EditorWidgets, TextEditMovesUpAndDownByRowsAfterADraw)
{
    CEditorTextEdit edit;
    edit.SetText("one two three four five six seven eight nine ten\nshort\nlast line here");
    edit.m_active = 1;
    edit.SetCursor(0, 2);
    // Up and Down go by wrapped rows, and these are not known before the edit has been drawn at
    // some width.
    edit.HotkeyTest(kKeyDown, 0);
    EXPECT_EQ(edit.CursorLine(), 0) << "nothing before the first draw";
    EXPECT_EQ(edit.CursorColumn(), 2);

    // A width of 120 is narrow enough to wrap the ten number words but leaves the other two lines
    // in one row each.
    TestSurface screen(120, 300);
    edit.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_EQ(edit.WrapWidth(), 120);
    EXPECT_EQ(edit.Width(), 120);
    const int lineHeight = edit.Font()->LineHeight();
    EXPECT_GT(edit.LineTop(1), lineHeight) << "the first line wraps into several rows";
    // The second line's top is the height of the first line, so dividing by the line height gives
    // the number of rows the first one takes.
    const int firstRows = edit.LineTop(1) / lineHeight;
    // The last line takes one row, and 10 pixels are added below it.
    EXPECT_EQ(edit.Height(), edit.LineTop(2) + lineHeight + 10);
    EXPECT_GT(screen.Ink(0, 0, 120, lineHeight), 0);

    // Down row by row through the first line keeps the measured x.
    for (int row = 1; row < firstRows; ++row) {
        edit.HotkeyTest(kKeyDown, 0);
        EXPECT_EQ(edit.CursorLine(), 0) << row;
        EXPECT_GT(edit.CursorColumn(), 2) << row;
    }
    // The caret aims at this x in each row it enters, so passing a shorter row does not pull it to
    // the left for good.
    const int remembered = edit.RememberedX();
    EXPECT_GE(remembered, 0);
    edit.HotkeyTest(kKeyDown, 0);
    EXPECT_EQ(edit.CursorLine(), 1) << "on to the short line";
    edit.HotkeyTest(kKeyDown, 0);
    EXPECT_EQ(edit.CursorLine(), 2);
    EXPECT_EQ(edit.RememberedX(), remembered) << "kept through the short row";
    edit.HotkeyTest(kKeyDown, 0);
    EXPECT_EQ(edit.CursorLine(), 2) << "the last row of the last line";
    // Up from the first row of a line: the last row of the previous line.
    edit.SetCursor(1, 0);
    edit.HotkeyTest(kKeyUp, 0);
    EXPECT_EQ(edit.CursorLine(), 0);
    EXPECT_EQ(edit.CursorColumn(), int(std::string(edit.GetLine(0)).rfind("nine"))) << "the last row's start";
    edit.HotkeyTest(kKeyDown, 0);
    EXPECT_EQ(edit.CursorLine(), 1) << "so Down leaves the line";
    // In the top row there is nowhere to go, so the caret keeps its column and does not jump to 0.
    edit.SetCursor(0, 1);
    edit.HotkeyTest(kKeyUp, 0);
    EXPECT_EQ(edit.CursorLine(), 0);
    EXPECT_EQ(edit.CursorColumn(), 1) << "the first row of the first line";
}

TEST_F(EditorWidgets, TextEditPressesPlaceTheCaretAndSetTheFocus)
{
    CEditorTextEdit edit;
    edit.SetText("first line\nsecond line\nthird");
    EXPECT_EQ(edit.MouseDown(0, 30, 20), 1);
    EXPECT_TRUE(edit.HasFocus());
    EXPECT_EQ(edit.CursorLine(), 0) << "no placement before a draw";
    TestSurface screen(300, 200);
    edit.DrawToSurface(&screen.surface, 0, 0, 0);
    const int lineHeight = edit.Font()->LineHeight();
    struct Case {
        int x;
        int y;
        int line;
        bool columnZero;
    };
    // The presses use button 1, so the right button places the caret too. A point left of the text
    // falls to column 0 of its row, and one far to the right goes past column 0.
    const Case cases[] = {
        {0, 2, 0, true},
        {200, lineHeight + 2, 1, false},
        {-5, 2 * lineHeight + 2, 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit.MouseDown(1, c.x, c.y), 1);
        EXPECT_EQ(edit.CursorLine(), c.line) << c.y;
        EXPECT_EQ(edit.CursorColumn() == 0, c.columnZero) << c.y;
    }
    EXPECT_EQ(edit.CursorColumn(), 0);
    EXPECT_EQ(edit.MouseDown(0, 5, 10 * lineHeight), 1) << "below the rows: focus only";
    EXPECT_EQ(edit.CursorLine(), 2);
    // A press at x -5 beside a row was still taken, while this one is given back and takes the
    // focus away.
    EXPECT_EQ(edit.MouseDown(0, -1, -1), -1);
    EXPECT_FALSE(edit.HasFocus());
    // The caret shows only with the focus.
    screen.Clear();
    edit.DrawToSurface(&screen.surface, 0, 0, 0);
    // The text may hold pixels of the caret's colour, so they are counted over all three rows
    // first. With the caret drawn, the second row alone must hold more than that.
    const int without = screen.Count(edit.Font()->CursorColour(), 0, 0, 2, 3 * lineHeight);
    edit.m_active = 1;
    edit.SetCursor(1, 0);
    screen.Clear();
    edit.DrawToSurface(&screen.surface, 0, 0, 0);
    EXPECT_GT(screen.Count(edit.Font()->CursorColour(), 0, lineHeight, 2, 2 * lineHeight), without);
}

TEST_F(EditorWidgets, ABoundTextEditWritesItsBookEntryBackWhenItGoes)
{
    // The book content is global, so it is cleared before the test and again after it.
    g_BookContent.Clear();
    g_BookContent.AddEntry("zero", -1);
    g_BookContent.AddEntry("Dear reader,\nthe door is open.", -1);
    {
        CEditorTextEdit edit;
        edit.BindBookEntry(1);
        EXPECT_EQ(LinesOf(edit), (std::vector<std::string>{"Dear reader,", "the door is open."}));
        edit.m_active = 1;
        // "the door is open." has 17 characters, so Enter at the line's end starts a new empty
        // line for "Run".
        edit.SetCursor(1, 17);
        edit.HotkeyTest(0x0D, 0);
        for (char c : std::string("Run"))
            edit.KeyChar(c, 0);
    }
    // The text is stored when the edit goes out of scope above, with the lines joined by line
    // feeds. Entry 0 must stay as it was.
    EXPECT_STREQ(g_BookContent.GetText(1), "Dear reader,\nthe door is open.\nRun") << "no line feed at the end";
    EXPECT_STREQ(g_BookContent.GetText(0), "zero");
    g_BookContent.Clear();
}

// ---- the text panel, an editor window

struct PanelCalls {
    std::vector<std::pair<int, intptr_t>> calls;
    static void Take(void* data, int32_t argument, intptr_t value)
    {
        // Without data the call is dropped, so the same function also serves a panel that has no
        // owner.
        if (data)
            static_cast<PanelCalls*>(data)->calls.emplace_back(argument, value);
    }
};

TEST_F(EditorWidgets, TheTextPanelAssemblesFromItsLayoutAndCallsItsOwner)
{
    PanelCalls owner;
    // The -1 means no book entry; the last argument decides whether the OK button can be used.
    auto* panel = new CTextEditPanel(PanelCalls::Take, &owner, -1, 1);
    ASSERT_NE(panel->InnerPlate(), nullptr);
    EXPECT_EQ(panel->m_width, 0) << "the window's own size stays 0";
    EXPECT_EQ(panel->InnerPlate()->m_width, CTextEditPanel::kWidth);
    auto* ok = panel->Find<CBMAnimationControl>("ok_button");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Enabled(), 1);
    panel->AppendLine("a script line");
    // A new edit already has one empty line, so a count of 1 shows that the first appended line
    // takes its place and does not follow it.
    EXPECT_EQ(panel->GetLineCount(), 1);
    EXPECT_STREQ(panel->GetLine(0), "a script line");
    // A click on OK calls the owner with 1; the panel stays.
    panel->MouseMove(kSampleTextPanelOkX + 5, kSampleTextPanelOkY + 5);
    panel->MouseDown(0, kSampleTextPanelOkX + 5, kSampleTextPanelOkY + 5);
    panel->MouseUp(0, 0, kSampleTextPanelOkX + 5, kSampleTextPanelOkY + 5);
    ASSERT_EQ(owner.calls.size(), size_t(1));
    EXPECT_EQ(owner.calls[0], std::make_pair(1, intptr_t(0)));
    EXPECT_FALSE(panel->IsClosing());
    EXPECT_EQ(panel->MouseWheel(1), 0);
    EXPECT_EQ(panel->IsDragArea(1, 1), 1);
    EXPECT_EQ(panel->GetResizeDirection(0, 0), 0);
    // This panel was never handed to the plate manager, so the test deletes it. The owner then
    // hears a second call with 0 and the panel's address, which is only compared as a number.
    delete panel;
    ASSERT_EQ(owner.calls.size(), size_t(2));
    EXPECT_EQ(owner.calls[1].first, 0) << "told when it goes";
    EXPECT_EQ(owner.calls[1].second, reinterpret_cast<intptr_t>(panel));

    // Without data OK does nothing; OK may be disabled.
    PanelCalls none;
    CTextEditPanel quiet(PanelCalls::Take, nullptr, -1, 0);
    EXPECT_EQ(quiet.Find<CBMAnimationControl>("ok_button")->Enabled(), 0);
    quiet.TextEdit()->m_active = 0;
}

TEST_F(EditorWidgets, EditorWindowsStandOnLayer14AndRememberTheirPlace)
{
    auto* panel = new CTextEditPanel(nullptr, nullptr, -1, 1);
    // The number 9 is the key under which the window's place is remembered; the same number is
    // used for the second window below.
    OpenEditorWindow(panel, 9);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(panel, &x, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    EXPECT_TRUE(g_PlateManager->IsOverLayer(kEditorPlateLayer, 20, 20));
    // A left press that no control takes drags the window.
    g_PlateManager->MouseMove(10 + 470, 10 + 5);
    g_PlateManager->MouseDown(0, 10 + 470, 10 + 5);
    g_PlateManager->MouseMove(60 + 470, 40 + 5);
    g_PlateManager->MouseUp(0, 0, 60 + 470, 40 + 5);
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(panel, &x, &y));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 40);
    // A right-button release no control takes closes the inner plate, and
    // with it the window on the next update.
    g_PlateManager->MouseMove(60 + 470, 40 + 5);
    g_PlateManager->MouseDown(1, 60 + 470, 40 + 5);
    g_PlateManager->MouseUp(1, 0, 60 + 470, 40 + 5);
    // This update sees that the inner plate is closing and marks the window; the one after it
    // deletes the window. Close on the window itself needs only one update, as the end of the test
    // shows.
    g_PlateManager->Update(0);
    EXPECT_TRUE(panel->IsClosing());
    g_PlateManager->Update(0);
    EXPECT_FALSE(g_PlateManager->GetPlatePosition(panel, &x, &y)) << "deleted";

    // These are the starting values; finding 60 and 40 afterwards shows that the remembered place
    // has replaced them.
    int32_t px = 10;
    int32_t py = 10;
    GetEditorWindowPos(3, 9, 1, 0, &px, &py);
    EXPECT_EQ(px, 60);
    EXPECT_EQ(py, 40);
    auto* again = new CTextEditPanel(nullptr, nullptr, -1, 1);
    OpenEditorWindow(again, 9);
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(again, &x, &y));
    EXPECT_EQ(x, 60) << "reopened where it was";
    EXPECT_EQ(y, 40);
    // A window whose own flag is set goes whatever its inner plate says.
    again->Close();
    g_PlateManager->Update(0);
    EXPECT_FALSE(g_PlateManager->GetPlatePosition(again, &x, &y));
}

TEST_F(EditorWidgets, TheTextPanelWritesItsBookEntryBackWhenItCloses)
{
    g_BookContent.Clear();
    g_BookContent.AddEntry("Old text", -1);
    auto* panel = new CTextEditPanel(nullptr, nullptr, 0, 0);
    EXPECT_STREQ(panel->GetLine(0), "Old text");
    OpenEditorWindow(panel, 5);
    // A press in the form gives the edit the focus; typing goes into it.
    g_PlateManager->MouseMove(10 + 30, 10 + 20);
    g_PlateManager->MouseDown(0, 10 + 30, 10 + 20);
    g_PlateManager->MouseUp(0, 0, 10 + 30, 10 + 20);
    EXPECT_TRUE(panel->TextEdit()->HasFocus());
    // The press has put the caret somewhere in the text; moving it to the start makes the typed
    // words come before "Old text".
    panel->TextEdit()->SetCursor(0, 0);
    for (char c : std::string("New "))
        g_PlateManager->Char(c);
    panel->Close();
    // Close only marks the window. It is deleted in the update, and the entry is written back as
    // its text edit goes.
    g_PlateManager->Update(0);
    EXPECT_STREQ(g_BookContent.GetText(0), "New Old text");
    g_BookContent.Clear();
}

// Stands in for random bytes so that the report ids are predictable and still differ: the first
// call gives 1 to 6, the next 8 to 13. The start moves on by 7 and wraps at 256, so it repeats
// only after 256 calls, also across tests.
bool BugListBytes(uint8_t bytes[6])
{
    static uint8_t next = 1;
    for (int i = 0; i < 6; ++i)
        bytes[i] = uint8_t(next + i);
    next = uint8_t(next + 7);
    return true;
}

TEST_F(EditorWidgets, TheBugListListsTheReportsAndItsButtonsFollowTheChoice)
{
    SetReportRandomSource(BugListBytes);
    g_BugReportMan.NewReport("a", "first", nullptr);
    g_BugReportMan.NewReport("b", "", nullptr);
    g_BugReportMan.NewReport("c", "third", nullptr);
    // The report is looked for by its title, so the test does not depend on the order in which the
    // manager keeps them.
    for (int i = 0; i < g_BugReportMan.GetCount(); ++i) {
        CBugReport* report = g_BugReportMan.GetReport(i);
        if (report->title != "third")
            continue;
        // The report to be chosen gets a place and a save game mark before the window is made, so
        // that the window lists it in its final state.
        report->x = 100;
        report->y = 200;
        report->saveGameIncluded = true;
        report->Save(true);
    }
    auto* window = new CBugListWindow;
    OpenEditorWindow(window, 11);
    ASSERT_NE(window->InnerPlate(), nullptr);
    CEditorListBox* list = window->List();
    ASSERT_EQ(list->Count(), g_BugReportMan.GetCount());
    ASSERT_EQ(list->Count(), 3);
    auto* go = window->Find<CBMAnimationControl>("go_button");
    auto* remove = window->Find<CBMAnimationControl>("delete_button");
    auto* load = window->Find<CBMAnimationControl>("load_button");
    ASSERT_TRUE(go && remove && load);
    EXPECT_EQ(go->Enabled() + remove->Enabled() + load->Enabled(), 0) << "nothing chosen";
    // A click on a listed title, through the plate manager at the window's
    // place (10, 10).
    const auto click = [](int x, int y) {
        // The draw between the move and the press lets the list find the hovered row, and the
        // update lets closing windows go. The renderer is null because no picture is needed.
        g_PlateManager->MouseMove(10 + x, 10 + y);
        int depth = 0;
        g_PlateManager->Draw(nullptr, &depth);
        g_PlateManager->MouseDown(0, 10 + x, 10 + y);
        g_PlateManager->MouseUp(0, 0, 10 + x, 10 + y);
        g_PlateManager->Update(0);
    };
    int placed = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Item(i).text == "third")
            placed = i;
    ASSERT_GE(placed, 0);
    // The row's y is its index times the pitch, with 2 more pixels to be inside it.
    click(kSampleBugListX + 4, kSampleBugListY + placed * list->RowPitch() + 2);
    ASSERT_NE(window->Selected(), nullptr);
    EXPECT_EQ(window->Selected()->title, "third");
    EXPECT_EQ(go->Enabled() + remove->Enabled() + load->Enabled(), 3);
    // Delete removes it and lists the rest.
    const std::string folder = "bugreports/" + window->Selected()->id;
    // Entry 1 of the button places is Delete and entry 3, used further down, is Close.
    click(kSampleBugListButtonX[1] + 5, kSampleBugListButtonY + 5);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(window->Selected(), nullptr);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(remove->Enabled(), 0);
    click(kSampleBugListButtonX[3] + 5, kSampleBugListButtonY + 5);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(g_PlateManager->GetPlatePosition(window, &x, &y)) << "Close";
    SetReportRandomSource(nullptr);
    g_BugReportMan.ScanReports();
}

// The report window on its layout: typing goes to the reporter, Tab moves
// it to the title, the description (where Enter splits the line) and back;
// Submit files what the fields and the text edit hold and closes.
TEST_F(EditorWidgets, TheReportWindowTypesIntoItsFieldsAndTextEditAndSubmits)
{
    SetReportRandomSource(BugListBytes);
    CBugReportWindow window(-1);
    ASSERT_NE(window.InnerPlate(), nullptr);
    EXPECT_EQ(window.m_width, kBugReportWidth);
    EXPECT_EQ(window.m_height, kBugReportHeight);
    CEditorTextEdit* edit = window.DescriptionEdit();
    EXPECT_EQ(window.Find<CEditorTextEdit>("description"), edit) << "the layout's object 1";
    EXPECT_EQ(edit->m_scrollBar, window.Find<CBMScrollBarControl>("scroll_widget"));
    EXPECT_NE(edit->m_scrollBar, nullptr);
    EXPECT_EQ(window.Reporter(), "") << "the field starts empty";
    EXPECT_EQ(window.Focus(), CBugReportWindow::kFocusReporter);
    // Sends characters only, without key presses, so a test decides itself when a key goes down.
    const auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            window.Char(static_cast<unsigned char>(*c), 0);
    };
    // No key has gone down in this window yet, so the character is dropped. The press of 'A' that
    // follows opens the window to typing, and "ann" then goes in whole.
    type("b");
    EXPECT_EQ(window.Reporter(), "") << "the character of the key that opened the window";
    window.KeyDown('A', 0);
    type("ann");
    window.KeyDown(9, 0);
    EXPECT_EQ(window.Focus(), CBugReportWindow::kFocusTitle);
    type("Stuck");
    window.KeyDown(9, 0);
    EXPECT_EQ(window.Focus(), CBugReportWindow::kFocusDescription);
    EXPECT_TRUE(edit->HasFocus());
    type("first");
    // Enter splits the line only in the description, so the release is sent too before the typing
    // goes on.
    window.KeyDown(13, 0);
    window.KeyUp(13, 0);
    type("second");
    window.KeyDown(9, 0);
    EXPECT_EQ(window.Focus(), CBugReportWindow::kFocusReporter) << "Tab from the description";
    EXPECT_FALSE(edit->HasFocus());
    // The reporter still holds "ann" when the focus comes back, and the new character is added at
    // its end.
    type("e");
    EXPECT_EQ(window.Reporter(), "anne");
    EXPECT_EQ(window.Title(), "Stuck");
    EXPECT_EQ(window.Description(), (std::vector<std::string>{"first", "second"}));

    // A click on the title field moves the typing there.
    window.MouseDown(0, kSampleBugReportFieldX + 300, kSampleBugReportTitleY + 8);
    window.MouseUp(0, 0, kSampleBugReportFieldX + 300, kSampleBugReportTitleY + 8);
    EXPECT_EQ(window.Focus(), CBugReportWindow::kFocusTitle);
    type("!");
    EXPECT_EQ(window.Title(), "Stuck!");
    EXPECT_EQ(window.Reporter(), "anne");

    window.MouseDown(0, kSampleBugReportSubmitX + 5, kSampleBugReportButtonY + 5);
    window.MouseUp(0, 0, kSampleBugReportSubmitX + 5, kSampleBugReportButtonY + 5);
    EXPECT_TRUE(window.IsClosing()) << "Submit closes";
    const CBugReport* report = g_BugReportMan.GetReport(window.SubmittedReport());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reporter, "anne");
    EXPECT_EQ(report->title, "Stuck!");
    // The two lines are joined by one line feed, with none at the end.
    EXPECT_EQ(report->description, "first\nsecond");
    std::vector<std::string> names;
    // With neither box ticked the folder must hold the text file alone, so the whole list of names
    // is compared.
    for (const auto& entry : std::filesystem::directory_iterator("bugreports/" + report->id))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"info.txt"}) << "both boxes clear";
    SetReportRandomSource(nullptr);
    g_BugReportMan.ScanReports();
}

// A global, so that the hook's lambda can read the folder name without capturing anything.
std::string g_reportWindowSave;

// The boxes, ticked by clicks, attach the screenshot and the current game's
// save; Close files nothing.
TEST_F(EditorWidgets, TheReportWindowsBoxesAttachTheScreenshotAndTheSave)
{
    SetReportRandomSource(BugListBytes);
    // The scan makes the manager's list follow the folder, so that the count of 0 below speaks for
    // the closed window alone.
    g_BugReportMan.ScanReports();
    std::filesystem::create_directories("savegames/current");
    // The contents are plain words, as the files only have to arrive in the report's folder
    // unchanged.
    WriteTextFile("savegames/current/data.000", "game");
    g_reportWindowSave = "current";
    // The hooks are global, so they are copied here and put back at the end for the tests that
    // follow.
    const TBugReportHooks previous = g_BugReportHooks;
    g_BugReportHooks.currentSaveFolder = [] { return g_reportWindowSave; };
    g_BugReportHooks.reportPlace = [](int32_t* x, int32_t* y, int32_t* map) {
        *x = 1000;
        *y = 2000;
        *map = 1;
        return true;
    };
    std::filesystem::create_directories("capture");
    WriteTextFile("capture/screenshot.jpg", "picture");
    const auto click = [](CBugReportWindow& window, int x, int y) {
        window.MouseDown(0, x, y);
        window.MouseUp(0, 0, x, y);
    };
    {
        CBugReportWindow closed(-1);
        // This window is closed with no field filled and no box ticked, and -1 stands for no
        // report.
        click(closed, kSampleBugReportCloseX + 5, kSampleBugReportButtonY + 5);
        EXPECT_TRUE(closed.IsClosing());
        EXPECT_EQ(closed.SubmittedReport(), -1);
        EXPECT_EQ(g_BugReportMan.GetCount(), 0);
    }
    CBugReportWindow window(-1);
    EXPECT_FALSE(window.ScreenshotChecked() || window.SaveGameChecked());
    click(window, kSampleBugReportScreenshotX + 3, kSampleBugReportChecksY + 3);
    click(window, kSampleBugReportSaveGameX + 3, kSampleBugReportChecksY + 3);
    EXPECT_TRUE(window.ScreenshotChecked());
    EXPECT_TRUE(window.SaveGameChecked());
    click(window, kSampleBugReportSubmitX + 5, kSampleBugReportButtonY + 5);
    const CBugReport* report = g_BugReportMan.GetReport(window.SubmittedReport());
    ASSERT_NE(report, nullptr);
    const std::string folder = "bugreports/" + report->id;
    EXPECT_EQ(ReadWholeFile(folder + "/screenshot.jpg"), "picture");
    EXPECT_EQ(ReadWholeFile(folder + "/savegame/data.000"), "game") << "the current game's save";
    EXPECT_EQ(report->reporter, "") << "an empty field";
    // The place comes from the hook above, taken over because that hook returned true.
    EXPECT_EQ(report->x, 1000);
    EXPECT_EQ(report->y, 2000);
    EXPECT_EQ(report->map, 1);
    g_BugReportHooks = previous;
    SetReportRandomSource(nullptr);
    g_BugReportMan.ScanReports();
}

// The last drawing argument of the renderer: 3 for a control plate's
// picture, 0 for the editor's control plate, which is otherwise the same.
class LastArgumentRecorder : public NullRenderer {
public:
    void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t,
                    int32_t last) override
    {
        // Each draw is kept in the order of the calls, so a test can match the entries to the
        // plates by index.
        draws.push_back({sprite, x, y, last});
    }
    struct Draw {
        const TSprite* sprite;
        int32_t x, y, last;
    };
    std::vector<Draw> draws;
};

TEST_F(EditorWidgets, TheEditorControlPlateDrawsWithTheLastArgument0)
{
    auto* form = LoadBmgObject(kEditorPlateLayout, "TextEditPanel", 0);
    ASSERT_NE(form, nullptr);
    CControlPlate plain(form, 120, 80);
    // The editor's plate loads the form a second time, so that the two plates do not share one
    // object.
    CEditorControlPlate editor(LoadBmgObject(kEditorPlateLayout, "TextEditPanel", 0), 120, 80);
    LastArgumentRecorder renderer;
    int depth = 100;
    // The two plates are drawn at different places, so that a recorded draw cannot be taken for
    // the other one. Each lowers the depth by one, from 100 to 98.
    plain.Draw(&renderer, 5, 6, &depth);
    editor.Draw(&renderer, 7, 8, &depth);
    EXPECT_EQ(depth, 98) << "one picture each";
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].last, 3);
    EXPECT_EQ(renderer.draws[0].sprite, plain.Sprite());
    EXPECT_EQ(renderer.draws[1].last, 0);
    EXPECT_EQ(renderer.draws[1].sprite, editor.Sprite());
    EXPECT_EQ(renderer.draws[1].x, 7);
    EXPECT_EQ(renderer.draws[1].y, 8);
    EXPECT_EQ(editor.Pixels(), plain.Pixels()) << "the same form paints the same picture";
    // The right and lower edges are outside: with a size of 120 by 80 the last point inside is
    // 119, 79.
    for (auto [x, y, inside] : {std::tuple{0, 0, 1}, {119, 79, 1}, {120, 0, 0}, {0, 80, 0}})
        EXPECT_EQ(editor.HitTest(x, y), inside) << x << "," << y;
}

// ---- golden frame

class EditorWidgetsGolden : public EditorWidgets {
protected:
    // The checks stand in SetUp because an ASSERT that fails here keeps the test body from running
    // without a screen.
    void SetUp() override
    {
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    }
    std::vector<uint16_t> DrawPlates()
    {
        return DrawTestFrame(640, 480, [] {
            // The depth is passed by pointer and changed by the plates as they draw, so each frame
            // starts with a fresh value.
            int depth = -1000;
            g_PlateManager->Draw(g_VorskedRenderer, &depth);
        });
    }
    // A member, so that it lasts from SetUp to the end of the test.
    RenderSession m_session;
};

TEST_F(EditorWidgetsGolden, TheTextPanelWithAWrappedTextAndItsCaret)
{
    auto* panel = new CTextEditPanel(nullptr, nullptr, -1, 1);
    panel->TextEdit()->SetText("The door of the old tower opens only at night, when the moon stands over the "
                               "hills.\n\nBring the key.");
    // The caret is drawn only in an active edit, and it has to be part of the compared picture.
    panel->TextEdit()->m_active = 1;
    panel->TextEdit()->SetCursor(2, 4);
    OpenEditorWindow(panel, 2);
    const std::vector<uint16_t> screen = DrawPlates();
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    // The window's corner is at 10, 10, so the pixel at 5, 5 must still have the background colour
    // of the frame.
    EXPECT_EQ(screen[size_t(5 * 640 + 5)], Rgb565(16, 48, 16)) << "nothing left of the window";
    // Counts white pixels in the first row of text, 18 high and 400 wide, moved by the window's 10
    // pixels. If the text is not drawn at all, this says so more plainly than the picture
    // comparison below.
    int ink = 0;
    for (int y = 10 + kSampleTextPanelTextY; y < 10 + kSampleTextPanelTextY + 18; ++y)
        for (int x = 10 + kSampleTextPanelTextX; x < 10 + kSampleTextPanelTextX + 400; ++x)
            ink += screen[size_t(y * 640 + x)] == 0xFFFF;
    EXPECT_GT(ink, 20) << "the first row's text";
    EXPECT_TRUE(MatchesGolden("editor_text_panel.png", screen, 640, 480));
}

} // namespace
