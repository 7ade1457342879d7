// The game's text face: glyph sprites for the characters 32 to 255 with
// their metrics, the spacing of every pair of glyphs found by where the two
// sprites touch (computed once per pair and kept), and the measuring,
// breaking and drawing of 8-bit text through the renderer or into 16-bit
// buffers.
//
// A font is built from a system font face (each glyph rendered once in grey
// levels and coloured through a two-colour ramp), loaded from a font file,
// or made from pictures of an image list.
//
// Font file, little-endian:
//   int32 line height
//   224 metric records of 20 bytes, characters 32 to 255: uint32 black box
//     width, uint32 black box height, int32 origin x, int32 origin y, int16
//     horizontal advance, int16 vertical advance
//   224 int32 glyph words: 0 = no glyph, otherwise a glyph follows
//   one sprite per glyph present, in character order, in the sprite file form.
//
// Glyph index = character − 32; characters below 32 use index 0, the space.
// A built glyph's origin y is lowered by the line height, so that drawing at
// y − origin y puts y at the top of the line and the baseline a line height
// below it.
#pragma once

#include "platform/text/WinGdi.h"

#include <cstdint>

struct TSprite;

constexpr int kFontGlyphCount = 224;
constexpr int kFontFirstCharacter = 32;
constexpr int kFontMetricRecordSize = 20;
// Line height, metrics and glyph words: the part before the glyph sprites.
constexpr int kFontHeaderSize = 4 + kFontGlyphCount * kFontMetricRecordSize + kFontGlyphCount * 4;
// Printf-style texts are formatted into this many bytes and cut.
constexpr int kFontTextBufferSize = 2048;

// Index of a character's glyph.
inline int FontGlyphIndex(int character)
{
    const int c = character & 0xFF;
    return c < kFontFirstCharacter ? 0 : c - kFontFirstCharacter;
}

class CFont {
public:
    // An empty font: no face, no glyphs, metrics 0, default colours.
    CFont();
    // A font of a system face; no glyph is rendered yet. Its name is "%s %d"
    // with the face and height, its line height the height.
    CFont(const char* face, int height, int weight, int italic, int underline, int opaque);
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    // Exchanges everything the two fonts hold, so that a font rebuilt into
    // a new object can take the place of one whose address others keep.
    void Swap(CFont& other);

    // Reads a font file; a missing or damaged file ends the program.
    void Load(const char* file);
    // Glyphs from pictures of an image list: character codes[i] gets image
    // images[i]. `origins` and `advances` hold (x, y) pairs per glyph or are
    // null (origin 0, 0; advance width + 1, 0). Codes below 33 and pictures
    // that are not 16-bit sprites get no glyph. The line height is the
    // tallest picture; the name "List Nr. %d".
    void CreateFromImageList(int32_t list, int count, const int32_t* codes, const int32_t* images,
                             const int32_t* origins, const int32_t* advances);
    // Frees the face, the name and the glyphs and returns to the empty font.
    void Release();
    // Only the system face and its device contexts.
    void ReleaseGdiObjects();
    // Every field to the empty state, freeing nothing.
    void Reset();

    // The ramp: full-coverage red, green, blue, then zero-coverage red,
    // green, blue, in 5, 6 and 5 bits. Set before the glyphs are built.
    void SetColours(int red1, int green1, int blue1, int red0, int green0, int blue0);
    void SetCharInfo(int character, int originX, int originY, int advanceX, int advanceY);
    void GetCharInfo(int character, int* originX, int* originY, int* advanceX, int* advanceY) const;
    void ConvertTo555();

    // Renders one glyph (a system font only); the space never gets one.
    void BuildGlyph(int character);
    // Characters 33 to 255.
    void BuildAllGlyphs();
    // A space or a character with a glyph.
    bool HasGlyph(int character) const;

    // Pixels from the previous glyph's origin to the next one's.
    int GetAdvance(int previousIndex, int nextIndex);
    // The width of the word at `start` (up to a space, line feed, `end` or
    // the terminator); *cursor ends behind it.
    int GetWordWidth(const char* start, const char** cursor, const char* end);
    // The first line of `text` that fits `maxWidth`: its width; *cursor
    // gets where the next line starts, null when the text is used up. `end`
    // may be null (no limit).
    int BreakLine(const char* text, int maxWidth, const char** cursor, const char* end);
    // The same keeping empty lines: only spaces are skipped at the start and
    // one line feed is passed at the end.
    int BreakLineSkipSpaces(const char* text, int maxWidth, const char** cursor, const char* end);
    // Walks one line while the width stays within `maxWidth`: *position ends
    // on the character that went over, or on the line's last character. The
    // width reached.
    int FitLine(const char* text, int maxWidth, const char** position);
    // How many characters fit into `width`.
    int CharsInWidth(const char* text, int width);

