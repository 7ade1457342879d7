// Conversations and monologues joined to the player, the plates, the
// agents, the skills and the object use.
#pragma once

void InstallDialogWiring();
