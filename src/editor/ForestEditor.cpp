/*
 * Lets the user draw a polygon on the map and either store what lies inside it as a forest
 * template or fill it with copies of stored templates. Commands, keys and the mouse change one
 * submode, and OnFrame draws by it and, while generating, advances the layout. The generator
 * copies the polygon as its target, gathers non-overlapping instances frame by frame and keeps
 * them after generation stops, so the commands for objects and floor can then write them to the
 * map. Polygons are in world units, 64 to a tile; a template is stored relative to a tile corner.
 */
#include "editor/ForestEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/LookupWindows.h"
#include "editor/MetaObject.h"
#include "editor/TemplateStore.h"
#include "editor/TerrainRules.h"
#include "editor/WorldObjectScan.h"
#include "graphics/ScreenText.h"
#include "plates/EditorWindow.h"
#include "plates/PlateManager.h"
#include "platform/win32/WinUser.h"

#include <algorithm>

namespace {

constexpr int32_t kForestTileUnits = 64;
constexpr int32_t kForestPickRadius = 10;
constexpr int32_t kForestWhite = 0xFFFF;
constexpr int32_t kForestRed = 0xF800;
constexpr int32_t kForestWindowX = 50;
constexpr int32_t kForestWindowY = 50;
constexpr int32_t kForestRatioY = 20;

// Indexed by submode value, so the rows must stay in the order of those values; for the null row
// SetSubmode leaves the mode text as it was.
const char* const kForestSubmodeTexts[] = {
    "forest template mode / no submode selected",
    "forest template mode / move polygon",
    "forest template mode / add vertex",
    "forest template mode / delete vertex",
    "forest template mode / move vertex",
    "forest template mode / insert vertex",
    nullptr,
    "forest template mode / place single",
    "forest template mode / generation...",
    "forest template mode / place single (with tiles)",
};

const TCommandTableRow kForestCommands[] = {
    {1006, "Polygon ...", 14001},
    {14001, "New Polygon", 14002},
    {14001, "Move Polygon", 14003},
    {14001, nullptr, kCommandSeparatorRow},
    {14001, "Add Vertex", 14004},
    {14001, "Del Vertex", 14005},
    {14001, "Move Vertex", 14006},
    {14001, "Insert Vertex", 14007},
    {1006, nullptr, kCommandSeparatorRow},
    {1006, "Add To Template List", 12001},
    {1006, "Pick Terrain", 12005},
    {1006, "Generate", 12002},
    {12002, "Layout", 12009},
    {12002, "Objects", 12006},
    {12002, "Base Floor", 12007},
    {12002, "Template Floor", 12008},
    {12002, "Generate All", 12011},
    {1006, "Place Single", 12010},
    {1006, "Place Single (+tile)", 12013},
    {1006, nullptr, kCommandSeparatorRow},
    {1006, "File...", 15001},
    {15001, "Save Templates", 15003},
    {15001, "Load Templates", 15002},
    {15001, "Import Templates", 15004},
    {1006, nullptr, kCommandSeparatorRow},
    {1006, "Cell optimize current type", 20001},
    {0, nullptr, kCommandTableEnd},
};

// The value less its remainder by 64, the remainder taking its sign.
int32_t ForestGridFloor(int32_t value)
{
    // Rounds toward zero: 150 gives 128 and -70 gives -64.
    return value - value % kForestTileUnits;
}

// Whether (x, y) lies on an edge of the polygon.
bool ForestPointOnOutline(const CEditorPolygon& polygon, int32_t x, int32_t y)
{
    const int32_t count = polygon.GetCount();
    // The last pass asks for the vertex at index count, so the closing edge depends on GetVertex
    // going round to the first.
    for (int32_t n = 0; n < count; ++n) {
        const TPolygonVertex& a = *polygon.GetVertex(n);
        const TPolygonVertex& b = *polygon.GetVertex(n + 1);
        // A zero cross product puts the point on the edge's endless line, and the box test then
        // keeps it between the ends: for the edge (0,0)-(10,10), (5,5) passes and (20,20) fails.
        // The products are taken in 64 bits so that long edges do not overflow them.
        const int64_t cross = int64_t(b.x - a.x) * (y - a.y) - int64_t(b.y - a.y) * (x - a.x);
        if (cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
            y <= std::max(a.y, b.y))
            return true;
    }
    return false;
}

// Whether every vertex of `inner` lies inside or on `outer`.
bool ForestVerticesWithin(const CEditorPolygon& outer, const CEditorPolygon& inner)
{
    for (int32_t n = 0; n < inner.GetCount(); ++n) {
        const TPolygonVertex& v = inner.GetVertices()[n];
        if (!outer.Contains(v.x, v.y) && !ForestPointOnOutline(outer, v.x, v.y))
            return false;
    }
    return true;
}

// Whether any vertex of `a` lies inside or on `b`.
bool ForestAnyVertexWithin(const CEditorPolygon& a, const CEditorPolygon& b)
{
    for (int32_t n = 0; n < a.GetCount(); ++n) {
        const TPolygonVertex& v = a.GetVertices()[n];
        if (b.Contains(v.x, v.y) || ForestPointOnOutline(b, v.x, v.y))
            return true;
    }
    return false;
}

} // namespace

