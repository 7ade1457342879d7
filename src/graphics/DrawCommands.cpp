/*
 * Draws lines, rectangles and circles in 16-bit colour, either at once on the Vorsked surface or a
 * plain buffer, or later from the queue in g_DrawCommandList. The Queue functions break their
 * shapes into line commands; DrawAll then draws them on the surface, or SubmitAsSprite paints them
 * into one picture for the renderer, and both empty the queue. Lines are normally cut by ClipLine
 * before WalkLine visits their points, while circles are tested point by point. The conversions
 * between world and map coordinates are here too.
 */
#include "graphics/DrawCommands.h"

#include "core/Memory.h"
#include "graphics/CubeRecord.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

CDrawCommandList g_DrawCommandList;

namespace {

constexpr int32_t kCommandGrowth = 64;
// Map y of world depth 0; map y gets smaller as the depth grows.
constexpr int32_t kMapOrigin = 0x10000;
// A clipped end point is moved at most once per outcode bit and end.
constexpr int kClipPasses = 8;

// Outcode bits of the two clippers.
struct OutcodeBits {
    // The values also set the order of cutting, as ClipLine takes the lowest set bit first.
    int beyondY, belowY, beyondX, belowX;
};
// The screen clipper cuts at the y edges first, the rectangle clipper at the x edges.
constexpr OutcodeBits kScreenBits{1, 2, 4, 8};
constexpr OutcodeBits kRectBits{4, 8, 1, 2};

// The edges themselves are inside: with right = 639, x = 639 gives no bit and x = 640 gives
// beyondX.
int Outcode(int x, int y, int left, int right, int top, int bottom, const OutcodeBits& bits)
{
    int code = 0;
    if (y > bottom)
        code |= bits.beyondY;
    else if (y < top)
        code |= bits.belowY;
    if (x > right)
        code |= bits.beyondX;
    else if (x < left)
        code |= bits.belowX;
    return code;
}

// Products in 64 bits: map-plane coordinates pass 65,536.
int MoveAlong(int from, int64_t delta, int64_t towards, int64_t over)
{
    return int(from + delta * towards / over);
}

// Cohen-Sutherland clipping: an end outside is moved along the line to one edge at a time until
// both ends are inside or share an outside. On a 640 x 480 screen the line (-10, 0) to (30, 20)
// has its first end moved to x = 0, y = 0 + 20 * 10 / 40 = 5. The ends are changed in place,
// possibly even when the result is 0.
int ClipLine(int& x1, int& y1, int& x2, int& y2, int left, int right, int top, int bottom, const OutcodeBits& bits)
{
    // Taken from the given ends and kept for all passes, so rounding a moved end does not change
    // the slope.
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    int code1 = Outcode(x1, y1, left, right, top, bottom, bits);
    int code2 = Outcode(x2, y2, left, right, top, bottom, bits);
    for (int pass = 0; pass < kClipPasses; ++pass) {
        // Both ends lie beyond the same edge, so no part of the line is inside.
        if (code1 & code2)
            return 0;
        if (!code1 && !code2)
            return 1;
        // The first end is brought inside before the second is touched.
        const bool first = code1 != 0;
        int& x = first ? x1 : x2;
        int& y = first ? y1 : y2;
        int& code = first ? code1 : code2;
        // The bits are taken in the order of their values.
        for (int bit = 1; bit <= 8; bit <<= 1) {
            if (!(code & bit))
                continue;
            if (bit == bits.beyondY || bit == bits.belowY) {
                const int edge = bit == bits.beyondY ? bottom : top;
                // Guards the division by dy in MoveAlong.
                if (dy == 0)
                    return 0;
                x = MoveAlong(x, dx, int64_t(edge) - y, dy);
                y = edge;
            } else {
                const int edge = bit == bits.beyondX ? right : left;
                if (dx == 0)
                    return 0;
                y = MoveAlong(y, dy, int64_t(edge) - x, dx);
                x = edge;
            }
            // One edge per pass: the move changes the other coordinate too, so the remaining bits
            // must be worked out again.
            break;
        }
        code = Outcode(x, y, left, right, top, bottom, bits);
    }
    // Out of passes: the line counts only if both ends are inside by now.
    return !(code1 | code2);
}

int ClipLineToSize(int& x1, int& y1, int& x2, int& y2, int width, int height)
{
    return ClipLine(x1, y1, x2, y2, 0, width - 1, 0, height - 1, kScreenBits);
}

// Bresenham along the longer axis, in increasing order of it.
template <class Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot&& plot)
{
    // For a steep line x and y trade places, so the loop can always step along x; plot gets them
    // swapped back.
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    // Sorting the ends makes a line cover the same pixels whichever end is given first.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int major = x2 - x1;
    const int minor = std::abs(y2 - y1);
    const int step = y2 >= y1 ? 1 : -1;
    // The sign of the error tells when to step sideways. From (0, 0) to (4, 2) it starts at 2 * 2
    // - 4 = 0 and then alternates between 4 and 0, giving y = 0, 0, 1, 1, 2. Both ends are
    // plotted, and a line of no length gives one point.
    int error = 2 * minor - major;
    int y = y1;
    for (int x = x1; x <= x2; ++x) {
        if (steep)
            plot(y, x);
        else
            plot(x, y);
        if (error > 0) {
            y += step;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
    }
}

// Bresenham's circle, eight points at a time.
template <class Plot>
void WalkCircle(int x, int y, int radius, Plot&& plot)
{
    // Only one eighth of the circle is worked out; the rest are its mirror images. Some points
    // come up twice, as at i = 0, so plot must bear repeats.
    auto plotEight = [&](int i, int r) {
        plot(x + i, y + r);
        plot(x - i, y + r);
        plot(x + r, y + i);
        plot(x - r, y + i);
        plot(x + i, y - r);
        plot(x - i, y - r);
        plot(x + r, y - i);
        plot(x - r, y - i);
    };
    int i = 0;
    int r = radius;
    // For radius 3, d starts at -3 and the points (0, 3), (1, 3) and (2, 2) follow, the last from
    // the check after the loop.
    int d = 3 - 2 * radius;
    while (i < r) {
        plotEight(i, r);
        if (d < 0) {
            d += 4 * i + 6;
        } else {
            d += 4 * (i - r) + 10;
            --r;
        }
        ++i;
    }
    // The loop ends before the diagonal, so a point exactly on it is still due.
    if (i == r)
        plotEight(i, r);
}

void PlotSurface(VorskedSurface* surface, int x, int y, uint16_t colour)
{
    // A point for which the surface gives no address is skipped.
    if (uint16_t* pixel = surface->PixelAddress(x, y))
        *pixel = colour;
}

void QueueLine(int x1, int y1, int x2, int y2, int32_t colour)
{
    // The order DrawAll and SubmitAsSprite read back: two ends, then the colour in the fifth
    // value.
    const int32_t values[5] = {x1, y1, x2, y2, colour};
    g_DrawCommandList.Add(kDrawLine, values);
}

// The footprint's four corners, from the front-left one round.
void QueueCubeBase(const TCubeRecord& cube, int32_t x, int32_t y, int32_t colour)
{
    // The far edge is shifted by half the width both right and up: a width of 64 moves it by (32,
    // -32).
    const int32_t r = cube.width / 2;
    const int32_t fx = x + cube.offsetX;
    const int32_t fy = y + cube.offsetY;
    QueueQuad(fx, fy, fx + cube.length, fy, fx + cube.length + r, fy - r, fx + r, fy - r, colour);
}

} // namespace

