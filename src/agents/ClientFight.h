// The fight component of an agent on a multiplayer client: the server
// decides fights and sends targets in sync records; the client only walks
// its owner towards the target and shows the swing (its damage is 0).
#pragma once

#include "agents/AgentFight.h"

class CClientFight : public CAgentFight {
public:
    int32_t Update() override;
    int32_t ApproachTarget() override;
    void Attack() override;
    virtual void SetClientTarget(int32_t target);
};
