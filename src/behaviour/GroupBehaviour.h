// Group behaviours: one per agent group, acting for all its members
// together. A step pools what the members see into one list of enemies,
// counts how many members are busy with each, and moves every idle member:
// gather, spread out, keep a distance, surround or attack ("Stupid",
// "Surround", "Lockup", "Ambush", "War"), or stand and talk or patrol
// between the members' first cells ("Talking", "Patrol").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAgent;
class CAgentGroup;

enum : int32_t {
    kGroupStupid = 0,
    kGroupSurround = 1,
    kGroupLockup = 2,
    kGroupAmbush = 3,
    kGroupWar = 4,
    kGroupTalking = 5,
    kGroupPatrol = 6,
};

constexpr int kGroupEnemySlots = 16;

class CGroupBehaviour {
public:
    explicit CGroupBehaviour(CAgentGroup& group);
    virtual ~CGroupBehaviour() = default;
    CGroupBehaviour(const CGroupBehaviour&) = delete;
    CGroupBehaviour& operator=(const CGroupBehaviour&) = delete;

    // Whether the group acts this step: some member is promoted.
    virtual bool IsActive();
    // Moves one idle member.
    virtual void ProcessMember(CAgent& /*agent*/) {}
    // One step of the whole group.
    virtual void Process();

    struct TEnemy {
        int32_t Index;
        int32_t SeenBy;
        int32_t TargetedBy;
    };
    TEnemy Enemies[kGroupEnemySlots] = {};
    int32_t EnemyCount = 0;
    int32_t Number;

    // The group behaviour of a kind; any other kind makes a "Stupid" one.
    static std::unique_ptr<CGroupBehaviour> Make(int32_t kind, CAgentGroup& group);

    // Group routines no kind uses yet: whether every pair of existing
    // members lies within the cell distance (true for a group of one), and
    // the member at a position standing still.
    bool AllWithin(int32_t distance) const;
    void StandStillAt(int32_t position);

protected:
    // How a member takes part in a step.
    enum class TMemberState { Skip, Use, EndStep };

    // The member agent at a position: a valid index of an existing agent
    // that still names this group and its place; null otherwise.
    CAgent* Member(int32_t position) const;
    int32_t MemberCount() const;
    bool AnyMemberPromoted() const;
    // Promoted, with a visual, standing; an action sequence ends the step;
    // no fight, alive, not frozen, not locked, not in a dialog.
    static TMemberState MemberState(const CAgent& agent);
    void CollectEnemies();

    // Member steps. Cells are the member's current cell; a score is read
    // for a cell (u, v).
    using TScore = std::function<double(int32_t u, int32_t v)>;
    static bool MoveAlongGradient(CAgent& agent, const TScore& score);
    bool MoveToRange(CAgent& agent, int32_t enemy, int32_t range) const;
    static void RandomStep(CAgent& agent);
    bool AllOthersAtLeast(const CAgent& agent, int32_t distance) const;
    void FaceNearestMember(CAgent& agent) const;
    static void SpecialOrStand(CAgent& agent);
    static void IdleDraw(CAgent& agent, int32_t walkChance);
    // Scores: the distances to the other members summed; the blocked and
    // busy cells around; 1 / the distance to the nearest other member.
    double SumDistance(const CAgent& agent, int32_t u, int32_t v) const;
    static double ClutterScore(int32_t u, int32_t v);
    double Crowding(const CAgent& agent, int32_t u, int32_t v) const;
    static bool SeesOrRemembers(const CAgent& agent, int32_t index);

    CAgentGroup& m_group;

private:
    void CountEnemy(int32_t index, int32_t fightTarget);
    bool IsCountableEnemy(const CAgent& member, int32_t index) const;
};

