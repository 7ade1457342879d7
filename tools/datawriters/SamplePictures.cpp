/*
 * Paints small 16-bit pictures from rectangles, ellipses and per-pixel formulas, without image
 * files or random numbers. An object or figure starts as a zero-filled canvas and is painted back
 * to front; later shapes overwrite earlier ones, so the order of the fill calls is part of the
 * picture. Pixel writes go through one bounds-checked setter, which lets shapes hang over the
 * edge. Tiles instead ask a formula for the colour at x and y, and the shore, pond and mosaic
 * tiles reuse the plain floors' formulas to match them.
 */
#include "tools/datawriters/SamplePictures.h"

#include "graphics/Sprite.h"

#include <algorithm>
#include <cmath>

// Clamps each channel to 0..255, then drops its low bits: 240, 240, 230 becomes 30, 60, 28, packed
// as 0xF79C. Anything as dark as 7, 3, 7 or darker packs to 0, which is the transparent value, so
// dark paint must stay above that.
uint16_t Rgb565(int red, int green, int blue)
{
    return uint16_t((std::clamp(red, 0, 255) >> 3) << 11 | (std::clamp(green, 0, 255) >> 2) << 5
                    | std::clamp(blue, 0, 255) >> 3);
}

// The zero fill makes the whole canvas transparent, so whatever a drawing leaves unpainted stays
// see-through.
CPicture::CPicture(int width, int height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), 0)
{
}

// Drops writes outside the picture silently; the fills rely on this for their clipping. At has no
// such check, so its callers must keep to the range.
void CPicture::Set(int x, int y, uint16_t colour)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = colour;
}

void CPicture::FillRect(int x, int y, int width, int height, uint16_t colour)
{
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            Set(column, row, colour);
}

void CPicture::FillEllipse(int centreX, int centreY, int radiusX, int radiusY, uint16_t colour)
{
    // Both ends are included, so a radius of 14 spans 29 pixels. A zero radius divides zero by
    // zero on the axis, and the resulting NaN fails the test, so nothing is drawn.
    for (int row = -radiusY; row <= radiusY; ++row)
        for (int column = -radiusX; column <= radiusX; ++column)
            if (double(column * column) / (radiusX * radiusX) + double(row * row) / (radiusY * radiusY) <= 1.0)
                Set(centreX + column, centreY + row, colour);
}

TSprite* CPicture::ToSprite() const
{
    return CreateSprite16(m_pixels.data(), m_width, m_height);
}

// Samples without blending, so no new colours appear and transparent pixels keep hard edges. An
// odd last column or row is lost: a width of 5 gives 2, taken from columns 0 and 2.
CPicture CPicture::HalfSize() const
{
    CPicture half(std::max(m_width / 2, 1), std::max(m_height / 2, 1));
    for (int y = 0; y < half.m_height; ++y)
        for (int x = 0; x < half.m_width; ++x)
            half.Set(x, y, At(std::min(2 * x, m_width - 1), std::min(2 * y, m_height - 1)));
    return half;
}

// Skips 13, which has no tile: kinds 4 to 15 give systems 1 to 12, kind 16 gives 14 and kind 17
// gives 15.
int SampleShoreSystem(int kind)
{
    const int n = kind - kSampleShoreTileFirst;
    return n < 12 ? n + 1 : n + 2;
}