    // Through the renderer (operation 10 per glyph). The last glyph index
    // drawn, -1 for an empty text.
    int Printf(int x, int y, int depth, int flags, const char* format, ...) __attribute__((format(printf, 6, 7)));
    int DrawRange(int x, int y, int depth, int flags, const char* text, const char* end);
    void DrawChar(int x, int y, int depth, int character, int flags);

    // Into a 16-bit buffer of width × height pixels, rows width + extra
    // apart. Nothing is drawn when y lies more than two line heights above
    // the buffer or below it.
    void PrintfToSurface(uint16_t* buffer, int width, int height, int extra, int x, int y, const char* format, ...)
        __attribute__((format(printf, 8, 9)));
    // One line: leading spaces skipped, stops at a line feed or `end`.
    void DrawLineToBuffer(uint16_t* buffer, int width, int height, int extra, int x, int y, const char* text,
                          const char* end);
    // One line with a cursor before the character at `cursorPosition` (or
    // after the line when it is the line feed or terminator that ended it).
    // *cursorX and *cursorY get where it was drawn, -1 when it was not.
    void DrawTextBlock(uint16_t* buffer, int width, int height, int extra, int x, int y, const char* text,
                       const char* end, const char* cursorPosition, int* cursorX, int* cursorY);
    void DrawCharToBuffer(uint16_t* buffer, int width, int height, int extra, int x, int y, int character);

    // Records a character drawn without a glyph (never the space).
    void MarkMissing(int character);
    // The font file; false (nothing written) when it cannot be created.
    bool Save(const char* file) const;
    // The glyph sheet "<base>.TGA" and its metrics "<base>.DAT".
    bool ExportSheet(const char* base) const;
    // Glyphs cut from a sheet with the metrics file beside it.
    bool ImportSheet(const char* sheet, const char* metrics);
    // "Missing characters for <name> font" and one line per character drawn
    // without a glyph; true without writing when none is missing.
    bool WriteMissingCharsLog(const char* file) const;

    const char* Name() const { return m_name; }
    int32_t LineHeight() const { return m_lineHeight; }
    const TSprite* Glyph(int index) const { return m_glyphs[index]; }
    const GLYPHMETRICS& Metrics(int index) const { return m_metrics[index]; }
    bool IsMissing(int index) const { return m_missing[index] != 0; }
    uint16_t CursorColour() const { return m_cursorColour; }
    void SetCursorColour(uint16_t colour) { m_cursorColour = colour; }
    // The cached advance of a pair, -1 while not computed.
    int CachedAdvance(int previousIndex, int nextIndex) const
    {
        return m_advanceCache[previousIndex * kFontGlyphCount + nextIndex];
    }
    // The 16-bit pixel of ramp level 0 to 64 in the current effect layout.
    uint16_t RampColour(int level) const;

private:
    void FreeGlyphs();
    int BreakLineWith(const char* text, int maxWidth, const char** cursor, const char* end, bool keepEmptyLines);
    int DefaultAdvance(int index) const;
    int ComputeAdvance(int a, int b) const;
    void SetName(const char* name);
    // Walks one line's glyphs; `draw` gets each glyph present with its
    // place. Returns the last index drawn, or -1.
    template <class Draw>
    int WalkText(const char* text, const char* end, bool stopAtLineFeed, int x, int y, Draw&& draw,
                 const char** stop = nullptr, int* penX = nullptr, int* penY = nullptr);
    bool DrawsAtRow(int y, int height) const;

    HFONT m_font = nullptr;
    HDC m_screenContext = nullptr;
    HDC m_memoryContext = nullptr;
    HGDIOBJ m_previousObject = nullptr;
    MAT2 m_transformation;
    GLYPHMETRICS m_metrics[kFontGlyphCount];
    TSprite* m_glyphs[kFontGlyphCount];
    int8_t m_advanceCache[kFontGlyphCount * kFontGlyphCount];
    uint8_t m_missing[kFontGlyphCount];
    char* m_name = nullptr;
    int32_t m_opaque = 0;
    uint8_t m_colours[6];
    int32_t m_lineHeight = 0;
    uint16_t m_cursorColour = 0xFFFF;
};

// A vertical line of `length` pixels from (x, y) down, cut to the buffer;
// nothing when x is outside it or the line misses it.
void DrawCursorLine(uint16_t* buffer, int width, int height, int extra, int x, int y, uint16_t colour, int length);
