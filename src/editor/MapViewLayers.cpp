/*
 * Draws the overlays of the editor's map view: grids, cell and tile heights, object cubes,
 * polygons, sprites and the cell cursor. A TMapViewFrame carries the view's origin, the screen
 * size and the data sources, and world positions become screen positions by subtracting that
 * origin. Cell layers walk the slanted cells through ForEachScreenCell, tile layers read square
 * tiles through ReadLayerTiles, and the lines of both are queued by MapViewLine. The
 * CEditorMapView methods at the end forward to these functions, building a fresh frame over the
 * game's world where one is needed.
 */
#include "editor/MapViewLayers.h"

#include "editor/EditorMapView.h"
#include "editor/MetaObject.h"
#include "editor/TerrainRules.h"

#include "graphics/DrawCommands.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/EditorPolygon.h"
#include "world/ObjectInstance.h"
#include "world/ObjectStore.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace {

// Half sizes in pixels: a marker reaches 5 to each side of its point, the cross on a blocked cell
// 4. The second height number of a tile is printed 10 below the first.
constexpr int32_t kMarkerHalf = 5;
constexpr int32_t kBlockedCrossHalf = 4;
constexpr int32_t kTileHeightLineStep = 10;

// -1 is the callers' way to ask for the default colour, white.
int32_t LayerColour(int32_t colour)
{
    return colour == -1 ? kMapViewWhite : colour;
}

