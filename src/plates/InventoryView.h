// The item sources of the inventory panels: the entries of one inventory
// with the pictures of their object types, loaded again only when the
// inventory's change counter moves. Kinds: the current party member's
// inventory, a given inventory, the trade boxes (entries of one trade
// state) and one equipment slot.
#pragma once

#include <cstdint>
#include <vector>

class TInventory;
struct TGlowParameters;
struct TSprite;

// The glow of the item under the mouse in the inventory and trade panels.
TGlowParameters ItemHoverGlow();

// Per entry, a picture of image list 0 held while the view shows it.
class CInventoryView {
public:
    CInventoryView() = default;
    virtual ~CInventoryView();
    CInventoryView(const CInventoryView&) = delete;
    CInventoryView& operator=(const CInventoryView&) = delete;

    // Reloads when the change counter moved.
    virtual void Refresh();
    virtual int32_t GetCount();
    // False (null picture) for an index out of range or without a picture.
    virtual bool GetItem(int32_t index, const TSprite** picture, int32_t* x, int32_t* y, int32_t* category,
                         int32_t* amount);
    // The entry's description for the current party member.
    virtual void Describe(int32_t index, char* text, int32_t size);
    // Drops the carried object at (x, y) onto the target entry (-1 none);
    // true when it acted.
    virtual bool Drop(int32_t x, int32_t y, int32_t target);
    virtual TInventory* GetInventory() = 0;
    virtual void Reload();
    void ReleasePictures();

    TInventory* Inventory() const { return m_inventory; }
    int32_t PictureBlock(int32_t index) const;

protected:
    // Whether the entry gets a picture.
    virtual bool WantsPicture(int32_t entry) const;
    // Holds one reference, released by the destructor.
    void TakeInventory(TInventory* inventory);

    std::vector<int32_t> m_pictures;
    std::vector<int32_t> m_parents;
    TInventory* m_inventory = nullptr;
    int32_t m_version = -1;
};

// The inventory of the current party member's agent, obtained on first use.
class CPartyInventoryView : public CInventoryView {
public:
    TInventory* GetInventory() override;
    bool Drop(int32_t x, int32_t y, int32_t target) override;
};

// One equipment slot of the current party member: only the entry worn in
// it, drawn at (0, 0). Entries keep their inventory indices, so a click or a
// drag reaches the worn item.
class CQuickSlotView : public CPartyInventoryView {
public:
    explicit CQuickSlotView(int32_t slot) : m_slot(slot) {}
    // One past the worn entry, 0 when the slot is empty.
    int32_t GetCount() override;
    bool GetItem(int32_t index, const TSprite** picture, int32_t* x, int32_t* y, int32_t* category,
                 int32_t* amount) override;
    void Describe(int32_t index, char* text, int32_t size) override;
    // Into the bag without a split, an owner check or the picture search.
    bool Drop(int32_t x, int32_t y, int32_t target) override;
    int32_t Slot() const { return m_slot; }
    // The entry worn in the slot, -1 none.
    int32_t SlotEntry() const;

protected:
    bool WantsPicture(int32_t entry) const override;

private:
    int32_t m_slot;
};

// A given inventory (one reference taken).
class CFixedInventoryView : public CInventoryView {
public:
    explicit CFixedInventoryView(TInventory* inventory) { TakeInventory(inventory); }
    TInventory* GetInventory() override { return m_inventory; }
    bool Drop(int32_t x, int32_t y, int32_t target) override;
};

// The entries of one trade state (0 kept, 1 offered) of a given inventory.
class CTradeInventoryView : public CInventoryView {
public:
    CTradeInventoryView(TInventory* inventory, int32_t filter);
    TInventory* GetInventory() override { return m_inventory; }
    bool GetItem(int32_t index, const TSprite** picture, int32_t* x, int32_t* y, int32_t* category,
                 int32_t* amount) override;
    bool Drop(int32_t, int32_t, int32_t) override { return false; }
    void Reload() override;
    // The value of one piece of the entry.
    int32_t EntryValue(int32_t index) const;
    int32_t Total() const { return m_total; }
    int32_t Filter() const { return m_filter; }
    // The state stored by the last reload, -1 for an entry with no count.
    int32_t StateOf(int32_t index) const;

protected:
    bool WantsPicture(int32_t) const override { return true; }

private:
    int32_t m_filter;
    std::vector<int32_t> m_states;
    int32_t m_total = 0;
};

// The drop of the carried object into an inventory; true when it acted.
bool DropCarriedIntoInventory(TInventory* target, int32_t x, int32_t y, int32_t targetEntry);
// The open inventory plate of the inventory switches its "Tabsheet" to the
// page of the object type.
void ShowInventoryPlatePage(TInventory* inventory, int32_t parent);
// The current party member's agent index, -1 none.
int32_t PlateCurrentMember();
// Whether the current member performs a special move of a kind other than 2.
bool PlateMemberBusy();
// Whether the inventory is the pick-pocket victim's of the spell engine.
bool IsPickPocketInventory(const TInventory* inventory);
// The list number of an inventory.
int32_t InventoryListOf(const TInventory* inventory);
// The object type's picture (image list 0) and its size; -1 none.
int32_t RequestItemPicture(int32_t parent);
const TSprite* ItemPictureSprite(int32_t block);
