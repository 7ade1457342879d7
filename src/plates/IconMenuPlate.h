// The children of one menu-tree level as a grid of picture cells anchored to
// a screen edge. A click on a cell with children opens that level; a click
// on a leaf reports its value to the callback, except that a leaf of value
// -1 below the top goes back up. The hovered cell's name shows in a small
// box. Input and drawing take the plate's entry as the screen's corner, so
// creators add it at (0, 0).
#pragma once

#include "plates/Plate.h"
#include "plates/PlateImage.h"

#include <cstdint>

class CFont;
class CMenuTreeNode;
struct TSprite;

class CIconMenuPlate : public CPlate {
public:
    using Callback = void (*)(int32_t value);

    // Owns the tree. anchorX 1: right-anchored, else left; anchorY 1: at
    // the base y, 2: bottom-anchored and laid out again after each descent,
    // else bottom-anchored. The cell picture (list 3) gives the cell size.
    CIconMenuPlate(CMenuTreeNode* root, CFont* font, int32_t anchorX, int32_t anchorY, int32_t cellPicture);
    ~CIconMenuPlate() override;

    void SetLevels(CMenuTreeNode* root, CMenuTreeNode* current);
    // Columns change only when above 1.
    void SetSpacing(int32_t x, int32_t y, int32_t columns);
    void ResetToRoot();
    void SetHoverTextPosition(int32_t x, int32_t y, int32_t absolute);
    void SetCallback(Callback callback) { m_callback = callback; }
    // The anchor position the layout starts from.
    void SetBasePosition(int32_t x, int32_t y);
    void Layout();

    // The cell under the point (plate coordinates), -1 none.
    int CellAt(int x, int y) const;
    // Cell i's corner relative to the origin.
    void CellPosition(int index, int32_t* x, int32_t* y) const;
    int32_t OriginX() const { return m_originX; }
    int32_t OriginY() const { return m_originY; }
    int Rows() const;
    CMenuTreeNode* CurrentLevel() const { return m_current; }
    int32_t Hovered() const { return m_hovered; }
    int32_t m_enabled = 1;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override { return CellAt(x, y) >= 0 ? 1 : 0; }
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int, int, int) override { return 1; }
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int, int) override { return 0; }
    int Char(int, intptr_t) override { return 0; }
    int KeyUp(int, int) override { return 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    int CellCount() const;
    void BuildHoverBox();
    void DropHoverBox();

    CMenuTreeNode* m_root;
    CMenuTreeNode* m_current;
    CFont* m_font;
    int32_t m_anchorX;
    int32_t m_anchorY;
    int32_t m_baseX = 0;
    int32_t m_baseY = 0;
    CPlateImage m_cell;
    int32_t m_spacingX = 2;
    int32_t m_spacingY = 2;
    int32_t m_columns = 1;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_hovered = -2;
    int32_t m_previousHovered = -2;
    TSprite* m_hoverBox = nullptr;
    int32_t m_hoverBoxWidth = 0;
    int32_t m_hoverX = 0;
    int32_t m_hoverY = 0;
    int32_t m_hoverAbsolute = 0;
    Callback m_callback = nullptr;
};
