// Measuring, breaking and drawing text with a font.
#include "graphics/Font.h"

#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// The indices of the double quote, the apostrophe and the underscore: their
// followers keep the default spacing.
// A colon too: the next glyph would hide its dots (times lost their colons).
bool KeepsDefaultAdvance(int index)
{
    // Glyph indices are compared here, not character codes, so each code is lowered by 32: the
    // apostrophe, code 39, is index 7.
    return index == '"' - kFontFirstCharacter || index == '\'' - kFontFirstCharacter ||
           index == '_' - kFontFirstCharacter || index == ':' - kFontFirstCharacter;
}

// Whether sprite b at (bx, by) lies over more than half of the visible
// pixels of sprite a at (ax, ay).
bool CoversMostInk(int ax, int ay, const TSprite* a, int bx, int by, const TSprite* b)
{
    // Adding a's place and taking away b's turns a pixel of a into b's own coordinates. The final
    // comparison is strict: of 10 visible pixels, 5 covered are not enough and 6 are, and a glyph
    // without ink never counts as covered.
    int ink = 0;
    int covered = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x) {
            if (!SpriteHitTest(a, x, y))
                continue;
            ++ink;
            if (SpriteHitTest(b, ax + x - bx, ay + y - by))
                ++covered;
        }
    return 2 * covered > ink;
}

} // namespace

int CFont::DefaultAdvance(int index) const
{
    return m_metrics[index].gmCellIncX + m_metrics[index].gmptGlyphOrigin.x;
}

// The default spacing is the upper limit: the search only tightens it, and the loop after it only
// widens the result back towards it. A space on either side, or a missing sprite, leaves nothing
// to touch and keeps the default.
int CFont::ComputeAdvance(int a, int b) const
{
    if (a == 0)
        return DefaultAdvance(0);
    const int fallback = DefaultAdvance(a);
    const TSprite* first = m_glyphs[a];
    const TSprite* second = m_glyphs[b];
    if (b == 0 || KeepsDefaultAdvance(a) || !first || !second)
        return fallback;
    // Glyph b moves towards glyph a until it would touch it, straight or
    // two pixels higher or lower.
    const int ax = m_metrics[a].gmptGlyphOrigin.x;
    // Origin y counts upwards and rows count downwards, hence the minus sign; WalkText subtracts
    // it for the same reason.
    const int ay = -m_metrics[a].gmptGlyphOrigin.y;
    const int bx = m_metrics[b].gmptGlyphOrigin.x;
    const int by = -m_metrics[b].gmptGlyphOrigin.y;
    int advance = fallback;
    // The straight test looks one pixel closer than the two shifted ones, so the accepted n is the
    // last place before contact. With a default of 8 and a first, straight contact at 5, n = 6 is
    // taken. A pair that never touches keeps the default.
    for (int n = fallback; n >= 1; --n) {
        if (SpritesOverlap(ax, ay, first, bx + n - 1, by, second) || SpritesOverlap(ax, ay, first, bx + n, by - 2, second) ||
            SpritesOverlap(ax, ay, first, bx + n, by + 2, second)) {
            advance = n;
            break;
        }
    }
    // The touching test skips a glyph's first row: a sparse glyph (a colon's
    // dots) could slide under its follower. Glyph a keeps most of its ink.
    while (advance < fallback && CoversMostInk(ax, ay, first, bx + advance, by, second))
        ++advance;
    return advance;
}

// The order of the pair matters: 'A' then 'V' is entry 33 * 224 + 54 = 7446, 'V' then 'A' is
// 12129. Only an entry of -1 is computed, so one already filled keeps its value here even if
// metrics or sprites have changed since.
int CFont::GetAdvance(int previousIndex, int nextIndex)
{
    int8_t& cached = m_advanceCache[previousIndex * kFontGlyphCount + nextIndex];
    if (cached == -1)
        cached = int8_t(ComputeAdvance(previousIndex, nextIndex));
    return cached;
}

// A character's width is known only once its follower is, so each step adds the advance of the
// character before. The last one is closed as if a space followed: "ab" costs a to b plus b to
// space. An empty word gives 0 and leaves the cursor at the start.
int CFont::GetWordWidth(const char* start, const char** cursor, const char* end)
{
    const char* p = start;
    int width = 0;
    int previous = -1;
    for (; p != end && *p && *p != ' ' && *p != '\n'; ++p) {
        const int index = FontGlyphIndex(*p);
        if (previous >= 0)
            width += GetAdvance(previous, HasGlyph(*p) ? index : 0);
        previous = index;
    }
    if (previous >= 0)
        width += GetAdvance(previous, 0);
    if (cursor)
        *cursor = p;
    return width;
}

int CFont::BreakLine(const char* text, int maxWidth, const char** cursor, const char* end)
{
    return BreakLineWith(text, maxWidth, cursor, end, false);
}

// For "a\n\nb" the first call stops on the second line feed and the next returns width 0 for the
// empty line; BreakLine would go straight to b.
int CFont::BreakLineSkipSpaces(const char* text, int maxWidth, const char** cursor, const char* end)
{
    return BreakLineWith(text, maxWidth, cursor, end, true);
}

