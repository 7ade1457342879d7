/*
 * Emulates a small set of GDI calls on FreeType and fontconfig, drawing 16-bit text into bitmaps
 * in memory. A font request goes from MatchFace, which finds a file, through MakeFont to
 * SetHeight, which scales the face to the asked height. Handles are plain pointers to the structs
 * below, and a context only borrows the font and bitmap selected into it. Measuring, glyph
 * outlines and TextOutW all go through Render, which keeps one glyph per font, so its result must
 * be used before the next call on that font. To draw text, a caller creates a memory context,
 * selects a DIB section into it and then calls TextOutW.
 */
#include "platform/text/WinGdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

enum class GdiKind { Font, Bitmap };

// Common head of fonts and bitmaps, so that SelectObject and DeleteObject can tell from a bare
// handle which one they hold. There is no virtual destructor: an object must be cast to its real
// type before it is deleted.
struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    GdiKind kind;
    // Marks the shared defaults. DeleteObject reports success for them but leaves them alive, and
    // TextOutW refuses to draw into a stock bitmap.
    bool stock = false;
};

struct RenderedGlyph {
    GLYPHMETRICS metrics{};
    int pitch = 0; // bytes per row of `grey`, a multiple of 4
    std::vector<uint8_t> grey; // 0 to 255
    // True when there are no grey pixels to copy; the metrics are valid all the same, and the
    // advance still moves the pen.
    bool empty = true;
};

// Owns its FreeType face, which DeleteObject releases together with the font.
struct GdiFont : GdiObject {
    GdiFont() : GdiObject(GdiKind::Font) {}
    FT_Face face = nullptr;
    int cellHeight = 0;
    int ascent = 0;
    // The last glyph rendered: callers ask for the size of a bitmap and then
    // for the bitmap.
    uint32_t cachedCode = 0xFFFFFFFF;
    // Render returns a pointer to this member, so the contents change as soon as another code is
    // rendered with the same font.
    RenderedGlyph cached;
};

// The address of `pixels` is given to the caller of CreateDIBSection, so the vector must not be
// resized after creation.
struct GdiBitmap : GdiObject {
    GdiBitmap() : GdiObject(GdiKind::Bitmap) {}
    int width = 0;
    int height = 0;
    int stride = 0; // pixels per row: rows are padded to 4 bytes
    bool topDown = true;
    bool is565 = true;
    std::vector<uint16_t> pixels;
};

// Both pointers are borrowed. A null font stands for the stock font, which FontOf puts in its
// place.
struct GdiContext {
    GdiFont* font = nullptr;
    GdiBitmap* bitmap = nullptr;
    COLORREF background = RGB(255, 255, 255);
    COLORREF foreground = RGB(0, 0, 0);
    bool screen = false;
};

// Windows-1252 for the bytes 0x80 to 0x9F; the others are Latin-1.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only the low byte counts. For example 0x85 reads entry 5 of the table, 0x2026, while 0xE9 is
// returned as it is.
uint32_t AnsiToUnicode(UINT character)
{
    const uint32_t c = character & 0xFF;
    return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
}

FT_Library Library()
{
    // Set up on the first call and kept until the program ends, since the faces belong to it. A
    // failed start is remembered as null, and MakeFont then fails each time.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

struct FaceFile {
    std::string path;
    int index = 0;
};

// fontconfig's best match for the face; remembered per request.
const FaceFile* MatchFace(const char* face, int weight, bool italic)
{
    // Elements of a std::map keep their address when others are added, so the pointers returned
    // stay valid. Failed matches are not stored and are looked up again next time.
    static std::map<std::tuple<std::string, int, bool>, FaceFile> matches;
    const std::string family = face && *face ? face : "sans-serif";
    const auto key = std::make_tuple(family, weight, italic);
    if (auto found = matches.find(key); found != matches.end())
        return &found->second;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, so the 100 to 900 style weight is converted. Weight 0
    // (FW_DONTCARE) is asked for as 400.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : FW_NORMAL));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules and the defaults have to be filled in before FcFontMatch, which
    // expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    // Points into memory owned by `match`; the path is therefore copied into `found` before the
    // pattern is destroyed.
    FcChar8* file = nullptr;
    int index = 0;
    FaceFile found;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            found.index = index;
    }
    FcPatternDestroy(match);
    if (found.path.empty())
        return nullptr;
    return &(matches[key] = found);
}

