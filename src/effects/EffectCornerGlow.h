// The corner glow of the menu-tree buttons: the pixels near chosen corners
// of a picture blend towards a colour, the more the closer. Computed once
// by Init; its owner keeps it and calls Apply, Update and Release itself.
#pragma once

#include "effects/EffectProcessor.h"

#include <cstdint>

// Corner bits of the mask.
enum : int32_t {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomRight = 4,
    kCornerBottomLeft = 8,
};

struct TCornerGlowParameters {
    float red, green, blue;
    float strength;
    int32_t corners;
    int32_t length;
};
static_assert(sizeof(TCornerGlowParameters) == 24);

// What the menu-tree buttons pass.
constexpr TCornerGlowParameters kMenuButtonGlow{0.7f, 0.63f, 0.25f, 0.75f, kCornerTopLeft | kCornerBottomRight, 30};

class CEffectCornerGlow : public CEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    // The picture made by Init, whatever the source.
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    // Ends the effect when there is no picture.
    int Update(int32_t pixelFormat) override;

private:
    void Compute();

    TCornerGlowParameters m_parameters{};
};
