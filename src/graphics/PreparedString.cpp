/*
 * Turns text into a 16-bit sprite once, so that it can be drawn many times without laying it out
 * again. Each Prepare call releases the old sprite, renders a new one by GDI or by a bitmap font,
 * and then takes the size from it; a failed rendering leaves no sprite and a size of 0, and
 * drawing then does nothing. Both ways work in two passes, first breaking and measuring lines,
 * then drawing them into a buffer of exactly that size. The free functions at the end measure
 * single lines with the same character folding.
 */
#include "graphics/PreparedString.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/ScreenText.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "platform/text/WinGdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Without a configuration the text goes through GDI.
bool UseBitmapFonts()
{
    return g_Config && g_Config->use8BitFont;
}

struct TintFactors {
    int red, green, blue;
};

// Codes come in groups of five that share a colour: 10 to 14 give 12 / 5 = 2, red. Negative codes
// fall in the first group and count as white.
TintFactors FactorsOf(int code)
{
    if (code < 5)
        return {255, 255, 255};
    switch (code / 5) {
    case 1:
        return {128, 128, 128};
    case 2:
        return {255, 0, 0};
    case 3:
        return {0, 0, 255};
    case 4:
        return {215, 215, 96};
    case 5:
        return {255, 128, 0};
    case 6:
        return {255, 255, 0};
    case 7:
        return {0, 255, 0};
    default:
        // Codes of 40 and above leave the text as drawn.
        return {255, 255, 255};
    }
}

// One piece of a GDI line between colour markers.
struct GdiSegment {
    int start;
    int end;      // exclusive
    int width;
    int height;
    int colour;   // the marker's code before it, -2 when none
};

// The segments hold indexes into the whole text, not into the line, so drawing needs no line
// offset.
struct GdiLine {
    int start;
    int length;
    int width;
    int height;
    std::vector<GdiSegment> segments;
};

// Splits [start, end) at colour markers and measures each run; false when
// measuring fails.
bool MeasureGdiLine(HDC context, const char16_t* text, int start, int end, GdiLine& line)
{
    line.start = start;
    line.length = end - start;
    line.width = 0;
    line.height = 0;
    line.segments.clear();
    int runStart = start;
    int colour = -2;
    // Closes the run from runStart to runEnd with the colour in force, so it has to run before
    // colour and runStart move on.
    auto measure = [&](int runEnd) {
        SIZE size{};
        if (!GetTextExtentPoint32W(context, text + runStart, runEnd - runStart, &size))
            return false;
        line.segments.push_back({runStart, runEnd, int(size.cx), int(size.cy), colour});
        line.width += size.cx;
        line.height = std::max(line.height, int(size.cy));
        return true;
    };
    for (int i = start; i < end; ++i) {
        if (text[i] != u'\r')
            continue;
        if (!measure(i))
            return false;
        // A carriage return that ends the line has no colour after it.
        colour = i + 1 < end ? int(text[i + 1]) : -2;
        // Steps over the code character, so neither it nor the carriage return is measured or
        // drawn. "ab", a marker with code 12 and "cd" give the runs "ab" with -2 and "cd" with 12.
        i += i + 1 < end ? 1 : 0;
        runStart = i + 1;
    }
    // The last run is added even when it is empty, so each measured line has at least one segment.
    return measure(end);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\n';
}

// The text broken into lines by the font (keeping empty lines or dropping
// them) and drawn line under line into a new sprite; null, with the width
// warning, when it has no size.
TSprite* RenderLines(const char* text, int maxWidth, CFont* font, bool keepEmptyLines)
{
    // Both passes below break lines through this one function; different breaks would no longer
    // match the buffer size found by the first pass. A null text skips the loops and ends as a
    // size of 0.
    auto breakLine = [&](const char* line, const char** next) {
        return keepEmptyLines ? font->BreakLineSkipSpaces(line, maxWidth, next, nullptr)
                              : font->BreakLine(line, maxWidth, next, nullptr);
    };
    int widest = 0;
    int height = 0;
    for (const char* line = text; line;) {
        const char* next = nullptr;
        widest = std::max(widest, breakLine(line, &next));
        height += font->LineHeight();
        line = next;
    }
    if (widest == 0 || height == 0) {
        DebugPrint("Warning : CPreparedString: MaxWidthSeen = %d, Height = %d", widest, height);
        return nullptr;
    }
    std::vector<uint16_t> buffer(size_t(widest) * size_t(height), 0);
    int y = 0;
    for (const char* line = text; line;) {
        const char* next = nullptr;
        breakLine(line, &next);
        // Drawn from where the measured line begins.
        while (!keepEmptyLines && (*line == ' ' || *line == '\n'))
            ++line;
        font->DrawLineToBuffer(buffer.data(), widest, height, 0, 0, y, line, next);
        y += font->LineHeight();
        line = next;
    }
    return CreateSprite16(buffer.data(), widest, height);
}

} // namespace

