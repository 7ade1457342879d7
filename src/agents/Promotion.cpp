/*
 * Replaces one agent object by another of a different class. PromoteAgent builds a CPartyMember or
 * a CNpc, and DemoteAgent builds a plain CAgent. Both copy the shared record first and then move
 * the components across, which leaves the old object without them. The old object is not destroyed
 * here, so the caller has to put the returned one in its place.
 */
#include "agents/Agent.h"
#include "agents/AgentManager.h"

namespace {

// Hands the components that live in both classes from `from` to `to` and
// points them at their new agent.
void MoveComponents(CAgent& from, CAgent& to)
{
    to.m_fight = std::move(from.m_fight);
    to.m_magic = std::move(from.m_magic);
    to.m_behaviour = std::move(from.m_behaviour);
    to.m_sight = std::move(from.m_sight);
    // An agent may lack some of these components; a null one is passed over.
    for (CAgentComponent* component : {static_cast<CAgentComponent*>(to.m_fight.get()),
                                       static_cast<CAgentComponent*>(to.m_magic.get()),
                                       static_cast<CAgentComponent*>(to.m_behaviour.get()),
                                       static_cast<CAgentComponent*>(to.m_sight.get())})
        if (component)
            component->agent = &to;
    to.m_name = std::move(from.m_name);
    // A moved-from string or container has unspecified contents, so it is cleared to leave the old
    // agent with empty ones.
    from.m_name.clear();
    to.m_program = std::move(from.m_program);
    from.m_program.clear();
    to.m_regions = std::move(from.m_regions);
    from.m_regions.clear();
    to.m_labels = std::move(from.m_labels);
    from.m_labels.clear();
    to.m_alignment = from.m_alignment;
    to.m_keyImage = std::move(from.m_keyImage);
    for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
        to.m_worn[slot] = from.m_worn[slot];
        to.m_equipment[slot] = from.m_equipment[slot];
    }
}

} // namespace

std::unique_ptr<CAgent> PromoteAgent(CAgent& agent)
{
    std::unique_ptr<CNpc> promoted;
    if (agent.StateFlags & SF_PartyMember)
        promoted = std::make_unique<CPartyMember>();
    else
        promoted = std::make_unique<CNpc>();
    // The record copy overwrites Thissize with the source's value, so the size of the new object
    // is saved before it and put back after.
    const int32_t size = promoted->Thissize;
    static_cast<TAgentRecord&>(*promoted) = static_cast<const TAgentRecord&>(agent);
    promoted->Thissize = size;
    promoted->m_class = agent.m_class;
    MoveComponents(agent, *promoted);
    // A promoted agent must have a sight; one is made if none was moved over.
    if (!promoted->m_sight) {
        promoted->m_sight = std::make_unique<CAgentSight>();
        promoted->m_sight->agent = promoted.get();
    }
    promoted->PriorityRing = 1;
    return promoted;
}

std::unique_ptr<CAgent> DemoteAgent(CAgent& agent)
{
    auto demoted = std::make_unique<CAgent>();
    const int32_t size = demoted->Thissize;
    static_cast<TAgentRecord&>(*demoted) = static_cast<const TAgentRecord&>(agent);
    demoted->Thissize = size;
    demoted->m_class = agent.m_class;
    // Far from the view the agent stands at its true position.
    if (demoted->MidpointValid) {
        // With X 1000 and Mx 12 the agent ends at X 1012 with Mx 0.
        demoted->X += demoted->Mx;
        demoted->Y += demoted->My;
        demoted->Fx += float(demoted->Mx);
        demoted->Fy += float(demoted->My);
    }
    demoted->Mx = demoted->My = 0;
    if (auto* npc = dynamic_cast<CNpc*>(&agent)) {
        if (npc->m_actionSequence) {
            // The sequence is finished while the old agent still holds its components.
            npc->m_actionSequence->Finish();
            npc->m_actionSequence.reset();
        }
    }
    MoveComponents(agent, *demoted);
    demoted->PriorityRing = 0;
    return demoted;
}
