/*
 * Switches the shared 16-bit pixel layout and derives both green values from the same flag.
 */
#include "graphics/EffectPixelFormat.h"

int32_t g_EffectIs565 = 1;
int32_t g_EffectGreenMax = 63;
float g_EffectGreenScale = 1.0f / 63.0f;

void SetEffectPixelFormat(int32_t is565)
{
    g_EffectIs565 = is565 ? 1 : 0;
    g_EffectGreenMax = is565 ? 63 : 31;
    g_EffectGreenScale = 1.0f / float(g_EffectGreenMax);
}
