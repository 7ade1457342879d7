/*
 * Builds a polygon with the mouse, takes a wall type from a lookup window and finally writes walls
 * and raised ground into the map. Commands switch a submode, which decides what mouse input does
 * to m_outline and what each frame lays over the map. The chosen wall type arrives by callback and
 * turns the outline into resolved edges in m_plateauList and a shifted copy in m_raisedOutline.
 * Generating places the elements of those edges and passes the shifted outline with m_cellHeight
 * to the world, so the outline has to be drawn and the wall type chosen before it.
 */
#include "editor/PlateauEditor.h"

#include "editor/CommandBar.h"
#include "editor/EdgeRules.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/HeightEditor.h"
#include "editor/LookupWindows.h"
#include "editor/MapViewLayers.h"
#include "editor/MetaObject.h"
#include "editor/StateBar.h"
#include "plates/PlateManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kPlateauMarkerHalf = 5;
constexpr int32_t kPlateauSmallStep = 4;
constexpr int32_t kPlateauBigStep = 16;
constexpr int32_t kPlateauTopShift = 16;

// AddItems gets no count, so the row with kCommandTableEnd has to stay last.
const TCommandTableRow kPlateauCommands[] = {
    {kCommandGroupExtra, "Create Polygon", kPlateauCommandBase + kPlateauCreatePolygon},
    {kCommandGroupExtra, "Move Polygon", kPlateauCommandBase + kPlateauMovePolygon},
    {kCommandGroupExtra, "Move Vertex", kPlateauCommandBase + kPlateauMoveVertex},
    {kCommandGroupExtra, "Delete Vertex", kPlateauCommandBase + kPlateauDeleteVertex},
    {kCommandGroupExtra, "Insert Vertex", kPlateauCommandBase + kPlateauInsertVertex},
    {kCommandGroupExtra, "Select Walltype", kPlateauCommandBase + kPlateauSelectWallType},
    {kCommandGroupExtra, "Generate Plateau", kPlateauCommandBase + kPlateauGenerate},
    {0, nullptr, kCommandTableEnd},
};

// Indexed by submode, so the order has to follow EPlateauSubmode.
const char* const kPlateauModeTexts[] = {
    "plateau mode / submode none",   "plateau mode / create polygon", "plateau mode / move polygon",
    "plateau mode / move vertex",    "plateau mode / delete vertex",  "plateau mode / insert vertex",
    "plateau mode / select walltype", "plateau mode / generate plateau",
};

// A world coordinate on the nearest line of the 64-unit grid.
int32_t PlateauGridPoint(int32_t w)
{
    // Adding half a cell before the division does the rounding: 95 gives 127 / 64 = 1 and so 64,
    // while 96 gives 128 / 64 = 2 and so 128.
    return (w + kPlateauGrid / 2) / kPlateauGrid * kPlateauGrid;
}

bool PlateauOnGrid(int32_t w)
{
    return w % kPlateauGrid == 0;
}

} // namespace

CPlateauEditor::CPlateauEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("PLATEAU_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kPlateauEditorCommand, true);
        // Cleared first so that the group holds just this module's commands.
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kPlateauCommands);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Plateau Editor");
}

