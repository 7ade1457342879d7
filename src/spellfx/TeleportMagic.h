// The portal's visual: a door of jittering stars, a swirl of star particles
// drawn inwards, the generated arch, a ground image, a looping animation and
// a light, fading in and out with the spell's phases; its scripts run too.
#pragma once

#include "spellfx/InterpreterSpell.h"

#include <cstdint>

class CTeleportMagic : public CInterpreterSpell {
public:
    static constexpr int32_t kStars = 27;
    static constexpr int32_t kParticles = 45;

    // With `scripts` false, for a visual about to be loaded.
    explicit CTeleportMagic(bool scripts = true);
    ~CTeleportMagic() override;
    void Execute() override;
    int32_t Tick() override;
    const char* GetClassName() const override { return "CTeleportMagic"; }

    struct TStar {
        int32_t x, y;
        float a, b, c;
    };
    struct TParticle {
        float radius, angle;
        int32_t size;
    };
    TStar stars[kStars];
    float brightness = 0.0f;
    TParticle particles[kParticles];

private:
    // The projection of the first target's world position.
    void TargetPoint(int32_t& x, int32_t& y) const;
    void DrawFrameStars(int32_t depth);
    void DrawInnerSwirl(int32_t depth);
    void DrawPictures(int32_t alpha);

    int32_t m_groundSlot = -1;
    int32_t m_animationSlot = -1;
    int32_t m_light = -1;
};