// The non-negative remainder.
int32_t LayerMod(int32_t value, int32_t divisor)
{
    // In C++ the remainder takes the sign of the dividend: -5 % 32 is -5, which becomes 27 here.
    // The grids need this so that they stay in step when the view origin is negative. The divisor
    // must be positive.
    const int32_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

// The cell under a world point, with its height.
struct TLayerCell {
    int32_t column;
    int32_t row;
    int32_t height;
};

// Cells are slanted: a row is a horizontal band, and each row down shifts its columns one cell
// width to the left. With 32-unit cells the world point (100, 40) lies in column 140 / 32 = 4 and
// row 40 / 32 = 1. A cell outside the world gets height 0.
TLayerCell LayerCellAt(const TMapViewFrame& frame, int32_t wx, int32_t wy)
{
    TLayerCell cell{(wx + wy) / kCellUnits, wy / kCellUnits, 0};
    cell.height = MapViewCellHeight(frame.cells, cell.column, cell.row);
    return cell;
}

// A cell of the screen: its bottom-left corner (x, y) at ground level, its
// height and those of its left, upper, right and lower neighbours.
struct TLayerCellView {
    int32_t x;
    int32_t y;
    int32_t height;
    // The order left, upper, right, lower matches the edge numbers 0 to 3 in DrawLayerCell, so one
    // index serves for an edge and for the neighbour behind it.
    int32_t neighbours[4];
    // Stays 0 for a cell outside the world or when the frame has no cells.
    uint16_t flags;
};

// Calls `visit` once for each cell position of the screen, row by row. The view handed over lives
// only for that call.
template <typename Visit>
void ForEachScreenCell(const TMapViewFrame& frame, Visit visit)
{
    // The walk starts on the leftmost point of a cell's bottom line, one unit right of and one
    // above its corner, so that the division in LayerCellAt yields that very cell. With 32-unit
    // cells and origin (100, 50), the first point is (1 - 4, 31 - 18) = (-3, 13). That is world
    // (97, 63), hence column 5 and row 1.
    const int32_t firstX = 1 - LayerMod(frame.originX, kCellUnits);
    const int32_t firstY = 31 - LayerMod(frame.originY, kCellUnits);
    // The loop runs one cell past the lower border, because a cell is anchored at its bottom and
    // reaches upwards into the screen from there.
    for (int32_t y = firstY; y < frame.screenHeight + kCellUnits; y += kCellUnits)
        for (int32_t x = firstX; x < frame.screenWidth; x += kCellUnits) {
            const int32_t wx = x + frame.originX;
            const int32_t wy = y + frame.originY;
            const TLayerCell cell = LayerCellAt(frame, wx, wy);
            TLayerCellView view{x, y, cell.height, {}, 0};
            // Moving one cell sideways changes only the column. The upper and lower neighbours
            // need a diagonal step, as the column depends on wx + wy: going up 32 and right 32
            // keeps the sum and lowers the row by one.
            view.neighbours[0] = LayerCellAt(frame, wx - kCellUnits, wy).height;
            view.neighbours[1] = LayerCellAt(frame, wx + kCellUnits, wy - kCellUnits).height;
            view.neighbours[2] = LayerCellAt(frame, wx + kCellUnits, wy).height;
            view.neighbours[3] = LayerCellAt(frame, wx - kCellUnits, wy + kCellUnits).height;
            // CellAt is reached only with a valid cell, since the walk also covers screen parts
            // that lie outside the world.
            if (frame.cells && ValidCell(cell.column, cell.row))
                view.flags = frame.cells->CellAt(cell.column, cell.row).flags;
            visit(view);
        }
}

// The raised rhombus's edges (shared with the left, upper, right and lower
// neighbour), those of `edgeMask`, then a vertical line at each corner
// where both neighbours of its edges differ in height, down or up to the
// second neighbour's height.
void DrawLayerCell(const TLayerCellView& cell, int32_t colour, uint32_t edgeMask)
{
    const int32_t h = cell.height;
    // Corners run bottom-left, top-left, top-right, bottom-right. Edge k joins corner k to corner
    // k + 1, which makes edge 0 the left side, 1 the top, 2 the right and 3 the bottom; the last
    // one wraps round to corner 0.
    const int32_t cornerX[4] = {cell.x, cell.x + 32, cell.x + 64, cell.x + 32};
    const int32_t cornerY[4] = {cell.y - h, cell.y - 32 - h, cell.y - 32 - h, cell.y - h};
    for (int edge = 0; edge < 4; ++edge)
        if (edgeMask & (1u << edge)) {
            const int end = (edge + 1) % 4;
            MapViewLine(cornerX[edge], cornerY[edge], cornerX[end], cornerY[end], colour);
        }
    // Corner k + 1 lies between edge k and edge k + 1.
    for (int edge = 0; edge < 4; ++edge) {
        const int next = (edge + 1) % 4;
        // If either neighbour is level with this cell there is no line at the corner. Callers that
        // want a bare outline rely on this and pass the cell's own height for all four neighbours.
        // The edge mask has no influence on these vertical lines.
        if (cell.neighbours[edge] == h || cell.neighbours[next] == h)
            continue;
        const int corner = next;
        // Screen y grows downwards, so a positive drop leads down. For height 40 beside a
        // neighbour of 16 the drop is 24, and the line goes from 40 above ground level to 16 above
        // it.
        const int32_t drop = h - cell.neighbours[next];
        MapViewLine(cornerX[corner], cornerY[corner], cornerX[corner], cornerY[corner] + drop, colour);
    }
}

// Live instances with a live cube.
template <typename Visit>
void ForEachLiveInstance(const TMapViewFrame& frame, Visit visit)
{
    if (!frame.objects)
        return;
    // Only empty slots are skipped here. Whether an instance has a usable cube is not tested, so a
    // visitor that needs one must look it up and handle null.
    for (int32_t i = 0; i < frame.objects->InstanceCount(); ++i) {
        const CObjectInstance* instance = frame.objects->Instance(i);
        if (instance)
            visit(*instance);
    }
}

// Turns the instance's cube number into a cube. Null comes back when there is no cube manager or
// the number lies outside the live range, which includes negative numbers.
const TLiveCube* LayerLiveCube(const TMapViewFrame& frame, const CObjectInstance& instance)
{
    if (!frame.cubes || instance.cube < 0 || instance.cube >= frame.cubes->LiveCount())
        return nullptr;
    return &frame.cubes->Cube(instance.cube);
}

// The tiles of [column, column + columns) × [row, row + rows) cut to the
// world, read from the world file, row by row.
struct TLayerTiles {
    int32_t column = 0;
    int32_t row = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    // Holds columns × rows records; the tile at (c, r) of the block is at r * columns + c. It is
    // empty when the block lies wholly outside the world or no world is set.
    std::vector<TileRecord> tiles;
};

// Starts at the tile under the view's origin and returns the block that was really read, which may
// be smaller than asked for. Callers must loop over block.columns and block.rows, not over the
// sizes they passed.
TLayerTiles ReadLayerTiles(const TMapViewFrame& frame, int32_t columns, int32_t rows)
{
    TLayerTiles block;
    if (!frame.world)
        return block;
    block.column = std::clamp(frame.originX / kTileUnits, 0, kWorldColumns);
    block.row = std::clamp(frame.originY / kTileUnits, 0, kWorldRows);
    // The start is clamped first, which keeps this upper bound from going negative. A view that
    // begins 3 columns before the world's edge and asks for 10 gets 3, and one beyond the edge
    // gets 0.
    block.columns = std::clamp(columns, 0, kWorldColumns - block.column);
    block.rows = std::clamp(rows, 0, kWorldRows - block.row);
    if (block.columns == 0 || block.rows == 0)
        return block;
    // The buffer needs its full size before the read, because ReadTileBlock gets only a bare
    // pointer to it. The end column and row passed below are one past the last tile.
    block.tiles.resize(size_t(block.columns) * size_t(block.rows));
    frame.world->ReadTileBlock(block.column, block.row, block.column + block.columns, block.row + block.rows,
                               block.tiles.data());
    return block;
}

// The strokes of the sixteen transition systems between points of a tile's
// thirds: up to two lines (x1, y1, x2, y2) each, unused ones all -1.
constexpr int32_t kSchemeStrokes[16][2][4] = {
    {{-1, -1, -1, -1}, {-1, -1, -1, -1}}, {{0, 42, 64, 42}, {-1, -1, -1, -1}},
    {{0, 42, 21, 64}, {-1, -1, -1, -1}},  {{21, 0, 21, 64}, {-1, -1, -1, -1}},
    {{0, 21, 21, 0}, {-1, -1, -1, -1}},   {{0, 21, 64, 21}, {-1, -1, -1, -1}},
    {{42, 0, 64, 21}, {-1, -1, -1, -1}},  {{42, 0, 42, 64}, {-1, -1, -1, -1}},
    {{42, 64, 64, 42}, {-1, -1, -1, -1}}, {{21, 0, 64, 42}, {-1, -1, -1, -1}},
    {{21, 64, 64, 21}, {-1, -1, -1, -1}}, {{0, 21, 42, 64}, {-1, -1, -1, -1}},
    {{0, 42, 42, 0}, {-1, -1, -1, -1}},   {{21, 21, 42, 42}, {42, 21, 21, 42}},
    {{0, 21, 42, 64}, {21, 0, 64, 42}},   {{0, 42, 42, 0}, {21, 64, 64, 21}},
};

} // namespace

