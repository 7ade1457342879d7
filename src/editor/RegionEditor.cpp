/*
 * Edits polygon regions on the map, one set per region type, through menu commands, keys and the
 * mouse. OnCommand chooses the type and the submode; OnMouse turns the cursor into world
 * coordinates and lets that submode draw, pick or drag; OnFrame paints the set and a preview of
 * the running edit. m_type decides which global set Set() returns, and m_selected and m_vertex are
 * indices into it, so they are reset when the type changes or the set is read again. Drags change
 * the set only on release.
 */
#include "editor/RegionEditor.h"

#include "core/ReplacementFile.h"
#include "core/ShellState.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorShell.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/MapViewLayers.h"
#include "editor/NpcList.h"
#include "editor/RegionListDialog.h"
#include "editor/StateBar.h"
#include "editor/TreasureInfo.h"
#include "editor/WorldCapture.h"
#include "graphics/ShroudPreview.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "world/MapManager.h"
#include "world/ObjectInstance.h"
#include "world/RegionSet.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// One row per region type supplies its select and copy sub-items, its file name and the message
// shown on switching to it. The kRegionStory row must stay first, because the constructor checks
// row 0 in the menu while setting that type.
const TRegionTypeRow kRegionTypeRows[7] = {
    {kRegionStory, 9013, "Normal Regions", 9022, "Normal regions", "region.000", "editing normal regions"},
    {kRegionMusic, 9014, "Music Regions", 9023, "Music regions", "region.001", "editing music regions"},
    {kRegionMonster, 9015, "Monster Regions", 9024, "Monster regions", "region.002", "editing monster regions"},
    {kRegionTreasure, 9016, "Treasure Regions", 9025, "Treasure regions", "region.003", "editing treasure regions"},
    {kRegionReverb, 9030, "Reverb Regions", 9031, "Reverb regions", "region.004", "editing reverb regions"},
    {kRegionDungeon, 9033, "Dungeon Regions", 9032, "Dungeon regions", "region.005", "editing dungeon regions"},
    {kRegionTraps, 9035, "Trap Reginos", 9034, "Trap regions", "region.006", "editing trap regions"},
};

