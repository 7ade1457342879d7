// The cell grid's debug overlay: row and cell boundaries, the flags and the
// path finder's marks as labels, and boxes of the cells with heights.
#include "world/CellManager.h"

#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>

namespace {

constexpr uint16_t kRowLineColour = 31;
constexpr uint16_t kCellLineColour = 0x7FFF;
constexpr uint16_t kCellBoxColour = 4095;
constexpr int32_t kLabelStep = 10;

// Rounds down where C++ division rounds towards zero: -1 / 32 gives 0, and 0 > -1 makes it -1.
// Needs a positive divisor. Without it a view ending just above the grid would count row 0 as
// visible.
int32_t FloorDiv(int32_t value, int32_t divisor)
{
    const int32_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Puts a renderer in place of the current one while the labels are drawn.
class RendererScope {
public:
    explicit RendererScope(VorskedRenderer* renderer) : m_previous(g_VorskedRenderer)
    {
        // With a null renderer the current one stays in use.
        if (renderer)
            g_VorskedRenderer = renderer;
    }
    ~RendererScope() { g_VorskedRenderer = m_previous; }
    RendererScope(const RendererScope&) = delete;
    RendererScope& operator=(const RendererScope&) = delete;

private:
    VorskedRenderer* m_previous;
};

// Several labels share a spot and overprint one another when a cell has more than one of their
// flags.
void DrawLabels(const CellRecord& cell, uint16_t generation, int32_t x, int32_t y)
{
    const uint16_t flags = cell.flags;
    const int count = StampCount(flags);
    if (flags & kCellBlocked)
        ScreenPrintf(x, y, "Us(%d)", count);
    if (flags & kCellBlocksPlayer)
        ScreenPrintf(x, y + kLabelStep, "Pb(%d)", count);
    if (flags & kCellWalkOn)
        ScreenPrintf(x, y, "Wa");
    if (flags & kCellBusy)
        ScreenPrintf(x, y, "Busy");
    if (flags & kCellClosedDoor)
        ScreenPrintf(x, y, "Door");
    if (flags & kCellLight)
        ScreenPrintf(x, y, "Light");
    if (flags & kCellLever)
        ScreenPrintf(x, y + 2 * kLabelStep, "Lever");

    const uint16_t search = cell.search;
    // The upper bits hold the generation of the search that left the marks; marks of another
    // generation are stale and not drawn.
    if (search >> kSearchGenerationShift != generation)
        return;
    if (search & kSearchOpen) {
        if (search & kSearchFromStart)
            ScreenPrintf(x, y, "O1");
        if (search & kSearchFromGoal)
            ScreenPrintf(x, y, "O2");
    }
    if (search & kSearchClosed) {
        if (search & kSearchFromStart)
            ScreenPrintf(x + kLabelStep, y, "C1");
        if (search & kSearchFromGoal)
            ScreenPrintf(x + kLabelStep, y, "C2");
    }
}

} // namespace

// Draws the outline on the ground, the same outline moved up by `raise`, and the four uprights
// between them. For (64, 32) the corners are (64, 32), (96, 32), (64, 64) and (32, 64).
void CCellManager::DrawCellBox(int32_t x, int32_t y, int32_t raise)
{
    // The outline from the top corner round: along the row, then down the
    // slanted side and back along the row below.
    const int32_t cornerX[4] = {x, x + kCellUnits, x, x - kCellUnits};
    const int32_t cornerY[4] = {y, y, y + kCellUnits, y + kCellUnits};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        DrawLineClipped(cornerX[i], cornerY[i], cornerX[j], cornerY[j], kCellBoxColour);
        DrawLineClipped(cornerX[i], cornerY[i] - raise, cornerX[j], cornerY[j] - raise, kCellBoxColour);
        DrawLineClipped(cornerX[i], cornerY[i], cornerX[i], cornerY[i] - raise, kCellBoxColour);
    }
}

// Row lines and height boxes are drawn in both modes; mode 0 adds the slanted cell sides, any
// other mode the labels. Nothing is drawn without a screen size or when the view misses the grid.
void CCellManager::DrawDebugOverlay(int32_t viewX, int32_t viewY, int32_t mode, VorskedRenderer* target) const
{
    const int32_t width = g_ScreenWidth;
    const int32_t height = g_ScreenHeight;
    if (width <= 0 || height <= 0)
        return;
    // Row v covers y from 32 v; its cell of column c covers x from 32 c - 32
    // to 32 c + 32, its top corner at (32 c, 32 v).
    const int32_t firstRow = std::max(0, FloorDiv(viewY, kCellUnits));
    const int32_t lastRow = std::min(kCellRows - 1, FloorDiv(viewY + height - 1, kCellUnits));
    const int32_t firstColumn = std::max(0, FloorDiv(viewX, kCellUnits));
    // A cell begins 32 to the left of its top corner, so one more column can reach into the view:
    // width 640 at viewX 0 gives 671 / 32 = column 20, which starts at x 608.
    const int32_t lastColumn = std::min(kCellColumns - 1, FloorDiv(viewX + width + kCellUnits - 1, kCellUnits));
    if (firstRow > lastRow || firstColumn > lastColumn)
        return;

    for (int32_t v = firstRow; v <= lastRow; ++v) {
        const int32_t y = v * kCellUnits - viewY;
        DrawLineClipped(0, y, width - 1, y, kRowLineColour);
        if (mode != 0)
            continue;
        // The extra line is the right side of the last cell.
        for (int32_t c = firstColumn; c <= lastColumn + 1; ++c) {
            const int32_t x = c * kCellUnits - viewX;
            DrawLineClipped(x, y, x - kCellUnits, y + kCellUnits, kCellLineColour);
        }
    }

    if (mode != 0) {
        // The target renderer serves the labels only; the scope ends before the boxes are drawn.
        RendererScope scope(target);
        for (int32_t v = firstRow; v <= lastRow; ++v)
            for (int32_t c = firstColumn; c <= lastColumn; ++c)
                DrawLabels(Cell(c + kCellColumns * v), m_generation, c * kCellUnits - viewX, v * kCellUnits - viewY);
    }

    for (int32_t v = firstRow; v <= lastRow; ++v)
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            const CellRecord& cell = Cell(c + kCellColumns * v);
            // A cell with both heights 0 gets no box. Heights 3 and 2 give a box 4 * 5 = 20 high.
            if (cell.floorHeight || cell.surfaceHeight)
                DrawCellBox(c * kCellUnits - viewX, v * kCellUnits - viewY,
                            4 * (int32_t(cell.floorHeight) + cell.surfaceHeight));
        }
}

void CCellManager::DrawPathDebug(int32_t viewX, int32_t viewY, const CellPoint* points, int32_t count) const
{
    for (int32_t i = 0; points && i < count; ++i) {
        // The top corner of the cell, undoing the slant: u 5 and v 3 give x 64 and y 96 before the
        // view is taken off.
        const int32_t x = kCellUnits * (points[i].u - points[i].v) - viewX;
        const int32_t y = kCellUnits * points[i].v - viewY;
        if (x > 0 && x < g_ScreenWidth && y > 0 && y < g_ScreenHeight)
            ScreenPrintf(x, y, "P");
    }
}
