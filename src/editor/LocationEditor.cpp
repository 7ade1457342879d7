/*
 * Lets the user drag locations on the map and manage them in a list window. CLocationEditor takes
 * commands, keys and mouse input and draws each frame, while CLocationDialog works on the entries
 * of the same list. The window reports its own destruction through WindowGone, so that the editor
 * drops its pointer. Changes by drag, delete or rename go through SaveLocationList. Naming can
 * span several events, with m_naming holding the location's index until Rename ends it.
 */
#include "editor/LocationEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/MapViewLayers.h"
#include "editor/NpcList.h"
#include "editor/UnsavedChanges.h"
#include "core/ShellState.h"
#include "graphics/ScreenText.h"
#include "gui/BMStringEditControl.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
#include "plates/PlateManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kLocationPickRadius = 10;
constexpr int32_t kLocationCell = 32;
constexpr int32_t kLocationHalfCell = 16;
constexpr int32_t kLocationBlue = 31;
constexpr int32_t kLocationHintY = 40;
constexpr int kLocationNameWidth = 350;
constexpr int kLocationNameLength = 50;
constexpr size_t kLocationLineSize = 128;

// Control characters and DEL are refused along with quotation marks. The cast keeps bytes from
// 0x80 up out of the control range where char is signed. An empty name passes.
bool LocationNameTakesBack(const char* name)
{
    for (const char* c = name; *c; ++c)
        if (*c == '"' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    return true;
}

} // namespace

// The points are view coordinates, but the rounding is done on map coordinates, so the grid stays
// put while the view scrolls. x goes to the nearest multiple of 32, y down to a multiple of 32
// plus 16. With origin 100 and 50 for each, the remainder is 166 % 32 = 6, so x becomes 60 (map
// 160) and y becomes 44 (map 144).
void SnapLocationPoint(int32_t originX, int32_t originY, int32_t& x, int32_t& y)
{
    x = x + kLocationHalfCell - (originX + x + kLocationHalfCell) % kLocationCell;
    y = y - (originY + y + kLocationHalfCell) % kLocationCell;
}

// --- The location list window ---

CLocationDialog::CLocationDialog(CLocationList* list, CEditorMapView* view, CLocationEditor* editor)
    : m_locations(list), m_view(view), m_editor(editor), m_list(new CEditorListBox),
      m_name(new CBMStringEditControl("", 0))
{
    SetName(kLocationDialogObject);
    m_name->m_multiLine = 0;
    m_name->m_fieldWidth = kLocationNameWidth;
    m_name->m_maxLength = kLocationNameLength;
    m_name->SetName("Name");
    m_list->SetName("location_list");
    m_name->m_enterCallback = OnEnter;
    m_name->m_enterData = this;
    // Each button's id is also its handler value, which OnButton switches on. The loop needs the
    // ids from kGoToButton to kCloseButton to stay consecutive.
    for (int id = kGoToButton; id <= kCloseButton; ++id)
        RegisterHandler(id, OnButton, this, id);
    RegisterWidget(kListObject, m_list);
    RegisterWidget(kNameObject, m_name);
    Fill();
    Assemble(kEditorPlateLayout, kLocationDialogObject, kLocationDialogWidth, kLocationDialogHeight);
    // A widget the form did not take is remembered for the destructor to delete; one the form
    // holds is left to it, which avoids a double delete.
    if (!FormHolds(m_list))
        m_ownList = m_list;
    if (!FormHolds(m_name))
        m_ownName = m_name;
    SetPersistKeys(kEditorWindowPersistKey, kEditorWindowLocationList, 1, 0);
}

CLocationDialog::~CLocationDialog()
{
    if (m_editor)
        m_editor->WindowGone();
    DeleteInnerPlate();
    delete m_ownList;
    delete m_ownName;
}

void CLocationDialog::Fill()
{
    m_list->Clear();
    if (!m_locations)
        return;
    char line[kLocationLineSize];
    for (int32_t n = 0; n < m_locations->Count(); ++n) {
        const TLocation& location = m_locations->At(n);
        if (location.named)
            std::snprintf(line, sizeof line, "[%3d](map %d) %s", n, location.map, location.name.c_str());
        else
            std::snprintf(line, sizeof line, "[%3d](no map) <unused location>", n);
        // Unnamed records are listed too, and each row carries its index as value, which
        // SelectedNamed reads back.
        m_list->AddItem(line, n);
    }
}

// A result of 0 or more also proves that m_locations is set, so callers use it without a check.
int32_t CLocationDialog::SelectedNamed() const
{
    const int32_t n = m_list->GetSelectedValue();
    return m_locations && n >= 0 && n < m_locations->Count() && m_locations->At(n).named ? n : -1;
}

