// The components an agent owns, as far as the agent record and the manager
// handle them: each knows its agent, and the agent hands them over when it
// is promoted or demoted. Their own work (fights, sight, casting,
// behaviours, action sequences, drawing, class specials) builds on these.
#pragma once

#include <cstdint>
#include <vector>

class CAgent;
class TSaveStream;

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

// The fight component (fights).
class CAgentFight;

// Spell casting.
#include "agents/AgentMagic.h"

class CAgentBehaviour : public CAgentComponent {
public:
    // Behaviour scheduling: every behaviour counts in `LiveBehaviours`; a
    // decision (`Think`) comes every `ThinkInterval` + 1 ticks, the interval
    // growing by one for every 32 live behaviours.
    CAgentBehaviour() { ++LiveBehaviours; }
    ~CAgentBehaviour() override { --LiveBehaviours; }
    CAgentBehaviour(const CAgentBehaviour&) = delete;
    CAgentBehaviour& operator=(const CAgentBehaviour&) = delete;

    // Binds the behaviour to its agent; the first tick decides.
    virtual void Attach(CAgent& owner)
    {
        agent = &owner;
        ThinkInterval = 16 + LiveBehaviours / 32;
        Countdown = 0;
    }
    // One frame of the behaviour of an agent without script.
    virtual void Tick()
    {
        if (Countdown > 0) {
            --Countdown;
            return;
        }
        ThinkInterval = 16 + LiveBehaviours / 32;
        Countdown = ThinkInterval;
        Think();
    }
    // One decision.
    virtual void Think() {}

    int32_t ThinkInterval = 16;
    int32_t Countdown = 0;
    static inline int32_t LiveBehaviours = 0;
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

    // Hero class specials (HeroClassPower.cpp): activation with the agent
    // under the cursor (-1 none), the special's own save block.
    virtual void Activate(int32_t /*target*/) {}
    virtual void Save(TSaveStream& /*stream*/) const {}
    virtual void Load(TSaveStream& /*stream*/) {}
    // The hero's index; 1 while the special runs; frames since activation;
    // the hero class (0 warrior, 1 wizard, 2 survivor, -1 none).
    int32_t agent = -1;
    int32_t active = 0;
    int32_t frame = 0;
    int32_t kind = -1;
};
