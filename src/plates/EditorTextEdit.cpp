/*
 * Edits text held as a list of lines, with the caret as a line index and a byte column.
 * DrawToSurface fixes the wrap width, records where each line starts and reports the caret row to
 * the scroll bar; caret moves by row and mouse placement depend on those results. Rows are not
 * stored but worked out again by RowStarts. Keys reach the editing methods through HotkeyTest and
 * KeyChar, which also write a bound book entry back. The panel at the end puts one such edit into
 * an editor window and tells its owner about OK and about its own destruction.
 */
#include "plates/EditorTextEdit.h"

#include "graphics/Font.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMSurface.h"
#include "objects/BookContent.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr char kTextEditName[] = "editor_text_edit";
constexpr char kTextPanelObject[] = "TextEditPanel";
constexpr int kPanelEscapeKey = 0x1B;
constexpr char kTextPanelOk[] = "ok_button";

// Windows virtual-key codes, as HotkeyTest receives them.
enum : int {
    kEditKeyBackspace = 0x08,
    kEditKeyEnter = 0x0D,
    kEditKeyPageUp = 0x21,
    kEditKeyPageDown = 0x22,
    kEditKeyEnd = 0x23,
    kEditKeyHome = 0x24,
    kEditKeyLeft = 0x25,
    kEditKeyUp = 0x26,
    kEditKeyRight = 0x27,
    kEditKeyDown = 0x28,
    kEditKeyDelete = 0x2E,
};

// The last character of the row (up to a line feed or the end) whose left
// edge lies at or before x, with the advances the drawing uses; the row's
// start for an empty row.
const char* TextEditFit(CFont& font, const char* row, int x)
{
    const char* best = row;
    int left = 0;
    int previous = -1;
    for (const char* p = row; *p && *p != '\n'; ++p) {
        const int index = FontGlyphIndex(static_cast<unsigned char>(*p));
        // The advance depends on the pair of glyphs, so a character's left edge is known only once
        // the character itself is looked at. A character the font lacks is measured as glyph 0.
        if (previous >= 0)
            left += font.GetAdvance(previous, font.HasGlyph(static_cast<unsigned char>(*p)) ? index : 0);
        if (left > x)
            break;
        // With advances of 8 and x = 20 the left edges are 0, 8, 16 and 24, so the third character
        // is returned. The result is at most the last character, not the position behind it.
        best = p;
        previous = index;
    }
    return best;
}

} // namespace

CEditorTextEdit::CEditorTextEdit()
    : m_font(std::make_unique<CFont>("Helmet", kFontHeight, 0, 0, 0, 0))
{
    m_font->BuildAllGlyphs();
    m_width = kStartSize;
    m_height = kStartSize;
    SetName(kTextEditName);
    // There must be a line from the start, since the editing methods index the caret's line
    // without checking.
    ResetLines();
}

CEditorTextEdit::~CEditorTextEdit()
{
    if (m_bookEntry != -1)
        StoreBookEntry();
}

int CEditorTextEdit::LineHeight() const
{
    return m_font ? int(m_font->LineHeight()) : 0;
}

const char* CEditorTextEdit::GetLine(int n) const
{
    return n >= 0 && n < int(m_lines.size()) ? m_lines[size_t(n)].text.c_str() : "";
}

void CEditorTextEdit::ClearLines()
{
    // One empty line, not none: the list never becomes empty, so the caret always has a line to
    // stand on.
    m_lines.assign(1, Line{});
    m_cursorLine = 0;
    m_cursorColumn = 0;
}

void CEditorTextEdit::ResetLines()
{
    ClearLines();
}

const char* CEditorTextEdit::AppendLine(const char* text)
{
    if (!text)
        return nullptr;
    const char* feed = std::strchr(text, '\n');
    Line line;
    line.text.assign(text, feed ? size_t(feed - text) : std::strlen(text));
    if (m_lines.size() == 1 && m_lines[0].text.empty())
        m_lines[0] = std::move(line);
    else
        m_lines.push_back(std::move(line));
    // A feed at the very end returns a pointer to an empty rest, not null, so SetText makes the
    // two lines "a" and "" from "a\n".
    return feed ? feed + 1 : nullptr;
}

