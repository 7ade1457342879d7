/*
 * Raises and lowers terrain cells picked on the map, either by dragging rectangles or by filling a
 * connected patch of equal height. Cells are addressed as (s, r), with r the world y and s the sum
 * of world x and y, both divided by kCellUnits. The mouse only builds the selection; the keypad
 * plus and minus keys then step its cells through RaiseCell, which reads and writes the shared
 * cell grid. The filled area takes precedence over the rectangles while it has bounds.
 */
#include "editor/HeightEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/MapViewLayers.h"
#include "editor/StateBar.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kHeightRectColour = 0xFFFF;
constexpr int32_t kHeightAreaColour = 0xF800;
constexpr int32_t kLastCellColumn = kCellColumns - 1;

// The grid column is s - r, so the valid range of s moves one to the right with each row.
bool HeightCellOnGrid(int32_t s, int32_t r)
{
    return r >= 0 && r < kCellRows && s - r >= 0 && s - r <= kLastCellColumn;
}

} // namespace

// The loaded world's manager comes first, then the global one. The result can be null.
CCellManager* EditorCellGrid()
{
    if (g_World && g_World->Managers().cells)
        return g_World->Managers().cells;
    return g_CellManager;
}

int32_t GetEditorCellHeight(int32_t s, int32_t r)
{
    return MapViewCellHeight(EditorCellGrid(), s, r);
}

// Does nothing without a grid or for a cell off it, so callers may pass cells beyond the map edge.
// Heights stay within 0 and 255 steps.
void SetEditorCellHeight(int32_t s, int32_t r, int32_t height)
{
    CCellManager* cells = EditorCellGrid();
    if (cells && HeightCellOnGrid(s, r))
        cells->SetCellHeight(s, r, std::clamp(height, 0, 255 * kHeightStep));
}

// Moves a point to mid-row, and to a whole multiple of kCellUnits in x, while keeping it in its
// own cell. With U for kCellUnits, x = 3.25U and y = 2.5U give m = 0.5U and t = 2.75U, so the
// corner is (3U, 2.5U); both points are in s 5, r 2.
void SnapHeightCorner(int32_t x, int32_t y, int32_t* sx, int32_t* sy)
{
    const int32_t m = y % kCellUnits;
    *sy = y - m + kCellUnits / 2;
    const int32_t t = x + m - kCellUnits;
    *sx = t - t % kCellUnits + kCellUnits;
}

// ---- CHeightRunSource

void CHeightRunSource::SetSeed(int32_t a, int32_t b)
{
    const int32_t s = (a + b) / kCellUnits;
    const int32_t r = b / kCellUnits;
    if (!HeightCellOnGrid(s, r))
        return;
    // A cell of height 0 or off the grid leaves the previous seed and target height in place.
    const int32_t height = GetEditorCellHeight(s, r);
    if (height == 0)
        return;
    CCellRunSource::SetSeed(s, r);
    m_targetHeight = height;
}

// Widens from s to both sides while the height equals the target. Both ends of the run are
// inclusive, and the column tests stop it at the grid's edges.
std::optional<CellRun> CHeightRunSource::FindRun(int32_t s, int32_t r)
{
    if (!HeightCellOnGrid(s, r) || GetEditorCellHeight(s, r) != m_targetHeight)
        return std::nullopt;
    CellRun run{s, s};
    while (run.first - 1 - r >= 0 && GetEditorCellHeight(run.first - 1, r) == m_targetHeight)
        --run.first;
    while (run.last + 1 - r <= kLastCellColumn && GetEditorCellHeight(run.last + 1, r) == m_targetHeight)
        ++run.last;
    return run;
}

// ---- CHeightEditor

CHeightEditor::CHeightEditor(CEditorMapView* view) : CEditorModule(view), m_heightView(view)
{
    if (m_heightView)
        m_heightView->SelectProperties("HEIGHT_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kHeightEditorCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Height Editor");
    if (m_heightView)
        m_heightView->SetModeText("%s", "height editing");
    m_floodArea.SetRunSource(&m_runSource);
}

CHeightEditor::~CHeightEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kHeightEditorCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    m_floodArea.Clear();
}

// Every key counts as handled, whether or not it changed a height. Key releases change nothing.
bool CHeightEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    if (key.key == kVkKeypadPlus)
        ApplyHeightDelta(1);
    else if (key.key == kVkKeypadMinus)
        ApplyHeightDelta(-1);
    return true;
}

void CHeightEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    if (!m_heightView)
        return;
    const int32_t wx = m_heightView->GetOriginX() + mouse.x;
    const int32_t wy = m_heightView->GetOriginY() + mouse.y;
    int32_t snappedX = 0;
    int32_t snappedY = 0;
    SnapHeightCorner(wx, wy, &snappedX, &snappedY);
    if (mouse.leftPressed && mouse.ctrl && mouse.shift) {
        m_runSource.SetSeed(wx, wy);
        m_floodArea.Clear();
        m_floodArea.Fill((wx + wy) / kCellUnits, wy / kCellUnits);
        m_floodArea.ComputeBounds();
    } else if (mouse.leftPressed) {
        // Ctrl keeps the earlier rectangles; a plain press starts over. The newest one goes to the
        // front, where the drag below finds it.
        if (!mouse.ctrl)
            m_rectangles.clear();
        m_rectangles.insert(m_rectangles.begin(), HeightSelectRect{snappedX, snappedY, snappedX, snappedY});
        m_dragging = true;
    }
    if (m_dragging && !m_rectangles.empty()) {
        m_rectangles.front().endX = snappedX;
        m_rectangles.front().endY = snappedY;
    }
    // Cleared after the corner update, so the release position still counts.
    if (mouse.leftReleased)
        m_dragging = false;
}

