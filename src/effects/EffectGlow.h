// The pulsing glow of whatever lies under the mouse: every pixel of the
// source brightened by a colour weight that swells and fades with the ticks.
#pragma once

#include "effects/EffectProcessor.h"

#include <cstdint>

// The parameter block; only the three weights are read.
struct TGlowParameters {
    int32_t radius;
    int16_t option;
    int16_t colourWord;
    float speed;
    float red, green, blue;
    float size;
};
static_assert(sizeof(TGlowParameters) == 28);

class CEffectGlow : public CEffect {
public:
    // Reserves six times the sprite's size for the results.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

    int32_t Counter() const { return m_counter; }
    const TGlowParameters& Parameters() const { return m_parameters; }

private:
    TGlowParameters m_parameters{};
    int32_t m_reserve = 0;
    int32_t m_counter = 0;
};