bool TemplateOutlinesOverlap(const CEditorPolygon& a, const CEditorPolygon& b)
{
    // The polygon's own test misses outlines that share an edge line or lie
    // on each other (its crossings leave out touching and parallel edges):
    // a vertex on or inside the other outline counts as well, so outlines
    // that only touch count as overlapping.
    return a.Overlaps(b) || ForestAnyVertexWithin(a, b) || ForestAnyVertexWithin(b, a);
}

bool TargetHoldsOutline(const CEditorPolygon& target, const CEditorPolygon& outline)
{
    return target.ContainsPolygon(outline) && ForestVerticesWithin(target, outline);
}

// ---- CForestGenerator ----------------------------------------------------------------------------

CForestGenerator::CForestGenerator(CTemplateStore& store) : m_store(store) {}

int32_t CForestGenerator::NextRandom()
{
    // A linear congruential step that relies on unsigned wrap-around. Bits 16 to 30 become the
    // result, 0 to 32767: a state of 0 turns into 2531011 and yields 38. Reset leaves the state
    // alone, so a new layout goes on with the sequence.
    m_seed = m_seed * 214013u + 2531011u;
    return int32_t((m_seed >> 16) & 0x7FFF);
}

void CForestGenerator::SetTarget(const CEditorPolygon& polygon)
{
    // Works on its own copy, so later edits of the editor's polygon do not reach a running layout.
    // The box is kept for Step's random offsets and must be read after UpdateBounds. Instances of
    // an earlier target stay until Start drops them.
    m_target.CopyScaled(polygon, 1.0, 1.0);
    m_targetArea = m_target.GetArea();
    m_target.UpdateBounds();
    m_boxMinX = m_target.GetMinX();
    m_boxMinY = m_target.GetMinY();
    m_boxMaxX = m_target.GetMaxX();
    m_boxMaxY = m_target.GetMaxY();
}

void CForestGenerator::Start(int32_t type)
{
    Reset();
    m_type = type;
}

void CForestGenerator::Reset()
{
    m_instances.clear();
    m_pending.reset();
    m_coveredArea = 0;
}

bool CForestGenerator::HasTemplates() const
{
    return m_type >= 0 && m_type < m_store.GetTypeCount() && m_store.GetTemplateCount(m_type) > 0;
}

bool CForestGenerator::OverlapsAny(const CEditorPolygon& outline, const TemplateInstance* except) const
{
    // The exception is matched by address, so Compact can test a moved copy of an instance without
    // it colliding with its own old place.
    for (const auto& instance : m_instances)
        if (instance.get() != except && TemplateOutlinesOverlap(instance->outline, outline))
            return true;
    return false;
}

void CForestGenerator::Step(int32_t attempts)
{
    // Tries random placements until the attempts are used up or one that fits the target hits an
    // instance already there; such a clash ends the whole call after one compacting. The box must
    // have a size because both offsets are remainders by it.
    const int32_t width = m_boxMaxX - m_boxMinX;
    const int32_t height = m_boxMaxY - m_boxMinY;
    if (!HasTemplates() || width <= 0 || height <= 0)
        return;
    const int32_t templates = m_store.GetTemplateCount(m_type);
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        // A candidate that missed the target may still be here and is overwritten; an accepted one
        // was moved into the list, leaving null.
        if (!m_pending)
            m_pending = std::make_unique<TemplateInstance>();
        TemplateInstance& candidate = *m_pending;
        candidate.templateIndex = int32_t(uint32_t(NextRandom()) % uint32_t(templates));
        candidate.outline.CopyScaled(m_store.GetTemplate(m_type, candidate.templateIndex).outline, 1.0, 1.0);
        // Offsets cover the target's box without its far edge: a box from 100 to 400 gives 100 to
        // 399. They later serve as the template's origin when objects and floor are placed.
        candidate.offsetX = m_boxMinX + NextRandom() % width;
        candidate.offsetY = m_boxMinY + NextRandom() % height;
        candidate.outline.Move(candidate.offsetX, candidate.offsetY);
        if (TargetHoldsOutline(m_target, candidate.outline)) {
            if (OverlapsAny(candidate.outline, nullptr)) {
                Compact();
                return;
            }
            m_coveredArea += candidate.outline.GetArea();
            m_instances.push_back(std::move(m_pending));
        }
        Compact();
    }
}