CPlateauEditor::~CPlateauEditor()
{
    CloseWallTypeWindow();
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kPlateauEditorCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

int CPlateauEditor::OnCommand(int32_t id)
{
    // The base number itself goes to the base class, so no command selects submode none. 8004
    // becomes submode 4, delete vertex.
    if (id > kPlateauCommandBase && id <= kPlateauCommandBase + kPlateauGenerate) {
        SetSubmode(id - kPlateauCommandBase);
        return 0;
    }
    return CEditorModule::OnCommand(id);
}

void CPlateauEditor::CloseWallTypeWindow()
{
    CPlate* window = m_wallTypeWindow;
    if (!window)
        return;
    // The window's farewell comes back through OnWallTypeChosen while this
    // module still lives, and forgets it.
    if (g_PlateManager)
        g_PlateManager->RemovePlate(kEditorPlateLayer, window);
    // Still set if no farewell came. Without a plate manager the window was not handed over in
    // SetSubmode, so it is deleted here.
    if (m_wallTypeWindow == window) {
        m_wallTypeWindow = nullptr;
        if (!g_PlateManager)
            delete window;
    }
}

// A switch drops the selection and a running drag, so an index picked in one submode is not used
// in the next. The outline survives, except that creating a polygon starts from an empty one.
void CPlateauEditor::SetSubmode(int32_t n)
{
    m_submode = n;
    m_selectedVertex = -1;
    m_selectedEdge = -1;
    m_dragging = false;
    if (m_view) {
        // Keeps an unknown number from reading past the text table; it is stored all the same and
        // then matches no case below.
        const bool known = n >= kPlateauNone && n <= kPlateauGenerate;
        m_view->SetModeText("%s", known ? kPlateauModeTexts[n] : "plateau mode / illegal submode");
    }
    switch (n) {
    case kPlateauCreatePolygon:
        m_outline.Clear();
        m_raisedOutline.Clear();
        break;
    case kPlateauSelectWallType: {
        m_plateauList.Clear();
        // The old window goes before the new one is stored, so the module holds one at most. The
        // list emptied above stays empty until a type is chosen.
        CloseWallTypeWindow();
        auto* window = new CLookupWindow(kLookupWallTypes, OnWallTypeChosen, this);
        m_wallTypeWindow = window;
        if (g_PlateManager)
            g_PlateManager->AddPlate(kEditorPlateLayer, window, kPlateauWindowX, kPlateauWindowY, 0);
        break;
    }
    case kPlateauGenerate:
        // Without resolved edges no walls are placed, but the ground is raised all the same, by a
        // height the keypad can have changed since the wall type was chosen.
        ComputeRaisedOutline();
        PlaceWalls();
        if (g_World)
            g_World->RaisePlateau(m_raisedOutline, m_cellHeight);
        break;
    default: break;
    }
}

void CPlateauEditor::OnWallTypeChosen(void* module, int32_t index, CLookupWindow* window)
{
    auto* editor = static_cast<CPlateauEditor*>(module);
    if (!editor)
        return;
    if (index == -1) {
        // The comparison keeps the farewell of an earlier window from clearing the pointer to a
        // newer one.
        if (editor->m_wallTypeWindow == window)
            editor->m_wallTypeWindow = nullptr;
        return;
    }
    editor->ChooseWallType(index);
}

// Takes the wall's minimum height as the new cell height, which discards earlier keypad changes,
// then cuts the outline into edges. Resolve comes after the loop because it needs the wall type
// and the complete set of edges to see which of them meet in a corner.
void CPlateauEditor::ChooseWallType(int32_t index)
{
    m_wallType = index;
    m_plateauList.SetWallType(index);
    m_cellHeight = std::clamp(g_EdgeRules.GetMinHeight(index), 0, kPlateauMaxCellHeight);
    const int32_t count = m_outline.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TPolygonVertex a = *m_outline.GetVertex(i);
        // For the last edge the index equals count, so closing the outline relies on GetVertex
        // wrapping round to the first vertex.
        const TPolygonVertex b = *m_outline.GetVertex(i + 1);
        // The list wants the left end as the start, whichever way round the outline was drawn.
        const TPolygonVertex start = a.x < b.x ? a : b;
        const int32_t dx = std::abs(b.x - a.x);
        if (a.y == b.y) {
            // y grows downwards, so the probe 2 units below the middle tells whether the plateau
            // lies on the lower side.
            m_plateauList.AddEdge(start.x, start.y, dx, true, m_outline.Contains(start.x + dx / 2, start.y + 2));
        } else {
            // An edge that is not horizontal is taken to rise to the right at 45 degrees, so dx
            // serves for both axes and the length is 2 * dx. From (64, 192) to (192, 64) dx is
            // 128, the length 256 and the probe (130, 128), just right of the middle.
            const bool inside = m_outline.Contains(start.x + dx / 2 + 2, start.y - dx / 2);
            m_plateauList.AddEdge(start.x, start.y, 2 * dx, false, inside);
        }
    }
    m_plateauList.Resolve();
    ComputeRaisedOutline();
}

