/*
 * Keeps the item entries of one inventory: reads them from its index file record, changes them in
 * memory and writes them back. Adding, splitting and changing states share MergeCount to fill
 * stacks, while removal goes mostly through RemoveItem, which also keeps the container links
 * current. An item can hold the number of another inventory in the container list, so owner,
 * weight and container searches move between inventories through g_InventoryManagers, up to a
 * fixed depth. m_changes counts edits and Write notes the count it saved, which lets the last
 * release save edits that a holder did not report. The panel functions place pictures by pixel or
 * by 16-pixel cell.
 */
#include "objects/Inventory.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "graphics/ImageManager.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "objects/ObjectManager.h"
#include "graphics/AnimationManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Nested containers deeper than this are taken for a loop in damaged data.
constexpr int32_t kMaxContainerDepth = 16;

const int32_t kKit0[] = {237, 248, 260, 280, 279, 240, 222, 231, 220, 229, 244, 227, 224, 226, 773, 631};
const int32_t kKit1[] = {232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244};
const int32_t kKit2[] = {232};

struct Kit {
    const int32_t* types;
    size_t count;
};
// Indexed by kit number; kits 2 and 3 share one list with the single type 232.
const Kit kItemKits[kItemKitCount] = {
    {kKit0, std::size(kKit0)},
    {kKit1, std::size(kKit1)},
    {kKit2, std::size(kKit2)},
    {kKit2, std::size(kKit2)},
};

// Null for a list number out of range as well as for a list without a manager, so callers test the
// result before using it.
TInventoryManager* ListManager(int32_t list)
{
    return list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
}

// Rounds up: 16 pixels take one cell, 17 take two, 0 take none.
int32_t CellsOf(int32_t pixels)
{
    return (pixels + 15) / 16;
}

} // namespace

// Gives back one reference. The object is deleted when that was the last one, so the caller must
// not use the pointer afterwards.
void ReleaseInventory(TInventory* inventory, bool changed)
{
    if (inventory && inventory->Release(changed))
        delete inventory;
}

// Without a name, index 7 becomes "Unnamed 7". The entries are read at once, so a new object
// already holds what the file has for its index.
TInventory::TInventory(int32_t index, TIndexFile* file, const char* name, TInventoryManager* manager)
    : m_file(file), m_index(index), m_manager(manager)
{
    if (name) {
        m_name = name;
    } else {
        char unnamed[32];
        std::snprintf(unnamed, sizeof unnamed, "Unnamed %d", index);
        m_name = unnamed;
    }
    Read();
}

void TInventory::Read()
{
    // An index the file does not have yet leaves the inventory empty, which is not an error.
    if (!m_file || m_index < 0 || m_index >= m_file->Count())
        return;
    uint8_t recordBytes[kInventoryIndexRecordSize];
    void* record = recordBytes;
    void* data = nullptr;
    const int32_t length = m_file->Read(m_index, &record, &data);
    if (length < 0) {
        Warning("Error in reading inventory %d", length);
        return;
    }
    // A negative count in the record is taken as zero.
    int32_t count = std::max(ReadInventoryIndexRecord(recordBytes).entryCount, 0);
    if (count != 0 && length == 0) {
        count = 0;
        DebugPrint("Fixed corrupt inventory entry %d/%d", m_index, m_manager ? m_manager->ListNumber() : -1);
    }
    // Only whole entries that the data holds are taken.
    count = std::min(count, length / kInventoryItemSize);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Reserved after the count was limited by the data length, so a damaged count cannot ask for a
    // huge block.
    m_items.reserve(size_t(count));
    for (int32_t n = 0; n < count; ++n) {
        m_items.push_back(ReadInventoryItem(bytes + size_t(n) * kInventoryItemSize));
        // The carry mark is dropped from each entry on loading and does not survive in memory.
        RemoveObjectSemantic(m_items.back().semantics, kSemCanCarry);
    }
    // The data block came from the file's Read and is released here, once the entries have been
    // copied out of it.
    MemFree(data);
}

void TInventory::Write()
{
    if (!m_file)
        return;
    InventoryIndexRecord record;
    record.entryCount = EntryCount();
    // A name too long for the record is cut and still terminated.
    std::snprintf(record.name, sizeof record.name, "%s", m_name.c_str());
    uint8_t recordBytes[kInventoryIndexRecordSize];
    WriteInventoryIndexRecord(record, recordBytes);
    std::vector<uint8_t> data(m_items.size() * kInventoryItemSize);
    for (size_t n = 0; n < m_items.size(); ++n)
        WriteInventoryItem(m_items[n], data.data() + n * kInventoryItemSize);
    const int32_t result = m_file->Write(m_index, recordBytes, data.data(), int32_t(data.size()));
    if (result < 0)
        FatalError("Failure writing inventory (%d)", result);
    // Remembers which state is on disk; Release relies on it to see whether edits are still
    // waiting.
    m_writtenChanges = m_changes;
}

