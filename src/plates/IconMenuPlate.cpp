/*
 * Shows one level of a menu tree as a grid of icons and walks the tree on clicks. Layout works out
 * the grid's size and origin from the cells, the spacing and the number of children, and
 * CellPosition places a cell inside it. CellAt and Draw both build on these, so the cell that is
 * hit is the one that was drawn. Moving onto a cell builds a box for its name; a click enters a
 * submenu, goes back up or runs the callback.
 */
#include "plates/IconMenuPlate.h"

#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/MenuTree.h"
#include "plates/PlateText.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kIconCellList = 3;
constexpr int kIconHoverExtra = 20;
constexpr uint16_t kIconHoverColour = 0x2104;

// An icon 32 wide in a cell 40 wide starts 4 pixels in; a larger one sticks out on both sides. The
// depth moves only if something was drawn.
void DrawIconCentred(VorskedRenderer* renderer, const TSprite* sprite, int x, int y, int w, int h, int* depth)
{
    if (!renderer || !sprite)
        return;
    renderer->DrawSprite(sprite, x + (w - sprite->width) / 2, y + (h - sprite->height) / 2, *depth - 1, 0, 0, 0, 0);
    --*depth;
}

} // namespace

CIconMenuPlate::CIconMenuPlate(CMenuTreeNode* root, CFont* font, int32_t anchorX, int32_t anchorY,
                               int32_t cellPicture)
    : m_root(root), m_current(root), m_font(font), m_anchorX(anchorX), m_anchorY(anchorY)
{
    // Comes first, as the hover position and Layout both read the cell's size.
    m_cell.Set(cellPicture, kIconCellList);
    // Beside the cell unless the creator says otherwise.
    m_hoverX = m_cell.Width();
    Layout();
}

CIconMenuPlate::~CIconMenuPlate()
{
    DropHoverBox();
    // The plate owns the tree from its root down, whichever level is shown.
    delete m_root;
}

void CIconMenuPlate::SetLevels(CMenuTreeNode* root, CMenuTreeNode* current)
{
    // The root held before is not deleted here; the destructor deletes the one held by then.
    m_root = root;
    m_current = current;
    Layout();
}

void CIconMenuPlate::SetSpacing(int32_t x, int32_t y, int32_t columns)
{
    m_spacingX = x;
    m_spacingY = y;
    // 1 or less keeps the present number, so a caller can change the spacing alone.
    if (columns > 1)
        m_columns = columns;
    Layout();
}

void CIconMenuPlate::ResetToRoot()
{
    m_current = m_root;
    m_enabled = 1;
    Layout();
}

void CIconMenuPlate::SetHoverTextPosition(int32_t x, int32_t y, int32_t absolute)
{
    m_hoverX = x;
    m_hoverY = y;
    m_hoverAbsolute = absolute;
}

void CIconMenuPlate::SetBasePosition(int32_t x, int32_t y)
{
    m_baseX = x;
    m_baseY = y;
    Layout();
}

int CIconMenuPlate::CellCount() const
{
    return m_current ? m_current->ChildCount() : 0;
}

int CIconMenuPlate::Rows() const
{
    // 7 cells in 3 columns give 6 / 3 + 1 = 3 rows. With several columns an empty level still
    // counts as one row, since -1 / 3 is 0.
    return (CellCount() - 1) / m_columns + 1;
}

void CIconMenuPlate::Layout()
{
    const int32_t cellW = m_cell.Width();
    const int32_t cellH = m_cell.Height();
    // No gap follows the last column or row: 3 columns of 40 with a spacing of 5 are 3 * 45 - 5 =
    // 130 wide.
    m_width = m_columns * (cellW + m_spacingX) - m_spacingX;
    m_height = Rows() * (cellH + m_spacingY) - m_spacingY;
    // With m_anchorX 1 the base is added to the right-aligned place, so a negative m_baseX moves
    // the grid inwards. With m_anchorY 1 the grid hangs from m_baseY; any other value sets it on
    // the bottom edge and ignores m_baseY.
    m_originX = m_baseX + (m_anchorX == 1 ? g_ScreenWidth - m_width : 0);
    m_originY = m_anchorY == 1 ? m_baseY : g_ScreenHeight - m_height;
    // The limit of 0 is applied last, so a grid larger than the screen starts at 0.
    m_originX = std::max(0, std::min(m_originX, g_ScreenWidth - m_width));
    m_originY = std::max(0, std::min(m_originY, g_ScreenHeight - m_height));
}

