// Where agent visuals enter the game: the visual update of each drawn agent
// (the agent manager's per-pulse seam), the agents run in the game flow step
// of the pulse, and their sprites added to the frame after the world view.
#pragma once

void InstallAgentVisualSteps();