// Returns true when the caller should delete the object, which includes an inventory without a
// manager. A reported change is written before the reference is dropped.
bool TInventory::Release(bool changed)
{
    if (changed) {
        ++m_changes;
        Write();
    }
    if (!m_manager)
        return true;
    const bool last = m_manager->DropReference(m_index);
    // A holder that forgot the changed flag does not lose the change.
    if (last && HasUnwrittenChanges())
        Write();
    return last;
}

int32_t TInventory::InventoryId() const
{
    return MakeInventoryId(m_manager ? m_manager->ListNumber() : 0, m_index);
}

// Object types come from files, so the number is checked against the object table. Null stands for
// an unknown type, and callers then fall back to class 0, no weight or an empty picture.
const CParentObject* TInventory::Type(int32_t objectType) const
{
    CObjectManager* objects = m_manager ? m_manager->Objects() : nullptr;
    if (!objects || objectType < 0 || objectType >= objects->ParentCount())
        return nullptr;
    return &objects->Parent(objectType);
}

int32_t TInventory::TypeClass(int32_t objectType) const
{
    const CParentObject* type = Type(objectType);
    return type ? type->objectClass : 0;
}

// The size stays 0 by 0 when the images or the type are missing. The object type itself is passed
// as the picture number.
void TInventory::PictureSize(int32_t objectType, int32_t* width, int32_t* height) const
{
    *width = 0;
    *height = 0;
    CObjectManager* objects = m_manager ? m_manager->Objects() : nullptr;
    if (objects && objects->Images() && Type(objectType))
        objects->Images()->GetImageSize(objectType, 0, width, height);
}

// ---------------------------------------------------------------- owners

int32_t TInventory::GetOwnerAgent() const
{
    // Climbs from container to holder until an inventory that nothing holds. For example,
    // container 12 lies in container 5, which lies in inventory 3 of list 0: the search ends at
    // list 0, number 3, and asks for the agent with that inventory.
    if (!m_manager)
        return -1;
    const TInventorySeams& seams = g_InventorySeams;
    InventoryRef top{m_manager->ListNumber(), m_index};
    bool held = false;
    // The depth limit ends the climb if containers hold each other in a circle.
    for (int32_t depth = 0; depth < kMaxContainerDepth; ++depth) {
        TInventoryManager* list = ListManager(top.list);
        const InventoryRef holder = list ? list->ContainerOwner(top.index) : InventoryRef{};
        if (holder.list < 0)
            break;
        top = holder;
        held = true;
    }
    if (held) {
        if (top.list == 0)
            return seams.findInventoryOwner ? seams.findInventoryOwner(0, top.index) : -1;
    }
    // An inventory that was not traced to a holder in list 0 has an agent only if it belongs to
    // list 0 itself.
    if (m_manager->ListNumber() == 0)
        return seams.findInventoryOwner ? seams.findInventoryOwner(0, m_index) : -1;
    return -1;
}

// The owner is written even when the result is false, and is -1 when no agent was found.
bool TInventory::IsPartyOwned(int32_t* owner) const
{
    const TInventorySeams& seams = g_InventorySeams;
    *owner = GetOwnerAgent();
    return *owner >= 0 && seams.isPartyMember && seams.isPartyMember(*owner);
}

// Recounts the type over the whole inventory, so it must run after the entries have changed.
void TInventory::UpdateQuickBar(int32_t objectType) const
{
    const TInventorySeams& seams = g_InventorySeams;
    int32_t owner = -1;
    if (seams.setQuickBarCount && IsPartyOwned(&owner))
        seams.setQuickBarCount(objectType + kQuickBarKeyBase, CountItemsOfType(objectType));
}

// The weight check applies to party members alone; for other owners, or without a weight function,
// the answer is true.
bool TInventory::OwnerCanCarry(int32_t objectType, const ObjectSemantics& semantics) const
{
    const TInventorySeams& seams = g_InventorySeams;
    int32_t owner = -1;
    if (!IsPartyOwned(&owner) || !seams.checkWeight)
        return true;
    return seams.checkWeight(owner, objectType, semantics);
}

// ---------------------------------------------------------------- adding and removing

