/*
 * Defines the shared screen dimensions with their starting values.
 */
#include "graphics/ScreenSize.h"

int g_ScreenWidth = 640;
int g_ScreenHeight = 480;
