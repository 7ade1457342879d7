/*
 * Answers the player controller's object orders from the game's global systems. A mode order
 * passes through one of two switches on the mode number: one reads the armed level in the spell
 * engine, the other makes the matching engine call. The class special is reached through the
 * leader, skills and the lock-pick requirement through the skill set, and the split plate through
 * the hook table. The engine and skill set pointers are tested at each use, so a null one gives a
 * no, a zero or no action.
 */
#include "shell/PlayerObjectHooks.h"

#include "agents/Agent.h"
#include "agents/AgentComponents.h"
#include "agents/HeroVoice.h"
#include "rules/SkillSet.h"
#include "rules/ThiefSkills.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"

TPlayerObjectHooks g_PlayerObjectHooks;

namespace {

// The survivor's sneaking leaves the player's orders free.
constexpr int32_t kPlayerSpecialSneak = 2;
// The leader's refusals of a lock-pick cast, texts of group 10000.
constexpr int32_t kNoLockPickText = 453;
constexpr int32_t kNoLockPickSkillText = 454;

// Null both for an agent that is no party member and for a member without a special, so callers
// have one test to make. The pointer is borrowed; the member keeps the special.
CHeroSpecial* LeaderSpecial(const CAgent& leader)
{
    const auto* member = dynamic_cast<const CPartyMember*>(&leader);
    return member ? member->m_special.get() : nullptr;
}

bool ArmedModeSet(int32_t mode)
{
    const CMagicSemantic* engine = g_MagicSemantic;
    if (!engine)
        return false;
    switch (mode) {
    case kPlayerModeTelekinesis:
        return engine->armedTelekinesisLevel != 0;
    case kPlayerModePickPocket:
        return engine->armedPickPocketLevel != 0;
    case kPlayerModeLockPick:
        return engine->armedLockPickLevel != 0;
    case kPlayerModeIdentify:
        return engine->armedIdentifyLevel != 0;
    case kPlayerModeRepair:
        return engine->armedRepairLevel != 0;
    case kPlayerModeLightningCharm:
        return engine->armedLightningCharmLevel != 0;
    default:
        return false;
    }
}

// The arguments mean different things by mode: telekinesis ignores all three and is simply ended,
// pick-pocket takes key as the target agent and drops x and y, and the other four take the world
// object's position and key.
void ApplyArmedMode(int32_t mode, int32_t x, int32_t y, int32_t key)
{
    CMagicSemantic* engine = g_MagicSemantic;
    if (!engine)
        return;
    switch (mode) {
    case kPlayerModeTelekinesis:
        engine->EndTelekinesis();
        break;
    case kPlayerModePickPocket:
        engine->ApplyPickPocket(key);
        break;
    case kPlayerModeLockPick:
        engine->ApplyLockPick(x, y, key);
        break;
    case kPlayerModeIdentify:
        engine->ApplyIdentifyToWorldItem(x, y, key);
        break;
    case kPlayerModeRepair:
        engine->ApplyRepairToWorldItem(x, y, key);
        break;
    case kPlayerModeLightningCharm:
        engine->ApplyLightningCharmToWorldItem(x, y, key);
        break;
    default:
        break;
    }
}

} // namespace

namespace PlayerObjectOrder {

bool ModeArmed(const CAgent&, int32_t mode)
{
    return ArmedModeSet(mode);
}

void EndMode(CAgent&, int32_t mode)
{
    // Ending a mode is its Apply with -1.
    ApplyArmedMode(mode, -1, -1, -1);
}

void ApplyModeToObject(CAgent&, int32_t mode, int32_t x, int32_t y, int32_t key)
{
    ApplyArmedMode(mode, x, y, key);
}

void ApplyPickPocket(CAgent&, int32_t agent)
{
    if (g_MagicSemantic)
        g_MagicSemantic->ApplyPickPocket(agent);
}

// The object's position and key play no part here; the reach comes from the engine alone.
int32_t TelekinesisReach(const CAgent&, int32_t, int32_t, int32_t)
{
    return g_MagicSemantic ? SpellTelekinesis::Reach(*g_MagicSemantic) : 0;
}

void UseSkill(CAgent&, int32_t code, int32_t)
{
    if (g_SkillSet)
        g_SkillSet->UseSkillByCode(code);
}

// A sneaking survivor gives 1 here yet false from SpecialBusy, which leaves kind 2 out.
int32_t SpecialState(const CAgent& leader)
{
    const CHeroSpecial* special = LeaderSpecial(leader);
    return special && special->active ? 1 : 0;
}

bool SpecialBusy(const CAgent& leader)
{
    const CHeroSpecial* special = LeaderSpecial(leader);
    return special && special->active && special->kind != kPlayerSpecialSneak;
}

void UseSpecial(CAgent& leader, int32_t agent)
{
    if (CHeroSpecial* special = LeaderSpecial(leader))
        special->Activate(agent);
}

CPlate* CreateSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                         int32_t amount)
{
    return g_PlayerObjectHooks.createSplitPlate(x, y, height, sourceList, sourceInventory, amount);
}

void HeroVoice(CAgent&, int32_t event)
{
    g_HeroVoice.Say(event);
}

int32_t SpellRequirement(const CAgent&, int32_t spellType)
{
    if (spellType != kLockpickSpellType)
        return 0;
    // A null skill set ends in the same answer as an unlearnt skill, 454; the search for a pick,
    // which gives 453 or 0, is made for a learnt skill only.
    auto* lockpick = g_SkillSet ? dynamic_cast<CLockpickSkill*>(g_SkillSet->FindLearntSkill(kSkillLockpick)) : nullptr;
    if (!lockpick)
        return kNoLockPickSkillText;
    return lockpick->HasLockPick() ? 0 : kNoLockPickText;
}

} // namespace PlayerObjectOrder