int32_t TInventory::MergeCount(TInventoryItem& into, int32_t b)
{
    // Returns the part that did not fit. With 5 places left and b = 8, the stack is filled to
    // kMaxStackCount and 3 comes back for the caller to place elsewhere.
    const int32_t a = ItemCount(into.semantics);
    int32_t excess = 0;
    if (a + b > kMaxStackCount) {
        excess = a + b - kMaxStackCount;
        b = kMaxStackCount - a;
    }
    SetObjectSemantic(into.semantics, kSemCount, a + b);
    return excess;
}

// Returns the entry that took the last of the item: an existing stack if everything fitted, else
// the new entry at the end. One call may fill several stacks on the way.
int32_t TInventory::AddItem(int32_t x, int32_t y, int32_t objectType, const ObjectSemantics& semantics,
                            int32_t slot, int32_t state, bool noStack)
{
    ++m_changes;
    // Worked on as a copy, because its count shrinks with each stack that is filled.
    ObjectSemantics added = semantics;
    if (!noStack && HasSemantic(added, kSemCount) && slot == -1) {
        for (int32_t n = 0; n < EntryCount(); ++n) {
            TInventoryItem& entry = m_items[size_t(n)];
            // Entries in a slot, entries with counter -1 and entries in another state do not take
            // part in stacking.
            if (entry.objectType != objectType || !CanStackSemantics(entry.semantics, added) ||
                entry.counter == -1 || entry.slot != -1 || entry.state != state)
                continue;
            const int32_t excess = MergeCount(entry, GetObjectSemantic(added, kSemCount));
            UpdateQuickBar(objectType);
            if (excess == 0)
                return n;
            // The rest goes on to the next matching stack, or into a new entry after the loop.
            SetObjectSemantic(added, kSemCount, excess);
        }
    }
    TInventoryItem item;
    item.x = x;
    item.y = y;
    item.objectType = objectType;
    item.slot = int16_t(slot);
    item.state = int16_t(state);
    item.counter = 1;
    item.semantics = added;
    // An item that carries no count can still join a loose entry. This pass does not compare
    // states and does not look at noStack; MergeCount gives the entry it joins a count.
    if (slot == -1 && !HasSemantic(added, kSemCount)) {
        for (int32_t n = 0; n < EntryCount(); ++n) {
            TInventoryItem& entry = m_items[size_t(n)];
            if (entry.objectType != objectType || !CanStackSemantics(entry.semantics, item.semantics) ||
                entry.counter == -1 || entry.slot != -1)
                continue;
            const int32_t excess = MergeCount(entry, ItemCount(item.semantics));
            UpdateQuickBar(objectType);
            if (excess == 0)
                return n;
            SetObjectSemantic(item.semantics, kSemCount, excess);
        }
    }
    m_items.push_back(item);
    const int32_t index = EntryCount() - 1;
    TInventoryManager* containers = ListManager(kContainerList);
    // Records where the container now lies. GetOwnerAgent climbs along this link, so without it
    // the contents would have no owner.
    if (HasSemantic(item.semantics, kSemInventory) && containers && m_manager)
        containers->SetContainerOwner(GetObjectSemantic(item.semantics, kSemInventory),
                                      {m_manager->ListNumber(), m_index});
    // Comes after the new entry was added so that the recount includes it.
    UpdateQuickBar(objectType);
    return index;
}

// Returns the number of entries left, also when the entry does not exist. Later entries move down
// by one, so indices held by a caller change their meaning.
int32_t TInventory::RemoveItem(int32_t entry)
{
    if (entry < 0 || entry >= EntryCount())
        return EntryCount();
    const TInventoryItem& item = m_items[size_t(entry)];
    const TInventorySeams& seams = g_InventorySeams;
    int32_t owner = -1;
    if (seams.setQuickBarCount && IsPartyOwned(&owner)) {
        const int32_t total = CountItemsOfType(item.objectType);
        if (total != 0)
            seams.setQuickBarCount(item.objectType + kQuickBarKeyBase, total - 1);
    }
    TInventoryManager* containers = ListManager(kContainerList);
    // The link must be cleared before the erase below, which ends the life of the item reference.
    if (HasSemantic(item.semantics, kSemInventory) && containers)
        containers->SetContainerOwner(GetObjectSemantic(item.semantics, kSemInventory), InventoryRef{});
    ++m_changes;
    m_items.erase(m_items.begin() + entry);
    return EntryCount();
}

