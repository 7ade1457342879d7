/*
 * Holds the single hook table that agents and behaviours share.
 */
#include "agents/BehaviourHooks.h"

TBehaviourHooks g_BehaviourHooks;