// Takes the origin from the caller and everything else from the game's globals. Without a world
// the cells and objects keep the frame's defaults, and the layers that depend on them draw nothing
// or use height 0.
TMapViewFrame GameMapViewFrame(int32_t originX, int32_t originY)
{
    TMapViewFrame frame;
    frame.originX = originX;
    frame.originY = originY;
    frame.screenWidth = g_ScreenWidth;
    frame.screenHeight = g_ScreenHeight;
    frame.world = g_World;
    if (g_World) {
        // The window origin is where the game's own view stands in the world. Instance positions
        // are relative to it: an instance at x 50 with window 1000 and editor origin 900 appears
        // at 50 + 1000 - 900 = 150.
        frame.windowX = g_World->ViewOriginX();
        frame.windowY = g_World->ViewOriginY();
        frame.cells = g_World->Managers().cells;
        frame.objects = g_World->Managers().objects;
    }
    // The object store's own cube manager is preferred, so instances are matched with the cubes
    // they index; the global one serves only when the store is absent or has none.
    frame.cubes = frame.objects && frame.objects->Cubes() ? frame.objects->Cubes() : g_CubeManager;
    return frame;
}

// The stored floor height is multiplied by 4 to give the units used for drawing and for instance
// heights. Places outside the world count as ground level, so neighbour lookups at the border need
// no test of their own.
int32_t MapViewCellHeight(const CCellManager* cells, int32_t column, int32_t row)
{
    if (!cells || !ValidCell(column, row))
        return 0;
    return int32_t(cells->CellAt(column, row).floorHeight) * 4;
}

// The lines drawn here all pass through this function, so -1 works as white for each shape built
// from them. Coordinates are screen positions and are queued without clipping.
void MapViewLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    const int32_t values[5] = {x1, y1, x2, y2, LayerColour(colour)};
    g_DrawCommandList.Add(kDrawLine, values);
}

// Like the square and the diamond below, this takes a screen position and needs no frame.
void MapViewCross(int32_t x, int32_t y, int32_t colour)
{
    MapViewLine(x - kMarkerHalf, y - kMarkerHalf, x + kMarkerHalf, y + kMarkerHalf, colour);
    MapViewLine(x + kMarkerHalf, y - kMarkerHalf, x - kMarkerHalf, y + kMarkerHalf, colour);
}

void MapViewSquare(int32_t x, int32_t y, int32_t colour)
{
    const int32_t l = x - kMarkerHalf, t = y - kMarkerHalf, r = x + kMarkerHalf, b = y + kMarkerHalf;
    MapViewLine(l, t, r, t, colour);
    MapViewLine(r, t, r, b, colour);
    MapViewLine(r, b, l, b, colour);
    MapViewLine(l, b, l, t, colour);
}

void MapViewDiamond(int32_t x, int32_t y, int32_t colour)
{
    MapViewLine(x - kMarkerHalf, y, x, y - kMarkerHalf, colour);
    MapViewLine(x, y - kMarkerHalf, x + kMarkerHalf, y, colour);
    MapViewLine(x + kMarkerHalf, y, x, y + kMarkerHalf, colour);
    MapViewLine(x, y + kMarkerHalf, x - kMarkerHalf, y, colour);
}

// Draws a base area seen at a slant, with (x, y) as its front left corner. Depth moves a point
// right and up by the same amount: at (100, 200) with width 60 and depth 20, the back edge runs
// from (120, 180) to (180, 180).
void MapViewBox(int32_t x, int32_t y, int32_t width, int32_t depth, int32_t colour)
{
    MapViewLine(x + depth, y - depth, x + depth + width, y - depth, colour);
    MapViewLine(x, y, x + depth, y - depth, colour);
    MapViewLine(x + width, y, x + depth + width, y - depth, colour);
    MapViewLine(x, y, x + width, y, colour);
}

// Draws all twelve edges of a box whose front bottom left corner is (x, y): three hidden ones in
// half colour, then nine visible ones in full colour.
void MapViewCubeShape(int32_t x, int32_t y, int32_t width, int32_t height, int32_t depth, int32_t colour)
{
    // -1 must become a real colour before it is halved; leaving it to MapViewLine would be too
    // late for the dimmed edges.
    colour = LayerColour(colour);
    const int32_t half = MapViewHalfColour(colour);
    const int32_t top = y - height;
    const int32_t bx = x + depth;
    const int32_t by = y - depth;
    // The hidden corner's three edges first.
    MapViewLine(bx, by, bx + width, by, half);
    MapViewLine(bx, by, bx, by - height, half);
    MapViewLine(x, y, bx, by, half);
    // Front face.
    MapViewLine(x, y, x + width, y, colour);
    MapViewLine(x, top, x + width, top, colour);
    MapViewLine(x, y, x, top, colour);
    MapViewLine(x + width, y, x + width, top, colour);
    // Back face's top and right.
    MapViewLine(bx, by - height, bx + width, by - height, colour);
    MapViewLine(bx + width, by, bx + width, by - height, colour);
    // The other depth edges.
    MapViewLine(x + width, y, bx + width, by, colour);
    MapViewLine(x, top, bx, by - height, colour);
    MapViewLine(x + width, top, bx + width, by - height, colour);
}