void TInventory::RemoveMatchingItems(int32_t objectType, const ObjectSemantics& semantics)
{
    // The index advances only when nothing was removed, because a removal moves the next entry to
    // n.
    for (int32_t n = 0; n < EntryCount();) {
        const TInventoryItem& item = m_items[size_t(n)];
        if (item.objectType == objectType && SameItemSemantics(item.semantics, semantics))
            RemoveItem(n);
        else
            ++n;
    }
}

void TInventory::ReplaceItem()
{
    FatalError("Replace inventory item called");
}

// An item without a count just changes its mark. A counted stack first tries to join stacks
// already in the wanted state, and may vanish into them; the indices after it then shift.
void TInventory::SetItemState(int32_t state, int32_t entry)
{
    if (entry < 0 || entry >= EntryCount())
        return;
    TInventoryItem& item = m_items[size_t(entry)];
    if (!HasSemantic(item.semantics, kSemCount)) {
        // In a slot the state is stored as given. A loose item knows just 0 and 1, so a state of 5
        // is stored as 1.
        if (item.slot != -1) {
            item.state = int16_t(state);
        } else if (state != 0 && item.state == 0) {
            item.state = 1;
            item.counter = 1;
        } else if (state == 0 && item.state != 0) {
            item.state = 0;
            item.counter = 1;
        }
        return;
    }
    for (int32_t n = 0; n < EntryCount(); ++n) {
        TInventoryItem& other = m_items[size_t(n)];
        // Fetched by index on each pass, since the stack's count goes down as others take from it.
        TInventoryItem& self = m_items[size_t(entry)];
        if (n == entry || other.state != state || other.objectType != self.objectType ||
            !CanStackSemantics(other.semantics, self.semantics) || other.counter != 1 || other.slot != -1)
            continue;
        const int32_t excess = MergeCount(other, ItemCount(self.semantics));
        ++m_changes;
        if (excess == 0) {
            // Nothing is left of the stack, so its entry goes. The total of the type is unchanged,
            // and the quick bar needs no update.
            m_items.erase(m_items.begin() + entry);
            return;
        }
        SetObjectSemantic(self.semantics, kSemCount, excess);
    }
    // Whatever found no room elsewhere stays in its own entry and takes the new state.
    m_items[size_t(entry)].state = int16_t(state);
}

void TInventory::ClearItemStates()
{
    // SetItemState may erase entry n by merging it; the next one then stands at n and must not be
    // skipped.
    for (int32_t n = 0; n < EntryCount();) {
        const int32_t before = EntryCount();
        SetItemState(0, n);
        if (EntryCount() == before)
            ++n;
    }
}

// Leaves `left` units in the entry and moves `right` units to another one. A stack of 10 split
// into 4 and 6 keeps 4 and passes 6 to AddItem. The result is the entry of the moved part, or -1
// when nothing was split.
int32_t TInventory::SplitItem(int32_t entry, int32_t left, int32_t right, bool toggle, int32_t x, int32_t y)
{
    if (entry < 0 || entry >= EntryCount() || !HasSemantic(m_items[size_t(entry)].semantics, kSemCount))
        return -1;
    // A copy, because AddItem may grow the vector and move its entries.
    const TInventoryItem item = m_items[size_t(entry)];
    const int32_t count = GetObjectSemantic(item.semantics, kSemCount);
    const int32_t otherState = item.state == 0 ? 1 : 0;
    // When one side takes the whole stack there is nothing to divide, and the stack switches its
    // state instead, whatever toggle says.
    if (left == count || right == count) {
        ++m_changes;
        SetItemState(otherState, entry);
        return entry;
    }
    // Reachable from the split panel: a split that does not add up changes nothing.
    if (left < 0 || right < 0 || left + right != count) {
        Warning("Left and right don't match up in TInventory::SplitItem() - Count case");
        return -1;
    }
    ++m_changes;
    SetObjectSemantic(m_items[size_t(entry)].semantics, kSemCount, left);
    ObjectSemantics part = item.semantics;
    SetObjectSemantic(part, kSemCount, right);
    // With toggle the part goes to the opposite state and may join a stack there. Otherwise
    // stacking is turned off, or AddItem would merge the part straight back into the entry it came
    // from.
    if (toggle)
        return AddItem(x, y, item.objectType, part, -1, otherState, false);
    return AddItem(x, y, item.objectType, part, -1, item.state, true);
}

