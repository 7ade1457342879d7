// The components an agent owns, as far as the agent record and the manager
// handle them: each knows its agent, and the agent hands them over when it
// is promoted or demoted. Their own work (fights, sight, casting,
// behaviours, action sequences, drawing, class specials) builds on these.
#pragma once

#include <cstdint>
#include <vector>

class CAgent;

class CAgentComponent {
public:
    virtual ~CAgentComponent() = default;

    // The agent the component works for; re-pointed whenever the agent
    // object is replaced.
    CAgent* agent = nullptr;
};

// Fight results of one frame.
enum : int32_t {
    kFightOver = 0,
    kFightWalk = 1,
    kFightBusy = 2,
};

class CAgentFight : public CAgentComponent {
public:
    // One frame of the fight: kFightOver, kFightWalk or kFightBusy.
    virtual int32_t Update() { return kFightBusy; }

    // Agent index of the enemy.
    int32_t target = -1;
};

class CAgentMagic : public CAgentComponent {};

class CAgentBehaviour : public CAgentComponent {
public:
    // One frame of the behaviour of an agent without script.
    virtual void Tick() {}
};

// Action sequences and the visualizer (agent visuals).
#include "agents/ActionSequence.h"
#include "agents/Visualizer.h"

// A hero's class special.
class CHeroSpecial {
public:
    virtual ~CHeroSpecial() = default;
    // True when the special takes the member's frame.
    virtual bool Update() { return false; }

    int32_t type = -1;
};