void CForestGenerator::Compact()
{
    // Pulls the layout toward smaller coordinates: random instances are shifted by 0 or -1 on each
    // axis, and the first shift that leaves the target or hits another instance ends the run. With
    // fewer than two instances nothing moves.
    while (m_instances.size() > 1) {
        m_pending.reset();
        const uint32_t k = uint32_t(NextRandom()) % uint32_t(m_instances.size());
        TemplateInstance& instance = *m_instances[k];
        CEditorPolygon moved(instance.outline);
        const int32_t dx = -(NextRandom() % 2);
        const int32_t dy = -(NextRandom() % 2);
        moved.Move(dx, dy);
        if (!TargetHoldsOutline(m_target, moved) || OverlapsAny(moved, &instance))
            return;
        // Outline and offsets must move together: drawing and the overlap tests use the outline,
        // while placing objects and floor uses the offsets.
        instance.outline.Move(dx, dy);
        instance.offsetX += dx;
        instance.offsetY += dy;
    }
}

int32_t CForestGenerator::GetRatio() const
{
    // Whole percent, cut down: 1000 of 3000 gives 33. A target without area gives 0 instead of a
    // division by zero.
    return m_targetArea == 0 ? 0 : int32_t(m_coveredArea * 100 / m_targetArea);
}

void CForestGenerator::Draw(int32_t originX, int32_t originY) const
{
    if (!g_EditorMapView)
        return;
    g_EditorMapView->DrawPolygonAt(-originX, -originY, m_target, kForestWhite);
    for (const auto& instance : m_instances)
        g_EditorMapView->DrawPolygonAt(-originX, -originY, instance->outline, kForestWhite);
}

void CForestGenerator::PlaceObjects() const
{
    if (m_type < 0 || m_type >= m_store.GetTypeCount())
        return;
    for (const auto& instance : m_instances) {
        // The store can be reloaded after the layout was made, so the saved index is checked
        // again.
        if (instance->templateIndex >= m_store.GetTemplateCount(m_type))
            continue;
        for (const TemplateObject& object : m_store.GetTemplate(m_type, instance->templateIndex).objects)
            CMetaObjectList::PlaceObject(instance->offsetX + object.x, instance->offsetY + object.y, object.height,
                                         object.type, true);
    }
}

void CForestGenerator::PaintBaseFloor()
{
    if (!g_TerrainRules || m_type < 0 || m_type >= m_store.GetTypeCount())
        return;
    const int32_t base = m_store.GetType(m_type).baseTerrain;
    if (base < 0)
        return;
    m_target.UpdateBounds();
    // A tile is painted when its corner at the smallest x and y lies in the target. The bounds are
    // cut to whole tiles and the last is left out: a box from 0 to 130 visits tiles 0 and 1, not
    // the one at 128.
    for (int32_t ty = m_target.GetMinY() / kForestTileUnits; ty < m_target.GetMaxY() / kForestTileUnits; ++ty)
        for (int32_t tx = m_target.GetMinX() / kForestTileUnits; tx < m_target.GetMaxX() / kForestTileUnits; ++tx)
            if (m_target.Contains(tx * kForestTileUnits, ty * kForestTileUnits))
                g_TerrainRules->ApplyBrush(tx, ty, base, 2, 2, false);
}

