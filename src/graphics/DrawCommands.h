// The drawing toolbox: world and map-plane coordinates, the deferred list of
// line, rectangle and circle commands drawn once per frame, clipped lines
// and circles on the render surface and in 16-bit buffers, and the
// wireframe of an object's collision box.
//
// World: x, y (the height above the ground) and z (into the screen). Map
// plane: map x = world x + z / 2, map y = 0x10000 − z / 2, the height
// travelling beside it. Screen: map position minus the view position.
#pragma once

#include <cstdint>
#include <vector>

struct TCubeRecord;
struct TImageRecord;
struct TSprite;
class VorskedRenderer;

// In place: (world x, y, z) becomes (map x, map y, height). Both halvings
// truncate towards zero, so an odd z loses its half pixel.
void WorldToMap(int32_t& x, int32_t& y, int32_t& z);
// In place: (map x, map y, height) becomes (world x, y, z).
void MapToWorld(int32_t& x, int32_t& y, int32_t& z);
// The world position of (map x, map y, height) as floats.
void MapToWorldPosition(int32_t x, int32_t y, int32_t height, float position[3]);

enum : int32_t {
    kDrawLine = 0,   // x1, y1, x2, y2, colour
    kDrawRect = 1,   // x1, y1, x2, y2, colour: the outline
    kDrawCircle = 2, // centre x, centre y, radius, colour
};

// One command: its kind and five values (24 bytes).
struct TDrawCommand {
    int32_t kind;
    int32_t values[5];
};
static_assert(sizeof(TDrawCommand) == 24, "draw commands are 24 bytes");

class CDrawCommandList {
public:
    CDrawCommandList() = default;
    ~CDrawCommandList();
    CDrawCommandList(const CDrawCommandList&) = delete;
    CDrawCommandList& operator=(const CDrawCommandList&) = delete;

    // Appends a command; a full list grows by 64 entries.
    void Add(int32_t kind, const int32_t values[5]);
    // Draws the commands in order on the render surface (screen pixels,
    // 16-bit colours) and empties the list, keeping its memory.
    void DrawAll();
    // Draws the commands into a picture of the screen's size and hands it to
    // the renderer as one sprite at `depth`, so the lines sort with the
    // frame's other submissions (a view's markers under the windows); empties
    // the list. Colour 0 is drawn as 0x0001, as a zero pixel is clear. The
    // picture lives until the next call; nothing is handed over for an empty
    // list or without a renderer.
    void SubmitAsSprite(VorskedRenderer* renderer, int32_t depth);

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    const TDrawCommand& At(int32_t index) const { return m_entries[index]; }

private:
    void FreeSpriteLayer();

    TDrawCommand* m_entries = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    // The last picture handed to the renderer and the pixels it was made of.
    TSprite* m_layer = nullptr;
    std::vector<uint16_t> m_layerPixels;
};

extern CDrawCommandList g_DrawCommandList;

// Cohen–Sutherland in place against 0 ≤ x < screen width, 0 ≤ y < screen
// height, or the inclusive rectangle; 0 when nothing is left to draw.
int ClipLineToScreen(int& x1, int& y1, int& x2, int& y2);
int ClipLineToRect(int& x1, int& y1, int& x2, int& y2, int left, int right, int top, int bottom);

// On the render surface, both end points included. The surface is locked
// around the drawing.
void DrawSurfaceLine(int x1, int y1, int x2, int y2, uint16_t colour);
void DrawLineClipped(int x1, int y1, int x2, int y2, uint16_t colour);
void DrawRectClipped(int x1, int y1, int x2, int y2, uint16_t colour);
// Nothing for a radius of 0 or less or a circle wholly off the screen;
// only the points on the screen are written.
void DrawCircle(int x, int y, int radius, uint16_t colour);
// A line into a 16-bit buffer of width × height pixels, rows `pitch`
// pixels apart, clipped to the buffer.
void DrawLine16(int x1, int y1, int x2, int y2, uint16_t colour, uint16_t* buffer, int width, int height, int pitch);
// Clipped to the screen and handed to the render library's glow line.
void DrawGlowLineClipped(int x1, int y1, int x2, int y2, int32_t colour);

// What the wireframe of a collision box reads of an object's cube record.
struct TIsoBox {
    int16_t offsetX;
    int16_t offsetY;
    int16_t width;
    int16_t height;
    int16_t depth;
    int16_t direction; // 0, 1 or 2
    int16_t flags;     // bit 0 set and bit 1 clear: direction and level shown
    int16_t level;     // offset of the bottom face
};

// The box's twelve edges on the surface; with flags bit 0 set and bit 1
// clear also queued commands: the front face, a direction mark and the
// bottom face moved down by the level.
void DrawIsoBox(const TIsoBox& box, int x, int y, uint16_t colour);
// Four line commands joining the four points in order and back.
void QueueQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int32_t colour);
// The image's box (left, top, right, bottom from its drawing position) for
// an image drawn at world (x, y), relative to the origin (the world
// window's), as four line commands.
void QueueSpriteBox(const TImageRecord& image, int32_t x, int32_t y, int32_t originX, int32_t originY, int32_t colour);
// The footprint outlines of two cubes, each of an object at world (x, y),
// placed as the world places an object's cube: with (X, Y) = (x, y) + the
// shape's offset and r = width / 2, the parallelogram of the points with
// Y - r <= py <= Y and X + Y <= px + py <= X + Y + length. Relative to the
// origin, four line commands each.
void QueueCubeBases(const TCubeRecord& first, int32_t firstX, int32_t firstY, const TCubeRecord& second,
                    int32_t secondX, int32_t secondY, int32_t originX, int32_t originY, int32_t colour);
