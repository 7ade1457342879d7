// The location dialog ("LOCATION"): the names of a location list (list 103)
// and a name field (104). OK names a new location at the dialog's point;
// delete (102, or the Delete key let go) frees the selected location's name.
#pragma once

#include "editor/EditDialogModel.h"

#include <cstdint>

class CLocationList;

constexpr char kLocationDialogTemplate[] = "LOCATION";
constexpr int kLocationDialogDelete = 102;
constexpr int kLocationDialogList = 103;
constexpr int kLocationDialogName = 104;
constexpr int kLocationNameLimit = 15;
constexpr int kDeleteKey = 0x2E;

class CLocationDialogModel : public CEditDialogModel {
public:
    CLocationDialogModel(int32_t x, int32_t y, CLocationList* list);

    void Init() override;
    void Command(int id, int code) override;
    void KeyUp(int key) override;

private:
    void DeleteSelected();

    int32_t m_x;
    int32_t m_y;
    CLocationList* m_list;
};
