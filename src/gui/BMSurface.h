// A clipped rectangle of a 16-bit pixel buffer that controls draw into. The
// buffer belongs to someone else (a plate's window buffer, a menu's screen
// buffer); containers that show part of their content draw their children
// through a copy with a narrower clip rectangle.
//
// Coordinates are buffer coordinates; the clip rectangle (right and bottom
// exclusive) only limits what is written. Colours given to the drawing
// operations are 5-6-5; on a 5-5-5 surface the lowest green bit is dropped.
#pragma once

#include <cstdint>

struct CBMSurface {
    uint16_t* pixels = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t pitch = 0; // bytes from one row to the next
    int32_t is565 = 1;
    // right − left and bottom − top as Init set them; narrowing keeps them.
    int32_t width = 0;
    int32_t height = 0;

    CBMSurface* Init(uint16_t* pixels, int x1, int y1, int x2, int y2, int pitch, int is565);
    // The intersection with the rectangle; one that misses leaves an empty
    // clip rectangle, never an inverted one.
    void IntersectClip(int x1, int y1, int x2, int y2);
    // x2 and y2 exclusive.
    void FillRect(int x1, int y1, int x2, int y2, uint16_t colour);
    void DrawLine(int x1, int y1, int x2, int y2, uint16_t colour);
    // The outline of the rectangle FillRect would fill.
    void DrawRect(int x1, int y1, int x2, int y2, uint16_t colour);

    uint16_t ConvertColour(uint16_t colour) const;
    // The pixel at the clip rectangle's top left.
    uint16_t* ClipOrigin() const;
    uint16_t* PixelAt(int x, int y) const;
    // Orders the corners; false when the rectangle misses the clip.
    bool Normalise(int& x1, int& y1, int& x2, int& y2) const;
};
