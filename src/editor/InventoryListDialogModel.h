// The inventory list dialog ("INVENTORYLIST_DIALOG"): every inventory of one
// list; edit (103) runs the inventory dialog for the selected one, new (104)
// for a new one; OK and Cancel flush the list's record file and end with -1.
#pragma once

#include "editor/EditDialogModel.h"

class TInventory;
class TInventoryManager;

constexpr char kInventoryListDialogTemplate[] = "INVENTORYLIST_DIALOG";
constexpr int kInventoryListBox = 102;
constexpr int kInventoryListEdit = 103;
constexpr int kInventoryListNew = 104;

// Runs the inventory dialog for one inventory over a host plate; its result.
using TInventoryDialogRunner = int (*)(TInventory* inventory, CPlate* host);

class CInventoryListDialogModel : public CEditDialogModel {
public:
    explicit CInventoryListDialogModel(TInventoryManager* list, TInventoryDialogRunner runner = nullptr);

    void Init() override;
    void Command(int id, int code) override;

private:
    // The inventory dialog's result for the inventory, which is released
    // afterwards (changed unless the result was 0).
    void RunFor(TInventory* inventory);

    TInventoryManager* m_list;
    TInventoryDialogRunner m_runner;
};
