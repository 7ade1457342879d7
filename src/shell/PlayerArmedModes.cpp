// The player controller's armed modes: the use-on cursor of a leader's
// use-on request, the right click's object modes, spells and skills, and
// the class special.
#include "shell/Player.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/Translator.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "core/GameClock.h"
#include "agents/MessageCodes.h"
#include "shell/Mouse.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/PlayerObjectHooks.h"
#include "world/CellManager.h"

#include <string>

namespace {

constexpr int32_t kPlayerArmedTextGroup = 10000;
// The five NoMagic values are text numbers in the group above, one for each kind of action refused
// while m_noMagic is set.
constexpr int32_t kPlayerArmedNoMagicSpell = 452;
constexpr int32_t kPlayerArmedNoMagicSkill = 87;
constexpr int32_t kPlayerArmedNoMagicAgentSpell = 88;
constexpr int32_t kPlayerArmedNoMagicAgentSkill = 89;
constexpr int32_t kPlayerArmedNoMagicSpecial = 90;
// Skills 75 to 79, both ends included, also start an attack when used on an agent.
constexpr int32_t kPlayerArmedFightSkillFirst = 75;
constexpr int32_t kPlayerArmedFightSkillLast = 79;

CAgent* PlayerArmedAgent(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

bool PlayerArmedTransformed(const CAgent& agent)
{
    // An agent that is not a CPartyMember counts as not transformed.
    const auto* member = dynamic_cast<const CPartyMember*>(&agent);
    return member && member->Transformation.Transformed != 0;
}

int32_t PlayerArmedSkill(const CAgent& leader)
{
    const auto* member = dynamic_cast<const CPartyMember*>(&leader);
    // -1 stands for no armed skill, also for a leader that is not a CPartyMember.
    return member ? member->ArmedSkill : -1;
}

void PlayerArmedResumeClock()
{
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
}

// The text of group 10000, or its number when the language file lacks it.
std::string PlayerArmedText(int32_t number)
{
    const char* text = g_Translator.GetText(kPlayerArmedTextGroup, number);
    return text ? std::string(text) : std::to_string(number);
}

// The use-on object of the request into the mouse; false when it is gone.
bool PlayerArmedUseOnIntoMouse(CMouse& mouse, const CAgent& leader)
{
    // The kind decides how PendingUse is read: for kind 1 it holds the point and key of a world
    // object, otherwise an inventory id and an entry index.
    if (leader.PendingUseKind == 1) {
        CObjectInstance* object =
            g_ObjectManager ? g_ObjectManager->FindObject(leader.PendingUse[0], leader.PendingUse[1], leader.PendingUse[2])
                            : nullptr;
        if (!object)
            return false;
        mouse.SetObjectInMouse(object->parent, object->semantics, -1, -1, 1, 0, 0, -1);
        return true;
    }
    const int32_t id = leader.PendingUse[0];
    // The top two bits of the id are passed as the first argument. The unsigned cast keeps the
    // sign out of the shift: 0x80000000 gives 2, not -2.
    TInventory* inventory = GetMessageInventory(int32_t(uint32_t(id) >> 30), id);
    if (!inventory)
        return false;
    const int32_t entry = leader.PendingUse[1];
    // The entry may have gone since the request was made, so the index is checked against the
    // present count.
    const bool present = entry >= 0 && entry < inventory->EntryCount();
    if (present)
        mouse.SetObjectInMouse(inventory->Item(entry).objectType, inventory->Item(entry).semantics, -1, -1, 1, 0, 0,
                               -1);
    // Released on both outcomes, and only after the item's values have been handed to the mouse.
    ReleaseInventory(inventory, false);
    return present;
}

} // namespace

// Keeps the mouse in step with the leader's use-on request. While a request stands and nothing
// blocks it, its object is put into the mouse; once it ends or is blocked, a use-on object is
// taken out again. Without a mouse or leader the result is true, so false means only that the
// special is busy.
bool CPlayer::UpdateUseOn()
{
    CAgent* leader = Leader();
    if (!g_Mouse || !leader)
        return true;
    CMouse& mouse = *g_Mouse;
    const bool busy = PlayerObjectOrder::SpecialBusy(*leader);
    const bool request = leader->PendingUseKind == 1 || leader->PendingUseKind == 2;
    if (!m_pendingRequest && !busy && request) {
        m_useOnActive = 1;
        // An object already being carried is not replaced, and a use-on object already in the
        // mouse is not fetched again on each call.
        if (mouse.m_carrying != kCarryUseOn && mouse.m_carrying != kCarryObject &&
            PlayerArmedUseOnIntoMouse(mouse, *leader))
            mouse.m_carrying = kCarryUseOn;
    } else if (mouse.m_carrying == kCarryUseOn) {
        mouse.ClearObjectInMouse();
        m_useOnActive = -1;
    }
    return !busy;
}

bool CPlayer::EndFirstObjectMode()
{
    CAgent* leader = Leader();
    if (!leader)
        return false;
    // Modes are tried in index order and the search stops at the first armed one, so with two
    // armed it takes two calls to end both.
    for (int32_t mode = 0; mode < kPlayerObjectModeCount; ++mode) {
        if (PlayerObjectOrder::ModeArmed(*leader, mode)) {
            PlayerObjectOrder::EndMode(*leader, mode);
            return true;
        }
    }
    return false;
}

void CPlayer::EndAllObjectModes()
{
    CAgent* leader = Leader();
    if (!leader)
        return;
    for (int32_t mode = 0; mode < kPlayerObjectModeCount; ++mode)
        if (PlayerObjectOrder::ModeArmed(*leader, mode))
            PlayerObjectOrder::EndMode(*leader, mode);
}

// Sorts an armed spell by its number into one of four ways: wait for a target to be picked, cast
// without a target, cast at the leader, or cast at the given agent. RightClickAgent passes the
// agent under the cursor; ArmedSpellCast passes -1, and only for spells 2 and 10, which do not use
// it.
void CPlayer::CastArmedSpell(CAgent& leader, int32_t spell, int32_t agent)
{
    switch (spell) {
    case 2:
    case 10:
    case 51:
        // Nothing is cast yet: caster and spell are remembered and the mouse goes into targeting.
        m_targetCaster = m_leader;
        m_targetSpell = spell;
        if (g_Mouse)
            g_Mouse->m_carrying = kCarryTargeting;
        return;
    case 9:
    case 13:
    case 34:
    case 53:
    case 56:
    case 80:
        PlayerOrder::CastSpell(leader, spell, kPlayerCastNoTarget, -1, 0, 0, leader.CurrentMap);
        return;
    case 0:
    case 4:
    case 55: {
        const CAgent* target = PlayerArmedAgent(agent);
        // Only a creature summoned by this leader stays the target. With leader 3, an agent whose
        // SummonedBy is 3 reaches the cast at the end; another agent, or none, gives a cast
        // without a target.
        if (!target || target->ClassValues.SummonedBy != m_leader) {
            PlayerOrder::CastSpell(leader, spell, kPlayerCastNoTarget, -1, 0, 0, leader.CurrentMap);
            return;
        }
        break;
    }
    case 50:
        PlayerOrder::CastSpell(leader, spell, kPlayerCastAtAgent, m_leader, m_spellParameter, 0, leader.CurrentMap);
        return;
    default:
        break;
    }
    PlayerOrder::CastSpell(leader, spell, kPlayerCastAtAgent, agent, 0, 0, leader.CurrentMap);
}

// Casts an armed spell when no agent was clicked. The result is 0, or the number of a refusal text
// that RightClick floats over the leader. A spell number not listed here casts nothing and also
// returns 0.
int32_t CPlayer::ArmedSpellCast(CAgent& leader, int32_t spell)
{
    if (m_noMagic)
        return kPlayerArmedNoMagicSpell;
    int32_t x = m_frameMouseX + ViewX(), y = m_frameMouseY + ViewY();
    switch (spell) {
    case 2:
    case 10:
        CastArmedSpell(leader, spell, -1);
        return 0;
    case 16: case 19: case 20: case 21: case 22: case 29: case 31: case 36: case 37: case 51: case 54: case 58:
    case 60: case 62: case 64:
        // The point lies on the cell's floor.
        if (g_CellManager && ValidCell(CellU(x, y), CellV(y))) {
            const CellRecord& cell = g_CellManager->CellAt(CellU(x, y), CellV(y));
            // Each height unit moves the point 4 down in y: heights 3 and 2 add 20. Outside the
            // valid cells the plain cursor point is used.
            y += 4 * (cell.surfaceHeight + cell.floorHeight);
        }
        PlayerOrder::CastSpell(leader, spell, kPlayerCastAtPoint, -1, x, y, leader.CurrentMap);
        return 0;
    case 40:
        // A result other than 0 is the refusal's text number and stops the cast.
        if (const int32_t refusal = PlayerObjectOrder::SpellRequirement(leader, spell))
            return refusal;
        PlayerOrder::CastSpell(leader, spell, kPlayerCastNoTarget, -1, 0, 0, leader.CurrentMap);
        return 0;
    case 50:
        PlayerOrder::CastSpell(leader, spell, kPlayerCastAtAgent, m_leader, m_spellParameter, 0, leader.CurrentMap);
        return 0;
    case 0: case 4: case 7: case 8: case 9: case 13: case 14: case 15: case 34: case 39: case 41: case 45: case 53:
    case 55: case 56: case 66: case 69: case 80:
        PlayerOrder::CastSpell(leader, spell, kPlayerCastNoTarget, -1, 0, 0, leader.CurrentMap);
        return 0;
    default:
        return 0;
    }
}

// Offers the click to one use after another and stops at the first that takes it: agent, object,
// armed object mode, use-on object, walk, then armed spell, skill or class special. The order is
// the priority, so moving a step changes what a click does when several apply.
bool CPlayer::RightClick()
{
    CAgent* leader = Leader();
    const TPartyMemberEntry* entry = LeaderEntry();
    if (!leader || (entry && (entry->flags & kMemberTransform50)))
        return false;
    if (m_agentUnderCursor >= 0 && PlayerArmedAgent(m_agentUnderCursor))
        return RightClickAgent();
    // An object that does not take the click lets the later steps try, whereas a click on an agent
    // ends with RightClickAgent's answer.
    if (m_objectUnderCursor >= 0 && RightClickObject())
        return true;
    if (EndFirstObjectMode())
        return true;
    if (g_Mouse && g_Mouse->m_carrying == kCarryUseOn) {
        // The request is cleared along with the mouse; otherwise UpdateUseOn would put the object
        // back.
        leader->PendingUseKind = 0;
        g_Mouse->ClearObjectInMouse();
        m_useOnActive = -1;
        return true;
    }
    if (PlayerObjectOrder::SpecialBusy(*leader))
        return false;
    if (auto* npc = dynamic_cast<CNpc*>(leader); npc && npc->HasPath()) {
        // Read before the path is cleared. Stopping a walking leader uses up the click, while a
        // path not being walked is dropped and the click goes on.
        const bool walking = (npc->StateFlags & SF_Walking) != 0;
        npc->ClearPath();
        if (walking)
            return true;
    }
    int32_t text = 0;
    // A skill may leave a spell armed: the loop casts it once more.
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t spell = PlayerOrder::ArmedSpell(*leader);
        if (spell >= 0) {
            text = ArmedSpellCast(*leader, spell);
            break;
        }
        const int32_t skill = PlayerArmedSkill(*leader);
        if (skill < 0) {
            // With nothing armed the click goes to the class special, unless its state is already
            // 1. The clock is resumed first, so the special also works from a pause.
            if (pass == 0 && PlayerObjectOrder::SpecialState(*leader) != 1) {
                PlayerArmedResumeClock();
                PlayerObjectOrder::UseSpecial(*leader, -1);
            }
            return pass > 0;
        }
        if (m_noMagic) {
            text = kPlayerArmedNoMagicSkill;
            break;
        }
        PlayerObjectOrder::UseSkill(*leader, skill, -1);
        // The second pass is reached only when the skill just used has left a spell armed.
        if (pass > 0 || PlayerOrder::ArmedSpell(*leader) < 0)
            return true;
    }
    // The refusal floats over the leader.
    auto* npc = dynamic_cast<CNpc*>(leader);
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    if (text && npc && npc->m_visualizer)
        npc->m_visualizer->FloatText("%s", PlayerArmedText(text).c_str());
    return true;
}