void CLocationDialog::GoTo()
{
    const int32_t n = SelectedNamed();
    if (n < 0 || !m_view)
        return;
    const TLocation& location = m_locations->At(n);
    // Half a screen is taken off to centre the location: x 1000 on a screen 640 wide gives an
    // origin of 680.
    m_view->SetOrigin(location.x - g_ScreenWidth / 2, location.y - g_ScreenHeight / 2);
    if (g_MapManager.IsMultiMap() && location.map >= 0)
        g_MapManager.SwitchMap(location.map);
}

void CLocationDialog::Delete()
{
    const int32_t n = SelectedNamed();
    if (n < 0)
        return;
    m_locations->ClearName(n);
    SaveLocationList(m_locations);
    Fill();
}

void CLocationDialog::New()
{
    if (!m_locations)
        return;
    const int32_t x = (m_view ? m_view->GetOriginX() : 0) + g_ScreenWidth / 2;
    const int32_t y = (m_view ? m_view->GetOriginY() : 0) + g_ScreenHeight / 2;
    // A name typed before the button is the new location's.
    const bool typed = m_naming == -1 && !FieldEmpty();
    // typed had to be settled first, since this overwrites m_naming. The location exists under its
    // placeholder name until Rename gives it another.
    m_naming = m_locations->Add(x, y, kNewLocationName);
    if (typed) {
        Rename();
        return;
    }
    m_name->SetText("");
    m_name->SetEditing(1);
    SayHowNamingEnds();
    Fill();
}

// With an empty field the old name is loaded for editing; pressing the button again with the same
// location selected then stores it. If another location was being named, that naming is dropped
// and the selected one's begins.
void CLocationDialog::Name()
{
    const int32_t n = SelectedNamed();
    if (n < 0)
        return;
    // A name typed (or changed) in the field is given at once.
    if (!FieldEmpty() && (m_naming == -1 || m_naming == n)) {
        m_naming = n;
        Rename();
        return;
    }
    m_naming = n;
    m_name->SetText(m_locations->At(n).name.c_str());
    m_name->SetEditing(1);
    SayHowNamingEnds();
}

bool CLocationDialog::FieldEmpty() const
{
    const char* text = m_name->GetText();
    return !text || !*text;
}

void CLocationDialog::SayHowNamingEnds()
{
    if (m_view)
        m_view->ShowMessage("%s", "type the location's name and press Enter or \"Set name\"");
}

void CLocationDialog::Rename()
{
    const int32_t n = m_naming;
    // Cleared before any return, so every outcome ends the naming. After a refusal the text stays
    // in the field, and "Set name" can give it to the selected location.
    m_naming = -1;
    // The location may have been deleted since its naming began.
    if (!m_locations || n < 0 || n >= m_locations->Count() || !m_locations->At(n).named)
        return;
    const char* text = m_name->GetText();
    // NPC scripts name locations in quotes: a name they cannot quote is refused.
    if (!LocationNameTakesBack(text)) {
        ShowEditorMessage("%s", "A location name cannot hold quotation marks.");
        return;
    }
    m_locations->SetName(n, text);
    m_name->SetText("");
    SaveLocationList(m_locations);
    Fill();
}

void CLocationDialog::OnButton(void* data, int32_t, intptr_t value)
{
    auto* dialog = static_cast<CLocationDialog*>(data);
    switch (value) {
    case kGoToButton: dialog->GoTo(); break;
    case kDeleteButton: dialog->Delete(); break;
    case kNewButton: dialog->New(); break;
    case kNameButton: dialog->Name(); break;
    case kCloseButton: dialog->Close(); break;
    default: break;
    }
}

void CLocationDialog::OnEnter(void* data, int32_t, intptr_t)
{
    static_cast<CLocationDialog*>(data)->Rename();
}

// --- The module ---

CLocationEditor::CLocationEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("LOCATION_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kLocationModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItem(kCommandGroupExtra, "Display/Hide location list", kLocationCommandList);
        g_CommandBar->AddItem(kCommandGroupExtra, nullptr, kCommandSeparatorRow);
        g_CommandBar->AddItem(kCommandGroupExtra, "Edit normal locations", kLocationCommandNormal);
        g_CommandBar->AddItem(kCommandGroupExtra, "Edit trap locations", kLocationCommandTraps);
        g_CommandBar->AddItem(kCommandGroupExtra, "Edit generation locations", kLocationCommandGeneration);
    }
    if (m_view)
        m_view->SetModeText("%s", "Location Editor");
    m_list = g_LocationLists[kLocationStory];
}

