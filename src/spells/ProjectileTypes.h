// The projectile types, made by name: each registered creator builds one
// projectile of its type from seven integers (usually the source point, the
// target point and a type value) with its path, life, sprite and flags.
#pragma once

#include "spells/Projectile.h"

#include <cstdint>
#include <memory>

using TProjectileCreator = CProjectile* (*)(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                                            int32_t a7);

// A second registration of a name replaces the first.
void RegisterProjectileType(const char* name, TProjectileCreator creator);
TProjectileCreator FindProjectileCreator(const char* name);
// Null for an unknown name (names are compared byte by byte) or when the
// creator makes none. The result carries the name it was made as.
CProjectile* CreateProjectile(const char* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                              int32_t a6, int32_t a7);
// An empty projectile of the class a saved type name stands for (a plain one
// for any other name or none), ready for its Load.
std::unique_ptr<CProjectile> MakeSavedProjectile(const char* name);

// A straight flight at `speed` units a pulse across 1024 units horizontally;
// the path and the life. A target straight above or below the source rises
// or falls at `speed` a pulse.
std::unique_ptr<CMotionPath> MakeStraightFlight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                                int32_t speed, int32_t* life);

// The draw id of a directly drawn sprite: 250000 + counter mod 50000.
int32_t NextDirectDrawId();
void ResetDirectDrawIds();

// The Splitting Arrow: when its flight runs out with its sprite it splits
// into five arrows fanned about its heading.
class CSplittingArrow : public CProjectile {
public:
    CSplittingArrow();
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;
    void Split();

    int32_t source[3] = {0, 0, 0};
    int32_t aim[3] = {0, 0, 0};
};

// The Homing Flare ends when its target dies or stops being its shooter's enemy.
class CHomingFlare : public CProjectile {
public:
    int32_t Update() override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    int32_t target = -1;
};

// Start, then the sprite's draw id is the sprite id base + 100.
class CShiftedDrawProjectile : public CProjectile {
public:
    void Start() override;
};

// The split angles, radians.
constexpr double kSplitFirstTurn = 0.235575;
constexpr double kSplitStep = 0.1177875;
constexpr int32_t kSplitArrows = 5;
