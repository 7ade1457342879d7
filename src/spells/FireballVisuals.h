// Code-drawn visual spells that decorate fire projectiles: flickering
// flames about the projectile while it flies, with their light; sparks that
// fly apart from where the flight ended; and a carrier that only emits a
// named light at its target.
#pragma once

#include "spells/ProjectileSprite.h"
#include "spellfx/MagicVisual.h"

#include <cstdint>
#include <string>
#include <vector>

// Nine int32 a flame or spark, saved as they are. Word 3 holds the index of
// the animation among the visual's ids + 1 (never a cache handle, which a
// load would not get back).
struct TFlameRecord {
    int32_t words[9] = {};
};
static_assert(sizeof(TFlameRecord) == 36);

class CFireBallSpell : public CMagicVisual {
public:
    CFireBallSpell() = default;
    CFireBallSpell(int32_t flameCount, int32_t spread, int32_t animationCount, const int32_t* ids, int32_t list);
    ~CFireBallSpell() override;
    void Start(int32_t) override {}
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CFireBallSpell"; }
    int32_t Tick() override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    std::vector<TFlameRecord> flames;
    std::vector<int32_t> ids;
    std::vector<TSpriteAnimation> animations;
    int32_t reserved[3] = {0, 0, 0};
    int32_t spread = 0;
    int32_t list = 0;

private:
    void Place(TFlameRecord& flame);
};

class CFireBallExplosionSpell : public CMagicVisual {
public:
    CFireBallExplosionSpell() = default;
    CFireBallExplosionSpell(int32_t sparkCount, int32_t spread, int32_t animationCount, const int32_t* ids,
                            int32_t list, int32_t speed, int32_t drawFlags);
    ~CFireBallExplosionSpell() override;
    void Start(int32_t) override {}
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CFireBallExplosionSpell"; }
    int32_t Tick() override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    std::vector<TFlameRecord> sparks;
    std::vector<int32_t> ids;
    std::vector<TSpriteAnimation> animations;
    int32_t reserved[3] = {0, 0, 0};
    int32_t spread = 0;
    int32_t list = 0;
    int32_t speed = 0;
    int32_t drawFlags = 0;
    int32_t started = 0;
};

class CDummyLightSpell : public CMagicVisual {
public:
    CDummyLightSpell() = default;
    explicit CDummyLightSpell(const char* light) : name(light ? light : "") {}
    void Start(int32_t) override {}
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CDummyLightSpell"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    std::string name;
};

// Flame and spark draws (the renderer's sprite-with-alpha draw).
constexpr int32_t kFlameDrawFlags = 0x200000;
