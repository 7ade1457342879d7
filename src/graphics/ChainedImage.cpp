/*
 * Holds a 16-bit picture as tile sprites, cut from a sprite or read from a file block, and hangs
 * the tiles on screen on a sort node. Cutting and reading both build tiles through MakePiece, and
 * Clear undoes them through FreePiece. A tile is counted only once it is fully made, so Clear is
 * right even after a read that stopped halfway. Tiles carry nodes of their own that are filled
 * anew at each emit, so a picture shown twice at once needs nodes from the caller.
 */
#include "graphics/ChainedImage.h"

#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cstring>
#include <new>

int32_t g_ProgramClosing = 0;

namespace {

// Shared by all pictures and only counted up; freed pieces do not give their ids back.
int32_t g_nextCacheId = kChainedCacheIdBase;

// Bytes from the file position to its end, -1 when it cannot be told.
long RemainingBytes(FILE* file)
{
    // Seeks to the end and back, so the caller goes on reading where it was.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end - here;
}

} // namespace

int32_t CChainedImage::NextCacheId()
{
    return g_nextCacheId;
}

CChainedImage::~CChainedImage()
{
    Clear();
}

// Takes the sprite over: FreePiece frees it together with the image record and the node.
TChainedPiece* CChainedImage::MakePiece(TSprite* sprite, int32_t x, int32_t y)
{
    auto* piece = static_cast<TChainedPiece*>(MEM_ALLOC(sizeof(TChainedPiece)));
    auto* image = static_cast<TImageRecord*>(MEM_ALLOC(sizeof(TImageRecord)));
    // Zeroing also leaves box[0] and box[1] at 0, so the box covers the whole tile.
    std::memset(image, 0, sizeof *image);
    image->width = sprite->width;
    image->height = sprite->height;
    image->data = sprite;
    image->flags = 1;
    image->box[2] = sprite->width;
    image->box[3] = sprite->height;
    piece->sprite = sprite;
    piece->x = x;
    piece->y = y;
    // The node is built in raw memory, which is why FreePiece calls its destructor by hand before
    // freeing it.
    piece->node = new (MEM_ALLOC(sizeof(CSortSprite))) CSortSprite;
    piece->image = image;
    piece->cacheId = g_nextCacheId++;
    return piece;
}

void CChainedImage::FreePiece(TChainedPiece* piece)
{
    // The texture is looked up by the sprite, so it has to go before the sprite is freed.
    if (!g_ProgramClosing)
        ReleaseSpriteTexture(piece->sprite, 1);
    MemFree(piece->image);
    FreeSprite(&piece->sprite);
    piece->node->~CSortSprite();
    MemFree(piece->node);
    MemFree(piece);
}

void CChainedImage::Clear()
{
    for (int32_t i = 0; i < m_pieceCount; ++i)
        FreePiece(m_pieces[i]);
    MemFree(m_pieces);
    // Reset so that a second Clear, such as the destructor's after an explicit one, finds no
    // pieces.
    m_pieces = nullptr;
    m_pieceCount = 0;
}

