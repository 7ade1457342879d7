/*
 * Turns object types into 148-byte file records and back. Two tables pair a byte offset with a
 * member, and reader and writer both loop over them, so a number has the same place in both
 * directions; texts, reserved bytes and semantics are handled by matching lines in each. Numbers
 * go through little-endian helpers at fixed offsets, so the record does not depend on how the
 * compiler lays out CParentObject.
 */
#include "world/ParentObject.h"

#include "core/ByteOrder.h"

#include <cstring>

namespace {

// Field offsets of the file record.
enum : int {
    // Each offset is the one before plus that field's size: the name at 32 takes 16 bytes, so the
    // id is at 48. The last field, 10 bytes at 138, ends the record at 148.
    kAtDefaults = 0,
    kAtWeight = 20,
    kAtAnimation = 24,
    kAtFlags = 28,
    kAtName = 32,
    kAtId = 48,
    kAtClass = 52,
    kAtBreakForm = 56,
    kAtClothingCode = 60,
    kAtTransformation = 68,
    kAtSoundSlot = 72,
    kAtFloatingImage = 76,
    kAtFloatingList = 80,
    kAtFloatingHighlight = 84,
    kAtFloatingPressed = 88,
    kAtFloatingDisabled = 92,
    kAtReserved96 = 96,
    kAtAnchorX = 100,
    kAtAnchorY = 102,
    kAtWeaponAnimation = 104,
    kAtTradePriority = 108,
    kAtFloatingGroup = 112,
    kAtReserved116 = 116,
    kAtAutomapEntry = 124,
    kAtBridgePatchXOffset = 128,
    kAtBridgePatchYOffset = 130,
    kAtBridgePatchXSize = 132,
    kAtBridgePatchYSize = 134,
    kAtMaxHeightDiff = 136,
    kAtReserved138 = 138,
};

struct Int32Field {
    int offset;
    int32_t CParentObject::*field;
};

// A 32-bit member missing here would be neither written nor read, and ReadParentRecord would
// return it uninitialised.
constexpr Int32Field kInt32Fields[] = {
    {kAtWeight, &CParentObject::weight},
    {kAtAnimation, &CParentObject::animation},
    {kAtFlags, &CParentObject::flags},
    {kAtId, &CParentObject::id},
    {kAtClass, &CParentObject::objectClass},
    {kAtBreakForm, &CParentObject::breakForm},
    {kAtTransformation, &CParentObject::transformation},
    {kAtSoundSlot, &CParentObject::soundSlot},
    {kAtFloatingImage, &CParentObject::floatingImage},
    {kAtFloatingList, &CParentObject::floatingList},
    {kAtFloatingHighlight, &CParentObject::floatingHighlight},
    {kAtFloatingPressed, &CParentObject::floatingPressed},
    {kAtFloatingDisabled, &CParentObject::floatingDisabled},
    {kAtWeaponAnimation, &CParentObject::weaponAnimation},
    {kAtTradePriority, &CParentObject::tradePriority},
    {kAtFloatingGroup, &CParentObject::floatingGroup},
    {kAtAutomapEntry, &CParentObject::automapEntry},
};

struct Int16Field {
    int offset;
    int16_t CParentObject::*field;
};

constexpr Int16Field kInt16Fields[] = {
    {kAtAnchorX, &CParentObject::anchorX},
    {kAtAnchorY, &CParentObject::anchorY},
    {kAtBridgePatchXOffset, &CParentObject::bridgePatchXOffset},
    {kAtBridgePatchYOffset, &CParentObject::bridgePatchYOffset},
    {kAtBridgePatchXSize, &CParentObject::bridgePatchXSize},
    {kAtBridgePatchYSize, &CParentObject::bridgePatchYSize},
    {kAtMaxHeightDiff, &CParentObject::maxHeightDiff},
};

} // namespace

CParentObject ReadParentRecord(const uint8_t* bytes)
{
    CParentObject parent;
    parent.defaults = ReadSemanticsRecord(bytes + kAtDefaults);
    for (const Int32Field& f : kInt32Fields)
        parent.*f.field = GetLE32(bytes + f.offset);
    for (const Int16Field& f : kInt16Fields)
        parent.*f.field = GetLE16(bytes + f.offset);
    std::memcpy(parent.name, bytes + kAtName, kParentNameSize);
    std::memcpy(parent.clothingCode, bytes + kAtClothingCode, kClothingCodeSize);
    // The reserved bytes are carried along so that loading and saving keeps what the file had
    // there.
    std::memcpy(parent.reserved96, bytes + kAtReserved96, sizeof parent.reserved96);
    std::memcpy(parent.reserved116, bytes + kAtReserved116, sizeof parent.reserved116);
    std::memcpy(parent.reserved138, bytes + kAtReserved138, sizeof parent.reserved138);
    return parent;
}

void WriteParentRecord(const CParentObject& parent, uint8_t* bytes)
{
    WriteSemanticsRecord(parent.defaults, bytes + kAtDefaults);
    for (const Int32Field& f : kInt32Fields)
        PutLE32(bytes + f.offset, parent.*f.field);
    for (const Int16Field& f : kInt16Fields)
        PutLE16(bytes + f.offset, parent.*f.field);
    std::memcpy(bytes + kAtName, parent.name, kParentNameSize);
    std::memcpy(bytes + kAtClothingCode, parent.clothingCode, kClothingCodeSize);
    std::memcpy(bytes + kAtReserved96, parent.reserved96, sizeof parent.reserved96);
    std::memcpy(bytes + kAtReserved116, parent.reserved116, sizeof parent.reserved116);
    std::memcpy(bytes + kAtReserved138, parent.reserved138, sizeof parent.reserved138);
}

CParentObject NewParentRecord(int32_t n)
{
    // Going through the reader gives each member the value that zero bytes in a file would give
    // it.
    uint8_t zeros[kParentRecordSize] = {};
    CParentObject parent = ReadParentRecord(zeros);
    // 0 is a valid animation index, so "none" has to be set explicitly.
    parent.animation = -1;
    parent.id = n;
    SetDefaultParentName(parent, n);
    return parent;
}

void SetDefaultParentName(CParentObject& parent, int32_t n)
{
    // The whole field is written: the bytes behind the name reach the file.
    std::memset(parent.name, 0, kParentNameSize);
    // Cut to 15 characters and a terminator: "Object " takes 7, so numbers of up to 8 digits fit
    // whole.
    std::snprintf(parent.name, kParentNameSize, "Object %d", n);
}

bool WriteParentRecords(FILE* file, const CParentObject* parents, size_t count)
{
    // Reused for each record without clearing, which relies on WriteParentRecord filling the whole
    // record.
    uint8_t bytes[kParentRecordSize];
    for (size_t i = 0; i < count; ++i) {
        WriteParentRecord(parents[i], bytes);
        // Stops at the first failure; records written before it stay in the stream. A count of 0
        // writes nothing and succeeds.
        if (std::fwrite(bytes, kParentRecordSize, 1, file) != 1)
            return false;
    }
    return true;
}
