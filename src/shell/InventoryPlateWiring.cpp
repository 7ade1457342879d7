/*
 * Connects the inventory windows to the mouse, the player and the plate manager by filling hook
 * tables. The mouse hooks hand the plates a copy of the carried object and let them return or
 * clear it. Character plates go through ShowTogglePlate, which looks at those already open,
 * settles on a page, checks that it may be shown and only then builds the nested plates. The
 * player controller's seams get the trade window's creation and its finish.
 */
#include "shell/InventoryPlateWiring.h"

#include "agents/Agent.h"
#include "agents/AgentPlateSeams.h"
#include "core/ByteOrder.h"
#include "core/MessageManager.h"
#include "core/Persist.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectUseServices.h"
#include "platform/win32/WinUser.h"
#include "plates/InventoryMouse.h"
#include "plates/InventoryPlate.h"
#include "plates/PlateManager.h"
#include "plates/ShieldPlate.h"
#include "plates/SplitPlate.h"
#include "plates/StatSets.h"
#include "plates/StatusPlate.h"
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
constexpr char kStatusLayoutFile[] = "statuspl.bmg";

// Copies what the mouse carries into `object`. On false the struct is left untouched, so the
// caller must test the result before reading it.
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
    // The high bit says that the key is down now; the low bit is masked off because it does not
    // mean that.
    hooks.ctrlHeld = [] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; };
    // Without a mouse both outputs keep the values the caller gave them.
    hooks.position = [](int32_t* x, int32_t* y) {
        if (g_Mouse) {
            *x = g_Mouse->m_x;
            *y = g_Mouse->m_y;
        }
    };
}

// The page a character plate shows: 0 the equipment, 1 and 2 the status
// plate's two inner views.
int32_t TogglePageOf(const CTogglePlate& plate)
{
    if (plate.View() == 0)
        return kTogglePageShield;
    // A missing inner plate, or one of another type, counts as the first status page.
    const auto* inner = dynamic_cast<const CTwoFormPlate*>(plate.ViewPlate(1));
    return inner && inner->View() == 1 ? kTogglePageSecondStatus : kTogglePageStatus;
}

// Page -1 picks the page that complements the plates already open; -1
// when nothing should open.
int32_t ChooseTogglePage(CTogglePlate* const open[], int count)
{
    if (count == 0)
        return kTogglePageShield;
    // An open equipment page asks for the status page, and either status page asks for the
    // equipment.
    if (count == 1)
        return TogglePageOf(*open[0]) == kTogglePageShield ? kTogglePageStatus : kTogglePageShield;
    // Two status pages lead to the equipment; the equipment with the second status page leads to
    // the first one. Other pairs, like three open plates, fall through to -1.
    if (count == 2) {
        const int32_t first = TogglePageOf(*open[0]);
        const int32_t second = TogglePageOf(*open[1]);
        if (first != kTogglePageShield && second != kTogglePageShield)
            return kTogglePageShield;
        if ((first == kTogglePageShield && second == kTogglePageSecondStatus) ||
            (second == kTogglePageShield && first == kTogglePageSecondStatus))
            return kTogglePageStatus;
    }
    return -1;
}