// Here (x, y) is the image's own position, so the cube's offset is added to find the corner of its
// base. Half the cube's width serves as depth: a width of 40 is drawn 20 right and 20 up. Without
// a cube in list 0, nothing is drawn.
void MapViewImageCube(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t image, int32_t colour)
{
    const TCubeRecord* cube = frame.cubes ? frame.cubes->ListCube(0, image) : nullptr;
    if (cube)
        MapViewBox(x + cube->offsetX, y + cube->offsetY, cube->length, cube->width / 2, colour);
}

// Same placement as MapViewImageCube, but with the cube's extent as height, so the whole box is
// drawn and not just its base.
void MapViewImageCubeShape(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t image, int32_t colour)
{
    const TCubeRecord* cube = frame.cubes ? frame.cubes->ListCube(0, image) : nullptr;
    if (cube)
        MapViewCubeShape(x + cube->offsetX, y + cube->offsetY, cube->length, cube->extent, cube->width / 2, colour);
}

namespace {

// Must hold before an image is requested. The list number is tested before GetImageCount is asked
// about that list.
bool LayerImageExists(int32_t list, int32_t image)
{
    CImageManager* images = g_ImageManager;
    return images && list >= 0 && list < images->ListCount() && image >= 0 && image < images->GetImageCount(list);
}

// The sprite of an image of `imageList` at (x, y) minus the offset of the
// image's cube in `cubeList`; the cube, or null when there is none.
const TCubeRecord* DrawLayerSprite(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t imageList,
                                   int32_t cubeList, int32_t image)
{
    // Null is returned for a missing cube and for a missing image alike. The cube is returned even
    // when the image turns out not to be a drawable sprite, so the result does not prove that
    // something was drawn.
    const TCubeRecord* cube = frame.cubes ? frame.cubes->ListCube(cubeList, image) : nullptr;
    if (!cube || !LayerImageExists(imageList, image))
        return nullptr;
    // Subtracting the offset puts the cube's corner, not the image's, at (x, y). This is why
    // MapViewObjectImage can draw the cube shape at (x, y) without adding the offset again.
    MapViewImageSprite(x - cube->offsetX, y - cube->offsetY, imageList, image);
    return cube;
}

} // namespace

// Image and cube come from the same list number here. The outline is queued after the sprite, and
// only if both the cube and the image exist.
void MapViewObjectImage(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t list, int32_t image,
                        int32_t colour)
{
    if (const TCubeRecord* cube = DrawLayerSprite(frame, x, y, list, list, image))
        MapViewCubeShape(x, y, cube->length, cube->extent, cube->width / 2, colour);
}

void MapViewObjectImageAt(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t lift, int32_t list,
                          int32_t image)
{
    // The image comes from list 0 whatever `list` says; `list` selects only the cube whose offset
    // places it. A positive lift moves the sprite up the screen.
    DrawLayerSprite(frame, x, y - lift, 0, list, image);
}

bool MapViewImageSprite(int32_t x, int32_t y, int32_t list, int32_t image)
{
    if (!LayerImageExists(list, image))
        return false;
    CImageManager* images = g_ImageManager;
    // The request yields a slot, and it is the slot, not the image number, that GetImage and
    // ReleaseImage expect. Each request needs its release, so there is no early return between the
    // two, and the sprite is drawn before the slot is given back.
    const int32_t slot = images->RequestImage(image, list);
    const TImageRecord* record = images->GetImage(slot, list);
    // Images that are not sprites, sprites without data and a missing renderer all end up as
    // false, so the caller can tell that nothing appeared.
    const bool drawn = record && (record->flags & kImageIsSprite) && record->Sprite() && g_VorskedRenderer;
    if (drawn)
        g_VorskedRenderer->DrawSprite(record->Sprite(), x, y, 0, 0, 0, 0, 0);
    images->ReleaseImage(slot, list);
    return drawn;
}

void MapViewObjectCube(const TMapViewFrame& frame, const CObjectInstance& instance, int32_t colour)
{
    const TLiveCube* cube = LayerLiveCube(frame, instance);
    if (!cube)
        return;
    // The drawing position carries the animation frame's offset.
    const int32_t x = cube->offsetX + instance.drawX + frame.windowX - frame.originX;
    // The instance's height is subtracted because a higher object appears further up the screen.
    const int32_t y = cube->offsetY + instance.drawY + frame.windowY - frame.originY - instance.height;
    MapViewCubeShape(x, y, cube->length, cube->extent, cube->width / 2, colour);
}

