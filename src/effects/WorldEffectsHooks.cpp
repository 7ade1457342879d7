/*
 * Defines the one hook table that the weather and scripted cameras share.
 */
#include "effects/WorldEffectsHooks.h"

TWorldEffectsHooks g_WorldEffectsHooks;
