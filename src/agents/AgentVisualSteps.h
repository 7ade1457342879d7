// Where agent visuals enter the game: the visual update of each drawn agent
// (the agent manager's per-pulse seam), the agents run in the game flow step
// of the pulse, and their sprites added to the frame after the world view.
#pragma once

#include <cstdint>

// Every promoted agent of the slot list with a visualizer draws itself,
// with the world pixel position of the screen's top-left corner.
void DrawAgentVisualizers(int32_t viewX, int32_t viewY);

void InstallAgentVisualSteps();
