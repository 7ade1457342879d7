/*
 * Reads and edits packed semantic values in place. No offsets are stored: a value lies behind the
 * widths of all present lower bits, so inserting or removing one shifts those after it, and mask
 * and bytes have to change together. Setting a value removes the old one first and then inserts
 * the new one at its sorted place.
 */
#include "world/ObjectSemantics.h"

#include "core/ByteOrder.h"
#include "core/Error.h"

#include <cstring>

// Indexed by bit number, sixteen to a row. The widths add up to 36 bytes, so a record cannot hold
// every semantic at once. Stored records carry no widths, so changing one here would misplace the
// values behind it.
const int kSemanticWidth[kSemanticCount] = {
    2, 1, 1, 2, 2, 2, 2, 0, 2, 0, 2, 1, 2, 0, 0, 0,
    2, 1, 0, 2, 2, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 2,
};

const int kSemanticExportOrder[] = {1, 4, 5, 6, 9, 10, 11, 12, 13, 16, 17, 0, 18, 19, 23, 24, 30, 31, -1};

namespace {

// Sum of the widths of the present semantics in [first, last).
int PackedWidth(int32_t mask, int first, int last)
{
    int size = 0;
    for (int bit = first; bit < last; ++bit)
        if (HasSemantic(mask, bit))
            size += kSemanticWidth[bit];
    return size;
}

int32_t BitOf(int bit)
{
    // The shift is unsigned so that bit 31 is formed without overflowing a signed int.
    return int32_t(uint32_t(1) << bit);
}

} // namespace

int GetSemantic(const uint8_t* values, int32_t mask, int bit)
{
    if (!HasSemantic(mask, bit))
        return 0;
    // With semantics 0, 1 and 3 present, semantic 3 starts at 2 + 1 = 3; bytes 1 and 44 there read
    // as 300.
    const int offset = PackedWidth(mask, 0, bit);
    const int width = kSemanticWidth[bit];
    if (offset + width > kSemanticValueBytes)
        return 0;
    if (width == 1)
        return values[offset];
    if (width == 2)
        return values[offset] * 256 + values[offset + 1];
    return 0;
}

int GetObjectSemantic(const ObjectSemantics& semantics, int bit)
{
    return GetSemantic(semantics.values, semantics.mask, bit);
}

int SemanticsSize(int32_t mask)
{
    const int size = PackedWidth(mask, 0, kSemanticCount);
    if (size >= kSemanticValueBytes) {
        Warning("Ill defined object semantics");
        return -1;
    }
    return size;
}

bool SemanticsFit(const uint8_t*, int32_t mask)
{
    // The mask alone fixes the packed size, so the values are not looked at, and unlike
    // SemanticsSize this gives no warning.
    return PackedWidth(mask, 0, kSemanticCount) < kSemanticValueBytes;
}

int SemanticsSizeAfter(int32_t mask, int bit)
{
    return PackedWidth(mask, bit + 1, kSemanticCount);
}

void RemoveSemantic(uint8_t* values, int32_t& mask, int bit)
{
    if (!HasSemantic(mask, bit))
        return;
    const int width = kSemanticWidth[bit];
    if (width == 0) {
        mask &= ~BitOf(bit);
        return;
    }
    const int size = SemanticsSize(mask);
    if (size < 0)
        return;
    const int offset = PackedWidth(mask, 0, bit);
    // Removing semantic 1 from 0, 1 and 3 (5 bytes) moves 2 bytes from offset 3 to 2. The ranges
    // can overlap, hence memmove; the byte past the new end keeps its old content.
    std::memmove(values + offset, values + offset + width, size_t(size - offset - width));
    mask &= ~BitOf(bit);
}

void RemoveObjectSemantic(ObjectSemantics& semantics, int bit)
{
    RemoveSemantic(semantics.values, semantics.mask, bit);
}

void SetSemanticBytes(uint8_t* values, int32_t& mask, int bit, int first, int second)
{
    if (HasSemantic(mask, bit)) {
        RemoveSemantic(values, mask, bit);
        if (HasSemantic(mask, bit))
            RemoveSemantic(values, mask, bit);
    }
    const int width = kSemanticWidth[bit];
    if (width == 0) {
        mask |= BitOf(bit);
        return;
    }
    const int size = SemanticsSize(mask);
    if (size < 0)
        return;
    // 13 packed bytes still take a two-byte value, 14 do not.
    if (size + width >= kSemanticValueBytes) {
        Warning("Object semantics property overflow");
        return;
    }
    // The bit is not in the mask yet. Inserting semantic 1 between 0 and 3 gives 4 - 2 = 2, and
    // the two bytes of semantic 3 move up by one.
    const int offset = size - SemanticsSizeAfter(mask, bit);
    std::memmove(values + offset + width, values + offset, size_t(size - offset));
    values[offset] = uint8_t(first);
    if (width == 2)
        values[offset + 1] = uint8_t(second);
    mask |= BitOf(bit);
}

void SetSemantic(uint8_t* values, int32_t& mask, int bit, int value)
{
    switch (kSemanticWidth[bit]) {
    case 0:
        SetSemanticBytes(values, mask, bit, 0, 0);
        break;
    case 1:
        SetSemanticBytes(values, mask, bit, value, 0);
        break;
    default:
        // Values from 0 to 65535 read back unchanged; 300 is stored as 1 and 44.
        SetSemanticBytes(values, mask, bit, value / 256, value % 256);
        break;
    }
}

void SetObjectSemantic(ObjectSemantics& semantics, int bit, int value)
{
    SetSemantic(semantics.values, semantics.mask, bit, value);
}

ObjectSemantics ReadSemanticsRecord(const uint8_t* bytes)
{
    ObjectSemantics semantics;
    semantics.mask = GetLE32(bytes);
    std::memcpy(semantics.values, bytes + 4, kSemanticValueBytes);
    return semantics;
}

void WriteSemanticsRecord(const ObjectSemantics& semantics, uint8_t* bytes)
{
    PutLE32(bytes, semantics.mask);
    std::memcpy(bytes + 4, semantics.values, kSemanticValueBytes);
}
