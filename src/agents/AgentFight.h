// The fight component an agent owns while a fight lasts: its target, the
// pause between two attacks, the tactic that decides each frame, and the
// services the tactics use (reach, closing in, the melee attack and the
// shot). An attack's hit is applied by the action sequence's callback when
// the swing reaches it, if the target is still in reach then.
#pragma once

#include "agents/AgentComponents.h"

#include <cstdint>
#include <memory>

class CTactic;

// Passed from an attack to its completion.
struct THitRecord {
    int32_t damage = 0;
    // -1: a plain hit.
    int32_t effect = -1;
    // 1 for the second and the special attack.
    int32_t effectFlag = 0;
    int32_t closeShot = 0;
    int32_t target = -1;
};
static_assert(sizeof(THitRecord) == 20);

// Attack kinds.
enum : int32_t {
    kAttackMelee = 0,
    kAttackRanged = 1,
    kAttackMagic = 2,
};

// The fight's reach on cells, and with visuals the corner distance of two
// collision-cube footprints per fight range step.
constexpr int32_t kFightRangePixels = 32;

class CAgentFight : public CAgentComponent {
public:
    CAgentFight();
    ~CAgentFight() override;
    CAgentFight(const CAgentFight&) = delete;
    CAgentFight& operator=(const CAgentFight&) = delete;

    // One frame of the fight: kFightOver, kFightWalk or kFightBusy.
    virtual int32_t Update();
    // 1 when the target can be hit from here.
    virtual int32_t IsTargetInReach(int32_t ignored);
    // 1 when walking towards the target (or already on a path).
    virtual int32_t ApproachTarget();
    // The melee attack.
    virtual void Attack();
    // The owner was attacked by that agent.
    virtual void OnAttacked(int32_t attacker);

    // Sets owner and target and chooses the tactic (0: one of the class's).
    void Init(CAgent& owner, int32_t target, int32_t tacticId);
    // Nonzero when the target changed.
    int32_t SetTarget(int32_t target);
    // The ranged attack.
    void Shoot();
    // The attack routine of a caster (spell 5, or 1 at a frozen or locked
    // target); nothing calls it.
    void MagicAttack();

    CAgent* Owner() const { return agent; }
    // The target agent, refreshed from the index; null when gone.
    CAgent* RefreshTarget();

    // Agent index of the enemy, -1 none.
    int32_t target = -1;
    CAgent* targetAgent = nullptr;
    int32_t attackDelay = 0;
    int32_t attackKind = kAttackMelee;
    std::unique_ptr<CTactic> tactic;
    // Set by a projectile hit on the owner, cleared by `SetTarget`.
    int32_t shotAt = 0;

protected:
    // Ends the fight: no target, fight mode left (not by party members).
    int32_t EndFight();
    // The reach test of two footprints, or -1 when it cannot be made.
    static int32_t FootprintDistance(const CAgent& a, const CAgent& b, int64_t start);
};

// The reach test on cells (fight ranges of both classes).
int32_t CellsInReach(const CAgent& owner, const CAgent& other);

// Action sequence callbacks of an attack: `argument` is the agent, `data`
// the hit record (freed by the callback).
void CompleteHit(void* agent, void* hit);
void CompleteShot(void* agent, void* hit);

// Starts an attack's one-step action sequence on the agent (which must have
// a visual and no sequence): the action in the visual's facing with the
// callback and a copy of the hit record at `callbackAt`. A sequence that
// ends before its callback frees the record.
void StartAttackSequence(class CNpc& npc, int32_t action, int32_t callbackAt, void (*callback)(void*, void*),
                         const THitRecord& hit);

// The clock the attacks' sequences run against.
const int32_t* FightClock();