bool TInventory::ConsumeItemOfType(int32_t objectType)
{
    const int32_t entry = FindItemOfType(objectType);
    if (entry < 0)
        return false;
    const TInventoryItem& item = m_items[size_t(entry)];
    const int32_t count = ItemCount(item.semantics);
    // A stack of 7 becomes 1 here and 6 in a new entry at the end. The index stays valid, and
    // RemoveItem then takes away a single unit.
    if (HasSemantic(item.semantics, kSemCount) && count > 1)
        SplitItem(entry, 1, count - 1, false, item.x, item.y);
    RemoveItem(entry);
    return true;
}

void TInventory::ReplaceAllItems(int32_t, int32_t kit)
{
    // Removed from the end so that no entries have to move, and through RemoveItem so that
    // container links are cleared too.
    while (EntryCount() > 0)
        RemoveItem(EntryCount() - 1);
    // Only the known kits add items.
    if (kit < 0 || kit >= kItemKitCount)
        return;
    for (size_t n = 0; n < kItemKits[kit].count; ++n) {
        const int32_t objectType = kItemKits[kit].types[n];
        // Types the object table does not have are left out of the kit.
        if (const CParentObject* type = Type(objectType))
            AddItem(0, 0, objectType, type->defaults, -1, 0, false);
    }
}

// Tells the agent's holder about the items first, while their slots and semantics are still there,
// and then empties the inventory. The removal happens even without a holder.
void TInventory::EmptyForAgent(int32_t agent)
{
    const TInventorySeams& seams = g_InventorySeams;
    bool hasHolder = agent >= 0 && seams.holderRemoveItem && (!seams.agentCount || agent < seams.agentCount());
    bool lookChanged = false;
    for (int32_t n = 0; n < EntryCount() && hasHolder; ++n) {
        const TInventoryItem& item = m_items[size_t(n)];
        const int32_t result = seams.holderRemoveItem(agent, item.slot, item.objectType, item.semantics);
        // A result of -1 ends the calls to the holder and also rules out the clothing refresh
        // below.
        if (result == -1)
            hasHolder = false;
        // A result of 2 from one item is enough to ask for the refresh.
        lookChanged = lookChanged || result == 2;
    }
    while (EntryCount() > 0)
        RemoveItem(EntryCount() - 1);
    if (hasHolder && lookChanged && seams.isPromoted && seams.isPromoted(agent) && seams.isPartyMember &&
        seams.isPartyMember(agent) && seams.refreshClothing)
        seams.refreshClothing(agent);
}

// Drops generated items and gold and leaves the rest in their order.
void TInventory::PurgeItems()
{
    for (int32_t n = 0; n < EntryCount();) {
        const TInventoryItem& item = m_items[size_t(n)];
        if (HasSemantic(item.semantics, kSemGenerated) || item.objectType == kGoldObjectType)
            RemoveItem(n);
        else
            ++n;
    }
}

// Marks the entries as property of the owner that FindOwnedItemOfType looks for; -1 takes the mark
// away.
void TInventory::SetAllItemsSemantic26(int32_t owner)
{
    for (TInventoryItem& item : m_items) {
        if (owner == -1)
            RemoveObjectSemantic(item.semantics, kSemProperty);
        else
            SetObjectSemantic(item.semantics, kSemProperty, owner);
    }
}

// ---------------------------------------------------------------- the panel

std::vector<int32_t> TInventory::CollisionRects(int32_t objectType) const
{
    // Four numbers per item: left, top, right, bottom. Items of another class are skipped, so
    // pictures of different classes may lie on top of each other.
    std::vector<int32_t> rects;
    const int32_t itemClass = TypeClass(objectType);
    for (const TInventoryItem& item : m_items) {
        if (TypeClass(item.objectType) != itemClass)
            continue;
        int32_t width = 0;
        int32_t height = 0;
        PictureSize(item.objectType, &width, &height);
        rects.insert(rects.end(), {item.x, item.y, item.x + width, item.y + height});
    }
    return rects;
}

bool TInventory::PlaceIsFree(int32_t x, int32_t y, int32_t width, int32_t height,
                             const std::vector<int32_t>& rects) const
{
    // Closed rectangles: pictures that only touch collide.
    for (size_t n = 0; n + 3 < rects.size(); n += 4)
        if (x <= rects[n + 2] && rects[n] <= x + width && y <= rects[n + 3] && rects[n + 1] <= y + height)
            return false;
    return true;
}

