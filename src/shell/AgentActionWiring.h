#pragma once

// Connects what scripts, behaviours and movement order of an agent to the
// agent's own operations.
void InstallAgentActionWiring();
