// The armed actions of the thief and craft skills (lock pick, pick pocket,
// identify, repair, lightning charm) and of telekinesis: the spell types
// that arm them, and what the engine asks of the panels and the player.
#pragma once

#include "core/Hook.h"
#include "spellfx/SpellInstance.h"

#include <cstdint>

class CMagicSemantic;

enum : int32_t {
    kSpellTelekinesis = 8,
    kSpellPortal = 9,
    kSpellWizardEye = 10,
    kSpellBanish = 33,
    kSpellLockpick = 40,
    kSpellPickpocket = 41,
    kSpellIdentify = 45,
    kSpellRepair = 66,
    kSpellLightningCharm = 69,
};

// Skills the actions read, by id.
constexpr int32_t kSkillIdLockpick = 39;
constexpr int32_t kSkillIdPickpocket = 40;
constexpr int32_t kSkillIdRepair = 88;

// Lock pick messages of text group 10000.
enum : int32_t {
    kLockPickTextGroup = 10000,
    kLockPickNotLearnt = 98,
    kLockPickNoObject = 99,
    kLockPickTooStrong = 100,
    kLockPickNoTool = 101,
    kLockPickDone = 102,
    kPickPocketCaught = 103,
};

// What the pick pocket's victim is reported with when the theft fails.
constexpr int32_t kPickPocketGoldClass = 773;
constexpr int32_t kPickPocketGoldAmount = 1000;

struct TArmedActionHooks {
    static constexpr char kHookTable[] = "armed actions";
    // The pick-pocket panel on the victim's inventory (list 0), placed where
    // the player last left it: the plate manager's result.
    KEL_HOOK(openPickPocketPlate, int32_t(int32_t inventory));
    // Sets the close flag of the pick-pocket panel when it exists.
    KEL_HOOK(closePickPocketPlate, void());
    // The hero's energy-slot pictures after a repair.
    KEL_HOOK(updateEnergySlotIcons, void());
};
extern TArmedActionHooks g_ArmedActionHooks;

// The handlers of the arming types and of the world spells.
namespace SpellArmedAction {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
// The engine field an arming type sets, null for other types.
int32_t* ArmedField(CMagicSemantic& engine, int32_t type);
} // namespace SpellArmedAction

namespace SpellTelekinesis {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
// The reach in pixels armed telekinesis gives, 0 unarmed.
int32_t Reach(const CMagicSemantic& engine);
} // namespace SpellTelekinesis

namespace SpellWizardEye {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
// A released instance that had opened roofs closes them.
void Release(CSpellInstance& instance);
} // namespace SpellWizardEye

namespace SpellPortal {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
void Save(CSpellInstance& instance, TSaveStream& stream);
void Load(CSpellInstance& instance, TSaveStream& stream);
// The four corners of the region a portal opens at (mx, my, h).
void RegionCorners(int32_t mx, int32_t my, int32_t h, int32_t corners[8]);
} // namespace SpellPortal

namespace SpellBanish {
bool Setup(CMagicSemantic& engine, CSpellInstance& instance);
void Begin(CSpellInstance& instance);
int32_t Update(CSpellInstance& instance);
void End(CSpellInstance& instance);
} // namespace SpellBanish