namespace {

// Whether a pixel of a shore tile shows sand: the sides of the shape within
// 14 pixels, its lone corners within 20 of the corner point.
bool IsSampleShoreSand(int system, int x, int y)
{
    // Both strips are 14 pixels wide: 0 to 13 on the north and west, 50 to 63 on the east and
    // south.
    const bool n = y < 14, e = x >= 50, s = y >= 50, w = x < 14;
    const auto near = [&](int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < 400; };
    switch (system) {
    case 1: return n;
    case 2: return n || e;
    case 3: return e;
    case 4: return e || s;
    case 5: return s;
    case 6: return s || w;
    case 7: return w;
    case 8: return w || n;
    case 9: return near(63, 0);
    case 10: return near(63, 63);
    case 11: return near(0, 63);
    case 12: return near(0, 0);
    case 14: return near(63, 0) || near(0, 63);
    case 15: return near(63, 63) || near(0, 0);
    default: return false;
    }
}

uint16_t SampleFloorPixel(int kind, int x, int y)
{
    switch (kind) {
    case 0: { // grass with darker tufts
        const bool tuft = (x * 7 + y * 13) % 23 == 0 || (x * 11 + y * 5) % 29 == 0;
        return tuft ? Rgb565(40, 110, 30) : Rgb565(70, 150, 55 + (x + y) % 16);
    }
    case 1: { // paving stones with mortar lines, rows offset by half a stone
        // Stones are 32 by 16 and the pattern repeats every 32 pixels both ways, which divides 64,
        // so neighbouring tiles join without a seam.
        const int shift = (y / 16) % 2 ? 16 : 0;
        const bool mortar = y % 16 == 0 || (x + shift) % 32 == 0;
        return mortar ? Rgb565(90, 85, 80) : Rgb565(150 + (x * 3 + y) % 20, 145, 140);
    }
    case 2: { // water with light wave crests
        // The two sines add up to between -2 and 2. Only sums above 1.4 become crests; the rest
        // move green between 50 and about 100.
        const double wave = std::sin((x + 2 * y) * 0.35) + std::sin((x - y) * 0.2);
        return wave > 1.4 ? Rgb565(170, 210, 250) : Rgb565(30, 80 + int(wave * 15), 180);
    }
    default: // sand with a few grains
        return (x * 17 + y * 31) % 37 == 0 ? Rgb565(160, 130, 80) : Rgb565(225, 200, 140);
    }
}

// The dungeon floors, each near its sketch colour: 0 grey flagstones,
// 1 dark slate, 2 blue rock, 3 olive floor of square slabs.
uint16_t SampleDungeonPixel(int floor, int x, int y)
{
    switch (floor) {
    case 0: {
        const int shift = (y / 32) % 2 ? 16 : 0;
        const bool joint = y % 32 < 2 || (x + shift) % 32 < 2;
        return joint ? Rgb565(40, 36, 34) : Rgb565(0x47 + (x * 5 + y * 3) % 12, 0x3F, 0x3D);
    }
    case 1: {
        const bool crack = (x + 2 * y) % 41 == 0 || (3 * x - y + 64) % 53 == 0;
        return crack ? Rgb565(8, 12, 16) : Rgb565(0x12, 0x1F + (x + y) % 8, 0x27);
    }
    case 2: {
        const bool fleck = (x * 13 + y * 7) % 31 == 0;
        return fleck ? Rgb565(60, 120, 160) : Rgb565(0x15, 0x44, 0x60 + (x * y) % 10);
    }
    default: {
        const bool joint = x % 16 == 0 || y % 16 == 0;
        // The slab's column plus row picks one of two reds, 82 or 94, in a chequered pattern. The
        // gap has to exceed the 8 levels that 5-bit red can lose.
        return joint ? Rgb565(60, 58, 30) : Rgb565(0x52 + (x / 16 + y / 16) % 2 * 12, 0x50, 0x2E);
    }
    }
}

} // namespace

CPicture DrawSampleTile(int kind)
{
    CPicture tile(64, 64);
    if (kind >= kSampleFloorKinds) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint16_t colour = 0;
                // The tests run in ascending order of kind except that the dungeon floors are
                // checked before the mosaics, which take what is left.
                if (kind < kSampleErrorTile) {
                    colour = SampleFloorPixel(IsSampleShoreSand(SampleShoreSystem(kind), x, y) ? 3 : 2, x, y);
                } else if (kind == kSampleErrorTile) { // a red cross on dark red
                    colour = std::abs(x - y) < 4 || std::abs(x + y - 63) < 4 ? Rgb565(250, 40, 30)
                                                                           : Rgb565(90, 10, 10);
                } else if (kind < kSampleMosaicTileFirst) { // a quarter of a round pond in grass
                    const int quarter = kind - kSamplePondTileFirst;
                    // The centre is the corner where the four quarters meet, written as 64 or 0 in
                    // each tile's own coordinates. The circle therefore runs on across the edge:
                    // at row 11 the north-west tile's column 63 has d = 2810 and the north-east
                    // tile's column 0 has 2809, both on the rim.
                    const int cx = quarter % 2 ? 0 : 64;
                    const int cy = quarter / 2 ? 0 : 64;
                    const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    colour = SampleFloorPixel(d < 52 * 52 ? 2 : 0, x, y);
                    // The rim is painted over both water and grass, from radius 50 up to 54, and
                    // so hides the hard change at 52.
                    if (d >= 50 * 50 && d < 54 * 54)
                        colour = Rgb565(120, 110, 90);
                } else if (kind >= kSampleDungeonTileFirst) {
                    colour = SampleDungeonPixel(kind - kSampleDungeonTileFirst, x, y);
                } else { // paving with a diamond mosaic, two tints
                    // Summing the two distances instead of squaring them gives a diamond, here
                    // reaching 23 pixels from the centre.
                    const bool inlay = std::abs(x - 32) + std::abs(y - 32) < 24;
                    colour = inlay ? (kind == kSampleMosaicTileFirst ? Rgb565(60, 90, 170) : Rgb565(170, 60, 50))
                                   : SampleFloorPixel(1, x, y);
                }
                tile.Set(x, y, colour);
            }
        }
        return tile;
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tile.Set(x, y, SampleFloorPixel(kind, x, y));
    return tile;
}

