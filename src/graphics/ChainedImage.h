// Large pictures (roofs) kept as square tiles, each its own sprite with its
// own renderer texture, so the renderer only gets the tiles on screen and
// only textures of tile size. The visible tiles of a picture go to the
// sprite sorter as one node with the others chained to it.
//
// File block (little-endian): int32 piece count, two int32 0, int32 width,
// height; then per piece int32 x, y and its sprite in the sprite file form.
#pragma once

#include <cstdint>
#include <cstdio>

class CSortSprite;
struct TImageRecord;
struct TSprite;

// Raised by the window procedure when the window is destroyed: pictures
// freed from then on drop no renderer textures.
extern int32_t g_ProgramClosing;

// Cache ids of pieces run from here, one per piece made (cut or read).
constexpr int32_t kChainedCacheIdBase = 400000;

struct TChainedPiece {
    TSprite* sprite;
    int32_t x, y;        // position inside the picture
    CSortSprite* node;   // used when the tile is chained to another
    TImageRecord* image; // the tile's size, sprite, flags 1 and box (0, 0, width, height)
    int32_t cacheId;
};

class CChainedImage {
public:
    CChainedImage() = default;
    ~CChainedImage();
    CChainedImage(const CChainedImage&) = delete;
    CChainedImage& operator=(const CChainedImage&) = delete;

    // Cuts a 16-bit sprite into tiles of tileWidth x tileHeight, row by row;
    // tiles at the right and bottom edges are cut short, and fully
    // transparent tiles get no piece.
    void CutIntoPieces(const TSprite* sprite, int32_t tileWidth, int32_t tileHeight);
    // Adds the tiles that lie on screen, with the picture at (x, y), to the
    // head node: the first takes the head itself, the others are chained in
    // front of it at its depth. The number of tiles added.
    int32_t Emit(int32_t x, int32_t y, CSortSprite* head);
    // Emit of piece `index` alone; `last` is the last node of the head's
    // chain (the head itself at first) and moves on. `node`, when given,
    // carries the tile instead of the piece's own node (users that show one
    // picture several times a frame). 1 when it was added.
    int32_t EmitPiece(int32_t index, int32_t x, int32_t y, CSortSprite* head, CSortSprite** last,
                      CSortSprite* node = nullptr);
    // Frees every piece, dropping their textures first.
    void Clear();

    // false when a write fails.
    bool Write(FILE* file) const;
    // Replaces the picture by the block at the file's position; the piece
    // count. A block whose counts or sizes do not fit the file, or whose
    // sprites are damaged, leaves the picture empty and gives 0.
    int32_t Read(FILE* file);

    // Cache id the next piece gets.
    static int32_t NextCacheId();

    int32_t m_pieceCount = 0;
    int32_t m_reserved[2] = {};
    int32_t m_width = 0, m_height = 0;
    TChainedPiece** m_pieces = nullptr;

private:
    static TChainedPiece* MakePiece(TSprite* sprite, int32_t x, int32_t y);
    static void FreePiece(TChainedPiece* piece);
};

// The pictures of one roof.
class CChainedImageList {
public:
    CChainedImageList() = default;
    ~CChainedImageList();
    CChainedImageList(const CChainedImageList&) = delete;
    CChainedImageList& operator=(const CChainedImageList&) = delete;

    // A new empty picture at the end of the list.
    CChainedImage* Append();
    // Emit for every picture with the same head node; the sum. The caller
    // adds the head node to the sorter when it is not 0.
    int32_t EmitAll(int32_t x, int32_t y, CSortSprite* head);

    int32_t m_count = 0;
    CChainedImage** m_images = nullptr;
};
