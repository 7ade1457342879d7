// The run-length sprite: the one picture format of the game.
//
// A sprite is one contiguous little-endian block:
//   int32 total size in bytes (0 marks a container, below)
//   int32 offset of the pixel data from the block start
//   int16 width, int16 height
//   one row record per row, then the pixel data.
// A row record is 8 + 4 × n bytes: int16 n (spans in the row), int32 the
// row's pixel field, n × (int16 x of the first pixel, int16 count) in
// increasing x, and n once more so rows can be walked backwards. The pixel
// data holds the pixels of the spans only, row after row.
//
// Pixels: 16-bit sprites hold 5-6-5 (or 5-5-5 after SpriteTo555) pixels,
// 8-bit sprites intensity bytes, 32-bit sprites four bytes with the alpha in
// the fourth. A zero pixel (zero alpha) is transparent and never in a span.
//
// In-memory form. The row field always holds the byte offset of the row's
// first pixel from the sprite's pixel base: the relative form of the file.
// The "absolute" form of 32-bit programs, which kept addresses in 32-bit
// fields, does not exist here, so SpriteToAbsolute and its relatives leave
// the block as it is, and a block is always written and copied as it stands.
// Pixels are read and written unaligned (memcpy), as sprites inside
// containers need not be aligned. Every reader of pixels goes through
// SpritePixelBase:
//   - normally the pixel base is block + pixel-data offset;
//   - a sprite whose total size equals its pixel-data offset and whose first
//     row has spans is a rectangle shape (MakeRectSprite without pixels,
//     MakeRectShapeSprite): its block is followed by an 8-byte pointer to
//     external pixels (null for a pure shape), not counted in the total size.
//     Blocks made by the builders with no pixels have no spans at all, so
//     their pixel base is never read.
//
// Containers. A block whose first int32 is 0 holds member sprites: int32 0,
// int32 member count, one int32 slot per member holding the member's byte
// offset from the container's start, then the members' blocks. Containers
// are always one block (flattened): a container is built from separate
// sprites with FlattenSpriteContainer, which copies them in. Members may be
// containers themselves.
//
// Ownership: every sprite and container block comes from MemAlloc and is
// released with FreeSprite (or MemFree). Before freeing or rewriting a sprite
// that the render library may have drawn, its owner calls
// ReleaseSpriteTexture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Packed: members of a container follow each other directly, so a sprite
// may start at any address.
struct __attribute__((packed)) TSprite {
    int32_t size;        // total bytes; 0 for a container
    int32_t pixelOffset; // pixel data offset; member count for a container
    int16_t width;
    int16_t height;
};
static_assert(sizeof(TSprite) == 12 && alignof(TSprite) == 1, "sprite head is 12 unaligned bytes");

constexpr int kSpriteHeadSize = 12;
// Bytes after a rectangle shape's header that hold its external pixel base.
constexpr int kSpriteExternalSlotSize = 8;

// ---- Row records -----------------------------------------------------------

inline int16_t SpriteRead16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int32_t SpriteRead32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void SpriteWrite16(uint8_t* p, int v)
{
    int16_t w = int16_t(v);
    std::memcpy(p, &w, 2);
}
inline void SpriteWrite32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

inline const uint8_t* SpriteFirstRow(const TSprite* sprite) { return reinterpret_cast<const uint8_t*>(sprite) + kSpriteHeadSize; }
inline uint8_t* SpriteFirstRow(TSprite* sprite) { return reinterpret_cast<uint8_t*>(sprite) + kSpriteHeadSize; }
// End of the row records (where the pixel data would start).
inline const uint8_t* SpriteRowsEnd(const TSprite* sprite) { return reinterpret_cast<const uint8_t*>(sprite) + sprite->pixelOffset; }

inline int RowSpanCount(const uint8_t* row) { return SpriteRead16(row); }
inline int32_t RowPixelField(const uint8_t* row) { return SpriteRead32(row + 2); }
inline int RowSpanStart(const uint8_t* row, int i) { return SpriteRead16(row + 6 + 4 * i); }
inline int RowSpanLength(const uint8_t* row, int i) { return SpriteRead16(row + 8 + 4 * i); }
inline int RowRecordSize(int spans) { return 8 + 4 * spans; }
inline const uint8_t* NextSpriteRow(const uint8_t* row) { return row + RowRecordSize(RowSpanCount(row)); }
// The record that ends at `rowEnd`, found through its closing count.
inline const uint8_t* PreviousSpriteRow(const uint8_t* rowEnd) { return rowEnd - RowRecordSize(SpriteRead16(rowEnd - 2)); }
// The record of row `y` (0 ≤ y ≤ height; y = height gives the rows' end).
const uint8_t* SpriteRowAt(const TSprite* sprite, int y);
// Total pixels of one row's spans.
int RowPixelCount(const uint8_t* row);

