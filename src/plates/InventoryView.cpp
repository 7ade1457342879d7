/*
 * Supplies inventory panels with the entries, pictures and descriptions of one inventory, and
 * carries out drops of the object held by the mouse. A view gets its inventory from its
 * constructor or from GetInventory; Refresh then compares the change counter with the last one
 * seen and calls Reload when they differ. Reload fills arrays indexed by inventory entry, and
 * GetItem combines them with the live entry. Derived views narrow what is shown through
 * WantsPicture, GetItem and the trade states. A drop reads the carried object from PlateMouse,
 * sends the move through the message manager and then tells the mouse hooks what became of the
 * object.
 */
#include "plates/InventoryView.h"

#include "agents/Agent.h"
#include "agents/AgentComponents.h"
#include "agents/AgentManager.h"
#include "core/MessageManager.h"
#include "effects/EffectGlow.h"
#include "gui/BMLookPictures.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemDescription.h"
#include "objects/ObjectManager.h"
#include "plates/InventoryMouse.h"
#include "plates/SplitPlate.h"
#include "rules/PartyManager.h"
#include "spells/MagicSemantic.h"

#include <algorithm>

TGlowParameters ItemHoverGlow()
{
    // The empty braces keep any field not set below from holding an indeterminate value.
    TGlowParameters glow{};
    glow.radius = 100;
    glow.speed = 9.0f;
    glow.red = 0.5f;
    glow.green = 0.1f;
    glow.blue = 0.1f;
    glow.size = 30.0f;
    return glow;
}

namespace {

constexpr int32_t kObjectPictureList = 0;
constexpr int32_t kSneakKind = 2;
constexpr int32_t kDescriptionSize = 1024;

// One buffer shared by all views: each description written without a caller's buffer replaces the
// previous one.
char g_PlayerDescription[kDescriptionSize];

TInventoryManager* ListOf(int32_t list)
{
    // A list number outside 0 to kInventoryListCount - 1 gives null instead of reading past the
    // array.
    return list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
}

// The entry's description into `text`, or into the player's description
// when `text` is null; `full` is the description's detail flag.
void DescribeEntry(TInventory* inventory, int32_t index, char* text, int32_t size, int32_t full)
{
    // The caller's size goes with the caller's buffer, so both are replaced together.
    if (!text) {
        text = g_PlayerDescription;
        size = kDescriptionSize;
    }
    // Cleared before the checks, so that a bad index or a failed instance leaves an empty text and
    // not the previous item's.
    text[0] = 0;
    if (!inventory || index < 0 || index >= inventory->EntryCount())
        return;
    inventory->Item(index).ResolveLink(0);
    // The description is built from an object instance, which an entry is not; a temporary one is
    // made here and deleted again once the text is written.
    CObjectInstance* instance = inventory->CreateInstanceOfEntry(index);
    if (!instance)
        return;
    BuildItemDescription(PlateCurrentMember(), instance, text, size_t(size), full, -1, -1, -1);
    inventory->Manager()->Objects()->DeleteInstance(instance);
}

} // namespace

int32_t PlateCurrentMember()
{
    return g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
}

bool PlateMemberBusy()
{
    // The cast gives null for a null agent and for an agent that is not a party member; both count
    // as not busy.
    const auto* member = dynamic_cast<const CPartyMember*>(AgentAt(PlateCurrentMember()));
    const CHeroSpecial* special = member ? member->m_special.get() : nullptr;
    return special && special->active && special->kind != kSneakKind;
}

int32_t InventoryListOf(const TInventory* inventory)
{
    if (!inventory)
        return -1;
    // Without a manager the list is read from the top two bits of the id: 0x80000005 >> 30 is 2.
    // The unsigned cast keeps the shift from copying the sign bit, which would make that result
    // negative.
    return inventory->Manager() ? inventory->Manager()->ListNumber()
                                : int32_t(uint32_t(inventory->InventoryId()) >> 30);
}

