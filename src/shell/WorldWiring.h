// The hooks through which the core, the world and the objects reach the
// agents, the party, the player and the loading screen.
#pragma once

// Installs every hook below.
void InstallWorldWiring();

// The server's parties and agents.
void InstallServerAgentLinks();
// The agent classes of the list-zap tool.
void InstallListZapAgentSeams();
// The loading screen and the hero's map of a map switch.
void InstallMapManagerSeams();
// The agents, skills and player that traps act on.
void InstallTrapSeams();
// The world's loading screen, targeting and the agents of the cell searches.
void InstallWorldAgentSeams();
// Inventory owners, the party, the quick-item bar and the drops of treasure.
void InstallInventoryAgentSeams();
// The agents that placed and thrown objects meet, their drops and attractors.
void InstallObjectAgentSeams();
