// The packed properties ("semantics") of objects and items: a 32-bit mask
// (bit i = semantic i present) and the values of the present semantics,
// packed in ascending bit order, 0, 1 or 2 bytes each (two-byte values high
// byte first). The setters keep every record within 15 value bytes.
#pragma once

#include <cstdint>

constexpr int kSemanticCount = 32;
constexpr int kSemanticValueBytes = 16;

// The semantics by bit number.
enum : int {
    kSemFunctionParameter = 0,
    kSemSlot = 1,
    kSemTreasure = 2,
    kSemCount = 3,
    kSemKey = 4,
    kSemDoor = 5,
    kSemLever = 6,
    kSemInside = 7,
    kSemStoryId = 8,
    kSemDisappears = 9,
    kSemChest = 10,
    kSemLight = 11,
    kSemTransforms = 12,
    kSemWithUse = 13,
    kSemUseOn = 14,
    kSemGenerated = 15,
    kSemValue = 16,
    kSemFunction = 17,
    kSemMove = 18,
    kSemItemClass = 19,
    kSemItemStatistic = 20,
    kSemLocked = 21,
    kSemBroken = 22,
    kSemCanCarry = 23,
    kSemWalkThrough = 24,
    kSemClosed = 25,
    kSemProperty = 26,
    kSemStolen = 27,
    kSemPlayerBlock = 28,
    kSemInvisible = 29,
    kSemInventory = 30,
    kSemStrength = 31,
};

// Value width in bytes of each semantic.
extern const int kSemanticWidth[kSemanticCount];
// The semantics the object-type export writes, in column order; ends with -1.
extern const int kSemanticExportOrder[];

struct ObjectSemantics {
    int32_t mask;
    uint8_t values[kSemanticValueBytes];
};
static_assert(sizeof(ObjectSemantics) == 20);

constexpr int kSemanticsRecordSize = 20;

inline bool HasSemantic(int32_t mask, int bit)
{
    return (uint32_t(mask) >> bit) & 1u;
}

inline bool HasSemantic(const ObjectSemantics& semantics, int bit)
{
    return HasSemantic(semantics.mask, bit);
}

// The value; 0 when absent, of width 0, or (in a damaged record) when it
// would lie past the 16 value bytes.
int GetSemantic(const uint8_t* values, int32_t mask, int bit);
int GetObjectSemantic(const ObjectSemantics& semantics, int bit);

// Removing an absent semantic does nothing. A record of 16 or more packed
// bytes is never changed ("Ill defined object semantics").
void RemoveSemantic(uint8_t* values, int32_t& mask, int bit);
void RemoveObjectSemantic(ObjectSemantics& semantics, int bit);
// A value that does not fit is dropped with "Object semantics property
// overflow", leaving the semantic absent.
void SetSemanticBytes(uint8_t* values, int32_t& mask, int bit, int first, int second);
// Width 1 stores the low byte, width 2 value / 256 and value % 256.
void SetSemantic(uint8_t* values, int32_t& mask, int bit, int value);
void SetObjectSemantic(ObjectSemantics& semantics, int bit, int value);

bool SemanticsFit(const uint8_t* values, int32_t mask);
// Packed size; -1 after the warning when it is 16 or more.
int SemanticsSize(int32_t mask);
// Widths of the present semantics above the bit.
int SemanticsSizeAfter(int32_t mask, int bit);

// The 20-byte file form: int32 mask, then the 16 value bytes.
ObjectSemantics ReadSemanticsRecord(const uint8_t* bytes);
void WriteSemanticsRecord(const ObjectSemantics& semantics, uint8_t* bytes);
