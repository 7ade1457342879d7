/*
 * Defines the global hook table that the object code shares.
 */
#include "world/ObjectSeams.h"

TObjectSeams g_ObjectSeams;
