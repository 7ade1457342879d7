/*
 * Lists the map's objects of one kind and acts on the row the user picks. The constructor
 * assembles the window and then runs the scan for its kind, and Fill gives each row its index in
 * m_scan as the row's value. OnSelect keeps the value the list reports in m_selected, and
 * GotoEntry and EditEntry use it to find the object in the same scan. Rows and scan entries
 * therefore have to stay in step for as long as the window lives.
 */
#include "editor/ObjectLists.h"

#include "core/ReplacementFile.h"
#include "core/ShellState.h"
#include "editor/EditorMapView.h"
#include "editor/PropertyDialog.h"
#include "gui/BMScrollBarControl.h"
#include "plates/EditorListBox.h"
#include "plates/PlateManager.h"

#include <cstdio>

namespace {

constexpr char kObjectListScrollBar[] = "scroll_widget";
constexpr char kDoorChestHeading[] = "door/chest list\n---------------\n\n";
constexpr char kKeyHeading[] = "key list\n--------\n\n";

} // namespace

CObjLstWindow::CObjLstWindow(int32_t kind, TBMCallback callback, void* data)
    : m_callback(callback), m_data(data), m_list(new CEditorListBox)
{
    SetName(kObjectListLayout);
    m_list->SetName("object_list");
    m_list->SetCallback(OnSelect, this);
    RegisterWidget(kListObject, m_list);
    RegisterHandler(kGotoButton, OnGoto, this, 0);
    RegisterHandler(kEditButton, OnEdit, this, 0);
    Assemble("editpl.bmg", kObjectListLayout, kObjectListWidth, kObjectListHeight);
    if (!FormHolds(m_list))
        m_ownList.reset(m_list);
    // A list that the layout did not take is held by m_ownList, so m_list can be used from here on
    // in either case.
    m_list->SetScrollBar(Find<CBMScrollBarControl>(kObjectListScrollBar));
    switch (kind) {
    case kObjectListDoorsAndChests: ListDoorsAndChests(); break;
    case kObjectListKeys: ListKeys(); break;
    case kObjectListChildren: ListChildren(); break;
    case kObjectListLevers: ListLevers(); break;
    default: break;
    }
}

CObjLstWindow::~CObjLstWindow()
{
    // The callback runs while the form still exists; the window's address tells the receiver which
    // window is going.
    if (m_callback)
        m_callback(m_data, -1, reinterpret_cast<intptr_t>(this));
    DeleteInnerPlate();
}

void CObjLstWindow::Fill(CWorldObjectScan::TCollector collector, const char* exportFile, const char* heading)
{
    TReplacementFile file;
    // A file that cannot be opened costs only the export, and the rows are still listed. The
    // heading may be null when exportFile is, since it is read only while exporting.
    const bool exporting = exportFile && file.Open(exportFile);
    if (exporting)
        std::fputs(heading, file.File());
    m_scan.ForEach(collector);
    for (int32_t i = 0; i < m_scan.GetCount(); ++i) {
        const int32_t number = m_scan.GetEntries()[i].d;
        char text[48];
        // The door mark is a flag inside the number and is masked out for display: 5 with the mark
        // gives "door [5]", 5 without it "chest [5]".
        if (collector == CWorldObjectScan::CollectDoorsAndChests)
            std::snprintf(text, sizeof text, number & kScanDoorMark ? "door [%d]" : "chest [%d]",
                          number & ~kScanDoorMark);
        else if (collector == CWorldObjectScan::CollectKeys)
            std::snprintf(text, sizeof text, "key [%d]", number);
        else
            std::snprintf(text, sizeof text, "lever [%d]", number);
        m_list->AddItem(text, i);
        if (exporting)
            std::fprintf(file.File(), "%s\n", text);
    }
    if (exporting)
        file.Commit();
}

void CObjLstWindow::ListDoorsAndChests()
{
    Fill(CWorldObjectScan::CollectDoorsAndChests, kDoorChestExportFile, kDoorChestHeading);
}

void CObjLstWindow::ListKeys()
{
    Fill(CWorldObjectScan::CollectKeys, kKeyExportFile, kKeyHeading);
}

void CObjLstWindow::ListLevers()
{
    Fill(CWorldObjectScan::CollectLevers, nullptr, nullptr);
}

void CObjLstWindow::GotoEntry()
{
    if (m_selected < 0 || m_selected >= m_scan.GetCount() || !g_EditorMapView)
        return;
    const ScanEntry& entry = m_scan.GetEntries()[m_selected];
    // Half a screen is taken off because the origin is the view's corner: on an 800 by 600 screen
    // an object at 1000, 1000 gives the origin 600, 700.
    g_EditorMapView->SetOrigin(entry.a - g_ScreenWidth / 2, entry.b - g_ScreenHeight / 2);
}

void CObjLstWindow::EditEntry()
{
    if (m_selected < 0 || m_selected >= m_scan.GetCount())
        return;
    const ScanEntry& entry = m_scan.GetEntries()[m_selected];
    auto* dialog = new CPropertyDialog(entry.a, entry.b, entry.c, nullptr, nullptr);
    int32_t x = 0;
    int32_t y = 0;
    GetEditorWindowPos(kEditorWindowPersistKey, kPropertyDialogWindowId, 1, 0, &x, &y);
    // Without a plate manager there is nothing to hand the dialog to, so it is deleted here.
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, dialog, x, y, 0);
    else
        delete dialog;
}

void CObjLstWindow::OnSelect(void* data, int32_t value, const char*)
{
    static_cast<CObjLstWindow*>(data)->m_selected = value;
}

void CObjLstWindow::OnGoto(void* data, int32_t, intptr_t)
{
    static_cast<CObjLstWindow*>(data)->GotoEntry();
}

void CObjLstWindow::OnEdit(void* data, int32_t, intptr_t)
{
    static_cast<CObjLstWindow*>(data)->EditEntry();
}
