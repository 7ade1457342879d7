// The smoke wall: `CMagicSmokeWallVis`, the column of smoke a "Wall Smoke
// Element" projectile shows (it rises, lingers while the element lives and
// sinks once it ended), and `CMagicSmokeWall`, which drops such elements
// along the path of its source every 8 frames it moved.
#pragma once

#include "spellfx/MagicVisual.h"
#include "spells/ProjectileSprite.h"
#include "spells/ProjectileTypes.h"

#include <cstdint>

constexpr char kSmokeElementType[] = "Wall Smoke Element";

class CMagicSmokeWallVis : public CMagicVisual {
public:
    ~CMagicSmokeWallVis() override;
    // Picks one of the three rising and lingering pairs at random.
    void Start(int32_t argument) override;
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CMagicSmokeWallVis"; }
    // The frame counter, then the sink start frame.
    void Save(TSaveStream& stream) override;
    // Reads both and picks its animations again.
    void Load(TSaveStream& stream) override;

    // The frame of the rising (false) or lingering (true) animation shown
    // at this frame count; -1 nothing.
    int32_t ShownFrame(bool& lingers);

    TSpriteAnimation rising, lingering;
    // 0 until it sinks.
    int32_t sinkStart = 0;
};

class CMagicSmokeWall : public CMagicVisual {
public:
    CMagicSmokeWall();
    void Start(int32_t) override {}
    void Execute() override {}
    void Draw() override {}
    const char* GetClassName() const override { return "CMagicSmokeWall"; }
    int32_t Tick() override;
    // The frame counter, then the last drop position.
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    TProjectileCreator creator = nullptr;
    // Unset until the first drop, so the first check always drops.
    float lastDrop[3] = {kPositionUnset, kPositionUnset, kPositionUnset};
};

// The frames an element visual's animation has; 0 when it is missing.
int32_t ElementFrameCount(const TSpriteAnimation& animation);
// Draws frame `frame` of the animation with alpha at the projection of the
// first target's anchor, raised by `raise` pixels over the frame's point 0.
void DrawElementFrame(const CMagicVisual& visual, const TSpriteAnimation& animation, int32_t frame, int32_t raise);
// A new projectile's shot fields as the smoke wall, the spike field and the
// meteor shower set them: the source's id and agent alignment, the damage,
// the plain on-hit call.
void ArmAreaProjectile(CProjectile& projectile, const CSpellTarget& source, int32_t damage);
