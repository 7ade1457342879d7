#include "plates/SaveSlotPlate.h"

CSaveSlotPlate* g_SaveSlotPlate = nullptr;
