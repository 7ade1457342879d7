/*
 * Draws a small map of the cells around a position, marking the borders between sight blockers and
 * open cells. Draw works out which columns and rows fit at the current zoom, gets the two side
 * pictures through HoldPictures and places one with DrawSide at each border it finds. The pictures
 * stay requested between calls and belong to the manager that gave them, so a change of
 * g_ImageManager makes the view drop its slots and request new ones. Without pictures the sides
 * are left out, but the centre diamond can still be drawn.
 */
#include "world/CellWallView.h"

#include "graphics/DrawCommands.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "world/CellManager.h"

#include <algorithm>

namespace {

constexpr int32_t kViewLeft = 256;
constexpr int32_t kViewWidth = 320;
constexpr int32_t kViewHeight = 256;
constexpr int32_t kMaxCellSize = 16;
constexpr int32_t kDepth = -32000;
constexpr int32_t kDiamondRadius = 3;
constexpr uint16_t kDiamondColour = 0xFFFF;

// Cells outside the grid count as open, so Draw can ask about neighbours past the edge, and a
// blocker in the last column still gets its right side.
bool BlocksSight(const CCellManager& cells, int32_t c, int32_t v)
{
    if (c < 0 || c >= kCellColumns || v < 0 || v >= kCellRows)
        return false;
    return (cells.Cell(c + kCellColumns * v).flags & kCellBlocksSight) != 0;
}

} // namespace

CCellWallView::~CCellWallView()
{
    ReleasePictures();
}

void CCellWallView::ZoomIn()
{
    m_zoom = std::max(kWallViewMinZoom, m_zoom / 2);
}

void CCellWallView::ZoomOut()
{
    m_zoom = std::min(kWallViewMaxZoom, m_zoom * 2);
}

void CCellWallView::ReleasePictures()
{
    // Only into the manager that gave them.
    if (m_images && m_images == g_ImageManager)
        for (int32_t& slot : m_slots)
            if (slot >= 0)
                m_images->ReleaseImage(slot, kWallViewImageList);
    // Forgetting the manager as well as the slots is what lets HoldPictures request again.
    m_images = nullptr;
    m_slots[0] = m_slots[1] = -1;
}

bool CCellWallView::HoldPictures()
{
    if (m_images != g_ImageManager)
        ReleasePictures();
    CImageManager* images = g_ImageManager;
    if (!images || images->ListCount() <= kWallViewImageList ||
        images->GetImageCount(kWallViewImageList) <= kWallViewColumnSide)
        return false;
    if (!m_images) {
        m_images = images;
        m_slots[kWallViewRowSide] = images->RequestImage(kWallViewRowSide, kWallViewImageList);
        m_slots[kWallViewColumnSide] = images->RequestImage(kWallViewColumnSide, kWallViewImageList);
    }
    return true;
}

void CCellWallView::DrawSide(int32_t picture, int32_t x, int32_t y)
{
    const TImageRecord* image = m_images->GetImage(m_slots[picture], kWallViewImageList);
    if (image && (image->flags & kImageIsSprite) && !(image->flags & kImageIsSprite32) && image->data &&
        g_VorskedRenderer)
        g_VorskedRenderer->DrawSprite(image->Sprite(), x, y, kDepth, 0, 0, 0, 0);
}

void CCellWallView::Draw(int32_t x, int32_t y, int32_t u, int32_t v)
{
    const CCellManager* cells = m_cells ? m_cells : g_CellManager;
    if (!cells)
        return;
    // Zoom doubles from 1 to 16, so the division is exact: zoom 4 gives 4 pixels a cell, 80
    // columns and 64 rows.
    const int32_t size = kMaxCellSize / m_zoom;
    const int32_t columns = kViewWidth / size;
    const int32_t rows = kViewHeight / size;
    const int32_t centreColumn = u - v;
    // Clamped at the grid's edge, where the centre cell then leaves the middle of the view. At
    // zoom 1 a centre column of 18 starts the view at 8, one of 6 at 0.
    const int32_t firstColumn = std::max(0, centreColumn - columns / 2);
    const int32_t firstRow = std::max(0, v - rows / 2);
    const int32_t lastColumn = std::min(kCellColumns - 1, firstColumn + columns - 1);
    const int32_t lastRow = std::min(kCellRows - 1, firstRow + rows - 1);
    const int32_t left = x + kViewLeft;

    if (HoldPictures()) {
        for (int32_t row = firstRow; row <= lastRow; ++row)
            for (int32_t column = firstColumn; column <= lastColumn; ++column) {
                if (!BlocksSight(*cells, column, row))
                    continue;
                const int32_t px = left + (column - firstColumn) * size;
                const int32_t py = y + (row - firstRow) * size;
                // Each side is drawn from its blocker, never from the open cell. The first visible
                // column and row leave out their outer side.
                if (column > firstColumn && !BlocksSight(*cells, column - 1, row))
                    DrawSide(kWallViewColumnSide, px, py);
                if (row > firstRow && !BlocksSight(*cells, column, row - 1))
                    DrawSide(kWallViewRowSide, px, py);
                if (!BlocksSight(*cells, column + 1, row))
                    DrawSide(kWallViewColumnSide, px + size, py);
                if (!BlocksSight(*cells, column, row + 1))
                    DrawSide(kWallViewRowSide, px, py + size);
            }
    }

    // The centre column u - v can be negative or past the grid, and then there is no cell to mark.
    if (centreColumn < firstColumn || centreColumn > lastColumn || v < firstRow || v > lastRow)
        return;
    const int32_t cx = left + (centreColumn - firstColumn) * size + size / 2;
    const int32_t cy = y + (v - firstRow) * size + size / 2;
    const int32_t r = kDiamondRadius;
    DrawLineClipped(cx, cy - r, cx + r, cy, kDiamondColour);
    DrawLineClipped(cx + r, cy, cx, cy + r, kDiamondColour);
    DrawLineClipped(cx, cy + r, cx - r, cy, kDiamondColour);
    DrawLineClipped(cx - r, cy, cx, cy - r, kDiamondColour);
}
