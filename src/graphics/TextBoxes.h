// Short-lived texts: the framed text boxes of the current frame (tooltips,
// hints, captions), pushed up until they no longer cover each other, and
// the texts that float over the world and rise for 40 game ticks.
#pragma once

#include <cstdarg>
#include <cstdint>

// Boxes are measured with MeasureTextBlock (graphics/ScreenText.h).
class CTextBox {
public:
    CTextBox(int32_t index) : m_index(index) {}
    ~CTextBox();
    CTextBox(const CTextBox&) = delete;
    CTextBox& operator=(const CTextBox&) = delete;

    // Stores the box (its text copied), measures it and, when centred,
    // moves x left by half the width.
    void Set(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3, int32_t centred,
             const char* text);
    // Moved onto the screen, filled (renderer operation 14 with the three
    // style values) and its text centred inside.
    void Draw();

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_depth = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_style[3] = {};
    int32_t m_pending = 0;
    char* m_text = nullptr;
    int32_t m_index;
};

class CTextBoxList {
public:
    CTextBoxList() = default;
    ~CTextBoxList();
    CTextBoxList(const CTextBoxList&) = delete;
    CTextBoxList& operator=(const CTextBoxList&) = delete;

    // At depth −31999; -1 and nothing added for a null format.
    int32_t Printf(int32_t x, int32_t y, int32_t style1, int32_t style2, int32_t style3, int32_t centred,
                   const char* format, ...) __attribute__((format(printf, 8, 9)));
    int32_t PrintfEx(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3,
                     int32_t centred, const char* format, ...) __attribute__((format(printf, 9, 10)));
    // Reuses the first box already drawn, else appends one; returns its
    // index.
    int32_t AddBox(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3,
                   int32_t centred, const char* text);
    // Moves the box up while it covers a pending box passed in list order.
    void AvoidOverlap(CTextBox& box);
    // Draws every pending box once (the render loop, once per frame).
    void DrawAll();

    int32_t Count() const { return m_count; }
    CTextBox* Box(int32_t index) const { return m_boxes[index]; }

private:
    int32_t AddFormatted(int32_t x, int32_t y, int32_t depth, int32_t style1, int32_t style2, int32_t style3,
                         int32_t centred, const char* format, va_list arguments)
        __attribute__((format(printf, 9, 0)));

    CTextBox** m_boxes = nullptr;
    int32_t m_count = 0;
};

class CFloatTextEntry {
public:
    CFloatTextEntry() = default;
    ~CFloatTextEntry();
    CFloatTextEntry(const CFloatTextEntry&) = delete;
    CFloatTextEntry& operator=(const CFloatTextEntry&) = delete;

    void Set(int32_t x, int32_t y, int32_t width, int32_t height, const char* text);
    // At the screen position of the map position, in font 3.
    void Draw(int32_t screenX, int32_t screenY, int32_t depth) const;
    // One tick: rises one pixel while life lasts; then it is freed.
    void Tick();

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    char* m_text = nullptr;
    int32_t m_life = 0;
    int32_t m_active = 0;
};

constexpr int32_t kFloatTextLife = 40;

class CFloatText {
public:
    CFloatText() = default;
    ~CFloatText();
    CFloatText(const CFloatText&) = delete;
    CFloatText& operator=(const CFloatText&) = delete;

    // A text at a map-plane position, placed below active texts it covers.
    void Add(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The active texts on the screen, relative to the view position.
    void DrawAll(int32_t viewX, int32_t viewY);
    // One game tick (the game pulse).
    void Tick();
    // Ends every text at once (a new game).
    void Clear();

    int32_t Count() const { return m_count; }
    const CFloatTextEntry* Entry(int32_t index) const { return m_entries[index]; }

private:
    void AvoidOverlap(int32_t x, int32_t* y, int32_t width, int32_t height) const;

    CFloatTextEntry** m_entries = nullptr;
    int32_t m_count = 0;
};

extern CTextBoxList g_TextBoxList;
extern CFloatText g_FloatText;

// value × 65536, truncated.
int32_t ToFixed16(double value);
