// What the player controller's object and armed-mode orders ask of
// subsystems that come later: the spell engine's armed object modes and
// telekinesis, the skill set's use of a skill, the class special, the split
// plate and the hero's voice. Each is a replaceable function; an absent one
// does nothing (no mode armed, no special, no split plate).
#pragma once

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

struct TPlayerObjectSeams {
    bool (*modeArmed)(const CAgent& leader, int32_t mode) = nullptr;
    // Ends the mode (telekinesis is used up by ending it).
    void (*endMode)(CAgent& leader, int32_t mode) = nullptr;
    // Lock-pick, identify, repair or lightning charm on the world object at
    // (x, y) with its key.
    void (*applyModeToObject)(CAgent& leader, int32_t mode, int32_t x, int32_t y, int32_t key) = nullptr;
    void (*applyPickPocket)(CAgent& leader, int32_t agent) = nullptr;
    // The reach in pixels that armed telekinesis gives for the object at
    // (x, y) with its key, 0 without telekinesis or when the object may not
    // be moved by it.
    int32_t (*telekinesisReach)(const CAgent& leader, int32_t x, int32_t y, int32_t key) = nullptr;
    // The skill set uses the skill with that code on the agent (-1 none).
    void (*useSkill)(CAgent& leader, int32_t code, int32_t agent) = nullptr;
    // The class special: its state (0 idle, 1 active), whether it is busy
    // (active and of a kind other than 2) and its use on an agent (-1 none).
    int32_t (*specialState)(const CAgent& leader) = nullptr;
    bool (*specialBusy)(const CAgent& leader) = nullptr;
    void (*useSpecial)(CAgent& leader, int32_t agent) = nullptr;
    // The split plate for a carried stack dropped at (x, y, height); null
    // when none can be made.
    CPlate* (*createSplitPlate)(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                                int32_t amount) = nullptr;
    // Whether the leader may cast the spell type from the right click: 0
    // yes, else the number of the text that says why not.
    int32_t (*spellRequirement)(const CAgent& leader, int32_t spellType) = nullptr;
    // The hero's voice line of an event.
    void (*heroVoice)(CAgent& leader, int32_t event) = nullptr;
};

const TPlayerObjectSeams& PlayerObjectSeams();
// Returns the previous seams.
TPlayerObjectSeams SetPlayerObjectSeams(const TPlayerObjectSeams& seams);

// The calls, each harmless when its function is absent.
namespace PlayerObjectOrder {
bool ModeArmed(const CAgent& leader, int32_t mode);
void EndMode(CAgent& leader, int32_t mode);
void ApplyModeToObject(CAgent& leader, int32_t mode, int32_t x, int32_t y, int32_t key);
void ApplyPickPocket(CAgent& leader, int32_t agent);
int32_t TelekinesisReach(const CAgent& leader, int32_t x, int32_t y, int32_t key);
void UseSkill(CAgent& leader, int32_t code, int32_t agent);
int32_t SpecialState(const CAgent& leader);
bool SpecialBusy(const CAgent& leader);
void UseSpecial(CAgent& leader, int32_t agent);
CPlate* CreateSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                         int32_t amount);
void HeroVoice(CAgent& leader, int32_t event);
int32_t SpellRequirement(const CAgent& leader, int32_t spellType);
} // namespace PlayerObjectOrder