// x and y bring the wanted place and receive the one found. The search runs right and down from
// there in steps of 2 pixels and does not try places above or to the left.
void TInventory::FindFreePlace(int32_t& x, int32_t& y, int32_t objectType) const
{
    int32_t width = 0;
    int32_t height = 0;
    PictureSize(objectType, &width, &height);
    // The upper limit is applied last, so for a very wide picture it wins over the margin.
    x = std::min(std::max(x, kInventoryPanelMargin), kInventoryPanelWidth - width);
    y = std::min(std::max(y, kInventoryPanelMargin), kInventoryPanelHeight - height);
    if (m_items.empty())
        return;
    const std::vector<int32_t> rects = CollisionRects(objectType);
    // If no place is free, x and y keep the clamped position.
    for (int32_t row = y; row < kInventoryPanelHeight - height; row += 2)
        for (int32_t column = x; column < kInventoryPanelWidth - width; column += 2)
            if (PlaceIsFree(column, row, width, height, rects)) {
                x = column;
                y = row;
                return;
            }
}

// Unlike FindFreePlace, ignores the x and y passed in and starts at the top left margin. The
// result is true even when the search finds no free place; the picture then gets the starting
// position.
bool TInventory::FindPlaceForPicture(int32_t& x, int32_t& y, int32_t objectType) const
{
    int32_t width = 0;
    int32_t height = 0;
    PictureSize(objectType, &width, &height);
    x = std::min(kInventoryPanelMargin, kInventoryPanelWidth - width);
    y = std::min(kInventoryPanelMargin, kInventoryPanelHeight - height);
    const std::vector<int32_t> rects = CollisionRects(objectType);
    if (PlaceIsFree(x, y, width, height, rects))
        return true;
    for (int32_t row = kInventoryPanelMargin; row < kInventoryPanelHeight - height; row += 2)
        for (int32_t column = kInventoryPanelMargin; column < kInventoryPanelWidth - width; column += 2)
            if (PlaceIsFree(column, row, width, height, rects)) {
                x = column;
                y = row;
                return true;
            }
    return true;
}

// Lays the loose items out again, each at the first free spot of a grid of 16-pixel cells, going
// row by row in entry order. Items in a slot keep their positions.
void TInventory::Rearrange()
{
    struct Picture {
        int32_t entry;
        int32_t cellsWide;
        int32_t cellsHigh;
    };
    std::vector<Picture> pictures;
    for (int32_t n = 0; n < EntryCount(); ++n) {
        if (m_items[size_t(n)].slot != -1)
            continue;
        int32_t width = 0;
        int32_t height = 0;
        PictureSize(m_items[size_t(n)].objectType, &width, &height);
        pictures.push_back({n, CellsOf(width), CellsOf(height)});
    }
    if (pictures.empty())
        return;
    // The grid's size, estimated from rows of about 256 pixels.
    int32_t rowWidth = 0;
    int32_t tallest = 0;
    int32_t widest = 0;
    int32_t rowTallest = 0;
    int32_t widestRow = 0;
    int32_t closedRows = 0;
    for (const Picture& picture : pictures) {
        tallest = std::max(tallest, picture.cellsHigh * 16);
        widest = std::max(widest, picture.cellsWide * 16);
        rowTallest = std::max(rowTallest, picture.cellsHigh * 16);
        // A row counts as full once it reaches 256: after eight pictures of 32 pixels the ninth
        // closes it.
        if (rowWidth < 256) {
            rowWidth += picture.cellsWide * 16;
        } else {
            widestRow = std::max(widestRow, rowWidth);
            closedRows += rowTallest;
            rowWidth = 0;
            rowTallest = 0;
        }
    }
    widestRow = std::max(widestRow, rowWidth);
    // The widest and tallest picture are added as reserve. Two pictures of 32 by 32 give (32 + 64
    // + 15) / 16 = 6 columns and (32 + 32 + 0 + 15) / 16 = 4 rows.
    const int32_t columns = (widest + widestRow + 15) / 16;
    const int32_t rows = (tallest + rowTallest + closedRows + 15) / 16;
    std::vector<uint8_t> taken(size_t(columns) * size_t(rows), 0);
    // Has no bounds test of its own; the limits of the loops below keep the cells inside the grid.
    auto fits = [&](int32_t row, int32_t column, const Picture& picture) {
        for (int32_t r = row; r < row + picture.cellsHigh; ++r)
            for (int32_t c = column; c < column + picture.cellsWide; ++c)
                if (taken[size_t(r) * size_t(columns) + size_t(c)])
                    return false;
        return true;
    };
    for (const Picture& picture : pictures) {
        // A picture that finds no room keeps its old position.
        bool placed = false;
        for (int32_t row = 0; row < rows - picture.cellsHigh && !placed; ++row)
            for (int32_t column = 0; column < columns - picture.cellsWide && !placed; ++column) {
                if (!fits(row, column, picture))
                    continue;
                for (int32_t r = row; r < row + picture.cellsHigh; ++r)
                    for (int32_t c = column; c < column + picture.cellsWide; ++c)
                        taken[size_t(r) * size_t(columns) + size_t(c)] = 1;
                m_items[size_t(picture.entry)].x = column * 16;
                m_items[size_t(picture.entry)].y = row * 16;
                placed = true;
            }
    }
    ++m_changes;
}

