// One inventory loaded from its list: its name, its index and its entries,
// with the rules of stacking, merging and splitting, the placement of item
// pictures in the 273 × 190 panel, and the write-back to the list.
#pragma once

#include "objects/InventoryItem.h"

#include <cstdint>
#include <string>
#include <vector>

class CObjectInstance;
class TIndexFile;
class TInventoryManager;
struct CParentObject;

// The inventory panel, in pixels; pictures keep 16 pixels from its top left.
constexpr int32_t kInventoryPanelWidth = 273;
constexpr int32_t kInventoryPanelHeight = 190;
constexpr int32_t kInventoryPanelMargin = 16;
constexpr int32_t kGoldObjectType = 773;
// Quick-bar icons are keyed by object type plus this.
constexpr int32_t kQuickBarKeyBase = 110;
constexpr int32_t kItemKitCount = 4;

class TInventory {
public:
    // Reads inventory `index` of the file; an index past the end is empty.
    // Without a name it is called "Unnamed %d".
    TInventory(int32_t index, TIndexFile* file, const char* name, TInventoryManager* manager);
    ~TInventory() = default;
    TInventory(const TInventory&) = delete;
    TInventory& operator=(const TInventory&) = delete;

    // Ends a holder's use: writes back when changed (or when it is the last
    // holder and changes are still unwritten). True when the last reference
    // went: the caller then deletes the object.
    bool Release(bool changed);
    void Write();

    // The index of the entry that received the item.
    int32_t AddItem(int32_t x, int32_t y, int32_t objectType, const ObjectSemantics& semantics, int32_t slot,
                    int32_t state, bool noStack);
    // The new entry count.
    int32_t RemoveItem(int32_t entry);
    void RemoveMatchingItems(int32_t objectType, const ObjectSemantics& semantics);
    [[noreturn]] void ReplaceItem();
    void SetItemState(int32_t state, int32_t entry);
    void ClearItemStates();
    // The add's result, or -1 when the entry is no stack or the parts do
    // not add up to its count (refused with a warning, nothing changed).
    int32_t SplitItem(int32_t entry, int32_t left, int32_t right, bool toggle, int32_t x, int32_t y);
    bool ConsumeItemOfType(int32_t objectType);
    void ReplaceAllItems(int32_t ignored, int32_t kit);
    void EmptyForAgent(int32_t agent);
    void PurgeItems();

    void FindFreePlace(int32_t& x, int32_t& y, int32_t objectType) const;
    bool FindPlaceForPicture(int32_t& x, int32_t& y, int32_t objectType) const;
    void Rearrange();

    // Uses the item through the object use engine: false when it was used
    // up (the entry is gone) or could not be used.
    bool UseInventoryObject(int32_t entry, int32_t agent, int32_t* entryAfter, bool transformOnly);
    CObjectInstance* CreateInstanceOfEntry(int32_t entry);

    int32_t FindItemOfType(int32_t objectType) const;
    int32_t FindOwnedItemOfType(int32_t objectType, int32_t owner) const;
    int32_t FindKey(int32_t key) const;
    int32_t FindStoryItem(int32_t storyId) const;
    int32_t FindByStatistic(int32_t statistic) const;
    bool FindContainer(int32_t inventory) const;
    int32_t FindStackTwin(int32_t entry) const;
    bool IsSlotFree(int32_t slot) const;
    int32_t CountItemsOfType(int32_t objectType) const;
    int32_t CountUnits() const;
    int32_t GetTotalWeight() const;
    int32_t GetItemCategory(int32_t entry) const;
    int32_t GetOwnerAgent() const;
    bool OwnerCanCarry(int32_t objectType, const ObjectSemantics& semantics) const;
    void SetAllItemsSemantic26(int32_t owner);
    int32_t CheckEmpty() const { return m_items.empty() ? -1 : 0; }
    void NoOp() {}

    int32_t EntryCount() const { return int32_t(m_items.size()); }
    TInventoryItem& Item(int32_t entry) { return m_items[size_t(entry)]; }
    const TInventoryItem& Item(int32_t entry) const { return m_items[size_t(entry)]; }
    int32_t Index() const { return m_index; }
    const std::string& Name() const { return m_name; }
    int32_t ChangeCounter() const { return m_changes; }
    // Marks a change made directly on the entries.
    void Changed() { ++m_changes; }
    TInventoryManager* Manager() const { return m_manager; }
    // List number << 30 | index.
    int32_t InventoryId() const;
    bool HasUnwrittenChanges() const { return m_changes != m_writtenChanges; }
    // The list goes while a holder still has the inventory: a later
    // release only tells the holder to delete it.
    void Detach()
    {
        m_manager = nullptr;
        m_file = nullptr;
    }

private:
    void Read();
    const CParentObject* Type(int32_t objectType) const;
    int32_t TypeClass(int32_t objectType) const;
    void PictureSize(int32_t objectType, int32_t* width, int32_t* height) const;
    bool IsPartyOwned(int32_t* owner) const;
    void UpdateQuickBar(int32_t objectType) const;
    // Adds b to the count of entry `into` up to the stack limit; the part
    // that did not fit, 0 when all did.
    int32_t MergeCount(TInventoryItem& into, int32_t b);
    bool PlaceIsFree(int32_t x, int32_t y, int32_t width, int32_t height,
                     const std::vector<int32_t>& rects) const;
    std::vector<int32_t> CollisionRects(int32_t objectType) const;
    int32_t WeightAtDepth(int32_t depth) const;
    bool FindContainerAtDepth(int32_t inventory, int32_t depth) const;

    int32_t m_changes = 0;
    int32_t m_writtenChanges = 0;
    std::vector<TInventoryItem> m_items;
    TIndexFile* m_file;
    int32_t m_index;
    std::string m_name;
    TInventoryManager* m_manager;
};

// Releases and deletes the inventory when that was the last reference.
void ReleaseInventory(TInventory* inventory, bool changed);
