// Raw .bmp pixels in; single images of the image lists and 24-bit pictures
// of the screen out as JPEG, PNG or Targa files.
#pragma once

#include <cstdint>
#include <memory>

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
// The picture as 8-bit RGB PNG without interlacing; false, and no file, when
// it cannot be written.
bool WritePngFile(const char* path, const uint8_t* picture, int32_t width, int32_t height);
// The picture as an uncompressed 24-bit Targa file with top-down rows (the
// Targa's own blue, green, red order); false, and no file, on failure.
bool WriteTgaFile(const char* path, const uint8_t* picture, int32_t width, int32_t height);

// The screen as 24-bit pixels (red, green, blue; rows from the top); null
// without a surface. The surface must be locked.
std::unique_ptr<uint8_t[]> CaptureScreen24(int32_t* width, int32_t* height);