// ---------------------------------------------------------------- use

CObjectInstance* TInventory::CreateInstanceOfEntry(int32_t entry)
{
    // Null without an object manager, for an entry out of range or for an unknown type. The caller
    // has to hand the instance back to DeleteInstance.
    CObjectManager* objects = m_manager ? m_manager->Objects() : nullptr;
    if (!objects || entry < 0 || entry >= EntryCount() || !Type(m_items[size_t(entry)].objectType))
        return nullptr;
    CObjectInstance* instance = objects->NewInstance(m_items[size_t(entry)].objectType);
    instance->semantics = m_items[size_t(entry)].semantics;
    // The instance remembers its entry, so that the use can report where the item is afterwards.
    instance->inventoryEntry = entry;
    // The type's animation, released with the instance.
    CAnimationManager* animations = objects->Animations();
    const int32_t animation = objects->Parent(instance->parent).animation;
    // The number is checked against the animation list, and the instance goes without an animation
    // if it is not there.
    if (animations && animation >= 0 && animation < animations->GetAnimationCount(kObjectAnimationList))
        instance->animation = animations->RequestAnimation(animation, kObjectAnimationList, 1);
    return instance;
}

// False has two meanings: no instance could be made, in which case entryAfter is not written, or
// the item was used up and its entry removed.
bool TInventory::UseInventoryObject(int32_t entry, int32_t agent, int32_t* entryAfter, bool transformOnly)
{
    ++m_changes;
    CObjectInstance* instance = CreateInstanceOfEntry(entry);
    if (!instance)
        return false;
    *entryAfter = entry;
    // The game's use engine: the object left after the use, null when the
    // item was used up.
    CObjectInstance* result =
        g_ObjectManager ? g_ObjectManager->UseAndTransform(InventoryId(), entry, instance, agent, 0, transformOnly)
                        : instance;
    if (!result) {
        RemoveItem(entry);
        return false;
    }
    // The use may have moved the item to another entry or changed its type, so the result says
    // where to write. An index outside the inventory writes nothing.
    const int32_t after = result->inventoryEntry;
    if (after >= 0 && after < EntryCount()) {
        *entryAfter = after;
        m_items[size_t(after)].semantics = result->semantics;
        m_items[size_t(after)].objectType = result->parent;
    }
    // Must come after the result was read, because the result can be this same instance.
    m_manager->Objects()->DeleteInstance(instance);
    return true;
}

// ---------------------------------------------------------------- searches

int32_t TInventory::FindItemOfType(int32_t objectType) const
{
    for (int32_t n = 0; n < EntryCount(); ++n)
        if (m_items[size_t(n)].objectType == objectType)
            return n;
    return -1;
}

int32_t TInventory::FindOwnedItemOfType(int32_t objectType, int32_t owner) const
{
    for (int32_t n = 0; n < EntryCount(); ++n)
        if (m_items[size_t(n)].objectType == objectType &&
            GetObjectSemantic(m_items[size_t(n)].semantics, kSemProperty) == owner)
            return n;
    return -1;
}

namespace {

template <typename Items>
int32_t FindWithValue(const Items& items, int bit, int32_t value)
{
    // The presence test comes first, so an item without the semantic does not match whatever value
    // a lookup would give.
    for (size_t n = 0; n < items.size(); ++n)
        if (HasSemantic(items[n].semantics, bit) && GetObjectSemantic(items[n].semantics, bit) == value)
            return int32_t(n);
    return -1;
}

} // namespace

int32_t TInventory::FindKey(int32_t key) const
{
    return FindWithValue(m_items, kSemKey, key);
}

int32_t TInventory::FindStoryItem(int32_t storyId) const
{
    return FindWithValue(m_items, kSemStoryId, storyId);
}

int32_t TInventory::FindByStatistic(int32_t statistic) const
{
    return FindWithValue(m_items, kSemItemStatistic, statistic);
}

bool TInventory::FindContainer(int32_t inventory) const
{
    return FindContainerAtDepth(inventory, 0);
}

