/*
 * Gives the automap the mouse cursor and the player's view, and routes map changes, the HUD button
 * and the minimap event to the minimap.
 */
#include "shell/AutomapWiring.h"

#include "core/EventKeyTable.h"
#include "menus/AutomapView.h"
#include "menus/Minimap.h"
#include "plates/EnergySlotPlate.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "world/MapManager.h"

void InstallAutomapWiring()
{
    g_AutomapHooks.cursorShape = [] { return g_Mouse ? g_Mouse->m_carrying : int32_t(-1); };
    g_AutomapHooks.setCursorShape = [](int32_t shape) {
        // The -1 read when there is no mouse fails this range test, so handing it back changes
        // nothing.
        if (g_Mouse && shape >= 0 && shape < kCarryStateCount)
            g_Mouse->m_carrying = shape;
    };
    g_AutomapHooks.viewPosition = [](int32_t* x, int32_t* y) {
        if (g_Player) {
            *x = g_Player->ViewX();
            *y = g_Player->ViewY();
        }
    };
    g_MapManagerSeams.refreshMinimap = RefreshMinimap;
    g_EnergySlotHooks.toggleMinimap = ToggleMinimapPlate;
    g_GameEventHandlers[kMinimapEvent] = ToggleMinimapPlate;
}