// Copies the outline and shifts it edge by edge, by distances taken from the wall's size. With no
// wall type a and b stay 0, and then the edges that have the plateau below them are the ones that
// still move.
void CPlateauEditor::ComputeRaisedOutline()
{
    int32_t a = 0;
    int32_t b = 0;
    if (m_wallType >= 0) {
        const int32_t width = int16_t(g_EdgeRules.GetMinWidth(m_wallType));
        const int32_t depth = int16_t(g_EdgeRules.GetMinDepth(m_wallType));
        // b is the width rounded up to a multiple of 32; a is half the depth rounded up that way,
        // plus 16. A width of 40 gives b = 64, a depth of 40 gives a = 48.
        b = ((width + 31) >> 5) << 5;
        a = ((depth + 63) >> 5) << 4;
    }
    m_raisedOutline = m_outline;
    const int32_t count = m_raisedOutline.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = i == 0 ? count - 1 : i - 1;
        TPolygonVertex current = *m_raisedOutline.GetVertex(i);
        TPolygonVertex previous = *m_raisedOutline.GetVertex(p);
        const bool previousLeft = previous.x <= current.x;
        const TPolygonVertex& left = previousLeft ? previous : current;
        const TPolygonVertex& right = previousLeft ? current : previous;
        int32_t moveX = 0;
        int32_t moveY = 0;
        if (left.y == right.y) {
            // Probed in m_outline, since the copy is changing while the loop runs. An upper edge
            // moves by the fixed 16 and a lower edge by a, both up along the diagonal.
            const bool insideBelow = m_outline.Contains(left.x + (right.x - left.x) / 2, left.y + 2);
            moveX = insideBelow ? kPlateauTopShift : a;
            moveY = insideBelow ? -kPlateauTopShift : -a;
        } else {
            const int32_t quarter = (right.x - left.x) >> 2;
            // A diagonal with the plateau on its right stays; one with the plateau on its left
            // moves left by b.
            if (!m_outline.Contains(left.x + quarter + 2, left.y - quarter))
                moveX = -b;
        }
        // Both ends move, so a vertex collects the shifts of its two edges. With a = 48 and b = 64
        // the lower right corner (256, 256) of a parallelogram moves by (48, -48) and then (-64,
        // 0) to (240, 208).
        current.x += moveX;
        current.y += moveY;
        previous.x += moveX;
        previous.y += moveY;
        m_raisedOutline.SetVertex(previous.x, previous.y, p);
        m_raisedOutline.SetVertex(current.x, current.y, i);
    }
}

// Walks each edge from its start corner and places its elements in the map. DrawWalls previews the
// same walk, so a change to the order or the steps belongs in both.
void CPlateauEditor::PlaceWalls()
{
    if (!g_MetaObjectList)
        return;
    for (int32_t n = 0; n < m_plateauList.GetEdgeCount(); ++n) {
        const PlateauEdge& edge = *m_plateauList.GetEdge(n);
        int32_t x = edge.startX + 1;
        int32_t y = edge.startY - 1;
        // Backwards, because the last element of the list belongs at the start corner.
        for (auto element = edge.elements.rbegin(); element != edge.elements.rend(); ++element) {
            g_MetaObjectList->PlaceMetaObject(x, y, 0, *element, false, false);
            if (edge.horizontal) {
                // The extra 1 starts the next element just past this one: an extent of 31 gives a
                // step of 32.
                x += g_MetaObjectList->GetExtentX(*element) + 1;
            } else {
                const int32_t step = g_MetaObjectList->GetExtentDepth(*element) + 1;
                x += step;
                y -= step;
            }
        }
    }
}

