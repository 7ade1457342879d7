#pragma once

// Connects what scripts, behaviours and movement order of an agent to the
// agent's own operations, and runs the start scripts when the game starts.
void InstallAgentActionWiring();
