// The font and text part of the Windows drawing interface (GDI) the program
// uses: fonts made from a face name and a height, device contexts, glyph
// bitmaps in 65 grey levels with their metrics, and 16-bit text drawn into
// DIB sections.
//
// Faces are found by fontconfig: a face that is not installed gets the best
// match (the Debian free faces, DejaVu Sans when nothing nearer exists), and
// FreeType renders its glyphs. Heights follow Windows: a positive height is
// the cell height (ascent plus descent) in pixels, a negative one the
// character height (the em size). 8-bit characters are Windows-1252 and
// 16-bit characters UTF-16 code units.
//
// A device context made without a font draws in its default font, which
// stands for the Windows system font: the "System" face, 16 pixels, bold.
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>

struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HDC__;
using HDC = HDC__*;

using COLORREF = DWORD;
constexpr COLORREF RGB(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | COLORREF(green & 0xFF) << 8 | COLORREF(blue & 0xFF) << 16;
}

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD PROOF_QUALITY = 2;

// Glyph formats.
constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_GRAY8_BITMAP = 6;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin; // top left of the black box; y counts up from the baseline
    SHORT gmCellIncX;
    SHORT gmCellIncY;
};

struct FIXED {
    WORD fract;
    SHORT value;
};
// The glyph transformation; only the identity is supported.
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows top first
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// With BI_BITFIELDS the three colour masks (red, green, blue) follow the
// header.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[3];
};

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face);

// The screen's context (any window gives the same) and contexts in memory.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC context);
HDC CreateCompatibleDC(HDC context);
BOOL DeleteDC(HDC context);

// Selects a font or bitmap into the context and returns the one it replaces.
HGDIOBJ SelectObject(HDC context, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
inline HGDIOBJ AsGdiObject(HFONT font) { return reinterpret_cast<HGDIOBJ>(font); }
inline HGDIOBJ AsGdiObject(HBITMAP bitmap) { return reinterpret_cast<HGDIOBJ>(bitmap); }

// GGO_METRICS fills the metrics and returns 0. GGO_GRAY8_BITMAP fills them
// too and returns the bitmap's size in bytes (rows padded to 4 bytes, one
// byte per pixel from 0 to 64), writing the bitmap when `buffer` holds that
// many bytes; a glyph without pixels gives 0. GDI_ERROR on failure.
DWORD GetGlyphOutlineA(HDC context, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2* transformation);

BOOL GetTextExtentPoint32W(HDC context, const char16_t* text, int count, SIZE* size);

// The fields of the selected font's metrics the program reads: the cell
// height and its parts above and below the baseline.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
};
BOOL GetTextMetricsA(HDC context, TEXTMETRICA* metrics);

// Only 16-bit sections: BI_BITFIELDS with the 5-6-5 masks, or BI_RGB (5-5-5).
// The pixels start at 0.
HBITMAP CreateDIBSection(HDC context, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
COLORREF SetBkColor(HDC context, COLORREF colour);
COLORREF SetTextColor(HDC context, COLORREF colour);
// Draws into the bitmap selected into the context: the text's cell box in
// the background colour, then the glyphs in the text colour, their edges
// blended between the two. FALSE when no DIB section is selected.
BOOL TextOutW(HDC context, int x, int y, const char16_t* text, int count);