// World y is the height and z the depth; on the map the height moves to z. World (100, 20, 50)
// becomes x = 100 + 25 = 125, y = 65536 - 25 = 65511, z = 20.
void WorldToMap(int32_t& x, int32_t& y, int32_t& z)
{
    const int32_t height = y;
    const int32_t half = z / 2;
    y = int32_t(kMapOrigin - int64_t(half));
    x = int32_t(int64_t(x) + half);
    z = height;
}

// Undoes WorldToMap: (125, 65511, 20) gives depth 2 * 25 = 50, x = 100 and height 20. An odd depth
// does not survive the round trip, since halving drops its last unit: 51 comes back as 50.
void MapToWorld(int32_t& x, int32_t& y, int32_t& z)
{
    const int32_t height = z;
    const int32_t depth = int32_t(2 * (kMapOrigin - int64_t(y)));
    x = int32_t(int64_t(x) - depth / 2);
    z = depth;
    y = height;
}

void MapToWorldPosition(int32_t x, int32_t y, int32_t height, float position[3])
{
    // Converted in place: afterwards `y` holds the height and `height` the depth.
    MapToWorld(x, y, height);
    position[0] = float(x);
    position[1] = float(y);
    position[2] = float(height);
}

CDrawCommandList::~CDrawCommandList()
{
    MemFree(m_entries);
    FreeSprite(&m_layer);
}

