#include "menus/Scrying.h"

CScrying* g_Scrying = nullptr;
