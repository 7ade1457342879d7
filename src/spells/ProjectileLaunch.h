// Firing by launcher kind: the kind names, the item's launcher kind, and the
// 26 launchers, each making its projectile type (or several), copying the
// shot into it, giving it its hit callback and launch sound and adding it to
// the projectile list.
#pragma once

#include <cstdint>

struct ObjectSemantics;
struct TFightProjectile;

constexpr int32_t kLauncherKindCount = 26;

// Kinds other code names.
enum : int32_t {
    kLauncherSpiralDisc = 12,
    kLauncherHoming = 13,
    kLauncherBoomerang = 21,
    kLauncherBoomerangBack = 22,
    kLauncherSpear = 25,
};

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

// One launcher kind. The launchers hold nothing but the record of their
// last launch, which is not read after the launch returns.
class CProjectileLauncher {
public:
    virtual ~CProjectileLauncher() = default;
    // The projectiles made. Damage rules write the record itself.
    virtual int32_t Launch(TProjectileLaunch& launch) = 0;

protected:
    TProjectileLaunch* m_last = nullptr;
};

// The launcher of a kind; null outside 0..25. The table is made on first use
// and lives until the program ends.
CProjectileLauncher* LauncherOfKind(int32_t kind);
// The kind of a launcher name, ignoring case; -1 for none.
int32_t FindLauncherKind(const char* name);
const char* LauncherName(int32_t kind);
// A kind outside 0..25 launches nothing. The projectiles made, 0 when the
// kind's type is not registered.
int32_t LaunchProjectile(TProjectileLaunch& launch);
// The fight code's shot (map points) fired as a launch.
void LaunchFightShot(const TFightProjectile& shot);
// The launcher kind named by the visual effect of an item's statistic; -1 none.
int32_t LauncherKindOfItem(ObjectSemantics& semantics);