void CForestGenerator::PaintTemplateFloor() const
{
    if (!g_TerrainRules || m_type < 0 || m_type >= m_store.GetTypeCount())
        return;
    for (const auto& instance : m_instances) {
        if (instance->templateIndex >= m_store.GetTemplateCount(m_type))
            continue;
        // Instances lie at any world offset, but floor goes by whole tiles, so the offset is cut:
        // 200 becomes tile 3. Cells without terrain are skipped.
        for (const TemplateTerrainCell& cell : m_store.GetTemplate(m_type, instance->templateIndex).cells)
            if (cell.terrain >= 0)
                g_TerrainRules->ApplyBrush(instance->offsetX / kForestTileUnits + cell.tileX,
                                           instance->offsetY / kForestTileUnits + cell.tileY, cell.terrain & 0xFF,
                                           2, 2, false);
    }
}

// ---- CForestEditor -------------------------------------------------------------------------------

CEditorModule* MakeForestEditor(CEditorMapView* view)
{
    return new CForestEditor(view);
}

CForestEditor::CForestEditor(CEditorMapView* view) : CEditorModule(view), m_generator(g_TemplateStore)
{
    if (m_view)
        m_view->SelectProperties(kForestViewKey);
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kForestModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kForestCommands);
    }
    if (m_view)
        m_view->SetModeText("%s", kForestModeText);
    if (!IsFileWritable(kTemplateStoreFile))
        ShowEditorMessage("%s", "Cannot write to templates.dat - your changes will be lost!");
}

