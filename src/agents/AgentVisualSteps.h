// Where agent visuals enter the game: the visual update of each drawn agent
// (the agent manager's per-pulse seam), the agents run in the game flow step
// of the pulse, and their sprites added to the frame after the world view.
#pragma once

class CAgentManager;

void InstallAgentVisualSteps();

// After a load: from the first promoted agent near the view (or a far party
// member or scripted agent) on, each promoted agent gets its visualizer at
// its saved place. The agent block's load runs it.
void GiveLoadedAgentsVisualizers(CAgentManager& manager);
