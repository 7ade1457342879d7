/*
 * Turns a launch record into live projectiles through one launcher object per launcher kind.
 * LaunchProjectile picks the launcher by kind; it adjusts the record, then makes, fills and adds
 * the projectiles of its table row. Special kinds override single steps of that sequence, for
 * damage, aim or the callbacks. LaunchFightShot builds such a record from a fight shot, and
 * LauncherKindOfItem finds the kind from an item's visual effect name. The row position in the
 * table is the kind, so table, switch and kind constants have to agree.
 */
#include "spells/ProjectileLaunch.h"

#include "agents/FightSeams.h"
#include "graphics/DrawCommands.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "sound/SoundManager.h"
#include "spells/ArrowHits.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <strings.h>

namespace {

constexpr int32_t kLaunchSoundGroup = 7;
constexpr int32_t kHomingSpeed = 8;
constexpr int32_t kHomingLife = 512;
constexpr int32_t kHeroBoomerangDamage = 10;
constexpr int32_t kFrostDamageKind = 8;
constexpr double kReturnLifePerUnit = 0.03125;
constexpr double kReturnLifeLess = 2.0;

// Says what happens to the sound at launch. In the cases other than kNone the instance is created
// and stored in the projectile, even when it is not played yet.
enum class ESoundPlay : uint8_t {
    kNone,
    // Made and played at the launch point.
    kPlayed,
    // Made only; it plays when the projectile hits.
    kKept,
    // Played unless the record's silent flag is set.
    kPlayedUnlessSilent,
};

// Fixed data of one launcher kind. The name is what FindLauncherKind searches for, while the type
// is the registered name handed to CreateProjectile; the two often differ.
struct TLauncherEntry {
    const char* name;
    const char* type;
    // Projectiles of the launch; more than one take seventh values 0, 1, ...
    int32_t count;
    int32_t sound;
    ESoundPlay play;
    // The only projectile of the launch that carries the sound; -1 all.
    int32_t soundOnly;
    // Null stands for the default, CProjectile::HitTarget.
    TProjectileFunction onHit;
    // The seventh value is always 0.
    bool seventhZero;
};

// Indexed by launcher kind: a row inserted in the middle would shift the kinds after it, including
// 6 and 20, which MakeLaunchers names by number.
const TLauncherEntry kLauncherTable[kLauncherKindCount] = {
    {"Arrow", "Basic Arrow", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Regular arrow", "Basic Arrow", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Line arrow", "Laser Trail Arrow", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Smoke arrow", "Smoke Arrow", 1, 305, ESoundPlay::kPlayed, -1, nullptr, false},
    {"Helix arrow", "Helix Arrow", 2, 304, ESoundPlay::kPlayed, 1, PiercingArrowHit, false},
    {"Spline arrow", "Spline Laser Arrow", 3, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Splitting arrow", "Splitting Arrow", 1, 300, ESoundPlay::kPlayed, -1, nullptr, false},
    {"Spiders venom", "Spider Shot", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Disc arrow", "Knife Disc", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Shockwave arrow", "Shockwave", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Golden shockwave arrow", "Golden Shockwave", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Imp shot arrow", "Imp Shot", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Spiral disc arrow", "Knife Disc Spiral3", 3, 19, ESoundPlay::kKept, -1, nullptr, false},
    {"Homing missile", "Homing Flare", 1, 306, ESoundPlay::kKept, -1, nullptr, false},
    {"Shield impact", "Shield Impact", 1, 0, ESoundPlay::kNone, -1, nullptr, true},
    {"Mummy arrow", "Mummy", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Tornado arrow", "Tornado", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Lizard arrow", "Lizard Arrow", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Poison arrow", "Poison Arrow", 1, 303, ESoundPlay::kPlayed, -1, PoisonArrowHit, false},
    {"Explosive arrow", "Explosive Arrow", 1, 301, ESoundPlay::kPlayed, -1, ExplosiveArrowHit, false},
    {"Frost arrow", "Frost Arrow", 1, 302, ESoundPlay::kPlayed, -1, nullptr, false},
    {"Boomerang", "Boomerang", 1, 0, ESoundPlay::kNone, -1, BoomerangHit, false},
    {"Boomerangcomeback", "Boomerang", 1, 0, ESoundPlay::kNone, -1, BoomerangCatch, false},
    {"CartExplosion", "CartExplosion", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
    {"Thelyron", "Thelyron", 1, 502, ESoundPlay::kPlayedUnlessSilent, -1, nullptr, false},
    {"Spear", "Basic Spear", 1, 0, ESoundPlay::kNone, -1, nullptr, false},
};

// The standard launch of a table entry; kinds with rules of their own adjust
// the record before it or each projectile after it is filled.
class CStandardLauncher : public CProjectileLauncher {
public:
    // Keeps a reference, not a copy, so the entry must outlive the launcher; the rows of the
    // static table do.
    explicit CStandardLauncher(const TLauncherEntry& entry) : m_entry(entry) {}

    int32_t Launch(TProjectileLaunch& launch) override
    {
        m_last = &launch;
        // Runs once per launch and changes the caller's record, so several projectiles of one
        // launch share the adjusted damage.
        AdjustRecord(launch);
        int32_t made = 0;
        for (int32_t i = 0; i < m_entry.count; ++i) {
            CProjectile* projectile = Make(launch, i);
            // A projectile that can't be made is left out without stopping the rest, so the result
            // can be lower than the row's count.
            if (!projectile)
                continue;
            // Filled before it is added, so the list, which owns it from then on, gets a
            // projectile with its shooter, damage and callbacks in place.
            Fill(*projectile, launch, i);
            Projectiles().Add(projectile);
            ++made;
        }
        return made;
    }

protected:
    virtual void AdjustRecord(TProjectileLaunch&) {}
    virtual void AdjustProjectile(CProjectile&, const TProjectileLaunch&) {}

    virtual CProjectile* Make(const TProjectileLaunch& launch, int32_t i)
    {
        const int32_t* s = launch.source;
        const int32_t* t = launch.target;
        // With several projectiles the index tells them apart: the two helix arrows get 0 and 1. A
        // single one gets 0 if its row demands it, else the value from the record.
        const int32_t seventh = m_entry.count > 1 ? i : m_entry.seventhZero ? 0 : launch.seventh;
        return CreateProjectile(m_entry.type, s[0], s[1], s[2], t[0], t[1], t[2], seventh);
    }

    const TLauncherEntry& m_entry;

private:
    void Fill(CProjectile& p, const TProjectileLaunch& launch, int32_t i)
    {
        p.shooter = launch.shooter;
        p.alignment = launch.alignment;
        p.damage = launch.damage;
        p.damageKind = launch.damageKind;
        p.launcherKind = launch.launcherKind;
        p.forcedFlag = launch.forcedFlag;
        p.forcedResult = launch.forcedResult;
        // Has to be set before AdjustProjectile, because the boomerang launchers copy onHit into
        // onEnd there.
        p.onHit = {m_entry.onHit ? m_entry.onHit : CProjectile::HitTarget, nullptr, InvokeCallback, nullptr};
        AdjustProjectile(p, launch);
        // Leaves the projectile without a sound for silent rows, for the siblings of the one
        // carrier, or when there is no sound manager. Of the two helix arrows only index 1 goes
        // on.
        if (m_entry.play == ESoundPlay::kNone || (m_entry.soundOnly >= 0 && m_entry.soundOnly != i) ||
            !g_SoundManager)
            return;
        p.sound = g_SoundManager->CreateSoundInstance(kLaunchSoundGroup, m_entry.sound, 0);
        const bool play = m_entry.play == ESoundPlay::kPlayed ||
                          (m_entry.play == ESoundPlay::kPlayedUnlessSilent && launch.silent == 0);
        // Played at the launch point from the record. A kKept sound is skipped here but stays with
        // the projectile for later.
        if (play)
            p.PlaySoundAt(0, launch.source[0], launch.source[1], launch.source[2]);
    }
};

// The hero's skill sets the damage: rand() mod the random table + the table.
class CSkillDamageLauncher : public CStandardLauncher {
public:
    CSkillDamageLauncher(const TLauncherEntry& entry, int32_t skill, const char* randomTable, const char* baseTable,
                         int32_t damageKind)
        : CStandardLauncher(entry), m_skill(skill), m_random(randomTable), m_base(baseTable), m_damageKind(damageKind)
    {
    }

protected:
    void AdjustRecord(TProjectileLaunch& launch) override
    {
        // A negative level means no skill applies, and the caller's damage stays. The roll happens
        // on the record, once per launch.
        if (const int32_t level = HeroSkillLevel(launch.shooter, m_skill); level >= 0)
            launch.damage = RollTableDamage(m_random, m_base, level);
        if (m_damageKind >= 0)
            launch.damageKind = m_damageKind;
    }

private:
    int32_t m_skill;
    const char* m_random;
    const char* m_base;
    // Set for every shooter; -1 keeps the caller's.
    int32_t m_damageKind;
};

// Aims at an agent instead of a point: forcedResult takes the place of the target coordinates,
// followed by speed and life. The target point and seventh value of the record go unused.
class CHomingLauncher : public CStandardLauncher {
public:
    using CStandardLauncher::CStandardLauncher;

protected:
    CProjectile* Make(const TProjectileLaunch& launch, int32_t) override
    {
        const int32_t* s = launch.source;
        return CreateProjectile(m_entry.type, s[0], s[1], s[2], launch.forcedResult, kHomingSpeed, kHomingLife, 0);
    }
};

class CBoomerangLauncher : public CStandardLauncher {
public:
    using CStandardLauncher::CStandardLauncher;

protected:
    void AdjustRecord(TProjectileLaunch& launch) override
    {
        // Overrides whatever damage the caller put in the record when the shooter is the hero;
        // other shooters keep theirs. The damage kind is reset to 0 for everyone.
        if (ShooterIsHero(launch.shooter))
            launch.damage = kHeroBoomerangDamage;
        launch.damageKind = 0;
    }
    void AdjustProjectile(CProjectile& p, const TProjectileLaunch&) override
    {
        // Copies the callback Fill has just set, so the boomerang's end runs the same function as
        // its hit.
        p.onEnd = p.onHit;
        p.endArmed = 1;
    }
};

// The boomerang on its way back lives as long as the horizontal way takes.
class CBoomerangBackLauncher : public CStandardLauncher {
public:
    using CStandardLauncher::CStandardLauncher;

protected:
    void AdjustProjectile(CProjectile& p, const TProjectileLaunch& launch) override
    {
        p.onEnd = p.onHit;
        // With pierce set, Flying stays true after a creature is hit; only a ground hit stops the
        // boomerang on its way back.
        p.pierce = 1;
        p.endArmed = 1;
        // Widened to 64 bits before subtracting, so neither the differences nor their squares
        // overflow 32 bits at ordinary world distances. The height is ignored.
        const int64_t dx = int64_t(launch.source[0]) - launch.target[0];
        const int64_t dz = int64_t(launch.source[2]) - launch.target[2];
        const double way = std::sqrt(double(dx * dx + dz * dz));
        // One pulse per 32 units, less two: a way of 640 gives 20 - 2 = 18. A way of 64 would give
        // 0, so the life is held at 1 or more.
        p.life = std::max(int32_t(way * kReturnLifePerUnit - kReturnLifeLess), int32_t(1));
    }
};

using TLauncherTable = std::array<std::unique_ptr<CProjectileLauncher>, size_t(kLauncherKindCount)>;

// Builds one launcher for each kind, leaving no slot empty. A kind without a case of its own gets
// the standard launcher, driven by its row alone.
TLauncherTable MakeLaunchers()
{
    TLauncherTable table;
    for (int32_t kind = 0; kind < kLauncherKindCount; ++kind) {
        const TLauncherEntry& entry = kLauncherTable[kind];
        std::unique_ptr<CProjectileLauncher>& slot = table[size_t(kind)];
        switch (kind) {
        case 6:
            slot = std::make_unique<CSkillDamageLauncher>(entry, kSkillSplittingArrows, "SplittingArrowsRandomDamage",
                                                          "SplittingArrowsDamage", -1);
            break;
        case 20:
            slot = std::make_unique<CSkillDamageLauncher>(entry, kSkillFrostArrows, "FrostArrowsRandomDamage",
                                                          "FrostArrowsDamage", kFrostDamageKind);
            break;
        case kLauncherHoming:
            slot = std::make_unique<CHomingLauncher>(entry);
            break;
        case kLauncherBoomerang:
            slot = std::make_unique<CBoomerangLauncher>(entry);
            break;
        case kLauncherBoomerangBack:
            slot = std::make_unique<CBoomerangBackLauncher>(entry);
            break;
        default:
            slot = std::make_unique<CStandardLauncher>(entry);
        }
    }
    return table;
}

} // namespace

CProjectileLauncher* LauncherOfKind(int32_t kind)
{
    // Built on the first call and kept for the rest of the program. The table keeps ownership, so
    // callers must not delete the pointer they get.
    static const TLauncherTable launchers = MakeLaunchers();
    return kind >= 0 && kind < kLauncherKindCount ? launchers[size_t(kind)].get() : nullptr;
}

int32_t FindLauncherKind(const char* name)
{
    // Ignores case and returns the first match; a null or unknown name gives -1.
    for (int32_t kind = 0; name && kind < kLauncherKindCount; ++kind)
        if (strcasecmp(kLauncherTable[kind].name, name) == 0)
            return kind;
    return -1;
}

const char* LauncherName(int32_t kind)
{
    return kind >= 0 && kind < kLauncherKindCount ? kLauncherTable[kind].name : nullptr;
}

// Returns how many projectiles were added, 0 for an unknown kind. The record may come back
// changed, since the launcher adjusts it in place.
int32_t LaunchProjectile(TProjectileLaunch& launch)
{
    CProjectileLauncher* launcher = LauncherOfKind(launch.launcherKind);
    return launcher ? launcher->Launch(launch) : 0;
}

void LaunchFightShot(const TFightProjectile& shot)
{
    TProjectileLaunch launch;
    launch.shooter = shot.shooter;
    // The intended target's index travels in forcedResult, which is where the homing launcher
    // looks for the agent to follow.
    launch.forcedResult = shot.target;
    launch.alignment = shot.alignment;
    launch.damage = shot.damage;
    launch.spare = shot.strength;
    launch.launcherKind = shot.launcherKind;
    launch.source[0] = shot.fromX;
    launch.source[1] = shot.fromY;
    launch.source[2] = shot.fromZ;
    // Converts the three coordinates in place, so they must be set before the call; the launchers
    // work in world coordinates.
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
    // The number is an index into the list of effect names, not a launcher kind. The name found
    // there is matched against the launcher names, so an effect that names no launcher gives -1,
    // like a missing statistic or an index out of range.
    const int32_t effect = statistic->prototype->visualEffect;
    const CItemStatList& names = VisualEffectNames();
    if (effect < 0 || effect >= names.Count())
        return -1;
    return FindLauncherKind(names.GetEntry(effect));
}