// Vertices are world positions. `highlighted` names an edge by its first vertex, and `selected` a
// vertex that matters only when vertices are shown; a number outside the polygon, such as -1,
// marks nothing.
void MapViewPolygon(const TMapViewFrame& frame, const CEditorPolygon& polygon, int32_t colour, int32_t highlighted,
                    bool showVertices, int32_t selected)
{
    const int32_t count = polygon.GetCount();
    if (count <= 0)
        return;
    auto point = [&](int32_t n, int32_t* x, int32_t* y) {
        const TPolygonVertex* vertex = polygon.GetVertex(n);
        *x = vertex->x - frame.originX;
        *y = vertex->y - frame.originY;
    };
    int32_t lastX = 0, lastY = 0;
    // Starting from the last vertex makes the first line the closing one, so the outline needs no
    // extra step at the end.
    point(count - 1, &lastX, &lastY);
    for (int32_t n = 0; n < count; ++n) {
        int32_t x = 0, y = 0;
        point(n, &x, &y);
        MapViewLine(lastX, lastY, x, y, colour);
        lastX = x;
        lastY = y;
    }
    if (highlighted >= 0 && highlighted < count) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        point(highlighted, &x1, &y1);
        // The remainder leads from the last vertex back to the first: in a polygon of 5, edge 4
        // joins vertices 4 and 0. The edge is queued after the outline that it repeats in red.
        point((highlighted + 1) % count, &x2, &y2);
        MapViewLine(x1, y1, x2, y2, kMapViewRed);
    }
    if (showVertices)
        for (int32_t n = 0; n < count; ++n) {
            int32_t x = 0, y = 0;
            point(n, &x, &y);
            MapViewSquare(x, y, n == selected ? kMapViewRed : kMapViewGreen);
        }
}

// The vertices are taken as offsets from the screen position (x, y), so no frame is involved.
// Fewer than two vertices give no line.
void MapViewPolygonAt(int32_t x, int32_t y, const CEditorPolygon& polygon, int32_t colour)
{
    const int32_t count = polygon.GetCount();
    if (count < 2)
        return;
    const TPolygonVertex* last = polygon.GetVertex(count - 1);
    for (int32_t n = 0; n < count; ++n) {
        const TPolygonVertex* vertex = polygon.GetVertex(n);
        MapViewLine(last->x + x, last->y + y, vertex->x + x, vertex->y + y, colour);
        last = vertex;
    }
}

void MapViewCellCursor(const TMapViewFrame& frame, int32_t sx, int32_t sy)
{
    // The cursor arrives in screen coordinates and must be moved into the world before the cell
    // can be found.
    const TLayerCell cell = LayerCellAt(frame, sx + frame.originX, sy + frame.originY);
    // Bottom-left corner of the cell's rhombus on the screen.
    const int32_t x = (cell.column - cell.row) * kCellUnits - kCellUnits - frame.originX;
    // The reverse of LayerCellAt, taken at the cell's bottom line. With 32-unit cells, column 4
    // and row 1 give the world corner ((4 - 1) * 32 - 32, 32 + 32) = (64, 64), from which the
    // view's origin is then subtracted.
    const int32_t y = cell.row * kCellUnits + kCellUnits - frame.originY;
    const int32_t h = cell.height;
    // Giving all neighbours the cell's own height suppresses the vertical lines of DrawLayerCell;
    // the cursor draws its own below.
    const TLayerCellView raised{x, y, h, {h, h, h, h}, 0};
    DrawLayerCell(raised, kMapViewRed, 0xF);
    // On level ground the raised outline already lies on the ground, so the lines below would only
    // repeat it.
    if (h == 0)
        return;
    // The front: the lower and right edges at ground level, and the outer
    // corners of the raised cell down to them.
    MapViewLine(x + 32, y, x, y, kMapViewRed);
    MapViewLine(x + 64, y - 32, x + 32, y, kMapViewRed);
    MapViewLine(x, y - h, x, y, kMapViewGreen);
    MapViewLine(x + 64, y - 32 - h, x + 64, y - 32, kMapViewGreen);
}

// Draws the sprite of each part, its position counted from (x, y). Parts without a cube or image
// in list 0 are skipped and the others are still drawn. `marked` changes only the flags and the
// last argument given to the renderer.
void MapViewMetaObject(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t meta, bool marked)
{
    const CMetaObject* object = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
    CImageManager* images = g_ImageManager;
    // Image list 0 is checked once here, so the loop may ask for its image count without testing
    // it again.
    if (!object || !frame.cubes || !images || images->ListCount() <= 0)
        return;
    for (int32_t p = 0; p < object->GetPartCount(); ++p) {
        const MetaObjectPart& part = object->GetPart(p);
        const TCubeRecord* cube = frame.cubes->ListCube(0, part.type);
        if (!cube || part.type < 0 || part.type >= images->GetImageCount(0))
            continue;
        const int32_t slot = images->RequestImage(part.type, 0);
        const TImageRecord* record = images->GetImage(slot, 0);
        if (record && (record->flags & kImageIsSprite) && record->Sprite() && g_VorskedRenderer)
            g_VorskedRenderer->DrawSprite(record->Sprite(), x + part.x - cube->offsetX,
                                          y - cube->offsetY - part.y - part.z, p,
                                          marked ? kMapViewMarkedFlags : 0, 0, 0, marked ? 1 : 0);
        // Released in every pass, also when nothing was drawn, because the slot was requested
        // before the image was examined.
        images->ReleaseImage(slot, 0);
    }
}