bool IsPickPocketInventory(const TInventory* inventory)
{
    // The mark is an index within list 0, so the list is compared too: an inventory of another
    // list can have the same index. A mark of -1 matches nothing.
    return inventory && g_MagicSemantic && g_MagicSemantic->pickPocketMark != -1 &&
           InventoryListOf(inventory) == 0 && inventory->Index() == g_MagicSemantic->pickPocketMark;
}

int32_t RequestItemPicture(int32_t parent)
{
    // The size is an output the call asks for; it is not used here.
    int32_t width = 0, height = 0;
    return parent < 0 ? -1 : RequestLookPicture(kLookImage, parent, kObjectPictureList, &width, &height);
}

const TSprite* ItemPictureSprite(int32_t block)
{
    int32_t x = 0, y = 0;
    return block < 0 ? nullptr : LookPictureSprite(kLookImage, block, 0, kObjectPictureList, &x, &y);
}

// ------------------------------------------------------------------ views

CInventoryView::~CInventoryView()
{
    // The view holds one reference on each picture and one on the inventory, and both are given
    // back here.
    ReleasePictures();
    if (m_inventory)
        ReleaseInventory(m_inventory, false);
}

void CInventoryView::TakeInventory(TInventory* inventory)
{
    // The old reference goes first, since the pointer to it is overwritten below.
    if (m_inventory)
        ReleaseInventory(m_inventory, false);
    m_inventory = inventory;
    // Forgets the counter of the previous inventory, whose value could by chance equal the new
    // one's and so suppress the reload.
    m_version = -1;
}

void CInventoryView::Refresh()
{
    // Does nothing until an inventory has been taken, so a view that obtains it lazily needs a
    // GetInventory call first.
    if (m_inventory && m_inventory->ChangeCounter() != m_version)
        Reload();
}

int32_t CInventoryView::GetCount()
{
    return m_inventory ? m_inventory->EntryCount() : 0;
}

int32_t CInventoryView::PictureBlock(int32_t index) const
{
    return index >= 0 && index < int32_t(m_pictures.size()) ? m_pictures[size_t(index)] : -1;
}

bool CInventoryView::GetItem(int32_t index, const TSprite** picture, int32_t* x, int32_t* y, int32_t* category,
                             int32_t* amount)
{
    *picture = nullptr;
    // The index is checked against the pictures as well as the entries: an inventory that grew
    // since the last reload has entries without a picture slot.
    if (!m_inventory || index < 0 || index >= m_inventory->EntryCount() || index >= int32_t(m_pictures.size()))
        return false;
    const TInventoryItem& item = m_inventory->Item(index);
    *x = item.x;
    *y = item.y;
    *category = m_inventory->GetItemCategory(index);
    *amount = item.GetAmount();
    *picture = ItemPictureSprite(m_pictures[size_t(index)]);
    // An entry that WantsPicture turned down has block -1, which yields a null sprite and so
    // false, although its position, category and amount were filled in.
    return *picture != nullptr;
}

void CInventoryView::Describe(int32_t index, char* text, int32_t size)
{
    DescribeEntry(m_inventory, index, text, size, 1);
}

bool CInventoryView::Drop(int32_t x, int32_t y, int32_t target)
{
    return DropCarriedIntoInventory(GetInventory(), x, y, target);
}

bool CInventoryView::WantsPicture(int32_t entry) const
{
    // Entries in an equipment slot are left out. Reads m_inventory unchecked; Reload tests it
    // before asking.
    return m_inventory->Item(entry).slot == -1;
}

void CInventoryView::Reload()
{
    if (!m_inventory)
        return;
    // New pictures first, then the old ones go: a picture that stays is
    // never dropped and loaded again.
    const int32_t count = m_inventory->EntryCount();
    // Both arrays start at -1 and stay as long as the entry list, so positions match inventory
    // indices even where entries are skipped. With entries 0 and 2 wanted, m_pictures becomes
    // {block, -1, block}.
    std::vector<int32_t> pictures(size_t(count), -1), parents(size_t(count), -1);
    for (int32_t i = 0; i < count; ++i) {
        if (!WantsPicture(i))
            continue;
        parents[size_t(i)] = m_inventory->Item(i).objectType;
        pictures[size_t(i)] = RequestItemPicture(parents[size_t(i)]);
    }
    ReleasePictures();
    m_pictures = std::move(pictures);
    m_parents = std::move(parents);
    // Remembers the counter this content belongs to; until it changes, Refresh leaves the pictures
    // alone.
    m_version = m_inventory->ChangeCounter();
}

