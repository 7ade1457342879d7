// A line of text that takes no input.
#pragma once

#include "gui/BMControl.h"

class CFont;

class CBMStaticControl : public CBMControl {
public:
    explicit CBMStaticControl(const char* text);
    ~CBMStaticControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    // A null text changes nothing.
    void SetText(const char* text);
    // Font table × 5 + variant of the GUI manager's fonts; a number outside
    // the table selects the default font.
    void SetFont(int table, int variant);

    const char* Text() const { return m_text; }
    CFont* Font() const { return m_font; }

private:
    // The font given, or the default font when the table holds it.
    CFont* DrawingFont() const;

    char* m_text = nullptr;
    CFont* m_font = nullptr;
};
