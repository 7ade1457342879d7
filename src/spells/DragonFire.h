// Fire breaths: while their spell runs they shoot a "Dragon Fire"
// projectile from the caster's mouth every few pulses, at a point fixed when
// they start, or at where the target stands at each shot. Nothing casts
// them; a saved game brings them back.
#pragma once

#include "spells/ProjectileTypes.h"
#include "spellfx/MagicVisual.h"

#include <cstdint>

class CDragonFire : public CMagicVisual {
public:
    CDragonFire();
    void Start(int32_t) override;
    void Execute() override {}
    void Draw() override {}
    const char* GetClassName() const override { return "CDragonFire"; }
    int32_t Tick() override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // Null when the type is not registered: the breath never shoots.
    TProjectileCreator creator = nullptr;
    int32_t drawIdBase = 0;
    float target[3] = {0, 0, 0};

protected:
    // Shoots when the pulse is one of the breath's; the shot's source and
    // target, its alignment and damage come from the kind of breath.
    void Breathe(bool tracking);
};

class CDragonFireTrackingTarget : public CDragonFire {
public:
    void Start(int32_t) override;
    const char* GetClassName() const override { return "CDragonFireTrackingTarget"; }
    int32_t Tick() override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;
};

// Whether the render library draws glows: breaths then shoot more often
// with less damage each.
bool DragonFireGlowPath();
