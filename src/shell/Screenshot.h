// Numbered JPEG screenshots of the screen under "capture\".
#pragma once

#include "graphics/ImageFiles.h"

#include <cstdint>
// "capture\Keltaron_%d.jpg" with the next free number; the number, or 0
// when nothing was written. The surface must be locked.
int32_t WriteJpegScreenshot();
