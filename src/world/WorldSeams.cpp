/*
 * Defines the one hook table that the whole program shares.
 */
#include "world/WorldSeams.h"

TWorldSeams g_WorldSeams;