// `which` is a set of bits: 1 draws the box around the whole object, 2 the box of each part, 4 the
// base of the whole and 8 the base of each part. The value 5 therefore draws the whole object's
// box and base. The lift applies to the boxes only; the bases stay on the ground.
void MapViewMetaObjectCubes(const TMapViewFrame& frame, int32_t x, int32_t y, int32_t lift, int32_t meta,
                            int32_t which)
{
    const CMetaObject* object = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
    if (!object)
        return;
    const int32_t width = object->GetSizeX(false);
    const int32_t depth = object->GetSizeZ(false);
    if (which & 1)
        MapViewCubeShape(x, y - lift, width, object->GetSizeY(false), depth, kMapViewWhite);
    if (which & 4)
        MapViewBox(x, y, width, depth, kMapViewWhite);
    // The sizes of the whole come from the object itself, so only the part bits need cubes from
    // the frame.
    if (!(which & (2 | 8)) || !frame.cubes)
        return;
    for (int32_t p = 0; p < object->GetPartCount(); ++p) {
        const MetaObjectPart& part = object->GetPart(p);
        const TCubeRecord* cube = frame.cubes->ListCube(0, part.type);
        if (!cube)
            continue;
        if (which & 2)
            MapViewCubeShape(x + part.x, y - lift - part.y, cube->length, cube->extent, cube->width / 2,
                             kMapViewWhite);
        if (which & 8)
            MapViewBox(x + part.x, y - part.y, cube->length, cube->width / 2, kMapViewWhite);
    }
}

// Outlines the cells of the screen for which `contains` says yes. `area` is handed to the test
// untouched, so its type is a matter between the caller and the test. The test may be asked about
// cells outside the world.
void MapViewCellArea(const TMapViewFrame& frame, TCellAreaTest contains, const void* area, int32_t colour)
{
    if (!contains)
        return;
    ForEachScreenCell(frame, [&](const TLayerCellView& cell) {
        const int32_t wx = cell.x + frame.originX;
        const int32_t wy = cell.y + frame.originY;
        if (!contains(area, (wx + wy) / kCellUnits, wy / kCellUnits))
            return;
        const int32_t h = cell.height;
        // The outline lies at the cell's height, and the equal neighbour heights leave out the
        // vertical lines at steps in the ground.
        const TLayerCellView raised{cell.x, cell.y, h, {h, h, h, h}, cell.flags};
        DrawLayerCell(raised, colour, 0xF);
    });
}

// The first line is the first tile border right of or below the screen's edge. With 64-unit tiles
// and an origin 10 units into a tile it stands at 54; with an origin exactly on a border it stands
// at 64.
void MapViewTileGrid(const TMapViewFrame& frame, int32_t colour)
{
    for (int32_t x = kTileUnits - LayerMod(frame.originX, kTileUnits); x < frame.screenWidth; x += kTileUnits)
        MapViewLine(x, 0, x, frame.screenHeight, colour);
    for (int32_t y = kTileUnits - LayerMod(frame.originY, kTileUnits); y < frame.screenHeight; y += kTileUnits)
        MapViewLine(0, y, frame.screenWidth, y, colour);
}

// All four edges are drawn for each cell, along with the vertical lines where the ground steps up
// or down.
void MapViewCellGrid(const TMapViewFrame& frame, int32_t colour, bool markBlocked)
{
    ForEachScreenCell(frame, [&](const TLayerCellView& cell) {
        DrawLayerCell(cell, colour, 0xF);
        if (markBlocked && (cell.flags & kCellRepulsive)) {
            // The centre of the cell's rhombus at ground level: it is 64 wide and 32 high, counted
            // from its bottom-left corner. The cross is not raised with the cell.
            const int32_t cx = cell.x + 32;
            const int32_t cy = cell.y - 16;
            MapViewLine(cx - kBlockedCrossHalf, cy - kBlockedCrossHalf, cx + kBlockedCrossHalf,
                        cy + kBlockedCrossHalf, kMapViewRed);
            MapViewLine(cx + kBlockedCrossHalf, cy - kBlockedCrossHalf, cx - kBlockedCrossHalf,
                        cy + kBlockedCrossHalf, kMapViewRed);
        }
    });
}

// Draws only the edges behind which the height changes, so level ground stays empty. A border
// between two cells is visited from both sides and each side draws it at its own height, which
// shows the step as two lines.
void MapViewCellHeights(const TMapViewFrame& frame, int32_t colour)
{
    ForEachScreenCell(frame, [&](const TLayerCellView& cell) {
        uint32_t edges = 0;
        for (int edge = 0; edge < 4; ++edge)
            if (cell.neighbours[edge] != cell.height)
                edges |= 1u << edge;
        DrawLayerCell(cell, colour, edges);
    });
}

// With `ground` only the base is drawn, at the instance's position and without its height, using
// the cube of image `parent` in list 0. Otherwise the full box follows the instance's live cube
// and drawing position.
void MapViewObjectCubes(const TMapViewFrame& frame, bool ground)
{
    ForEachLiveInstance(frame, [&](const CObjectInstance& instance) {
        if (ground)
            MapViewImageCube(frame, instance.x + frame.windowX - frame.originX,
                             instance.y + frame.windowY - frame.originY, instance.parent, kMapViewWhite);
        else
            MapViewObjectCube(frame, instance, kMapViewWhite);
    });
}

