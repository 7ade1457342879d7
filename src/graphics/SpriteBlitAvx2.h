// The AVX2 form of the plain 16-bit copies (internal to the graphics library).
#pragma once

#include <cstddef>
#include <cstdint>

// Rows of a sprite already placed and cut vertically: `rows` row records from
// `firstRow`, each drawn on the destination row after the previous one
// (destRowStep pixels apart, negative when drawing upside down).
struct CopyRowsJob {
    const uint8_t* firstRow;
    const uint8_t* pixelBase;
    int rows;
    uint16_t* destFirstRow;
    ptrdiff_t destRowStep;
    int x;
    bool mirrored; // sprite column c lands on x + width − 1 − c
    bool inside;   // wholly inside [clipLeft, clipRight)
    int clipLeft, clipRight;
    // Every row is one span over the whole width (an opaque rectangle): row
    // records are 12 bytes apart and every row copies the same columns.
    bool rectangle;
    int width;
};

void CopySpriteRowsAvx2(const CopyRowsJob& job);
