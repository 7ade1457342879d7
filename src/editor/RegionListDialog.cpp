/*
 * Lists the regions of the type being edited and turns the window's buttons into changes to the
 * editor's region set. Fill gives each row its region's index, SelectedRegion reads that index
 * back and checks it, and the go-to, delete and name actions start from there. Naming takes two
 * steps: NewRegion or NameSelected puts an index in m_naming, then Enter in the name field runs
 * ConfirmName, which writes the name. Deleting a region or confirming a name also saves the region
 * file. Editor and window point to each other, so whichever goes first must clear the other's
 * pointer.
 */
#include "editor/RegionListDialog.h"

#include "core/ShellState.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/RegionEditor.h"
#include "gui/BMStringEditControl.h"
#include "gui/BMScrollBarControl.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <cstdio>

namespace {

constexpr char kRegionListScroll[] = "scroll_widget";
constexpr int32_t kRegionNewWidth = 100;

} // namespace

CRegionListDialog::CRegionListDialog(CEditorMapView* view, CRegionEditor* editor)
    : m_view(view), m_editor(editor), m_list(new CEditorListBox), m_name(new CBMStringEditControl("", 0))
{
    SetName(kRegionListObject);
    m_list->SetName("region_list");
    m_name->m_multiLine = 0;
    m_name->m_fieldWidth = kRegionListNameWidth;
    m_name->m_maxLength = kRegionListMaxName;
    m_name->SetName("Name");
    m_name->m_enterCallback = OnEnter;
    m_name->m_enterData = this;
    RegisterWidget(kListObject, m_list);
    RegisterWidget(kNameObject, m_name);
    RegisterHandler(kGotoButton, OnGoto, this, 0);
    RegisterHandler(kDeleteButton, OnDelete, this, 0);
    RegisterHandler(kNewButton, OnNew, this, 0);
    RegisterHandler(kNameButton, OnName, this, 0);
    RegisterHandler(kCloseButton, OnClose, this, 0);
    SetPersistKeys(kEditorWindowPersistKey, kEditorWindowRegionList, 1, 0);
    Assemble(kEditorPlateLayout, kRegionListObject, kRegionListWidth, kRegionListHeight);
    // A widget the assembled form does not hold is remembered as the dialog's own, so that the
    // destructor deletes it; for a held one the own pointer stays null.
    if (!FormHolds(m_list))
        m_ownList = m_list;
    if (!FormHolds(m_name))
        m_ownName = m_name;
    m_list->SetScrollBar(Find<CBMScrollBarControl>(kRegionListScroll));
    Fill();
}

CRegionListDialog::~CRegionListDialog()
{
    // The editor must drop its pointer to this window before it dangles; after Detach there is no
    // editor left to tell.
    if (m_editor)
        m_editor->ForgetListWindow();
    DeleteInnerPlate();
    delete m_ownList;
    delete m_ownName;
}

const char* CRegionListDialog::NameText() const
{
    return m_name->GetText();
}

void CRegionListDialog::SetNameText(const char* text)
{
    m_name->SetText(text);
}

// Rebuilds the list from nothing; without an editor it stays empty. Deleted regions keep a row, so
// rows follow the set's indexes. Region 7 on map 2 named Mill reads "[  7](map 2) Mill", and text
// past 255 characters is cut.
void CRegionListDialog::Fill()
{
    m_list->Clear();
    if (!m_editor)
        return;
    const CRegionSet& set = m_editor->Set();
    char text[256];
    for (int32_t n = 0; n < set.Count(); ++n) {
        const CRegion& region = set.At(n);
        if (region.deleted)
            std::snprintf(text, sizeof text, "[%3d](no map) <unused region>", n);
        else if (!region.name.empty())
            std::snprintf(text, sizeof text, "[%3d](map %d) %s", n, region.map, region.name.c_str());
        else
            std::snprintf(text, sizeof text, "[%3d](map %d) <unnamed region>", n, region.map);
        m_list->AddItem(text, n);
    }
}

// The row's value is checked against the set as it is now, and a deleted region counts as no
// selection, so callers need only test for a negative result. A result of 0 or more also means
// that m_editor is set.
int32_t CRegionListDialog::SelectedRegion() const
{
    if (!m_editor)
        return -1;
    const int32_t n = m_list->GetSelectedValue();
    const CRegionSet& set = m_editor->Set();
    return n >= 0 && n < set.Count() && !set.At(n).deleted ? n : -1;
}