// Fills the cells that objects stand on, leaving out those that can be walked through. An object
// covering a cell that another one covers fills it again.
void MapViewUsedCells(const TMapViewFrame& frame, int32_t colour)
{
    if (!frame.cubes)
        return;
    ForEachLiveInstance(frame, [&](const CObjectInstance& instance) {
        if (HasSemantic(instance.semantics, kSemWalkThrough))
            return;
        const TCubeRecord* cube = frame.cubes->ListCube(0, instance.parent);
        if (!cube)
            return;
        // The footprint is computed in world coordinates, hence the window origin is added first.
        // Its bounds are inclusive in both directions, as the loops below show.
        const CellFootprint cells =
            FootprintCells(*cube, instance.x + frame.windowX, instance.y + frame.windowY);
        // Each covered cell's rhombus: top-left corner (32 (u - v), 32 v).
        for (int32_t v = cells.v0; v <= cells.v1; ++v)
            for (int32_t u = cells.u0; u <= cells.u1; ++u) {
                // With 32-unit cells, u = 5 and v = 2 give the top-left corner (96, 64) in the
                // world. The quad runs from there 32 to the right, and 32 down and to the left.
                const int32_t x = (u - v) * kCellUnits - frame.originX;
                const int32_t y = v * kCellUnits - frame.originY;
                QueueQuad(x - 32, y + 32, x, y, x + 32, y, x, y + 32, colour);
            }
    });
}

// Draws the strokes of the transition system that `systemOf` reports for each tile's floor and
// cover. Without that function no tiles are read.
void MapViewTileScheme(const TMapViewFrame& frame, int32_t colour, TTileSystemOf systemOf)
{
    if (!systemOf)
        return;
    const TLayerTiles block =
        ReadLayerTiles(frame, frame.screenWidth / kTileUnits, frame.screenHeight / kTileUnits);
    for (int32_t row = 0; row < block.rows; ++row)
        for (int32_t column = 0; column < block.columns; ++column) {
            const TileRecord& tile = block.tiles[size_t(row) * size_t(block.columns) + size_t(column)];
            const int32_t system = systemOf(tile.floor, tile.cover);
            // Guards the index into kSchemeStrokes, which has 16 rows. System 0 passes the test
            // but has no strokes, so its tiles stay empty.
            if (system < 0 || system >= 16)
                continue;
            const int32_t x = (block.column + column) * kTileUnits - frame.originX;
            const int32_t y = (block.row + row) * kTileUnits - frame.originY;
            // A stroke that begins with -1 is unused. System 1, for instance, has one stroke from
            // (0, 42) to (64, 42), a horizontal line in the lower part of the tile.
            for (const auto& stroke : kSchemeStrokes[system])
                if (stroke[0] >= 0)
                    MapViewLine(x + stroke[0], y + stroke[1], x + stroke[2], y + stroke[3], colour);
        }
}

void MapViewTileHeights(const TMapViewFrame& frame)
{
    const TLayerTiles block =
        ReadLayerTiles(frame, frame.screenWidth / kTileUnits + 1, frame.screenHeight / kTileUnits + 1);
    for (int32_t row = 0; row < block.rows; ++row)
        for (int32_t column = 0; column < block.columns; ++column) {
            const TileRecord& tile = block.tiles[size_t(row) * size_t(block.columns) + size_t(column)];
            const int32_t x = (block.column + column) * kTileUnits - frame.originX;
            const int32_t y = (block.row + row) * kTileUnits - frame.originY;
            ScreenPrintfAt(x, y, 0, "%d", int(tile.word5));
            ScreenPrintfAt(x, y + kTileHeightLineStep, 0, "%d", int(tile.word6));
        }
}

// Marks in red the instances that lie lower than the floor of the cell under their cube. Only one
// point per instance is tested: the cube's corner, moved up the screen by the instance's height.
// An instance at height 8 over a stored floor height of 3 is marked, since 3 * 4 = 12.
void MapViewIllegalHeights(const TMapViewFrame& frame)
{
    ForEachLiveInstance(frame, [&](const CObjectInstance& instance) {
        const TLiveCube* cube = LayerLiveCube(frame, instance);
        if (!cube)
            return;
        const int32_t wx = frame.windowX + instance.x + cube->offsetX;
        const int32_t wy = frame.windowY + instance.y + cube->offsetY - instance.height;
        if (instance.height < LayerCellAt(frame, wx, wy).height)
            MapViewObjectCube(frame, instance, kMapViewRed);
    });
}

// ---- The map view's operations: the view's origin over the game's world ----

namespace {

// Built anew for each call, so a scrolled view or a changed world takes effect with the next
// drawing. The frame holds plain pointers and should not be kept.
TMapViewFrame ViewLayerFrame(const CEditorMapView& view)
{
    return GameMapViewFrame(view.GetOriginX(), view.GetOriginY());
}

} // namespace

// A uint16_t colour cannot hold -1: passing it gives 65535, so the default white of LayerColour is
// not reached through the methods that take this type.
void CEditorMapView::DrawTileGrid(uint16_t colour)
{
    MapViewTileGrid(ViewLayerFrame(*this), colour);
}

void CEditorMapView::DrawCellGrid(uint16_t colour, bool markBlocked)
{
    MapViewCellGrid(ViewLayerFrame(*this), colour, markBlocked);
}

void CEditorMapView::DrawCellHeights(uint16_t colour)
{
    MapViewCellHeights(ViewLayerFrame(*this), colour);
}