// Gives exactly one char for each wide one, which MeasureWideTextLine needs to turn an offset in
// the folded text into an index. Typographic dashes and quotes are also matched with their bytes
// swapped, as 0x1320 for 0x2013. The signed comparison lets values from 0x8000 up keep their low
// byte: 0x8041 becomes 'A', while 0x4E41 becomes a space.
char FoldWideChar(char16_t c)
{
    switch (c) {
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x1320:
    case 0x1420:
    case 0x1520:
        return '-';
    case 0x201A:
    case 0x201B:
    case 0x00B4:
    case 0x1A20:
    case 0x1B20:
    case 0xB400:
        return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x1C20:
    case 0x1D20:
    case 0x1E20:
        return '"';
    default:
        // A low byte of 0 would end the text early.
        return int16_t(c) < 0x100 && (c & 0xFF) ? char(c & 0xFF) : ' ';
    }
}

// Expects 5-6-5 pixels and scales each channel by its factor over 256, so black stays black and
// white text takes the colour. A factor of 255 still rounds down: a full red of 31 becomes 31 *
// 255 / 256 = 30. The rectangle is clipped to the picture first.
void TintTextRect(uint16_t* pixels, int width, int height, int x1, int y1, int x2, int y2, int code)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width);
    y2 = std::min(y2, height);
    const TintFactors f = FactorsOf(code);
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            uint16_t& p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int red = (p >> 11) * f.red / 256;
            const int green = ((p >> 5) & 63) * f.green / 256;
            const int blue = (p & 31) * f.blue / 256;
            p = uint16_t(red << 11 | green << 5 | blue);
        }
}

CPreparedString::~CPreparedString()
{
    ReleaseSprite();
}

// The texture goes first, while the sprite it belongs to still exists. The renderers may return
// without setting m_sprite, so it has to be null after this for TakeSize to report 0.
void CPreparedString::ReleaseSprite()
{
    if (m_sprite) {
        ReleaseSpriteTexture(m_sprite, 1);
        FreeSprite(&m_sprite);
    }
}

void CPreparedString::TakeSize()
{
    m_width = m_sprite ? m_sprite->width : 0;
    m_height = m_sprite ? m_sprite->height : 0;
}

// The other Prepare calls here do not store their text in m_text.
void CPreparedString::Prepare(const char16_t* text, int maxWidth, CFont* font)
{
    ReleaseSprite();
    if (UseBitmapFonts())
        PrepareWithFont(text, maxWidth, font);
    else
        PrepareWithGdi(text, maxWidth, font);
    m_text.AssignWide(text);
    TakeSize();
}

void CPreparedString::PrepareBitmapText(const char* text, int maxWidth, CFont* font)
{
    ReleaseSprite();
    RenderBitmapText(text, maxWidth, font);
    TakeSize();
}

void CPreparedString::PrepareAscii(CTextString& text, int maxWidth, CFont* font)
{
    ReleaseSprite();
    ASCII_PrepareString(text, maxWidth, font);
    TakeSize();
}

void CPreparedString::PrepareRange(const char16_t* text, int maxWidth, int maxHeight, CFont* font, int* start)
{
    // The sprite replaced is released, and the size follows the new one.
    ReleaseSprite();
    RenderRange(text, maxWidth, maxHeight, font, start);
    TakeSize();
}

void CPreparedString::Draw(int x, int y, int depth, int flags, int alignment) const
{
    if (!m_sprite || !g_VorskedRenderer)
        return;
    // Alignment moves x by the prepared width: centred, a sprite 101 wide starts 50 to the left of
    // x. Other alignment values leave x as the left edge.
    if (alignment == kAlignCentre)
        x -= m_width / 2;
    else if (alignment == kAlignRight)
        x -= m_width;
    x += m_offsetX;
    y += m_offsetY;
    if (flags & kPreparedOpaqueFlag)
        g_VorskedRenderer->DrawSprite(m_sprite, x, y, depth, flags, 0, 0, 0);
    else
        g_VorskedRenderer->DrawSpriteAlpha(m_sprite, x, y, depth, flags, 0, 0, 255, 0, 1);
}

// Needs no renderer, unlike Draw, since it writes straight into the caller's pixels.
void CPreparedString::DrawToSurface(uint16_t* buffer, int width, int height, int extra, int x, int y,
                                    int alignment) const
{
    if (!m_sprite || !buffer)
        return;
    if (alignment == kAlignCentre)
        x -= m_width / 2;
    else if (alignment == kAlignRight)
        x -= m_width;
    BlitSprite16(buffer, m_sprite, width, height, x + m_offsetX, y + m_offsetY, extra);
}