// The agent's character plate on a page: the equipment window, or the
// status pages beside it. A page that one of the first two plates shows
// closes instead.
int32_t ShowTogglePlate(CAgent& agent, int32_t page)
{
    if (!g_PlateManager || agent.Inventory < 0)
        return 0;
    // Holds at most three plates. Each search resumes from the plate found before, and a plate of
    // that name but another type is passed over.
    CTogglePlate* open[3] = {};
    int count = 0;
    for (CPlate* p = g_PlateManager->FindPlate(kTogglePlateName, nullptr); p && count < 3;
         p = g_PlateManager->FindPlate(kTogglePlateName, p))
        if (auto* toggle = dynamic_cast<CTogglePlate*>(p))
            open[count++] = toggle;
    if (page < 0) {
        page = ChooseTogglePage(open, count);
        if (page < 0)
            return 0;
    } else {
        // Only a page asked for by number can close a plate; a page picked by ChooseTogglePage
        // goes on to be opened.
        for (int i = 0; i < count && i < 2; ++i)
            if (TogglePageOf(*open[i]) == page) {
                open[i]->Close();
                return 1;
            }
    }
    // Tested after the loop above, so that a page can still be closed while three plates are open.
    if (count >= 3)
        return 0;
    // The equipment page depends on m_mayPickUp and the status pages on m_thirdPermission. With no
    // player neither is checked.
    if (g_Player && !(page == kTogglePageShield ? g_Player->m_mayPickUp : g_Player->m_thirdPermission))
        return 0;
    // An index outside the list table gives null, which is refused below together with an empty
    // table entry.
    TInventoryManager* list = agent.InventoryList >= 0 && agent.InventoryList < kInventoryListCount
                                  ? g_InventoryManagers[agent.InventoryList]
                                  : nullptr;
    // Only party members have a status page.
    const bool member = FindStatSetUpgrades(agent.Index) != nullptr;
    // Refused before the first plate is allocated, so these early returns have nothing to free.
    if (!list || (page != kTogglePageShield && !member))
        return 0;
    auto* shield = new CShieldPlate(list->GetInventory(agent.Inventory),
                                    MakeInventoryId(agent.InventoryList, agent.Inventory), agent.Index,
                                    agent.InventoryList);
    // Stays null for an agent without stat upgrades. Such an agent gets this far only with the
    // equipment page, so the missing view is not the one shown first.
    CTwoFormPlate* pages = nullptr;
    if (member) {
        pages = new CTwoFormPlate(new CStatusPlate(g_MessageManager, agent.Index), nullptr, kStatusLayoutFile,
                                  "Show Research Button", kStatusLayoutFile, "Show Statistics Button", 0);
        pages->SetView(page == kTogglePageSecondStatus ? 1 : 0);
    }
    auto* toggle = new CTogglePlate(shield, pages, kStatusLayoutFile, "Show StatusPlate Button", kStatusLayoutFile,
                                    "Show ShieldPlate Button", page == kTogglePageShield ? 0 : 1);
    // The outer plate takes the size of the view it starts on, or the equipment plate's size if it
    // has no current view.
    toggle->m_width = toggle->Current() ? toggle->Current()->m_width : shield->m_width;
    toggle->m_height = toggle->Current() ? toggle->Current()->m_height : shield->m_height;
    // Each page has its own key for a stored position: 3 for the equipment, 4 and 6 for the two
    // status pages.
    const int32_t key = page == kTogglePageShield ? 3 : page == kTogglePageStatus ? 4 : 6;
    int32_t x = kTogglePlateX;
    int32_t y = kTogglePlateY;
    uint8_t position[8];
    // The position is used only if it is exactly eight bytes, x then y in little-endian order: 64
    // 00 00 00 C8 00 00 00 gives x 100, y 200. Otherwise the plate opens at 100, 100.
    if (GetPersist()->GetSize(1, key, 1, 0) == int32_t(sizeof position) &&
        GetPersist()->GetData(1, key, 1, 0, position) == int(sizeof position)) {
        x = GetLE32(position);
        y = GetLE32(position + 4);
    }
    g_PlateManager->AddPlate(kTogglePlateLayer, toggle, x, y, 0);
    return 1;
}

CPlate* CreateWorldSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                              int32_t amount)
{
    // The object's semantics and parent come from the mouse, while the source and amount are the
    // caller's. With nothing carried there is nothing to split, and the result is null.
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
        // The window is opened first, then its name is added to the player's own plates.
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
    // Starts from the current seams and replaces two of them, so that entries set elsewhere
    // survive the call below.
    TPlayerControllerSeams seams = PlayerControllerSeams();
    seams.createTradePlate = [](int32_t customer, int32_t merchant, int32_t repair, int32_t identify,
                                int32_t trade) -> CPlate* {
        return new CTradePlate(customer, merchant, repair, identify, trade);
    };
    seams.runTrade = [](CPlate& plate) {
        if (auto* trade = dynamic_cast<CTradePlate*>(&plate))
            trade->FinishTrade();
        // Returned for a plate of another type as well, which is otherwise left alone.
        return 1;
    };
    SetPlayerControllerSeams(seams);
}
