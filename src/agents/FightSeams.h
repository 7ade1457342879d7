// What the fight code reaches of the parts above it: projectiles, the spell
// engine's invisibility and shadows and the player's input lock. An absent
// hook does the least (invisibility is simply dropped), so fights run on
// their own in tests and tools. Hits land through harm and casts through the
// caster's magic component, both the agents' own.
#pragma once

#include "core/Hook.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class CAgent;

// The cast-target description of a cast request: kind 1 an agent, 2 a point.
struct TFightCastTarget {
    int32_t kind = 1;
    int32_t x = 0, y = 0;
    int32_t map = 0;
    int32_t agent = -1;
    int32_t variant = 0;
};

// A projectile launch (world points through `MapToWorld`).
struct TFightProjectile {
    int32_t shooter = -1;
    int32_t alignment = -1;
    int32_t target = -1;
    int32_t damage = 0;
    int32_t effect = 0;
    int32_t strength = 100;
    int32_t launcherKind = 0;
    int32_t closeShot = 0;
    int32_t fromX = 0, fromY = 0, fromZ = 0;
    int32_t toX = 0, toY = 0, toZ = 0;
    int32_t direction = 0;
};

struct TFightSeams {
    static constexpr char kHookTable[] = "fight";
    // The spell engine's `CancelInvisibility` and `CancelShadows`; absent:
    // the flags are dropped.
    KEL_HOOK(cancelInvisibility, void(CAgent& agent));
    KEL_HOOK(cancelShadows, void(CAgent& agent));
    // The flight of a launched projectile.
    KEL_HOOK(launchProjectile, void(const TFightProjectile& projectile));
    // Whether the player's input is locked.
    KEL_HOOK(inputLocked, bool());
};

extern TFightSeams g_FightSeams;

// The explosion manager's kind of the spider mine.
constexpr int32_t kSpiderMineExplosion = 2;
// The shots launched last, oldest first, at most `kLaunchedShotsKept`; every
// launch is kept here before its flight starts.
constexpr size_t kLaunchedShotsKept = 32;
const std::deque<TFightProjectile>& LaunchedShots();
void ClearLaunchedShots();

namespace FightAct {
// A hit on the victim through harm; an attacker index of no agent is harm
// without an attacker.
void HitByAgent(CAgent& victim, int32_t attacker, int32_t damage, int32_t flag);
void HitByEffect(CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag, int32_t extra);
// A cast through the caster's magic component; false when it could not start.
bool CastSpell(CAgent& caster, int32_t spell, const TFightCastTarget& target);
bool IsCasting(const CAgent& agent);
bool SpellOnTarget(const CAgent& agent, int32_t spellType);
void CancelInvisibility(CAgent& agent);
void CancelShadows(CAgent& agent);
void LaunchProjectile(const TFightProjectile& projectile);
void CreateMine(int32_t x, int32_t y, int32_t z, int32_t alignment, int32_t damage, int32_t level, int32_t owner);
void PlayObjectSound(int32_t object, int32_t kind);
bool IsClient();
bool InputLocked();
} // namespace FightAct
