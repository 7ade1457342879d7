// The effect draws of the renderer: sprites drawn with a blend (8-bit
// intensity maps tinted by a colour, additive 16-bit pictures, alpha) and
// the glow primitives (lines, squares and quads that brighten what lies
// under them).
#pragma once

#include "platform/render/renderer/SpriteDrawing.h"

#include <cstdint>

struct TSprite;

// Render flags of the effect draw.
constexpr int32_t kEffectMirrorX = 0x20;
constexpr int32_t kEffectMirrorY = 0x40;
// 8-bit pixels are intensities: the colour 0xRRGGBB scaled by them is added.
constexpr int32_t kEffectTinted8 = 0x8000;
// 16-bit pixels are added, scaled by the alpha.
constexpr int32_t kEffectAdditive16 = 0x200000;
// 8-bit pixels are the opacity of the colour 0xRRGGBB.
constexpr int32_t kEffectAlpha8 = 0x800000;

// `alpha` 0 to 255 weighs a plain or additive picture.
void DrawEffectSprite(const PixelTarget& target, const TSprite* sprite, int32_t x, int32_t y, int32_t flags,
                      int32_t alpha, int32_t colour);
// The colour is 5-6-5 whatever the target's layout; the width goes from the
// first to the second along the line.
void DrawGlowLine(const PixelTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour,
                  int32_t width0, int32_t width1);
// A soft disc filling the box, brightest at its centre.
void DrawGlowSquare(const PixelTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t colour);
// Four corners of x, y and a 5-6-5 colour; the colours blend across.
void DrawGlowQuad(const PixelTarget& target, const int32_t corners[4][3]);
