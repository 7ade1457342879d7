// The inventory, container, pick-pocket, split, trade and equipment windows
// in the running program: the hooks through which the agents, the objects,
// the spell engine and the player controller open them, and the mouse they
// read.
#pragma once

void InstallInventoryPlateWiring();