void CEditorTextEdit::SetText(const char* text)
{
    ClearLines();
    m_rememberedX = -1;
    // A null text skips the loop and leaves the single empty line.
    for (const char* next = text; next;)
        next = AppendLine(next);
}

std::string CEditorTextEdit::GetText() const
{
    std::string text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i)
            text += '\n';
        text += m_lines[i].text;
    }
    return text;
}

void CEditorTextEdit::BindBookEntry(int32_t n)
{
    m_bookEntry = n;
    SetText(g_BookContent.GetText(n));
}

void CEditorTextEdit::StoreBookEntry()
{
    // This also covers an unbound edit, whose entry is -1, so callers may call it without asking.
    if (m_bookEntry < 0 || m_bookEntry >= g_BookContent.GetCount())
        return;
    g_BookContent.SetText(GetText().c_str(), m_bookEntry);
}

void CEditorTextEdit::SetCursor(int line, int column)
{
    // The line is clamped first because the column's range depends on it. A column equal to the
    // text's length is valid and means the line's end.
    m_cursorLine = std::clamp(line, 0, int(m_lines.size()) - 1);
    m_cursorColumn = std::clamp(column, 0, int(m_lines[size_t(m_cursorLine)].text.size()));
    m_rememberedX = -1;
}

void CEditorTextEdit::InsertChar(int character)
{
    std::string& text = m_lines[size_t(m_cursorLine)].text;
    text.insert(size_t(m_cursorColumn), 1, char(character));
    ++m_cursorColumn;
    m_rememberedX = -1;
}

// Cuts the line at the caret: "hello world" at column 5 becomes "hello" and " world", with the
// caret before the space on the new line.
void CEditorTextEdit::SplitLine()
{
    std::string& text = m_lines[size_t(m_cursorLine)].text;
    Line tail;
    tail.text = text.substr(size_t(m_cursorColumn));
    text.erase(size_t(m_cursorColumn));
    // The insertion may move the lines in memory, so the reference taken above must not be used
    // from here on.
    m_lines.insert(m_lines.begin() + m_cursorLine + 1, std::move(tail));
    ++m_cursorLine;
    m_cursorColumn = 0;
    m_rememberedX = -1;
}

// Appends the following line to the caret's line and removes it. The caller must have checked that
// there is one. The caret is left alone, which DeleteChar and Backspace rely on.
void CEditorTextEdit::JoinNext()
{
    const size_t next = size_t(m_cursorLine) + 1;
    m_lines[size_t(m_cursorLine)].text += m_lines[next].text;
    m_lines.erase(m_lines.begin() + std::ptrdiff_t(next));
}

void CEditorTextEdit::DeleteChar()
{
    std::string& text = m_lines[size_t(m_cursorLine)].text;
    if (size_t(m_cursorColumn) < text.size())
        text.erase(size_t(m_cursorColumn), 1);
    else if (m_cursorLine + 1 < int(m_lines.size()))
        JoinNext();
    m_rememberedX = -1;
}

void CEditorTextEdit::Backspace()
{
    if (m_cursorColumn > 0) {
        m_lines[size_t(m_cursorLine)].text.erase(size_t(m_cursorColumn) - 1, 1);
        --m_cursorColumn;
    } else if (m_cursorLine > 0) {
        --m_cursorLine;
        // The column is taken before the joining, so the caret lands on the seam: "ab" and "cd"
        // become "abcd" with the caret at 2.
        m_cursorColumn = int(m_lines[size_t(m_cursorLine)].text.size());
        JoinNext();
    }
    m_rememberedX = -1;
}

void CEditorTextEdit::CursorLeft()
{
    if (m_cursorColumn > 0) {
        // Any sideways move drops the remembered x, so the next Up or Down measures it afresh from
        // the new place.
        --m_cursorColumn;
    } else if (m_cursorLine > 0) {
        --m_cursorLine;
        m_cursorColumn = int(m_lines[size_t(m_cursorLine)].text.size());
    }
    m_rememberedX = -1;
}