CForestEditor::~CForestEditor()
{
    // The window holds this editor as its callback data, so it must be closed before the editor
    // goes.
    CloseTypeWindow();
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kForestModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

bool CForestEditor::HasSelectedType() const
{
    return m_selectedType >= 0 && m_selectedType < g_TemplateStore.GetTypeCount();
}

bool CForestEditor::HasSelectedTemplate() const
{
    return HasSelectedType() && m_selectedTemplate >= 0 &&
           m_selectedTemplate < g_TemplateStore.GetTemplateCount(m_selectedType);
}

int CForestEditor::OnCommand(int32_t id)
{
    const int result = CEditorModule::OnCommand(id);
    switch (id) {
    case 12001:
        // The polygon is read here, so it may be cleared only afterwards.
        AddToTemplateList();
        m_polygon.Clear();
        SetSubmode(kForestAddVertex);
        break;
    case 14002:
        m_polygon.Clear();
        SetSubmode(kForestAddVertex);
        break;
    case 14003: SetSubmode(kForestMovePolygon); break;
    case 14004: SetSubmode(kForestAddVertex); break;
    case 14005: SetSubmode(kForestDeleteVertex); break;
    case 14006: SetSubmode(kForestMoveVertex); break;
    case 14007: SetSubmode(kForestInsertVertex); break;
    case 12005: SetSubmode(kForestPickTerrain); break;
    case 12009: SetSubmode(kForestGenerate); break;
    case 12010: SetSubmode(kForestPlaceSingle); break;
    case 12013: SetSubmode(kForestPlaceWithTiles); break;
    case 12006: m_generator.PlaceObjects(); break;
    case 12007: m_generator.PaintBaseFloor(); break;
    case 12008: m_generator.PaintTemplateFloor(); break;
    case 12011:
        // The base floor comes first because it covers the whole target and would paint over the
        // templates' cells.
        m_generator.PaintBaseFloor();
        m_generator.PaintTemplateFloor();
        m_generator.PlaceObjects();
        break;
    case 15002: g_TemplateStore.Load(kTemplateStoreFile); break;
    case 15003: g_TemplateStore.Save(kTemplateStoreFile); break;
    case 15004: g_TemplateStore.ImportText(kTemplateTextFile); break;
    case 20001:
        if (HasSelectedType())
            g_TemplateStore.OptimizeType(m_selectedType);
        break;
    default: break;
    }
    return result;
}

void CForestEditor::SetSubmode(int32_t submode)
{
    m_dragging = false;
    // Generation takes a snapshot of the polygon and restarts from an empty layout, even when
    // already running. With fewer than three vertices there is no area to fill, and the submode
    // stays as it was.
    if (submode == kForestGenerate) {
        if (m_polygon.GetCount() < 3) {
            ShowEditorMessage("%s", "Please create target polygon first!");
            return;
        }
        m_generator.SetTarget(m_polygon);
        m_generator.Start(m_selectedType);
    }
    if (m_view && submode >= 0 && submode <= kForestPlaceWithTiles && kForestSubmodeTexts[submode])
        m_view->SetModeText("%s", kForestSubmodeTexts[submode]);
    m_submode = submode;
}

void CForestEditor::CloseTypeWindow()
{
    CLookupWindow* window = m_typeWindow;
    if (!window)
        return;
    // Cleared before Close, so a -1 notice sent while the window closes no longer matches and
    // changes nothing.
    m_typeWindow = nullptr;
    window->Close();
    if (g_PlateManager)
        g_PlateManager->Update(0);
}

void CForestEditor::ToggleTypeWindow()
{
    if (m_typeWindow) {
        CloseTypeWindow();
        return;
    }
    if (!g_PlateManager)
        return;
    m_typeWindow = new CLookupWindow(kLookupTemplateTypes, OnTypeChosen, this);
    g_PlateManager->AddPlate(kEditorPlateLayer, m_typeWindow, kForestWindowX, kForestWindowY, 0);
}

void CForestEditor::OnTypeChosen(void* module, int32_t index, CLookupWindow* window)
{
    auto* editor = static_cast<CForestEditor*>(module);
    // -1 means the window is going, not a choice. The pointer is compared so that a late notice
    // from an old window does not forget a newer one.
    if (index == -1) {
        if (editor->m_typeWindow == window)
            editor->m_typeWindow = nullptr;
        return;
    }
    editor->m_selectedType = index;
    // Template numbers count within a type, so the old one means nothing for the new type.
    editor->m_selectedTemplate = -1;
}

void CForestEditor::StepTemplate(int32_t delta)
{
    if ((m_submode != kForestPlaceSingle && m_submode != kForestPlaceWithTiles) || !HasSelectedType())
        return;
    const int32_t count = g_TemplateStore.GetTemplateCount(m_selectedType);
    if (count == 0)
        return;
    // Wraps both ways: with 5 templates, 4 + 1 becomes 0 and 0 - 1 becomes 4. From no template
    // (-1), a step up picks the first and a step down the last.
    m_selectedTemplate = m_selectedTemplate + delta;
    if (m_selectedTemplate < 0)
        m_selectedTemplate = count - 1;
    m_selectedTemplate %= count;
    g_TemplateStore.GetTemplate(m_selectedType, m_selectedTemplate).outline.UpdateBounds();
}

void CForestEditor::StepType(int32_t delta)
{
    const int32_t count = g_TemplateStore.GetTypeCount();
    if (count == 0)
        return;
    // With 4 types, 3 + 1 wraps to 0 and 0 - 1 to 3. The early return above keeps the remainder
    // from dividing by zero.
    m_selectedType += delta;
    if (m_selectedType < 0)
        m_selectedType += count;
    m_selectedTemplate = -1;
    m_selectedType %= count;
    if (m_view)
        m_view->ShowMessage("type <%s>", g_TemplateStore.GetType(m_selectedType).name.c_str());
}

bool CForestEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    if (!key.down || !key.key)
        return false;
    // While generating, a key press not taken by the base class only stops the run, and its usual
    // action does not happen. The instances stay for the placing commands.
    if (m_submode == kForestGenerate) {
        SetSubmode(kForestNoSubmode);
        return true;
    }
    switch (key.key) {
    case VK_SPACE: ToggleTypeWindow(); break;
    case VK_PRIOR: StepTemplate(1); break;
    case VK_NEXT: StepTemplate(-1); break;
    case 'A': OnCommand(12001); break;
    case 'G': SetSubmode(kForestGenerate); break;
    case VK_ADD: StepType(1); break;
    case VK_SUBTRACT: StepType(-1); break;
    default: return false;
    }
    return true;
}

void CForestEditor::GetPlacementAnchor(int32_t wx, int32_t wy, int32_t* ax, int32_t* ay)
{
    // Centres a box of the outline's size on the point, then rounds to the nearest tile corner so
    // that stored cells land on tiles. With wx 500 and a width of 200, 400 becomes (400 + 32) / 64
    // * 64 = 384. The caller must have checked that a template is selected.
    CEditorPolygon& outline = g_TemplateStore.GetTemplate(m_selectedType, m_selectedTemplate).outline;
    outline.UpdateBounds();
    const int32_t x = wx - (outline.GetMaxX() - outline.GetMinX()) / 2;
    const int32_t y = wy - (outline.GetMaxY() - outline.GetMinY()) / 2;
    *ax = (x + kForestTileUnits / 2) / kForestTileUnits * kForestTileUnits;
    *ay = (y + kForestTileUnits / 2) / kForestTileUnits * kForestTileUnits;
}

