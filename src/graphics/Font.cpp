/*
 * Holds bitmap fonts as one sprite and one metrics record per character, with index 0 for the
 * space, which has metrics but gets no sprite from a Windows font. The glyphs come from a Windows
 * font rendered through GDI, a font file, an image list, or a Targa sheet with its metrics file,
 * and all of them fill the same arrays. Font files and sheet metrics share one header layout.
 * Sheet positions are not stored: export and import both compute them from the metrics. Colours
 * and pixel format must be set before glyphs are built, as the finished pixels contain them.
 */
#include "graphics/Font.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageFilter.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/Targa.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Red, green and blue at full coverage, then the same at zero coverage, in 5, 6 and 5 bits. Both
// ends are white here.
constexpr uint8_t kDefaultColours[6] = {31, 63, 31, 31, 63, 31};
constexpr int kSheetWidth = 640;

// Writes 20 bytes field by field in little-endian order, so the file does not depend on the
// structure's padding. DecodeMetrics must read the same offsets.
void EncodeMetrics(const GLYPHMETRICS& metrics, uint8_t* bytes)
{
    PutLE32(bytes, int32_t(metrics.gmBlackBoxX));
    PutLE32(bytes + 4, int32_t(metrics.gmBlackBoxY));
    PutLE32(bytes + 8, metrics.gmptGlyphOrigin.x);
    PutLE32(bytes + 12, metrics.gmptGlyphOrigin.y);
    PutLE16(bytes + 16, metrics.gmCellIncX);
    PutLE16(bytes + 18, metrics.gmCellIncY);
}

GLYPHMETRICS DecodeMetrics(const uint8_t* bytes)
{
    GLYPHMETRICS metrics;
    metrics.gmBlackBoxX = UINT(GetLE32(bytes));
    metrics.gmBlackBoxY = UINT(GetLE32(bytes + 4));
    metrics.gmptGlyphOrigin.x = GetLE32(bytes + 8);
    metrics.gmptGlyphOrigin.y = GetLE32(bytes + 12);
    metrics.gmCellIncX = GetLE16(bytes + 16);
    metrics.gmCellIncY = GetLE16(bytes + 18);
    return metrics;
}

// The part of the font file before the glyph sprites.
struct FontHeader {
    int32_t lineHeight = 0;
    GLYPHMETRICS metrics[kFontGlyphCount] = {};
    // Written as 0 or 1, but any nonzero word counts as present when read.
    int32_t glyphWords[kFontGlyphCount] = {};
};

// A glyph word is 1 for each glyph present.
FontHeader MakeHeader(int32_t lineHeight, const GLYPHMETRICS* metrics, TSprite* const* glyphs)
{
    FontHeader header;
    header.lineHeight = lineHeight;
    std::copy(metrics, metrics + kFontGlyphCount, header.metrics);
    for (int i = 0; i < kFontGlyphCount; ++i)
        header.glyphWords[i] = glyphs[i] ? 1 : 0;
    return header;
}

