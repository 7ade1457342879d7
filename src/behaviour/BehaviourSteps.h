// The steps every behaviour moves its agent with: one cell in a direction,
// the first free direction from a start, a greedy step towards a cell and
// the direction sector towards a point. Cells are the agent's (u, v) cells.
#pragma once

#include <cstdint>

class CAgent;

// Cell flags that stop a behaviour's step.
constexpr uint32_t kBehaviourStepMask = 0x13;

// PriorityRing 1.
bool IsBehaviourPromoted(const CAgent& agent);
bool HasVisual(const CAgent& agent);
// The class has the "special" animation.
bool HasSpecialAction(const CAgent& agent);
// Octagonal distance between two cells.
int32_t CellDistance(int32_t u1, int32_t v1, int32_t u2, int32_t v2);

// One cell in direction d, its first frame taken at once.
void StepInDirection(CAgent& agent, int32_t d);
// The first direction from d on (modulo 16) the agent can step in: taken,
// and d set to it; false when none (or the agent is not promoted).
bool TryDirections(CAgent& agent, int32_t& d);
// A greedy step towards the cell; false (the agent stands) when no step
// keeps or shortens the distance. True without a step when not promoted.
bool StepToward(CAgent& agent, int32_t u, int32_t v);
// The direction 0-15 from the agent to the point at octagonal distance D;
// the agent's facing when D is 0.
int32_t SectorToward(const CAgent& agent, int32_t x, int32_t y, int32_t distance);
