// The 16-bit pixel layout of the image effects, which the font glyph
// builder reads as well.
#pragma once

#include <cstdint>

// Nonzero: 5-6-5; 0: 5-5-5. 1 until the first call of SetEffectPixelFormat.
extern int32_t g_EffectIs565;
// The green channel's maximum (63 or 31) and its reciprocal.
extern int32_t g_EffectGreenMax;
extern float g_EffectGreenScale;

void SetEffectPixelFormat(int32_t is565);
