// The object type ("parent"): the 148-byte record of "static\objects.000",
// one per image of the object image list, read and written field by field.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>
#include <cstdio>

// Type flags, in bit order.
enum : int32_t {
    kSbSleep = 0x1,
    kSbTransparent = 0x2,
    kSbShadow = 0x4,
    kSbUseClass = 0x8,
    kSbRealBlack = 0x10,
    kSbForceBackwall = 0x20,
    kSbForceLeftwall = 0x40,
    kSbForceFloor = 0x80,
    kSbNoLookThrough = 0x100,
    kSbTwinkle = 0x200,
    kSbBow = 0x400,
    kSbDirectMove = 0x800,
    kSbAmbientSound = 0x1000,
    kSbLightBlocker = 0x2000,
    kSbLightBridge = 0x4000,
    kSbDontLoopAnimation = 0x8000,
    kSbMakeFloating = 0x10000,
    kSbWalkOn = 0x20000,
    kSbAdditive = 0x40000,
    kSbNeedPerfectMatch = 0x80000,
    kSbShowInObjectBox = 0x100000,
    kSbPutOn = 0x200000,
    kSbRepulsive = 0x400000,
    kSbShootThrough = 0x800000,
    kSbIgnoreObjectInCanReachCheck = 0x1000000,
};

// Flag bits 0 to 24 carry a meaning (and a column of the export).
constexpr int kParentFlagCount = 25;

constexpr int kParentNameSize = 16;
constexpr int kClothingCodeSize = 8;

struct CParentObject {
    ObjectSemantics defaults;
    int32_t weight;
    // Animation of object animation list 1, -1 none.
    int32_t animation;
    int32_t flags;
    char name[kParentNameSize];
    // Rewritten with the record's index on load.
    int32_t id;
    int32_t objectClass;
    // The type that replaces a broken object of this type; 0 or less none.
    int32_t breakForm;
    char clothingCode[kClothingCodeSize];
    // Entry in the transformation table, -1 none (set on load).
    int32_t transformation;
    // The sound-instance slot as the file has it; the live sound instance
    // is the manager's.
    int32_t soundSlot;
    int32_t floatingImage;
    int32_t floatingList;
    int32_t floatingHighlight;
    int32_t floatingPressed;
    int32_t floatingDisabled;
    uint8_t reserved96[4];
    // The point of the footprint that stands for the object (set on load).
    int16_t anchorX;
    int16_t anchorY;
    int32_t weaponAnimation;
    int32_t tradePriority;
    int32_t floatingGroup;
    uint8_t reserved116[8];
    int32_t automapEntry;
    int16_t bridgePatchXOffset;
    int16_t bridgePatchYOffset;
    int16_t bridgePatchXSize;
    int16_t bridgePatchYSize;
    int16_t maxHeightDiff;
    uint8_t reserved138[10];
};

constexpr int kParentRecordSize = 148;

CParentObject ReadParentRecord(const uint8_t* bytes);
void WriteParentRecord(const CParentObject& parent, uint8_t* bytes);

// The record padded into the file for image n: zero, animation -1, own
// index n and name "Object %d".
CParentObject NewParentRecord(int32_t n);

// "Object %d" with the index, as types without a name are called.
void SetDefaultParentName(CParentObject& parent, int32_t n);

// Writes the records at the stream's position; false on a failed write.
bool WriteParentRecords(FILE* file, const CParentObject* parents, size_t count);