void CEditorMapView::DrawObjectCubes(bool ground)
{
    MapViewObjectCubes(ViewLayerFrame(*this), ground);
}

void CEditorMapView::DrawUsedCells(uint16_t colour)
{
    MapViewUsedCells(ViewLayerFrame(*this), colour);
}

namespace {

// A plain function, as MapViewTileScheme takes a function pointer that cannot carry the rules
// along. The rules are therefore read from the global each time.
int32_t ViewTileSystemOf(int32_t floor, int32_t cover)
{
    return g_TerrainRules ? g_TerrainRules->SystemOfTile(floor, cover) : 0;
}

} // namespace

void CEditorMapView::DrawTileScheme(uint16_t colour)
{
    // Passing null when there are no rules stops the drawing before any tile is read.
    MapViewTileScheme(ViewLayerFrame(*this), colour, g_TerrainRules ? ViewTileSystemOf : nullptr);
}

void CEditorMapView::DrawTileHeights()
{
    MapViewTileHeights(ViewLayerFrame(*this));
}

void CEditorMapView::DrawIllegalHeights()
{
    MapViewIllegalHeights(ViewLayerFrame(*this));
}

// The marker and box methods from here on take screen positions and pass them on unchanged; the
// view's origin plays no part.
void CEditorMapView::DrawCross(int32_t x, int32_t y, int32_t colour)
{
    MapViewCross(x, y, colour);
}

void CEditorMapView::DrawSquare(int32_t x, int32_t y, int32_t colour)
{
    MapViewSquare(x, y, colour);
}

void CEditorMapView::DrawDiamond(int32_t x, int32_t y, int32_t colour)
{
    MapViewDiamond(x, y, colour);
}

void CEditorMapView::DrawBox(int32_t x, int32_t y, int32_t width, int32_t depth, int32_t colour)
{
    MapViewBox(x, y, width, depth, colour);
}

void CEditorMapView::DrawCubeShape(int32_t x, int32_t y, int32_t width, int32_t height, int32_t depth,
                                   int32_t colour)
{
    MapViewCubeShape(x, y, width, height, depth, colour);
}

// The frame is needed here only for its cube list; x and y are already screen positions.
void CEditorMapView::DrawImageCube(int32_t x, int32_t y, int32_t image, int32_t colour)
{
    MapViewImageCube(ViewLayerFrame(*this), x, y, image, colour);
}

void CEditorMapView::DrawImageCubeShape(int32_t x, int32_t y, int32_t image, int32_t colour)
{
    MapViewImageCubeShape(ViewLayerFrame(*this), x, y, image, colour);
}

void CEditorMapView::DrawObjectImage(int32_t x, int32_t y, int32_t list, int32_t image, int32_t colour)
{
    MapViewObjectImage(ViewLayerFrame(*this), x, y, list, image, colour);
}

void CEditorMapView::DrawObjectImageAt(int32_t x, int32_t y, int32_t lift, int32_t list, int32_t image)
{
    MapViewObjectImageAt(ViewLayerFrame(*this), x, y, lift, list, image);
}

// Returns false if nothing was drawn, and needs no frame because only the image manager and the
// renderer are involved.
bool CEditorMapView::DrawImageSprite(int32_t x, int32_t y, int32_t list, int32_t image)
{
    return MapViewImageSprite(x, y, list, image);
}

// Accepts null and then draws nothing, since the function behind it takes a reference and must
// have an instance.
void CEditorMapView::DrawObjectCube(const CObjectInstance* instance, int32_t colour)
{
    if (instance)
        MapViewObjectCube(ViewLayerFrame(*this), *instance, colour);
}

void CEditorMapView::DrawMetaObject(int32_t x, int32_t y, int32_t metaObject, bool marked)
{
    MapViewMetaObject(ViewLayerFrame(*this), x, y, metaObject, marked);
}

void CEditorMapView::DrawMetaObjectCubes(int32_t x, int32_t y, int32_t lift, int32_t metaObject, int32_t which)
{
    MapViewMetaObjectCubes(ViewLayerFrame(*this), x, y, lift, metaObject, which);
}

// The test receives `area`, then the cell's column and row, in that order.
void CEditorMapView::DrawCellAreaWith(bool (*contains)(const void*, int32_t, int32_t), const void* area,
                                      int32_t colour)
{
    MapViewCellArea(ViewLayerFrame(*this), contains, area, colour);
}

void CEditorMapView::DrawPolygon(const CEditorPolygon& polygon, int32_t colour, int32_t highlighted,
                                 bool showVertices, int32_t selected)
{
    MapViewPolygon(ViewLayerFrame(*this), polygon, colour, highlighted, showVertices, selected);
}

// Unlike DrawPolygon, this places the vertices relative to (x, y) on the screen, so the outline
// does not move when the view scrolls.
void CEditorMapView::DrawPolygonAt(int32_t x, int32_t y, const CEditorPolygon& polygon, int32_t colour)
{
    MapViewPolygonAt(x, y, polygon, colour);
}

// Expects a screen position such as the mouse's; the view's origin is added while the cell is
// looked up.
void CEditorMapView::DrawCellCursor(int32_t sx, int32_t sy)
{
    MapViewCellCursor(ViewLayerFrame(*this), sx, sy);
}
