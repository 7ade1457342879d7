// Bubbles drawn into a 16-bit sprite: each one a small lens that magnifies
// the pixels under it, rimmed with its colour. Goes by the filter layout.
#pragma once

#include "graphics/Sprite.h"

#include <cstdint>

struct TSpriteBubble {
    int32_t x = 0, y = 0;
    int32_t size = 0;
    // 5-bit red and blue, green up to the layout's maximum.
    int32_t red = 0, green = 0, blue = 0;
};

// Only pixels the sprite has, inside [left, right) × [top, bottom), change.
void WarpSpriteStrips(TSprite* sprite, int left, int top, int right, int bottom, int count,
                      const TSpriteBubble* bubbles);
