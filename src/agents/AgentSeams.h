// What the agents reach of the game around them: groups and sight. Each
// is a replaceable function; an absent one does nothing, so agents run on
// their own in tests and tools.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;

struct TAgentSeams {
    static constexpr char kHookTable[] = "agents";
    // The group behaviours of one pulse.
    KEL_HOOK(groupBehaviours, void());
    // The story events of the sight pass: `owner` started or stopped seeing
    // `seen`.
    KEL_HOOK(npcSighted, void(int32_t owner, int32_t seen));
    KEL_HOOK(npcLostSight, void(int32_t owner, int32_t seen));
};

extern TAgentSeams g_AgentSeams;

// The map the view is on: the map manager's, -1 on a world of one map.
int32_t CurrentMap();
// The agent of the party's current member, -1 without one.
int32_t CurrentPartyMember();