// Lays out and draws with GDI in white on black, tinting each run afterwards. Blank text, or a
// failure before the drawing, returns with m_sprite unset.
void CPreparedString::PrepareWithGdi(const char16_t* text, int maxWidth, CFont* font)
{
    m_offsetX = m_offsetY = 0;
    const int length = int(WideLength(text));
    int first = 0;
    while (first < length && IsBlank(text[first]))
        ++first;
    if (first == length)
        return;
    HDC screen = GetDC(nullptr);
    HDC context = CreateCompatibleDC(screen);
    if (!context) {
        DebugPrint("Warning : CPreparedString: CreateCompatibleDC () fails, cannot print text");
        ReleaseDC(nullptr, screen);
        return;
    }
    // Every return from here on has to call this, or both device contexts leak.
    auto finish = [&] {
        DeleteDC(context);
        ReleaseDC(nullptr, screen);
    };

    std::vector<GdiLine> lines;
    int widest = 0;
    int totalHeight = 0;
    // Text beyond kPreparedMaxLines lines is dropped.
    for (int start = first; start < length && int(lines.size()) < kPreparedMaxLines;) {
        int end = start;
        while (end < length && text[end] != u'\n')
            ++end;
        GdiLine line;
        bool measured = MeasureGdiLine(context, text, start, end, line);
        // Moves the end back one blank at a time and measures again until the line fits: "aaa bbb"
        // is first cut to "aaa". A single word wider than maxWidth has no blank to cut at and
        // keeps its full width, so widest can exceed maxWidth.
        while (measured && line.width > maxWidth) {
            int cut = end - 1;
            while (cut > start && !IsBlank(text[cut]))
                --cut;
            if (cut <= start)
                break;
            end = cut;
            measured = MeasureGdiLine(context, text, start, end, line);
        }
        if (!measured) {
            DebugPrint("Warning : CPreparedString: GetTextExtentPoint32W fails, cannot print text");
            finish();
            return;
        }
        widest = std::max(widest, line.width);
        totalHeight += line.height;
        lines.push_back(std::move(line));
        start = end;
        // Skips the blank at the cut and any newlines after it, so empty lines vanish on this
        // path.
        while (start < length && IsBlank(text[start]))
            ++start;
    }
    // DIB rows are padded to 4 bytes. An even width of 16-bit pixels needs no padding (101 becomes
    // 102, 204 bytes), so the bitmap can be treated as one unbroken array of widest pixels per
    // row.
    if (widest & 1)
        ++widest;
    if (widest == 0 || totalHeight == 0) {
        DebugPrint("Warning : CPreparedString: MaxWidthSeen = %d, TotalHeight = %d", widest, totalHeight);
        finish();
        return;
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = widest;
    // A negative height makes the bitmap top-down, so row 0 is the top line, as the tinting and
    // the sprite expect.
    info.bmiHeader.biHeight = -totalHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    // These masks give the 5-6-5 layout that TintTextRect takes apart, whatever the display uses.
    info.bmiColors[0] = 0xF800;
    info.bmiColors[1] = 0x07E0;
    info.bmiColors[2] = 0x001F;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        DebugPrint("Warning : CPreparedString: CreateDIBSection fails, cannot print text");
        finish();
        return;
    }
    auto* pixels = static_cast<uint16_t*>(bits);
    std::fill(pixels, pixels + size_t(widest) * size_t(totalHeight), uint16_t(0));
    HGDIOBJ previous = SelectObject(context, AsGdiObject(bitmap));
    SetBkColor(context, RGB(0, 0, 0));
    SetTextColor(context, RGB(255, 255, 255));

    bool drawFailed = false;
    // The font's index sets the first colour. A marker then holds until the next one, across line
    // ends too, because code is not reset per line.
    int code = ScreenFontIndex(font);
    int y = 0;
    for (const GdiLine& line : lines) {
        int x = 0;
        for (const GdiSegment& segment : line.segments) {
            if (segment.colour != -2)
                code = segment.colour;
            // A failed run is only noted; the rest is still drawn and the sprite is kept.
            if (segment.end > segment.start &&
                !TextOutW(context, x, y, text + segment.start, segment.end - segment.start))
                drawFailed = true;
            TintTextRect(pixels, widest, totalHeight, x, y, x + segment.width, y + line.height, code);
            x += segment.width;
        }
        y += line.height;
    }
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first. The sprite is made before DeleteObject, which frees the memory behind pixels.
    SelectObject(context, previous);

    m_sprite = CreateSprite16(pixels, widest, totalHeight);
    // Converted only now, since the drawing and tinting above work in 5-6-5.
    if (m_sprite && !g_VorskedDisplay565)
        SpriteTo555(m_sprite);
    DeleteObject(AsGdiObject(bitmap));
    finish();
    if (drawFailed)
        DebugPrint("Warning : CPreparedString: TextOutW fails, cannot print all text");
}