// Kinds 0-4: the members fight together.
class CFightingGroupBehaviour : public CGroupBehaviour {
public:
    using CGroupBehaviour::CGroupBehaviour;
    bool IsActive() override;
    void ProcessMember(CAgent& agent) override;

protected:
    // "Surround" and "Ambush" run while there are enemies.
    virtual bool Runs() const { return false; }
    virtual bool IsWar() const { return false; }
    // The entry of `Enemies` the member goes for, -1 none.
    virtual int32_t ChooseEnemy(const CAgent& agent) const;
    virtual void ActOnEnemy(CAgent& agent, TEnemy& enemy) = 0;
    virtual void Quiet(CAgent& agent) = 0;
    // The highest `TargetedBy` among the entries the member sees or
    // remembers, later entries winning ties (with `SeenBy` at least the
    // best's when `bySight`).
    int32_t MostAttended(const CAgent& agent, bool bySight) const;
    // Surround's quiet rule, shared with "Lockup".
    void GatherOrIdle(CAgent& agent);
    // Places the member 6, 5, 4 or 3 cells from the enemy; the range
    // taken, 0 when it could not move.
    int32_t TakeRange(CAgent& agent, int32_t enemy) const;
};

class CStupidGroupBehaviour : public CFightingGroupBehaviour {
public:
    using CFightingGroupBehaviour::CFightingGroupBehaviour;

protected:
    int32_t ChooseEnemy(const CAgent& agent) const override { return MostAttended(agent, true); }
    void ActOnEnemy(CAgent& agent, TEnemy& enemy) override;
    void Quiet(CAgent& agent) override;
};

class CSurroundGroupBehaviour : public CFightingGroupBehaviour {
public:
    using CFightingGroupBehaviour::CFightingGroupBehaviour;
    void Process() override;

    int32_t SurroundCount = 0;
    static constexpr int32_t kPlacementMoves = 128;

protected:
    bool Runs() const override { return true; }
    void ActOnEnemy(CAgent& agent, TEnemy& enemy) override;
    void Quiet(CAgent& agent) override { GatherOrIdle(agent); }
};

class CLockupGroupBehaviour : public CFightingGroupBehaviour {
public:
    using CFightingGroupBehaviour::CFightingGroupBehaviour;
    bool IsActive() override;

    int32_t LockupStarted = 0;
    static constexpr int32_t kLockupTactic = 300;

protected:
    void ActOnEnemy(CAgent& agent, TEnemy& enemy) override;
    void Quiet(CAgent& agent) override { GatherOrIdle(agent); }
};

class CAmbushGroupBehaviour : public CFightingGroupBehaviour {
public:
    using CFightingGroupBehaviour::CFightingGroupBehaviour;

protected:
    bool Runs() const override { return true; }
    void ActOnEnemy(CAgent& agent, TEnemy& enemy) override;
    void Quiet(CAgent& agent) override;
};

class CWarGroupBehaviour : public CFightingGroupBehaviour {
public:
    using CFightingGroupBehaviour::CFightingGroupBehaviour;

protected:
    bool IsWar() const override { return true; }
    int32_t ChooseEnemy(const CAgent& agent) const override;
    void ActOnEnemy(CAgent& agent, TEnemy& enemy) override;
    void Quiet(CAgent& agent) override;
};

// Kinds 5 and 6: the members' cells when the group first acts with two
// members are its spots; after each pause members walk between them.
class CSpotGroupBehaviour : public CGroupBehaviour {
public:
    CSpotGroupBehaviour(CAgentGroup& group, int32_t pauseSpread);

    struct TSpot {
        int32_t Column, Row;
    };
    std::vector<TSpot> Spots;
    int32_t Pause = 0;
    int32_t PauseSpread;

protected:
    // False when the step does not go on: not active, fewer than two
    // members, no spots.
    bool PrepareStep();
    // Whether a member plays an action sequence or follows a path.
    static bool IsBusy(const CAgent& agent);
};

class CTalkingGroupBehaviour : public CSpotGroupBehaviour {
public:
    explicit CTalkingGroupBehaviour(CAgentGroup& group) : CSpotGroupBehaviour(group, 128) {}
    void Process() override;
};

class CPatrolGroupBehaviour : public CSpotGroupBehaviour {
public:
    explicit CPatrolGroupBehaviour(CAgentGroup& group) : CSpotGroupBehaviour(group, 64) {}
    void Process() override;

    int32_t Rotation = 0;
};
