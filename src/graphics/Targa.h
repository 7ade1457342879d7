// Plain Targa pictures: uncompressed 24-bit true colour, read into pixels in
// file byte order (blue, green, red), top row first in memory.
#pragma once

#include <cstdint>

// Reads `name` into a new MemAlloc'd buffer of width × height × 3 bytes.
// Returns true on success. A missing file leaves *pixels null and the sizes
// at −1 silently; a short or malformed file shows "File reading error"
// (caption "LoadTarga") and also ends with no buffer and sizes of −1; so does
// a file that is not uncompressed 24-bit true colour (type 2, 24 bits).
bool LoadTarga(uint8_t** pixels, int* width, int* height, const char* name);

// Writes an 18-byte header (type 2, 24 bits, rows top first) and the pixels;
// 0 when the name is null or the file does not open, else 1.
int WriteTarga(const uint8_t* pixels, int width, int height, const char* name);
