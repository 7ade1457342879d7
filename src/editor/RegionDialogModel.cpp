/*
 * Lists the names of a region set and edits that set in place on button commands. Init fills the
 * list and picks the first line; Command then works on the selected line, changes the set, updates
 * the list and saves. A list line's number doubles as the region's index, and a null set leaves
 * the list empty and the edit buttons without effect.
 */
#include "editor/RegionDialogModel.h"

#include "world/RegionSet.h"

#include <cstdio>

CRegionDialogModel::CRegionDialogModel(CRegionSet* set) : CEditDialogModel(kRegionDialogTemplate), m_set(set)
{
    Declare(kEditDialogOk, EEditDialogControl::kButton);
    Declare(kEditDialogCancel, EEditDialogControl::kButton);
    Declare(kRegionDialogList, EEditDialogControl::kList);
    Declare(kRegionDialogName, EEditDialogControl::kEdit);
    Declare(kRegionDialogDelete, EEditDialogControl::kButton);
}

std::string CRegionDialogModel::LineOf(int n) const
{
    const CRegion& region = m_set->At(n);
    return region.deleted ? std::string("Free") : region.name;
}

// Deleted regions keep a line too, because Command passes the selected line number straight to the
// set as an index.
void CRegionDialogModel::Fill()
{
    ClearLines(kRegionDialogList);
    for (int n = 0; m_set && n < m_set->Count(); ++n)
        AddLine(kRegionDialogList, LineOf(n));
}

void CRegionDialogModel::ShowTitle()
{
    const int selected = Selection(kRegionDialogList);
    if (selected < 0 || !m_set)
        return;
    char title[64];
    // Index and name, such as "3:Harbour"; longer text is cut at 63 characters.
    std::snprintf(title, sizeof title, "%d:%s", selected, LineOf(selected).c_str());
    SetTitle(title);
}

void CRegionDialogModel::Init()
{
    Fill();
    if (m_set && m_set->Count() > 0) {
        Select(kRegionDialogList, 0);
        ShowTitle();
    }
}

void CRegionDialogModel::Command(int id, int code)
{
    if (id == kRegionDialogList) {
        if (code == kEditDialogSelectionChanged)
            ShowTitle();
        return;
    }
    if (code != kEditDialogClicked)
        return;
    const int selected = Selection(kRegionDialogList);
    switch (id) {
    case kEditDialogOk: {
        if (selected < 0 || !m_set)
            return;
        const std::string name = Text(kRegionDialogName).substr(0, kRegionNameLimit);
        m_set->SetName(selected, name.c_str());
        Fill();
        // Fill has emptied the list, so the selection is put back for the next command.
        Select(kRegionDialogList, selected);
        SaveSet();
        break;
    }
    case kRegionDialogDelete:
        if (selected < 0 || !m_set || m_set->At(selected).deleted)
            return;
        m_set->DeleteRegion(selected);
        SetLine(kRegionDialogList, selected, "Free");
        SaveSet();
        break;
    case kEditDialogCancel: End(kEditDialogClosed); break;
    default: break;
    }
}

void CRegionDialogModel::SaveSet()
{
    // A file that cannot be written is said in the title; the dialog and
    // the program go on, and the next OK or delete tries again.
    if (!m_set->Save(kRegionDialogFile))
        SetTitle("Can't write dat\\region.000 - NOT saved");
}
