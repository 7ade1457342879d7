/*
 * Carries an order out on the selected members of a party, one after another in slot order. Each
 * order function passes EachSelected a lambda that acts on one agent; true goes on to the next
 * member, false ends the order for those still to come. The two movement orders first clear the
 * object a member was walking to, while attack and bash leave it as it is.
 */
#include "agents/PartyOrders.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/PartyMovement.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "world/CellManager.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

namespace {

constexpr uint32_t kOrderUnstickMask = 3;
constexpr int32_t kOrderFightOnce = 1;

// Each selected member's agent, in slot order; `run` false ends the order.
template <typename Run>
void EachSelected(CPartyManager& party, Run&& run)
{
    for (int32_t slot = 0; slot < party.MemberCount(); ++slot) {
        const TPartyMemberEntry* entry = party.Member(slot);
        // An empty entry, an unselected member or an agent that isn't found is skipped without
        // ending the order.
        CAgent* agent = entry && (entry->flags & kMemberSelected) ? AgentAt(entry->agent) : nullptr;
        if (agent && !run(*agent))
            return;
    }
}

// Agents that are not a CPartyMember have no such field and are left alone.
void ClearObjectOrder(CAgent& agent)
{
    if (auto* member = dynamic_cast<CPartyMember*>(&agent))
        member->WalkToObject[0] = member->WalkToObject[1] = member->WalkToObject[2] = -1;
}

} // namespace

void OrderPartyMoveTo(CPartyManager& party, int32_t x, int32_t y)
{
    EachSelected(party, [&](CAgent& agent) {
        agent.StopFight();
        ClearObjectOrder(agent);
        const int32_t u = agent.CellX(), v = agent.CellY();
        if (g_CellManager && ValidCell(u, v) && (g_CellManager->CellAt(u, v).flags & kCellBlocked)) {
            // The search starts from the agent's true position and writes the free point back into
            // fx and fy. If it finds none, the agent stays where it is and still gets the move.
            int32_t fx = agent.TrueX(), fy = agent.TrueY();
            if (g_CellManager->FindFreeCell(&fx, &fy, kOrderUnstickMask, -1, -1, 1))
                agent.SetPosition(CellU(fx, fy), CellV(fy), -1);
        }
        if (auto* npc = dynamic_cast<CNpc*>(&agent))
            npc->ClearPath();
        // Pixels to cell: the point (320, 160) gives u = 480 / 32 = 15 and v = 160 / 32 = 5.
        agent.MoveTo((x + y) / 32, y / 32);
        return true;
    });
}

void OrderPartyWalkToPoint(CPartyManager& party, int32_t x, int32_t y, int32_t fromX, int32_t fromY)
{
    EachSelected(party, [&](CAgent& agent) {
        ClearObjectOrder(agent);
        // One coordinate of -1 is enough to skip the placement.
        if (fromX != -1 && fromY != -1)
            agent.SetPosition((fromX + fromY) / 32, fromY / 32, agent.CurrentMap);
        auto* member = dynamic_cast<CPartyMember*>(&agent);
        if (member && member->IsPromoted())
            member->WalkToPoint(x, y);
        else
            agent.SetPosition((x + y) / 32, y / 32, agent.CurrentMap);
        return true;
    });
}

void OrderPartyAttack(CPartyManager& party, int32_t target)
{
    EachSelected(party, [&](CAgent& agent) {
        if (target == -1)
            agent.PlayAction(kActionFight, kOrderFightOnce);
        else
            agent.StartFight(target, 0);
        return true;
    });
}

void OrderPartyBash(CPartyManager& party, int32_t x, int32_t y, int32_t z)
{
    EachSelected(party, [&](CAgent& agent) {
        if (agent.StateFlags & SF_HoldsItem)
            return true;
        // Looked up again for each member, since an earlier member's use may have changed the
        // object. A missing object only passes the turn on.
        CObjectInstance* object = g_ObjectManager ? g_ObjectManager->FindObject(x, y, z) : nullptr;
        if (!object)
            return true;
        const int32_t needed = GetObjectSemantic(object->semantics, kSemStrength);
        const auto* character = agent.m_statistics && agent.m_statistics->IsCharacter()
                                    ? static_cast<const CCharacterStatistics*>(agent.m_statistics.get())
                                    : nullptr;
        // An agent without character statistics counts as too weak. With strengths 20, 10 and 30
        // against a needed 15, the first member acts, the second ends the order and the third gets
        // no turn.
        if (!character || character->Strength < needed)
            return false;
        agent.PlayAction(kActionFight, kOrderFightOnce);
        agent.FacePoint(x, y);
        g_PartyMovementHooks.cancelTargeting();
        if (g_World)
            g_World->ApplyObjectUse(&x, &y, &z);
        return true;
    });
}
