// What the agents ask of the behaviours built on them.
#pragma once

#include "core/Hook.h"

class CAgent;

struct TBehaviourHooks {
    static constexpr char kHookTable[] = "behaviour";
    // A walk-to behaviour in charge of the agent gives back the behaviour
    // it parked; any other behaviour stays.
    KEL_HOOK(restoreParked, void(CAgent& agent));
};
extern TBehaviourHooks g_BehaviourHooks;
