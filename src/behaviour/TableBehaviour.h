// The table-driven behaviours: each decision sorts what the agent sees into
// a situation (0 nothing, 1 a party member, 2 a hostile), picks one of seven
// actions by a fair-share schedule over the kind's weight table and carries
// it out.
#pragma once

#include "agents/AgentComponents.h"

#include <cstdint>

// Behaviour ids of the factory.
enum EBehaviourKind : int32_t {
    kBehaviourCitizen = 0,
    kBehaviourMonster = 1,
    kBehaviourCrawler = 2,
    kBehaviourRoomCrawler = 3,
    kBehaviourMineDropper = 4,
    kBehaviourGuard = 5,
    kBehaviourStrictGuard = 6,
    kBehaviourAnimal = 7,
    kBehaviourRabbit = 8,
    kBehaviourSoldierGuard = 9,
    kBehaviourTavernGuest = 10,
    kBehaviourImp = 11,
    kBehaviourRat = 12,
    kBehaviourMarketBuyer = 13,
    kBehaviourWalkTo = 14,
    kBehaviourSpecialMonster = 15,
    kBehaviourSpecialCitizen = 16,
    kBehaviourKindCount = 17,
};

// The name the world editor shows for ids 0 to 13, null for the others.
const char* BehaviourName(int32_t id);

enum EBehaviourAction : int32_t {
    kBehaviourIdle = 0,
    kBehaviourWander = 1,
    kBehaviourFace = 2,
    kBehaviourKeepOn = 3,
    kBehaviourApproach = 4,
    kBehaviourKeepAway = 5,
    kBehaviourSpecial = 6,
};

constexpr int kSituationCount = 3;
constexpr int kBehaviourActionCount = 7;

class CTableBehaviour : public CAgentBehaviour {
public:
    // `kind` is the id whose table and actions decide; `direction` the
    // facing of the kinds that keep one (9, 10, 11, 13).
    explicit CTableBehaviour(int32_t kind, int32_t direction = -1);

    void Attach(CAgent& owner) override;
    void Think() override;

    // The action the schedule would pick now in the situation, not counted.
    int32_t PeekAction(int32_t situation) const;
    // Picks and counts.
    int32_t PickAction(int32_t situation);
    void RunAction(int32_t action);
    int32_t Kind() const { return m_kind; }

    int32_t Target = -1;
    int32_t Counts[kSituationCount][8] = {};
    int32_t Direction = -1;
    int32_t HomeColumn = -1, HomeRow = -1;
    int32_t FirstDecision = 0;

private:
    bool TargetUsable() const;
    void Idle();
    void Wander();
    void Face();
    void Approach();
    void KeepAway();
    void RunOff();
    void Special();

    int32_t m_kind;
};

// The kinds, by their names.
struct CCitizenBehaviour : CTableBehaviour {
    CCitizenBehaviour() : CTableBehaviour(kBehaviourCitizen) {}
};
struct CMonsterBehaviour : CTableBehaviour {
    CMonsterBehaviour() : CTableBehaviour(kBehaviourMonster) {}
};
struct CAnimalBehaviour : CTableBehaviour {
    CAnimalBehaviour() : CTableBehaviour(kBehaviourAnimal) {}
};
struct CRabbitBehaviour : CTableBehaviour {
    CRabbitBehaviour() : CTableBehaviour(kBehaviourRabbit) {}
};
struct CSoldierGuardBehaviour : CTableBehaviour {
    explicit CSoldierGuardBehaviour(int32_t direction) : CTableBehaviour(kBehaviourSoldierGuard, direction) {}
};
struct CTavernGuestBehaviour : CTableBehaviour {
    explicit CTavernGuestBehaviour(int32_t direction) : CTableBehaviour(kBehaviourTavernGuest, direction) {}
};
struct CImpBehaviour : CTableBehaviour {
    explicit CImpBehaviour(int32_t direction) : CTableBehaviour(kBehaviourImp, direction) {}
};
struct CRatBehaviour : CTableBehaviour {
    CRatBehaviour() : CTableBehaviour(kBehaviourRat) {}
};
struct CMarketBuyerBehaviour : CTableBehaviour {
    explicit CMarketBuyerBehaviour(int32_t direction) : CTableBehaviour(kBehaviourMarketBuyer, direction) {}
};
struct CSpecialMonsterBehaviour : CTableBehaviour {
    CSpecialMonsterBehaviour() : CTableBehaviour(kBehaviourSpecialMonster) {}
};
struct CSpecialCitizenBehaviour : CTableBehaviour {
    CSpecialCitizenBehaviour() : CTableBehaviour(kBehaviourSpecialCitizen) {}
};