// The distance has to be below 20, so 19 still picks and 20 does not. An index below 0 also counts
// as no vertex.
void CPlateauEditor::PickVertex(int32_t x, int32_t y)
{
    const CEditorPolygon::TNearest& nearest = m_outline.FindNearestVertex(x, y);
    m_selectedVertex = nearest.index >= 0 && nearest.distance < kPlateauPickDistance ? nearest.index : -1;
}

void CPlateauEditor::PickEdge(int32_t x, int32_t y)
{
    const CEditorPolygon::TNearest& nearest = m_outline.FindNearestEdge(x, y);
    m_selectedEdge = nearest.index >= 0 && nearest.distance < kPlateauPickDistance ? nearest.index : -1;
}

bool CPlateauEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    if (!key.down || (key.key != kVkKeypadPlus && key.key != kVkKeypadMinus))
        return false;
    const int32_t step = key.ctrl ? kPlateauBigStep : kPlateauSmallStep;
    const int32_t delta = key.key == kVkKeypadPlus ? step : -step;
    // Stops at the ends of the range: 1016 plus a Ctrl step of 16 gives 1020, not 1032.
    m_cellHeight = std::clamp(m_cellHeight + delta, 0, kPlateauMaxCellHeight);
    if (m_view)
        m_view->ShowMessage("Cell height %d", m_cellHeight);
    return true;
}

void CPlateauEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    if (!m_view)
        return;
    const int32_t wx = m_view->GetOriginX() + mouse.x;
    const int32_t wy = m_view->GetOriginY() + mouse.y;
    // Snapped coordinates serve for appending and dragging vertices; picking, moving the polygon
    // and inserting use the exact position.
    const int32_t gx = PlateauGridPoint(wx);
    const int32_t gy = PlateauGridPoint(wy);
    switch (m_submode) {
    case kPlateauCreatePolygon:
        if (mouse.leftPressed)
            m_outline.Append(gx, gy);
        break;
    case kPlateauMovePolygon:
        if (mouse.leftPressed) {
            m_dragging = true;
            m_anchorX = wx;
            m_anchorY = wy;
        }
        if (m_dragging) {
            // Moves by the step since the last event, which is why the anchor follows the pointer.
            // On the press itself the step is 0.
            m_outline.Move(wx - m_anchorX, wy - m_anchorY);
            m_anchorX = wx;
            m_anchorY = wy;
        }
        if (mouse.leftReleased)
            m_dragging = false;
        break;
    case kPlateauMoveVertex:
        // No picking during a drag, or the selection would jump to another vertex that the pointer
        // passes.
        if (!m_dragging)
            PickVertex(wx, wy);
        if (mouse.leftPressed && m_selectedVertex != -1)
            m_dragging = true;
        if (m_dragging)
            m_outline.SetVertex(gx, gy, m_selectedVertex);
        // Tested after the move, so the position of the release still counts.
        if (mouse.leftReleased)
            m_dragging = false;
        break;
    case kPlateauDeleteVertex:
        PickVertex(wx, wy);
        if (mouse.leftPressed && m_selectedVertex != -1) {
            m_outline.DeleteVertex(m_selectedVertex);
            // Deleting renumbers the vertices, so the old index is dropped until the next event
            // picks again.
            m_selectedVertex = -1;
        }
        break;
    case kPlateauInsertVertex:
        PickEdge(wx, wy);
        if (mouse.leftPressed && m_selectedEdge != -1) {
            m_outline.InsertVertex(wx, wy, m_selectedEdge);
            m_selectedEdge = -1;
        }
        break;
    default: break;
    }
}

// Marks the edges that walls can follow: horizontal or rising to the right at 45 degrees, with
// both ends on the grid. (0, 128) to (128, 0) qualifies; (0, 0) to (128, 128) falls to the right
// and stays white.
int32_t CPlateauEditor::OutlineEdgeColour(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const bool risesRight = (x2 < x1 && y1 < y2) || (x2 >= x1 && y2 < y1);
    const bool wallDirection = y1 == y2 || (std::abs(x2 - x1) == std::abs(y2 - y1) && risesRight);
    const bool onGrid = PlateauOnGrid(x1) && PlateauOnGrid(y1) && PlateauOnGrid(x2) && PlateauOnGrid(y2);
    return wallDirection && onGrid ? kPlateauOnGridColour : kMapViewWhite;
}

