// The editor's scrolling text list, also the list of the game's load/save
// and bug-list windows: rows of one or two text columns with an int32
// value each, a click selects the row under the pointer and calls the
// callback, Up and Down move the selection, typed characters search the
// rows (type-ahead), and an attached scroll bar follows the selection.
//
// Drawn only into a 16-bit surface, relative to the clip rectangle's left
// edge (the list stands in a scroll view's content area). Rows with an
// empty text keep their place but are neither drawn nor hoverable. The
// selection shows only through the highlight font.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBMScrollBarControl;

struct CEditorListItem {
    std::string text;
    // Empty for a one-column row.
    std::string second;
    bool twoColumns = false;
    int32_t value = 0;
};

// Called as (user data, row value, row text).
using TEditorListCallback = void (*)(void* data, int32_t value, const char* text);

class CEditorListBox : public CBMControl {
public:
    static constexpr int kTypeAheadLimit = 63;
    static constexpr int kDefaultSecondColumn = 200;
    // Right edges of one-column rows are measured up to this width.
    static constexpr int kMeasureWidth = 999;
    // Room kept between a cut first text and the second column.
    static constexpr int kColumnGap = 25;

    CEditorListBox();
    ~CEditorListBox() override;

    void SetCallback(TEditorListCallback function, void* data)
    {
        m_function = function;
        m_data = data;
    }
    void SetScrollBar(CBMScrollBarControl* bar) { m_scrollBar = bar; }
    void SetSecondColumn(int x) { m_secondColumn = x; }

    // A null text adds nothing.
    void AddItem(const char* text, int32_t value);
    // Nothing is added when either text is null.
    void AddTwoColumnItem(const char* text, const char* second, int32_t value);
    // The first row with the value (or exactly the text); afterwards none is
    // selected or hovered. No match changes nothing.
    void RemoveValue(int32_t value);
    void RemoveText(const char* text);
    void Clear();
    // Byte order of the texts (case-sensitive); the selected row stays
    // selected wherever it moves.
    void Sort();

    int32_t GetSelectedValue() const;
    // Null when none is selected.
    const char* GetSelectedText() const;
    // The first row carrying the value (or the text); no match leaves no
    // selection and empties the typed text. No callback.
    void SelectValue(int32_t value);
    void SelectText(const char* text);
    int Count() const { return int(m_items.size()); }
    const CEditorListItem& Item(int index) const { return *m_items[size_t(index)]; }
    // -1 for none.
    int SelectedIndex() const { return m_selected; }
    int HoveredIndex() const { return m_hovered; }
    const char* TypedText() const { return m_typed.c_str(); }
    int RowHeight() const { return m_rowHeight; }
    int RowPitch() const { return m_rowPitch; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int x, int y) override;
    // Up and Down; every key still reaches other controls (-1).
    int HotkeyTest(int virtualKey, int modifiers) override;
    // Type-ahead while the active flag is set; always -1.
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }

    // The control takes typed characters while it is set.
    int32_t m_active = 0;

private:
    void Append(std::unique_ptr<CEditorListItem> item);
    void RemoveAt(size_t index);
    void ScrollToSelected();
    void SelectWhere(bool (*match)(const CEditorListItem&, const void*), const void* key);

    std::vector<std::unique_ptr<CEditorListItem>> m_items;
    int m_selected = -1;
    int m_hovered = -1;
    TEditorListCallback m_function = nullptr;
    void* m_data = nullptr;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    CBMScrollBarControl* m_scrollBar = nullptr;
    std::string m_typed;
    int32_t m_rowHeight = 0;
    int32_t m_rowPitch = 0;
    int32_t m_secondColumn = kDefaultSecondColumn;
};
