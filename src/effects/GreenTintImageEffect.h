// The poisoned look: the picture keeps its green while red and blue are
// halved, for the effect's lifetime.
#pragma once

#include "effects/EffectProcessor.h"

class CGreenTintImageEffect : public CEffect {
public:
    // Reserves the sprite's size for the result.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

private:
    int32_t m_reserve = 0;
};
