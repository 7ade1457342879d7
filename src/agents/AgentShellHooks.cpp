#include "agents/AgentShellHooks.h"
#include "agents/BehaviourHooks.h"

TPlayerViewHooks g_PlayerViewHooks;
TAgentMouseHooks g_AgentMouseHooks;
TLoadingScreenHooks g_LoadingScreenHooks;
TBehaviourHooks g_BehaviourHooks;