// Whole words from GetWordWidth and runs of spaces are added up until one does not fit. Each call
// that finds a word at the start of the line consumes it, so a caller looping on the cursor always
// moves on.
int CFont::BreakLineWith(const char* text, int maxWidth, const char** cursor, const char* end, bool keepEmptyLines)
{
    const char* p = text;
    while (p != end && (*p == ' ' || (*p == '\n' && !keepEmptyLines)))
        ++p;
    const int space = m_metrics[0].gmCellIncX;
    int width = 0;
    bool holdsWord = false;
    while (p != end && *p && *p != '\n') {
        if (*p == ' ') {
            // Spaces that run over the edge are swallowed: the width before them is returned and
            // the next line starts behind them.
            const int before = width;
            for (; p != end && *p == ' '; ++p)
                width += space;
            if (width > maxWidth) {
                *cursor = p != end && *p ? p : nullptr;
                return before;
            }
            continue;
        }
        const char* wordStart = p;
        const int word = GetWordWidth(p, &p, end);
        // A word that exactly reaches the limit already breaks: with a limit of 100 and 60 used, a
        // word of 39 stays and one of 40 moves to the next line.
        if (width + word >= maxWidth) {
            // A word as wide as the line stays whole; keeping empty lines,
            // only at the start of a line.
            if (word >= maxWidth && !(keepEmptyLines && holdsWord)) {
                *cursor = p;
                return width + word;
            }
            *cursor = wordStart;
            return width;
        }
        width += word;
        holdsWord = true;
    }
    if (keepEmptyLines) {
        if (p != end && *p == '\n')
            ++p;
    } else {
        while (p != end && *p == '\n')
            ++p;
    }
    *cursor = p != end && *p ? p : nullptr;
    return width;
}

// The limit is tested before each step, so the returned width can exceed it by the step that went
// over. An empty text returns 0 with the position at its start.
int CFont::FitLine(const char* text, int maxWidth, const char** position)
{
    const char* p = text;
    *position = text;
    const int space = m_metrics[0].gmCellIncX;
    int sum = 0;
    int previous = -1;
    for (; *p && *p != '\n' && sum <= maxWidth; ++p) {
        *position = p;
        if (*p == ' ') {
            sum += space;
            previous = 0;
            continue;
        }
        const int index = FontGlyphIndex(*p);
        if (previous >= 0)
            sum += GetAdvance(previous, index);
        previous = index;
    }
    return sum;
}

// Characters are counted by where they begin, not where they end. With advances of 10 and a width
// of 25 the result is 3, although the third reaches to 30; a width of 20 gives 2, as the third
// would begin on the edge.
int CFont::CharsInWidth(const char* text, int width)
{
    int count = 0;
    int previous = -1;
    for (const char* p = text; *p && width > 0; ++p) {
        const int index = FontGlyphIndex(*p);
        if (previous >= 0) {
            width -= GetAdvance(previous, index);
            if (width <= 0)
                break;
        }
        ++count;
        previous = index;
    }
    return count;
}

// The pen moves by the pair's advance before each character but the first, so on return it stands
// at the origin of the last character, not behind it. The callback runs for characters without a
// sprite too, with a null glyph: callers must test for it, and DrawTextBlock needs the call to
// place its cursor before a space.
template <class Draw>
int CFont::WalkText(const char* text, const char* end, bool stopAtLineFeed, int x, int y, Draw&& draw,
                    const char** stop, int* penX, int* penY)
{
    int previous = -1;
    int px = x;
    int py = y;
    const char* p = text;
    for (; p != end && *p && !(stopAtLineFeed && *p == '\n'); ++p) {
        // Plain char may be signed; without the cast, codes from 128 up would reach HasGlyph and
        // MarkMissing as negative numbers.
        const int character = static_cast<unsigned char>(*p);
        const int index = FontGlyphIndex(character);
        if (previous >= 0) {
            px += GetAdvance(previous, HasGlyph(character) ? index : 0);
            py += m_metrics[index].gmCellIncY;
        }
        draw(p, px, py, m_glyphs[index], px + m_metrics[index].gmptGlyphOrigin.x,
             py - m_metrics[index].gmptGlyphOrigin.y);
        if (!m_glyphs[index])
            MarkMissing(character);
        previous = index;
    }
    if (stop)
        *stop = p;
    if (penX)
        *penX = px;
    if (penY)
        *penY = py;
    return previous;
}

// Both limits are inclusive: with a line height of 20 and a buffer of 480 rows, y from -40 to 520
// passes. The margin lets glyphs that reach in from outside still be drawn.
bool CFont::DrawsAtRow(int y, int height) const
{
    return y >= -2 * m_lineHeight && y <= height + 2 * m_lineHeight;
}

