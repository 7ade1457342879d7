// The text entry of plates and editors: a multi-line editor that wraps its
// text into the clip rectangle it is drawn into, or a one-line field of a
// fixed pixel width that scrolls sideways. A blinking caret while it has
// the input; Up and Down keep the caret's pixel column; optionally only an
// integer within a range; Tab passes the input to a next editor. All text
// is drawn in font 21 of the GUI manager.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <vector>

class CFont;

// An 8-bit text in a buffer that grows by 1,024 bytes.
class CStrEditBuffer {
public:
    static constexpr int kGrowth = 1024;

    explicit CStrEditBuffer(const char* text = nullptr);

    void Assign(const char* text);
    void Append(char c);
    // Positions 0 to length; others change nothing.
    void Insert(int position, char c);
    void DeleteAt(int position);
    void DeleteBefore(int position);

    const char* Text() const { return m_text.data(); }
    int Length() const { return m_length; }
    int Capacity() const { return int(m_text.size()); }
    int m_changed = 0;

private:
    std::vector<char> m_text;
    int m_length = 0;
};

class CBMStringEditControl : public CBMControl {
public:
    CBMStringEditControl(const char* text, int editing);

    int SetText(const char* text);
    const char* GetText() const { return m_text.Text(); }
    void SetEditing(int editing) { m_editing = editing; }
    int IsEditing() const { return m_editing; }
    // 1 unless numeric with a range that the value lies outside.
    int IsValueInRange() const;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override { return m_editing != 0; }
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

    int Caret() const { return m_caret; }
    void SetCaret(int caret) { m_caret = caret; }
    int HorizontalScroll() const { return m_scroll; }

    // Options, set by the owner after construction.
    int m_alignment = 0;
    int m_multiLine = 1;
    TBMCallback m_enterCallback = nullptr;
    void* m_enterData = nullptr;
    int m_numeric = 0;
    int m_minimum = -1;
    int m_maximum = -1;
    TBMCallback m_changeCallback = nullptr;
    void* m_changeData = nullptr;
    // 0 or less: the multi-line mode; above 0 a one-line field that wide.
    int m_fieldWidth = 0;
    CBMStringEditControl* m_nextEditor = nullptr;
    int m_maxLength = 0;
    int m_blinkPeriod = 10;

private:
    void ProcessInput();
    bool InsertTyped(int character);

    int m_pointerX = -10000;
    int m_pointerY = -10000;
    int m_caret;
    int m_blink = 0;
    int m_pendingKey = 0;
    int m_pendingCharacter = 0;
    int m_lineUpTarget = 0;
    int m_lineDownTarget = 0;
    int m_caretColumn = -1;
    int m_firstVisible = 0;
    CStrEditBuffer m_text;
    int m_editing;
    int m_scroll = 0;
};

// The pen position of character `index` in the line starting at `start`,
// as the font draws it (the end of the text counts as a space).
int TextPenX(CFont* font, const char* text, int start, int index);
