// The inventory dialog ("INVENTORY_DIALOG"): one inventory's entries (list
// 101) and every object type (list 102); add (103), remove (104), replace
// (100) and the selected entry's semantics (105). OK ends with 1, Cancel
// with 0.
#pragma once

#include "editor/EditDialogModel.h"

#include <cstdint>

class TInventory;

constexpr char kInventoryDialogTemplate[] = "INVENTORY_DIALOG";
constexpr int kInventoryEntryList = 101;
constexpr int kInventoryTypeList = 102;
constexpr int kInventoryAdd = 103;
constexpr int kInventoryRemove = 104;
constexpr int kInventoryReplace = 100;
constexpr int kInventorySemantics = 105;

using TSemanticsDialogRunner = bool (*)(CPlate* parent, int32_t* mask, uint8_t* values, int32_t* extra,
                                        uint8_t* block);

class CInventoryDialogModel : public CEditDialogModel {
public:
    explicit CInventoryDialogModel(TInventory* inventory, TSemanticsDialogRunner runner = nullptr);

    void Init() override;
    void Command(int id, int code) override;

private:
    std::string TypeName(int32_t objectType) const;

    TInventory* m_inventory;
    TSemanticsDialogRunner m_runner;
};
