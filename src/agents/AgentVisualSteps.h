// Where agent visuals enter the game: the visual update of each drawn agent
// (the agent manager's per-pulse seam), and the visualizers a loaded game
// gives its agents.
#pragma once

#include <cstdint>

class CAgent;
class CAgentManager;

// A promoted agent's visualizer follows the agent.
void UpdateAgentVisual(CAgent& agent, int32_t originX, int32_t originY);

// After a load: from the first promoted agent near the view (or a far party
// member or scripted agent) on, each promoted agent gets its visualizer at
// its saved place. The agent block's load runs it.
void GiveLoadedAgentsVisualizers(CAgentManager& manager);
