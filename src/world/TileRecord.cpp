/*
 * Converts tile records to and from the little-endian bytes of the world file and packs live
 * objects into two-word entries. Reading and writing must keep the same offsets. One table drives
 * the flag mapping in both directions, and EncodeTileObject uses it for the top byte of word B.
 * The covered test works apart from these, on the flags of the tile itself.
 */
#include "world/TileRecord.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "world/ObjectInstance.h"
#include "world/ObjectSemantics.h"

#include <algorithm>

namespace {

struct FlagSemantic {
    uint8_t flag;
    int semantic;
};

// kEntryDeleted has no row because it stands for no semantic; EncodeTileObject adds it by hand.
constexpr FlagSemantic kFlagSemantics[] = {
    {kEntryWalkThrough, kSemWalkThrough}, {kEntryInside, kSemInside},         {kEntryMove, kSemMove},
    {kEntryPlayerBlock, kSemPlayerBlock}, {kEntryBroken, kSemBroken},         {kEntryInvisible, kSemInvisible},
};

int32_t PositiveModulo(int32_t value, int32_t divisor)
{
    // The remainder takes the sign of the value: -5 % 64 is -5, and adding 64 gives 59.
    const int32_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

} // namespace

int32_t ReadTileRecordBytes(const uint8_t* bytes, TileRecord* tile)
{
    tile->floor = GetLE16(bytes);
    tile->cover = GetLE16(bytes + 2);
    tile->blocking = GetLE16(bytes + 4);
    // Keeps the loop inside entries. The returned size follows the cut count, so it is at most 16
    // + 8 * 15 = 136 even if the bytes claim more entries.
    tile->count = std::min<uint8_t>(bytes[6], kMaxTileObjects);
    tile->flags = bytes[7];
    tile->word4 = GetLE16(bytes + 8);
    tile->word5 = GetLE16(bytes + 10);
    tile->word6 = GetLE16(bytes + 12);
    tile->word7 = GetLE16(bytes + 14);
    for (int32_t i = 0; i < tile->count; ++i) {
        const uint8_t* entry = bytes + kTileHeaderSize + kTileEntrySize * i;
        tile->entries[i].a = uint32_t(GetLE32(entry));
        tile->entries[i].b = uint32_t(GetLE32(entry + 4));
    }
    return TileRecordSize(*tile);
}

// The count is not limited here: it must be at most 15, and the buffer must hold 16 + 8 * count
// bytes.
int32_t WriteTileRecordBytes(const TileRecord& tile, uint8_t* bytes)
{
    PutLE16(bytes, tile.floor);
    PutLE16(bytes + 2, tile.cover);
    PutLE16(bytes + 4, tile.blocking);
    bytes[6] = tile.count;
    bytes[7] = tile.flags;
    PutLE16(bytes + 8, tile.word4);
    PutLE16(bytes + 10, tile.word5);
    PutLE16(bytes + 12, tile.word6);
    PutLE16(bytes + 14, tile.word7);
    for (int32_t i = 0; i < tile.count; ++i) {
        uint8_t* entry = bytes + kTileHeaderSize + kTileEntrySize * i;
        PutLE32(entry, int32_t(tile.entries[i].a));
        PutLE32(entry + 4, int32_t(tile.entries[i].b));
    }
    return TileRecordSize(tile);
}

TileRecord EmptyTileRecord()
{
    TileRecord tile{};
    tile.floor = 0;
    tile.cover = -1;
    return tile;
}

void TileFlagsToSemanticMask(uint8_t flags, int32_t& mask)
{
    uint32_t bits = uint32_t(mask);
    // Mask bits without a row in the table stay as they were. Flags 0x04 set kSemInside and clear
    // the other five.
    for (const FlagSemantic& pair : kFlagSemantics) {
        if (flags & pair.flag)
            bits |= 1u << pair.semantic;
        else
            bits &= ~(1u << pair.semantic);
    }
    mask = int32_t(bits);
}

void ApplyTileObjectFlags(uint8_t flags, CObjectInstance* instance)
{
    TileFlagsToSemanticMask(flags, instance->semantics.mask);
}

uint8_t SemanticMaskToTileFlags(int32_t mask)
{
    uint8_t flags = 0;
    for (const FlagSemantic& pair : kFlagSemantics)
        if (HasSemantic(mask, pair.semantic))
            flags |= pair.flag;
    return flags;
}

uint32_t EncodeTileObject(int32_t originX, int32_t originY, const CObjectInstance* instance, uint32_t* a,
                          uint32_t* b, bool deleted)
{
    if (instance->parent < 0 || instance->parent >= kEntryParentLimit)
        FatalError("Object type %d does not fit a tile entry", instance->parent);
    // Position 5, 3 with external index 2 makes word A 5 + (3 << 6) + (2 << 12) = 8389.
    const int32_t x = PositiveModulo(originX + instance->x, kTileUnits);
    const int32_t y = PositiveModulo(originY + instance->y, kTileUnits);
    const int32_t height = std::clamp<int32_t>(instance->height, 0, kMaxEntryHeight);
    uint8_t flags = SemanticMaskToTileFlags(instance->semantics.mask);
    if (deleted)
        flags |= kEntryDeleted;
    *b = uint32_t(height) | uint32_t(instance->parent) << 10 | uint32_t(flags) << 24;
    *a = uint32_t(x) | uint32_t(y) << 6 | uint32_t(instance->externalIndex) << 12;
    return *a;
}

bool IsPointCoveredByFlags(uint8_t tileFlags, int32_t x, int32_t y)
{
    if (y >= kCoveredHalfY)
        return true;
    if (!(tileFlags & kTileInside))
        return false;
    // The half flags matter only on an inside tile; with neither set, the whole tile is covered.
    const int32_t xr = x % kTileUnits;
    const int32_t yr = y % kTileUnits;
    // The tile is cut along xr + yr = 64, and the line belongs to the first half: 10, 50 is in it,
    // 20, 50 in the second. If both flags are set, this one wins.
    if (tileFlags & kTileHalfCoveredFirst)
        return xr <= kTileUnits - yr;
    if (tileFlags & kTileHalfCoveredSecond)
        return xr > kTileUnits - yr;
    return true;
}
