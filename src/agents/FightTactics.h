// Fight tactics: the per-frame brain of a fighting agent. The fight
// component chooses one from a tactic id and calls its `Execute` from every
// update; the result is the update's (0 over, 1 walk, 2 busy).
#pragma once

#include "agents/AgentFight.h"

#include <cstdint>
#include <memory>

class CAgent;

// `marks`: the guard variant keeps the agent near where the fight began.
constexpr int32_t kTacticGuard = 0x1;

// What an agent can fight with: the class has "fight"; "shoot" and a
// launcher; a magic component (never for a party member).
struct TTacticAbilities {
    bool melee = false;
    bool shoot = false;
    bool cast = false;
};
TTacticAbilities TacticAbilitiesOf(const CAgent& agent);

// The tactic a tactic id gives: the tactic (-1 none), the attack kind, the
// ranged-weapon stance (1 on, 0 off, -1 untouched) and the guard mark.
struct TTacticChoice {
    int32_t tactic = -1;
    int32_t attackKind = kAttackMelee;
    int32_t stance = -1;
    bool guard = false;

    bool operator==(const TTacticChoice&) const = default;
};
TTacticChoice ChooseTactic(int32_t id, const TTacticAbilities& abilities);

class CTactic;
// The tactic object of a tactic (1, 2, 3, 100, ...); null for an unknown id.
std::unique_ptr<CTactic> MakeTactic(int32_t tactic, CAgentFight& fight);

class CTactic {
public:
    CTactic(CAgentFight& fight, int32_t id);
    virtual ~CTactic() = default;
    CTactic(const CTactic&) = delete;
    CTactic& operator=(const CTactic&) = delete;

    // The base tactic stands still and walks.
    virtual int32_t Execute();

    using Metric = int32_t (CTactic::*)(int32_t column, int32_t row, int32_t desired) const;
    // One step to the neighbour with the strictly smallest metric; 1 when
    // a step started.
    int32_t StepToBestNeighbour(Metric metric, int32_t desired);
    int32_t CrowdMetric(int32_t column, int32_t row, int32_t ignored = 0) const;
    int32_t DistanceMetric(int32_t column, int32_t row, int32_t desired) const;
    int32_t CrowdDistanceMetric(int32_t column, int32_t row, int32_t desired) const;
    // 1 when the guard sends the owner home (the tactic returns 0).
    int32_t CheckGuard();
    // Ends the fight; 0.
    int32_t GiveUp();

    CAgent* owner = nullptr;
    CAgentFight* fight = nullptr;
    int32_t tacticId = 0;
    int32_t marks = 0;
    int32_t startColumn = 0, startRow = 0;

protected:
    CAgent* Target() const;
    // Octagonal pixel distance owner to target, and sight × 32.
    int32_t Distance() const;
    int32_t Range() const;
    int32_t Sight() const;
    bool Seen() const;
    bool Promoted() const;
    bool Casting() const;
    // The owner knows the spell and its class allows it.
    bool CanCast(int32_t spell) const;
    // Casts at the fight target (kind 1), at the owner itself, or at a point.
    bool CastAtTarget(int32_t spell, int32_t variant = 0);
    bool CastAtSelf(int32_t spell);
    bool CastAtPoint(int32_t spell, int32_t x, int32_t y);
    void StandStill();
    void FaceTarget();
    void SetRunning(int32_t on, int32_t ordered);
    // `ApproachTarget` → 1, or `GiveUp` → 0.
    int32_t ApproachOrGiveUp();
    // The melee decision shared by several tactics: in reach → attack when
    // the delay allows, stand, 2; else approach or give up.
    int32_t MeleeStep();
    void PlaySpecialOnce();
    // The area casters' spell 2 at the target's ground; 1 when it decided
    // the frame (result 2).
    int32_t AreaCast(struct TTacticCooldown& timer);
};

// A cooldown counted down one per tick period of the injectable clock.
struct TTacticCooldown {
    explicit TTacticCooldown(int32_t reset, int32_t period, int32_t start = 0);
    void Tick();
    void Restart();
    int32_t cooldown;
    int32_t cooldownReset;
    int32_t tickPeriod;
    uint32_t lastTick;
};

class CMeleeTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;
};

class CHitAndRunTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;
};

class CCrowdAvoidingMeleeTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;
};

class CArcherTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;

protected:
    int32_t ArcherStep(bool shotAtNeedsSight);
};

class CKitingArcherTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;
};

class CArcherMeleeTactic : public CArcherTactic {
public:
    using CArcherTactic::CArcherTactic;
    int32_t Execute() override;
};

class CMageTactic : public CTactic {
public:
    CMageTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;
    // The mage's decision; -1 in the sub-mode when nothing was decided.
    int32_t Decide();

    int32_t casts[85] = {};
    int32_t summoned = -1;
    int32_t subMode = 0;

protected:
    // The first spell of the mage's list that could be cast; 1 when one was.
    bool CastFirst(int32_t* result);
    void Cast(int32_t spell);
};

class CBattleMageTactic : public CMageTactic {
public:
    CBattleMageTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;
    int32_t castNext = 0;
};

class CLeverTactic : public CTactic {
public:
    CLeverTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;

    int32_t lastColumn = -1, lastRow = -1;
    int32_t leverColumn = 0, leverRow = 0;
    int32_t gaveUp = 0;
    int32_t walked = 0;
    int32_t armed = 0;
    int32_t holdCounter = -1;
};

class CMineLayerTactic : public CHitAndRunTactic {
public:
    CMineLayerTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;

    int32_t minesLeft = 10;
    TTacticCooldown timer;
    int32_t retreatSteps = 0;
};

class CAreaCasterMeleeTactic : public CBattleMageTactic {
public:
    CAreaCasterMeleeTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;
    TTacticCooldown timer;
};

class CAreaCasterMageTactic : public CMageTactic {
public:
    CAreaCasterMageTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;
    TTacticCooldown timer;
};

class CSingleSpellTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;
};

class CMeleeSpellTactic : public CTactic {
public:
    using CTactic::CTactic;
    int32_t Execute() override;
};

class CInvisibleStalkerTactic : public CHitAndRunTactic {
public:
    CInvisibleStalkerTactic(CAgentFight& fight, int32_t id);
    int32_t Execute() override;
    TTacticCooldown timer;
};
