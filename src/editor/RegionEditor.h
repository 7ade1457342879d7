// Editor module 7: the world's regions, named polygons of seven types.
// Polygons are drawn with the mouse and named; regions are selected, moved,
// copied to another type and deleted; vertices inserted, deleted and moved;
// the region file of the type being edited saved and loaded; a picture of
// the world under a region captured; the dungeon shroud previewed; and the
// object types that may hold treasure marked.
#pragma once

#include "editor/EditorModule.h"
#include "world/EditorPolygon.h"

#include <cstdint>
#include <string>

class CInputWindow;
class CRegionListDialog;
class CRegionSet;

constexpr int32_t kRegionModuleCommand = 4005;

enum ERegionSubmode : int32_t {
    kRegionCreate = 0,
    kRegionMove = 1,
    kRegionSelect = 2,
    kRegionInsertVertex = 3,
    kRegionDeleteVertex = 4,
    kRegionMoveVertex = 5,
    kRegionCopy = 6,
    kRegionTreasureCandidates = 7,
};

// The region commands of the "Extra" group.
enum ERegionCommand : int32_t {
    kRegionCmdCreate = 9001,
    kRegionCmdMove = 9002,
    kRegionCmdSelect = 9003,
    kRegionCmdDelete = 9004,
    kRegionCmdInsertVertex = 9005,
    kRegionCmdDeleteVertex = 9006,
    kRegionCmdMoveVertex = 9007,
    kRegionCmdShowList = 9008,
    kRegionCmdSnap = 9009,
    kRegionCmdSave = 9010,
    kRegionCmdLoad = 9011,
    kRegionCmdSelectType = 9012,
    kRegionCmdCopyTo = 9017,
    kRegionCmdGenerateTreasures = 9018,
    kRegionCmdCandidates = 9019,
    kRegionCmdSaveCandidates = 9020,
    kRegionCmdLoadCandidates = 9021,
    kRegionCmdScreenshot = 9026,
    kRegionCmdShotHigh = 9027,
    kRegionCmdShotMedium = 9028,
    kRegionCmdShotLow = 9029,
    kRegionCmdFinish = 9036,
};

// One editable region type: its select and copy-to items, file and mode
// line.
struct TRegionTypeRow {
    int32_t type;
    int32_t selectItem;
    const char* selectText;
    int32_t copyItem;
    const char* copyText;
    const char* file;
    const char* modeLine;
};
// In the order of the command bar's sub-items.
extern const TRegionTypeRow kRegionTypeRows[7];
const TRegionTypeRow* FindRegionTypeRow(int32_t type);

// The world's set of the type, made empty when the world has none.
CRegionSet& EditorRegionSet(int32_t type);

// Click selection in a set: the next region after `current` whose point
// test holds the point on the map, then one from region 0, then the first
// region with a vertex nearer than 10; -1 when none.
int32_t PickRegionAt(const CRegionSet& set, int32_t current, int32_t x, int32_t y, int32_t map);

// The picture's file for a region name: "capture\" and the name with every
// character but letters, digits, '-' and '_' made '_', and ".png".
std::string RegionCaptureFile(const char* name);

class CRegionEditor : public CEditorModule {
public:
    explicit CRegionEditor(CEditorMapView* view);
    ~CRegionEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetSubmode(int32_t submode);
    void SelectRegionType(int32_t type);
    // The current type's file in the map manager's region folder; a file
    // that cannot be written is told and left as it was.
    void SaveRegions();
    void LoadRegions();
    void SelectRegionAt(int32_t x, int32_t y);
    void PickVertex(int32_t x, int32_t y);
    void PickEdge(int32_t x, int32_t y);
    void MoveRegion(int32_t dx, int32_t dy);
    void InsertVertex(int32_t i, int32_t x, int32_t y);
    void DeleteVertex(int32_t i);
    void MoveVertex(int32_t i, int32_t dx, int32_t dy);
    void CopySelectedRegion(int32_t targetType);
    void CaptureRegion(int32_t scale);
    // Opens or closes the region list window.
    void ToggleRegionList();
    void OpenRegionList();
    void CloseRegionList();
    // Names the region being drawn (the input window's answer).
    void NameNewRegion(const char* name);

    int32_t Submode() const { return m_submode; }
    int32_t Selected() const { return m_selected; }
    void SetSelected(int32_t n)
    {
        m_selected = n;
        m_vertex = -1;
    }
    int32_t SelectedVertex() const { return m_vertex; }
    void SetSelectedVertex(int32_t i) { m_vertex = i; }
    int32_t Type() const { return m_type; }
    CRegionSet& Set() const;
    bool Snap() const { return m_snap; }
    const CEditorPolygon& Polygon() const { return m_polygon; }
    CRegionListDialog* ListWindow() const { return m_listWindow; }
    CInputWindow* InputWindow() const { return m_inputWindow; }
    void ForgetListWindow() { m_listWindow = nullptr; }
    int32_t CurrentX() const { return m_currentX; }
    int32_t CurrentY() const { return m_currentY; }

private:
    static void OnNameInput(void* data, int32_t result, const char* text);
    void CloseInputWindow();
    void AddPolygonRegion();
    bool RefuseName(const char* name) const;

    CRegionListDialog* m_listWindow = nullptr;
    int32_t m_submode = kRegionSelect;
    CInputWindow* m_inputWindow = nullptr;
    CEditorPolygon m_polygon;
    int32_t m_selected = -1;
    int32_t m_vertex = -1;
    bool m_drawing = false;
    bool m_dragging = false;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_currentX = 0;
    int32_t m_currentY = 0;
    bool m_snap = false;
    int32_t m_touched = -1;
    int32_t m_type = 0;
};

CEditorModule* MakeRegionEditor(CEditorMapView* view);

// Whether a typed region name may go into a set of the type: treasure
// region names must be words the treasure info can take back.
bool RegionNameFits(int32_t type, const char* name);
