// What the player controller orders of the party, the leader's spells, the
// traps and the skills, called directly, and of subsystems that come later
// through hooks: story events, the monster-information plate, the trade
// plate and the conversation plate (an empty hook does nothing).
#pragma once

#include "core/Hook.h"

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
    static constexpr char kHookTable[] = "player controller";
    // The story engine's event of an agent addressed by the leader.
    KEL_HOOK(npcAddressed, void(int32_t leader, int32_t agent));
    // The monster-information plate's line (null text clears it).
    KEL_HOOK(showAgentInfo, void(const char* text, int32_t percent));
    // A trade plate for the customer and the merchant, null when none can
    // be made.
    KEL_HOOK(createTradePlate,
             CPlate*(int32_t customer, int32_t merchant, int32_t value1, int32_t value2, int32_t value3));
    // The trade of an open trade plate for its merchant.
    KEL_HOOK(runTrade, int32_t(CPlate& plate));
    // Whether a monologue plays (`CMonologues::IsPlaying`).
    KEL_HOOK(monologuePlaying, bool());
    // Whether the conversation plate allows closing (only a log plate does).
    KEL_HOOK(dialogPlateClosable, bool(CPlate& plate));
};

const TPlayerControllerSeams& PlayerControllerSeams();
// Returns the previous seams.
TPlayerControllerSeams SetPlayerControllerSeams(const TPlayerControllerSeams& seams);

// The orders; those through hooks are harmless when the hook is empty.
namespace PlayerOrder {
// The walk a held button orders towards the world point: a party member's
// click walk, any other agent paths to the point's cell; 1 walking or done,
// 0 refused.
int32_t WalkToPoint(CAgent& member, int32_t x, int32_t y);
// A party member starts (1) or stops (0) running.
void TryRun(CAgent& member, int32_t wanted);
// The attack of the leader on an agent.
void OrderAttack(CAgent& leader, int32_t target);
// The spell type armed by the leader (its magic component's selected
// spell), -1 none.
int32_t ArmedSpell(const CAgent& leader);
// The leader's magic component casts the spell type at nothing, an agent
// (with `x` its parameter) or a point of the map; nothing without one.
void CastSpell(CAgent& leader, int32_t spellType, int32_t targetKind, int32_t target, int32_t x, int32_t y,
               int32_t map);
// A click on a revealed trap disarms it; true when one was.
bool ActOnTraps(int32_t x, int32_t y, int32_t map);
void NpcAddressed(int32_t leader, int32_t agent);
void ShowAgentInfo(const char* text, int32_t percent);
bool MonologuePlaying();
// The learnt monster identification skill's description of an agent;
// false when it gives none.
bool DescribeAgent(int32_t agent, char* text, int32_t size);
bool DialogPlateClosable(CPlate& plate);
} // namespace PlayerOrder
