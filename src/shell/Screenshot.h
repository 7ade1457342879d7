// Numbered JPEG screenshots of the screen under "capture\".
#pragma once

#include <cstdint>
#include <memory>

// The screen as 24-bit pixels (red, green, blue; rows from the top); null
// without a surface. The surface must be locked.
std::unique_ptr<uint8_t[]> CaptureScreen24(int32_t* width, int32_t* height);
// Writes the picture with libjpeg's defaults; false, and no file, on failure.
bool WriteJpegFile(const char* path, const uint8_t* picture, int32_t width, int32_t height);
// "capture\Keltaron_%d.jpg" with the next free number; the number, or 0
// when nothing was written. The surface must be locked.
int32_t WriteJpegScreenshot();