// Sizes the face so that ascent plus descent (the Windows ones where the
// face has them) make the cell height.
bool SetHeight(GdiFont& font, int height)
{
    FT_Face face = font.face;
    const double unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048.0;
    double ascender = face->ascender;
    // FreeType gives the descender as a negative number below the baseline, whereas usWinDescent
    // is positive, so the sign is turned here.
    double descender = -face->descender;
    // FreeType marks a face without a usable OS/2 table by version 0xFFFF; such faces keep the
    // ascender and descender read above.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    // The sum is the divisor below, so it must be positive.
    if (ascender + descender <= 0)
        return false;
    if (height == 0)
        height = 16;
    // With 2048 units per em, ascent 1900 and descent 500, height 16 gives 16 * 2048 / 2400 =
    // 13.65 pixels per em. Height -16 is the em size itself and gives 16.
    const double pixelsPerEm = height > 0 ? height * unitsPerEm / (ascender + descender) : -height;
    // The size is in 64ths of a point, and at 72 dpi a point is one pixel: 13.65 becomes 874. The
    // width 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixelsPerEm * 64)), 72, 72) != 0)
        return false;
    // A positive height is kept exactly, free of rounding. In the example above, -16 gives a cell
    // of 18.75, rounded to 19, and height 16 gives an ascent of 12.67, rounded to 13.
    font.cellHeight = height > 0 ? height : int(std::lround((ascender + descender) * pixelsPerEm / unitsPerEm));
    font.ascent = int(std::lround(ascender * pixelsPerEm / unitsPerEm));
    return true;
}

// The caller owns the result. Each failure frees what was made up to that point and returns null,
// so a font that is returned has both a face and a size.
GdiFont* MakeFont(int height, int weight, bool italic, const char* face)
{
    FT_Library library = Library();
    const FaceFile* file = library ? MatchFace(face, weight, italic) : nullptr;
    if (!file)
        return nullptr;
    auto* font = new GdiFont;
    if (FT_New_Face(library, file->path.c_str(), file->index, &font->face) != 0) {
        delete font;
        return nullptr;
    }
    if (!SetHeight(*font, height)) {
        FT_Done_Face(font->face);
        delete font;
        return nullptr;
    }
    return font;
}

// The default font of every context.
GdiFont* StockFont()
{
    static GdiFont* font = [] {
        // Made once. If this fails, null is remembered, and calls on a context without a font of
        // its own then report failure.
        GdiFont* made = MakeFont(16, FW_BOLD, false, "System");
        if (made)
            made->stock = true;
        return made;
    }();
    return font;
}

// A bitmap of no size that fills a new memory context, so that SelectObject has something to hand
// back when the first DIB section is selected.
GdiBitmap* StockBitmap()
{
    static GdiBitmap bitmap = [] {
        GdiBitmap made;
        made.stock = true;
        return made;
    }();
    return &bitmap;
}

// One context shared by all GetDC callers: a font or colour set through it is still there for the
// next one.
GdiContext* ScreenContext()
{
    static GdiContext context = [] {
        GdiContext made;
        made.screen = true;
        return made;
    }();
    return &context;
}

GdiContext* ContextOf(HDC context) { return reinterpret_cast<GdiContext*>(context); }
// Works only for handles made from a GdiObject pointer, which is why the creating functions cast
// to the base before they cast to the handle type.
GdiObject* ObjectOf(HGDIOBJ object) { return reinterpret_cast<GdiObject*>(object); }

// A null context also yields the stock font, so callers that need a real context must test for
// that themselves, as TextOutW does.
GdiFont* FontOf(GdiContext* context)
{
    return context && context->font ? context->font : StockFont();
}

