/*
 * Limits 16-bit drawing to a clip rectangle. Init orders the corners and sets the clip,
 * IntersectClip narrows it, and the drawing operations convert the colour, then either write
 * through PixelAt or hand DrawLine16 coordinates relative to the clip's corner. Until Init
 * supplies a buffer, pixels is null and they return without drawing.
 */
#include "gui/BMSurface.h"

#include "graphics/DrawCommands.h"

#include <algorithm>
#include <cstddef>
#include <utility>

CBMSurface* CBMSurface::Init(uint16_t* buffer, int x1, int y1, int x2, int y2, int rowBytes, int layout565)
{
    pixels = buffer;
    left = std::min(x1, x2);
    top = std::min(y1, y2);
    right = std::max(x1, x2);
    bottom = std::max(y1, y2);
    pitch = rowBytes;
    is565 = layout565;
    width = right - left;
    height = bottom - top;
    return this;
}

void CBMSurface::IntersectClip(int x1, int y1, int x2, int y2)
{
    int loX = std::min(x1, x2);
    int loY = std::min(y1, y2);
    int hiX = std::max(x1, x2);
    int hiY = std::max(y1, y2);
    // Pulling the rectangle's edges back to the clip keeps a miss from inverting it: with a clip
    // of 0 to 100 and a rectangle of 150 to 200, loX becomes 100, so left and right both end at
    // 100.
    loX = std::min(loX, right);
    loY = std::min(loY, bottom);
    hiX = std::max(hiX, left);
    hiY = std::max(hiY, top);
    left = std::max(left, loX);
    top = std::max(top, loY);
    right = std::min(right, hiX);
    bottom = std::min(bottom, hiY);
}

uint16_t CBMSurface::ConvertColour(uint16_t colour) const
{
    // The shift by 6 drops blue and the lowest green bit, so 0xFFFF becomes 0x7FFF.
    return is565 ? colour : uint16_t(((colour >> 6) << 5) | (colour & 31));
}

uint16_t* CBMSurface::PixelAt(int x, int y) const
{
    // The pitch is in bytes, so the row step is taken on a byte pointer.
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + ptrdiff_t(y) * pitch + ptrdiff_t(x) * 2);
}

bool CBMSurface::Normalise(int& x1, int& y1, int& x2, int& y2) const
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    return !(x2 < left || x1 >= right || y2 < top || y1 >= bottom);
}

uint16_t* CBMSurface::ClipOrigin() const
{
    return PixelAt(left, top);
}

void CBMSurface::FillRect(int x1, int y1, int x2, int y2, uint16_t colour)
{
    if (!pixels)
        return;
    colour = ConvertColour(colour);
    if (!Normalise(x1, y1, x2, y2))
        return;
    // Normalise has ruled out a miss, so clamping cannot put x1 past x2, which std::fill relies
    // on.
    x1 = std::max(x1, left);
    x2 = std::min(x2, right);
    y1 = std::max(y1, top);
    y2 = std::min(y2, bottom);
    for (int y = y1; y < y2; ++y)
        std::fill(PixelAt(x1, y), PixelAt(x2, y), colour);
}

void CBMSurface::DrawLine(int x1, int y1, int x2, int y2, uint16_t colour)
{
    if (!pixels)
        return;
    DrawLine16(x1 - left, y1 - top, x2 - left, y2 - top, ConvertColour(colour), ClipOrigin(), right - left,
               bottom - top, pitch / 2);
}

void CBMSurface::DrawRect(int x1, int y1, int x2, int y2, uint16_t colour)
{
    if (!pixels)
        return;
    colour = ConvertColour(colour);
    if (!Normalise(x1, y1, x2, y2) || x1 == x2 || y1 == y2)
        return;
    // The loops clamp only the running coordinate; the fixed edge may still lie outside the clip,
    // hence the test for each pixel.
    auto plot = [&](int x, int y) {
        if (x >= left && x < right && y >= top && y < bottom)
            *PixelAt(x, y) = colour;
    };
    for (int x = std::max(x1, left); x < std::min(x2, right); ++x) {
        plot(x, y1);
        plot(x, y2 - 1);
    }
    for (int y = std::max(y1, top); y < std::min(y2, bottom); ++y) {
        plot(x1, y);
        plot(x2 - 1, y);
    }
}
