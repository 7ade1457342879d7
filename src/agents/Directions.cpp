/*
 * Turns a facing from 0 to 15 into an entry of an action's animation list and a mirror flag.
 * DirectionIndex takes the facing from the agent's visualizer and hands it to DirectionIndexFor,
 * which finds the action record, asks DirectionEntry for the entry and checks it against the real
 * length of the list.
 */
#include "agents/Directions.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"

namespace {

// Entries 4, 6, 14 and 16 are left out, so facing 4 draws entry 5 and facing 12 entry 15.
constexpr int32_t kTwentyDirections[16] = {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19};

} // namespace

int32_t DirectionEntry(int32_t directionCount, int32_t facing, bool* mirror)
{
    facing &= 15;
    bool mirrored = false;
    int32_t entry = 0;
    switch (directionCount) {
    // Facings from 8 on are folded back and mirrored: 12 gives 16 - 12 = 4 here, and 2 with five
    // directions.
    case 9:
        mirrored = facing >= 8;
        entry = mirrored ? 16 - facing : facing;
        break;
    case 5:
        mirrored = facing >= 8;
        entry = (mirrored ? 16 - facing : facing) / 2;
        break;
    case 20:
        entry = kTwentyDirections[facing];
        break;
    default:
        break;
    }
    if (mirror)
        *mirror = mirrored;
    return entry;
}

int32_t DirectionIndexFor(const CAgent& agent, int32_t facing, bool* mirror, const TActionRecord* action)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    if (!npc || !npc->m_visualizer)
        return 0;
    if (!action) {
        const CAgentClass* agentClass = agent.GetClass();
        if (!agentClass || agent.CurrentAction >= kActionSlotCount) {
            if (mirror)
                *mirror = false;
            return 0;
        }
        action = &agentClass->actions[agent.CurrentAction];
    }
    // A count whose list holds fewer entries than its layout needs draws
    // the first entry.
    const int32_t entry = DirectionEntry(action->directionCount, facing, mirror);
    if (entry >= int32_t(action->animations.size())) {
        if (mirror)
            *mirror = false;
        return 0;
    }
    return entry;
}

int32_t DirectionIndex(const CAgent& agent, bool* mirror, const TActionRecord* action)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    if (!npc || !npc->m_visualizer)
        return 0;
    return DirectionIndexFor(agent, npc->m_visualizer->facing, mirror, action);
}
