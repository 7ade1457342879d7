// The single-line text field: an 8-bit text with a caret, edited while the
// field is active (clicked) or focused (set by the program), scrolled
// sideways to keep the caret in view, drawn over a background of one image
// or of three pieces (left, repeated middle, right). The rendered text and
// the caret are kept as sprites and rebuilt only when something changes.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <vector>

class CFont;
struct TSprite;

class CBMEditControl : public CBMControl {
public:
    explicit CBMEditControl(int width);
    ~CBMEditControl() override;

    void SetText(const char* text);
    const char* GetText() const { return m_text.data(); }
    void SetInt(long value);
    void SetFloat(double value);
    long GetInt() const;
    double GetFloat() const;
    void SetReadOnly(int flag) { m_readOnly = uint8_t(flag); }
    void SetFileNameMode(int flag) { m_fileNameMode = uint8_t(flag); }
    void SetFocus(int flag) { m_focus = uint8_t(flag); }
    void SetMaxLength(int length) { m_maxLength = length; }
    void SetMaxPixelWidth(int width) { m_maxPixelWidth = width; }
    bool HasFocus() const { return m_hover || m_focus; }
    void SetEnterCallback(TBMCallback function, void* data)
    {
        m_enterCallback = function;
        m_enterData = data;
    }
    void SetFont(CFont* font);
    void SetBackground(int list, int image, int margin);
    void SetDynamicBackground(int leftList, int leftImage, int middleList, int middleImage, int rightList,
                              int rightImage);
    void InsertChar(int character);

    int Length() const { return m_length; }
    int Caret() const { return m_caret; }
    int Scroll() const { return m_scroll; }
    int Capacity() const { return int(m_text.size()); }
    const TSprite* TextSprite() const { return m_textSprite; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override { return HasFocus(); }
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 0; }
    int HitTest(int x, int y) override;

private:
    struct Picture {
        int32_t list = -1;
        int32_t image = -1;
        int32_t handle = -1;
    };
    void DropTextSprite();
    void DropSprites();
    void ReleaseBackground();
    static void Request(Picture& picture, int list, int image, int32_t* width, int32_t* height);
    // The caret's x in the field after scrolling it into view.
    int ScrollToCaret();
    bool BuildSprites();
    bool CaretVisible() const;

    CFont* m_font;
    uint8_t m_readOnly = 0;
    uint8_t m_fileNameMode = 0;
    uint8_t m_focus = 0;
    int m_maxPixelWidth = -1;
    int m_maxLength = -1;
    TSprite* m_textSprite = nullptr;
    TSprite* m_caretSprite = nullptr;
    std::vector<char> m_text;
    int m_length = 0;
    int m_caret = 0;
    int m_scroll = 0;
    int m_leftMargin = 0;
    int m_textTop = 0;
    int m_rightMargin = 0;
    Picture m_background;
    Picture m_left, m_middle, m_right;
    TBMCallback m_enterCallback = nullptr;
    void* m_enterData = nullptr;
};