void CInventoryView::ReleasePictures()
{
    for (int32_t block : m_pictures)
        if (block >= 0)
            ReleaseLookPicture(kLookImage, block, kObjectPictureList);
    // Emptied after the release, so that a second call, such as the destructor's, does not release
    // a block twice.
    m_pictures.clear();
    m_parents.clear();
}

TInventory* CPartyInventoryView::GetInventory()
{
    // Once obtained, the inventory is kept: a later change of the current member does not switch
    // this view to another one.
    if (m_inventory)
        return m_inventory;
    CAgent* member = AgentAt(PlateCurrentMember());
    TInventoryManager* list = member ? ListOf(member->InventoryList) : nullptr;
    // The manager's reference passes to the view, which releases it in its destructor or when it
    // takes another inventory.
    if (list && member->Inventory >= 0)
        TakeInventory(list->GetInventory(member->Inventory));
    return m_inventory;
}

bool CPartyInventoryView::Drop(int32_t x, int32_t y, int32_t target)
{
    return DropCarriedIntoInventory(GetInventory(), x, y, target);
}

namespace {

enum class EContainerConflict { None, Itself, Inside };

// Whether the carried object is the target container or holds it.
EContainerConflict CarriedContainerConflict(TInventory* target, const TCarriedObject& carried)
{
    // Only a target in the container list can lie inside something carried, and only a carried
    // object with the inventory semantic is a container.
    if (InventoryListOf(target) != kContainerList || !HasSemantic(carried.semantics, kSemInventory))
        return EContainerConflict::None;
    // The semantic's value is the carried container's own index in the container list, so it
    // compares directly with the target's index.
    const int32_t own = GetObjectSemantic(carried.semantics, kSemInventory);
    if (own == target->Index())
        return EContainerConflict::Itself;
    TInventoryManager* containers = g_InventoryManagers[kContainerList];
    if (!containers || own < 0 || own >= containers->GetCount())
        return EContainerConflict::None;
    // Looks for the target within the carried container. Carrying container 7 over container 12
    // searches 7 for 12; a hit means the move would put 7 inside its own content. The reference is
    // needed only for the search.
    TInventory* inside = containers->GetInventory(own);
    const bool nested = inside->FindContainer(target->Index());
    ReleaseInventory(inside, false);
    return nested ? EContainerConflict::Inside : EContainerConflict::None;
}

// The slot's drop: like the bag's rule, but a container inside the carried
// one leaves the object in the mouse.
bool QuickSlotContainerRule(TInventory* target, const TCarriedObject& carried, bool* acted)
{
    *acted = false;
    return CarriedContainerConflict(target, carried) != EContainerConflict::None;
}

} // namespace

int32_t CQuickSlotView::SlotEntry() const
{
    if (!m_inventory)
        return -1;
    // Searches the live entries each time, so the answer follows inventory changes even before the
    // next reload. The first entry with the slot wins.
    for (int32_t i = 0; i < m_inventory->EntryCount(); ++i)
        if (m_inventory->Item(i).slot == m_slot)
            return i;
    return -1;
}

bool CQuickSlotView::WantsPicture(int32_t entry) const
{
    return m_inventory->Item(entry).slot == m_slot;
}

int32_t CQuickSlotView::GetCount()
{
    // Callers loop over indices below the count, so it must reach the worn entry: worn at index 4
    // gives 5, and an empty slot gives -1 + 1 = 0.
    return SlotEntry() + 1;
}

