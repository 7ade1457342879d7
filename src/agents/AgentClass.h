// Agent classes: the named definitions of the agent list file that say which
// animations a creature has per action and in how many directions, and what
// every agent of the class starts with (the class values block and the
// statistics template).
#pragma once

#include "agents/AgentRecord.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CStatistics;
class TParseSentence;
class TSaveStream;

constexpr int kActionCount = 18;
constexpr int kActionSlotCount = 19;
constexpr int kClassRecordBytes = 792;
constexpr int kKeywordCount = 87;
// The highest level a class or NPC file may give: the values the monster
// statistics derive from a level stay sane (and its worth in int32).
constexpr int32_t kAgentLevelLimit = 1000;
// A level's text held within 0 and kAgentLevelLimit; `held` tells whether
// it had to be.
int32_t BoundAgentLevel(const char* text, bool* held);

enum EAction : int32_t {
    kActionStill = 0,
    kActionWalk = 1,
    kActionFight = 2,
    kActionHit = 3,
    kActionDie = 4,
    kActionMagic = 5,
    kActionAppear = 15,
    kActionSpecial = 16,
    kActionSecondFight = 17,
};

extern const char* const g_ActionNames[kActionCount];

// The action slot set by the last direction-count, "has action" or "borrow
// action" line read; -1 before any.
extern int32_t g_CurrentClassAction;

// Class flags.
enum : uint32_t {
    kClassNoShadow = 0x1,
    kClassFlying = 0x2,
    kClassPowerHit = 0x4,
    kClassMetalHitSound = 0x8,
    kClassNoHitSound = 0x10,
    kClassStrong = 0x20,
};

struct TActionRecord {
    // Animation numbers, one per direction (-1: none); absent while the
    // action is undeclared.
    bool hasList = false;
    std::vector<int32_t> animations;
    int8_t directionCount = 0;
    uint8_t looping = 0;
    uint8_t startFrame = 0;
    uint32_t actionParameter = 0;
};

class CAgentClass {
public:
    // The starting values without a name (before `Load`).
    CAgentClass();
    // Reads the block behind a "new class $" line up to "end class".
    CAgentClass(FILE* file, const char* name, int32_t classIndex);
    ~CAgentClass();
    CAgentClass(const CAgentClass&) = delete;
    CAgentClass& operator=(const CAgentClass&) = delete;

    // One line of a block: 0 for "end class", else 1. `lineNumber` names
    // the line in warnings.
    int32_t ParseLine(const char* line, int32_t lineNumber = 0);
    // A new list of `count` entries, all -1; false for a count the list
    // cannot describe.
    bool SetDirectionCount(int32_t slot, int32_t count);

    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);

    bool HasAction(int32_t slot) const { return slot >= 0 && slot < kActionSlotCount && actions[slot].hasList; }
    // Whether agents of the class cast spells.
    bool HasMagic() const;

    // Fight length and monster log (monster statistics).
    int32_t EstimateFightLength(int32_t level, int32_t* clicks, int32_t* hits) const;
    void GetMonsterLogValues(int32_t out[16]) const;

    TActionRecord actions[kActionSlotCount];
    int32_t tactics[2] = {};
    int32_t behaviours[4] = {};
    int32_t magicColour[3] = {0, 0, 255};
    int32_t deathFx = -1;
    int32_t deathTransmute = -1;
    int32_t agentLight = -1;
    uint8_t fightRange = 2;
    int32_t killCount = 0;
    int32_t bonusGiven = 0;
    int32_t dialogIntelligence = 0;
    std::string name;
    // The character row of the character index; empty while none.
    std::string animationName;
    TClassValues agentTemplate{};
    std::unique_ptr<CStatistics> statistics;
    // Alignment id, -1 none.
    int32_t alignment = -1;
    int32_t classIndex = 0;
    char clothingChar = 0;
    uint8_t slowMotion = 0;
    int8_t walkSpeed = 8;
    uint32_t classFlags = 0;
    int32_t deathEffectChance = 0;

private:
    void SetStartingValues();
    void ReadBlock(FILE* file);
    void FillFromIndex(const TParseSentence& s, bool borrow);
    // The trade image repaired: -1 or out of range becomes the stand-in.
    void CheckTradeImage(int32_t image);

    friend struct TClassKeywords;
};

// The 87 keyword patterns, in table order (tests list them).
const char* ClassKeywordPattern(int index);
