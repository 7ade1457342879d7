// What the agents ask of the behaviours built on them.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;
class CAgentBehaviour;

struct TBehaviourHooks {
    static constexpr char kHookTable[] = "behaviour";
    // The behaviour of a kind and its parameter, new; null for no kind.
    KEL_HOOK(make, CAgentBehaviour*(int32_t id, int32_t param));
    // The agent's behaviour is parked inside a walk-to behaviour to the
    // cell, which takes over.
    KEL_HOOK(pushWalkTo, void(CAgent& agent, int32_t column, int32_t row, int32_t map));
    // A walk-to behaviour in charge of the agent gives back the behaviour
    // it parked; any other behaviour stays.
    KEL_HOOK(restoreParked, void(CAgent& agent));
};
extern TBehaviourHooks g_BehaviourHooks;