void CIconMenuPlate::CellPosition(int index, int32_t* x, int32_t* y) const
{
    const int32_t stepX = m_cell.Width() + m_spacingX;
    const int32_t stepY = m_cell.Height() + m_spacingY;
    const int column = index % m_columns;
    const int row = index / m_columns;
    *x = column * stepX;
    *y = row * stepY;
    // Right-anchored, the last row ends at the right edge.
    const int count = CellCount();
    // 7 cells in 3 columns leave one in the last row; with a step of 45 it moves (3 - 1) * 45 = 90
    // to the right. A full last row must be left out, or it would move by a whole row.
    if (m_anchorX == 1 && row == Rows() - 1 && count % m_columns != 0)
        *x += (m_columns - count % m_columns) * stepX;
}

int CIconMenuPlate::CellAt(int x, int y) const
{
    const int32_t cellW = m_cell.Width();
    const int32_t cellH = m_cell.Height();
    // Asks for each cell's place instead of dividing, because the last row may be shifted. The
    // spacing between cells belongs to none of them.
    for (int i = 0; i < CellCount(); ++i) {
        int32_t cx = 0;
        int32_t cy = 0;
        CellPosition(i, &cx, &cy);
        cx += m_originX;
        cy += m_originY;
        if (x >= cx && x < cx + cellW && y >= cy && y < cy + cellH)
            return i;
    }
    return -1;
}

void CIconMenuPlate::DropHoverBox()
{
    if (m_hoverBox) {
        ReleaseSpriteTexture(m_hoverBox, 0);
        FreeSprite(&m_hoverBox);
    }
    m_hoverBoxWidth = 0;
}

void CIconMenuPlate::BuildHoverBox()
{
    // Dropped before the checks, so that leaving the cells or reaching an empty name leaves no old
    // box behind.
    DropHoverBox();
    CMenuTreeNode* node = m_hovered >= 0 && m_current ? m_current->Child(m_hovered) : nullptr;
    if (!node || !m_font)
        return;
    const int width = PlateTextWidth(m_font, node->Name().c_str());
    if (width <= 0)
        return;
    // A name 60 wide with a line height of 12 gets a box of 80 by 24; Draw starts the text 10 in
    // and 6 down, which centres it.
    const int w = width + kIconHoverExtra;
    const int h = 2 * m_font->LineHeight();
    if (h <= 0)
        return;
    std::vector<uint16_t> pixels(size_t(w) * size_t(h), kIconHoverColour);
    m_hoverBox = MakeRectSprite(pixels.data(), w, h, 0);
    m_hoverBoxWidth = w;
}

int CIconMenuPlate::MouseMove(int x, int y)
{
    if (!m_enabled)
        return 0;
    m_hovered = CellAt(x, y);
    // The box is made anew only when the cell changes, not on every move inside one.
    if (m_hovered != m_previousHovered) {
        m_previousHovered = m_hovered;
        BuildHoverBox();
    }
    return m_hovered >= 0 ? 1 : 0;
}

int CIconMenuPlate::MouseUp(int button, int, int x, int y)
{
    if (button != 0 || !m_enabled || !m_current)
        return 0;
    const int cell = CellAt(x, y);
    CMenuTreeNode* child = cell >= 0 ? m_current->Child(cell) : nullptr;
    if (!child)
        return 0;
    // A child with children is entered whatever its value. A childless one with the value -1 goes
    // up a level; at the root, which has no parent, -1 goes to the callback like any other value.
    if (child->ChildCount() > 0) {
        m_current = child;
        if (m_anchorY == 2)
            Layout();
    } else if (child->Value() == -1 && m_current->Parent()) {
        m_current = m_current->Parent();
    } else if (m_callback) {
        m_callback(child->Value());
    }
    // The index belonged to the cells before the click. With -1 in both, the next move builds the
    // box again even over the same cell.
    m_hovered = m_previousHovered = -1;
    DropHoverBox();
    return 1;
}

void CIconMenuPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (!m_current)
        return;
    const int ox = x + m_originX;
    const int oy = y + m_originY;
    const int32_t cellW = m_cell.Width();
    const int32_t cellH = m_cell.Height();
    // The depth drops by one after each thing drawn, so what the caller draws next starts nearer.
    const TMenuPictureRecord* record = m_current->Record();
    if (record) {
        if (const TSprite* first = m_current->RecordPicture(0); first && renderer) {
            const TMenuPictureBlock& block = record->blocks[0];
            // A negative x centres the picture and sets it on top of the grid, with block.y
            // unused; otherwise both are offsets from the grid's corner.
            const int px = block.x < 0 ? ox + (m_width - first->width) / 2 : ox + block.x;
            const int py = block.x < 0 ? oy - first->height : oy + block.y;
            renderer->DrawSprite(first, px, py, *depth - 1, 0, 0, 0, 0);
            --*depth;
        }
    }
    for (int i = 0; i < m_current->ChildCount(); ++i) {
        CMenuTreeNode* child = m_current->Child(i);
        int32_t cx = 0;
        int32_t cy = 0;
        CellPosition(i, &cx, &cy);
        cx += ox;
        cy += oy;
        if (record)
            DrawIconCentred(renderer, m_current->RecordPicture(1), cx, cy, cellW, cellH, depth);
        const bool second = child->m_state >= 1;
        const TSprite* picture = second ? child->SecondPicture() : child->Picture();
        if (i == m_hovered) {
            if (const TSprite* hover = second ? child->SecondHoverPicture() : child->HoverPicture())
                picture = hover;
        }
        // A missing hover picture leaves the plain one, and a missing plain one leaves the sprite
        // of the cell.
        DrawIconCentred(renderer, picture ? picture : m_cell.Sprite(), cx, cy, cellW, cellH, depth);
        if (const char* info = child->InfoText(); info && *info && child->InfoFont()) {
            child->InfoFont()->Printf(cx + child->InfoX(), cy + child->InfoY(), *depth, 0, "%s", info);
            --*depth;
        }
        int32_t ax = 0;
        int32_t ay = 0;
        if (const TSprite* frame = child->AnimationSprite(&ax, &ay); frame && renderer) {
            renderer->DrawSprite(frame, cx + ax, cy + ay, *depth - 1, 0, 0, 0, 0);
            --*depth;
        }
    }
    if (m_hovered >= 0 && m_hoverBox && m_font) {
        int32_t cx = 0;
        int32_t cy = 0;
        CellPosition(m_hovered, &cx, &cy);
        // Absolute positions count from the plate, the others from the hovered cell.
        const int bx = m_hoverAbsolute ? x + m_hoverX : ox + cx + m_hoverX;
        const int by = m_hoverAbsolute ? y + m_hoverY : oy + cy + m_hoverY;
        if (renderer) {
            renderer->DrawSprite(m_hoverBox, bx, by, *depth - 1, 0, 0, 0, 0);
            --*depth;
        }
        // The name in front of its box.
        if (CMenuTreeNode* node = m_current->Child(m_hovered)) {
            m_font->Printf(bx + kIconHoverExtra / 2, by + m_font->LineHeight() / 2, *depth - 1, 0, "%s",
                           node->Name().c_str());
            --*depth;
        }
    }
    // Comes last and so lies in front of the cells and the hover text, centred on the whole grid.
    if (record)
        DrawIconCentred(renderer, m_current->RecordPicture(2), ox, oy, m_width, m_height, depth);
}
