#include "menus/Credits.h"

CCredits* g_Credits = nullptr;