// Renders the glyph of a code point with its hinted metrics.
const RenderedGlyph* Render(GdiFont& font, uint32_t code)
{
    if (font.cachedCode == code)
        return &font.cached;
    FT_Face face = font.face;
    // Loaded before the cache is touched, so a failure leaves the previous glyph and its code
    // intact.
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0)
        return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    RenderedGlyph& glyph = font.cached;
    font.cachedCode = code;
    // Only 8-bit grey bitmaps are copied. A glyph in another pixel mode counts as empty but keeps
    // its advance.
    glyph.empty = bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY;
    // The advance is in 64ths of a pixel, and adding 32 rounds it to the nearest: 600 is 9.375
    // pixels and gives 9.
    glyph.metrics.gmCellIncX = SHORT((slot->advance.x + 32) >> 6);
    glyph.metrics.gmCellIncY = 0;
    if (glyph.empty) {
        // An empty glyph has a black box of one pixel at its origin.
        glyph.metrics.gmBlackBoxX = 1;
        glyph.metrics.gmBlackBoxY = 1;
        glyph.metrics.gmptGlyphOrigin = {0, 0};
        glyph.pitch = 0;
        glyph.grey.clear();
        return &glyph;
    }
    glyph.metrics.gmBlackBoxX = bitmap.width;
    glyph.metrics.gmBlackBoxY = bitmap.rows;
    glyph.metrics.gmptGlyphOrigin = {slot->bitmap_left, slot->bitmap_top};
    // Rounded up to a multiple of 4, as GetGlyphOutlineA promises its callers: a width of 5 gives
    // 8.
    glyph.pitch = int((bitmap.width + 3) & ~3u);
    glyph.grey.assign(size_t(glyph.pitch) * bitmap.rows, 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // FreeType's rows have a pitch of their own, so they are copied one by one; the padding
        // bytes keep the 0 from assign.
        const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        std::memcpy(&glyph.grey[size_t(row) * size_t(glyph.pitch)], source, bitmap.width);
    }
    return &glyph;
}

// Drops the low bits of each channel. Red 255, green 128, blue 0 becomes 0xFC00 in 5-6-5 and
// 0x7E00 in 5-5-5.
uint16_t Pack(int red, int green, int blue, bool is565)
{
    if (is565)
        return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    return uint16_t((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
}

// The shift is 0 for red, 8 for green and 16 for blue, the layout RGB() builds.
int Channel(COLORREF colour, int shift) { return int((colour >> shift) & 0xFF); }

uint16_t Blend(COLORREF background, COLORREF foreground, int coverage, bool is565)
{
    auto mix = [&](int shift) {
        const int b = Channel(background, shift);
        const int f = Channel(foreground, shift);
        // Coverage 0 gives exactly the background, which TextOutW uses for the cell box. From 0 to
        // 255 at coverage 128 the result is 32767 / 255 = 128.
        return b + ((f - b) * coverage + 127) / 255;
    };
    return Pack(mix(0), mix(8), mix(16), is565);
}

void PutPixel(GdiBitmap& bitmap, int x, int y, uint16_t value)
{
    // All drawing is clipped here, so text may start or run outside the bitmap.
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
        return;
    // Bottom-up bitmaps store the last row first: with height 10, y 0 lands in row 9.
    const int row = bitmap.topDown ? y : bitmap.height - 1 - y;
    bitmap.pixels[size_t(row) * size_t(bitmap.stride) + size_t(x)] = value;
}

} // namespace

// Only height, weight, italic and face matter; the other arguments are ignored. Returns null when
// no font can be made.
HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, const char* face)
{
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(MakeFont(height, weight, italic != 0, face)));
}

HDC GetDC(HWND)
{
    return reinterpret_cast<HDC>(ScreenContext());
}

int ReleaseDC(HWND, HDC)
{
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    auto* context = new GdiContext;
    // The font stays null and the colours are black on white until the caller sets them. DeleteDC
    // frees the context.
    context->bitmap = StockBitmap();
    return reinterpret_cast<HDC>(context);
}