int CFont::Printf(int x, int y, int depth, int flags, const char* format, ...)
{
    char text[kFontTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // The output is always terminated, at most 2047 characters long, which the walk relies on
    // because it gets no end pointer.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return DrawRange(x, y, depth, flags, text, nullptr);
}

// A line feed does not break the line here; it takes the place of a space. Without a renderer the
// walk still runs, so the return value and the record of missing characters stay the same.
int CFont::DrawRange(int x, int y, int depth, int flags, const char* text, const char* end)
{
    VorskedRenderer* renderer = g_VorskedRenderer;
    return WalkText(text, end, false, x, y,
                    [&](const char*, int, int, const TSprite* glyph, int gx, int gy) {
                        if (glyph && renderer)
                            renderer->DrawSprite(glyph, gx, gy, depth, flags, 0, 0, 0);
                    });
}

void CFont::DrawChar(int x, int y, int depth, int character, int flags)
{
    const int index = FontGlyphIndex(character);
    if (const TSprite* glyph = m_glyphs[index]) {
        if (g_VorskedRenderer)
            g_VorskedRenderer->DrawSprite(glyph, x + m_metrics[index].gmptGlyphOrigin.x,
                                          y - m_metrics[index].gmptGlyphOrigin.y, depth, flags, 0, 0, 0);
    } else {
        MarkMissing(character);
    }
}

void CFont::PrintfToSurface(uint16_t* buffer, int width, int height, int extra, int x, int y, const char* format,
                            ...)
{
    // Tested before formatting, so text far outside the buffer costs nothing, but its missing
    // characters are not recorded either.
    if (!DrawsAtRow(y, height))
        return;
    char text[kFontTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    WalkText(text, nullptr, false, x, y, [&](const char*, int, int, const TSprite* glyph, int gx, int gy) {
        if (glyph)
            BlitSprite16(buffer, glyph, width, height, gx, gy, extra);
    });
}

void CFont::DrawLineToBuffer(uint16_t* buffer, int width, int height, int extra, int x, int y, const char* text,
                             const char* end)
{
    if (!DrawsAtRow(y, height))
        return;
    // BreakLineWith leaves leading spaces out of its width as well, so a line placed by that width
    // starts exactly at x.
    while (text != end && *text == ' ')
        ++text;
    WalkText(text, end, true, x, y, [&](const char*, int, int, const TSprite* glyph, int gx, int gy) {
        if (glyph)
            BlitSprite16(buffer, glyph, width, height, gx, gy, extra);
    });
}

void CFont::DrawTextBlock(uint16_t* buffer, int width, int height, int extra, int x, int y, const char* text,
                          const char* end, const char* cursorPosition, int* cursorX, int* cursorY)
{
    // Set before the row test, so that an early return also reports that there is no cursor.
    if (cursorX && cursorY)
        *cursorX = *cursorY = -1;
    if (!DrawsAtRow(y, height))
        return;
    auto drawCursor = [&](int px, int py) {
        DrawCursorLine(buffer, width, height, extra, px, py, m_cursorColour, m_lineHeight);
        if (cursorX)
            *cursorX = px;
        if (cursorY)
            *cursorY = py;
    };
    const char* stop = nullptr;
    int px = x;
    int py = y;
    const int last = WalkText(
        text, end, true, x, y,
        [&](const char* p, int penX, int penY, const TSprite* glyph, int gx, int gy) {
            if (glyph)
                BlitSprite16(buffer, glyph, width, height, gx, gy, extra);
            // Over the glyph, so that it shows.
            if (cursorPosition && p == cursorPosition)
                drawCursor(penX, penY);
        },
        &stop, &px, &py);
    // The walk left the pen on the last character; this moves it behind the line. An empty line
    // returns -1 and keeps the cursor at (x, y).
    if (last >= 0)
        px += GetAdvance(last, 0);
    // A line cut by `end` draws no cursor here, since the same position can be the first character
    // of the next line and would show twice. Comparing with `end` first also avoids reading the
    // character there.
    if (cursorPosition && stop == cursorPosition && stop != end && (*stop == '\n' || *stop == 0))
        drawCursor(px, py);
}

void CFont::DrawCharToBuffer(uint16_t* buffer, int width, int height, int extra, int x, int y, int character)
{
    const int index = FontGlyphIndex(character);
    if (const TSprite* glyph = m_glyphs[index])
        BlitSprite16(buffer, glyph, width, height, x + m_metrics[index].gmptGlyphOrigin.x,
                     y - m_metrics[index].gmptGlyphOrigin.y, extra);
    else
        MarkMissing(character);
}

void DrawCursorLine(uint16_t* buffer, int width, int height, int extra, int x, int y, uint16_t colour, int length)
{
    // A line from y = -20 with length 20 ends at row -1 and is dropped; from y = -5 it is cut to
    // rows 0 to 14.
    if (!buffer || x < 0 || x >= width || y <= -length || y >= height)
        return;
    const int first = std::max(y, 0);
    const int last = std::min(y + length, height);
    for (int row = first; row < last; ++row)
        buffer[size_t(row) * size_t(width + extra) + size_t(x)] = colour;
}