void CForestEditor::PlaceSelected(int32_t wx, int32_t wy, bool withTiles)
{
    if (!HasSelectedTemplate())
        return;
    int32_t ax = 0;
    int32_t ay = 0;
    GetPlacementAnchor(wx, wy, &ax, &ay);
    const CEditorTemplate& entry = g_TemplateStore.GetTemplate(m_selectedType, m_selectedTemplate);
    for (const TemplateObject& object : entry.objects)
        CMetaObjectList::PlaceObject(ax + object.x, ay + object.y, object.height, object.type, false);
    // The anchor is a multiple of 64, so the tile divisions below are exact and objects and floor
    // keep their stored positions to each other.
    if (!withTiles || !g_TerrainRules)
        return;
    // A cell without terrain (-1) would paint terrain 255.
    for (const TemplateTerrainCell& cell : entry.cells)
        if (cell.terrain >= 0)
            g_TerrainRules->ApplyBrush(ax / kForestTileUnits + cell.tileX, ay / kForestTileUnits + cell.tileY,
                                       cell.terrain & 0xFF, 1, 1, false);
}

void CForestEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    const int32_t wx = (m_view ? m_view->GetOriginX() : 0) + mouse.x;
    const int32_t wy = (m_view ? m_view->GetOriginY() : 0) + mouse.y;
    const auto pickVertex = [&] {
        const CEditorPolygon::TNearest& nearest = m_polygon.FindNearestVertex(wx, wy);
        // The distance must be below 10; otherwise -1 stands for no vertex and a press leaves the
        // polygon alone.
        m_selectedVertex = nearest.index >= 0 && nearest.distance < kForestPickRadius ? nearest.index : -1;
    };
    switch (m_submode) {
    case kForestMovePolygon:
        // Moves the polygon by the way since the last record, then takes the new point as anchor.
        // This comes before the release test, so the final stretch of a drag counts too.
        if (m_dragging) {
            m_polygon.Move(wx - m_anchorX, wy - m_anchorY);
            m_anchorX = wx;
            m_anchorY = wy;
        }
        if (mouse.leftPressed && m_polygon.Contains(wx, wy)) {
            m_dragging = true;
            m_anchorX = wx;
            m_anchorY = wy;
        }
        if (mouse.leftReleased)
            m_dragging = false;
        break;
    case kForestAddVertex:
        if (mouse.leftPressed)
            m_polygon.Append(wx, wy);
        break;
    case kForestDeleteVertex:
        pickVertex();
        if (mouse.leftPressed && m_selectedVertex != -1) {
            m_polygon.DeleteVertex(m_selectedVertex);
            m_selectedVertex = -1;
        }
        break;
    case kForestMoveVertex:
        // The vertex is picked only between drags; otherwise passing near another vertex would
        // swap the one being held.
        if (!m_dragging)
            pickVertex();
        else
            m_polygon.SetVertex(wx, wy, m_selectedVertex);
        if (mouse.leftPressed && m_selectedVertex != -1)
            m_dragging = true;
        if (mouse.leftReleased)
            m_dragging = false;
        break;
    case kForestInsertVertex: {
        // Here m_selectedVertex holds the number of an edge, which is why OnFrame passes it in
        // another position. After inserting, SetSubmode turns to moving with no drag active, so a
        // later press has to grab the vertex.
        const CEditorPolygon::TNearest& nearest = m_polygon.FindNearestEdge(wx, wy);
        m_selectedVertex = nearest.index >= 0 && nearest.distance < kForestPickRadius ? nearest.index : -1;
        if (mouse.leftPressed && m_selectedVertex != -1) {
            m_polygon.InsertVertex(wx, wy, m_selectedVertex);
            SetSubmode(kForestMoveVertex);
        }
        break;
    }
    case kForestPickTerrain:
        if (mouse.leftPressed && HasSelectedType() && g_TerrainRules)
            g_TemplateStore.GetType(m_selectedType).baseTerrain = g_TerrainRules->GetTerrainAt(mouse.cellX, mouse.cellY);
        break;
    case kForestPlaceSingle:
    case kForestPlaceWithTiles:
        if (mouse.leftPressed)
            PlaceSelected(wx, wy, m_submode == kForestPlaceWithTiles);
        break;
    default: break;
    }
}