bool CQuickSlotView::GetItem(int32_t index, const TSprite** picture, int32_t* x, int32_t* y, int32_t* category,
                             int32_t* amount)
{
    *picture = nullptr;
    // With an empty slot SlotEntry is -1; an index of -1 passes this comparison but is refused by
    // the base method.
    if (index != SlotEntry() || !CInventoryView::GetItem(index, picture, x, y, category, amount))
        return false;
    *x = 0;
    *y = 0;
    return true;
}

void CQuickSlotView::Describe(int32_t index, char* text, int32_t size)
{
    DescribeEntry(m_inventory, index, text, size, 0);
}

bool CQuickSlotView::Drop(int32_t x, int32_t y, int32_t)
{
    TInventory* target = GetInventory();
    TCarriedObject carried;
    // Nothing is dropped while the left button is still down or the member performs a special
    // move; the object stays in the mouse.
    if (!target || !PlateMouse::Carried(&carried) || PlateMouse::LeftHeld() || PlateMemberBusy())
        return false;
    bool acted = false;
    if (QuickSlotContainerRule(target, carried, &acted))
        return acted;
    // Works on a copy, and the count is written only for a stack of two or more.
    ObjectSemantics semantics = carried.semantics;
    if (carried.amount > 1)
        SetObjectSemantic(semantics, kSemCount, carried.amount);
    target->FindFreePlace(x, y, carried.parent);
    if (g_MessageManager)
        g_MessageManager->MoveBetweenInventories(target, carried.parent, semantics.mask, semantics.values, x, y, -1,
                                                 0);
    if (g_ObjectManager)
        g_ObjectManager->PlayObjectSound(carried.parent, 0, 0, 5, true);
    // Moved: the mouse lets it go, so it is not in two places.
    g_InventoryMouseHooks.takenCorrectly();
    return true;
}

bool CFixedInventoryView::Drop(int32_t x, int32_t y, int32_t target)
{
    return DropCarriedIntoInventory(m_inventory, x, y, target);
}

CTradeInventoryView::CTradeInventoryView(TInventory* inventory, int32_t filter) : m_filter(filter)
{
    TakeInventory(inventory);
}

bool CTradeInventoryView::GetItem(int32_t index, const TSprite** picture, int32_t* x, int32_t* y,
                                  int32_t* category, int32_t* amount)
{
    *picture = nullptr;
    // Entries of the other trade state are refused but keep their index, so indices seen by the
    // panel remain inventory indices.
    if (StateOf(index) != m_filter)
        return false;
    return CInventoryView::GetItem(index, picture, x, y, category, amount);
}

int32_t CTradeInventoryView::StateOf(int32_t index) const
{
    // Reads the states of the last reload, so entries added since then answer -1.
    return index >= 0 && index < int32_t(m_states.size()) ? m_states[size_t(index)] : -1;
}

int32_t CTradeInventoryView::EntryValue(int32_t index) const
{
    if (!m_inventory || index < 0 || index >= m_inventory->EntryCount() || !g_ObjectManager)
        return 0;
    return g_ObjectManager->GetItemValue(m_inventory->Item(index).semantics);
}

void CTradeInventoryView::Reload()
{
    // The base reload runs first and renews pictures and version; states and total are then
    // computed from the same entries.
    CInventoryView::Reload();
    if (!m_inventory)
        return;
    const int32_t count = m_inventory->EntryCount();
    m_states.assign(size_t(count), -1);
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TInventoryItem& item = m_inventory->Item(i);
        // An entry whose counter has fallen below 1 gets -1 whatever its state, so it matches
        // neither 0 nor 1 and adds nothing to the total.
        m_states[size_t(i)] = item.counter < 1 ? -1 : item.state;
        // Multiplied and summed in 64 bits: 2000 pieces worth 2000000 make 4000000000, beyond
        // int32_t, which the clamp below turns into 2147483647.
        if (m_states[size_t(i)] == m_filter)
            total += int64_t(EntryValue(i)) * item.GetAmount();
    }
    m_total = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// ------------------------------------------------------------------- drop

