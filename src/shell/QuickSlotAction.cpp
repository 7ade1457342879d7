/*
 * Turns one action number into a kind and a value, then carries it out for the party's current
 * member. QuickSlotAction first turns away a leader who is dead, dying or gone, has the number
 * classified, and switches on the kind. Item uses and spells go out through the message manager,
 * skills through the skill set, and shapes through the installed hook. Item uses and armed skills
 * also resume a paused clock before they act.
 */
#include "shell/QuickSlotAction.h"

#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/MessageCodes.h"
#include "agents/Visualizer.h"
#include "core/GameClock.h"
#include "core/MessageManager.h"
#include "core/Translator.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "shell/Player.h"

TQuickSlotHooks g_QuickSlotHooks;

// The two tables run in parallel, indexed by the action number less 8763: 8765 gives index 2,
// "Giant Spider" with picture 1085.
const char* const kShapeshiftClasses[4] = {"frog", "Beetle", "Giant Spider", "cat"};
const int32_t kShapeshiftPictures[4] = {1077, 1081, 1085, 1089};

namespace {

constexpr int32_t kItemTypeBase = 110;
constexpr int32_t kSpellBase = 8302;
constexpr int32_t kSkillBase = 8502;
constexpr int32_t kResetQuickBar = 8758;
constexpr int32_t kFirstSkillButton = 8759;
constexpr int32_t kFirstShape = 8763;
constexpr int32_t kStatisticBase = 500000;
constexpr int32_t kNoMagicText = 91;
constexpr int32_t kQuickSlotTextGroup = 10000;

void ResumeClock()
{
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
}

// The leader is dead or dying (or gone).
bool LeaderBlocked(int32_t leader)
{
    const CAgent* agent = AgentAt(leader);
    return !agent || (agent->StateFlags & (SF_Dead | SF_Dying)) != 0;
}

// An agent that is not a CNpc counts as free; a CNpc is free only while it has no action sequence.
bool LeaderActionFree(int32_t leader)
{
    const auto* npc = dynamic_cast<const CNpc*>(AgentAt(leader));
    return !npc || !npc->m_actionSequence;
}

void FloatGameText(int32_t agent, int32_t textId)
{
    auto* npc = dynamic_cast<CNpc*>(AgentAt(agent));
    if (npc && npc->m_visualizer)
        npc->m_visualizer->FloatText("%s", g_Translator.GetText(kQuickSlotTextGroup, textId));
}

// The leader's inventory entry chosen by `pick`, used through the message
// layer; nothing when it has none.
template <typename Pick>
void UseLeaderItem(int32_t leader, Pick pick, bool sound)
{
    const CAgent* owner = AgentAt(leader);
    if (!owner || owner->Inventory < 0)
        return;
    const int32_t list = owner->InventoryList;
    const int32_t index = owner->Inventory;
    TInventory* inventory = GetMessageInventory(list, index);
    if (!inventory)
        return;
    const int32_t entry = pick(*inventory);
    // The object type is read while the inventory is still held, because the sound below needs it
    // after the release.
    const int32_t parent = entry >= 0 ? inventory->Item(entry).objectType : -1;
    ReleaseInventory(inventory, false);
    if (entry < 0) {
        // Finding nothing still resumes the clock for a use by item type, but a use by statistic
        // (sound set) leaves a paused game paused.
        if (!sound)
            ResumeClock();
        return;
    }
    if (sound && g_ObjectManager)
        g_ObjectManager->PlayObjectSound(parent, -1, -1, 5, true);
    ResumeClock();
    if (g_MessageManager)
        g_MessageManager->UseInventoryItem(list, MakeInventoryId(list, index), entry, leader, 0, 0);
}

} // namespace

