#include "shell/InventoryPlateWiring.h"

#include "agents/Agent.h"
#include "agents/AgentPlateSeams.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectUseServices.h"
#include "platform/win32/WinUser.h"
#include "plates/InventoryMouse.h"
#include "plates/InventoryPlate.h"
#include "plates/PlateManager.h"
#include "plates/ShieldPlate.h"
#include "plates/SplitPlate.h"
#include "plates/TogglePlate.h"
#include "plates/TradePlate.h"
#include "rules/RulesHooks.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/PlayerObjectHooks.h"
#include "spells/ArmedActions.h"

namespace {

constexpr int32_t kTogglePlateLayer = 1;
constexpr int32_t kTogglePlateX = 100;
constexpr int32_t kTogglePlateY = 100;
constexpr char kToggleButtonFile[] = "shieldpl.bmg";
constexpr char kToggleButtonName[] = "Toggle Button";

bool MouseCarried(TCarriedObject* object)
{
    if (!g_Mouse || g_Mouse->m_carrying != kCarryObject)
        return false;
    const CMouse& mouse = *g_Mouse;
    object->parent = mouse.m_carriedParent;
    object->semantics = mouse.m_carriedSemantics;
    object->sourceList = mouse.m_sourceList;
    object->sourceInventory = mouse.m_sourceInventory;
    object->amount = mouse.m_amount;
    object->sourceX = mouse.m_sourceX;
    object->sourceY = mouse.m_sourceY;
    object->grabX = mouse.m_grabOffsetX;
    object->grabY = mouse.m_grabOffsetY;
    return true;
}

void InstallMouse()
{
    TInventoryMouseHooks& hooks = g_InventoryMouseHooks;
    hooks.carried = MouseCarried;
    hooks.setGrabOffset = [](int32_t x, int32_t y) {
        if (g_Mouse) {
            g_Mouse->m_grabOffsetX = x;
            g_Mouse->m_grabOffsetY = y;
        }
    };
    hooks.clear = [] {
        if (g_Mouse)
            g_Mouse->ClearObjectInMouse();
    };
    hooks.returnObject = [] {
        if (g_Player)
            g_Player->ReturnObjectInMouse();
    };
    hooks.takenCorrectly = [] {
        if (g_Player)
            g_Player->ObjectInMouseTakenCorrectly(false);
    };
    hooks.leftHeld = [] { return g_Mouse && g_Mouse->m_leftDown != 0; };
    hooks.ctrlHeld = [] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; };
    hooks.position = [](int32_t* x, int32_t* y) {
        if (g_Mouse) {
            *x = g_Mouse->m_x;
            *y = g_Mouse->m_y;
        }
    };
}

// The agent's toggle plate on a page: the equipment window, the status
// pages beside it.
int32_t ShowTogglePlate(CAgent& agent, int32_t page)
{
    if (!g_PlateManager || agent.Inventory < 0)
        return 0;
    if (CPlate* open = g_PlateManager->FindPlate(kTogglePlateName, nullptr)) {
        open->Close();
        return 1;
    }
    TInventoryManager* list = agent.InventoryList >= 0 && agent.InventoryList < kInventoryListCount
                                  ? g_InventoryManagers[agent.InventoryList]
                                  : nullptr;
    if (!list)
        return 0;
    auto* shield = new CShieldPlate(list->GetInventory(agent.Inventory),
                                    MakeInventoryId(agent.InventoryList, agent.Inventory), agent.Index,
                                    agent.InventoryList);
    auto* toggle = new CTogglePlate(shield, nullptr, kToggleButtonFile, kToggleButtonName, kToggleButtonFile,
                                    kToggleButtonName, 0);
    toggle->SetView(page == kTogglePageShield ? 0 : 1);
    if (!toggle->Current())
        toggle->SetView(0);
    toggle->m_width = shield->m_width;
    toggle->m_height = shield->m_height;
    g_PlateManager->AddPlate(kTogglePlateLayer, toggle, kTogglePlateX, kTogglePlateY, 0);
    return 1;
}

CPlate* CreateWorldSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                              int32_t amount)
{
    TCarriedObject carried;
    if (!MouseCarried(&carried))
        return nullptr;
    return OpenSplitPlate(x, y, height, sourceList, sourceInventory, carried.semantics, carried.parent, amount);
}

} // namespace

void InstallInventoryPlateWiring()
{
    InstallMouse();
    g_AgentPlateSeams.showInventory = [](CAgent& agent) { return ToggleAgentInventoryPlate(agent.Index); };
    g_AgentPlateSeams.showTogglePlate = ShowTogglePlate;
    g_ObjectUseHooks.openContainerWindow = [](int32_t inventory, const char* name) {
        OpenContainerPlate(inventory, name);
        if (g_Player)
            g_Player->AddOwnPlate(name);
    };
    g_ObjectUseHooks.closeContainerWindow = CloseNamedPlate;
    g_ArmedActionHooks.openPickPocketPlate = OpenPickPocketPlate;
    g_ArmedActionHooks.closePickPocketPlate = ClosePickPocketPlate;
    g_PlayerObjectHooks.createSplitPlate = CreateWorldSplitPlate;
    g_RulesHooks.itemWorn = [] {
        if (g_Player)
            g_Player->UpdateEnergySlotIcons();
    };
    TPlayerControllerSeams seams = PlayerControllerSeams();
    seams.createTradePlate = [](int32_t customer, int32_t merchant, int32_t repair, int32_t identify,
                                int32_t trade) -> CPlate* {
        return new CTradePlate(customer, merchant, repair, identify, trade);
    };
    seams.runTrade = [](CPlate& plate) {
        if (auto* trade = dynamic_cast<CTradePlate*>(&plate))
            trade->FinishTrade();
        return 1;
    };
    SetPlayerControllerSeams(seams);
}