namespace {

constexpr int32_t kRegionRed = 0xF800;
constexpr int32_t kRegionWhite = 0xFFFF;
constexpr int32_t kRegionPickRadius = 10;
constexpr int32_t kRegionEdgeRadius = 9;
constexpr int32_t kRegionVertexStart = 100;
constexpr int32_t kRegionTile = 64;
constexpr int32_t kRegionInputX = 320;
constexpr int32_t kRegionInputY = 200;
constexpr size_t kRegionCaptureNameLimit = 64;

constexpr TCommandTableRow kRegionSeparator = {kCommandGroupExtra, nullptr, kCommandSeparatorRow};

// The command items: the main group, then the type, copy and picture
// sub-items.
std::vector<TCommandTableRow> RegionCommandTable()
{
    // A sub-item names its parent's command as its group, which ties the type, copy and picture
    // choices to their main items. The table is handed over as a bare pointer without a count, so
    // the kCommandTableEnd row has to come last.
    std::vector<TCommandTableRow> rows = {
        {kCommandGroupExtra, "Create Region", kRegionCmdCreate},
        {kCommandGroupExtra, "Finish Region", kRegionCmdFinish},
        {kCommandGroupExtra, "Move Region", kRegionCmdMove},
        {kCommandGroupExtra, "Select Region", kRegionCmdSelect},
        {kCommandGroupExtra, "Delete Region", kRegionCmdDelete},
        {kCommandGroupExtra, "Copy Region To...", kRegionCmdCopyTo},
        kRegionSeparator,
        {kCommandGroupExtra, "Insert Vertex", kRegionCmdInsertVertex},
        {kCommandGroupExtra, "Delete Vertex", kRegionCmdDeleteVertex},
        {kCommandGroupExtra, "Move Vertex", kRegionCmdMoveVertex},
        kRegionSeparator,
        {kCommandGroupExtra, "Snap To Tilegrid", kRegionCmdSnap},
        {kCommandGroupExtra, "Region Screenshot ...", kRegionCmdScreenshot},
        {kCommandGroupExtra, "Show RegionList", kRegionCmdShowList},
        {kCommandGroupExtra, "Select Region Type...", kRegionCmdSelectType},
        kRegionSeparator,
        {kCommandGroupExtra, "Generate Treasures", kRegionCmdGenerateTreasures},
        {kCommandGroupExtra, "Define Tresure Candidates", kRegionCmdCandidates},
        {kCommandGroupExtra, "Save Candidates", kRegionCmdSaveCandidates},
        {kCommandGroupExtra, "Load Candidates", kRegionCmdLoadCandidates},
        kRegionSeparator,
        {kCommandGroupExtra, "Save Regions", kRegionCmdSave},
        {kCommandGroupExtra, "Load Regions", kRegionCmdLoad},
    };
    for (const TRegionTypeRow& row : kRegionTypeRows)
        rows.push_back({kRegionCmdSelectType, row.selectText, row.selectItem});
    for (const TRegionTypeRow& row : kRegionTypeRows)
        rows.push_back({kRegionCmdCopyTo, row.copyText, row.copyItem});
    rows.push_back({kRegionCmdScreenshot, "Low quality (4 ppt)", kRegionCmdShotLow});
    rows.push_back({kRegionCmdScreenshot, "Medium quality (16 ppt)", kRegionCmdShotMedium});
    rows.push_back({kRegionCmdScreenshot, "High quality (64 ppt)", kRegionCmdShotHigh});
    rows.push_back({0, nullptr, kCommandTableEnd});
    return rows;
}

// The nearest multiple of 64.
int32_t SnapToTile(int32_t v)
{
    // Adding half a tile before the integer division rounds instead of cutting: 95 gives 127 / 64
    // = 1 and so 64, while 96 gives 128 / 64 = 2 and so 128.
    return (v + kRegionTile / 2) / kRegionTile * kRegionTile;
}

int32_t CurrentRegionMap()
{
    return g_MapManager.GetCurrentMap();
}

} // namespace

const TRegionTypeRow* FindRegionTypeRow(int32_t type)
{
    for (const TRegionTypeRow& row : kRegionTypeRows)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Creates the set on first use and keeps it in g_RegionSets, so later calls return the same
// object. The type is used directly as the array index and must be a valid region type.
CRegionSet& EditorRegionSet(int32_t type)
{
    if (!g_RegionSets[type])
        g_RegionSets[type] = new CRegionSet(type);
    return *g_RegionSets[type];
}

// Searches from the region after the current one and then again from 0, so repeated clicks on
// overlapping regions walk through them: with 1 and 4 under the cursor, current 1 gives 4 and
// current 4 gives 1. A lone region is found again by the second pass. With no region under the
// point, a corner nearer than 10 units still picks its region; -1 means no hit.
int32_t PickRegionAt(const CRegionSet& set, int32_t current, int32_t x, int32_t y, int32_t map)
{
    for (int32_t n = std::max(current + 1, 0); n < set.Count(); ++n)
        if (set.Contains(n, x, y, map))
            return n;
    for (int32_t n = 0; n < set.Count(); ++n)
        if (set.Contains(n, x, y, map))
            return n;
    for (int32_t n = 0; n < set.Count(); ++n) {
        if (set.At(n).deleted)
            continue;
        for (const TRingPoint& point : set.At(n).points)
            if (ApproxDistance(int32_t(point.x), int32_t(point.y), x, y) < kRegionPickRadius)
                return n;
    }
    return -1;
}

// Builds the picture's path from a region name. Characters other than ASCII letters, digits, '-'
// and '_' become '_', so a name can't add folders or an extension of its own: "Old Mill/2" gives
// "capture\Old_Mill_2.png". At most 64 characters are taken, and a null or empty name becomes
// "region".
std::string RegionCaptureFile(const char* name)
{
    std::string safe;
    for (const char* c = name ? name : ""; *c && safe.size() < kRegionCaptureNameLimit; ++c) {
        const char ch = *c;
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '_';
        safe += plain ? ch : '_';
    }
    if (safe.empty())
        safe = "region";
    return "capture\\" + safe + ".png";
}

bool RegionNameFits(int32_t type, const char* name)
{
    return type != kRegionTreasure || TreasureWordFits(name ? name : "");
}

CEditorModule* MakeRegionEditor(CEditorMapView* view)
{
    return new CRegionEditor(view);
}

CRegionEditor::CRegionEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("REGION_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kRegionModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        const std::vector<TCommandTableRow> table = RegionCommandTable();
        g_CommandBar->AddItems(table.data());
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Region Editor");
    if (m_view)
        m_view->SetModeText("%s", "region editing mode");
    if (g_CommandBar)
        g_CommandBar->CheckItem(kRegionTypeRows[0].selectItem, true);
    m_type = kRegionStory;
}

CRegionEditor::~CRegionEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kRegionModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    // Both windows were given a pointer to this editor, so they are detached and closed before it
    // goes away.
    CloseRegionList();
    CloseInputWindow();
}

