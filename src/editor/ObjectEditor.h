// The object editor: places, moves, copies and removes the world's objects
// as meta objects held in a drag info, hangs attachments on objects, pairs
// doors and chests with key objects, and deletes, raises or re-heights the
// objects inside a multi-selection polygon.
#pragma once

#include "editor/EditorModule.h"
#include "world/ObjectSemantics.h"

#include <cstdint>
#include <memory>

class CControlPlate;
class CObjectOverviewDialog;
class CObjectPalette;
class CDragInfo;
class CEditorPolygon;
class CInputWindow;
class CKeyList;
class CObjLstWindow;
class CPlate;
class CPropertyDialog;

// KeyByMode gives the plus, minus, Space and Page keys a meaning only in the create, attach,
// elevate-cells and special modes. A new mode that needs its own keys needs a case there.
enum ObjectEditMode : int32_t {
    kObjectModeNone = 0,
    kObjectModeRemove = 1,
    kObjectModeCreate = 2,
    kObjectModeAttach = 3,
    kObjectModeCreatePolygon = 4,
    kObjectModeInsertVertex = 5,
    kObjectModeDeleteVertex = 6,
    kObjectModeMoveVertex = 7,
    kObjectModeElevateCells = 8,
    kObjectModeSpecial = 9,
    kObjectModeDoorKey = 10,
};

// The values are offsets from kObjCmdPlaceNormal: OnCommand stores id - 6004, so 6007 gives 3,
// kPlaceFront. Keep this order in step with the Place rows of the command table.
enum PlacementSide : int32_t {
    kPlaceNormal = 0,
    kPlaceLeft = 1,
    kPlaceRight = 2,
    kPlaceFront = 3,
    kPlaceBack = 4,
    kPlaceTop = 5,
};

// The module's command ids.
enum : int32_t {
    // The menu table in ObjectEditorCommands.cpp spells these ids as plain numbers, so a change
    // here has to be made there too.
    kObjCmdThinSelector = 6001,
    kObjCmdOverviewSelector = 6002,
    kObjCmdThumbnailSelector = 6003,
    // The ids 6005 to 6008 have no names; OnCommand accepts the whole range from
    // kObjCmdPlaceNormal to kObjCmdPlaceTop.
    kObjCmdPlaceNormal = 6004,
    kObjCmdPlaceTop = 6009,
    kObjCmdFindObject = 6010,
    kObjCmdFindNext = 6011,
    kObjCmdFindEmpty = 6012,
    kObjCmdParentInput = 6013,
    kObjCmdSpecialHacks = 6014,
    kObjCmdFindCorrupt = 6015,
    kObjCmdMultiSelection = 6101,
    kObjCmdDeleteObjects = 6102,
    kObjCmdElevateToCellHeight = 6103,
    kObjCmdPolygon = 6104,
    kObjCmdPolygonCreate = 6105,
    kObjCmdPolygonRemove = 6106,
    kObjCmdInsertVertex = 6107,
    kObjCmdDeleteVertex = 6108,
    kObjCmdMoveVertex = 6109,
    kObjCmdElevateCells = 6110,
    kObjCmdChangeHeight = 6111,
    kObjCmdKeys = 6201,
    kObjCmdGenerateKeyList = 6202,
    kObjCmdDoorKeyPair = 6203,
    kObjCmdFindBook = 6301,
    kObjCmdFindLever = 6302,
    kObjCmdLists = 21001,
    // This id and the next two must stay consecutive, because the kind of list window is computed
    // from the distance to this one.
    kObjCmdDoorsAndChests = 21002,
    kObjCmdKeysList = 21003,
    kObjCmdChildren = 21004,
    kObjCmdCloseList = 21005,
    // Comes after the close command, outside the consecutive run, so OnCommand picks its list kind
    // by hand.
    kObjCmdLevers = 21006,
};

// The protection message of remove and create.
extern const char kStoryProtectionMessage[];
// The search's examined tiles per step.
constexpr int32_t kObjectSearchStep = 1024;

class CObjectEditor : public CEditorModule {
public:
    explicit CObjectEditor(CEditorMapView* view);
    // Defined out of line because the unique_ptr members hold types that are only declared here;
    // deleting them needs their full definitions.
    ~CObjectEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetMode(int32_t mode);
    void StartDrag(int32_t meta, bool withDefaults);
    void PickUp(CObjectInstance* instance, int32_t x, int32_t y, bool remove);
    void DropDrag();
    // Rewrites the instance's entry and external record, then reloads its
    // semantics from the record.
    static void WriteBackObject(CObjectInstance* instance);
    // Stores the height and writes the object back at once. The instance stays the same one,
    // unlike with MoveObjectBy.
    void SetObjectHeight(CObjectInstance* instance, int32_t height);
    // Works by deleting the object and creating it anew, so the caller must drop its instance
    // pointer afterwards.
    void MoveObjectBy(CObjectInstance* instance, int32_t dx, int32_t dy);
    // One step changes a cell's floorHeight by 1, which is 4 in the units SetCellHeight takes.
    void ElevateCells(int32_t step);
    // Examines at most kObjectSearchStep tiles per call and keeps its place in the members, so a
    // full search takes repeated calls.
    void StepObjectSearch();
    void FindEmptyBook();
    void FindEmptyLever();
    static void CopySemantics(const CObjectInstance* instance);
    static void PasteSemantics(CObjectInstance* instance);