void CDrawCommandList::Add(int32_t kind, const int32_t values[5])
{
    // The array only grows; drawing resets the count and keeps the memory for the next commands.
    if (m_count == m_capacity) {
        m_capacity += kCommandGrowth;
        m_entries = static_cast<TDrawCommand*>(MEM_REALLOC(m_entries, size_t(m_capacity) * sizeof(TDrawCommand)));
    }
    TDrawCommand& command = m_entries[m_count++];
    command.kind = kind;
    for (int i = 0; i < 5; ++i)
        command.values[i] = values[i];
}

void CDrawCommandList::DrawAll()
{
    for (int32_t i = 0; i < m_count; ++i) {
        const int32_t* v = m_entries[i].values;
        const auto colour = uint16_t(v[4]);
        switch (m_entries[i].kind) {
        case kDrawLine:
            DrawLineClipped(v[0], v[1], v[2], v[3], colour);
            break;
        case kDrawRect:
            DrawRectClipped(v[0], v[1], v[2], v[3], colour);
            break;
        case kDrawCircle:
            // A circle is centre and radius, so its colour is the fourth value, not the fifth.
            DrawCircle(v[0], v[1], v[2], uint16_t(v[3]));
            break;
        default:
            break;
        }
    }
    m_count = 0;
}

void CDrawCommandList::FreeSpriteLayer()
{
    if (!m_layer)
        return;
    // Needs the sprite, so it comes before the sprite is freed.
    ReleaseSpriteTexture(m_layer, 1);
    FreeSprite(&m_layer);
}

void CDrawCommandList::SubmitAsSprite(VorskedRenderer* renderer, int32_t depth)
{
    // The layer of the previous call is freed only now, so its sprite stays alive after being
    // handed to the renderer.
    FreeSpriteLayer();
    const int width = g_ScreenWidth;
    const int height = g_ScreenHeight;
    if (!renderer || m_count == 0 || width <= 0 || height <= 0) {
        m_count = 0;
        return;
    }
    m_layerPixels.assign(size_t(width) * size_t(height), 0);
    uint16_t* pixels = m_layerPixels.data();
    // The rows drawn on, so the picture holds only those.
    int top = height;
    // Starts as an empty range: if no point lands on the screen, bottom stays below top and no
    // sprite is made.
    int bottom = -1;
    // Every point passes here, which keeps circles that are partly off the screen from writing
    // outside the picture.
    auto plot = [&](int x, int y, uint16_t colour) {
        if (x < 0 || x >= width || y < 0 || y >= height)
            return;
        pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };
    auto line = [&](int x1, int y1, int x2, int y2, uint16_t colour) {
        if (ClipLineToSize(x1, y1, x2, y2, width, height))
            WalkLine(x1, y1, x2, y2, [&](int x, int y) { plot(x, y, colour); });
    };
    for (int32_t i = 0; i < m_count; ++i) {
        const int32_t* v = m_entries[i].values;
        const int32_t kind = m_entries[i].kind;
        const int32_t given = kind == kDrawCircle ? v[3] : v[4];
        // A pixel of 0 means not drawn on, so a colour whose low 16 bits are 0 is drawn as 1 to
        // stay visible.
        const uint16_t colour = uint16_t(given) ? uint16_t(given) : uint16_t(1);
        switch (kind) {
        case kDrawLine:
            line(v[0], v[1], v[2], v[3], colour);
            break;
        case kDrawRect:
            line(v[0], v[1], v[0], v[3], colour);
            line(v[0], v[1], v[2], v[1], colour);
            line(v[0], v[3], v[2], v[3], colour);
            line(v[2], v[1], v[2], v[3], colour);
            break;
        case kDrawCircle:
            // As DrawCircle: nothing for a circle wholly off the screen.
            if (v[2] > 0 && int64_t(v[0]) + v[2] >= 0 && int64_t(v[0]) - v[2] < width &&
                int64_t(v[1]) + v[2] >= 0 && int64_t(v[1]) - v[2] < height)
                WalkCircle(v[0], v[1], v[2], [&](int x, int y) { plot(x, y, colour); });
            break;
        default:
            break;
        }
    }
    m_count = 0;
    if (bottom < top)
        return;
    // Only the touched rows are converted, and the sprite is placed at the first of them: rows 100
    // to 119 make a picture 20 high drawn at y = 100.
    m_layer = ConvertBitmapToSprite16(pixels + size_t(top) * size_t(width), width, bottom - top + 1);
    if (m_layer)
        renderer->DrawSprite(m_layer, 0, top, depth, 0, 0, 0, 0);
}