// Where row fields point from (see the head of this file).
const uint8_t* SpritePixelBase(const TSprite* sprite);
inline uint8_t* SpritePixelBase(TSprite* sprite) { return const_cast<uint8_t*>(SpritePixelBase(static_cast<const TSprite*>(sprite))); }
inline const uint8_t* RowPixels(const uint8_t* base, const uint8_t* row) { return base + RowPixelField(row); }

// ---- Containers --------------------------------------------------------------

inline bool IsSpriteContainer(const TSprite* sprite) { return sprite->size == 0; }
inline int SpriteContainerCount(const TSprite* sprite) { return sprite->pixelOffset; }
const TSprite* SpriteContainerMember(const TSprite* container, int index);
TSprite* SpriteContainerMember(TSprite* container, int index);
// Bytes of the whole block: the total size of a plain sprite, the head,
// slots and members of a container.
size_t SpriteBlockSize(const TSprite* sprite);

// One block holding copies of `members` (containers among them copied whole).
TSprite* FlattenSpriteContainer(const TSprite* const* members, int count);

// ---- Builders ----------------------------------------------------------------

// Sprites of raw buffers (row stride = width); zero pixels are transparent.
TSprite* CreateSprite16(const uint16_t* pixels, int width, int height);
TSprite* ConvertBitmapToSprite16(const uint16_t* pixels, int width, int height);
// Builds into `destination`, which holds MaxSpriteHeaderSize + 2 × pixels.
TSprite* CreateSprite16Into(const uint16_t* pixels, int width, int height, void* destination);
TSprite* CreateSprite8(const uint8_t* pixels, int width, int height);
// Four bytes per pixel, alpha in the fourth byte (the top byte of the value).
TSprite* ConvertBitmapToSprite32(const uint32_t* pixels, int width, int height);
// The pixel image where lowest ≤ value ≤ highest (unsigned compare).
TSprite* CreateSpriteInValueRange(const uint16_t* values, const uint16_t* pixels, int width, int height,
                                  uint16_t lowest, uint16_t highest);
// Container of four value bands, brightest first.
TSprite* CreateBandedSprite(const uint16_t* values, const uint16_t* pixels, int width, int height);
// A 32-bit sprite of the 16-bit one, centred in (width + extra) × (height + extra).
TSprite* SpritePromote16to32(const TSprite* sprite, int is565, int mirror, int extraWidth, int extraHeight);
int MaxSpriteHeaderSize(int width, int height);

// ---- Address forms -------------------------------------------------------------

// The in-memory form is the relative form: these leave the block unchanged.
void SpriteToAbsolute(TSprite* sprite);
void SpriteToRelative(TSprite* sprite);
void Sprite32ToAbsolute(TSprite* sprite);
void Sprite32ToRelative(TSprite* sprite);

// ---- Files ---------------------------------------------------------------------

// Write the file form; false when a write fails.
bool WriteSprite(FILE* file, const TSprite* sprite);
bool WriteSprite32(FILE* file, const TSprite* sprite);
// A sprite or flattened container, or null when the stream ends early or the
// block is damaged (sizes, row records or spans that do not fit, rows whose
// pixels lie outside the block, containers nested more than 16 deep).
// ReadSprite takes 2-byte pixels, ReadSprite32 4-byte pixels.
TSprite* ReadSprite(FILE* file);
TSprite* ReadSprite32(FILE* file);

// Whether `bytes` bytes at `block` form a sound plain sprite with pixels of
// `pixelBytes` bytes: head, row records and spans within the width, height
// and size, every row's pixels inside the block.
bool CheckSpriteBlock(const void* block, size_t bytes, int pixelBytes);

// ---- Copying, freeing, converting --------------------------------------------------

void FreeSprite(TSprite** sprite);
// Byte copy of the whole block; `destination` holds SpriteBlockSize bytes.
void CopySprite(void* destination, const TSprite* sprite);
// Every pixel p becomes ((p >> 1) & 0x7FE0) | (p & 0x001F).
void SpriteTo555(TSprite* sprite);
void TileTo555(uint16_t* tile); // 64 × 64 pixels
void PixelsTo555(uint16_t* pixels, int count);
int CountSpriteSpans(const TSprite* sprite);

// ---- Texture cache seam ------------------------------------------------------

// The render binding installs the texture cache's release operation here;
// with none installed, releasing does nothing. `flag` as the cache takes it
// (1 when the picture is freed, 0 when it is about to be rebuilt).
using SpriteTextureRelease = void (*)(const void* picture, int flag);
SpriteTextureRelease SetSpriteTextureRelease(SpriteTextureRelease release);
void ReleaseSpriteTexture(const void* picture, int flag);
// Also told of every released picture, with or without a render library:
// what was made from the picture goes with it. Null: none. (The floor
// renderer listens; the render library links this file but not the binding.)
using SpriteReleaseListener = void (*)(const void* picture);
void SetSpriteReleaseListener(SpriteReleaseListener listener);
