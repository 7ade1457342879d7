/*
 * Thin forwarding layer that lets panels query the mouse through one global hook table, preparing
 * the out arguments so that callers need not do so.
 */
#include "plates/InventoryMouse.h"

TInventoryMouseHooks g_InventoryMouseHooks;

namespace PlateMouse {

bool Carried(TCarriedObject* object)
{
    // The hook gets a real object to fill even when the caller passes null and only wants the yes
    // or no, as Carrying does.
    TCarriedObject scratch;
    return g_InventoryMouseHooks.carried(object ? object : &scratch);
}

bool Carrying()
{
    return Carried(nullptr);
}

bool LeftHeld()
{
    return g_InventoryMouseHooks.leftHeld();
}

bool CtrlHeld()
{
    return g_InventoryMouseHooks.ctrlHeld();
}

void Position(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    g_InventoryMouseHooks.position(x, y);
}

} // namespace PlateMouse
