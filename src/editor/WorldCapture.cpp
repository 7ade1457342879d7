#include "editor/WorldCapture.h"

CWorldCapture* g_WorldCapture = nullptr;
