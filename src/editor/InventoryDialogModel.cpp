/*
 * Backs the inventory dialog: fills one list with the inventory's entries and one with the object
 * types, and turns button clicks into changes. Line n stands for entry n or type n, so a selection
 * serves directly as an index and both sides have to stay in step. Changes reach the inventory at
 * once; OK and Cancel differ only in the 1 or 0 given to End, and Cancel takes nothing back.
 */
#include "editor/InventoryDialogModel.h"

#include "core/Error.h"
#include "editor/EditDialogs.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "world/ParentObject.h"

#include <cstdio>
#include <cstring>

// A null runner means ShowSemanticsDialog; another one can stand in for that dialog.
CInventoryDialogModel::CInventoryDialogModel(TInventory* inventory, TSemanticsDialogRunner runner)
    : CEditDialogModel(kInventoryDialogTemplate), m_inventory(inventory),
      m_runner(runner ? runner : ShowSemanticsDialog)
{
    Declare(kEditDialogOk, EEditDialogControl::kButton);
    Declare(kEditDialogCancel, EEditDialogControl::kButton);
    Declare(kInventoryReplace, EEditDialogControl::kButton);
    Declare(kInventoryEntryList, EEditDialogControl::kList);
    Declare(kInventoryTypeList, EEditDialogControl::kList);
    Declare(kInventoryAdd, EEditDialogControl::kButton);
    Declare(kInventoryRemove, EEditDialogControl::kButton);
    Declare(kInventorySemantics, EEditDialogControl::kButton);
}

// An unknown type or a missing manager gives an empty name, so callers can build their line
// without a test.
std::string CInventoryDialogModel::TypeName(int32_t objectType) const
{
    TInventoryManager* list = m_inventory ? m_inventory->Manager() : nullptr;
    CObjectManager* objects = list ? list->Objects() : nullptr;
    if (!objects || objectType < 0 || objectType >= objects->ParentCount())
        return std::string();
    // The name field need not end with a zero.
    const char* name = objects->Parent(objectType).name;
    return std::string(name, strnlen(name, kParentNameSize));
}

void CInventoryDialogModel::Init()
{
    // Clearing first lets Init run again without doubling lines. A null inventory leaves both
    // lists empty.
    ClearLines(kInventoryEntryList);
    ClearLines(kInventoryTypeList);
    if (!m_inventory)
        return;
    char line[96];
    for (int32_t n = 0; n < m_inventory->EntryCount(); ++n) {
        const TInventoryItem& item = m_inventory->Item(n);
        // Type Sword in slot 2 with counter 5 and state 1 reads "Sword(sl=2,A=5,O=1)". A longer
        // text is cut to the buffer.
        std::snprintf(line, sizeof line, "%s(sl=%d,A=%d,O=%d)", TypeName(item.objectType).c_str(), item.slot,
                      item.counter, item.state);
        AddLine(kInventoryEntryList, line);
    }
    TInventoryManager* list = m_inventory->Manager();
    CObjectManager* objects = list ? list->Objects() : nullptr;
    // A type with an empty name still gets its line, or the later lines would no longer match
    // their types.
    for (int32_t n = 0; objects && n < objects->ParentCount(); ++n)
        AddLine(kInventoryTypeList, TypeName(n));
}

void CInventoryDialogModel::Command(int id, int code)
{
    if (code != kEditDialogClicked)
        return;
    const int entry = Selection(kInventoryEntryList);
    const int type = Selection(kInventoryTypeList);
    char line[64];
    switch (id) {
    case kInventoryAdd: {
        if (type < 0 || !m_inventory)
            return;
        TInventoryManager* list = m_inventory->Manager();
        CObjectManager* objects = list ? list->Objects() : nullptr;
        if (!objects || type >= objects->ParentCount())
            return;
        int32_t x = 0;
        int32_t y = 0;
        m_inventory->FindFreePlace(x, y, type);
        const int32_t before = m_inventory->EntryCount();
        m_inventory->AddItem(x, y, type, objects->Parent(type).defaults, -1, 0, false);
        // An item that joined a stack makes no new entry, so no new line:
        // the lines stay the entries in order.
        if (m_inventory->EntryCount() > before) {
            // Unlike the lines of Init, this one carries no counter or state.
            std::snprintf(line, sizeof line, "%s(sl=%d)", TypeName(type).c_str(), -1);
            AddLine(kInventoryEntryList, line);
        }
        break;
    }
    case kInventoryRemove:
        if (entry < 0 || !m_inventory || entry >= m_inventory->EntryCount())
            return;
        m_inventory->RemoveItem(entry);
        // Must use the same index as the removal, so that the following lines move up with their
        // entries.
        DeleteLine(kInventoryEntryList, entry);
        break;
    case kInventoryReplace:
        // Replacing an entry is not supported: reported, nothing changes.
        if (entry < 0 || type < 0)
            return;
        Warning("Replace inventory item called");
        break;
    case kInventorySemantics: {
        if (entry < 0 || !m_inventory || entry >= m_inventory->EntryCount())
            return;
        // A reference, so the runner gets pointers into the entry itself and its edits need no
        // copying back. What it leaves in extra is dropped.
        TInventoryItem& item = m_inventory->Item(entry);
        int32_t extra = -1;
        m_runner(Host(), &item.semantics.mask, item.semantics.values, &extra, nullptr);
        break;
    }
    case kEditDialogOk: End(1); break;
    case kEditDialogCancel: End(0); break;
    default: break;
    }
}
