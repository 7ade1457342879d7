// What the player controller's object and armed-mode orders ask of the
// game: the spell engine's armed object modes and telekinesis, the skill
// set's use of a skill, the class special, the hero's voice and the lock
// pick's requirements are called directly; the split plate is a hook of the
// plates that come later (empty: no split plate).
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;
class CPlate;

// The armed object modes, in the order a right click ends them.
enum EPlayerObjectMode : int32_t {
    kPlayerModeTelekinesis = 0,
    kPlayerModePickPocket = 1,
    kPlayerModeLockPick = 2,
    kPlayerModeIdentify = 3,
    kPlayerModeRepair = 4,
    kPlayerModeLightningCharm = 5,
    kPlayerObjectModeCount = 6,
};

struct TPlayerObjectHooks {
    static constexpr char kHookTable[] = "player objects";
    // The split plate for a carried stack dropped at (x, y, height); null
    // when none can be made.
    KEL_HOOK(createSplitPlate, CPlate*(int32_t x, int32_t y, int32_t height, int32_t sourceList,
                                       int32_t sourceInventory, int32_t amount));
};
extern TPlayerObjectHooks g_PlayerObjectHooks;

// The orders; without a spell engine or skill set no mode is armed, there
// is no reach and nothing is used.
namespace PlayerObjectOrder {
bool ModeArmed(const CAgent& leader, int32_t mode);
// Ends the mode (telekinesis is used up by ending it).
void EndMode(CAgent& leader, int32_t mode);
// Lock-pick, identify, repair or lightning charm on the world object at
// (x, y) with its key.
void ApplyModeToObject(CAgent& leader, int32_t mode, int32_t x, int32_t y, int32_t key);
void ApplyPickPocket(CAgent& leader, int32_t agent);
// The reach in pixels that armed telekinesis gives for the object at
// (x, y) with its key, 0 without telekinesis.
int32_t TelekinesisReach(const CAgent& leader, int32_t x, int32_t y, int32_t key);
// The skill set uses the learnt skill with that code (on the agent, -1
// none).
void UseSkill(CAgent& leader, int32_t code, int32_t agent);
// The leader's class special: its state (1 active, else 0), whether it is
// busy (active and of a kind other than 2, the survivor's sneaking) and its
// use on an agent (-1 none); a leader without one has an idle special.
int32_t SpecialState(const CAgent& leader);
bool SpecialBusy(const CAgent& leader);
void UseSpecial(CAgent& leader, int32_t agent);
CPlate* CreateSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                         int32_t amount);
// The hero's voice line of an event.
void HeroVoice(CAgent& leader, int32_t event);
// Whether the leader may cast the spell type from the right click: 0 yes,
// else the number of the text that says why not (the lock pick needs its
// skill learnt and a lock pick in the hero's inventory).
int32_t SpellRequirement(const CAgent& leader, int32_t spellType);
} // namespace PlayerObjectOrder