void CEditorTextEdit::CursorRight()
{
    if (size_t(m_cursorColumn) < m_lines[size_t(m_cursorLine)].text.size()) {
        ++m_cursorColumn;
    } else if (m_cursorLine + 1 < int(m_lines.size())) {
        ++m_cursorLine;
        m_cursorColumn = 0;
    }
    m_rememberedX = -1;
}

// Breaks the line again and again from where the last row ended, for example to {0, 12, 25}. The
// result has at least one entry, even for an empty line or before the first draw, so callers may
// use the last row without a check.
std::vector<int> CEditorTextEdit::RowStarts(int n) const
{
    std::vector<int> starts{0};
    if (!m_font || m_wrapWidth < 0)
        return starts;
    const char* base = m_lines[size_t(n)].text.c_str();
    const char* row = base;
    for (;;) {
        const char* next = nullptr;
        m_font->BreakLine(row, m_wrapWidth, &next, nullptr);
        // A break that does not advance ends the line.
        if (!next || next <= row)
            break;
        starts.push_back(int(next - base));
        row = next;
    }
    return starts;
}

// A column at a row's start belongs to that row, and the last row takes what remains, the line's
// end included. With starts {0, 12, 25}, column 11 is in row 0, 12 in row 1 and 30 in row 2.
int CEditorTextEdit::RowOf(const std::vector<int>& starts, int column)
{
    for (size_t r = 0; r + 1 < starts.size(); ++r)
        if (column >= starts[r] && column < starts[r + 1])
            return int(r);
    return int(starts.size()) - 1;
}

void CEditorTextEdit::RememberX(const std::vector<int>& starts)
{
    // A run of Up and Down keeps the x it began with, so the caret returns to its old place after
    // crossing a short row. Edits, sideways moves and mouse presses set it back to -1.
    if (m_rememberedX != -1)
        return;
    const char* base = m_lines[size_t(m_cursorLine)].text.c_str();
    const char* rowStart = base + starts[size_t(RowOf(starts, m_cursorColumn))];
    const char* next = nullptr;
    m_rememberedX = m_font->BreakLine(rowStart, m_wrapWidth + 10, &next, base + m_cursorColumn);
}

// The starts must be those of the target line, and RememberX must have run before. The remembered
// x is read but not changed, so further steps aim at the same place.
void CEditorTextEdit::MoveToRow(int line, int row, const std::vector<int>& starts)
{
    const char* base = m_lines[size_t(line)].text.c_str();
    const char* rowStart = base + starts[size_t(row)];
    const char* next = nullptr;
    const int rowWidth = m_font->BreakLine(rowStart, m_wrapWidth, &next, nullptr);
    // TextEditFit runs on to the end of the line, not of the row, so the x is limited to the row's
    // own width first.
    const char* position = TextEditFit(*m_font, rowStart, std::min(rowWidth, int(m_rememberedX)));
    int column = int(position - base);
    // Kept on the target row: not at the start of the row after it.
    if (size_t(row) + 1 < starts.size() && column == starts[size_t(row) + 1])
        --column;
    m_cursorLine = line;
    m_cursorColumn = std::clamp(column, 0, int(m_lines[size_t(line)].text.size()));
}

void CEditorTextEdit::CursorUp()
{
    if (m_wrapWidth == -1 || !m_font)
        return;
    const std::vector<int> starts = RowStarts(m_cursorLine);
    const int row = RowOf(starts, m_cursorColumn);
    if (row == 0 && m_cursorLine == 0)
        return;
    // Must come before the move, because it measures from the caret's present position.
    RememberX(starts);
    if (row > 0) {
        MoveToRow(m_cursorLine, row - 1, starts);
    } else {
        // From the first row of a line the caret goes to the last row of the line above, which
        // needs that line's own row starts.
        const std::vector<int> above = RowStarts(m_cursorLine - 1);
        MoveToRow(m_cursorLine - 1, int(above.size()) - 1, above);
    }
}