BOOL DeleteDC(HDC context)
{
    GdiContext* made = ContextOf(context);
    if (!made || made->screen)
        return FALSE;
    // The selected font and bitmap are not freed with the context; they stay with whoever created
    // them.
    delete made;
    return TRUE;
}

HGDIOBJ SelectObject(HDC context, HGDIOBJ object)
{
    GdiContext* made = ContextOf(context);
    GdiObject* selected = ObjectOf(object);
    if (!made || !selected)
        return nullptr;
    if (selected->kind == GdiKind::Font) {
        // With no font selected this returns the stock font, so the caller can later select the
        // returned handle again to restore the context.
        GdiObject* previous = FontOf(made);
        made->font = static_cast<GdiFont*>(selected);
        return reinterpret_cast<HGDIOBJ>(previous);
    }
    GdiObject* previous = made->bitmap ? made->bitmap : StockBitmap();
    made->bitmap = static_cast<GdiBitmap*>(selected);
    return reinterpret_cast<HGDIOBJ>(previous);
}

// Contexts hold bare pointers, so an object must be selected out of its contexts before it is
// deleted here.
BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* made = ObjectOf(object);
    if (!made)
        return FALSE;
    if (made->stock)
        return TRUE;
    if (made->kind == GdiKind::Font) {
        auto* font = static_cast<GdiFont*>(made);
        FT_Done_Face(font->face);
        delete font;
    } else {
        delete static_cast<GdiBitmap*>(made);
    }
    return TRUE;
}

DWORD GetGlyphOutlineA(HDC context, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                       const MAT2*)
{
    GdiFont* font = FontOf(ContextOf(context));
    if (!font || (format != GGO_METRICS && format != GGO_GRAY8_BITMAP))
        return GDI_ERROR;
    const RenderedGlyph* glyph = Render(*font, AnsiToUnicode(character));
    if (!glyph)
        return GDI_ERROR;
    if (metrics)
        *metrics = glyph->metrics;
    // The metrics are already written at this point, so an empty glyph still reports its advance
    // although the size is 0.
    if (format == GGO_METRICS || glyph->empty)
        return 0;
    const DWORD needed = DWORD(glyph->grey.size());
    // A null buffer or size 0 is a question for the size. The call with the buffer that usually
    // follows is answered from the font's cached glyph.
    if (!buffer || size == 0)
        return needed;
    if (size < needed)
        return GDI_ERROR;
    auto* out = static_cast<uint8_t*>(buffer);
    // Scales 0 to 255 down to 0 to 64 with rounding: 255 gives 64 and 128 gives 32.
    for (size_t i = 0; i < glyph->grey.size(); ++i)
        out[i] = uint8_t((glyph->grey[i] * 64 + 127) / 255);
    return needed;
}