// Searches this inventory and the containers inside it, depth first. Inventories beyond
// kMaxContainerDepth are not opened, which ends the recursion if a container holds itself.
bool TInventory::FindContainerAtDepth(int32_t inventory, int32_t depth) const
{
    TInventoryManager* containers = ListManager(kContainerList);
    for (const TInventoryItem& item : m_items) {
        if (!HasSemantic(item.semantics, kSemInventory))
            continue;
        const int32_t contents = GetObjectSemantic(item.semantics, kSemInventory);
        // Compared before the range check, so a direct match counts even if the container list has
        // no such inventory.
        if (contents == inventory)
            return true;
        if (!containers || depth >= kMaxContainerDepth || contents < 0 || contents >= containers->GetCount())
            continue;
        TInventory* inside = containers->GetInventory(contents);
        const bool found = inside->FindContainerAtDepth(inventory, depth + 1);
        // Released before the result is looked at, so that the reference is returned on both
        // paths.
        ReleaseInventory(inside, false);
        if (found)
            return true;
    }
    return false;
}

int32_t TInventory::FindStackTwin(int32_t entry) const
{
    if (entry < 0 || entry >= EntryCount())
        return -1;
    const TInventoryItem& self = m_items[size_t(entry)];
    for (int32_t n = 0; n < EntryCount(); ++n) {
        const TInventoryItem& other = m_items[size_t(n)];
        // The twin must be loose and in the same state, but the entry asked about may itself sit
        // in a slot.
        if (n != entry && other.state == self.state && other.objectType == self.objectType &&
            SameItemSemantics(other.semantics, self.semantics) && other.counter != -1 && other.slot == -1)
            return n;
    }
    return -1;
}

bool TInventory::IsSlotFree(int32_t slot) const
{
    return std::none_of(m_items.begin(), m_items.end(), [slot](const TInventoryItem& item) {
        return item.slot == slot;
    });
}

int32_t TInventory::CountItemsOfType(int32_t objectType) const
{
    int32_t total = 0;
    for (const TInventoryItem& item : m_items)
        if (item.objectType == objectType && item.counter != -1)
            total += item.GetAmount();
    return total;
}

// A stack of 5, a pile of 300 gold and one item without a count give 5 + 1 + 1 = 7.
int32_t TInventory::CountUnits() const
{
    int32_t total = 0;
    for (const TInventoryItem& item : m_items)
        total += HasSemantic(item.semantics, kSemCount) && item.objectType != kGoldObjectType
                     ? GetObjectSemantic(item.semantics, kSemCount)
                     : 1;
    return total;
}

int32_t TInventory::GetTotalWeight() const
{
    return WeightAtDepth(0);
}

// Adds a container's own weight and that of its contents. A counter of 1, a count of 5 and a type
// weight of 3 add 15; an unknown type adds nothing.
int32_t TInventory::WeightAtDepth(int32_t depth) const
{
    TInventoryManager* containers = ListManager(kContainerList);
    // Counts come from files: a sum too large for int stops at its end.
    int64_t total = 0;
    for (const TInventoryItem& item : m_items) {
        // Brought back into range before each addition, so the 64-bit sum has room for the next
        // entry.
        total = std::clamp<int64_t>(total, INT32_MIN, INT32_MAX);
        // Entries left out of totals weigh nothing (their counter is -1).
        if (item.counter == -1)
            continue;
        const CParentObject* type = Type(item.objectType);
        const int64_t units = std::clamp<int64_t>(int64_t(item.counter) * ItemCount(item.semantics), INT32_MIN,
                                                  INT32_MAX);
        total += units * (type ? type->weight : 0);
        // At the depth limit a container still adds its own weight, but its contents are not
        // opened.
        if (!HasSemantic(item.semantics, kSemInventory) || !containers || depth >= kMaxContainerDepth)
            continue;
        const int32_t contents = GetObjectSemantic(item.semantics, kSemInventory);
        if (contents < 0 || contents >= containers->GetCount())
            continue;
        TInventory* inside = containers->GetInventory(contents);
        total += inside->WeightAtDepth(depth + 1);
        ReleaseInventory(inside, false);
    }
    return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Class 1 gives category 0, class 2 gives 1 and so on. A missing entry, an unknown type and class
// 0 give 4, the same number as class 5.
int32_t TInventory::GetItemCategory(int32_t entry) const
{
    if (entry < 0 || entry >= EntryCount())
        return 4;
    const int32_t itemClass = TypeClass(m_items[size_t(entry)].objectType);
    return itemClass == 0 ? 4 : itemClass - 1;
}
