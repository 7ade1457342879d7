// The message layer joined to the agents: the executors of the commands,
// the server's transforms, the senders' direct paths and what the quick-slot
// action asks of the party's leader.
#pragma once

// The executors take items into the player's mouse and clear it.
void InstallAgentMouseHooks();
// Installs the executors (with the mouse above), the server's transform and
// the senders' direct paths.
void InstallMessageHandlers();
// Sets the game codes' transforms and the senders' direct paths.
void InstallGameMessages();
