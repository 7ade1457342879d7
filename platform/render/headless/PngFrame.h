// Finished frames of the headless library as PNG files, for tests and tools.
#pragma once

#include "platform/render/Vorsked.h"

#include <cstdint>

// Writes the surface's pixels (5-6-5, or 5-5-5 when `is565` is false) as an
// 8-bit RGB picture; false when the file cannot be written.
bool WriteSurfacePng(VorskedSurface& surface, bool is565, const char* path);

// The folder named by KEL_HEADLESS_FRAMES receives every shown frame as
// "frame%06d.png", numbered from 0 since the library was started.
constexpr const char* kHeadlessFramesVariable = "KEL_HEADLESS_FRAMES";
