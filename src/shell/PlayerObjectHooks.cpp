#include "shell/PlayerObjectHooks.h"

#include "agents/Agent.h"
#include "agents/AgentComponents.h"
#include "agents/HeroVoice.h"
#include "rules/SkillSet.h"
#include "rules/ThiefSkills.h"

TPlayerObjectHooks g_PlayerObjectHooks;

namespace {

// The survivor's sneaking leaves the player's orders free.
constexpr int32_t kPlayerSpecialSneak = 2;
// The leader's refusals of a lock-pick cast, texts of group 10000.
constexpr int32_t kNoLockPickText = 453;
constexpr int32_t kNoLockPickSkillText = 454;

CHeroSpecial* LeaderSpecial(const CAgent& leader)
{
    const auto* member = dynamic_cast<const CPartyMember*>(&leader);
    return member ? member->m_special.get() : nullptr;
}

} // namespace

namespace PlayerObjectOrder {

bool ModeArmed(const CAgent& leader, int32_t mode)
{
    return g_PlayerObjectHooks.modeArmed(leader, mode);
}

void EndMode(CAgent& leader, int32_t mode)
{
    g_PlayerObjectHooks.endMode(leader, mode);
}

void ApplyModeToObject(CAgent& leader, int32_t mode, int32_t x, int32_t y, int32_t key)
{
    g_PlayerObjectHooks.applyModeToObject(leader, mode, x, y, key);
}

void ApplyPickPocket(CAgent& leader, int32_t agent)
{
    g_PlayerObjectHooks.applyPickPocket(leader, agent);
}

int32_t TelekinesisReach(const CAgent& leader, int32_t x, int32_t y, int32_t key)
{
    return g_PlayerObjectHooks.telekinesisReach(leader, x, y, key);
}

void UseSkill(CAgent& leader, int32_t code, int32_t agent)
{
    g_PlayerObjectHooks.useSkill(leader, code, agent);
}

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
    auto* lockpick = g_SkillSet ? dynamic_cast<CLockpickSkill*>(g_SkillSet->FindLearntSkill(kSkillLockpick)) : nullptr;
    if (!lockpick)
        return kNoLockPickSkillText;
    return lockpick->HasLockPick() ? 0 : kNoLockPickText;
}

} // namespace PlayerObjectOrder
