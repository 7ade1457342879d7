// What the fight code reaches of combat parts built beside it: hits landing
// on their victim, spell casting, projectiles, mines, the spell engine's
// invisibility and shadows, object sounds and whether this game instance is
// a multiplayer client. Each is a replaceable function; an absent one does
// the least (a hit or cast goes nowhere, invisibility is simply dropped, no
// spell runs), so fights run on their own in tests and tools.
#pragma once

#include <cstdint>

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
    // A hit lands: `HitByAgent` (victim, attacker, damage, flag) and
    // `HitByEffect` (victim, attacker, damage, effect, effectFlag, extra).
    void (*hitByAgent)(CAgent& victim, int32_t attacker, int32_t damage, int32_t flag) = nullptr;
    void (*hitByEffect)(CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag,
                        int32_t extra) = nullptr;
    // Agent spell casting: starts a cast (false when it could not), and
    // whether the agent's magic component is casting.
    bool (*castSpell)(CAgent& caster, int32_t spell, const TFightCastTarget& target) = nullptr;
    bool (*isCasting)(const CAgent& agent) = nullptr;
    // Whether a spell of the type runs on the agent.
    bool (*spellOnTarget)(const CAgent& agent, int32_t spellType) = nullptr;
    // The spell engine's `CancelInvisibility` and `CancelShadows`; absent:
    // the flags are dropped.
    void (*cancelInvisibility)(CAgent& agent) = nullptr;
    void (*cancelShadows)(CAgent& agent) = nullptr;
    void (*launchProjectile)(const TFightProjectile& projectile) = nullptr;
    // A spider mine (explosion kind 2) at a point.
    void (*createMine)(int32_t x, int32_t y, int32_t z, int32_t alignment, int32_t damage, int32_t level,
                       int32_t owner) = nullptr;
    // An object's sound of a kind (7: the swing).
    void (*playObjectSound)(int32_t object, int32_t kind) = nullptr;
    // Whether this instance is a multiplayer client (the server decides).
    bool (*isClient)() = nullptr;
    // The weapon damage of a character's hit (`ComputeMeleeDamage`); absent:
    // the class's normal damage base.
    int32_t (*weaponDamage)(CAgent& agent) = nullptr;
    // Whether the player's input is locked.
    bool (*inputLocked)() = nullptr;
};

const TFightSeams& FightSeams();
void SetFightSeams(const TFightSeams& seams);

namespace FightAct {
void HitByAgent(CAgent& victim, int32_t attacker, int32_t damage, int32_t flag);
void HitByEffect(CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag, int32_t extra);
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
