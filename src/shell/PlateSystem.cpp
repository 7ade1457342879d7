#include "shell/PlateSystem.h"

#include "core/EventKeyTable.h"
#include "core/InputRecorder.h"
#include "menus/FullScreen.h"
#include "plates/KeyBindingPlate.h"
#include "plates/PlateManager.h"
#include "shell/Mouse.h"
#include "shell/WindowProc.h"

namespace {

constexpr int kKeyBindingsEvent = 1;

bool PlateKeyDown(int key, int modifiers)
{
    return g_PlateManager && g_PlateManager->KeyDown(key, modifiers);
}

bool PlateKeyUp(int key, int modifiers)
{
    return g_PlateManager && g_PlateManager->KeyUp(key, modifiers);
}

bool PlateChar(int character)
{
    return g_PlateManager && g_PlateManager->Char(character);
}

// The main menu hosts the window itself while it is active.
bool MenuHostsKeyBindings()
{
    if (!g_MainMenu || !g_MainMenu->IsActive())
        return false;
    g_MainMenu->Open();
    return true;
}

} // namespace

void InstallPlateSystem()
{
    if (!g_PlateManager)
        g_PlateManager = new CPlateManager;
    g_WindowProcLinks.plateKeyDown = PlateKeyDown;
    g_WindowProcLinks.plateKeyUp = PlateKeyUp;
    g_WindowProcLinks.plateChar = PlateChar;
    g_WindowProcLinks.destroyPlates = DestroyPlateSystem;
    SetKeyBindingsMenuHook(MenuHostsKeyBindings);
    g_GameEventHandlers[kKeyBindingsEvent] = ToggleKeyBindingsPlate;
}

void PassMouseToPlates()
{
    if (!g_PlateManager || !g_Mouse)
        return;
    const TMouseState mouse = g_Mouse->State();
    g_PlateManager->MouseMove(mouse.x, mouse.y);
    if (mouse.leftClick) {
        g_PlateManager->MouseDown(0, mouse.x, mouse.y);
        g_PlateManager->MouseUp(0, mouse.x, mouse.y);
    }
}

void DestroyPlateSystem()
{
    delete g_PlateManager;
    g_PlateManager = nullptr;
}
