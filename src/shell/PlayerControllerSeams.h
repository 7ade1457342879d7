// What the player controller orders of subsystems that come later: the party
// member's click walk, running, attacks, spell casts, traps, story events and
// the monster-information plate. Each is a replaceable function; an absent
// one falls back to a small default (the click walk paths to the point's
// cell through the agent operations, the rest do nothing).
#pragma once

#include <cstdint>

class CAgent;
class CPlate;

// Target kinds of a cast ordered by the player.
enum : int32_t {
    kPlayerCastNoTarget = 0,
    kPlayerCastAtAgent = 1,
    kPlayerCastAtPoint = 2,
};

struct TPlayerControllerSeams {
    // The walk a held button orders towards the world point; 1 walking or
    // done, 0 refused.
    int32_t (*walkToPoint)(CAgent& member, int32_t x, int32_t y) = nullptr;
    // Starts (1) or stops (0) running.
    void (*tryRun)(CAgent& member, int32_t wanted) = nullptr;
    // The attack of the leader on an agent.
    void (*orderAttack)(CAgent& leader, int32_t target) = nullptr;
    // The spell type armed by the leader, -1 none.
    int32_t (*armedSpell)(const CAgent& leader) = nullptr;
    // A cast of the armed spell of that type.
    void (*castSpell)(CAgent& leader, int32_t spellType, int32_t targetKind, int32_t target, int32_t x, int32_t y,
                      int32_t map) = nullptr;
    // The traps at the world point act; true when one did.
    bool (*actOnTraps)(int32_t x, int32_t y, int32_t map) = nullptr;
    // The story engine's event of an agent addressed by the leader.
    void (*npcAddressed)(int32_t leader, int32_t agent) = nullptr;
    // The monster-information plate's line (null text clears it).
    void (*showAgentInfo)(const char* text, int32_t percent) = nullptr;
    // A trade plate for the customer and the merchant, null when none can
    // be made.
    CPlate* (*createTradePlate)(int32_t customer, int32_t merchant, int32_t value1, int32_t value2,
                                int32_t value3) = nullptr;
    // The trade of an open trade plate for its merchant.
    int32_t (*runTrade)(CPlate& plate) = nullptr;
};

const TPlayerControllerSeams& PlayerControllerSeams();
// Returns the previous seams.
TPlayerControllerSeams SetPlayerControllerSeams(const TPlayerControllerSeams& seams);

// The calls, each going to its default when the function is absent.
namespace PlayerOrder {
int32_t WalkToPoint(CAgent& member, int32_t x, int32_t y);
void TryRun(CAgent& member, int32_t wanted);
void OrderAttack(CAgent& leader, int32_t target);
int32_t ArmedSpell(const CAgent& leader);
void CastSpell(CAgent& leader, int32_t spellType, int32_t targetKind, int32_t target, int32_t x, int32_t y,
               int32_t map);
bool ActOnTraps(int32_t x, int32_t y, int32_t map);
void NpcAddressed(int32_t leader, int32_t agent);
void ShowAgentInfo(const char* text, int32_t percent);
} // namespace PlayerOrder