void CEditorTextEdit::CursorDown()
{
    if (m_wrapWidth == -1 || !m_font)
        return;
    const std::vector<int> starts = RowStarts(m_cursorLine);
    const int row = RowOf(starts, m_cursorColumn);
    const bool lastRow = row + 1 == int(starts.size());
    if (lastRow && m_cursorLine + 1 == int(m_lines.size()))
        return;
    RememberX(starts);
    if (!lastRow)
        MoveToRow(m_cursorLine, row + 1, starts);
    else
        MoveToRow(m_cursorLine + 1, 0, RowStarts(m_cursorLine + 1));
}

int CEditorTextEdit::MouseDown(int, int x, int y)
{
    // A coordinate of -1 stands for a press outside the edit and takes the focus away.
    if (x == -1 || y == -1) {
        m_active = 0;
        return -1;
    }
    m_active = 1;
    if (m_wrapWidth == -1 || !m_font)
        return 1;
    const int lineHeight = LineHeight();
    // Searches backwards for the last line whose top is not below y, using the tops of the last
    // draw, so rows are not worked out for the lines above it.
    int first = int(m_lines.size()) - 1;
    while (first > 0 && m_lines[size_t(first)].top > y)
        --first;
    for (int n = first; n < int(m_lines.size()); ++n) {
        const std::vector<int> starts = RowStarts(n);
        const char* base = m_lines[size_t(n)].text.c_str();
        for (size_t r = 0; r < starts.size(); ++r) {
            // With rows 20 high and a line top of 40, y = 65 falls into row 1, which covers 60 to
            // 79.
            const int top = m_lines[size_t(n)].top + int(r) * lineHeight;
            if (y < top || y >= top + lineHeight)
                continue;
            const char* position = TextEditFit(*m_font, base + starts[r], x);
            m_cursorLine = n;
            m_cursorColumn = std::clamp(int(position - base), 0, int(m_lines[size_t(n)].text.size()));
            m_rememberedX = -1;
            return 1;
        }
    }
    // A press that hits no row, such as one below the text, still gives the focus but leaves the
    // caret where it was.
    m_rememberedX = -1;
    return 1;
}

int CEditorTextEdit::HotkeyTest(int virtualKey, int)
{
    if (!m_active)
        return -1;
    switch (virtualKey) {
    case kEditKeyBackspace:
        Backspace();
        break;
    case kEditKeyEnter:
        SplitLine();
        break;
    // Taken without moving the caret, so these keys do not travel on to other controls while the
    // edit has the focus.
    case kEditKeyPageUp:
    case kEditKeyPageDown:
        break;
    // End and Home go to the ends of the whole line, not of the wrapped row.
    case kEditKeyEnd:
        m_cursorColumn = int(m_lines[size_t(m_cursorLine)].text.size());
        m_rememberedX = -1;
        break;
    case kEditKeyHome:
        m_cursorColumn = 0;
        m_rememberedX = -1;
        break;
    case kEditKeyLeft:
        CursorLeft();
        break;
    case kEditKeyUp:
        CursorUp();
        break;
    case kEditKeyRight:
        CursorRight();
        break;
    case kEditKeyDown:
        CursorDown();
        break;
    case kEditKeyDelete:
        DeleteChar();
        break;
    default:
        return -1;
    }
    // Reached for each handled key, so the next draw brings the caret into view even when it did
    // not move.
    m_scrollRequest = 1;
    // A bound book entry keeps what is typed, so a save while the panel
    // is open writes it.
    StoreBookEntry();
    return 1;
}

int CEditorTextEdit::KeyChar(int character, int)
{
    if (!m_active)
        return -1;
    m_scrollRequest = 1;
    const unsigned char c = static_cast<unsigned char>(character & 0xFF);
    // Control characters are swallowed but not inserted; Enter and Backspace have already done
    // their work in HotkeyTest.
    if (std::isprint(c)) {
        InsertChar(c);
        StoreBookEntry();
    }
    return 1;
}