int ClipLineToScreen(int& x1, int& y1, int& x2, int& y2)
{
    return ClipLineToSize(x1, y1, x2, y2, g_ScreenWidth, g_ScreenHeight);
}

// `right` and `bottom` are the last coordinates inside, not a width and height.
int ClipLineToRect(int& x1, int& y1, int& x2, int& y2, int left, int right, int top, int bottom)
{
    return ClipLine(x1, y1, x2, y2, left, right, top, bottom, kRectBits);
}

// Does no clipping of its own and visits every point of the line, so very long lines should be
// clipped first, as DrawLineClipped does.
void DrawSurfaceLine(int x1, int y1, int x2, int y2, uint16_t colour)
{
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface)
        return;
    surface->Lock();
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { PlotSurface(surface, x, y, colour); });
    surface->Unlock();
}

void DrawLineClipped(int x1, int y1, int x2, int y2, uint16_t colour)
{
    if (ClipLineToScreen(x1, y1, x2, y2))
        DrawSurfaceLine(x1, y1, x2, y2, colour);
}

// Each side is clipped by itself, so a rectangle partly off the screen keeps its visible sides;
// the corners may come in any order.
void DrawRectClipped(int x1, int y1, int x2, int y2, uint16_t colour)
{
    DrawLineClipped(x1, y1, x1, y2, colour);
    DrawLineClipped(x1, y1, x2, y1, colour);
    DrawLineClipped(x1, y2, x2, y2, colour);
    DrawLineClipped(x2, y1, x2, y2, colour);
}

void DrawCircle(int x, int y, int radius, uint16_t colour)
{
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface || radius <= 0)
        return;
    const int width = g_ScreenWidth;
    const int height = g_ScreenHeight;
    // A circle wholly off the screen is dropped before the surface is locked.
    if (x + radius < 0 || x - radius >= width || y + radius < 0 || y - radius >= height)
        return;
    surface->Lock();
    WalkCircle(x, y, radius, [&](int px, int py) {
        if (px >= 0 && px < width && py >= 0 && py < height)
            PlotSurface(surface, px, py, colour);
    });
    surface->Unlock();
}

// `pitch` counts pixels, not bytes, as it indexes 16-bit values. It may exceed `width`, which only
// sets the clipping.
void DrawLine16(int x1, int y1, int x2, int y2, uint16_t colour, uint16_t* buffer, int width, int height, int pitch)
{
    if (!buffer || !ClipLineToSize(x1, y1, x2, y2, width, height))
        return;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { buffer[size_t(y) * size_t(pitch) + size_t(x)] = colour; });
}

// Without the library's entry point nothing is drawn.
void DrawGlowLineClipped(int x1, int y1, int x2, int y2, int32_t colour)
{
    // The library draws the glow on its own screen surface.
    if (ClipLineToScreen(x1, y1, x2, y2) && DllVorskedGlowDrawLine)
        DllVorskedGlowDrawLine(x1, y1, x2, y2, colour, 0, 2, 0);
}

