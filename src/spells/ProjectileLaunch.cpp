#include "spells/ProjectileLaunch.h"

#include "agents/FightSeams.h"
#include "graphics/DrawCommands.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"

#include <strings.h>

namespace {

struct TLauncherEntry {
    const char* name;
    const char* type;
    // Projectiles of the launch, each with its seventh value 0, 1, ...
    int32_t count;
};

const TLauncherEntry kLaunchers[kLauncherKindCount] = {
    {"Arrow", "Basic Arrow", 1},
    {"Regular arrow", "Basic Arrow", 1},
    {"Line arrow", "Laser Trail Arrow", 1},
    {"Smoke arrow", "Smoke Arrow", 1},
    {"Helix arrow", "Helix Arrow", 2},
    {"Spline arrow", "Spline Laser Arrow", 3},
    {"Splitting arrow", "Splitting Arrow", 1},
    {"Spiders venom", "Spider Shot", 1},
    {"Disc arrow", "Knife Disc", 1},
    {"Shockwave arrow", "Shockwave", 1},
    {"Golden shockwave arrow", "Golden Shockwave", 1},
    {"Imp shot arrow", "Imp Shot", 1},
    {"Spiral disc arrow", "Knife Disc Spiral3", 3},
    {"Homing missile", "Homing Flare", 1},
    {"Shield impact", "Shield Impact", 1},
    {"Mummy arrow", "Mummy", 1},
    {"Tornado arrow", "Tornado", 1},
    {"Lizard arrow", "Lizard Arrow", 1},
    {"Poison arrow", "Poison Arrow", 1},
    {"Explosive arrow", "Explosive Arrow", 1},
    {"Frost arrow", "Frost Arrow", 1},
    {"Boomerang", "Boomerang", 1},
    {"Boomerangcomeback", "Boomerang", 1},
    {"CartExplosion", "CartExplosion", 1},
    {"Thelyron", "Thelyron", 1},
    {"Spear", "Basic Spear", 1},
};

constexpr int32_t kHomingKind = 13;
constexpr int32_t kHomingSpeed = 8;
constexpr int32_t kHomingLife = 512;

} // namespace

int32_t FindLauncherKind(const char* name)
{
    for (int32_t kind = 0; name && kind < kLauncherKindCount; ++kind)
        if (strcasecmp(kLaunchers[kind].name, name) == 0)
            return kind;
    return -1;
}

const char* LauncherName(int32_t kind)
{
    return kind >= 0 && kind < kLauncherKindCount ? kLaunchers[kind].name : nullptr;
}

int32_t LaunchProjectile(const TProjectileLaunch& launch)
{
    if (launch.launcherKind < 0 || launch.launcherKind >= kLauncherKindCount)
        return 0;
    const TLauncherEntry& entry = kLaunchers[launch.launcherKind];
    int32_t made = 0;
    for (int32_t i = 0; i < entry.count; ++i) {
        const int32_t* s = launch.source;
        const int32_t* t = launch.target;
        CProjectile* projectile =
            launch.launcherKind == kHomingKind
                ? CreateProjectile(entry.type, s[0], s[1], s[2], launch.forcedResult, kHomingSpeed, kHomingLife, 0)
                : CreateProjectile(entry.type, s[0], s[1], s[2], t[0], t[1], t[2],
                                   entry.count > 1 ? i : launch.seventh);
        if (!projectile)
            continue;
        projectile->shooter = launch.shooter;
        projectile->alignment = launch.alignment;
        projectile->damage = launch.damage;
        projectile->damageKind = launch.damageKind;
        projectile->launcherKind = launch.launcherKind;
        projectile->forcedFlag = launch.forcedFlag;
        projectile->forcedResult = launch.forcedResult;
        projectile->onHit = {CProjectile::HitTarget, nullptr, InvokeCallback, nullptr};
        Projectiles().Add(projectile);
        ++made;
    }
    return made;
}

void LaunchFightShot(const TFightProjectile& shot)
{
    TProjectileLaunch launch;
    launch.shooter = shot.shooter;
    launch.forcedResult = shot.target;
    launch.alignment = shot.alignment;
    launch.damage = shot.damage;
    launch.spare = shot.strength;
    launch.launcherKind = shot.launcherKind;
    launch.source[0] = shot.fromX;
    launch.source[1] = shot.fromY;
    launch.source[2] = shot.fromZ;
    MapToWorld(launch.source[0], launch.source[1], launch.source[2]);
    launch.target[0] = shot.toX;
    launch.target[1] = shot.toY;
    launch.target[2] = shot.toZ;
    MapToWorld(launch.target[0], launch.target[1], launch.target[2]);
    launch.seventh = shot.direction;
    launch.damageKind = shot.effect;
    LaunchProjectile(launch);
}

int32_t LauncherKindOfItem(ObjectSemantics& semantics)
{
    const CItemStatistic* statistic = g_ItemLinkManager.GetStatistic(semantics, false);
    if (!statistic || !statistic->prototype)
        return -1;
    const int32_t effect = statistic->prototype->visualEffect;
    const CItemStatList& names = VisualEffectNames();
    if (effect < 0 || effect >= names.Count())
        return -1;
    return FindLauncherKind(names.GetEntry(effect));
}
