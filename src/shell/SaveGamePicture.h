// The screen as pictures that go with a save: the full-size 24-bit Targa
// file "dynamic\shot.xxx" and the small box-filtered 5-6-5 picture of the
// quick-info record. The pixel work takes a buffer, so it runs without a
// screen; the two screen functions read the locked surface into it.
#pragma once

#include <cstdint>

constexpr int kTargaHeaderBytes = 18;

// Writes w x h 16-bit pixels (5-6-5, or 5-5-5 when `is565` is false) as an
// uncompressed top-down Targa file; false when it cannot be written.
bool WriteTargaPicture(const char* path, const uint16_t* pixels, int32_t width, int32_t height, bool is565);
// Box-filters W x H 5-6-5 pixels into a x b 5-6-5 pixels, rows from the
// top; 0 never occurs in the result (it is stored as 1).
void BoxFilterPicture(const uint16_t* pixels, int32_t screenWidth, int32_t screenHeight, int32_t width,
                      int32_t height, uint16_t* out);

// The screen written as a Targa file (the surface must be locked); "Cannot
// write to %s" or "%s written successfully" go to the debug trace.
void SaveScreenshot(const char* fileName);
// The screen box-filtered into `buffer` (width x height pixels).
void CaptureScreenThumbnail(int32_t width, int32_t height, uint16_t* buffer);