CRegionSet& CRegionEditor::Set() const
{
    return EditorRegionSet(m_type);
}

// --- Commands ---

int CRegionEditor::OnCommand(int32_t id)
{
    const int result = CEditorModule::OnCommand(id);
    for (const TRegionTypeRow& row : kRegionTypeRows) {
        if (id == row.selectItem) {
            SelectRegionType(row.type);
            return result;
        }
        if (id == row.copyItem) {
            CopySelectedRegion(row.type);
            return result;
        }
    }
    switch (id) {
    case kRegionCmdCreate: SetSubmode(kRegionCreate); break;
    case kRegionCmdMove:
    case kRegionCmdInsertVertex:
    case kRegionCmdDeleteVertex:
    case kRegionCmdMoveVertex:
        if (m_selected < 0) {
            if (m_view)
                m_view->ShowMessage("%s", "Please select a region first");
            break;
        }
        SetSubmode(id == kRegionCmdMove           ? kRegionMove
                   : id == kRegionCmdInsertVertex ? kRegionInsertVertex
                   : id == kRegionCmdDeleteVertex ? kRegionDeleteVertex
                                                  : kRegionMoveVertex);
        break;
    case kRegionCmdSelect: SetSubmode(kRegionSelect); break;
    case kRegionCmdDelete:
        if (m_selected < 0) {
            if (m_view)
                m_view->ShowMessage("%s", "Please select a region first");
            break;
        }
        // The selection goes with the region; otherwise later moves and vertex edits would use the
        // index of a deleted region.
        Set().DeleteRegion(m_selected);
        SetSelected(-1);
        if (m_listWindow)
            m_listWindow->Fill();
        break;
    case kRegionCmdShowList: OpenRegionList(); break;
    case kRegionCmdSnap: m_snap = !m_snap; break;
    case kRegionCmdSave: SaveRegions(); break;
    case kRegionCmdLoad: LoadRegions(); break;
    case kRegionCmdCopyTo: SetSubmode(kRegionCopy); break;
    case kRegionCmdGenerateTreasures:
        if (m_type == kRegionTreasure) {
            UseTreasureInfo();
            if (g_World)
                g_World->GenerateTreasures();
        } else {
            ShowEditorMessage("%s", "Please select the treasure region man\n(just to be at the save side)");
        }
        break;
    case kRegionCmdCandidates: SetSubmode(kRegionTreasureCandidates); break;
    case kRegionCmdSaveCandidates:
        if (g_TreasureInfo && !g_TreasureInfo->Save(kTreasureInfoFile))
            ShowEditorMessage("Could not write file %s", kTreasureInfoFile);
        break;
    case kRegionCmdLoadCandidates: UseTreasureInfo().Load(kTreasureInfoFile); break;
    // The number passed shrinks as the quality grows: the menu's 64, 16 and 4 ppt go with 1, 4 and
    // 16, each pair multiplying to 64.
    case kRegionCmdShotHigh: CaptureRegion(1); break;
    case kRegionCmdShotMedium: CaptureRegion(4); break;
    case kRegionCmdShotLow: CaptureRegion(16); break;
    case kRegionCmdFinish:
        if (m_submode != kRegionCreate)
            ShowEditorMessage("%s", "First you CREATE a region THEN you FINISH it!");
        else if (m_polygon.GetCount() < 3)
            ShowEditorMessage("%s", "Lazy bumb! More than two points isn't too much asked for a POLYGON!");
        else {
            // A second Finish replaces a name prompt that is still open. The points stay in
            // m_polygon until the prompt answers, and NameNewRegion reads them there.
            CloseInputWindow();
            m_inputWindow = new CInputWindow(OnNameInput, this, "Give me a name, dude!");
            if (g_PlateManager)
                g_PlateManager->AddPlate(kEditorPlateLayer, m_inputWindow, kRegionInputX, kRegionInputY, 0);
        }
        break;
    default: break;
    }
    return result;
}

