// The multi-line, word-wrapping text editor widget with a caret, drawn in
// a font of its own ("Helmet" 18): the editor's book and script texts
// through the text panel, and the description field of the bug-report
// window. Lines hold no line break; rows are the pieces of a line that
// fit the wrap width, which the last draw fixed (-1 before the first draw,
// when Up, Down and caret placement by mouse do nothing).
//
// The edit takes keys only while it has the focus (its active flag): a
// press anywhere in its form sets it, a press outside its view clears it.
// Bound to a book entry, it writes its text back when it is destroyed.
#pragma once

#include "gui/BMControl.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBMScrollBarControl;
class CFont;

class CEditorTextEdit : public CBMControl {
public:
    static constexpr int kStartSize = 400;
    static constexpr int kFontHeight = 18;
    // Below the last row.
    static constexpr int kBottomMargin = 10;

    CEditorTextEdit();
    // Stores the bound book entry.
    ~CEditorTextEdit() override;

    int GetLineCount() const { return int(m_lines.size()); }
    // The text of line n; an empty text out of range.
    const char* GetLine(int n) const;
    // The characters up to the first line feed or the end as a new last
    // line (replacing a single empty line); the position after that line
    // feed, null when the text ended. The caret stays.
    const char* AppendLine(const char* text);
    void SetText(const char* text);
    // The lines joined with line feeds, none after the last.
    std::string GetText() const;
    void BindBookEntry(int32_t n);
    void StoreBookEntry();
    int32_t BookEntry() const { return m_bookEntry; }
    // Both leave one empty line with the caret at its start.
    void ClearLines();
    void ResetLines();

    void InsertChar(int character);
    void SplitLine();
    void DeleteChar();
    void Backspace();
    void CursorLeft();
    void CursorRight();
    void CursorUp();
    void CursorDown();

    int CursorLine() const { return m_cursorLine; }
    int CursorColumn() const { return m_cursorColumn; }
    void SetCursor(int line, int column);
    int RememberedX() const { return m_rememberedX; }
    int WrapWidth() const { return m_wrapWidth; }
    bool ScrollRequested() const { return m_scrollRequest != 0; }
    CFont* Font() const { return m_font.get(); }
    int LineTop(int n) const { return m_lines[size_t(n)].top; }
    bool HasFocus() const { return m_active != 0; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int, int) override { return -1; }
    bool HoldsKeyFocus() override { return m_active != 0; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }

    // Not owned; kept in step with the caret.
    CBMScrollBarControl* m_scrollBar = nullptr;
    // The focus: the edit takes keys while it is set.
    int32_t m_active = 0;

private:
    struct Line {
        std::string text;
        // From the edit's top, written by each draw.
        int32_t top = 0;
    };
    // The byte offsets at which the rows of line n start (the first is 0).
    std::vector<int> RowStarts(int n) const;
    static int RowOf(const std::vector<int>& starts, int column);
    int LineHeight() const;
    // Moves the caret to the row `row` of line `line` at the remembered x.
    void MoveToRow(int line, int row, const std::vector<int>& starts);
    void RememberX(const std::vector<int>& starts);
    void JoinNext();

    std::unique_ptr<CFont> m_font;
    std::vector<Line> m_lines;
    int32_t m_cursorLine = 0;
    int32_t m_cursorColumn = 0;
    int32_t m_rememberedX = -1;
    int32_t m_wrapWidth = -1;
    int32_t m_bookEntry = -1;
    uint8_t m_scrollRequest = 0;
};

// An editor window with one text edit and an "ok_button": a book entry of
// the book texts, or a text its owner fills and reads.
class CTextEditPanel : public CEditorWindow {
public:
    static constexpr int kWidth = 486;
    static constexpr int kHeight = 349;
    static constexpr int kEditObject = 1;
    static constexpr int kOkCallback = 1;

    // OK calls callback(data, 1, null); going away calls callback(data, 0,
    // panel) while the text edit still exists.
    CTextEditPanel(TBMCallback callback, void* data, int32_t bookEntry, uint8_t okEnabled);
    ~CTextEditPanel() override;

    int GetLineCount() const { return m_edit->GetLineCount(); }
    const char* GetLine(int n) const { return m_edit->GetLine(n); }
    const char* AppendLine(const char* text) { return m_edit->AppendLine(text); }
    CEditorTextEdit* TextEdit() const { return m_edit; }
    // Escape closes the panel (a bound book entry keeps its text).
    int KeyDown(int virtualKey, int modifiers) override;

private:
    static void OnOk(void* data, int32_t, intptr_t);

    // Owned by the form; by the panel when the layout took no widget.
    CEditorTextEdit* m_edit;
    std::unique_ptr<CEditorTextEdit> m_ownEdit;
    TBMCallback m_callback;
    void* m_data;
};

constexpr char kEditorPlateLayout[] = "editpl.bmg";
