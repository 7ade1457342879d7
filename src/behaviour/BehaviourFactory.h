// The behaviour factory: the behaviour kind of an id, and the walk-to
// behaviour that parks an agent's behaviour while it walks.
#pragma once

#include <cstdint>

class CAgent;
class CAgentBehaviour;

// The behaviour of the kind, new; null for an unknown kind.
CAgentBehaviour* MakeBehaviour(int32_t id, int32_t param);
// Parks the agent's behaviour inside a walk-to behaviour to the cell.
void PushWalkToBehaviour(CAgent& agent, int32_t column, int32_t row, int32_t map);