    void CloseListWindow();
    void CloseInputWindow();
    void ClosePropertyWindow();

    // Window and input callbacks; data is the editor.
    static void OnWindowEvent(void* editor, int32_t value, intptr_t sender);
    // A value of -1 reports that the window is going; other values are ignored here.
    static void OnListWindowEvent(void* editor, int32_t value, intptr_t sender);
    // The three input callbacks share a protocol: result -1 means the window is going, and
    // otherwise a null text means there is no entry to act on.
    static void OnFindInput(void* editor, int32_t result, const char* text);
    static void OnParentInput(void* editor, int32_t result, const char* text);
    static void OnHeightInput(void* editor, int32_t result, const char* text);

    int32_t GetMode() const { return m_mode; }
    int32_t GetPlacementSide() const { return m_side; }
    const CDragInfo* GetDragInfo() const { return m_drag.get(); }
    CEditorPolygon* GetSelection() const { return m_selection.get(); }
    CKeyList* GetKeyList() const { return m_keyList.get(); }
    int32_t GetCurrentGroup() const { return m_group; }
    int32_t GetCurrentEntry() const { return m_entry; }
    int32_t GetAttachEntry() const { return m_attachEntry; }
    bool GetSnap() const { return m_snap; }
    bool GetSkipRelease() const { return m_skipRelease; }
    int32_t GetSearchType() const { return m_searchType; }
    int32_t GetSearchColumn() const { return m_searchColumn; }
    int32_t GetSearchRow() const { return m_searchRow; }
    bool IsSearching() const { return m_searching; }
    CPropertyDialog* GetPropertyWindow() const { return m_propertyWindow; }
    CPlate* GetPaletteWindow() const { return m_paletteWindow; }
    CObjectOverviewDialog* GetOverviewWindow() const { return m_overviewWindow; }
    CInputWindow* GetInputWindow() const { return m_inputWindow; }
    CObjLstWindow* GetListWindow() const { return m_listWindow; }
    void SetPicked(CObjectInstance* instance) { m_pickedObject = instance; }

    // The program-wide clipboard (null when empty) and the cube-intersection
    // flag.
    static const ObjectSemantics* Clipboard();
    static void ClearClipboard();
    static bool CubeIntersection();
    static void SetCubeIntersection(bool on);

private:
    void MouseRemove(const EditorMouseRecord& mouse);
    void MouseCreate(const EditorMouseRecord& mouse, int32_t wx, int32_t wy);
    void MouseAttach(const EditorMouseRecord& mouse);
    void MousePolygon(const EditorMouseRecord& mouse, int32_t wx, int32_t wy);
    void MouseDoorKey(const EditorMouseRecord& mouse);
    // Numbers a door or chest (k: its semantic) that has no number yet and
    // hands out a key carrying its number; byPress: a mouse press did it, and
    // its release places nothing.
    void PairDoorAndKey(CObjectInstance* picked, int32_t k, bool byPress);
    void KeyByMode(const EditorKeyRecord& key);
    // With entry true it steps inside the current group, otherwise it steps to another group.
    void StepGroup(int32_t step, bool entry);
    void StepAttachEntry(int32_t step);
    void DrawCreateMode();
    void DrawAttachMode();
    void DrawSelection();
    void OpenInput(void (*callback)(void*, int32_t, const char*), const char* prompt);
    void OpenPropertyWindow(CPropertyDialog* dialog);
    // Must leave m_keyList set, because the key list command calls Generate through it straight
    // afterwards.
    bool MakeKeyList();
    // True ends the caller's search: an object was found or a failure was reported. With book
    // false it looks for levers.
    bool FindEmptyRecord(bool book);
    void SelectionCommand(int32_t id);
    void OpenPaletteWindow(bool remembered);
    void OpenOverviewWindow(bool remembered);

    // Filled in by the creation of the palette window and cleared together with m_paletteWindow.
    CObjectPalette* m_palette = nullptr;
    int32_t m_mode = kObjectModeCreate;
    int32_t m_side = kPlaceNormal;
    // Non-null means the window is open. The destructor saves that as the flag that reopens it
    // next time; the same holds for the overview window.
    CPlate* m_paletteWindow = nullptr;
    CObjectOverviewDialog* m_overviewWindow = nullptr;
    CPropertyDialog* m_propertyWindow = nullptr;
    CObjLstWindow* m_listWindow = nullptr;
    // -1 means no group chosen yet; stepping forward from there lands on group 0.
    int32_t m_group = -1;
    int32_t m_entry = -1;
    std::unique_ptr<CDragInfo> m_drag;
    bool m_skipRelease = false;
    int32_t m_attachEntry = -1;
    bool m_snap = true;
    // The object type being looked for, as typed by the user.
    int32_t m_searchType = -1;
    // The next tile to examine, not the last one found. Column and row are both -1 before the
    // first search and after one has run off the end of the world, and Find Next then does
    // nothing.
    int32_t m_searchColumn = -1;
    int32_t m_searchRow = -1;
    bool m_searching = false;
    CInputWindow* m_inputWindow = nullptr;
    // Null when there is no multi selection; the commands that work on one must check first.
    std::unique_ptr<CEditorPolygon> m_selection;
    int32_t m_movingVertex = -1;
    std::unique_ptr<CKeyList> m_keyList;
};

CEditorModule* MakeObjectEditor(CEditorMapView* view);
