/*
 * Draws and measures multi-line text with font switches, variable references and picture
 * references, and renders it into sprites. Text is formatted into a fixed buffer, PrepareText
 * capitalises it and expands variables on request, and WalkSegments cuts the result into pieces
 * for a callback that draws or measures them. Pictures requested while drawing are noted in
 * g_frameImages and stay held until ReleaseFrameImages, which therefore has to run after the frame
 * has finished with them.
 */
#include "graphics/ScreenText.h"

#include "core/GlobalVars.h"
#include "core/Memory.h"
#include "graphics/Font.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The depth for ScreenPrintf and CenteredPrintf, which take none from the caller.
constexpr int kScreenDepth = -32000;
constexpr int kImageGap = 6;

// Releasing a picture needs both the slot RequestImage returned and its list, so they are kept
// together.
struct FrameImage {
    int32_t slot;
    int32_t list;
};
std::vector<FrameImage> g_frameImages;
// Counts the entries in use. The vector may be longer, because a sweep keeps its storage for the
// next frame.
int g_frameImagesUsed = 0;

// A picture in front of a line's text.
struct LineImage {
    bool present = false;
    int width = 0;
    int height = 0;
    const TSprite* sprite = nullptr;
};

// Raises ASCII letters that follow a space. The first letter and one after a line feed stay as
// they are: "new game" becomes "new Game".
void Capitalise(char* text)
{
    for (char* p = text; *p; ++p)
        if (p > text && p[-1] == ' ' && *p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
}

// 'first','second' at p: the end of the reference, or null when malformed.
const char* ParseQuotedPair(const char* p, std::string& first, std::string& second)
{
    // Reads one quoted part and returns the position after its closing quote. There is no escape,
    // so a part cannot contain a quote, but it may be empty.
    auto quoted = [](const char* at, std::string& out) -> const char* {
        if (*at != '\'')
            return nullptr;
        const char* close = std::strchr(at + 1, '\'');
        if (!close)
            return nullptr;
        out.assign(at + 1, close);
        return close + 1;
    };
    p = quoted(p, first);
    if (!p || *p != ',')
        return nullptr;
    return quoted(p + 1, second);
}

// Copies `text` into `out` (`size` bytes, cut) with each variable
// reference replaced by its value. At a bad reference it stops, cutting the
// text there or copying the rest unchanged; false then.
bool Expand(const char* text, char* out, int size, bool cutAtFailure)
{
    int used = 0;
    auto put = [&](const char* from, size_t count) {
        // Leaves one byte for the terminator, so size must be at least 1. Text that does not fit
        // is dropped without making the result false.
        const size_t room = size_t(size - 1 - used);
        count = std::min(count, room);
        std::memcpy(out + used, from, count);
        used += int(count);
    };
    bool ok = true;
    const char* p = text;
    while (*p) {
        if (*p != kVariableMarker) {
            put(p++, 1);
            continue;
        }
        std::string category;
        std::string name;
        const char* after = ParseQuotedPair(p + 1, category, name);
        int32_t value = 0;
        if (!after || !g_GlobalVars.GetValue(name.c_str(), category.c_str(), &value)) {
            ok = false;
            if (!cutAtFailure)
                put(p, std::strlen(p));
            break;
        }
        char digits[16];
        const int length = std::snprintf(digits, sizeof digits, "%d", value);
        put(digits, size_t(length));
        // Scanning goes on after the reference in the source, so an inserted value is not expanded
        // again.
        p = after;
    }
    out[used] = 0;
    return ok;
}

// A formatted, capitalised copy; variables expanded (cut at a bad one) when
// asked. False when a reference was bad.
bool PrepareText(const char* text, char* out, bool expand)
{
    char copy[kScreenTextBufferSize];
    std::snprintf(copy, sizeof copy, "%s", text);
    Capitalise(copy);
    if (!expand) {
        // The whole array is copied, so `out` must have room for kScreenTextBufferSize bytes.
        std::memcpy(out, copy, sizeof copy);
        return true;
    }
    return Expand(copy, out, kScreenTextBufferSize, true);
}

bool ValidImage(int32_t image, int32_t list)
{
    return g_ImageManager && list >= 0 && list < g_ImageManager->ListCount() && image >= 0 &&
           image < g_ImageManager->GetImageCount(list);
}

// A picture held until the frame's sweep.
LineImage HoldFrameImage(int32_t image, int32_t list)
{
    const int32_t slot = g_ImageManager->RequestImage(image, list);
    // Overwrites an entry left from an earlier frame before the vector grows. The slot is noted
    // before the record is looked up, so the sweep releases it even when there is no record.
    if (g_frameImagesUsed < int(g_frameImages.size()))
        g_frameImages[size_t(g_frameImagesUsed)] = {slot, list};
    else
        g_frameImages.push_back({slot, list});
    ++g_frameImagesUsed;
    LineImage line;
    const TImageRecord* record = g_ImageManager->GetImage(slot, list);
    if (!record)
        return line;
    line.present = true;
    line.width = record->width;
    line.height = record->height;
    // A picture in another format leaves `sprite` null: its size still shapes the line, but
    // DrawCentred draws nothing for it.
    if ((record->flags & kImageIsSprite) && !(record->flags & kImageIsSprite32))
        line.sprite = record->Sprite();
    return line;
}

// Asks for the size alone and requests no slot, so measuring leaves nothing for the sweep to
// release.
LineImage MeasuredImage(int32_t image, int32_t list)
{
    LineImage line;
    line.present = true;
    g_ImageManager->GetImageSize(image, list, &line.width, &line.height);
    return line;
}

// Kept leaves picture references in the text as plain characters, Held requests the pictures for
// drawing, and Measured looks up their sizes.
enum class Images { Kept, Held, Measured };

// Walks a prepared text segment by segment: `segment`(font, start, end,
// line y, picture) for each piece of a line between line feeds and font
// switches, y relative to the text's top. Returns the height: the line
// steps, the last line's included when it holds anything. `stopped` is set
// when a bad picture reference ended the text.
template <class Segment>
int WalkSegments(char* text, int initialStep, Images images, Segment&& segment, bool* stopped = nullptr)
{
    int fontIndex = 0;
    CFont* font = ScreenFont(0);
    // The current line's step, where 0 means the current font's line height + 1. With a start of
    // 17, a switch to a font 20 high raises it to 21.
    int pending = initialStep;
    int y = 0;
    bool lineUsed = false;
    LineImage image;
    char* start = text;
    char* p = text;
    auto stepOf = [&] { return pending ? pending : (font ? font->LineHeight() + 1 : 0); };
    auto flush = [&](char* end) {
        // An empty piece is passed on when a picture waits for it. Clearing the picture afterwards
        // keeps it from being drawn again with the next piece.
        if ((end > start || image.present) && font)
            segment(font, start, end, y, image);
        image = LineImage{};
    };
    if (stopped)
        *stopped = false;
    for (;;) {
        const char c = *p;
        if (c == 0) {
            flush(p);
            break;
        }
        // The piece is flushed before y moves, so it gets its own line's position. Resetting the
        // step confines initialStep to the first line.
        if (c == '\n') {
            flush(p);
            y += stepOf();
            pending = 0;
            lineUsed = false;
            start = ++p;
            continue;
        }
        lineUsed = true;
        if (c == '\r') {
            flush(p);
            // A carriage return at the very end has no font byte; stepping over it alone lets the
            // next pass find the terminator.
            if (!p[1]) {
                start = ++p;
                continue;
            }
            // The byte holds the font number plus one, since a zero byte would end the text: 22
            // selects font 21.
            const int next = static_cast<unsigned char>(p[1]) - 1;
            if (next != fontIndex) {
                fontIndex = next;
                font = ScreenFont(next);
                pending = std::max(pending, font ? font->LineHeight() + 1 : 0);
            }
            p += 2;
            start = p;
            continue;
        }
        if (c == kImageMarker && images != Images::Kept) {
            std::string first;
            std::string second;
            const char* after = ParseQuotedPair(p + 1, first, second);
            const int32_t index = after ? std::atoi(first.c_str()) : 0;
            const int32_t list = after ? std::atoi(second.c_str()) : 0;
            // A bad reference becomes the end of the text. The next pass finds the terminator,
            // flushes what stood before it and leaves the loop.
            if (!after || !ValidImage(index, list)) {
                *p = 0;
                if (stopped)
                    *stopped = true;
                continue;
            }
            image = images == Images::Held ? HoldFrameImage(index, list) : MeasuredImage(index, list);
            // Makes the line tall enough for the picture: a step of 17 with a picture 32 high
            // becomes 33.
            pending = std::max(stepOf(), image.height + 1);
            // Cuts the reference out of the buffer so that the piece stays in one run. The ranges
            // overlap, hence memmove, and the + 1 brings the terminator along. p stays put to
            // examine the character that moved in.
            std::memmove(p, after, std::strlen(after) + 1);
            continue;
        }
        ++p;
    }
    // "ab" and "ab\n" both measure one step, because the line after a final line feed holds
    // nothing.
    if (lineUsed)
        y += stepOf();
    return y;
}

// The first line's width of a segment at `maxWidth`.
int SegmentWidth(CFont* font, const char* start, const char* end, int maxWidth)
{
    if (start == end)
        return 0;
    const char* cursor = nullptr;
    return font->BreakLine(start, maxWidth, &cursor, end);
}

// Font 21 is used without a null test, so callers check ScreenFontsReady first.
int DefaultStep()
{
    return ScreenFont(kDefaultScreenFont)->LineHeight() + 1;
}

void DrawScreenText(int x, int y, int depth, const char* text)
{
    if (!ScreenFontsReady())
        return;
    char prepared[kScreenTextBufferSize];
    PrepareText(text, prepared, false);
    WalkSegments(prepared, 0, Images::Kept, [&](CFont* font, char* start, char* end, int lineY, const LineImage&) {
        font->DrawRange(x, y + lineY, depth, 0, start, end);
    });
}

void DrawCentred(int x, int y, int depth, int width, const char* text)
{
    if (!ScreenFontsReady())
        return;
    char prepared[kScreenTextBufferSize];
    // The result is ignored: after a bad variable reference, the text before it is still drawn.
    PrepareText(text, prepared, true);
    VorskedRenderer* renderer = g_VorskedRenderer;
    WalkSegments(prepared, DefaultStep(), Images::Held,
                 [&](CFont* font, char* start, char* end, int lineY, const LineImage& image) {
                     const int segment = SegmentWidth(font, start, end, g_ScreenWidth);
                     if (!image.present) {
                         font->DrawRange(x + width / 2 - segment / 2, y + lineY, depth - 1, 0, start, end);
                         return;
                     }
                     // Centres picture, gap and text as one block: in a width of 200, a 20 wide
                     // picture and 60 wide text start at 57, and the text at 83.
                     const int offset = width / 2 - (segment + image.width + kImageGap) / 2;
                     if (image.sprite && renderer)
                         renderer->DrawSprite(image.sprite, x + offset, y + lineY, depth, 0, 0, 0, 0);
                     // Lines up the middles of picture and text: beside a picture 32 high, a font
                     // 16 high starts 8 lower.
                     font->DrawRange(x + offset + image.width + kImageGap,
                                     y + lineY + image.height / 2 - font->LineHeight() / 2, depth - 1, 0, start, end);
                 });
}

// Width and height of a prepared text whose segments are measured at
// `maxWidth`; pictures add their width to their segment.
void MeasurePrepared(char* prepared, int initialStep, Images images, int maxWidth, int* width, int* height)
{
    int widest = 0;
    *height = WalkSegments(prepared, initialStep, images,
                           [&](CFont* font, char* start, char* end, int, const LineImage& image) {
                               widest = std::max(widest, SegmentWidth(font, start, end, maxWidth) + image.width);
                           });
    *width = widest;
}

// Draws each segment of a prepared text into a buffer, `place` giving x
// from the segment's width.
template <class Place>
void DrawIntoBuffer(char* prepared, int initialStep, uint16_t* buffer, int width, int height, Place&& place)
{
    WalkSegments(prepared, initialStep, Images::Kept,
                 [&](CFont* font, char* start, char* end, int lineY, const LineImage&) {
                     // The piece is not zero-terminated in the buffer, so it is copied. Passing it
                     // through "%s" keeps percent signs in the text from acting as formats.
                     const std::string piece(start, end);
                     const int x = place(SegmentWidth(font, start, end, width));
                     font->PrintfToSurface(buffer, width, height, 0, x, lineY, "%s", piece.c_str());
                 });
}

// The 0 in the attribute tells the compiler that the arguments arrive as a va_list, so it checks
// the format string alone.
__attribute__((format(printf, 4, 0))) void VScreenPrintfAt(int x, int y, int depth, const char* format,
                                                          va_list arguments)
{
    char text[kScreenTextBufferSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    DrawScreenText(x, y, depth, text);
}

__attribute__((format(printf, 5, 0))) void VCenteredPrintfAt(int x, int y, int depth, int width, const char* format,
                                                            va_list arguments)
{
    char text[kScreenTextBufferSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    DrawCentred(x, y, depth, width, text);
}

} // namespace

void ScreenPrintf(int x, int y, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VScreenPrintfAt(x, y, kScreenDepth, format, arguments);
    va_end(arguments);
}

void ScreenPrintfAt(int x, int y, int depth, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VScreenPrintfAt(x, y, depth, format, arguments);
    va_end(arguments);
}

void MeasureScreenText(int* width, int* height, const char* text)
{
    *width = 0;
    *height = 0;
    if (!ScreenFontsReady())
        return;
    // Prepared with the same settings as in DrawScreenText, so the size belongs to the text as
    // drawn there.
    char prepared[kScreenTextBufferSize];
    PrepareText(text, prepared, false);
    MeasurePrepared(prepared, 0, Images::Kept, g_ScreenWidth, width, height);
}

TSprite* MakeScreenTextSprite(const char* format, ...)
{
    char text[kScreenTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    int width = 0;
    int height = 0;
    MeasureScreenText(&width, &height, text);
    // Also covers fonts that are not ready, because measuring then gives 0 by 0.
    if (width <= 0 || height <= 0)
        return nullptr;
    char prepared[kScreenTextBufferSize];
    PrepareText(text, prepared, false);
    std::vector<uint16_t> buffer(size_t(width) * size_t(height), 0);
    DrawIntoBuffer(prepared, 0, buffer.data(), width, height, [](int) { return 0; });
    return CreateSprite16(buffer.data(), width, height);
}

void DrawCenteredText(int x, int y, int depth, int width, const char* text)
{
    DrawCentred(x, y, depth, width, text);
}

void CenteredPrintf(int x, int y, int width, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VCenteredPrintfAt(x, y, kScreenDepth, width, format, arguments);
    va_end(arguments);
}

void CenteredPrintfAt(int x, int y, int depth, int width, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    VCenteredPrintfAt(x, y, depth, width, format, arguments);
    va_end(arguments);
}

void MeasureTextSprite(int* width, int* height, int maxWidth, const char* text)
{
    *width = 0;
    *height = 0;
    if (!ScreenFontsReady())
        return;
    char prepared[kScreenTextBufferSize];
    // A bad variable reference leaves the size at 0 by 0, where DrawCentred would draw the part
    // before it.
    if (!PrepareText(text, prepared, true))
        return;
    MeasurePrepared(prepared, DefaultStep(), Images::Kept, maxWidth, width, height);
}

TSprite* MakeTextSprite(int width, const char* format, ...)
{
    char text[kScreenTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (width < 0)
        return nullptr;
    int measured = 0;
    int height = 0;
    char prepared[kScreenTextBufferSize];
    const bool ready = ScreenFontsReady();
    if (ready) {
        if (!PrepareText(text, prepared, true))
            return nullptr;
        // With Images::Kept the walk does not write to the buffer, so the same prepared text can
        // be drawn afterwards.
        MeasurePrepared(prepared, DefaultStep(), Images::Kept, width, &measured, &height);
    }
    // The spare row and column keep the buffer from being empty when width or height is 0. Drawing
    // still uses `width` as the row length.
    std::vector<uint16_t> buffer(size_t(height + 1) * size_t(width + 1), 0);
    if (ready)
        DrawIntoBuffer(prepared, DefaultStep(), buffer.data(), width, height,
                       [width](int segment) { return width / 2 - segment / 2; });
    return CreateSprite16(buffer.data(), width, height);
}

void MeasureTextBlock(const char* text, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (ScreenFontsReady()) {
        char prepared[kScreenTextBufferSize];
        bool stopped = false;
        if (PrepareText(text, prepared, true)) {
            int w = 0;
            int h = 0;
            int widest = 0;
            h = WalkSegments(
                prepared, DefaultStep(), Images::Measured,
                [&](CFont* font, char* start, char* end, int, const LineImage& image) {
                    widest = std::max(widest, SegmentWidth(font, start, end, g_ScreenWidth) + image.width);
                },
                &stopped);
            w = widest;
            // After a bad variable or picture reference the size stays 0, and the caller gets just
            // the 8 added to both sides below.
            if (!stopped) {
                *width = w;
                *height = h;
            }
        }
    }
    *width += 8;
    *height += 8;
}

void ExpandTextVariables(char* text, int size)
{
    if (!text || size <= 0)
        return;
    // A value can be longer than its reference, so expanding in place could overwrite text not yet
    // read.
    std::vector<char> expanded(static_cast<size_t>(size));
    // From a bad reference on, the rest is kept as written, as far as it fits.
    Expand(text, expanded.data(), size, false);
    std::memcpy(text, expanded.data(), std::strlen(expanded.data()) + 1);
}

void ReleaseFrameImages()
{
    for (int i = 0; i < g_frameImagesUsed; ++i) {
        FrameImage& image = g_frameImages[size_t(i)];
        if (image.slot != -1 && g_ImageManager)
            g_ImageManager->ReleaseImage(image.slot, image.list, 1);
        // Marks the entry as released, while its storage stays for the next frame.
        image.slot = -1;
    }
    g_frameImagesUsed = 0;
}

void FreeFrameImages()
{
    // Has to come before the clear, which discards the slots needed to release the pictures.
    ReleaseFrameImages();
    g_frameImages.clear();
    g_frameImages.shrink_to_fit();
}

int FrameImageCount()
{
    return g_frameImagesUsed;
}
