// Firing by launcher kind: the kind names, the item's launcher kind, and the
// standard launch of a shot (made by type name, shot fields copied, hit by
// `CProjectile::HitTarget`, added to the list).
#pragma once

#include <cstdint>

struct ObjectSemantics;
struct TFightProjectile;

constexpr int32_t kLauncherKindCount = 26;

// A launch: shooter, target agent (the forced result), alignment id,
// damage, a spare value, the kind, source and target world points, the
// creator's seventh value, damage kind, forced and silent flags.
struct TProjectileLaunch {
    int32_t shooter = -1;
    int32_t forcedResult = -1;
    int32_t alignment = -1;
    int32_t damage = 0;
    int32_t spare = 100;
    int32_t launcherKind = 0;
    int32_t source[3] = {0, 0, 0};
    int32_t target[3] = {0, 0, 0};
    int32_t seventh = 0;
    int32_t damageKind = 0;
    int32_t forcedFlag = 0;
    int32_t silent = 0;
};

// The kind of a launcher name, ignoring case; -1 for none.
int32_t FindLauncherKind(const char* name);
const char* LauncherName(int32_t kind);
// A kind outside 0..25 launches nothing. The projectiles made, 0 when the
// kind's type is not registered.
int32_t LaunchProjectile(const TProjectileLaunch& launch);
// The fight code's shot (map points) fired as a launch.
void LaunchFightShot(const TFightProjectile& shot);
// The launcher kind named by the visual effect of an item's statistic; -1 none.
int32_t LauncherKindOfItem(ObjectSemantics& semantics);
