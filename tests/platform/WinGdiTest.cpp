// The system-font stand-in: faces found by the nearest match, glyph
// bitmaps in 65 grey levels with their metrics, text extents and text
// drawn into 16-bit sections.
#include "platform/text/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Each pair is a fraction followed by a whole part, so {0, 1} is 1.0 and the matrix leaves glyphs
// unscaled and unturned.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A memory context with a font of the face and height selected.
class FontContext {
public:
    // Selecting a font returns the one it displaces, kept for the destructor. If no font could be
    // made, previous stays null and the context keeps its default font.
    FontContext(const char* face, int height, int weight = FW_DONTCARE)
    {
        font = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, 0, face);
        context = CreateCompatibleDC(GetDC(nullptr));
        if (font)
            previous = SelectObject(context, AsGdiObject(font));
    }
    // The order matters: GDI does not delete an object that is still selected, so the old font
    // goes back first, then the context goes, then the font.
    ~FontContext()
    {
        if (previous)
            SelectObject(context, previous);
        DeleteDC(context);
        if (font)
            DeleteObject(AsGdiObject(font));
    }
    HFONT font = nullptr;
    HDC context = nullptr;
    HGDIOBJ previous = nullptr;
};

} // namespace

TEST(WinGdi, MissingFacesGetTheNearestInstalledOne)
{
    for (const char* face : {"Helmet", "Verdana", "DejaVu Sans", ""}) {
        FontContext font(face, 15);
        EXPECT_NE(font.font, nullptr) << face;
        // A non-null result shows both that the font was accepted and that a new context already
        // held one.
        EXPECT_NE(font.previous, nullptr) << face;
    }
}

TEST(WinGdi, GlyphBitmapsHave65LevelsInPaddedRows)
{
    FontContext font("Helmet", 24);
    ASSERT_NE(font.font, nullptr);
    struct Case {
        UINT character;
        bool pixels;
    } cases[] = {{'A', true}, {'g', true}, {'.', true}, {' ', false}, {0x80, true}, {0xE9, true}};
    for (const Case& c : cases) {
        GLYPHMETRICS metrics{};
        // With no buffer the call returns the bytes needed and fills in the metrics. A blank needs
        // 0 bytes, which is different from GDI_ERROR, and still has an advance width.
        const DWORD size = GetGlyphOutlineA(font.context, c.character, GGO_GRAY8_BITMAP, &metrics, 0, nullptr,
                                            &kIdentity);
        ASSERT_NE(size, GDI_ERROR) << c.character;
        EXPECT_EQ(size != 0, c.pixels) << c.character;
        EXPECT_GT(metrics.gmCellIncX, 0) << c.character;
        EXPECT_EQ(metrics.gmCellIncY, 0) << c.character;
        if (!c.pixels)
            continue;
        // Rows round up to a multiple of 4 bytes: a box 13 wide gives (13 + 3) & ~3 = 16.
        const UINT pitch = (metrics.gmBlackBoxX + 3) & ~3u;
        EXPECT_EQ(size, pitch * metrics.gmBlackBoxY) << c.character;
        // The filler 0xEE is larger than the top level 64, so a byte the call leaves unwritten
        // makes the maximum check below fail.
        std::vector<uint8_t> grey(size, 0xEE);
        EXPECT_EQ(GetGlyphOutlineA(font.context, c.character, GGO_GRAY8_BITMAP, &metrics, size, grey.data(),
                                   &kIdentity),
                  size);
        // The 65 levels run from 0 to 64, not to 255; a fully covered pixel is 64.
        EXPECT_EQ(*std::max_element(grey.begin(), grey.end()), 64) << c.character;
        for (UINT y = 0; y < metrics.gmBlackBoxY; ++y)
            for (UINT x = metrics.gmBlackBoxX; x < pitch; ++x)
                EXPECT_EQ(grey[y * pitch + x], 0) << "padding of " << c.character;
        // A buffer too small is refused.
        EXPECT_EQ(GetGlyphOutlineA(font.context, c.character, GGO_GRAY8_BITMAP, &metrics, size - 1, grey.data(),
                                   &kIdentity),
                  GDI_ERROR);
    }
    // Capitals stand on the baseline, descenders reach below it.
    GLYPHMETRICS capital{};
    GLYPHMETRICS descender{};
    GetGlyphOutlineA(font.context, 'H', GGO_METRICS, &capital, 0, nullptr, &kIdentity);
    GetGlyphOutlineA(font.context, 'g', GGO_METRICS, &descender, 0, nullptr, &kIdentity);
    // The origin's y is the height of the box's top above the baseline. Equal to the box height,
    // the bottom rests on the baseline; a box 12 high with an origin of 9 would hang 3 rows below
    // it.
    EXPECT_EQ(capital.gmptGlyphOrigin.y, LONG(capital.gmBlackBoxY));
    EXPECT_LT(descender.gmptGlyphOrigin.y, LONG(descender.gmBlackBoxY));
    // The euro sign of Windows-1252 is not the byte's Latin-1 control.
    GLYPHMETRICS euro{};
    GetGlyphOutlineA(font.context, 0x80, GGO_METRICS, &euro, 0, nullptr, &kIdentity);
    EXPECT_GT(euro.gmBlackBoxX, 1u);
}