void CHeightEditor::ApplyHeightDelta(int32_t delta)
{
    // Marks that no height has been set yet; RaiseCell overwrites it.
    m_lastHeight = -1;
    if (m_floodArea.HasBounds()) {
        // Each area cell once, as the walk over the bounding box with
        // Contains would find them, without its search per cell.
        for (int32_t n = 0; n < m_floodArea.RowCount(); ++n) {
            const CCellFloodRow& row = m_floodArea.Row(n);
            for (const CellRun& run : row.Runs())
                for (int32_t s = run.first; s <= run.last; ++s)
                    RaiseCell(s, row.Row(), delta);
        }
    } else {
        for (const HeightSelectRect& rect : m_rectangles)
            ApplyToRectangle(rect, delta);
    }
    // The height the cells were given, or why nothing changed.
    if (m_heightView && m_lastHeight >= 0)
        m_heightView->ShowMessage("Cell height %d", m_lastHeight);
    else if (m_heightView)
        m_heightView->ShowMessage("%s", "No cells selected: drag over them first");
}

// The drag direction picks the shape. Dragged down, each row covers the same columns. Dragged up,
// each row covers the same s values, which is a parallelogram leaning right on screen. Corners lie
// mid-row, so steps of kCellUnits reach each cell once.
void CHeightEditor::ApplyToRectangle(const HeightSelectRect& rect, int32_t delta)
{
    int32_t f = rect.startX, g = rect.startY, e = rect.endX, h = rect.endY;
    if (f >= e) {
        std::swap(f, e);
        std::swap(g, h);
    }
    if (h > g) {
        // Dragged downward: the cells under the screen rectangle it shows.
        for (int32_t y = g; y <= h; y += kCellUnits)
            for (int32_t x = f; x <= e; x += kCellUnits)
                RaiseCell((x + y) / kCellUnits, y / kCellUnits, delta);
        return;
    }
    // The rise may not exceed the width, or the upper rows would be empty. A width of 5 cells and
    // a rise of 2 give three rows of 4 cells, each starting one cell further right than the row
    // below.
    if (e - f <= g - h && h < g)
        h = g - (e - f);
    for (int32_t y = g; y >= h; y -= kCellUnits)
        for (int32_t x = f + g - y; x <= e - y + h; x += kCellUnits)
            RaiseCell((x + y) / kCellUnits, y / kCellUnits, delta);
}

void CHeightEditor::RaiseCell(int32_t s, int32_t r, int32_t delta)
{
    SetEditorCellHeight(s, r, GetEditorCellHeight(s, r) + kHeightStep * delta);
    // Read back because the clamp may have held the height at its limit.
    m_lastHeight = GetEditorCellHeight(s, r);
}

// Repeats the corner swap and rise limit of ApplyToRectangle, so the outline matches the cells
// that change; alter both together. Needs a view, which OnFrame checks first.
void CHeightEditor::DrawRectangle(const HeightSelectRect& rect) const
{
    const int32_t ox = m_heightView->GetOriginX();
    const int32_t oy = m_heightView->GetOriginY();
    int32_t x1 = rect.startX - ox, y1 = rect.startY - oy, x2 = rect.endX - ox, y2 = rect.endY - oy;
    if (x1 >= x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y2 < y1) {
        if (x2 - x1 <= y1 - y2)
            y2 = y1 - (x2 - x1);
        // From (0, 100) to (150, 60) the lean is 40, giving the corners (0, 100), (40, 60), (150,
        // 60) and (110, 100).
        const int32_t lean = y1 - y2;
        MapViewLine(x1, y1, x1 + lean, y2, kHeightRectColour);
        MapViewLine(x1 + lean, y2, x2, y2, kHeightRectColour);
        MapViewLine(x2, y2, x2 - lean, y1, kHeightRectColour);
        MapViewLine(x2 - lean, y1, x1, y1, kHeightRectColour);
        return;
    }
    MapViewLine(x1, y1, x2, y1, kHeightRectColour);
    MapViewLine(x2, y1, x2, y2, kHeightRectColour);
    MapViewLine(x2, y2, x1, y2, kHeightRectColour);
    MapViewLine(x1, y2, x1, y1, kHeightRectColour);
}

// The map is drawn first so that the cursor and selections lie on top of it.
void CHeightEditor::OnFrame()
{
    if (!m_heightView)
        return;
    m_heightView->Draw();
    m_heightView->DrawCellCursor(m_mouseX, m_mouseY);
    m_heightView->DrawCellArea(m_floodArea, kHeightAreaColour);
    for (const HeightSelectRect& rect : m_rectangles)
        DrawRectangle(rect);
}

// The caller receives a module made with new and has to delete it.
CEditorModule* MakeHeightEditor(CEditorMapView* view)
{
    return new CHeightEditor(view);
}