BOOL GetTextExtentPoint32W(HDC context, const char16_t* text, int count, SIZE* size)
{
    GdiFont* font = FontOf(ContextOf(context));
    if (!font || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    LONG width = 0;
    for (int i = 0; i < count; ++i) {
        // Each UTF-16 unit is looked up by itself. One that cannot be loaded adds no width,
        // matching TextOutW, which skips it without moving the pen.
        const RenderedGlyph* glyph = Render(*font, text[i]);
        if (glyph)
            width += glyph->metrics.gmCellIncX;
    }
    size->cx = width;
    size->cy = font->cellHeight;
    return TRUE;
}

BOOL GetTextMetricsA(HDC context, TEXTMETRICA* metrics)
{
    GdiFont* font = FontOf(ContextOf(context));
    if (!font || !metrics)
        return FALSE;
    metrics->tmHeight = font->cellHeight;
    metrics->tmAscent = font->ascent;
    // Taken as the difference rather than rounded separately, so ascent and descent add up to the
    // height: 16 - 13 = 3.
    metrics->tmDescent = font->cellHeight - font->ascent;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    // Cleared first, so that every failure below leaves the caller with a null pointer.
    if (bits)
        *bits = nullptr;
    if (!info || info->bmiHeader.biBitCount != 16 || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    bool is565 = false;
    if (header.biCompression == BI_BITFIELDS) {
        if (info->bmiColors[0] != 0xF800 || info->bmiColors[1] != 0x07E0 || info->bmiColors[2] != 0x001F)
            return nullptr;
        is565 = true;
    } else if (header.biCompression != BI_RGB) {
        return nullptr;
    }
    // Widened to 64 bits before the sign is changed, since the lowest 32-bit height has no
    // positive counterpart.
    const int64_t rows = header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight;
    // Bytes per row rounded up to 4, then counted in pixels: width 5 is 10 bytes, padded to 12, so
    // the stride is 6.
    const int64_t stride = (int64_t(header.biWidth) * 2 + 3) / 4 * 2;
    // The limit of 2^28 pixels also makes sure that the height and stride fit the int fields
    // below.
    if (rows * stride > (int64_t(1) << 28))
        return nullptr;
    auto* bitmap = new GdiBitmap;
    bitmap->width = header.biWidth;
    bitmap->height = int(rows);
    bitmap->stride = int(stride);
    bitmap->topDown = header.biHeight < 0;
    bitmap->is565 = is565;
    bitmap->pixels.assign(size_t(rows * stride), 0);
    // The caller writes straight into the memory TextOutW draws on; the pointer is valid until
    // DeleteObject.
    if (bits)
        *bits = bitmap->pixels.data();
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bitmap));
}

COLORREF SetBkColor(HDC context, COLORREF colour)
{
    GdiContext* made = ContextOf(context);
    if (!made)
        return 0;
    // Returns the old colour so that the caller can restore it. The 0 given for a null context
    // equals black.
    return std::exchange(made->background, colour);
}

COLORREF SetTextColor(HDC context, COLORREF colour)
{
    GdiContext* made = ContextOf(context);
    if (!made)
        return 0;
    return std::exchange(made->foreground, colour);
}

BOOL TextOutW(HDC context, int x, int y, const char16_t* text, int count)
{
    GdiContext* made = ContextOf(context);
    GdiFont* font = FontOf(made);
    if (!made || !font || !made->bitmap || made->bitmap->stock || count < 0 || (count > 0 && !text))
        return FALSE;
    GdiBitmap& bitmap = *made->bitmap;
    SIZE extent{};
    GetTextExtentPoint32W(context, text, count, &extent);
    const uint16_t background = Blend(made->background, made->foreground, 0, bitmap.is565);
    // The box is filled before the glyphs because they write only the pixels they cover.
    for (int row = 0; row < extent.cy; ++row)
        for (int column = 0; column < extent.cx; ++column)
            PutPixel(bitmap, x + column, y + row, background);
    int pen = x;
    for (int i = 0; i < count; ++i) {
        const RenderedGlyph* glyph = Render(*font, text[i]);
        if (!glyph)
            continue;
        if (!glyph->empty) {
            const int left = pen + glyph->metrics.gmptGlyphOrigin.x;
            // The glyph's origin counts up from the baseline: with y 20, ascent 13 and origin 10,
            // the top row is 23.
            const int top = y + font->ascent - glyph->metrics.gmptGlyphOrigin.y;
            for (UINT row = 0; row < glyph->metrics.gmBlackBoxY; ++row)
                for (UINT column = 0; column < glyph->metrics.gmBlackBoxX; ++column) {
                    const int coverage = glyph->grey[size_t(row) * size_t(glyph->pitch) + column];
                    // Uncovered pixels are skipped, so a glyph box that overlaps its neighbour
                    // does not erase it.
                    if (coverage)
                        PutPixel(bitmap, left + int(column), top + int(row),
                                 Blend(made->background, made->foreground, coverage, bitmap.is565));
                }
        }
        pen += glyph->metrics.gmCellIncX;
    }
    return TRUE;
}