CPicture DrawSampleObject(int kind)
{
    switch (kind) {
    case 0: {
        CPicture tree(64, 96);
        // The trunk comes first because the crown, which reaches down to row 64, must cover its
        // top.
        tree.FillRect(27, 55, 10, 40, Rgb565(110, 70, 30));
        tree.FillEllipse(32, 34, 28, 30, Rgb565(35, 120, 40));
        tree.FillEllipse(24, 24, 10, 9, Rgb565(80, 170, 70));
        return tree;
    }
    case 1: {
        CPicture barrel(32, 40);
        barrel.FillEllipse(16, 20, 14, 19, Rgb565(150, 95, 45));
        barrel.FillRect(3, 8, 26, 3, Rgb565(70, 70, 75));
        barrel.FillRect(3, 29, 26, 3, Rgb565(70, 70, 75));
        return barrel;
    }
    case 2: {
        CPicture chest(40, 28);
        chest.FillRect(0, 6, 40, 22, Rgb565(130, 80, 35));
        chest.FillRect(0, 0, 40, 8, Rgb565(160, 100, 45));
        chest.FillRect(17, 8, 6, 6, Rgb565(230, 200, 60));
        return chest;
    }
    default: {
        // Rows of bricks, every other row shifted by half a brick.
        CPicture wall(64, 64);
        wall.FillRect(0, 0, 64, 64, Rgb565(90, 80, 70));
        for (int row = 0; row < 8; ++row) {
            const int shift = row % 2 ? 8 : 0;
            // Shifted rows start at -8, so the brick cut off at the right edge, 7 pixels wide, is
            // completed by the 7 pixels at the left edge of the next wall piece.
            for (int x = -shift; x < 64; x += 16)
                wall.FillRect(x + 1, row * 8 + 1, 14, 6, Rgb565(170 + 10 * (row % 3), 90, 60));
        }
        return wall;
    }
    }
}

CPicture DrawSampleFigure(int frame)
{
    CPicture figure(32, 64);
    // Legs swing forward and back over the four steps of the walk.
    static const int kStride[kSampleFigureFrames] = {0, 4, 0, -4, 0};
    // The legs move by opposite amounts: at 4 they cross, at -4 they stand apart. Clamping keeps
    // the table index valid for a frame out of range.
    const int stride = kStride[std::clamp(frame, 0, kSampleFigureFrames - 1)];
    // Odd frames lower the body, arms and head by one pixel while the feet stay on the ground.
    const int bob = frame % 2;
    const uint16_t skin = Rgb565(240, 200, 160);
    figure.FillRect(11 + stride, 40, 5, 20, Rgb565(40, 60, 140));
    figure.FillRect(16 - stride, 40, 5, 20, Rgb565(30, 50, 120));
    figure.FillRect(10 + stride, 59, 7, 4, Rgb565(60, 40, 20));
    figure.FillRect(15 - stride, 59, 7, 4, Rgb565(60, 40, 20));
    // Drawn after the legs to cover their tops, which start at row 40; the overlap leaves no gap
    // at the hips in either bob position.
    figure.FillRect(9, 20 + bob, 14, 22, Rgb565(190, 30, 40));
    figure.FillRect(5, 21 + bob, 4, 16, skin);
    figure.FillRect(23, 21 + bob, 4, 16, skin);
    figure.FillEllipse(16, 11 + bob, 7, 8, skin);
    figure.FillRect(9, 3 + bob, 14, 4, Rgb565(90, 50, 20));
    figure.Set(13, 11 + bob, Rgb565(20, 20, 20));
    figure.Set(19, 11 + bob, Rgb565(20, 20, 20));
    return figure;
}

CPicture DrawSamplePortrait()
{
    CPicture face(32, 32);
    // Fills the whole square, so the portrait has no transparent pixels, unlike the figure.
    face.FillRect(0, 0, 32, 32, Rgb565(60, 60, 90));
    face.FillEllipse(16, 17, 11, 13, Rgb565(240, 200, 160));
    face.FillRect(5, 3, 22, 6, Rgb565(90, 50, 20));
    face.FillRect(10, 15, 3, 3, Rgb565(20, 20, 20));
    face.FillRect(19, 15, 3, 3, Rgb565(20, 20, 20));
    face.FillRect(12, 24, 8, 2, Rgb565(150, 50, 50));
    return face;
}