TEST(WinGdi, HeightsAreCellHeights)
{
    for (int height : {7, 15, 36}) {
        FontContext font("Helmet", height);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(font.context, u"Hg", 2, &size));
        // A positive height passed to CreateFontA asks for the whole cell, ascent plus descent, so
        // the measured height must come back unchanged.
        EXPECT_EQ(size.cy, height);
        // Capital plus descender fit the cell.
        GLYPHMETRICS capital{};
        GetGlyphOutlineA(font.context, 'H', GGO_METRICS, &capital, 0, nullptr, &kIdentity);
        EXPECT_LE(int(capital.gmBlackBoxY), height);
        EXPECT_GE(int(capital.gmBlackBoxY), height / 2);
        // Ascent and descent split the cell; every glyph, its tail included,
        // lies between the cell's top and bottom around the baseline.
        TEXTMETRICA metrics{};
        ASSERT_TRUE(GetTextMetricsA(font.context, &metrics));
        EXPECT_EQ(metrics.tmHeight, height);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, height);
        EXPECT_GT(metrics.tmDescent, 0) << height;
        for (UINT character : {UINT('H'), UINT('g'), UINT('y'), UINT('j'), 0xC9u}) {
            GLYPHMETRICS glyph{};
            GetGlyphOutlineA(font.context, character, GGO_METRICS, &glyph, 0, nullptr, &kIdentity);
            // Turns a height above the baseline into a row counted from the cell's top: with an
            // ascent of 12, an origin of 9 starts in row 3.
            const LONG top = metrics.tmAscent - glyph.gmptGlyphOrigin.y;
            EXPECT_GE(top, 0) << height << " " << character;
            EXPECT_LE(top + LONG(glyph.gmBlackBoxY), metrics.tmHeight) << height << " " << character;
        }
    }
    EXPECT_FALSE(GetTextMetricsA(GetDC(nullptr), nullptr));
    // The default font of a context without one.
    HDC context = CreateCompatibleDC(GetDC(nullptr));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(context, u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
    // Empty text has no width but still reports the font's height, here that of the default font.
    EXPECT_EQ(size.cy, 16);
    DeleteDC(context);
}

TEST(WinGdi, TextIsDrawnIntoSixteenBitSections)
{
    FontContext font("Helmet", 15);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(font.context, u"Text", 4, &size));
    SIZE each{};
    LONG sum = 0;
    for (char16_t c : std::u16string(u"Text")) {
        GetTextExtentPoint32W(font.context, &c, 1, &each);
        sum += each.cx;
    }
    // The width of a string is the plain sum of its letters' advances, so no kerning is applied
    // between them.
    EXPECT_EQ(size.cx, sum);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 41; // odd: rows are padded to 4 bytes
    // A negative height makes the section top-down: row 0 in memory is the top row, which the y *
    // stride indexing below relies on.
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    // Red, green and blue masks of the 5-6-5 layout.
    info.bmiColors[0] = 0xF800;
    info.bmiColors[1] = 0x07E0;
    info.bmiColors[2] = 0x001F;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(font.context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // The pixels belong to the section, so this pointer is good only until the bitmap is deleted.
    auto* pixels = static_cast<uint16_t*>(bits);
    EXPECT_FALSE(TextOutW(font.context, 0, 0, u"x", 1)); // no section selected yet
    HGDIOBJ previous = SelectObject(font.context, AsGdiObject(bitmap));
    SetBkColor(font.context, RGB(0, 0, 0));
    // The call returns the colour it replaces; a fresh context starts with black text.
    EXPECT_EQ(SetTextColor(font.context, RGB(255, 0, 0)), RGB(0, 0, 0));
    ASSERT_TRUE(TextOutW(font.context, 2, 3, u"Text", 4));
    // In pixels: 41 pixels take 82 bytes, padded to 84, which is 42 pixels a row.
    const int stride = 42;
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < stride; ++x) {
            const uint16_t p = pixels[y * stride + x];
            if (!p)
                continue;
            ++ink;
            // Within the text's cell box; a glyph may overhang it by a pixel.
            EXPECT_TRUE(x >= 1 && x <= 2 + size.cx && y >= 3 && y < 3 + size.cy) << x << "," << y;
            // 0x07FF covers the green and blue bits. Red blended with black at a glyph's soft
            // edges may differ in strength but must leave those bits at 0.
            EXPECT_EQ(p & 0x07FF, 0) << "red only at " << x << "," << y;
            EXPECT_LT(x, 41) << "row padding";
        }
    // The checks in the loop apply to coloured pixels alone, so a section left blank would pass
    // them all; this count rules that out.
    EXPECT_GT(ink, 30);
    SelectObject(font.context, previous);
    DeleteObject(AsGdiObject(bitmap));

    // Only 16-bit sections in the two layouts.
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(CreateDIBSection(font.context, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // bits still held the address of the earlier section, so null here shows that a failed call
    // clears it.
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 16;
    // Green 0x03E0 beside red 0xF800 leaves bit 10 to no colour, a mixture that must be refused.
    info.bmiColors[1] = 0x03E0;
    EXPECT_EQ(CreateDIBSection(font.context, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}
