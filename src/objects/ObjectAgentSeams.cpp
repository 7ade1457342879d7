/*
 * Holds the single table of agent hooks that the object code shares.
 */
#include "objects/ObjectAgentSeams.h"

TObjectAgentSeams g_ObjectAgentSeams;
