/*
 * Defines the single hook table that inventory and treasure code shares.
 */
#include "objects/InventorySeams.h"

TInventorySeams g_InventorySeams;