bool WriteHeader(FILE* file, const FontHeader& header)
{
    // The line height comes first, then all metrics records, then all glyph words. ReadHeader uses
    // the same offsets, so both must change together.
    std::vector<uint8_t> bytes(kFontHeaderSize);
    PutLE32(bytes.data(), header.lineHeight);
    for (int i = 0; i < kFontGlyphCount; ++i) {
        EncodeMetrics(header.metrics[i], &bytes[4 + size_t(i) * kFontMetricRecordSize]);
        PutLE32(&bytes[4 + kFontGlyphCount * kFontMetricRecordSize + size_t(i) * 4], header.glyphWords[i]);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Sizes and origins beyond this many pixels are no glyph's: pens and
// advances add them up in int.
constexpr int32_t kFontMetricLimit = 4096;

bool SaneMetrics(const GLYPHMETRICS& metrics)
{
    const auto within = [](int64_t value) { return value >= -kFontMetricLimit && value <= kFontMetricLimit; };
    // The box sizes are unsigned, so a negative number in the file arrives as a huge one and the
    // upper bound alone rejects it: -1 becomes 4294967295.
    return metrics.gmBlackBoxX <= UINT(kFontMetricLimit) && metrics.gmBlackBoxY <= UINT(kFontMetricLimit) &&
           within(metrics.gmptGlyphOrigin.x) && within(metrics.gmptGlyphOrigin.y);
}

// False when the file is cut short or its numbers are no font's.
bool ReadHeader(FILE* file, FontHeader& header)
{
    std::vector<uint8_t> bytes(kFontHeaderSize);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    header.lineHeight = GetLE32(bytes.data());
    if (header.lineHeight < 0 || header.lineHeight > kFontMetricLimit)
        return false;
    for (int i = 0; i < kFontGlyphCount; ++i) {
        header.metrics[i] = DecodeMetrics(&bytes[4 + size_t(i) * kFontMetricRecordSize]);
        header.glyphWords[i] = GetLE32(&bytes[4 + kFontGlyphCount * kFontMetricRecordSize + size_t(i) * 4]);
        if (!SaneMetrics(header.metrics[i]))
            return false;
    }
    return true;
}

// Where the glyphs of a sheet go: one place per glyph present, in index
// order, `step` apart, rows a line height apart.
struct SheetLayout {
    int step = 2;
    int height = 0;
    int placeX[kFontGlyphCount] = {};
    int placeY[kFontGlyphCount] = {};
};

SheetLayout LayOutSheet(const bool* present, const GLYPHMETRICS* metrics, int lineHeight)
{
    SheetLayout layout;
    int widest = 0;
    for (int i = 0; i < kFontGlyphCount; ++i)
        if (present[i])
            widest = std::max(widest, int(metrics[i].gmCellIncX));
    // Two pixels separate the widest advance from the next place: 14 gives a step of 16. The upper
    // limit keeps kSheetWidth / step at 1 or more, as the height formula divides by it.
    layout.step = std::clamp(widest + 2, 2, kSheetWidth);
    // The constructor stores its height argument unchanged, so a line height can be negative; 0
    // keeps the sheet size from following it.
    const int rowHeight = std::max(lineHeight, 0);
    int x = 0;
    int y = 0;
    int bottom = 0;
    for (int i = 0; i < kFontGlyphCount; ++i) {
        if (!present[i])
            continue;
        layout.placeX[i] = x;
        layout.placeY[i] = y;
        bottom = y + rowHeight;
        x += layout.step;
        // A row ends as soon as the next place would touch the right edge. With a step of 16, the
        // glyph at 608 moves x to 624, and 624 + 16 reaches 640, so a row holds 39 glyphs although
        // 640 / 16 is 40. Changing this rule would misplace the glyphs of sheets already exported.
        if (x + layout.step >= kSheetWidth) {
            x = 0;
            y += rowHeight;
        }
    }
    // The rows the placement rule fills can outnumber those of the height
    // formula; the sheet holds every place.
    layout.height = std::max((kFontGlyphCount / (kSheetWidth / layout.step) + 1) * rowHeight, bottom);
    return layout;
}

} // namespace

CFont::CFont()
{
    Reset();
}

CFont::CFont(const char* face, int height, int weight, int italic, int underline, int opaque)
{
    // This must precede SetName, which passes the old m_name to MemFree.
    Reset();
    char name[256];
    std::snprintf(name, sizeof name, "%s %d", face ? face : "", height);
    SetName(name);
    m_opaque = opaque;
    m_lineHeight = height;
    m_font = CreateFontA(height, 0, 0, 0, weight, DWORD(italic), DWORD(underline), 0, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, face);
    m_screenContext = GetDC(nullptr);
    m_memoryContext = CreateCompatibleDC(m_screenContext);
    // The replaced object is kept, because it has to be selected again before the font can be
    // deleted.
    if (m_font)
        m_previousObject = SelectObject(m_memoryContext, AsGdiObject(m_font));
    // BuildGlyph skips index 0, so the metrics of the space are fetched here.
    GetGlyphOutlineA(m_memoryContext, ' ', GGO_METRICS, &m_metrics[0], 0, nullptr, &m_transformation);
}

CFont::~CFont()
{
    Release();
}

// Exchanges every handle, sprite and setting, so ownership moves without copying and each
// destructor frees what it ends up with. A new field has to be added here and in Reset.
void CFont::Swap(CFont& other)
{
    std::swap(m_font, other.m_font);
    std::swap(m_screenContext, other.m_screenContext);
    std::swap(m_memoryContext, other.m_memoryContext);
    std::swap(m_previousObject, other.m_previousObject);
    std::swap(m_transformation, other.m_transformation);
    std::swap(m_metrics, other.m_metrics);
    std::swap(m_glyphs, other.m_glyphs);
    std::swap(m_advanceCache, other.m_advanceCache);
    std::swap(m_missing, other.m_missing);
    std::swap(m_name, other.m_name);
    std::swap(m_opaque, other.m_opaque);
    std::swap(m_colours, other.m_colours);
    std::swap(m_lineHeight, other.m_lineHeight);
    std::swap(m_cursorColour, other.m_cursorColour);
}

// Overwrites the handles and pointers without freeing them; a font that owns anything must go
// through Release.
void CFont::Reset()
{
    m_font = nullptr;
    m_screenContext = nullptr;
    m_memoryContext = nullptr;
    m_previousObject = nullptr;
    // Each pair is a fraction and a whole part, so this is the identity matrix that
    // GetGlyphOutlineA needs for unscaled glyphs.
    m_transformation = MAT2{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::memset(m_metrics, 0, sizeof m_metrics);
    std::fill(std::begin(m_glyphs), std::end(m_glyphs), nullptr);
    std::memset(m_advanceCache, 0xFF, sizeof m_advanceCache);
    std::memset(m_missing, 0, sizeof m_missing);
    m_name = nullptr;
    m_opaque = 0;
    std::memcpy(m_colours, kDefaultColours, sizeof m_colours);
    m_lineHeight = 0;
    m_cursorColour = 0xFFFF;
}

void CFont::ReleaseGdiObjects()
{
    if (m_memoryContext) {
        // GDI does not properly delete a font that is still selected, so the old object goes back
        // first, then the context goes, and the font last.
        if (m_previousObject)
            SelectObject(m_memoryContext, m_previousObject);
        DeleteDC(m_memoryContext);
    }
    if (m_font)
        DeleteObject(AsGdiObject(m_font));
    if (m_screenContext)
        ReleaseDC(nullptr, m_screenContext);
    m_font = nullptr;
    m_memoryContext = nullptr;
    m_screenContext = nullptr;
    m_previousObject = nullptr;
}

void CFont::FreeGlyphs()
{
    for (TSprite*& glyph : m_glyphs) {
        if (glyph) {
            // The texture is looked up through the sprite, so it has to go while the sprite still
            // exists.
            ReleaseSpriteTexture(glyph, 1);
            FreeSprite(&glyph);
        }
    }
}

void CFont::Release()
{
    ReleaseGdiObjects();
    MemFree(m_name);
    FreeGlyphs();
    Reset();
}

void CFont::SetName(const char* name)
{
    // The old name is freed before the copy is made, so the argument must not be the font's own
    // m_name.
    MemFree(m_name);
    m_name = MEM_COPY_TEXT(name);
}

void CFont::SetColours(int red1, int green1, int blue1, int red0, int green0, int blue0)
{
    // The first colour is for full coverage, the second for zero coverage. RampColour shifts them
    // without masking, so red and blue must stay within 0 to 31 and green within 0 to 63. Glyphs
    // already built keep their pixels.
    const int values[6] = {red1, green1, blue1, red0, green0, blue0};
    for (int i = 0; i < 6; ++i)
        m_colours[i] = uint8_t(values[i]);
}

void CFont::SetCharInfo(int character, int originX, int originY, int advanceX, int advanceY)
{
    // The box size stays as it is. Building this glyph from a Windows font afterwards overwrites
    // the values set here.
    GLYPHMETRICS& metrics = m_metrics[FontGlyphIndex(character)];
    metrics.gmptGlyphOrigin.x = originX;
    metrics.gmptGlyphOrigin.y = originY;
    metrics.gmCellIncX = SHORT(advanceX);
    metrics.gmCellIncY = SHORT(advanceY);
}

void CFont::GetCharInfo(int character, int* originX, int* originY, int* advanceX, int* advanceY) const
{
    const GLYPHMETRICS& metrics = m_metrics[FontGlyphIndex(character)];
    if (originX)
        *originX = metrics.gmptGlyphOrigin.x;
    if (originY)
        *originY = metrics.gmptGlyphOrigin.y;
    if (advanceX)
        *advanceX = metrics.gmCellIncX;
    if (advanceY)
        *advanceY = metrics.gmCellIncY;
}

void CFont::ConvertTo555()
{
    // Converts just the glyphs present now; BuildGlyph follows g_EffectIs565 for later ones.
    for (TSprite* glyph : m_glyphs)
        if (glyph)
            SpriteTo555(glyph);
}

uint16_t CFont::RampColour(int level) const
{
    // Level runs from 0 to 64. Each half truncates separately, so the default white at level 32
    // gives red 15 + 15 = 30, green 31 + 31 = 62 and blue 30: 0xF7DE in 5-6-5 and 0x7BFE in 5-5-5.
    const int red = m_colours[3] * (64 - level) / 64 + m_colours[0] * level / 64;
    const int green = m_colours[4] * (64 - level) / 64 + m_colours[1] * level / 64;
    const int blue = m_colours[5] * (64 - level) / 64 + m_colours[2] * level / 64;
    // The green part is kept in 6 bits; 5-5-5 takes its top five.
    const int colour = g_EffectIs565 ? red << 11 | green << 5 | blue : red << 10 | (green >> 1) << 5 | blue;
    // A zero pixel means clear, so black becomes 1 to stay visible.
    return colour ? uint16_t(colour) : uint16_t(1);
}

void CFont::BuildGlyph(int character)
{
    if (!m_font)
        return;
    const int index = (character & 0xFF) - kFontFirstCharacter;
    if (index <= 0 || m_glyphs[index])
        return;
    GLYPHMETRICS& metrics = m_metrics[index];
    // The first call, without a buffer, asks for the size; the second fills the buffer.
    const DWORD size = GetGlyphOutlineA(m_memoryContext, UINT(character & 0xFF), GGO_GRAY8_BITMAP, &metrics, 0,
                                        nullptr, &m_transformation);
    // A blank character gives size 0 and gets no sprite, so HasGlyph reports it as absent.
    if (size == 0 || size == GDI_ERROR || int32_t(size) <= 0)
        return;
    std::vector<uint8_t> grey(size, 0);
    if (GetGlyphOutlineA(m_memoryContext, UINT(character & 0xFF), GGO_GRAY8_BITMAP, &metrics, size, grey.data(),
                         &m_transformation) == GDI_ERROR)
        return;
    // Drawn at y − origin y, the glyph's cell starts at y and its baseline
    // lies an ascent below, so descenders stay within the line height.
    TEXTMETRICA text{};
    const int ascent = GetTextMetricsA(m_memoryContext, &text) ? int(text.tmAscent) : m_lineHeight;
    // With an origin of 12 above the baseline and an ascent of 15, this gives -3, and the glyph is
    // drawn 3 pixels below y. The calls above fetch the metrics anew on every build, so the ascent
    // is subtracted once.
    metrics.gmptGlyphOrigin.y -= ascent;

    uint16_t ramp[65];
    for (int level = 0; level <= 64; ++level)
        ramp[level] = RampColour(level);
    const int width = int(metrics.gmBlackBoxX);
    const int height = int(metrics.gmBlackBoxY);
    // GDI pads each row to a multiple of four bytes: a width of 13 takes 16.
    const size_t pitch = (size_t(width) + 3) & ~size_t(3);
    // Width and height come from the metrics and not from the buffer's size, so they are checked
    // against it before any row is read.
    if (width <= 0 || height <= 0 || pitch * size_t(height) > grey.size())
        return;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int level = std::min<int>(grey[size_t(y) * pitch + size_t(x)], 64);
            // Uncovered pixels stay clear instead of taking ramp[0], so the zero coverage colour
            // shows only as a share of the edge pixels.
            pixels[size_t(y) * size_t(width) + size_t(x)] = level ? ramp[level] : 0;
        }
    m_glyphs[index] = m_opaque ? MakeRectSprite(pixels.data(), width, height, 0)
                               : ConvertBitmapToSprite16(pixels.data(), width, height);
}

void CFont::BuildAllGlyphs()
{
    // Glyphs already present are skipped, so a repeated call only fills gaps.
    for (int character = kFontFirstCharacter + 1; character < 256; ++character)
        BuildGlyph(character);
}

bool CFont::HasGlyph(int character) const
{
    // The space counts as present even without a sprite.
    return (character & 0xFF) == ' ' || m_glyphs[FontGlyphIndex(character)] != nullptr;
}

void CFont::Load(const char* file)
{
    FILE* stream = GameFopen(file, "rb");
    if (!stream)
        FatalError("Cannot open font %s", file);
    Release();
    SetName(file);
    FontHeader header;
    bool ok = ReadHeader(stream, header);
    if (ok) {
        m_lineHeight = header.lineHeight;
        std::copy(std::begin(header.metrics), std::end(header.metrics), m_metrics);
        // The sprites follow the header back to back in index order, without offsets. After one
        // fails to read, the start of the next is unknown, so the loop ends.
        for (int i = 0; i < kFontGlyphCount && ok; ++i) {
            if (header.glyphWords[i] == 0)
                continue;
            TSprite* glyph = ReadSprite(stream);
            // A glyph must be a single sprite; a container is freed again and makes the whole file
            // count as damaged.
            ok = glyph && !IsSpriteContainer(glyph);
            if (ok)
                m_glyphs[i] = glyph;
            else
                FreeSprite(&glyph);
        }
    }
    std::fclose(stream);
    if (!ok) {
        // Drops the glyphs read before the failure, so no half-loaded font remains.
        Release();
        FatalError("Damaged font %s", file);
    }
}

bool CFont::Save(const char* file) const
{
    FILE* stream = GameFopen(file, "wb");
    if (!stream)
        return false;
    bool ok = WriteHeader(stream, MakeHeader(m_lineHeight, m_metrics, m_glyphs));
    // Load reads the sprites in this same index order and relies on the glyph words to know which
    // ones exist.
    for (int i = 0; i < kFontGlyphCount && ok; ++i)
        if (m_glyphs[i])
            ok = WriteSprite(stream, m_glyphs[i]);
    // fclose stands first so that the stream is closed even after a failed write; it also reports
    // errors from flushing the last buffer.
    ok = std::fclose(stream) == 0 && ok;
    return ok;
}

void CFont::CreateFromImageList(int32_t list, int count, const int32_t* codes, const int32_t* images,
                                const int32_t* origins, const int32_t* advances)
{
    char name[32];
    std::snprintf(name, sizeof name, "List Nr. %d", list);
    SetName(name);
    // Glyphs are added to those the font already has. Each image's data either becomes a glyph
    // owned by the font or is freed in the same round.
    for (int i = 0; i < count; ++i) {
        TImageIndexRecord record;
        void* data = nullptr;
        const int32_t length = g_ImageManager->ReadImage(images[i], &record, &data, list);
        // Images skipped below still count towards the line height, which never shrinks here.
        m_lineHeight = std::max(m_lineHeight, record.height);
        const int code = codes[i];
        // The order matters: the data is treated as a sprite only after its flags and contents
        // have passed.
        const bool sprite = (record.flags & kImageIsSprite) && !(record.flags & kImageIsSprite32) &&
                            CheckImageData(record.flags, data, length) &&
                            !IsSpriteContainer(static_cast<TSprite*>(data));
        if (code < kFontFirstCharacter + 1 || code > 255 || !sprite) {
            MemFree(data);
            continue;
        }
        auto* glyph = static_cast<TSprite*>(data);
        SpriteToAbsolute(glyph);
        ApplyGammaTableToSprite(glyph);
        const int index = code - kFontFirstCharacter;
        // When a code occurs twice, or the font already had the glyph, the later image wins.
        if (m_glyphs[index]) {
            ReleaseSpriteTexture(m_glyphs[index], 1);
            FreeSprite(&m_glyphs[index]);
        }
        m_glyphs[index] = glyph;
        GLYPHMETRICS& metrics = m_metrics[index];
        metrics.gmBlackBoxX = UINT(record.width);
        metrics.gmBlackBoxY = UINT(record.height);
        metrics.gmptGlyphOrigin.x = origins ? origins[2 * i] : 0;
        metrics.gmptGlyphOrigin.y = origins ? origins[2 * i + 1] : 0;
        // Without given advances a glyph moves the pen by its width plus one pixel: 9 gives 10.
        metrics.gmCellIncX = SHORT(advances ? advances[2 * i] : record.width + 1);
        metrics.gmCellIncY = SHORT(advances ? advances[2 * i + 1] : 0);
    }
}

bool CFont::ExportSheet(const char* base) const
{
    bool present[kFontGlyphCount];
    for (int i = 0; i < kFontGlyphCount; ++i)
        present[i] = m_glyphs[i] != nullptr;
    const SheetLayout layout = LayOutSheet(present, m_metrics, m_lineHeight);
    std::vector<uint8_t> sheet(size_t(kSheetWidth) * size_t(layout.height) * 3, 0);
    for (int i = 0; i < kFontGlyphCount; ++i) {
        if (!present[i])
            continue;
        const TSprite* glyph = m_glyphs[i];
        // Starts out clear, so pixels the sprite does not cover stay 0 and are skipped below.
        std::vector<uint16_t> pixels(size_t(glyph->width) * size_t(glyph->height), 0);
        BlitSprite16(pixels.data(), glyph, glyph->width, glyph->height, 0, 0, 0);
        for (int row = 0; row < glyph->height; ++row)
            for (int column = 0; column < glyph->width; ++column) {
                const uint16_t pixel = pixels[size_t(row) * size_t(glyph->width) + size_t(column)];
                const int x = layout.placeX[i] + column;
                const int y = layout.placeY[i] + row;
                if (!pixel || x >= kSheetWidth || y >= layout.height)
                    continue;
                uint8_t* bgr = &sheet[(size_t(y) * kSheetWidth + size_t(x)) * 3];
                // The cast keeps eight bits, so only the five blue bits survive, times 8, as a
                // grey: 0xFFFF gives 248. The glyph's colour is not exported.
                bgr[0] = bgr[1] = bgr[2] = uint8_t((pixel & 0xFF) * 8);
            }
    }
    const std::string tga = std::string(base) + ".TGA";
    if (!WriteTarga(sheet.data(), kSheetWidth, layout.height, tga.c_str()))
        return false;
    const std::string dat = std::string(base) + ".DAT";
    FILE* stream = GameFopen(dat.c_str(), "wb");
    if (!stream)
        return false;
    const bool ok = WriteHeader(stream, MakeHeader(m_lineHeight, m_metrics, m_glyphs));
    return std::fclose(stream) == 0 && ok;
}

bool CFont::ImportSheet(const char* sheet, const char* metrics)
{
    // Both files are read before anything is replaced, so a failure leaves the font as it was.
    FILE* stream = GameFopen(metrics, "rb");
    if (!stream)
        return false;
    FontHeader header;
    const bool read = ReadHeader(stream, header);
    std::fclose(stream);
    if (!read)
        return false;
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (!LoadTarga(&pixels, &width, &height, sheet))
        return false;

    FreeGlyphs();
    m_lineHeight = header.lineHeight;
    std::copy(std::begin(header.metrics), std::end(header.metrics), m_metrics);
    bool present[kFontGlyphCount];
    for (int i = 0; i < kFontGlyphCount; ++i)
        present[i] = header.glyphWords[i] != 0;
    // Uses the imported metrics and line height, which give the same places as at export; edited
    // metrics would move them.
    const SheetLayout layout = LayOutSheet(present, m_metrics, m_lineHeight);
    for (int i = 0; i < kFontGlyphCount; ++i) {
        // The block cut out is as wide as the advance, not the box, so it takes in the spacing
        // beside the glyph.
        const int w = m_metrics[i].gmCellIncX;
        const int h = int(m_metrics[i].gmBlackBoxY);
        if (!present[i] || w <= 0 || h <= 0)
            continue;
        std::vector<uint16_t> block(size_t(w) * size_t(h), 0);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                const int x = layout.placeX[i] + column;
                const int y = layout.placeY[i] + row;
                // Parts beyond a smaller sheet stay 0, which is clear.
                if (x >= width || y >= height)
                    continue;
                const uint8_t* bgr = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
                // Packs blue, green, red bytes as 5-6-5 whatever g_EffectIs565 says. An exported
                // 248 comes back as 31, 62, 31, or 0xFFDF.
                block[size_t(row) * size_t(w) + size_t(column)] =
                    uint16_t((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | (bgr[0] >> 3));
            }
        m_glyphs[i] = ConvertBitmapToSprite16(block.data(), w, h);
    }
    MemFree(pixels);
    // The metrics have just been replaced, so the cache returns to the fill that Reset gives it.
    std::memset(m_advanceCache, 0xFF, sizeof m_advanceCache);
    return true;
}

void CFont::MarkMissing(int character)
{
    if ((character & 0xFF) == ' ')
        return;
    const int index = FontGlyphIndex(character);
    if (!m_glyphs[index])
        m_missing[index] = 1;
}

bool CFont::WriteMissingCharsLog(const char* file) const
{
    // With nothing missing this succeeds without creating or touching the file.
    if (std::none_of(std::begin(m_missing), std::end(m_missing), [](uint8_t m) { return m != 0; }))
        return true;
    FILE* stream = GameFopen(file, "wt");
    if (!stream)
        return false;
    std::fprintf(stream, "Missing characters for <%s> font\n\n", m_name ? m_name : "unknown");
    for (int i = 0; i < kFontGlyphCount; ++i) {
        if (!m_missing[i])
            continue;
        // MarkMissing never records the space, so a mark at index 0 comes from other codes that
        // FontGlyphIndex puts there; they share one line, as the code itself is not kept.
        if (i == 0)
            std::fprintf(stream, "Characters < 32 encountered!\n");
        else
            std::fprintf(stream, "Ascii %d\t[ %c ]\n", i + kFontFirstCharacter, i + kFontFirstCharacter);
    }
    return std::fclose(stream) == 0;
}