void CForestEditor::DrawPreview(int32_t wx, int32_t wy)
{
    if (!HasSelectedTemplate())
        return;
    // Uses the same anchor as PlaceSelected, so the preview shows where a click will put the
    // template. OnFrame has already checked m_view.
    int32_t ax = 0;
    int32_t ay = 0;
    GetPlacementAnchor(wx, wy, &ax, &ay);
    const int32_t sx = ax - m_view->GetOriginX();
    const int32_t sy = ay - m_view->GetOriginY();
    const CEditorTemplate& entry = g_TemplateStore.GetTemplate(m_selectedType, m_selectedTemplate);
    m_view->DrawPolygonAt(sx, sy, entry.outline, kForestWhite);
    for (const TemplateObject& object : entry.objects)
        m_view->DrawObjectImageAt(sx + object.x, sy + object.y, object.height, 0, object.type);
}

void CForestEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    m_generator.Draw(m_view->GetOriginX(), m_view->GetOriginY());
    switch (m_submode) {
    case kForestMovePolygon:
        m_view->DrawPolygon(m_polygon, m_dragging ? kForestRed : kForestWhite, -1, false, -1);
        break;
    case kForestAddVertex:
        m_view->DrawPolygon(m_polygon, kForestWhite, -1, true, m_polygon.GetCount() - 1);
        break;
    case kForestDeleteVertex:
    case kForestMoveVertex:
        m_view->DrawPolygon(m_polygon, kForestWhite, -1, true, m_selectedVertex);
        break;
    case kForestInsertVertex:
        m_view->DrawPolygon(m_polygon, kForestWhite, m_selectedVertex, true, -1);
        break;
    case kForestPlaceSingle:
    case kForestPlaceWithTiles:
        DrawPreview(m_view->GetOriginX() + m_mouseX, m_view->GetOriginY() + m_mouseY);
        break;
    case kForestGenerate:
        if (HasSelectedType()) {
            // One batch of attempts a frame lets the layout grow on screen. The generator keeps
            // the type it got at Start, so picking another type meanwhile does not alter the run.
            m_generator.Step(kForestStepAttempts);
            ScreenPrintfAt(0, kForestRatioY, 0, "ratio=%d", m_generator.GetRatio());
        } else {
            ScreenPrintfAt(0, kForestRatioY, 0, "%s", "No template type selected");
        }
        break;
    default: break;
    }
}

void CForestEditor::AddToTemplateList()
{
    if (!HasSelectedType()) {
        if (m_view)
            m_view->ShowMessage("%s", "Select a template type first!");
        return;
    }
    // The template has to exist first: the object and cell calls below name only its type, and at
    // the end it is taken as the last of that type.
    g_TemplateStore.AddTemplate(m_polygon, m_selectedType);
    CWorldObjectScan scan;
    scan.FindInPolygon(m_polygon);
    m_polygon.UpdateBounds();
    // The origin is cut to a tile corner, not to the outline's edge, which keeps positions within
    // the tile: with a smallest x of 150 it is 128, and an object at 200 is stored as 72.
    const int32_t ox = ForestGridFloor(m_polygon.GetMinX());
    const int32_t oy = ForestGridFloor(m_polygon.GetMinY());
    for (int32_t n = 0; n < scan.GetCount(); ++n) {
        const ScanEntry& found = scan.GetEntries()[n];
        g_TemplateStore.AddObject(found.a - ox, found.b - oy, found.c, found.d, m_selectedType);
    }
    // Cells are stored as tile steps from that origin: with ox 128, tile 3 becomes column 1.
    // Without terrain rules -1 is stored, which the floor painters skip.
    for (int32_t ty = oy / kForestTileUnits; ty < m_polygon.GetMaxY() / kForestTileUnits; ++ty)
        for (int32_t tx = ox / kForestTileUnits; tx < m_polygon.GetMaxX() / kForestTileUnits; ++tx)
            if (m_polygon.Contains(tx * kForestTileUnits, ty * kForestTileUnits))
                g_TemplateStore.AddTerrainCell(tx - ox / kForestTileUnits, ty - oy / kForestTileUnits,
                                               g_TerrainRules ? g_TerrainRules->GetTerrainAt(tx, ty) : -1,
                                               m_selectedType);
    CTemplateType& type = g_TemplateStore.GetType(m_selectedType);
    CEditorPolygon& outline = type.templates.back()->outline;
    // Brings the stored outline to a tile origin like that of the objects and cells; a leftmost
    // vertex at 150 ends at 22.
    outline.UpdateBounds();
    outline.Move(-ForestGridFloor(outline.GetMinX()), -ForestGridFloor(outline.GetMinY()));
}
