// A live object of the loaded view: its position, drawing, collision and
// animation state and its current semantics.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>

class CSortSprite;
class CSoundInstance;

// Instance flags.
enum : int32_t {
    // Placed inside the view by the object creation.
    kInstancePlaced = 0x1,
    // Drawing and cube must be refreshed.
    kInstanceChanged = 0x4,
    // The external record has been read.
    kInstanceExternalRead = 0x8,
};

class CObjectInstance {
public:
    void MarkChanged() { flags |= kInstanceChanged; }

    // Its position in the instance list.
    int32_t index = 0;
    uint8_t fallSpeed = 0;
    uint8_t acceleration = 0;
    // Relative to the view origin; y includes the height.
    int32_t x = 0;
    int32_t y = 0;
    int32_t previousDrawX = 0;
    int32_t previousDrawY = 0;
    int16_t height = 0;
    // Position plus the offset of the current animation frame.
    int32_t drawX = 0;
    int32_t drawY = 0;
    int32_t parent = 0;
    // Live cube of the cube manager.
    int32_t cube = -1;
    int32_t flags = 0;
    ObjectSemantics semantics{};
    int16_t frame = 0;
    // Animation cache slot of object animation list 1, -1 none.
    int32_t animation = -1;
    uint8_t previousFrame = 0;
    int16_t effectCountdown = 0;
    // Slot of its tile entry (0-14), or an overflow triple with bit 31 set.
    int32_t tileSlot = 0;
    int32_t externalIndex = -1;
    // The inventory entry a temporary instance stands for, -1 none.
    int32_t inventoryEntry = -1;
    // Image cache block of its picture in object image list 0, -1 none.
    int32_t imageBlock = -1;
    int16_t targetHeight = 0;
    void* user = nullptr;
    CSoundInstance* sound = nullptr;
    // Owned; made and freed through the sort-sprite seam.
    CSortSprite* sortSprite = nullptr;
};
