/*
 * Turns the object editor's menu commands, keys and typed answers into mode changes, object edits
 * and searches. A key goes to the base module first, then to the keys valid in every mode, and
 * last to those of the current mode. Edits of a single object act on m_pickedObject, and code that
 * deletes or bulk-changes objects clears that pointer afterwards. The object search advances in
 * slices from a stored tile, while the search for empty books and levers runs to its end in one
 * call. Window pointers are raw, so they are cleared when a window reports that it is going or
 * just before the editor closes it.
 */
#include "editor/ObjectEditor.h"

#include "editor/CommandBar.h"
#include "editor/DragInfo.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/KeyList.h"
#include "editor/LookupWindows.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/ObjectLists.h"
#include "editor/ObjectPalette.h"
#include "editor/PropertyDialog.h"
#include "editor/StateBar.h"
#include "editor/WorldObjectScan.h"
#include "core/ShellState.h"
#include "objects/BookContent.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "world/CellManager.h"
#include "world/EditorPolygon.h"
#include "world/ExternalObjectInfo.h"
#include "world/ObjectInstance.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kObjEdLayer = 14;
constexpr int32_t kObjEdInputX = 320;
constexpr int32_t kObjEdInputY = 200;
constexpr int32_t kObjEdListX = 50;
constexpr int32_t kObjEdListY = 50;
// The module's own menu item, checked for as long as the editor exists.
constexpr int32_t kObjEdModuleCommand = 4001;
// Given in SetCellHeight units, four to one floorHeight step, so 1020 corresponds to a floorHeight
// of 255.
constexpr int32_t kObjEdHighestCell = 1020;
constexpr int32_t kObjEdBookFunction = 10;
// External records beyond this many are not read in one piece.
constexpr int32_t kObjEdMaxExternal = 1 << 22;
constexpr char kBookBackupFile[] = "editor\\book_backup.bin";
constexpr char kMultiSelectionFirst[] = "Create a multi selection first!";

// Windows virtual-key codes. Letter keys need no entry, since their codes equal the uppercase
// ASCII letters used in OnKey.
enum : uint8_t {
    kVkSpace = 0x20,
    kVkPageUp = 0x21,
    kVkPageDown = 0x22,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
};

// The first column says where a row belongs: the module's menu group, or the id of another row
// whose submenu it joins. Submenus nest, as 6104 sits under 6101 and has rows of its own.
// Separators have no text, and the last row ends the table.
const TCommandTableRow kObjectEditorCommands[] = {
    {kCommandGroupExtra, "Thin Selector", 6001},
    {kCommandGroupExtra, "Overview Selector", 6002},
    {kCommandGroupExtra, "Thumbnail Selector", 6003},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Multi Selection ...", 6101},
    {kCommandGroupExtra, "Object Lists ...", 21001},
    {kCommandGroupExtra, "Create Object By Parent", 6013},
    {kCommandGroupExtra, "Door/Key Pair ...", 6201},
    {kCommandGroupExtra, "Editing Hacks", 6014},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Place Normal", 6004},
    {kCommandGroupExtra, "Place Left", 6005},
    {kCommandGroupExtra, "Place Right", 6006},
    {kCommandGroupExtra, "Place Front", 6007},
    {kCommandGroupExtra, "Place Back", 6008},
    {kCommandGroupExtra, "Place Top", 6009},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Find Object", 6010},
    {kCommandGroupExtra, "Find Next", 6011},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Find Empty ...", 6012},
    {kCommandGroupExtra, "Find Corrupt Meta Object", 6015},
    {6012, "Book", 6301},
    {6012, "Lever", 6302},
    {6201, "Generate keylist", 6202},
    {6201, "Create door/key pair", 6203},
    {6101, "Polygon ...", 6104},
    {6101, nullptr, kCommandSeparatorRow},
    {6101, "Elevate Cells", 6110},
    {6101, nullptr, kCommandSeparatorRow},
    {6101, "Delete Objects", 6102},
    {6101, nullptr, kCommandSeparatorRow},
    {6101, "Elevate To Cellheight", 6103},
    {6101, nullptr, kCommandSeparatorRow},
    {6101, "Change Height", 6111},
    {6104, "Create", 6105},
    {6104, "Remove", 6106},
    {6104, "Insert Vertex", 6107},
    {6104, "Delete Vertex", 6108},
    {6104, "Move Vertex", 6109},
    {21001, "Find Doors 'n Chests", 21002},
    {21001, "Find Keys", 21003},
    {21001, "Find Children", 21004},
    {21001, "Find Levers", 21006},
    {21001, nullptr, kCommandSeparatorRow},
    {21001, "Close List Window", 21005},
    {0, nullptr, kCommandTableEnd},
};

