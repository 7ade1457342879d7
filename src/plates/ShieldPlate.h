// The equipment window: the eleven equipment slots of a party member as
// boxes on a picture with the items worn in them. Items are dragged into
// and out of the slots through the message layer; a click applies an armed
// repair or charm, opens the charm window for a charmable item of the
// current member, or takes an item from another member. Items the member
// cannot use are drawn again, tinted, after all plates.
#pragma once

#include "plates/Plate.h"

#include <cstdint>
#include <memory>

class CBMControl;
class TInventory;

constexpr int32_t kShieldSlotCount = 11;
constexpr int32_t kShieldSlotWidth = 58;
constexpr int32_t kShieldDragTicks = 6;

struct TShieldSlotBox {
    int32_t x, y, width, height;
};
extern const TShieldSlotBox kShieldSlotBoxes[kShieldSlotCount];

// The slot whose box holds the point, -1 none.
int32_t ShieldSlotAt(int32_t x, int32_t y);

class CShieldPlate : public CPlate {
public:
    // Takes one reference of the inventory.
    CShieldPlate(TInventory* inventory, int32_t inventoryId, int32_t agent, int32_t list);
    ~CShieldPlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 1; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int key, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int key, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    void Rebuild();
    int32_t SlotEntry(int32_t slot) const { return m_slots[slot].entry; }
    int32_t Agent() const { return m_agent; }
    int32_t PressedSlot() const { return m_pressedSlot; }
    // How an equipped item is drawn in the second pass: 0 normally, 1 red
    // (unusable or broken), 2 dark (a shield beside a two-handed weapon).
    int32_t SlotTint(int32_t slot) const;
    // The second pass: the tinted items at the plate position.
    void DrawUnusable(VorskedRenderer* renderer, int x, int y, int depth) const;

private:
    struct Slot {
        int32_t entry = -1;
        int32_t picture = -1;
        int32_t list = -1;
    };
    void BeginDrag();
    bool DropCarried(int32_t slot);

    TInventory* m_inventory;
    int32_t m_inventoryId;
    int32_t m_agent;
    int32_t m_list;
    int32_t m_background = -1;
    std::unique_ptr<CBMControl> m_layout;
    Slot m_slots[kShieldSlotCount];
    int32_t m_version = -1;
    int32_t m_pressTicks = -1;
    int32_t m_pressedSlot = -1;
    int32_t m_pressX = 0, m_pressY = 0;
};

// The second pass of the frame: the unusable items of the last drawn
// shield plate, tinted.
void DrawShieldPlateOverlays(VorskedRenderer* renderer);