// Leaving or restarting the create submode stores the polygon drawn so far: three or more points
// become a region without asking for a name, one or two give only a message. The points are
// cleared on entering create, so a new drawing starts empty. A drag in progress is dropped without
// changing the set.
void CRegionEditor::SetSubmode(int32_t submode)
{
    if (m_submode == kRegionCreate && m_polygon.GetCount() > 0) {
        if (m_polygon.GetCount() < 3)
            ShowEditorMessage("%s", "A polygon needs at least 3 vertices! Region NOT created");
        else
            AddPolygonRegion();
    }
    m_submode = submode;
    m_drawing = false;
    m_dragging = false;
    if (submode == kRegionCreate)
        m_polygon.Clear();
}

void CRegionEditor::AddPolygonRegion()
{
    CRegionSet& set = Set();
    set.BeginRegion();
    for (int32_t i = 0; i < m_polygon.GetCount(); ++i)
        set.AddPoint(m_polygon.GetVertex(i)->x, m_polygon.GetVertex(i)->y);
    m_polygon.Clear();
    set.FinishRegion();
    if (m_listWindow)
        m_listWindow->Fill();
}

bool CRegionEditor::RefuseName(const char* name) const
{
    if (RegionNameFits(m_type, name))
        return false;
    ShowEditorMessage("%s", "A treasure region's name may hold no quote or line break and may not start with a "
                            "digit or '-'");
    return true;
}

// Runs when the name prompt is confirmed. A refused name returns before the polygon is touched, so
// Finish can be chosen again with the same points. The count is tested a second time because a
// change of submode while the prompt was open may already have stored and cleared the polygon.
void CRegionEditor::NameNewRegion(const char* name)
{
    if (RefuseName(name) || m_polygon.GetCount() < 3)
        return;
    CRegionSet& set = Set();
    set.BeginRegion();
    for (int32_t i = 0; i < m_polygon.GetCount(); ++i)
        set.AddPoint(m_polygon.GetVertex(i)->x, m_polygon.GetVertex(i)->y);
    // Must be empty before SetSubmode below: m_submode is still kRegionCreate there, and remaining
    // points would be stored a second time as an unnamed region.
    m_polygon.Clear();
    const int32_t n = set.FinishRegion();
    SetSelected(n);
    set.SetName(n, name ? name : "");
    SetSubmode(kRegionSelect);
    if (m_listWindow)
        m_listWindow->Fill();
}

