/*
 * Lists the inventories of one manager and opens the inventory dialog on the selected one or on a
 * new one. A row's position is its inventory's index, so the selection can go straight to
 * GetInventory. Both commands hand the fetched inventory to RunFor, which runs the dialog and then
 * releases it, so the pointer must not be used afterwards.
 */
#include "editor/InventoryListDialogModel.h"

#include "core/Error.h"
#include "core/RecordFile.h"
#include "editor/EditDialogs.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"

#include <cstdio>
#include <memory>

namespace {

std::string InventoryListName(const TInventoryManager& list, int32_t index)
{
    // The name arrives as an allocated array that the unique_ptr frees; a null one becomes an
    // empty string.
    const std::unique_ptr<char[]> name = list.GetInventoryName(index);
    return name ? std::string(name.get()) : std::string();
}

} // namespace

CInventoryListDialogModel::CInventoryListDialogModel(TInventoryManager* list, TInventoryDialogRunner runner)
    : CEditDialogModel(kInventoryListDialogTemplate), m_list(list), m_runner(runner ? runner : RunInventoryDialog)
{
    Declare(kEditDialogOk, EEditDialogControl::kButton);
    Declare(kEditDialogCancel, EEditDialogControl::kButton);
    Declare(kInventoryListBox, EEditDialogControl::kList);
    Declare(kInventoryListEdit, EEditDialogControl::kButton);
    Declare(kInventoryListNew, EEditDialogControl::kButton);
}

void CInventoryListDialogModel::Init()
{
    ClearLines(kInventoryListBox);
    if (!m_list)
        return;
    char line[64];
    for (int32_t n = 0; n < m_list->GetCount(); ++n) {
        // Text beyond 63 characters is cut, and the index at the end is the first thing a long
        // name loses.
        std::snprintf(line, sizeof line, "%s - %d", InventoryListName(*m_list, n).c_str(), n);
        AddLine(kInventoryListBox, line);
    }
}

void CInventoryListDialogModel::RunFor(TInventory* inventory)
{
    const int result = m_runner(inventory, Host());
    ReleaseInventory(inventory, result != 0);
}

void CInventoryListDialogModel::Command(int id, int code)
{
    if (code != kEditDialogClicked)
        return;
    switch (id) {
    case kInventoryListEdit: {
        const int selected = Selection(kInventoryListBox);
        if (selected < 0 || !m_list)
            return;
        TInventory* inventory = m_list->GetInventory(selected);
        if (!inventory) {
            Warning("Error getting inventory %d", selected);
            return;
        }
        RunFor(inventory);
        break;
    }
    case kInventoryListNew: {
        if (!m_list)
            return;
        // The index one past the end asks for a new inventory: with three present, 0 to 2, it is
        // 3.
        const int32_t index = m_list->GetCount();
        TInventory* inventory = m_list->GetInventory(index);
        if (!inventory) {
            Warning("Error creating inventory %d", index);
            return;
        }
        RunFor(inventory);
        ClearLines(kInventoryListBox);
        for (int32_t n = 0; n < m_list->GetCount(); ++n)
            AddLine(kInventoryListBox, InventoryListName(*m_list, n));
        break;
    }
    case kEditDialogOk:
    case kEditDialogCancel:
        // Cancel flushes as well, because each edit was already released as changed or unchanged
        // when its own dialog ended.
        if (m_list)
            m_list->RecordFile().Flush(1);
        End(kEditDialogClosed);
        break;
    default: break;
    }
}