// Like the other drawing helpers it uses m_view unchecked; OnFrame returns early without a view.
void CPlateauEditor::DrawOutline(bool markers) const
{
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    const int32_t count = m_outline.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TPolygonVertex a = *m_outline.GetVertex(i);
        const TPolygonVertex b = *m_outline.GetVertex(i + 1);
        const int32_t colour = i == m_selectedEdge ? kPlateauSelectedColour : OutlineEdgeColour(a.x, a.y, b.x, b.y);
        const int32_t x1 = a.x - ox, y1 = a.y - oy, x2 = b.x - ox, y2 = b.y - oy;
        MapViewLine(x1, y1, x2, y2, colour);
        const int32_t h = m_cellHeight;
        if (h > 0) {
            MapViewLine(x1, y1 - h, x2, y2 - h, kPlateauLiftColour);
            MapViewLine(x1, y1, x1, y1 - h, kPlateauLiftColour);
            MapViewLine(x2, y2, x2, y2 - h, kPlateauLiftColour);
        }
        if (markers) {
            // Just the edge's first vertex gets a box, as its second is the first of the next
            // edge.
            const int32_t marker = i == m_selectedVertex ? kPlateauSelectedColour : kMapViewWhite;
            const int32_t d = kPlateauMarkerHalf;
            MapViewLine(x1 - d, y1 - d, x1 + d, y1 - d, marker);
            MapViewLine(x1 + d, y1 - d, x1 + d, y1 + d, marker);
            MapViewLine(x1 + d, y1 + d, x1 - d, y1 + d, marker);
            MapViewLine(x1 - d, y1 + d, x1 - d, y1 - d, marker);
        }
    }
}

void CPlateauEditor::DrawWalls() const
{
    if (!g_MetaObjectList)
        return;
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    for (int32_t n = 0; n < m_plateauList.GetEdgeCount(); ++n) {
        const PlateauEdge& edge = *m_plateauList.GetEdge(n);
        int32_t x = edge.startX - ox;
        int32_t y = edge.startY - oy;
        for (auto element = edge.elements.rbegin(); element != edge.elements.rend(); ++element) {
            const int32_t w = g_MetaObjectList->GetExtentX(*element);
            const int32_t d = g_MetaObjectList->GetExtentDepth(*element);
            // The element's footprint is a parallelogram, w along x and d along the diagonal.
            MapViewLine(x, y, x + d, y - d, kPlateauWallColour);
            MapViewLine(x + d, y - d, x + w + d, y - d, kPlateauWallColour);
            MapViewLine(x + w + d, y - d, x + w, y, kPlateauWallColour);
            MapViewLine(x + w, y, x, y, kPlateauWallColour);
            if (edge.horizontal) {
                x += w + 1;
            } else {
                x += d + 1;
                y -= d + 1;
            }
        }
    }
}

void CPlateauEditor::DrawRaisedOutline(const CEditorPolygon& polygon, int32_t colour) const
{
    MapViewPolygonAt(-m_view->GetOriginX(), -m_view->GetOriginY(), polygon, colour);
}

void CPlateauEditor::OnFrame()
{
    if (!m_view)
        return;
    // The map goes first so that the outlines lie on top of it.
    m_view->Draw();
    switch (m_submode) {
    case kPlateauCreatePolygon:
    case kPlateauMovePolygon:
    case kPlateauInsertVertex: DrawOutline(false); break;
    case kPlateauMoveVertex:
    case kPlateauDeleteVertex: DrawOutline(true); break;
    case kPlateauSelectWallType:
    case kPlateauGenerate:
        DrawWalls();
        DrawOutline(false);
        DrawRaisedOutline(m_raisedOutline, kMapViewWhite);
        break;
    default: break;
    }
}

CEditorModule* MakePlateauEditor(CEditorMapView* view)
{
    return new CPlateauEditor(view);
}
