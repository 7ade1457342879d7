// Each hero's own move: the warrior's sweeping blow, the wizard's place
// swap with another creature and the survivor's sneaking. Hero creation
// gives the party member its move; while the move is active, the member's
// update runs it first.
#pragma once

#include "agents/AgentComponents.h"

#include <cstdint>
#include <memory>

class CPartyMember;

// Stamina costs: statistics stamina points and `StaminaCounter` units.
constexpr int32_t kSpecialStaminaCost = 5;
constexpr int32_t kSpecialCounterCost = 1500;
constexpr int32_t kWarriorMaxHits = 64;
constexpr int32_t kWarriorReach = 65;

class CWarriorSpecial : public CHeroSpecial {
public:
    CWarriorSpecial() { kind = 0; }
    void Activate(int32_t target) override;
    bool Update() override;
    void Clear() { active = 0; }

    int32_t hits[kWarriorMaxHits] = {};
    int32_t hitCount = 0;
};

class CWizardSpecial : public CHeroSpecial {
public:
    CWizardSpecial() { kind = 1; }
    void Activate(int32_t target) override;
    bool Update() override;
    // Active, frame, target: three int32.
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void Clear() { active = 0; }

    int32_t target = -1;
};

class CSurvivorSpecial : public CHeroSpecial {
public:
    CSurvivorSpecial() { kind = 2; }
    void Activate(int32_t target) override;
    bool Update() override;
    // Active: one int32.
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
};

// The move for the hero agent and hero type: kind 0 the warrior's, 1 the
// wizard's, 2 the survivor's; null for any other kind.
std::unique_ptr<CHeroSpecial> MakeHeroSpecial(int32_t agent, int32_t heroClass, int32_t type);
