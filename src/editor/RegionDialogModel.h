// The region dialog ("REGION"): the names of a region set (list 105, "Free"
// for deleted regions) and a name field (106); the title names the selected
// region. OK renames the selected region, delete (107) deletes it; either
// saves the set to "dat\region.000" (a failure shown in the title) and the
// dialog stays open.
#pragma once

#include "editor/EditDialogModel.h"

class CRegionSet;

constexpr char kRegionDialogTemplate[] = "REGION";
constexpr int kRegionDialogList = 105;
constexpr int kRegionDialogName = 106;
constexpr int kRegionDialogDelete = 107;
constexpr int kRegionNameLimit = 15;
constexpr char kRegionDialogFile[] = "dat\\region.000";

class CRegionDialogModel : public CEditDialogModel {
public:
    explicit CRegionDialogModel(CRegionSet* set);

    void Init() override;
    void Command(int id, int code) override;

private:
    std::string LineOf(int n) const;
    void Fill();
    void ShowTitle();
    void SaveSet();

    CRegionSet* m_set;
};