void CRegionListDialog::GotoSelected()
{
    const int32_t n = SelectedRegion();
    if (n < 0 || m_editor->Set().VertexCount(n) == 0)
        return;
    double x = 0, y = 0;
    // Aims at the second vertex, or at the only one: 1 % 4 is 1, 1 % 1 is 0. The test above keeps
    // the divisor from being 0.
    m_editor->Set().VertexAt(n, 1 % m_editor->Set().VertexCount(n), &x, &y);
    if (m_view)
        m_view->SetOrigin(int32_t(x) - g_ScreenWidth / 2, int32_t(y) - g_ScreenHeight / 2);
    m_editor->SetSelected(n);
    if (g_MapManager.IsMultiMap())
        g_MapManager.SwitchMap(m_editor->Set().At(n).map);
}

void CRegionListDialog::DeleteSelected()
{
    const int32_t n = SelectedRegion();
    if (n >= 0) {
        m_editor->Set().DeleteRegion(n);
        // The editor's selection would name an outline that is gone.
        m_editor->SetSelected(-1);
        m_editor->SaveRegions();
    }
    Fill();
}

// Makes a flat two-point region, 100 wide, starting at the middle of the screen, and opens the
// name field for it. Nothing is saved here; the file is written once ConfirmName accepts a name.
void CRegionListDialog::NewRegion()
{
    if (!m_editor || !m_view)
        return;
    CRegionSet& set = m_editor->Set();
    int32_t x = 0, y = 0;
    m_view->ScreenToWorld(g_ScreenWidth / 2, g_ScreenHeight / 2, &x, &y);
    set.BeginRegion();
    set.AddPoint(x, y);
    set.AddPoint(x + kRegionNewWidth, y);
    m_naming = set.FinishRegion();
    set.SetName(m_naming, "<new region>");
    SetNameText("");
    m_name->SetEditing(1);
    Fill();
}

void CRegionListDialog::NameSelected()
{
    const int32_t n = SelectedRegion();
    if (n < 0)
        return;
    m_naming = n;
    const std::string& name = m_editor->Set().At(n).name;
    SetNameText(name.empty() ? "<unnamed region>" : name.c_str());
    m_name->SetEditing(1);
}

void CRegionListDialog::ConfirmName()
{
    // The pending index is taken and cleared first, so one Enter answers one naming and an Enter
    // with none open does nothing. The region may have been deleted meanwhile, hence the checks.
    const int32_t n = m_naming;
    m_naming = -1;
    if (!m_editor || n < 0 || n >= m_editor->Set().Count() || m_editor->Set().At(n).deleted)
        return;
    const std::string text = NameText();
    if (!RegionNameFits(m_editor->Type(), text.c_str())) {
        ShowEditorMessage("%s", "A treasure region's name may hold no quote or line break and may not start with a "
                                "digit or '-'");
        return;
    }
    m_editor->Set().SetName(n, text.c_str());
    SetNameText("");
    m_editor->SaveRegions();
    Fill();
}

// This and the handlers below get the dialog back from the data pointer the constructor registered
// with them.
void CRegionListDialog::OnGoto(void* data, int32_t, intptr_t)
{
    static_cast<CRegionListDialog*>(data)->GotoSelected();
}

void CRegionListDialog::OnDelete(void* data, int32_t, intptr_t)
{
    static_cast<CRegionListDialog*>(data)->DeleteSelected();
}

void CRegionListDialog::OnNew(void* data, int32_t, intptr_t)
{
    static_cast<CRegionListDialog*>(data)->NewRegion();
}

void CRegionListDialog::OnName(void* data, int32_t, intptr_t)
{
    static_cast<CRegionListDialog*>(data)->NameSelected();
}

void CRegionListDialog::OnClose(void* data, int32_t, intptr_t)
{
    static_cast<CRegionListDialog*>(data)->Close();
}

void CRegionListDialog::OnEnter(void* data, int32_t, intptr_t)
{
    static_cast<CRegionListDialog*>(data)->ConfirmName();
}
