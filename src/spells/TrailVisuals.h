// Visual spells that exist only for projectiles: the trail of puffs behind
// a flying projectile, and the glowing head of the Homing Flare with its
// light.
#pragma once

#include "spells/ProjectileSprite.h"
#include "spellfx/MagicVisual.h"

#include <cstdint>
#include <vector>

class CEffectSmokeTrail : public CMagicVisual {
public:
    CEffectSmokeTrail() = default;
    CEffectSmokeTrail(int32_t animation, int32_t list, int32_t puffCount, int32_t firstFrame, int32_t blendFlags,
                      int32_t colour, int32_t period, int32_t mode);
    ~CEffectSmokeTrail() override { anim.Release(); }
    void Start(int32_t) override {}
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CEffectSmokeTrail"; }
    int32_t Tick() override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // An entry without a puff.
    static constexpr int32_t kEmptied = -10000000;
    struct TPuff {
        int32_t x = kEmptied, y = kEmptied, z = kEmptied, base = kEmptied, frame = kEmptied;
    };

    int32_t firstFrame = 0;
    TSpriteAnimation anim;
    std::vector<TPuff> puffs;
    int32_t blendFlags = 0;
    int32_t colour = 0;
    int32_t period = 1;
    int32_t mode = 0;
    int32_t previous[3] = {0, 0, 0};
    int32_t ticks = 0;

private:
    void Emit(TPuff& puff, bool flying, int32_t x, int32_t y, int32_t z, int32_t base, int32_t frame, bool jitter);
};

class CHomingFlareTarget : public CMagicVisual {
public:
    CHomingFlareTarget();
    ~CHomingFlareTarget() override;
    void Start(int32_t) override;
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CHomingFlareTarget"; }
    int32_t Tick() override;
    void Load(TSaveStream& stream) override;

    int32_t spriteIdBase = 0;
    // The flight's and the end's animations and the frame each has reached.
    TSpriteAnimation flight, end;
    int32_t flightFrame = 0, endFrame = 0;
};
