/*
 * Owns the life of the global plate manager and joins it to the mouse, the game tick and the key
 * events. InstallPlateSystem comes first; until then, and after DestroyPlateSystem, the mouse and
 * tick steps do nothing. The event handlers find the current member or the hero when the key is
 * pressed, so a change of member needs no new wiring.
 */
#include "shell/PlateSystem.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/EventKeyTable.h"
#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "gui/BMGui.h"
#include "menus/FullScreen.h"
#include "menus/MainMenu.h"
#include "objects/InventoryManager.h"
#include "plates/ExtendedTooltip.h"
#include "plates/KeyBindingPlate.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "shell/QuickSlotPlate.h"

namespace {

constexpr int kKeyBindingsEvent = 1;
constexpr int kStatusEvent = 9;
constexpr int kInventoryEvent = 10;
constexpr int kFightModeEvent = 19;
constexpr int32_t kStatusPage = 1;
constexpr int32_t kToggleFightMode = -1;

CAgent* CurrentMember()
{
    return g_PartyManager ? AgentAt(g_PartyManager->CurrentAgent()) : nullptr;
}

void ShowStatusOfCurrentMember()
{
    if (CAgent* member = CurrentMember())
        member->ShowTogglePlate(kStatusPage);
}

void ShowInventoryOfCurrentMember()
{
    if (CAgent* member = CurrentMember())
        member->ShowInventory();
}

void ToggleHeroFightMode()
{
    // This goes to agent 0 whoever the current member is, unlike the status and inventory events.
    if (CAgent* hero = AgentAt(0))
        hero->SetFightMode(kToggleFightMode);
}

// The main menu hosts the window itself while it is active.
bool MenuHostsKeyBindings()
{
    if (!g_MainMenu || !g_MainMenu->IsActive())
        return false;
    // True is returned for any active menu, but only a CMainMenu has a hosted plate to close.
    if (auto* menu = dynamic_cast<CMainMenu*>(g_MainMenu))
        menu->CloseHostedPlate();
    return true;
}

void CursorPosition(int32_t* x, int32_t* y)
{
    // Without a mouse the caller's values stay as they were.
    if (!g_Mouse)
        return;
    *x = g_Mouse->m_x;
    *y = g_Mouse->m_y;
}

} // namespace

void InstallPlateSystem()
{
    // A repeated call keeps the existing manager and its plates.
    if (!g_PlateManager)
        g_PlateManager = new CPlateManager;
    // The quick bar holds the skill bar and the quick item pages; a load
    // makes it anew with its plates.
    if (!FindQuickSlotPlate())
        CreateQuickSlotPlate();
    SetKeyBindingsMenuHook(MenuHostsKeyBindings);
}

void InstallGameEventHandlers()
{
    g_ExtendedTooltipHooks.mousePosition = CursorPosition;
    g_GameEventHandlers[kKeyBindingsEvent] = ToggleKeyBindingsPlate;
    g_GameEventHandlers[kPauseEvent] = TogglePause;
    g_GameEventHandlers[kStatusEvent] = ShowStatusOfCurrentMember;
    g_GameEventHandlers[kInventoryEvent] = ShowInventoryOfCurrentMember;
    g_GameEventHandlers[kFightModeEvent] = ToggleHeroFightMode;
}

void PassMouseToPlates()
{
    if (!g_PlateManager || !g_Mouse)
        return;
    const TMouseState mouse = g_Mouse->State();
    // The move comes before the click, so the plates know the position when the press arrives. A
    // finished click is passed as press and release at the same point.
    g_PlateManager->MouseMove(mouse.x, mouse.y);
    if (mouse.leftClick) {
        g_PlateManager->MouseDown(0, mouse.x, mouse.y);
        g_PlateManager->MouseUp(0, 0, mouse.x, mouse.y);
    }
}

void UpdateExtendedTooltip()
{
    ExtendedTooltip()->Update();
}

void TickPlates()
{
    if (g_PlateManager)
        g_PlateManager->Update(1);
}

void DestroyPlateSystem()
{
    delete g_PlateManager;
    // The null pointer turns the steps above into no-ops and lets InstallPlateSystem make a new
    // manager.
    g_PlateManager = nullptr;
}