// Applies the leader's state to the agent under the cursor, in fixed priority: transformation,
// pickpocket mode, armed spell, armed skill, class special. With a leader present the click is
// always taken, even when nothing could be done.
bool CPlayer::RightClickAgent()
{
    CAgent* leader = Leader();
    if (!leader)
        return false;
    if (auto* npc = dynamic_cast<CNpc*>(leader); npc && npc->HasPath())
        npc->ClearPath();
    const TPartyMemberEntry* entry = LeaderEntry();
    const int32_t spell = PlayerOrder::ArmedSpell(*leader);
    // From RightClick only kMemberTransform53 matters here, as kMemberTransform50 has already
    // turned the click away there.
    if (entry && (entry->flags & (kMemberTransform50 | kMemberTransform53))) {
        if (spell >= 0)
            PlayerOrder::CastSpell(*leader, spell, kPlayerCastNoTarget, -1, 0, 0, leader->CurrentMap);
        return true;
    }
    // These leaders cast straight at the agent, without the sorting by number in CastArmedSpell.
    if (PlayerArmedTransformed(*leader) || (leader->StateFlags & SF_Highlighted)) {
        if (spell >= 0)
            PlayerOrder::CastSpell(*leader, spell, kPlayerCastAtAgent, m_agentUnderCursor, 0, 0, leader->CurrentMap);
        return true;
    }
    if (PlayerObjectOrder::ModeArmed(*leader, kPlayerModePickPocket)) {
        // The leader cannot be the victim, but the mode ends either way.
        if (m_agentUnderCursor != m_leader)
            PlayerObjectOrder::ApplyPickPocket(*leader, m_agentUnderCursor);
        PlayerObjectOrder::EndMode(*leader, kPlayerModePickPocket);
        return true;
    }
    if (spell >= 0) {
        // Refusals on an agent go to m_floatingMessage, not over the leader's head as in
        // RightClick.
        if (m_noMagic)
            m_floatingMessage = PlayerArmedText(kPlayerArmedNoMagicAgentSpell);
        else
            CastArmedSpell(*leader, spell, m_agentUnderCursor);
        return true;
    }
    const int32_t skill = PlayerArmedSkill(*leader);
    if (skill >= 0) {
        if (m_noMagic) {
            m_floatingMessage = PlayerArmedText(kPlayerArmedNoMagicAgentSkill);
            return true;
        }
        PlayerObjectOrder::UseSkill(*leader, skill, m_agentUnderCursor);
        // The skill is used first, then fight mode is set and the attack ordered, so the attack
        // follows with the skill already applied.
        if (skill >= kPlayerArmedFightSkillFirst && skill <= kPlayerArmedFightSkillLast) {
            leader->SetFightMode(1);
            PlayerOrder::OrderAttack(*leader, m_agentUnderCursor);
        }
        return true;
    }
    // Without magic the special is refused only in state 1; in other states it is still used on
    // the agent.
    if (m_noMagic && PlayerObjectOrder::SpecialState(*leader) == 1) {
        m_floatingMessage = PlayerArmedText(kPlayerArmedNoMagicSpecial);
        return true;
    }
    PlayerObjectOrder::UseSpecial(*leader, m_agentUnderCursor);
    return true;
}
