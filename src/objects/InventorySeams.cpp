#include "objects/InventorySeams.h"

#include "objects/ObjectManager.h"
#include "world/CellManager.h"

TInventorySeams g_InventorySeams;

void InstallInventoryWorldSeams()
{
    g_InventorySeams.findFreeCell = [](int32_t* x, int32_t* y, int32_t flagMask, int32_t targetX, int32_t targetY,
                                       int32_t firstRing) {
        return g_CellManager && g_CellManager->FindFreeCell(x, y, uint32_t(flagMask), targetX, targetY, firstRing);
    };
    g_InventorySeams.playObjectSound = [](int32_t objectType, int32_t variant, int32_t x, int32_t y) {
        if (g_ObjectManager)
            g_ObjectManager->PlayObjectSound(objectType, x, y, variant, false);
    };
    g_InventorySeams.findPlaceForObject = [](int32_t* x, int32_t* y, int32_t objectType) {
        int32_t height = 0;
        if (g_ObjectManager)
            g_ObjectManager->FindPlaceForObject(x, y, &height, objectType);
        return height;
    };
}