namespace {

bool ContainerRule(TInventory* target, const TCarriedObject& carried, bool* acted)
{
    *acted = false;
    // The return value says whether the drop ends here, and `acted` what the caller then reports.
    // Over itself the container stays in the mouse, unacted; over a container inside it, it goes
    // back to its source.
    const EContainerConflict conflict = CarriedContainerConflict(target, carried);
    if (conflict == EContainerConflict::Inside) {
        g_InventoryMouseHooks.returnObject();
        *acted = true;
    }
    return conflict != EContainerConflict::None;
}

} // namespace

bool DropCarriedIntoInventory(TInventory* target, int32_t x, int32_t y, int32_t targetEntry)
{
    TCarriedObject carried;
    if (!target || !PlateMouse::Carried(&carried) || PlateMouse::LeftHeld() || PlateMemberBusy())
        return false;
    bool acted = false;
    if (ContainerRule(target, carried, &acted))
        return acted;
    CMessageManager* messages = g_MessageManager;
    const int32_t amount = carried.amount;
    // A split has to name the list and inventory it takes from, so it needs both.
    const bool knownSource = carried.sourceList >= 0 && carried.sourceInventory >= 0;
    const bool otherInventory = carried.sourceInventory != target->InventoryId();
    ObjectSemantics semantics = carried.semantics;
    // The grab offset turns the cursor position into the position of the picture.
    int32_t placeX = x + carried.grabX, placeY = y + carried.grabY;
    // Ctrl asks for part of a stack, which needs at least two pieces, a known source and a
    // different inventory. Otherwise Ctrl is ignored and the whole amount moves.
    if (PlateMouse::CtrlHeld() && knownSource && amount >= 2 && otherInventory) {
        if (!target->OwnerCanCarry(carried.parent, semantics)) {
            g_InventoryMouseHooks.returnObject();
            return true;
        }
        // Over free space the split plate takes over: nothing is moved yet, and the mouse is
        // cleared because the plate now holds source, target and amount.
        if (targetEntry < 0) {
            AddSplitPlateAtCursor(OpenInventorySplitPlate(
                carried.semantics, carried.sourceInventory, carried.sourceList, carried.parent, amount,
                target->InventoryId(), InventoryListOf(target), x, y, carried.sourceX, carried.sourceY, -1));
            g_InventoryMouseHooks.clear();
            ShowInventoryPlatePage(target, carried.parent);
            return true;
        }
        // With Ctrl held over an entry no split is offered; the whole stack goes on, placed at the
        // cursor without the grab offset.
        placeX = x;
        placeY = y;
    } else if (otherInventory && !target->OwnerCanCarry(carried.parent, semantics)) {
        g_InventoryMouseHooks.returnObject();
        return true;
    }
    // The count travels in the semantics, since the messages below have no amount argument.
    if (amount > 1)
        SetObjectSemantic(semantics, kSemCount, amount);
    if (targetEntry < 0) {
        // The position (1, 1) stands for no chosen place, so a place fitting the picture is
        // searched before the general search.
        if (placeX == 1 && placeY == 1)
            target->FindPlaceForPicture(placeX, placeY, carried.parent);
        target->FindFreePlace(placeX, placeY, carried.parent);
        if (messages)
            messages->MoveBetweenInventories(target, carried.parent, semantics.mask, semantics.values, placeX, placeY,
                                             -1, 0);
        if (g_ObjectManager)
            g_ObjectManager->PlayObjectSound(carried.parent, 0, 0, 5, true);
    } else {
        // Dropped on an entry, the object is moved and used on it in one message, with the
        // target's owner as the acting agent. No drop sound is played here.
        target->FindFreePlace(placeX, placeY, carried.parent);
        if (messages)
            messages->MoveAndUse(target, carried.parent, semantics.mask, semantics.values, placeX, placeY,
                                 targetEntry, target->GetOwnerAgent(), -1, 0);
    }
    // Comes after the message, which still needed the carried object's data.
    g_InventoryMouseHooks.takenCorrectly();
    ShowInventoryPlatePage(target, carried.parent);
    return true;
}
