// The height editor: raises and lowers the cell grid's height bytes of
// selected cells by one step with the keypad's plus and minus. Cells are
// selected as rectangles dragged with the left button (Ctrl adds one) or
// as the flood-filled area of connected cells of one height (Ctrl + Shift
// + left press).
#pragma once

#include "editor/CellFloodArea.h"
#include "editor/EditorModule.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CCellManager;

constexpr int32_t kHeightEditorModule = 6;
constexpr int32_t kHeightEditorCommand = 4009;
constexpr int32_t kHeightStep = 4;
constexpr int32_t kVkKeypadPlus = 0x6B;
constexpr int32_t kVkKeypadMinus = 0x6D;

// The cell grid the editor edits: the world's, else the game's.
CCellManager* EditorCellGrid();
// A cell's height in world units (its byte times 4); 0 off the grid.
int32_t GetEditorCellHeight(int32_t s, int32_t r);
// Stores height / 4 in the cell's byte, clamped to 0..255; nothing off the
// grid.
void SetEditorCellHeight(int32_t s, int32_t r, int32_t height);

// The snapped corner of a selection rectangle, world units: x a multiple of
// 32, y the middle of its cell row.
void SnapHeightCorner(int32_t x, int32_t y, int32_t* sx, int32_t* sy);

struct HeightSelectRect {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
};

// Runs of cells that share the seed cell's height, which is not 0.
class CHeightRunSource : public CCellRunSource {
public:
    std::optional<CellRun> FindRun(int32_t s, int32_t r) override;
    // (a, b) is a world point; a point off the grid or over a cell of height
    // 0 keeps the previous seed and target.
    void SetSeed(int32_t a, int32_t b) override;
    int32_t TargetHeight() const { return m_targetHeight; }

private:
    int32_t m_targetHeight = -1;
};

class CHeightEditor : public CEditorModule {
public:
    explicit CHeightEditor(CEditorMapView* view);
    ~CHeightEditor() override;

    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    // Every selected cell one step up (+1) or down (-1): the flood area when
    // it has cells, else the rectangles.
    void ApplyHeightDelta(int32_t delta);

    // Newest first.
    const std::vector<HeightSelectRect>& Rectangles() const { return m_rectangles; }
    bool Dragging() const { return m_dragging; }
    const CCellFloodArea& FloodArea() const { return m_floodArea; }
    const CHeightRunSource& RunSource() const { return m_runSource; }

private:
    void ApplyToRectangle(const HeightSelectRect& rect, int32_t delta);
    // One cell up or down a step; its new height is remembered to be shown.
    void RaiseCell(int32_t s, int32_t r, int32_t delta);
    void DrawRectangle(const HeightSelectRect& rect) const;

    CEditorMapView* m_heightView;
    bool m_dragging = false;
    int32_t m_lastHeight = -1;
    std::vector<HeightSelectRect> m_rectangles;
    CHeightRunSource m_runSource;
    CCellFloodArea m_floodArea;
};

CEditorModule* MakeHeightEditor(CEditorMapView* view);
