// Sprites as shapes: hit and overlap tests, rectangle and outline sprites,
// cropping, clipping one sprite by another's shape, intensity masks, row
// flipping, and the merging of placed sprites into one (layering).
// All take 16-bit sprites unless said otherwise; results come from MemAlloc.
#pragma once

#include "graphics/Sprite.h"

#include <cstdint>

// 1 when the pixel (x, y) of the sprite is visible; containers: any member.
int SpriteHitTest(const TSprite* sprite, int x, int y);
// 1 when start of the row's first span ≤ x < end of its last span.
int SpriteRowExtentHitTest(const TSprite* sprite, int x, int y);
// 1 when a row of [y1, y2) has its extent meeting [x1, x2); 0 for containers.
int SpriteRectHitTest(const TSprite* sprite, int x1, int y1, int x2, int y2);
// Visible pixels within [x1, x2) × [y1, y2); containers: sum of the members.
int CountSpritePixelsInRect(const TSprite* sprite, int x1, int y1, int x2, int y2);

// Whether sprite A at (ax, ay) and sprite B at (bx, by) touch: row r + 1 of A
// is compared with row r of B over their common rows, and a pair touches when
// A's extent (first span start to last span end) has an end inside B's, ends
// included. Either sprite null or a container gives 1. Font spacing and mouse
// picking are built on this exact rule.
int SpritesOverlap(int ax, int ay, const TSprite* a, int bx, int by, const TSprite* b);
// The same with B mirrored left to right.
int SpritesOverlapMirrored(int ax, int ay, const TSprite* a, int bx, int by, const TSprite* b);

// A rectangle with one span (0, width) per row. With pixels, copies width
// pixels per row from rows width + extra apart. Without pixels it is a pure
// shape (total size = pixel offset = 12 + 12 × height), never drawn.
TSprite* MakeRectSprite(const uint16_t* pixels, int width, int height, int extra);
// A rectangle shape drawing from `buffer` (rows width + extra pixels apart)
// that the caller keeps.
TSprite* MakeRectShapeSprite(uint16_t* buffer, int width, int height, int extra);
// The same into caller memory of RectShapeSpriteSize(height) bytes (the
// header and the external pixel pointer behind it).
TSprite* MakeRectShapeSpriteInto(uint16_t* buffer, int width, int height, void* destination, int extra);
int RectShapeSpriteSize(int height);

// A one-pixel outline of width × height (height ≥ 2) in one colour, built in
// *block (MemAlloc'd or null), which grows when *capacity is too small.
TSprite* MakeFrameSprite(TSprite** block, int* capacity, int width, int height, uint16_t colour);

// A new sprite of [x1, x2] × [y1, y2] (inclusive, clamped to the sprite), or
// null when nothing remains.
TSprite* CropSprite(const TSprite* sprite, int x1, int y1, int x2, int y2);

// Flags of ClipSpriteByShape.
constexpr int kClipShapeMirrored = 0x20;
constexpr int kClipShapeFlipped = 0x40;
// The image's pixels where the shape, placed at (x, y), covers them; the
// result has the image's width and height and is built in *result
// (MemAlloc'd or null), grown when *capacity is below the image's total size
// plus the shape's header size. Returns *result.
TSprite* ClipSpriteByShape(const TSprite* image, const TSprite* shape, TSprite** result, int* capacity, int x, int y,
                           int flags, int bytesPerPixel);

// An 8-bit sprite of the sprite's blue channel × 8 (pixels without blue are
// transparent), stored in *mask and returned.
TSprite* SpriteToMask(const TSprite* sprite, TSprite** mask);

// Reverses the order of the rows in place; containers: each member.
void FlipSpriteRows(TSprite* sprite);

// ---- Layering ------------------------------------------------------------------

constexpr int kLayerCanvasSize = 256;
constexpr int kMaxSpriteLayers = 32;

// The 256 × 256 canvas of CombineSpriteLayers: 256 rows of 256 cells of 16
// bytes (run length, layer + 1 or 0 for empty, source pixel offset, unused),
// on a 32-byte boundary of a 1,048,608-byte block. Only the cell at the start
// of each run is meaningful. Made once per user.
class TLayerWorkArea {
public:
    TLayerWorkArea();
    ~TLayerWorkArea();
    TLayerWorkArea(const TLayerWorkArea&) = delete;
    TLayerWorkArea& operator=(const TLayerWorkArea&) = delete;

    struct Cell {
        int32_t length;
        int32_t layer;
        int32_t source;
        int32_t unused;
    };
    static_assert(sizeof(Cell) == 16, "canvas cells are 16 bytes");
    Cell* Row(int y) { return m_cells + y * kLayerCanvasSize; }

private:
    void* m_raw;
    Cell* m_cells;
};

// Merges up to 32 sprites, each at (x[i], y[i]), later ones covering earlier
// ones, into one new sprite; returns its top-left through minX and minY.
// Everything is clipped to the 0..256 canvas; null when nothing of the bounds
// lies on it.
TSprite* CombineSpriteLayers(TLayerWorkArea* area, const TSprite* const* sprites, const int* x, const int* y,
                             int count, int* minX, int* minY);
