/*
 * Edits the names of a location list in a small dialog. Every location gets a row, even one
 * without a name, so a row number is a location index; deleting relies on this and blanks the row
 * instead of removing it. OK adds a location at the point given to the constructor and ends with
 * its row.
 */
#include "editor/LocationDialogModel.h"

#include "world/LocationList.h"

CLocationDialogModel::CLocationDialogModel(int32_t x, int32_t y, CLocationList* list)
    : CEditDialogModel(kLocationDialogTemplate), m_x(x), m_y(y), m_list(list)
{
    Declare(kEditDialogOk, EEditDialogControl::kButton);
    Declare(kEditDialogCancel, EEditDialogControl::kButton);
    Declare(kLocationDialogDelete, EEditDialogControl::kButton);
    Declare(kLocationDialogList, EEditDialogControl::kList);
    Declare(kLocationDialogName, EEditDialogControl::kEdit);
}

void CLocationDialogModel::Init()
{
    ClearLines(kLocationDialogList);
    for (int32_t n = 0; m_list && n < m_list->Count(); ++n)
        AddLine(kLocationDialogList, m_list->At(n).name);
}

void CLocationDialogModel::DeleteSelected()
{
    const int selected = Selection(kLocationDialogList);
    if (selected < 0 || !m_list)
        return;
    m_list->ClearName(selected);
    SetLine(kLocationDialogList, selected, std::string());
}

void CLocationDialogModel::Command(int id, int code)
{
    if (code != kEditDialogClicked)
        return;
    switch (id) {
    case kEditDialogOk: {
        if (!m_list)
            return;
        // Names are cut to 15 characters before they reach the list.
        const std::string name = Text(kLocationDialogName).substr(0, kLocationNameLimit);
        const int32_t slot = m_list->Add(m_x, m_y, name.c_str());
        // The rows are rebuilt first so that the new location's row exists when it is selected.
        Init();
        Select(kLocationDialogList, slot);
        End(Selection(kLocationDialogList));
        break;
    }
    case kLocationDialogDelete: DeleteSelected(); break;
    case kEditDialogCancel: End(kEditDialogClosed); break;
    default: break;
    }
}

void CLocationDialogModel::KeyUp(int key)
{
    if (key == kDeleteKey)
        DeleteSelected();
}