// Numbers in the gaps between the ranges, such as 109, 8402 to 8501, 8762 and 8767 to 499999, fall
// through to None. The rest lose the base of their range: 8310 is spell 8, 8510 is skill code 8,
// and 500003 is statistic 3.
TQuickSlotChoice ClassifyQuickSlotAction(int32_t number)
{
    if (number >= kStatisticBase)
        return {EQuickSlotKind::UseItemByStatistic, number - kStatisticBase};
    if (number >= kItemTypeBase && number < kSpellBase)
        return {EQuickSlotKind::UseItemOfType, number - kItemTypeBase};
    if (number >= kSpellBase && number <= 8401)
        return {EQuickSlotKind::CastSpell, number - kSpellBase};
    if (number >= kSkillBase && number <= 8757)
        return {EQuickSlotKind::ArmSkill, number - kSkillBase};
    if (number == kResetQuickBar)
        return {EQuickSlotKind::ResetQuickBar, 0};
    // The number is kept whole here, since UseToolButton is given the button number itself and not
    // an offset.
    if (number >= kFirstSkillButton && number <= 8761)
        return {EQuickSlotKind::UseArmedSkill, number};
    // The upper bound keeps the value within 0 to 3, the size of the shape tables that
    // QuickSlotAction indexes without a further check.
    if (number >= kFirstShape && number <= 8766)
        return {EQuickSlotKind::Shapeshift, number - kFirstShape};
    return {};
}

void QuickSlotAction(int32_t, int32_t number)
{
    const TQuickSlotHooks& hooks = g_QuickSlotHooks;
    const int32_t leader = CurrentPartyMember();
    // A leader of -1 passes this test, so the actions that need no leader still work; the two item
    // cases check for it themselves.
    if (leader != -1 && LeaderBlocked(leader))
        return;
    const TQuickSlotChoice choice = ClassifyQuickSlotAction(number);
    switch (choice.kind) {
    case EQuickSlotKind::None:
        break;
    case EQuickSlotKind::UseItemOfType:
        if (leader != -1)
            UseLeaderItem(
                leader, [&](const TInventory& inventory) { return inventory.FindItemOfType(choice.value); }, false);
        break;
    case EQuickSlotKind::CastSpell:
        // While the player's no-magic value is set, a floating text over the leader takes the
        // place of the spell.
        if (g_Player && g_Player->m_noMagic != 0) {
            FloatGameText(leader, kNoMagicText);
        } else if (g_MessageManager) {
            g_MessageManager->CastQuickSpell(leader, -1, choice.value, 0, 0, 0);
        }
        break;
    case EQuickSlotKind::ArmSkill:
        // An unknown code or a skill not yet learnt is ignored.
        if (CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByCode(choice.value) : nullptr; skill && skill->learnt)
            skill->Arm();
        break;
    case EQuickSlotKind::ResetQuickBar:
        if (g_SkillSet)
            g_SkillSet->ResetQuickBar();
        break;
    case EQuickSlotKind::UseArmedSkill:
        ResumeClock();
        if (g_SkillSet)
            g_SkillSet->UseToolButton(choice.value);
        break;
    case EQuickSlotKind::Shapeshift:
        if (hooks.shapeshift)
            hooks.shapeshift(kShapeshiftClasses[choice.value], kShapeshiftPictures[choice.value]);
        break;
    case EQuickSlotKind::UseItemByStatistic:
        // Unlike a use by item type, this one also waits until the leader has no action sequence
        // running.
        if (leader != -1 && LeaderActionFree(leader))
            UseLeaderItem(
                leader,
                [&](const TInventory& inventory) {
                    // The first entry that carries the statistic with the wanted value wins;
                    // entries without the statistic are passed over, and -1 reports no match.
                    for (int32_t n = 0; n < inventory.EntryCount(); ++n) {
                        const ObjectSemantics& s = inventory.Item(n).semantics;
                        if (HasSemantic(s, kSemItemStatistic) && GetObjectSemantic(s, kSemItemStatistic) == choice.value)
                            return n;
                    }
                    return -1;
                },
                true);
        break;
    }
}
