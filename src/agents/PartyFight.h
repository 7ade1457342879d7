// The fight component of party members: reach measured against the size of
// the target, running when closing in, and no target switch of their own
// when attacked (the player chooses their targets).
#pragma once

#include "agents/AgentFight.h"

class CPartyFight : public CAgentFight {
public:
    int32_t IsTargetInReach(int32_t ignored) override;
    int32_t ApproachTarget() override;
    void OnAttacked(int32_t) override {}
};