// Accepts null, so callers can pass a window member without testing whether the window is open.
void ObjEdClosePlate(CPlate* plate)
{
    if (!plate)
        return;
    plate->Close();
    if (g_PlateManager)
        g_PlateManager->Update(0);
}

// Handed to AskEditorQuestion by the S key. It ignores its arguments because the book content is
// global.
void ObjEdSaveBooks(void*, int32_t, intptr_t)
{
    if (!g_BookContent.Save(kBookBackupFile))
        ShowEditorMessage("Could not write %s", kBookBackupFile);
}

// A book counts as empty when its function parameter is 0 or negative; with a parameter of 3 it is
// passed over. HasSemantic is asked first, so an object without a function is not judged by its
// value.
bool ObjEdIsEmptyBook(const ObjectSemantics& semantics)
{
    return HasSemantic(semantics, kSemFunction) && GetObjectSemantic(semantics, kSemFunction) == kObjEdBookFunction &&
           GetObjectSemantic(semantics, kSemFunctionParameter) < 1;
}

// Only a lever semantic that is present with value 0 counts; an object with no lever semantic is
// not a lever at all.
bool ObjEdIsEmptyLever(const ObjectSemantics& semantics)
{
    return HasSemantic(semantics, kSemLever) && GetObjectSemantic(semantics, kSemLever) == 0;
}

} // namespace

CObjectEditor::CObjectEditor(CEditorMapView* view) : CEditorModule(view)
{
    // Has to come before the two tests below, which read the loaded flags.
    LoadEditorPersist();
    if (g_EditorPersist.paletteOpen == 1)
        OpenPaletteWindow(true);
    if (g_EditorPersist.overviewOpen == 1)
        OpenOverviewWindow(true);
    if (m_view)
        m_view->SelectProperties("OBJECT_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kObjEdModuleCommand, true);
        // Empties the shared group before filling it, so rows already there do not mix with this
        // module's.
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kObjectEditorCommands);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Object Editor");
}

// The open flags are taken from the window pointers before those are cleared, and saved once both
// are set. The property, input and list windows are not remembered, so they can close after the
// save.
CObjectEditor::~CObjectEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kObjEdModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    m_drag.reset();
    m_keyList.reset();
    m_selection.reset();
    g_EditorPersist.paletteOpen = m_paletteWindow ? 1 : 0;
    ObjEdClosePlate(m_paletteWindow);
    m_paletteWindow = nullptr;
    m_palette = nullptr;
    g_EditorPersist.overviewOpen = m_overviewWindow ? 1 : 0;
    ObjEdClosePlate(m_overviewWindow);
    m_overviewWindow = nullptr;
    // Must follow both flag assignments above, or the old state would be written.
    SaveEditorPersist();
    ClosePropertyWindow();
    CloseInputWindow();
    CloseListWindow();
}

