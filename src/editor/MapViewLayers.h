// The map view's drawing: the layers drawn over the floor (grids, cell
// heights, object cubes, used cells, tile transition shapes, tile heights,
// objects below the ground) and the markers, cube outlines and polygons the
// editor modules draw. Every line is one line command of the frame's draw
// command list in a 16-bit 5-6-5 colour; a colour of -1 is white. All
// coordinates are screen pixels unless a name says otherwise.
#pragma once

#include <cstdint>

class CCellManager;
class CCubeManager;
class CEditorPolygon;
class CObjectInstance;
class CObjectStore;
class CWorld;
struct TileRecord;

constexpr int32_t kMapViewWhite = 0xFFFF;
constexpr int32_t kMapViewRed = 0xF800;
constexpr int32_t kMapViewGreen = 0x07E0;
constexpr int32_t kMapViewBlue = 0x001F;
constexpr int32_t kMapViewGridColour = 0x7BEF;
constexpr int32_t kMapViewUsedCellColour = 0x7800;
// Sprite flags of the renderer's marked style (with its last argument 1).
constexpr int32_t kMapViewMarkedFlags = 0x200000;

// What the layers read of the view and the world in one frame.
struct TMapViewFrame {
    // World position of the screen's top-left pixel.
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // World position the live objects' positions are relative to.
    int32_t windowX = 0;
    int32_t windowY = 0;
    CWorld* world = nullptr;
    CCellManager* cells = nullptr;
    CObjectStore* objects = nullptr;
    CCubeManager* cubes = nullptr;
};

// The frame of the game's world and screen for a view origin.
TMapViewFrame GameMapViewFrame(int32_t originX, int32_t originY);

// The transition system (0-15) of a tile by its floor and cover pictures.
using TTileSystemOf = int32_t (*)(int32_t floor, int32_t cover);

// The half colour: each 5-6-5 component halved.
inline int32_t MapViewHalfColour(int32_t colour)
{
    return (colour >> 1) & 0x7BEF;
}

// The cell's height in world units (its height byte × 4); 0 off the grid.
int32_t MapViewCellHeight(const CCellManager* cells, int32_t column, int32_t row);

// --- Markers and outlines ---
void MapViewLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void MapViewCross(int32_t x, int32_t y, int32_t colour);
void MapViewSquare(int32_t x, int32_t y, int32_t colour);
void MapViewDiamond(int32_t x, int32_t y, int32_t colour);
// A cube's footprint: front edge (x, y)-(x + width, y), back edge moved by
// (depth, -depth).
void MapViewBox(int32_t x, int32_t y, int32_t width, int32_t depth, int32_t colour);
// A cube's twelve edges, front-bottom-left corner at (x, y); the three edges
// that meet at the back-bottom-left corner in the half colour.
void MapViewCubeShape(int32_t x, int32_t y, int32_t width, int32_t height, int32_t depth, int32_t colour);
// The collision cube of object image `image` (cube list 0) as footprint or
// as cube, placed at (x, y) plus the cube's offset.
void MapViewImageCube(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t image, int32_t colour);
void MapViewImageCubeShape(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t image, int32_t colour);
// The sprite of image `image` of image list `list` with the cube of that
// image and list: the sprite's top-left at (x, y) minus the cube's offset,
// then the cube's outline from (x, y).
void MapViewObjectImage(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t list, int32_t image,
                        int32_t colour);
// The sprite of object image `image` (list 0) lifted by `lift`, placed by
// the cube of `list`; no outline.
void MapViewObjectImageAt(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t lift, int32_t list,
                          int32_t image);
// The sprite of image `image` of image list `list` with its top-left at
// (x, y); false when the list has no such picture.
bool MapViewImageSprite(int32_t x, int32_t y, int32_t list, int32_t image);
// The live cube of an instance, where the instance stands on the screen.
void MapViewObjectCube(const TMapViewFrame& frame, const CObjectInstance& instance, int32_t colour);
// A polygon in world coordinates, closed; the edge after `highlighted` in
// red; with `showVertices` a square on every vertex, red for `selected`.
void MapViewPolygon(const TMapViewFrame& frame, const CEditorPolygon& polygon, int32_t colour, int32_t highlighted,
                    bool showVertices, int32_t selected);
// A polygon's closed outline moved by (x, y), without the origin.
void MapViewPolygonAt(int32_t x, int32_t y, const CEditorPolygon& polygon, int32_t colour);
// The cell under the screen point raised by its height, in red; a raised
// cell also shows its front at ground level.
void MapViewCellCursor(const TMapViewFrame& frame, int32_t sx, int32_t sy);

// The parts of a meta object of the editor's table in part order, each
// sprite at (x + part x, y - part y - part z) less its cube's offset with
// the part's number as depth; `marked` draws them in the marked style.
void MapViewMetaObject(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t meta, bool marked);
// Bits of `which`: 1 the whole object's cube lifted, 2 each part's cube
// lifted, 4 the whole footprint, 8 each part's footprint; all white.
void MapViewMetaObjectCubes(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t lift, int32_t meta,
                            int32_t which);
// Every cell of the screen for which `contains` (area, column, row) holds,
// raised by its height.
using TCellAreaTest = bool (*)(const void* area, int32_t column, int32_t row);
void MapViewCellArea(const TMapViewFrame& frame, TCellAreaTest contains, const void* area, int32_t colour);

// --- Layers ---
void MapViewTileGrid(const TMapViewFrame& frame, int32_t colour);
void MapViewCellGrid(const TMapViewFrame& frame, int32_t colour, bool markBlocked);
void MapViewCellHeights(const TMapViewFrame& frame, int32_t colour);
// Every live object's cube, or with `ground` its image cube's footprint.
void MapViewObjectCubes(const TMapViewFrame& frame, bool ground);
void MapViewUsedCells(const TMapViewFrame& frame, int32_t colour);
// Nothing without a table of systems.
void MapViewTileScheme(const TMapViewFrame& frame, int32_t colour, TTileSystemOf systemOf);
void MapViewTileHeights(const TMapViewFrame& frame);
void MapViewIllegalHeights(const TMapViewFrame& frame);