// Callback of the name prompt; data is the editor handed to the window's constructor. Only result
// 1 names the region; another result just forgets the window and keeps the polygon.
void CRegionEditor::OnNameInput(void* data, int32_t result, const char* text)
{
    auto* editor = static_cast<CRegionEditor*>(data);
    // Forgotten once: the closing window tells the editor nothing more.
    if (editor->m_inputWindow && result != -1)
        editor->m_inputWindow->Detach();
    editor->m_inputWindow = nullptr;
    if (result == 1)
        editor->NameNewRegion(text);
}

void CRegionEditor::CloseInputWindow()
{
    if (!m_inputWindow)
        return;
    m_inputWindow->Detach();
    m_inputWindow->Close();
    m_inputWindow = nullptr;
}

// An unknown type leaves the editor as it is. The menu marks are cleared for the whole table
// before one is set, so they work as a radio group. Selection, vertex, touched region and drag
// belong to the old type's set and are dropped before m_type changes.
void CRegionEditor::SelectRegionType(int32_t type)
{
    const TRegionTypeRow* row = FindRegionTypeRow(type);
    if (!row)
        return;
    if (g_CommandBar)
        for (const TRegionTypeRow& other : kRegionTypeRows)
            g_CommandBar->CheckItem(other.selectItem, false);
    CloseRegionList();
    m_drawing = false;
    m_dragging = false;
    m_selected = -1;
    m_vertex = -1;
    m_touched = -1;
    if (g_CommandBar)
        g_CommandBar->CheckItem(row->selectItem, true);
    if (m_view)
        m_view->ShowMessage("%s", row->modeLine);
    m_type = type;
}

void CRegionEditor::SaveRegions()
{
    // The row is used without a null test: the constructor sets kRegionStory and SelectRegionType
    // admits only types that have a row. A new region type therefore needs its row in
    // kRegionTypeRows.
    const std::string path = std::string(g_MapManager.RegionFolder()) + FindRegionTypeRow(m_type)->file;
    // Through a temporary file: a file that cannot be written stays whole.
    TReplacementFile file;
    if (!file.Open(path.c_str())) {
        ShowEditorMessage("Can't open %s for writing", path.c_str());
        return;
    }
    Set().Write(file.File());
    if (!file.Commit()) {
        ShowEditorMessage("Can't open %s for writing", path.c_str());
        return;
    }
    if (m_view)
        m_view->ShowMessage("%d regions saved to %s", int(Set().Count()), path.c_str());
}

void CRegionEditor::LoadRegions()
{
    const std::string path = std::string(g_MapManager.RegionFolder()) + FindRegionTypeRow(m_type)->file;
    Set().Load(path.c_str());
    // The old indices mean nothing in the set just read.
    m_selected = -1;
    m_vertex = -1;
    m_touched = -1;
    if (m_listWindow)
        m_listWindow->Fill();
}

// --- Picking ---

void CRegionEditor::SelectRegionAt(int32_t x, int32_t y)
{
    SetSelected(PickRegionAt(Set(), m_selected, x, y, CurrentRegionMap()));
}

// Sets m_vertex to the selected region's nearest corner within reach, or to -1. The distance is
// cut to a whole number before the test, so 10.9 counts as 10 and is accepted while 11 is not; of
// corners at equal distance the first wins.
void CRegionEditor::PickVertex(int32_t x, int32_t y)
{
    m_vertex = -1;
    if (m_selected < 0)
        return;
    const CRegionSet& set = Set();
    int32_t best = kRegionVertexStart;
    for (int32_t i = 0; i < set.VertexCount(m_selected); ++i) {
        double vx = 0, vy = 0;
        set.VertexAt(m_selected, i, &vx, &vy);
        const int32_t d = int32_t(std::sqrt((vx - x) * (vx - x) + (vy - y) * (vy - y)));
        if (d < best && d <= kRegionPickRadius) {
            best = d;
            m_vertex = i;
        }
    }
}