CLocationEditor::~CLocationEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kLocationModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    CloseWindow();
}

void CLocationEditor::SetList(CLocationList* list)
{
    m_list = list;
    // The dragged index and the open window both belong to the old list, so neither may outlive
    // the change.
    m_dragged = -1;
    CloseWindow();
}

void CLocationEditor::CloseWindow()
{
    if (!m_window)
        return;
    CLocationDialog* window = m_window;
    window->Close();
    if (g_PlateManager)
        g_PlateManager->Update(0);
    // WindowGone may have cleared this already; setting it here covers a window that is not
    // destroyed yet.
    m_window = nullptr;
}

void CLocationEditor::ToggleWindow()
{
    if (m_window) {
        CloseWindow();
        return;
    }
    if (!g_PlateManager)
        return;
    m_window = new CLocationDialog(m_list, m_view, this);
    OpenEditorWindow(m_window, kEditorWindowLocationList);
}

int CLocationEditor::OnCommand(int32_t id)
{
    if (id == kLocationCommandList) {
        ToggleWindow();
        return 0;
    }
    if (id >= kLocationCommandNormal && id <= kLocationCommandGeneration) {
        // The command ids run in the order of g_LocationLists: 16003 - 16002 = 1 picks the second
        // list.
        const int32_t type = id - kLocationCommandNormal;
        if (g_CommandBar)
            for (int32_t other = kLocationCommandNormal; other <= kLocationCommandGeneration; ++other)
                g_CommandBar->CheckItem(other, other == id);
        SetList(g_LocationLists[type]);
        return 0;
    }
    return CEditorModule::OnCommand(id);
}

bool CLocationEditor::OnKey(const EditorKeyRecord& key)
{
    // The base module has the first say, and key releases go no further than this.
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    if (key.key == ' ') {
        ToggleWindow();
    } else if (key.key == 'G') {
        m_snap = !m_snap;
        if (m_view)
            m_view->ShowMessage("%s", m_snap ? "snap to cell grid activated" : "snap to cell grid deactivated");
    }
    return true;
}

void CLocationEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    if (m_list)
        m_view->DrawLocations(*m_list, kMapViewWhite);
    ScreenPrintfAt(0, kLocationHintY, 0, "%s", "'G' toggle snap to cell grid");
    if (m_dragged >= 0 && m_list && m_dragged < m_list->Count()) {
        // This moves the stored pointer position itself. A snapped point snaps to itself, so
        // frames without mouse movement or scrolling leave it in place.
        if (m_snap)
            SnapLocationPoint(m_view->GetOriginX(), m_view->GetOriginY(), m_mouseX, m_mouseY);
        m_view->DrawLocation(*m_list, m_dragged, kLocationBlue);
        m_view->DrawSquare(m_mouseX, m_mouseY, kMapViewRed);
    }
}

void CLocationEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    if (!m_list || !m_view)
        return;
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    if (mouse.leftPressed) {
        m_dragged = -1;
        int32_t best = kLocationPickRadius;
        for (int32_t n = 0; n < m_list->Count(); ++n) {
            const TLocation& location = m_list->At(n);
            if (!location.named)
                continue;
            const int32_t d = ApproxDistance(location.x - ox, location.y - oy, mouse.x, mouse.y);
            // The strict test picks the nearest location closer than 10 and, on a tie, the one
            // with the lower index.
            if (d < best) {
                best = d;
                m_dragged = n;
            }
        }
    }
    if (mouse.leftReleased && m_dragged >= 0) {
        int32_t x = mouse.x;
        int32_t y = mouse.y;
        if (m_snap)
            SnapLocationPoint(ox, oy, x, y);
        // Adding the origin turns the view point back into map coordinates. A click without
        // movement also places the location at the pointer, or at its snapped point.
        m_list->SetPosition(m_dragged, ox + x, oy + y);
        SaveLocationList(m_list);
        m_dragged = -1;
    }
}

bool SaveLocationList(CLocationList* list)
{
    if (!list)
        return false;
    const std::string path = list->FilePath();
    if (list->Save()) {
        g_UnsavedChanges.FileWritten(path);
        return true;
    }
    ShowEditorMessage("Can't write %s: the locations are NOT saved. They stay in the editor; free the file and "
                      "change them again, or save when leaving.",
                      path.c_str());
    // The lambda keeps the bare list pointer for a later retry, so the list must live as long as
    // this entry.
    g_UnsavedChanges.FileFailed(path, [list] { return list->Save(); });
    return false;
}

CEditorModule* MakeLocationEditor(CEditorMapView* view)
{
    return new CLocationEditor(view);
}
