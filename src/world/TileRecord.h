// The tiles of the world file: the tile record (a 16-byte header and up to
// 15 object entries of two 32-bit words), its file form, and the mapping
// between an entry and a live object instance.
#pragma once

#include <cstdint>

class CObjectInstance;

// The world: 512 × 1024 tiles of 64 × 64 world units.
constexpr int32_t kWorldColumns = 512;
constexpr int32_t kWorldRows = 1024;
constexpr int32_t kTileUnits = 64;
constexpr int32_t kWorldWidth = kWorldColumns * kTileUnits;
constexpr int32_t kWorldHeight = kWorldRows * kTileUnits;
// Points at or below this y count as covered everywhere.
constexpr int32_t kCoveredHalfY = 32768;

constexpr int32_t kMaxTileObjects = 15;
constexpr int32_t kTileHeaderSize = 16;
constexpr int32_t kTileEntrySize = 8;
constexpr int32_t kTileSlotSize = kTileHeaderSize + kMaxTileObjects * kTileEntrySize;
// A row's table of 512 uint16 tile offsets, counted from the byte after it.
constexpr int32_t kRowTableSize = kWorldColumns * 2;
constexpr int32_t kRowOffsetTableSize = kWorldRows * 4;
constexpr int32_t kEmptyRowSize = kRowTableSize + kWorldColumns * kTileHeaderSize;
constexpr int32_t kWorldVersion = 103;
constexpr int64_t kEmptyWorldSize = kRowOffsetTableSize + int64_t(kWorldRows) * kEmptyRowSize + 4;

// Tile flags (header byte 7).
enum : uint8_t {
    kTileFloorZero = 0x01,
    kTileReflection = 0x02,
    kTileInside = 0x04,
    kTileFog = 0x08,
    kTileHalfCoveredFirst = 0x10,
    kTileHalfCoveredSecond = 0x20,
    kTileReadExternal = 0x40,
};

// Entry flag byte (word B bits 24-31): six flag semantics and the deleted mark.
enum : uint8_t {
    kEntryWalkThrough = 0x01,
    kEntryInside = 0x04,
    kEntryMove = 0x08,
    kEntryPlayerBlock = 0x10,
    kEntryDeleted = 0x20,
    kEntryBroken = 0x40,
    kEntryInvisible = 0x80,
};

// Word A: x (0-5) and y (6-11) inside the tile, external index (12-31).
// Word B: height (0-9), object type (10-23), flag byte (24-31).
struct TileObjectEntry {
    uint32_t a;
    uint32_t b;
};

constexpr int32_t kMaxEntryHeight = 1023;
constexpr int32_t kEntryParentLimit = 1 << 14;

inline int32_t EntryX(uint32_t a) { return int32_t(a & 63); }
inline int32_t EntryY(uint32_t a) { return int32_t((a >> 6) & 63); }
inline int32_t EntryExternal(uint32_t a) { return int32_t(a >> 12); }
inline int32_t EntryHeight(uint32_t b) { return int32_t(b & 0x3FF); }
inline int32_t EntryParent(uint32_t b) { return int32_t((b >> 10) & 0x3FFF); }
inline uint8_t EntryFlags(uint32_t b) { return uint8_t(b >> 24); }
inline bool EntryDeleted(uint32_t b) { return (EntryFlags(b) & kEntryDeleted) != 0; }

// One tile: the header and the slots of its entries, `count` of them used.
// In the loaded window, floor and cover hold image-cache slots of the tile
// image list instead of image indices (-1 none).
struct TileRecord {
    int16_t floor;
    int16_t cover;
    // Non-zero: the tile blocks walking.
    int16_t blocking;
    uint8_t count;
    uint8_t flags;
    int16_t word4;
    // Second floor height for drawing; -1 the same as word 6.
    int16_t word5;
    // Floor height for drawing; -1 the height of the cell grid.
    int16_t word6;
    int16_t word7;
    TileObjectEntry entries[kMaxTileObjects];
};
static_assert(sizeof(TileRecord) == kTileSlotSize);

// The size of the record's file form: 16 + 8 × count.
inline int32_t TileRecordSize(const TileRecord& tile) { return kTileHeaderSize + kTileEntrySize * tile.count; }
// Reads the header and its entries (a count above 15 is cut to 15); the
// slots past the count are left as they were. Returns the bytes read.
int32_t ReadTileRecordBytes(const uint8_t* bytes, TileRecord* tile);
// Writes the header and `count` entries; returns the bytes written.
int32_t WriteTileRecordBytes(const TileRecord& tile, uint8_t* bytes);
// Floor 0, cover -1, nothing else: the tile of a new world.
TileRecord EmptyTileRecord();

// The tile index (row × 512 + column) of a world point.
inline int32_t TileIndexAt(int32_t x, int32_t y) { return (y / kTileUnits) * kWorldColumns + x / kTileUnits; }
inline bool InWorld(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < kWorldWidth && y < kWorldHeight; }

// Sets or clears semantics 7, 18, 22, 24, 28 and 29 from the flag byte.
void TileFlagsToSemanticMask(uint8_t flags, int32_t& mask);
void ApplyTileObjectFlags(uint8_t flags, CObjectInstance* instance);
// The flag byte of those six semantics in a mask.
uint8_t SemanticMaskToTileFlags(int32_t mask);

// The instance at (origin + its position) as an entry: word A keeps its
// external-index bits only to replace them with the instance's; the height
// is limited to 0-1023 and the position inside the tile is taken modulo 64
// (never negative), so no field spills into its neighbour. An object type
// outside 0-16383 cannot be stored and is fatal. Returns the new word A.
uint32_t EncodeTileObject(int32_t originX, int32_t originY, const CObjectInstance* instance, uint32_t* a,
                          uint32_t* b, bool deleted);

// The covered test with half-tile precision for a tile's flags.
bool IsPointCoveredByFlags(uint8_t tileFlags, int32_t x, int32_t y);

// An object outside the world file: its tile (row × 512 + column, -1 a free
// triple) and its entry words. A live instance of one carries the triple
// number with bit 31 set as its slot.
struct TOverflowObject {
    int32_t tile;
    uint32_t a;
    uint32_t b;
};
constexpr int32_t kOverflowRecordSize = 12;
constexpr uint32_t kOverflowSlotBit = 0x80000000u;

// The world position of a used triple's object.
inline int32_t OverflowX(const TOverflowObject& object)
{
    return object.tile % kWorldColumns * kTileUnits + EntryX(object.a);
}
inline int32_t OverflowY(const TOverflowObject& object)
{
    return object.tile / kWorldColumns * kTileUnits + EntryY(object.a);
}

inline int32_t OverflowSlot(int32_t triple) { return int32_t(uint32_t(triple) | kOverflowSlotBit); }
inline bool IsOverflowSlot(int32_t slot) { return (uint32_t(slot) & kOverflowSlotBit) != 0; }
inline int32_t OverflowTriple(int32_t slot) { return int32_t(uint32_t(slot) & ~kOverflowSlotBit); }
