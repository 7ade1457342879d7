// Raw .bmp pixels in, single images of the image lists out as JPEG files.
#pragma once

#include <cstdint>

// The pixel bytes of a .bmp file: width × height bytes read from the pixel
// data as they stand (one byte a pixel, rows back to back in file order),
// in a new MemAlloc'd buffer. Null when the file does not open, is too
// short, or width × height is not positive.
uint8_t* OpenBmpFile(const char* file, int* width, int* height);

// One picture of an image list (a 16-bit sprite or a raw tile) as a JPEG
// file with libjpeg's defaults. False, and nothing written, when the file
// cannot be created or the picture is of another kind.
bool SaveImageAsJpeg(int32_t image, int32_t list, const char* file);

// A 24-bit picture (red, green, blue; rows from the top) as a JPEG file with
// libjpeg's defaults; false, and no file, when it cannot be written.
bool WriteJpegFile(const char* path, const uint8_t* picture, int32_t width, int32_t height);