void CPreparedString::PrepareWithFont(const char16_t* text, int maxWidth, CFont* font)
{
    const size_t length = WideLength(text);
    std::string folded(length, ' ');
    for (size_t i = 0; i < length; ++i)
        folded[i] = FoldWideChar(text[i]);
    RenderBitmapText(folded.c_str(), maxWidth, font);
}

void CPreparedString::RenderBitmapText(const char* text, int maxWidth, CFont* font)
{
    m_offsetX = m_offsetY = 0;
    if (!font) {
        // The text goes through "%s" so that a percent sign in it is not read as a format.
        m_sprite = MakeTextSprite(maxWidth, "%s", text ? text : "");
        return;
    }
    m_sprite = RenderLines(text ? text : "", maxWidth, font, false);
}

// Unlike RenderBitmapText it keeps empty lines, and a null font gives no sprite instead of another
// way of drawing.
void CPreparedString::ASCII_PrepareString(CTextString& text, int maxWidth, CFont* font)
{
    m_offsetX = m_offsetY = 0;
    const char* chars = text.GetText();
    if (!font) {
        DebugPrint("Font==NULL in CPreparedString::ASCII_PrepareString()");
        return;
    }
    m_sprite = RenderLines(chars, maxWidth, font, true);
}

// Draws one page of the text. On entry *start is the first character to draw; on return it is the
// first one that did not fit, or -1 when the text is finished or nothing could be drawn, so a
// caller can page until it sees -1.
void CPreparedString::RenderRange(const char16_t* text, int maxWidth, int maxHeight, CFont* font, int* start)
{
    m_offsetX = m_offsetY = 0;
    const int length = int(WideLength(text));
    if (!font || *start < 0 || *start >= length) {
        *start = -1;
        return;
    }
    // One char for each wide character keeps offsets in copy equal to offsets from *start. The
    // lines below point into copy, so it must not change before they are drawn.
    std::string copy(size_t(length - *start), ' ');
    for (int i = *start; i < length; ++i)
        copy[size_t(i - *start)] = int16_t(text[i]) < 0x80 && (text[i] & 0xFF) ? char(text[i] & 0xFF) : ' ';
    const int limit = maxWidth - 10;
    const int lineHeight = font->LineHeight();

    struct Line {
        const char* start;
        const char* end; // null: to the end
        bool empty;
    };
    std::vector<Line> lines;
    int widest = 0;
    int used = 0;
    const char* cursor = copy.c_str();
    while (cursor && *cursor && used + lineHeight < maxHeight) {
        // A newline at the start of a line takes up a full line height and draws nothing.
        if (*cursor == '\n') {
            lines.push_back({cursor, cursor, true});
            ++cursor;
        } else {
            const char* next = nullptr;
            widest = std::max(widest, font->BreakLineSkipSpaces(cursor, limit, &next, nullptr));
            lines.push_back({cursor, next, false});
            cursor = next;
        }
        used += lineHeight;
    }
    if (widest == 0 || used == 0) {
        DebugPrint("Warning : CPreparedString: MaxWidthSeen = %d, Height = %d", widest, used);
        *start = -1;
        return;
    }
    std::vector<uint16_t> buffer(size_t(widest) * size_t(used), 0);
    int y = 0;
    for (const Line& line : lines) {
        if (!line.empty)
            font->DrawLineToBuffer(buffer.data(), widest, used, 0, 0, y, line.start, line.end);
        y += lineHeight;
    }
    m_sprite = CreateSprite16(buffer.data(), widest, used);
    // With *start at 200 and cursor 120 characters into copy, the next page starts at 320.
    if (cursor && *cursor)
        *start += int(cursor - copy.c_str());
    else
        *start = -1;
}

// Returns the width of the line that begins at start and sets *next to the index where the
// following one begins, or -1 when no text is left. A null font or a start outside the text gives
// 0 and -1.
int MeasureWideTextLine(const char16_t* text, int maxWidth, int start, int* next, CFont* font)
{
    *next = -1;
    const int length = int(WideLength(text));
    if (!font || start < 0 || start >= length)
        return 0;
    std::string folded(size_t(length - start), ' ');
    for (int i = start; i < length; ++i)
        folded[size_t(i - start)] = FoldWideChar(text[i]);
    const char* cursor = nullptr;
    const int width = font->BreakLine(folded.c_str(), maxWidth, &cursor, nullptr);
    if (cursor && *cursor)
        *next = start + int(cursor - folded.c_str());
    return width;
}

// Measures only while bitmap fonts are in use; with GDI text the caller gets 0 and -1, as if no
// text were left.
int MeasurePreparedLine(const char16_t* text, int maxWidth, int start, int* next, CFont* font)
{
    if (!UseBitmapFonts()) {
        *next = -1;
        return 0;
    }
    return MeasureWideTextLine(text, maxWidth, start, next, font);
}