// Finds the edge nearest to the point and stores the index of its first corner in m_vertex; the
// corner after the last is corner 0 again, which closes the ring. An edge from (0,0) to (100,0)
// and a point at (30,8) give t = 3000 / 10000 = 0.3, the nearest spot (30,0) and distance 8,
// within the limit of 9.
void CRegionEditor::PickEdge(int32_t x, int32_t y)
{
    if (m_selected < 0)
        return;
    const CRegionSet& set = Set();
    const int32_t count = set.VertexCount(m_selected);
    int32_t best = -1;
    int32_t bestVertex = -1;
    for (int32_t i = 0; i < count; ++i) {
        double ix = 0, iy = 0, jx = 0, jy = 0;
        set.VertexAt(m_selected, i, &ix, &iy);
        set.VertexAt(m_selected, (i + 1) % count, &jx, &jy);
        const float ex = float(jx - ix), ey = float(jy - iy);
        const float length = ex * ex + ey * ey;
        // t is the position along the edge, 0 at its start and 1 at its end; beyond either end the
        // nearest spot is that corner. Two corners at the same place give length 0, and -1 then
        // avoids the division and selects the start.
        const float t = length > 0.0f ? ((float(x) - float(ix)) * ex + (float(y) - float(iy)) * ey) / length : -1.0f;
        float nx = float(ix), ny = float(iy);
        if (t > 1.0f) {
            nx = float(jx);
            ny = float(jy);
        } else if (t >= 0.0f) {
            nx = float(ix) + t * ex;
            ny = float(iy) + t * ey;
        }
        const int32_t d = int32_t(std::sqrt((nx - float(x)) * (nx - float(x)) + (ny - float(y)) * (ny - float(y))));
        if (best < 0 || d < best) {
            best = d;
            bestVertex = i;
        }
    }
    // A far edge has to clear m_vertex, or a click away from the outline would insert into the
    // edge picked earlier.
    m_vertex = best >= 0 && best <= kRegionEdgeRadius ? bestVertex : -1;
}

// --- Edits ---

void CRegionEditor::MoveRegion(int32_t dx, int32_t dy)
{
    Set().MoveRegion(m_selected, dx, dy);
}

void CRegionEditor::InsertVertex(int32_t i, int32_t x, int32_t y)
{
    Set().InsertVertex(m_selected, i, x, y);
}

void CRegionEditor::DeleteVertex(int32_t i)
{
    // Fewer than three points make no area: refused.
    if (m_selected >= 0 && Set().VertexCount(m_selected) <= 3)
        ShowEditorMessage("%s", "A region keeps at least 3 vertices");
    else
        Set().DeleteVertex(m_selected, i);
    // After a deletion this index no longer means the same corner, so it is dropped until the
    // mouse picks again.
    m_vertex = -1;
}

void CRegionEditor::MoveVertex(int32_t i, int32_t dx, int32_t dy)
{
    Set().MoveVertex(m_selected, i, dx, dy);
}

void CRegionEditor::CopySelectedRegion(int32_t targetType)
{
    if (m_selected < 0) {
        ShowEditorMessage("%s", "No region selected");
        return;
    }
    if (targetType == m_type) {
        ShowEditorMessage("%s", "Can't copy to itself");
        return;
    }
    const CRegionSet& set = Set();
    if (m_selected >= set.Count() || set.At(m_selected).deleted)
        return;
    // Equal types were refused above, so this reads from one set while adding to another.
    // EditorRegionSet creates the target if that type was not used yet.
    EditorRegionSet(targetType).ImportRegion(set.At(m_selected));
}

