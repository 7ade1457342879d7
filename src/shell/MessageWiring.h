// The message layer joined to the agents: the executors of the commands,
// the server's transforms, the player controller the game codes reach and
// what the quick-slot action asks of the party's leader.
#pragma once

// The executors take items into the player's mouse and clear it.
void InstallAgentMouseHooks();
// Installs the executors (with the mouse above) and the server's transform.
void InstallMessageHandlers();
// The game codes reach the player controller.
void InstallGameMessages();