void CEditorTextEdit::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!surface)
        return;
    const int clipWidth = surface->right - surface->left;
    const int clipHeight = surface->bottom - surface->top;
    // Must be set before RowStarts is called below, which wraps to this width.
    m_wrapWidth = clipWidth;
    if (!m_font || m_lines.empty()) {
        m_height = kBottomMargin;
        return;
    }
    m_width = clipWidth;
    const int lineHeight = LineHeight();
    uint16_t* pixels = surface->ClipOrigin();
    const int skip = surface->pitch / 2 - clipWidth;
    int running = 0;
    int caretTop = -1;
    for (size_t n = 0; n < m_lines.size(); ++n) {
        Line& line = m_lines[n];
        line.top = running;
        const std::vector<int> starts = RowStarts(int(n));
        const char* base = line.text.c_str();
        const bool caretLine = m_active && int(n) == m_cursorLine;
        for (size_t r = 0; r < starts.size(); ++r) {
            // The row ends where the next one starts; null lets the last row run to the end of the
            // line.
            const char* end = r + 1 < starts.size() ? base + starts[r + 1] : nullptr;
            int caretX = -1;
            int caretY = -1;
            // An empty clip skips the drawing only; line tops and the total height are still
            // worked out.
            if (clipWidth > 0 && clipHeight > 0)
                m_font->DrawTextBlock(pixels, clipWidth, clipHeight, skip, x - surface->left,
                                      running + y - surface->top, base + starts[r], end,
                                      caretLine ? base + m_cursorColumn : nullptr, &caretX, &caretY);
            // The x stays at -1 unless the draw call reports the caret in this row, so this picks
            // the top of the caret's row.
            if (caretX != -1)
                caretTop = running;
            running += lineHeight;
        }
    }
    // The request stays pending until a draw has found the caret, and is then used up, so later
    // draws do not pull a view the user has scrolled back to the caret.
    if (caretTop != -1 && m_scrollRequest) {
        if (m_scrollBar)
            m_scrollBar->ContentMoved(caretTop, lineHeight);
        m_scrollRequest = 0;
    }
    // Three rows of 20 give a height of 70.
    m_height = running + kBottomMargin;
}

// ---- CTextEditPanel

CTextEditPanel::CTextEditPanel(TBMCallback callback, void* data, int32_t bookEntry, uint8_t okEnabled)
    : m_edit(new CEditorTextEdit), m_callback(callback), m_data(data)
{
    SetName("TextEditPanel");
    if (bookEntry != -1)
        m_edit->BindBookEntry(bookEntry);
    // The edit and the OK handler are registered under their numbers before Assemble builds the
    // window from the layout.
    RegisterWidget(kEditObject, m_edit);
    RegisterHandler(kOkCallback, OnOk, this, 0);
    Assemble(kEditorPlateLayout, kTextPanelObject, kWidth, kHeight);
    // Just one owner may delete the edit: the panel takes it only when the form did not.
    if (!FormHolds(m_edit))
        m_ownEdit.reset(m_edit);
    if (!okEnabled)
        if (auto* ok = Find<CBMAnimationControl>(kTextPanelOk))
            ok->SetEnabled(0);
}

CTextEditPanel::~CTextEditPanel()
{
    // Comes before the inner plate is deleted, so the owner can still read the lines. Unlike OnOk,
    // it calls back even when the data pointer is null.
    if (m_callback)
        m_callback(m_data, 0, reinterpret_cast<intptr_t>(this));
    DeleteInnerPlate();
}

void CTextEditPanel::OnOk(void* data, int32_t, intptr_t)
{
    auto* panel = static_cast<CTextEditPanel*>(data);
    if (!panel)
        return;
    // With a callback and data the owner decides what happens, and the panel does not close
    // itself. Nothing touches the panel after the call. With neither an owner nor a book entry, OK
    // does nothing.
    if (panel->m_callback && panel->m_data)
        panel->m_callback(panel->m_data, 1, 0);
    else if (panel->m_edit->BookEntry() != -1)
        panel->Close(); // a book text: its entry is written when the panel goes
}

int CTextEditPanel::KeyDown(int virtualKey, int modifiers)
{
    // Escape is handled ahead of the base class, so it closes the panel even while the edit has
    // the focus.
    if (virtualKey != kPanelEscapeKey)
        return CEditorWindow::KeyDown(virtualKey, modifiers);
    Close();
    return 1;
}