// There are two routes: the constructor reopens a remembered window through OpenEditorWindow,
// while the menu command asks for a position and adds the plate itself. The caller makes sure no
// palette is open, as m_paletteWindow is overwritten.
void CObjectEditor::OpenPaletteWindow(bool remembered)
{
    CControlPlate* window = CObjectGroupWindow2(this, OnWindowEvent, this, &m_palette);
    m_paletteWindow = window;
    if (remembered) {
        OpenEditorWindow(window, kEditorWindowObjectPalette);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    GetEditorWindowPos(3, kEditorWindowObjectPalette, 1, 0, &x, &y);
    if (g_PlateManager)
        g_PlateManager->AddPlate(kObjEdLayer, window, x, y, 0);
}

// Takes the same two routes as the palette. An overview window that is still open would lose its
// pointer here, so OnCommand tests for one first.
void CObjectEditor::OpenOverviewWindow(bool remembered)
{
    m_overviewWindow = new CObjectOverviewDialog(this, OnWindowEvent, this);
    if (remembered) {
        OpenEditorWindow(m_overviewWindow, kEditorWindowObjectOverview);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    GetEditorWindowPos(3, kEditorWindowObjectOverview, 1, 0, &x, &y);
    if (g_PlateManager)
        g_PlateManager->AddPlate(kObjEdLayer, m_overviewWindow, x, y, 0);
}

// Clears the member before closing, so nothing that runs during the close can reach the dying
// window through the editor. The two functions below keep the same order.
void CObjectEditor::CloseListWindow()
{
    CPlate* window = m_listWindow;
    m_listWindow = nullptr;
    ObjEdClosePlate(window);
}

void CObjectEditor::CloseInputWindow()
{
    CPlate* window = m_inputWindow;
    m_inputWindow = nullptr;
    ObjEdClosePlate(window);
}

void CObjectEditor::ClosePropertyWindow()
{
    CPlate* window = m_propertyWindow;
    m_propertyWindow = nullptr;
    ObjEdClosePlate(window);
}

// The callback receives this editor as its data pointer. The prompt may be null, as it is for Find
// Object.
void CObjectEditor::OpenInput(void (*callback)(void*, int32_t, const char*), const char* prompt)
{
    // One input window at a time: a second one would outlive the module.
    CloseInputWindow();
    m_inputWindow = new CInputWindow(callback, this, prompt);
    if (g_PlateManager)
        g_PlateManager->AddPlate(kObjEdLayer, m_inputWindow, kObjEdInputX, kObjEdInputY, 0);
}

// Overwrites m_propertyWindow without closing what it held, so callers must first check that it is
// null.
void CObjectEditor::OpenPropertyWindow(CPropertyDialog* dialog)
{
    int32_t x = 0;
    int32_t y = 0;
    GetEditorWindowPos(3, 6, 1, 0, &x, &y);
    m_propertyWindow = dialog;
    if (g_PlateManager)
        g_PlateManager->AddPlate(kObjEdLayer, dialog, x, y, 0);
}

// Forgetting the pointer here keeps a later CloseListWindow from closing a window that has already
// gone.
void CObjectEditor::OnListWindowEvent(void* editor, int32_t value, intptr_t)
{
    if (value == -1)
        static_cast<CObjectEditor*>(editor)->m_listWindow = nullptr;
}

// An answer only sets up the search; StepObjectSearch does the looking. The window pointer is
// cleared on -1 and not on the answer itself.
void CObjectEditor::OnFindInput(void* editor, int32_t result, const char* text)
{
    CObjectEditor* self = static_cast<CObjectEditor*>(editor);
    if (result == -1) {
        self->m_inputWindow = nullptr;
        return;
    }
    if (!text) {
        self->m_searchType = -1;
        return;
    }
    // atol turns text that is not a number into 0, so such an entry searches for type 0.
    self->m_searchType = int32_t(std::atol(text));
    // A new search starts at the first tile, wherever the previous one stopped.
    self->m_searchColumn = 0;
    self->m_searchRow = 0;
    self->m_searching = true;
}

// Translates an object type into the index of a meta object built from it, then starts dragging
// that one.
void CObjectEditor::OnParentInput(void* editor, int32_t result, const char* text)
{
    CObjectEditor* self = static_cast<CObjectEditor*>(editor);
    if (result == -1) {
        self->m_inputWindow = nullptr;
        return;
    }
    if (!text || !g_MetaObjectList)
        return;
    const int32_t type = int32_t(std::atol(text));
    const int32_t meta = g_MetaObjectList->FindByType(type);
    if (meta == -1) {
        // Say what may be typed.
        const int32_t types = g_ObjectManager ? g_ObjectManager->ParentCount() : 0;
        // Two different mistakes get two messages. With 300 types, entering 300 is out of range,
        // while 299 is a real type that merely has no meta object.
        if (type < 0 || type >= types)
            ShowEditorMessage("Object index out of range!\n\nThe object types are 0 to %d.", types - 1);
        else
            ShowEditorMessage("Object index out of range!\n\nNo meta object of editor\\editor.dat is built of "
                              "object type %d.",
                              type);
        return;
    }
    // Create mode comes before the drag because it is the mode in which Space drops what is being
    // dragged.
    self->SetMode(kObjectModeCreate);
    self->StartDrag(meta, false);
}

void CObjectEditor::OnHeightInput(void* editor, int32_t result, const char* text)
{
    CObjectEditor* self = static_cast<CObjectEditor*>(editor);
    if (result == -1) {
        self->m_inputWindow = nullptr;
        return;
    }
    if (!text)
        return;
    // The polygon is tested again because it can be removed by a menu command between opening the
    // window and answering it.
    if (!self->m_selection) {
        ShowEditorMessage("%s", "Error: Multi selection lost!");
        return;
    }
    CWorldObjectScan scan;
    // atol keeps a minus sign, so entering -20 passes an adjustment of -20.
    scan.ChangeHeightInPolygon(*self->m_selection, int32_t(std::atol(text)));
    // The scan works on the world's objects directly, so the picked pointer is not trusted to
    // survive it.
    self->m_pickedObject = nullptr;
}

// Shared by the three commands that need a polygon. The height change only opens the input window
// here and finishes in OnHeightInput, since it needs a number first. An id that is not tested for
// ends up in the elevate branch, so a new command needs its own test.
void CObjectEditor::SelectionCommand(int32_t id)
{
    if (!m_selection) {
        ShowEditorMessage("%s", kMultiSelectionFirst);
        return;
    }
    if (id == kObjCmdChangeHeight) {
        OpenInput(OnHeightInput, "Height adjustment");
        return;
    }
    CWorldObjectScan scan;
    if (id == kObjCmdDeleteObjects)
        scan.DeleteInPolygon(*m_selection);
    else
        scan.ElevateToCellHeight(*m_selection);
    m_pickedObject = nullptr;
}

int CObjectEditor::OnCommand(int32_t id)
{
    CEditorModule::OnCommand(id);
    switch (id) {
    case kObjCmdThinSelector:
        if (!m_paletteWindow)
            OpenPaletteWindow(false);
        break;
    case kObjCmdOverviewSelector:
        if (!m_overviewWindow)
            OpenOverviewWindow(false);
        break;
    case kObjCmdFindObject:
        m_searchType = -1;
        OpenInput(OnFindInput, nullptr);
        break;
    case kObjCmdFindNext:
        // Continues from the stored tile, which is already one past the last hit: a hit at column
        // 10, row 4 leaves column 11, row 4. A finished search has set both to -1, and a running
        // one is left alone.
        if (m_searchColumn != -1 && m_searchRow != -1 && !m_searching)
            m_searching = true;
        break;
    case kObjCmdParentInput: OpenInput(OnParentInput, "Please specify parent index"); break;
    case kObjCmdSpecialHacks: SetMode(kObjectModeSpecial); break;
    case kObjCmdFindCorrupt: ShowEditorMessage("%s", "Don't use it yet - it's not ready!"); break;
    case kObjCmdDeleteObjects:
    case kObjCmdElevateToCellHeight:
    case kObjCmdChangeHeight: SelectionCommand(id); break;
    case kObjCmdPolygonCreate: SetMode(kObjectModeCreatePolygon); break;
    case kObjCmdPolygonRemove: m_selection.reset(); break;
    case kObjCmdInsertVertex: SetMode(kObjectModeInsertVertex); break;
    case kObjCmdDeleteVertex: SetMode(kObjectModeDeleteVertex); break;
    case kObjCmdMoveVertex: SetMode(kObjectModeMoveVertex); break;
    case kObjCmdElevateCells: SetMode(kObjectModeElevateCells); break;
    case kObjCmdGenerateKeyList:
        // Must precede the next line, which goes through m_keyList.
        MakeKeyList();
        m_keyList->Generate();
        break;
    case kObjCmdDoorKeyPair:
        MakeKeyList();
        // Door and key mode is entered only if the meta object list defines some keys; otherwise
        // the mode stays as it was.
        if (g_MetaObjectList && !g_MetaObjectList->GetKeyList().empty())
            SetMode(kObjectModeDoorKey);
        else
            ShowEditorMessage("%s", "No can do! Please define the keys in editor.dat");
        break;
    case kObjCmdFindBook: FindEmptyBook(); break;
    case kObjCmdFindLever: FindEmptyLever(); break;
    case kObjCmdDoorsAndChests:
    case kObjCmdKeysList:
    case kObjCmdChildren:
    case kObjCmdLevers: {
        // Only one list window exists at a time, as there is one member to hold it.
        CloseListWindow();
        // 21002, 21003 and 21004 give kinds 1, 2 and 3. Levers are 21006, for which the formula
        // would give 5, so kind 4 is set by hand.
        const int32_t kind = id == kObjCmdLevers ? 4 : id - kObjCmdDoorsAndChests + 1;
        m_listWindow = new CObjLstWindow(kind, OnListWindowEvent, this);
        if (g_PlateManager)
            g_PlateManager->AddPlate(kObjEdLayer, m_listWindow, kObjEdListX, kObjEdListY, 0);
        break;
    }
    case kObjCmdCloseList: CloseListWindow(); break;
    default:
        // Covers the six Place commands: 6004 gives side 0 and 6009 gives 5. An id outside the
        // range falls through unused.
        if (id >= kObjCmdPlaceNormal && id <= kObjCmdPlaceTop)
            m_side = id - kObjCmdPlaceNormal;
        break;
    }
    return 0;
}

// ---- Keys ---------------------------------------------------------------------------------

bool CObjectEditor::OnKey(const EditorKeyRecord& key)
{
    // Key releases end here as well, so everything below acts on presses only.
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    // Read before any SetMode call below, so K pairs the object that was picked when the key went
    // down.
    CObjectInstance* picked = m_pickedObject;
    switch (key.key) {
    case 'A': SetMode(kObjectModeAttach); break;
    case 'B': FindEmptyBook(); break;
    case 'C':
        // With Ctrl held this is a copy, and it does nothing when no object is picked; it does not
        // fall back to create mode.
        if (!key.ctrl)
            SetMode(kObjectModeCreate);
        else if (picked)
            CopySemantics(picked);
        break;
    case 'F': OnCommand(kObjCmdFindNext); break;
    case 'I':
        if (picked) {
            // Changing the semantics alters the instance alone, so the write-back must follow to
            // update its entry and external record. O below is the reverse and removes the
            // semantic.
            SetObjectSemantic(picked->semantics, kSemInside, 0);
            WriteBackObject(picked);
        }
        break;
    case 'K':
        // On a door or chest K pairs it with a key at once.
        SetMode(kObjectModeDoorKey);
        // Pairs only with nothing being dragged. Door is tested before chest, so an object with
        // both semantics is numbered as a door. The false tells PairDoorAndKey that no mouse
        // release will follow.
        if (picked && !m_drag && HasSemantic(picked->semantics, kSemDoor))
            PairDoorAndKey(picked, kSemDoor, false);
        else if (picked && !m_drag && HasSemantic(picked->semantics, kSemChest))
            PairDoorAndKey(picked, kSemChest, false);
        break;
    case 'L': g_BookContent.Load(kBooksDataFile); break;
    case 'O':
        if (picked) {
            RemoveObjectSemantic(picked->semantics, kSemInside);
            WriteBackObject(picked);
        }
        break;
    case 'P':
        if (!m_propertyWindow)
            OpenPropertyWindow(new CPropertyDialog(picked, OnWindowEvent, this, false));
        break;
    case 'R': SetMode(kObjectModeRemove); break;
    case 'S':
        AskEditorQuestion("Sure you want to write the books and their backup?", ObjEdSaveBooks, nullptr, nullptr,
                          nullptr);
        break;
    case 'T': SetCubeIntersection(!CubeIntersection()); break;
    case 'V':
        if (key.ctrl && picked)
            PasteSemantics(picked);
        break;
    default: break;
    }
    // Runs after the switch even if a case above took the key, and sees the mode that case may
    // have set. A letter used above should therefore not get a second meaning in KeyByMode, or
    // both would run.
    KeyByMode(key);
    return true;
}

void CObjectEditor::KeyByMode(const EditorKeyRecord& key)
{
    CObjectInstance* picked = m_pickedObject;
    switch (m_mode) {
    case kObjectModeCreate:
        if (key.key == kVkSpace) {
            // Space alternates: it drops the current drag, or with empty hands starts one from the
            // chosen group entry.
            if (m_drag)
                DropDrag();
            else if (NatureGroups)
                StartDrag(NatureGroups->GetEntryValue(m_group, m_entry), false);
        } else if (key.key == kVkPageUp && picked) {
            SetObjectHeight(picked, picked->height + (key.ctrl ? 10 : 1));
        } else if (key.key == kVkPageDown && picked && picked->height > 0) {
            // Keeps the height from going below 0. With Ctrl, 12 drops by 10 to 2, but 7 drops
            // only by 1 to 6, because a full step would pass the floor.
            SetObjectHeight(picked, picked->height - (key.ctrl && picked->height >= 10 ? 10 : 1));
        } else if (key.key == 'G') {
            m_snap = !m_snap;
        } else if (key.key == kVkAdd || key.key == kVkSubtract) {
            // Ctrl steps through the entries of the current group; without it the group itself
            // changes.
            StepGroup(key.key == kVkAdd ? 1 : -1, key.ctrl != 0);
        }
        break;
    case kObjectModeAttach:
        if (key.key == kVkAdd || key.key == kVkSubtract)
            StepAttachEntry(key.key == kVkAdd ? 1 : -1);
        break;
    case kObjectModeElevateCells:
        if (key.key == kVkAdd || key.key == kVkSubtract)
            ElevateCells(key.key == kVkAdd ? 1 : -1);
        break;
    case kObjectModeSpecial:
        if ((key.key == kVkPageUp || key.key == kVkPageDown) && picked) {
            // Page Up moves the object towards smaller y and Page Down towards larger y, 64 units
            // at a time.
            MoveObjectBy(picked, 0, key.key == kVkPageUp ? -64 : 64);
            // The move has deleted the instance this pointed to, so it must not be used again.
            m_pickedObject = nullptr;
        }
        break;
    default: break;
    }
}

// Both levels wrap around, and the result is offered as a new drag if nothing is being dragged.
void CObjectEditor::StepGroup(int32_t step, bool entry)
{
    if (!NatureGroups || NatureGroups->GetCount() <= 0)
        return;
    const int32_t groups = NatureGroups->GetCount();
    if (!entry) {
        // With 5 groups, stepping forward from 4 gives 0 and back from 0 gives 4. The starting
        // value -1 goes to 0 forwards and to 4 backwards.
        m_group = step > 0 ? (m_group + 1 >= groups ? 0 : m_group + 1) : (m_group - 1 < 0 ? groups - 1 : m_group - 1);
        // An entry index means nothing in another group, so it restarts at the first entry, or at
        // -1 if the group is empty.
        m_entry = NatureGroups->GetEntryCount(m_group) > 0 ? 0 : -1;
    } else if (m_group != -1) {
        const int32_t entries = NatureGroups->GetEntryCount(m_group);
        if (entries > 0)
            m_entry = step > 0 ? (m_entry + 1 >= entries ? 0 : m_entry + 1)
                               : (m_entry - 1 < 0 ? entries - 1 : m_entry - 1);
    }
    // A drag already in hand is left as it is; only the stored group and entry move on.
    if (!m_drag)
        StartDrag(NatureGroups->GetEntryValue(m_group, m_entry), false);
}

void CObjectEditor::StepAttachEntry(int32_t step)
{
    if (!TorchList || TorchList->GetCount() <= 0)
        return;
    const int32_t count = TorchList->GetCount();
    // With no object picked, every entry is reachable and the index wraps. With one picked,
    // TorchList is given the object and chooses the neighbouring entry itself.
    if (!m_pickedObject)
        m_attachEntry = step > 0 ? (m_attachEntry + 1 >= count ? 0 : m_attachEntry + 1)
                                 : (m_attachEntry - 1 < 0 ? count - 1 : m_attachEntry - 1);
    else
        m_attachEntry = step > 0 ? TorchList->NextFor(m_pickedObject, m_attachEntry)
                                 : TorchList->PreviousFor(m_pickedObject, m_attachEntry);
}

// ---- Object operations ----------------------------------------------------------------------

void CObjectEditor::SetObjectHeight(CObjectInstance* instance, int32_t height)
{
    // Stored in 16 bits and not clamped here; keeping the value in range is up to the caller, as
    // the Page Down test does for 0.
    instance->height = int16_t(height);
    WriteBackObject(instance);
}

void CObjectEditor::MoveObjectBy(CObjectInstance* instance, int32_t dx, int32_t dy)
{
    if (!instance || !g_World || !g_ObjectManager)
        return;
    // Instance positions are relative to the view origin, while the object manager is given world
    // positions: origin 1000 and x 200 make 1200.
    const int32_t x = g_World->ViewOriginX() + instance->x;
    const int32_t y = g_World->ViewOriginY() + instance->y;
    const int32_t h = instance->height;
    // Everything needed later is copied out first, because the instance is gone once DeleteObject
    // has run.
    const ObjectSemantics semantics = instance->semantics;
    const int32_t type = instance->parent;
    g_ObjectManager->DeleteObject(x, y, instance->tileSlot);
    // The height is subtracted from y and also passed on its own: y 500, dy 64 and height 20 give
    // 544. DeleteObject above takes y without that correction.
    g_ObjectManager->CreateObject(type, x + dx, y + dy - h, h, semantics.mask, semantics.values, false);
}

void CObjectEditor::ElevateCells(int32_t step)
{
    if (!m_selection) {
        ShowEditorMessage("%s", "Please create a multi selection polygon first");
        return;
    }
    CCellManager* cells = g_World ? g_World->Managers().cells : nullptr;
    if (!cells)
        return;
    CEditorPolygon& polygon = *m_selection;
    // The bounds read by the loops below are only current after this call.
    polygon.UpdateBounds();
    // A cell at column c and row r lies at x = (c - r) * 32, y = r * 32, so its column is found
    // again as (x + y) / 32. Cell (12, 5) is at x 224, y 160, and (224 + 160) / 32 is 12. The
    // column limits therefore add y to x.
    for (int32_t r = polygon.GetMinY() / 32; r <= polygon.GetMaxY() / 32; ++r)
        for (int32_t c = (polygon.GetMinX() + polygon.GetMinY()) / 32;
             c <= (polygon.GetMaxX() + polygon.GetMaxY()) / 32; ++c) {
            // The loops span a slanted block larger than the polygon and can reach outside the
            // world, so each cell is checked for validity and then for its own point lying inside.
            if (!ValidCell(c, r) || !polygon.Contains((c - r) * 32, r * 32))
                continue;
            // floorHeight counts in fours. A cell at 3 raised one step becomes 16; one at 255
            // would become 1024 and is held at 1020; one at 0 cannot go lower.
            const int32_t h = std::clamp(4 * cells->CellAt(c, r).floorHeight + 4 * step, 0, kObjEdHighestCell);
            cells->SetCellHeight(c, r, h);
        }
}

// ---- Searches -------------------------------------------------------------------------------

void CObjectEditor::StepObjectSearch()
{
    if (!g_World)
        return;
    // The position is widened to 64 bits before the multiplication by 100. At tile 131072 the
    // message shows 25. The percent sign is passed as a character so that it is not read as part
    // of the format.
    if (m_view)
        m_view->ShowMessage("object search %d %c finished",
                            int32_t((int64_t(m_searchRow) * kWorldColumns + m_searchColumn) * 100 / 524288), '%');
    // Stops at the step limit or as soon as a hit or the end of the world clears m_searching.
    for (int32_t n = 0; n < kObjectSearchStep && m_searching; ++n) {
        // One match is enough for a tile, so several objects of the type on the same tile count as
        // a single hit.
        if (g_World->FindSlotOfParent(m_searchColumn, m_searchRow, m_searchType) != -1) {
            m_searching = false;
            if (m_view)
                m_view->SetOrigin(m_searchColumn * kTileUnits - g_ScreenWidth / 2,
                                  m_searchRow * kTileUnits - g_ScreenHeight / 2);
        }
        // Also runs after a hit, which moves the stored position past it. Without this, Find Next
        // would stop at the same tile again.
        if (++m_searchColumn >= kWorldColumns) {
            m_searchColumn = 0;
            if (++m_searchRow >= kWorldRows) {
                // -1 marks the search as used up, so Find Next cannot restart it without a new
                // number.
                m_searchColumn = -1;
                m_searchRow = -1;
                m_searching = false;
                if (m_view)
                    m_view->ShowMessage("%s", "object search finished");
            }
        }
    }
}

// Reads all external records in one go and shows the first empty book or lever among them. It goes
// from the record to a slot in its tile and from there to the instance, and a break in that chain
// is reported and ends the search.
bool CObjectEditor::FindEmptyRecord(bool book)
{
    if (!g_ObjectManager || !g_World)
        return false;
    const int32_t n = g_ObjectManager->GetExternalCount();
    // No records at all is a normal case and stays silent; a negative or excessive count gets a
    // message.
    if (n <= 0 || n > kObjEdMaxExternal) {
        if (n != 0)
            ShowEditorMessage("%s", "Failed to allocate memory for external object infos");
        return false;
    }
    std::vector<ExternalObjectInfo> records(static_cast<size_t>(n));
    // Reading starts at 0, so the position in the vector is also the record's number, which
    // FindSlotOfExternal needs below.
    if (!g_ObjectManager->ReadExternalRecords(0, n, records.data())) {
        ShowEditorMessage("%s", "Failed to read external object infos");
        return true;
    }
    for (int32_t i = 0; i < n; ++i) {
        const ExternalObjectInfo& record = records[size_t(i)];
        // A free record's mask is all ones: no object.
        if (record.parent == kFreeParent || record.semantics.mask == -1)
            continue;
        if (book ? !ObjEdIsEmptyBook(record.semantics) : !ObjEdIsEmptyLever(record.semantics))
            continue;
        // The view moves before the object is looked up, so the place is on screen even if the
        // lookup then fails.
        if (m_view)
            m_view->SetOrigin(record.x - g_ScreenWidth / 2, record.y - g_ScreenHeight / 2);
        const int32_t slot = g_World->FindSlotOfExternal(record.x, record.y, i);
        if (slot == -1) {
            ShowEditorMessage("%s", "Could not find object back in tile");
            return true;
        }
        CObjectInstance* instance = g_ObjectManager->FindObject(record.x, record.y, slot);
        if (!instance) {
            ShowEditorMessage("%s", "Could not get the object");
            return true;
        }
        if (!m_propertyWindow)
            OpenPropertyWindow(new CPropertyDialog(instance, OnWindowEvent, this, false));
        return true;
    }
    return false;
}

void CObjectEditor::FindEmptyBook()
{
    // Closed first because a found book is shown only when no property window is open.
    ClosePropertyWindow();
    if (FindEmptyRecord(true))
        return;
    // Books inside inventories are tried only after the world's own records gave nothing. Without
    // a manager the loop is skipped and the closing message appears.
    TInventoryManager* manager = g_InventoryManagers[1];
    for (int32_t n = 0; manager && n < manager->GetCount(); ++n) {
        TInventory* inventory = manager->GetInventory(n);
        if (!inventory)
            continue;
        for (int32_t e = 0; e < inventory->EntryCount(); ++e) {
            if (!ObjEdIsEmptyBook(inventory->Item(e).semantics))
                continue;
            if (m_propertyWindow) {
                // The inventory has to be released exactly once. With no dialog to take it over,
                // that falls to this function.
                ReleaseInventory(inventory, false);
            } else {
                // The dialog releases the inventory when it goes.
                OpenPropertyWindow(new CPropertyDialog(inventory, &inventory->Item(e), OnWindowEvent, this));
            }
            return;
        }
        // Nothing empty in this inventory, so it is given back before the next one is fetched.
        ReleaseInventory(inventory, false);
    }
    ShowEditorMessage("%s", "No empty books found!\n\nJob done - let's release the game!");
}

// Searches the external records only; unlike books, levers are not looked for in inventories.
void CObjectEditor::FindEmptyLever()
{
    ClosePropertyWindow();
    if (!FindEmptyRecord(false))
        ShowEditorMessage("%s", "No empty levers found!\n\nJob done - let's release the game!");
}
