/*
 * Defines the one shared instance of each of the three hook tables.
 */
#include "agents/AgentShellHooks.h"

TPlayerViewHooks g_PlayerViewHooks;
TAgentMouseHooks g_AgentMouseHooks;
TLoadingScreenHooks g_LoadingScreenHooks;