void CRegionEditor::CaptureRegion(int32_t scale)
{
    if (m_selected < 0) {
        ShowEditorMessage("%s", "Please select a region first!");
        return;
    }
    const CRegionSet& set = Set();
    if (m_selected >= set.Count() || set.At(m_selected).deleted)
        return;
    // The box starts inside out, minimum at the far side and maximum at 0, so the points pull it
    // into shape: corners (100,200), (300,250) and (150,400) give the origin (100,200) and a size
    // of 200 by 200.
    int32_t minX = kWorldWidth, minY = kWorldHeight, maxX = 0, maxY = 0;
    for (const TRingPoint& point : set.At(m_selected).points) {
        minX = std::min(minX, int32_t(point.x));
        minY = std::min(minY, int32_t(point.y));
        maxX = std::max(maxX, int32_t(point.x));
        maxY = std::max(maxY, int32_t(point.y));
    }
    // A box without width or height has nothing to capture, and a capture already held in
    // g_WorldCapture must not be overwritten.
    if (maxX <= minX || maxY <= minY || g_WorldCapture || !m_view)
        return;
    const std::string file = RegionCaptureFile(set.At(m_selected).name.c_str());
    if (g_EditorShell)
        g_EditorShell->CaptureStarting(file.c_str());
    g_WorldCapture = new CWorldCapture;
    g_WorldCapture->Start(m_view, minX, minY, maxX - minX, maxY - minY, file.c_str(), scale);
    g_WorldCapture->NextStrip();
}

// --- List window ---

void CRegionEditor::OpenRegionList()
{
    if (m_listWindow)
        return;
    m_listWindow = new CRegionListDialog(m_view, this);
    OpenEditorWindow(m_listWindow, kEditorWindowRegionList);
}

void CRegionEditor::CloseRegionList()
{
    if (!m_listWindow)
        return;
    m_listWindow->Detach();
    m_listWindow->Close();
    m_listWindow = nullptr;
    if (g_PlateManager)
        g_PlateManager->Update(0);
}

void CRegionEditor::ToggleRegionList()
{
    if (m_listWindow)
        CloseRegionList();
    else
        OpenRegionList();
}

// --- Frame, keys and mouse ---

void CRegionEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    // The set exists once the module looked at it.
    Set();
    // The whole set is painted first in white, so the red region or preview drawn afterwards lies
    // on top.
    m_view->DrawRegionSet(m_type, kRegionWhite, -1, kRegionWhite, -1, kRegionWhite);
    const auto drawSelected = [this](bool vertices) {
        m_view->DrawRegion(m_type, m_selected, kRegionRed, vertices, m_vertex, kRegionWhite);
    };
    switch (m_submode) {
    // The drawn points are world coordinates, so the polygon is shifted by minus the view's
    // origin: with the origin at (1000,500), the point (1040,530) appears at (40,30).
    case kRegionCreate: m_view->DrawPolygonAt(-m_view->GetOriginX(), -m_view->GetOriginY(), m_polygon, kRegionRed); break;
    case kRegionMove:
        // During a drag only the picture is offset; the region keeps its place in the set until
        // OnMouse sees the release.
        if (m_dragging)
            m_view->DrawRegionOffset(m_type, m_selected, m_currentX - m_startX, m_currentY - m_startY, kRegionRed);
        else
            drawSelected(false);
        break;
    case kRegionSelect: drawSelected(false); break;
    case kRegionInsertVertex:
    case kRegionDeleteVertex: drawSelected(true); break;
    case kRegionMoveVertex:
        drawSelected(true);
        if (m_dragging) {
            int32_t sx = 0, sy = 0;
            m_view->WorldToScreen(m_currentX, m_currentY, &sx, &sy);
            m_view->DrawDiamond(sx, sy, kRegionRed);
        }
        break;
    case kRegionTreasureCandidates: {
        const CTreasureInfo& info = UseTreasureInfo();
        // Candidates are object types, not single objects: an instance is marked when its parent
        // type is on the list, so one click can change the marks of many objects.
        for (int32_t i = 0; g_ObjectManager && i < g_ObjectManager->InstanceCount(); ++i) {
            const CObjectInstance* instance = g_ObjectManager->Instance(i);
            if (instance && info.IsCandidate(instance->parent))
                m_view->DrawObjectCube(instance, kRegionRed);
        }
        break;
    }
    default: break;
    }
}