void CChainedImage::CutIntoPieces(const TSprite* sprite, int32_t tileWidth, int32_t tileHeight)
{
    Clear();
    const int32_t width = sprite->width;
    const int32_t height = sprite->height;
    // Set before the size check: a picture that gets no pieces still keeps its size.
    m_width = width;
    m_height = height;
    if (width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    auto* picture = static_cast<uint16_t*>(MEM_ALLOC(pixels * 2));
    // Pixels the blit does not touch stay 0, which the tile test below takes as transparent.
    std::memset(picture, 0, pixels * 2);
    BlitSprite16(picture, sprite, width, height, 0, 0, 0);

    // Rounded up so the cut edge tiles count: 300 pixels in tiles of 128 give 427 / 128 = 3
    // columns, 128, 128 and 44 wide. The array has room for every tile; skipped transparent ones
    // leave slots at its end unused.
    const int32_t columns = (width + tileWidth - 1) / tileWidth;
    const int32_t rows = (height + tileHeight - 1) / tileHeight;
    m_pieces = static_cast<TChainedPiece**>(MEM_ALLOC(size_t(columns) * size_t(rows) * sizeof(TChainedPiece*)));
    auto* tile = static_cast<uint16_t*>(MEM_ALLOC(size_t(tileWidth) * size_t(tileHeight) * 2));
    for (int32_t y = 0; y < height; y += tileHeight) {
        const int32_t tileRows = std::min(tileHeight, height - y);
        for (int32_t x = 0; x < width; x += tileWidth) {
            const int32_t tileColumns = std::min(tileWidth, width - x);
            uint32_t sum = 0;
            for (int32_t row = 0; row < tileRows; ++row) {
                const uint16_t* source = picture + size_t(y + row) * size_t(width) + size_t(x);
                // Rows are packed at the tile's real width, not tileWidth, so a cut tile is handed
                // on without gaps.
                uint16_t* target = tile + size_t(row) * size_t(tileColumns);
                std::memcpy(target, source, size_t(tileColumns) * 2);
                for (int32_t column = 0; column < tileColumns; ++column)
                    sum |= target[column];
            }
            // The sum is the OR of all pixels, so it is 0 only when every one of them is 0.
            if (sum != 0)
                m_pieces[m_pieceCount++] = MakePiece(CreateSprite16(tile, tileColumns, tileRows), x, y);
        }
    }
    MemFree(tile);
    MemFree(picture);
}

int32_t CChainedImage::Emit(int32_t x, int32_t y, CSortSprite* head)
{
    int32_t added = 0;
    // The head may already have a chain from another picture, as in EmitAll, so new tiles go on
    // after its end.
    CSortSprite* last = head;
    while (last->m_next)
        last = last->m_next;
    for (int32_t i = 0; i < m_pieceCount; ++i)
        added += EmitPiece(i, x, y, head, &last);
    return added;
}

int32_t CChainedImage::EmitPiece(int32_t index, int32_t x, int32_t y, CSortSprite* head, CSortSprite** last,
                                 CSortSprite* node)
{
    if (index < 0 || index >= m_pieceCount)
        return 0;
    TChainedPiece* piece = m_pieces[index];
    const int32_t a = x + piece->x;
    const int32_t b = y + piece->y;
    // The edges count as on screen: a tile 128 wide is kept at a = -128 and dropped at -129.
    if (a > g_ScreenWidth || b > g_ScreenHeight || a < -piece->sprite->width || b < -piece->sprite->height)
        return 0;
    // A head without an image takes the tile itself. The caller must therefore pass a fresh head
    // for each group of tiles, with its drawing state already set, as the chained tiles copy that
    // state. `last` stays put, since the head is already in the chain.
    if (!head->m_image) {
        head->m_x = a;
        head->m_y = b;
        head->m_image = piece->image;
        head->m_cacheId = piece->cacheId;
        return 1;
    }
    if (!node)
        node = piece->node;
    // The node may have been used by an earlier emit, so it is set up anew before the head's state
    // is copied in.
    node->Init();
    node->m_effectFlags = head->m_effectFlags;
    node->m_opacity = head->m_opacity;
    std::memcpy(node->m_world1, head->m_world1, sizeof node->m_world1);
    std::memcpy(node->m_world2, head->m_world2, sizeof node->m_world2);
    node->m_renderValue1 = head->m_renderValue1;
    node->m_ownDrawFlags = head->m_ownDrawFlags;
    node->m_x0 = head->m_x0;
    node->m_y0 = head->m_y0;
    node->m_x1 = head->m_x1;
    node->m_y1 = head->m_y1;
    node->m_sortFlags = head->m_sortFlags | kSortSameDepth;
    node->m_x = a;
    node->m_y = b;
    node->m_image = piece->image;
    node->m_cacheId = piece->cacheId;
    *last = (*last)->AttachChild(node);
    return 1;
}

bool CChainedImage::Write(FILE* file) const
{
    // The order of the fields must match the header and piece loop in Read. The first failed write
    // skips all that follow.
    bool ok = WriteLE32(file, m_pieceCount) && WriteLE32(file, m_reserved[0]) && WriteLE32(file, m_reserved[1]) &&
              WriteLE32(file, m_width) && WriteLE32(file, m_height);
    for (int32_t i = 0; ok && i < m_pieceCount; ++i)
        ok = WriteLE32(file, m_pieces[i]->x) && WriteLE32(file, m_pieces[i]->y) &&
             WriteSprite(file, m_pieces[i]->sprite);
    return ok;
}

int32_t CChainedImage::Read(FILE* file)
{
    Clear();
    m_reserved[0] = m_reserved[1] = 0;
    m_width = m_height = 0;
    int32_t header[5];
    for (int32_t& value : header)
        if (!ReadLE32(file, value))
            return 0;
    // Each piece takes at least its position and a sprite head.
    constexpr long kSmallestPiece = 8 + kSpriteHeadSize;
    // Taken after the header, so it covers only the pieces. The check below keeps a damaged count
    // from asking for a huge array.
    const long remaining = RemainingBytes(file);
    if (header[0] < 0 || header[3] < 0 || header[4] < 0 || remaining < 0 || header[0] > remaining / kSmallestPiece)
        return 0;
    const bool to555 = g_VorskedRenderer && !g_VorskedDisplay565;
    // An empty block still gets one slot, so the request is never for 0 bytes.
    m_pieces = static_cast<TChainedPiece**>(MEM_ALLOC(size_t(header[0] ? header[0] : 1) * sizeof(TChainedPiece*)));
    for (int32_t i = 0; i < header[0]; ++i) {
        int32_t x = 0, y = 0;
        TSprite* sprite = nullptr;
        // A container sprite is refused even when it was read whole. The sprite is not in m_pieces
        // yet, so it is freed here, while Clear frees the pieces made before it.
        if (!ReadLE32(file, x) || !ReadLE32(file, y) || !(sprite = ReadSprite(file)) || IsSpriteContainer(sprite)) {
            FreeSprite(&sprite);
            Clear();
            return 0;
        }
        if (to555)
            SpriteTo555(sprite);
        m_pieces[m_pieceCount++] = MakePiece(sprite, x, y);
    }
    // Stored only after the last piece, so a failed read leaves these fields and the sizes at 0.
    m_reserved[0] = header[1];
    m_reserved[1] = header[2];
    m_width = header[3];
    m_height = header[4];
    // Also 0 for a sound block without pieces, so 0 alone does not tell failure from an empty
    // picture.
    return m_pieceCount;
}

CChainedImageList::~CChainedImageList()
{
    for (int32_t i = 0; i < m_count; ++i) {
        m_images[i]->~CChainedImage();
        MemFree(m_images[i]);
    }
    MemFree(m_images);
}

CChainedImage* CChainedImageList::Append()
{
    // Only the array of pointers moves when it grows; pictures handed out earlier stay where they
    // are.
    m_images = static_cast<CChainedImage**>(MEM_REALLOC(m_images, size_t(m_count + 1) * sizeof(CChainedImage*)));
    m_images[m_count] = new (MEM_ALLOC(sizeof(CChainedImage))) CChainedImage;
    return m_images[m_count++];
}

// The first visible tile of any of the pictures takes the head; the tiles of later pictures join
// the same chain.
int32_t CChainedImageList::EmitAll(int32_t x, int32_t y, CSortSprite* head)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < m_count; ++i)
        sum += m_images[i]->Emit(x, y, head);
    return sum;
}