void DrawIsoBox(const TIsoBox& box, int x, int y, uint16_t colour)
{
    const int bx = x + box.offsetX;
    const int by = y + box.offsetY;
    const int w = box.width;
    const int h = box.height;
    const int d = box.depth;
    // The front face, from its lower left corner round; the back face is the same shifted by d / 2
    // right and up. With bx = 100, by = 200, w = 40, h = 30 and d = 20 the front runs from (100,
    // 200) to (140, 170), and the back starts at (110, 190).
    const int fx[4] = {bx, bx + w, bx + w, bx};
    const int fy[4] = {by, by, by - h, by - h};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        DrawLineClipped(fx[i], fy[i], fx[j], fy[j], colour);
        DrawLineClipped(fx[i] + d / 2, fy[i] - d / 2, fx[j] + d / 2, fy[j] - d / 2, colour);
        // Joins each front corner to its back corner.
        DrawLineClipped(fx[i], fy[i], fx[i] + d / 2, fy[i] - d / 2, colour);
    }
    // The marks below are queued only when flag 1 is set and flag 2 is not. Unlike the box above,
    // they appear only once the queue is drawn.
    if (!(box.flags & 1) || (box.flags & 2))
        return;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        QueueLine(fx[i], fy[i], fx[j], fy[j], colour);
    }
    constexpr int32_t kMarkColour = 31;
    switch (box.direction) {
    case 0: {
        // The middle of the right side face: (145, 180) for the box traced above, with the mark
        // running 20 to the right.
        const int mx = bx + w + d / 4;
        const int my = by - h / 2 - d / 4;
        QueueLine(mx, my, mx + 20, my, kMarkColour);
        break;
    }
    case 1: {
        const int mx = bx + w / 2 + d / 4;
        QueueLine(mx, by - h - d / 4, mx, by - h / 2 - d / 4 - 20, kMarkColour);
        break;
    }
    case 2:
        // From the middle of the box to the middle of its front face: (125, 180) to (120, 185) for
        // the same box.
        QueueLine(bx + w / 2 + d / 4, by - h / 2 - d / 4, bx + w / 2, by - h / 2, kMarkColour);
        break;
    default:
        break;
    }
    // An outline of the base moved by `level`. It is added to screen y, so a negative level lies
    // above the base.
    const int level = box.level;
    const int32_t dim = colour >> 1;
    QueueLine(bx, by + level, bx + w, by + level, dim);
    QueueLine(bx, by + level, bx + d / 2, by + level - d / 2, dim);
    QueueLine(bx + w, by + level, bx + w + d / 2, by + level - d / 2, dim);
    QueueLine(bx + d / 2, by + level - d / 2, bx + w + d / 2, by + level - d / 2, dim);
}

// The corners must come in order round the shape; the last line closes it back to the first.
void QueueQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int32_t colour)
{
    QueueLine(x1, y1, x2, y2, colour);
    QueueLine(x2, y2, x3, y3, colour);
    QueueLine(x3, y3, x4, y4, colour);
    QueueLine(x4, y4, x1, y1, colour);
}

void QueueSpriteBox(const TImageRecord& image, int32_t x, int32_t y, int32_t originX, int32_t originY, int32_t colour)
{
    // The origin is the picture position shown at the screen's corner; taking it off gives the
    // screen coordinates the queue expects.
    const int32_t sx = x - originX;
    const int32_t sy = y - originY;
    const int32_t left = sx + image.box[0];
    const int32_t top = sy + image.box[1];
    const int32_t right = sx + image.box[2];
    const int32_t bottom = sy + image.box[3];
    QueueQuad(left, top, right, top, right, bottom, left, bottom, colour);
}

void QueueCubeBases(const TCubeRecord& first, int32_t firstX, int32_t firstY, const TCubeRecord& second,
                    int32_t secondX, int32_t secondY, int32_t originX, int32_t originY, int32_t colour)
{
    // Both footprints use the same origin and colour, so their overlap on screen can be compared
    // directly.
    QueueCubeBase(first, firstX - originX, firstY - originY, colour);
    QueueCubeBase(second, secondX - originX, secondY - originY, colour);
}