// Each path returns true, whether or not the key did something. Key releases stop at the first
// test, so the actions below run on key-down records only.
bool CRegionEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    switch (key.key) {
    case ' ': ToggleRegionList(); break;
    case 'C': g_ShroudPreview.Show(); break;
    case 'D': g_ShroudPreview.ClearMarks(); break;
    case 'S':
        if (m_selected >= 0 && m_selected < Set().Count())
            g_ShroudPreview.Apply(&Set().Region(m_selected));
        break;
    default: break;
    }
    return true;
}

void CRegionEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    // Without a view the raw mouse position is kept; otherwise x and y are world coordinates from
    // here on, as the region sets use them.
    int32_t x = mouse.x, y = mouse.y;
    if (m_view)
        m_view->ScreenToWorld(mouse.x, mouse.y, &x, &y);
    switch (m_submode) {
    case kRegionCreate:
        if (mouse.leftPressed) {
            m_drawing = true;
            m_polygon.Append(x, y);
        }
        break;
    case kRegionMove:
        m_currentX = x;
        m_currentY = y;
        if (mouse.leftPressed) {
            m_startX = x;
            m_startY = y;
            m_dragging = true;
        }
        if (mouse.leftReleased && m_dragging) {
            // The delete command can clear the selection in the middle of a drag, so it is tested
            // again. The shift is the whole way from press to release: pressed at (100,100) and
            // released at (130,90), the region moves by (30,-10).
            if (m_selected >= 0)
                MoveRegion(m_currentX - m_startX, m_currentY - m_startY);
            m_dragging = false;
        }
        break;
    case kRegionSelect: {
        const int32_t touched = Set().FindRegionAt(x, y, CurrentRegionMap(), 0);
        if (touched != m_touched) {
            m_touched = touched;
            if (touched >= 0 && m_view)
                m_view->ShowMessage("Touch region <%s>", Set().At(touched).name.c_str());
        }
        if (mouse.leftPressed)
            SelectRegionAt(x, y);
        break;
    }
    case kRegionInsertVertex:
        if (!mouse.leftPressed)
            PickEdge(x, y);
        else if (m_selected >= 0 && m_vertex >= 0)
            InsertVertex(m_vertex, x, y);
        break;
    case kRegionDeleteVertex:
        // While the button is held the picked corner stays, so the press deletes the corner that
        // was highlighted before it.
        if (!mouse.leftDown)
            PickVertex(x, y);
        if (mouse.leftPressed && m_selected >= 0 && m_vertex >= 0)
            DeleteVertex(m_vertex);
        break;
    case kRegionMoveVertex:
        // Both ends of the drag are rounded when snapping is on, so the shift is a whole number of
        // tiles: pressed at x 70 and released at 130 gives 128 - 64 = 64.
        m_currentX = m_snap ? SnapToTile(x) : x;
        m_currentY = m_snap ? SnapToTile(y) : y;
        if (mouse.leftPressed && m_vertex >= 0) {
            m_startX = m_currentX;
            m_startY = m_currentY;
            m_dragging = true;
        }
        if (mouse.leftReleased && m_dragging) {
            if (m_selected >= 0 && m_vertex >= 0)
                MoveVertex(m_vertex, m_currentX - m_startX, m_currentY - m_startY);
            m_dragging = false;
        }
        // Comes after the release above, which still needs the dragged corner's index; picking
        // earlier would search around the cursor and could replace or clear it.
        if (!mouse.leftDown)
            PickVertex(x, y);
        break;
    case kRegionTreasureCandidates:
        PickObjectAtCursor();
        if (mouse.leftPressed && m_pickedObject)
            UseTreasureInfo().ToggleCandidate(m_pickedObject->parent);
        break;
    default: break;
    }
}
