// The inventory windows: the current party member's inventory on five
// category pages, and the contents of a container (or of a robbed agent).
// A bitmap control draws the items of a view and turns presses, drags,
// clicks and drops into requests to the message layer; the windows never
// change an inventory themselves.
#pragma once

#include "effects/EffectProcessor.h"
#include "gui/BMControl.h"
#include "plates/ControlPlate.h"
#include "plates/InventoryView.h"
#include "plates/Plate.h"

#include <cstdint>
#include <memory>

class TInventory;

constexpr int32_t kInventoryPlateWidth = 332;
constexpr int32_t kInventoryPlateHeight = 310;
constexpr int32_t kObjectInventoryPlateHeight = 270;
constexpr int32_t kInventoryPlateLayer = 1;
constexpr int32_t kInventoryPlateX = 100;
constexpr int32_t kInventoryPlateY = 100;
constexpr char kInventoryPlateNameFormat[] = "Internal InventoryPlate %d";
constexpr char kPickPocketPlateName[] = "Internal pickpocketplate";
// Container windows are named after the inventory index plus this.
constexpr int32_t kContainerPlateNameBase = 100000;
constexpr int32_t kInventoryCategoryCount = 5;
// Refreshes a pending drag waits before it begins by itself.
constexpr int32_t kInventoryDragTicks = 7;

class CInventoryItemsControl : public CBMControl {
public:
    // The view is not owned.
    CInventoryItemsControl(CInventoryView* view, int32_t category, CPlate* plate);
    ~CInventoryItemsControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int, int) override { return -1; }
    int KeyChar(int, int) override { return -1; }
    int KeyBindingInput(int, int) override { return -1; }
    int Width() override { return m_extentW; }
    int Height() override { return m_extentH; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

    int32_t Hovered() const { return m_hovered; }
    int32_t Pressed() const { return m_pressed; }
    int32_t PressTicks() const { return m_pressTicks; }
    // Finds the entry under the last cursor position as a draw would.
    void FindHovered();

private:
    void SetHovered(int32_t entry, const struct TSprite* picture);
    void ClearHover();
    void RemoveGlow();
    // The glow's panel key: the inventory the control shows.
    int32_t Panel() const;
    void BeginDrag();
    bool Click();

    CInventoryView* m_view;
    int32_t m_category;
    int32_t m_hovered = -1;
    int32_t m_lastX = -1, m_lastY = -1;
    int32_t m_drawX = 0, m_drawY = 0;
    int32_t m_extentW = 1, m_extentH = 1;
    int32_t m_pressX = 0, m_pressY = 0;
    int32_t m_pressTicks = -1;
    int32_t m_pressed = -1;
    CPlate* m_plate;
    // The hovered entry's glow in the effect processor.
    CHeldEffect m_glow;
    // The entry and panel the glow was added under.
    int32_t m_glowKey[2] = {-1, -1};
};

// The shared frame of the inventory windows: one control plate over the
// loaded form, input and drawing forwarded to it.
constexpr int32_t kQuickSlotCount = 3;
constexpr int kQuickSlotPlateWidth = 300;
constexpr int kQuickSlotPlateHeight = 100;

class CInventoryPlateBase : public CPlate {
public:
    ~CInventoryPlateBase() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override { return m_control ? m_control->HitTest(x, y) : 0; }
    int IsDragArea(int, int) override { return 1; }
    int MouseMove(int x, int y) override { return m_control ? m_control->MouseMove(x, y) : 0; }
    int MouseDown(int button, int x, int y) override { return m_control ? m_control->MouseDown(button, x, y) : 0; }
    int MouseUp(int button, int held, int x, int y) override
    {
        return m_control ? m_control->MouseUp(button, held, x, y) : 0;
    }
    int KeyDown(int key, int modifiers) override { return m_control ? m_control->KeyDown(key, modifiers) : 0; }
    int Char(int character, intptr_t lParam) override { return m_control ? m_control->Char(character, lParam) : 0; }
    int KeyUp(int key, int modifiers) override { return m_control ? m_control->KeyUp(key, modifiers) : 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    CInventoryView* View() const { return m_view.get(); }
    CControlPlate* Control() const { return m_control.get(); }
    // The "Tabsheet" page shown, -1 without one.
    int32_t CurrentPage() const;
    void ShowPage(int32_t page);
    CInventoryItemsControl* Items(int32_t index) const { return m_items[index]; }

protected:
    void Wrap(const char* form, int width, int height);

    std::unique_ptr<CInventoryView> m_view;
    std::unique_ptr<CControlPlate> m_control;
    CInventoryItemsControl* m_items[kInventoryCategoryCount] = {};
};

class CInventoryPlate : public CInventoryPlateBase {
public:
    CInventoryPlate();
};

class CObjectInventoryPlate : public CInventoryPlateBase {
public:
    // Takes one reference of the inventory.
    explicit CObjectInventoryPlate(TInventory* inventory);
};

// Three equipment slots of the current party member, first, first + 1 and
// first + 2, in the form "Quickslot Plate" (GUI objects 0 to 2).
class CQuickSlotPlate : public CInventoryPlateBase {
public:
    explicit CQuickSlotPlate(int32_t firstSlot);
    ~CQuickSlotPlate() override;
    void Update(int ticked) override;
    CQuickSlotView* SlotView(int32_t index) const { return m_slots[index].get(); }

private:
    std::unique_ptr<CQuickSlotView> m_slots[kQuickSlotCount];
};

// The page index an inventory plate shows at its start.
extern int32_t g_InventoryPlateTab;

// Adds the plate on the layer where it was last left under the keys
// (1, key1, key2, 0), else at (x, y); it remembers its place there again.
void AddPlateWhereRemembered(CPlate* plate, int32_t layer, int32_t key1, int32_t key2, int32_t x, int32_t y);
// Opens the inventory plate of the agent, or closes it when it is open.
int32_t ToggleAgentInventoryPlate(int32_t agent);
// The container window of inventory list 1's index under the name.
void OpenContainerPlate(int32_t inventory, const char* name);
void CloseNamedPlate(const char* name);
// The pick-pocket window on the victim's inventory of list 0.
int32_t OpenPickPocketPlate(int32_t inventory);
void ClosePickPocketPlate();
