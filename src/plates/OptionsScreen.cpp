#include "plates/OptionsScreen.h"

COptionsScreen* g_OptionsScreen = nullptr;
