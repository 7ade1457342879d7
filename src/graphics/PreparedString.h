// A text rendered once into a sprite and drawn many times, left, centred or
// right aligned: the way controls, plates and menus put multi-line text on
// the screen.
//
// With the configuration's "use8bitfont" off, 16-bit text is drawn in the
// default font of a device context (white on black) and tinted afterwards
// by colour markers: a carriage return followed by a character whose code
// picks the tint, starting from the font's number in the GUI font table.
// With it on, the text is folded to 8 bits and drawn with the bitmap font.
#pragma once

#include "graphics/TextString.h"

#include <cstdint>

class CFont;
struct TSprite;

enum : int32_t {
    kAlignLeft = 0,
    kAlignCentre = 1,
    kAlignRight = 2,
};

// Renderer flag that draws the sprite opaque (operation 10) instead of
// through the translucent operation 13.
constexpr int32_t kPreparedOpaqueFlag = 0x200;
// The GDI layout keeps at most this many lines.
constexpr int kPreparedMaxLines = 256;

class CPreparedString {
public:
    CPreparedString() = default;
    ~CPreparedString();
    CPreparedString(const CPreparedString&) = delete;
    CPreparedString& operator=(const CPreparedString&) = delete;

    // Renders 16-bit text and keeps a copy of it.
    void Prepare(const char16_t* text, int maxWidth, CFont* font);
    // 8-bit text with the font (text sprite of the screen markup without).
    void PrepareBitmapText(const char* text, int maxWidth, CFont* font);
    // The buffer, made 8-bit in place, with its empty lines kept.
    void PrepareAscii(CTextString& text, int maxWidth, CFont* font);
    // As much of the text from *start on as fits maxWidth − 10 by maxHeight;
    // *start moves past what was taken, -1 when the text is used up.
    void PrepareRange(const char16_t* text, int maxWidth, int maxHeight, CFont* font, int* start);

    void Draw(int x, int y, int depth, int flags, int alignment) const;
    void DrawToSurface(uint16_t* buffer, int width, int height, int extra, int x, int y, int alignment) const;

    const TSprite* Sprite() const { return m_sprite; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Added to the drawing position; every preparation resets them.
    void SetOffset(int x, int y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    int OffsetX() const { return m_offsetX; }
    int OffsetY() const { return m_offsetY; }
    // The text Prepare last rendered.
    const CTextString& Text() const { return m_text; }

private:
    void ReleaseSprite();
    void TakeSize();
    void PrepareWithGdi(const char16_t* text, int maxWidth, CFont* font);
    void PrepareWithFont(const char16_t* text, int maxWidth, CFont* font);
    void RenderBitmapText(const char* text, int maxWidth, CFont* font);
    void ASCII_PrepareString(CTextString& text, int maxWidth, CFont* font);
    void RenderRange(const char16_t* text, int maxWidth, int maxHeight, CFont* font, int* start);

    TSprite* m_sprite = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    CTextString m_text;
};

// Multiplies each 5-6-5 channel of the rectangle (clipped to the picture)
// by the factor of the colour code, / 256.
void TintTextRect(uint16_t* pixels, int width, int height, int x1, int y1, int x2, int y2, int code);
// The 8-bit character the bitmap-font path draws for a 16-bit one.
char FoldWideChar(char16_t c);
// The width of the first line of the folded text from `start` at
// `maxWidth`; *next gets where the next line begins, -1 when none.
int MeasureWideTextLine(const char16_t* text, int maxWidth, int start, int* next, CFont* font);
// MeasureWideTextLine with "use8bitfont" on, else 0.
int MeasurePreparedLine(const char16_t* text, int maxWidth, int start, int* next, CFont* font);
