// The plateau editor: the user draws a plateau's outline on the 64-unit
// grid, chooses a wall type and generates: wall elements go along every
// edge and the cells inside the outline, moved inward by the wall's
// thickness, are raised to the plateau's cell height.
#pragma once

#include "editor/EditorModule.h"
#include "editor/PlateauList.h"
#include "world/EditorPolygon.h"

#include <cstdint>

class CLookupWindow;
class CPlate;

constexpr int32_t kPlateauEditorModule = 10;
constexpr int32_t kPlateauEditorCommand = 4011;
constexpr int32_t kPlateauPickDistance = 20;
constexpr int32_t kPlateauGrid = 64;
constexpr int32_t kPlateauWindowX = 50;
constexpr int32_t kPlateauWindowY = 50;
// The cell grid keeps heights up to 255 steps of 4.
constexpr int32_t kPlateauMaxCellHeight = 1020;

enum EPlateauSubmode : int32_t {
    kPlateauNone,
    kPlateauCreatePolygon,
    kPlateauMovePolygon,
    kPlateauMoveVertex,
    kPlateauDeleteVertex,
    kPlateauInsertVertex,
    kPlateauSelectWallType,
    kPlateauGenerate,
};
// Commands 8001-8007 select submodes 1-7.
constexpr int32_t kPlateauCommandBase = 8000;

// Colours of the outline.
constexpr int32_t kPlateauSelectedColour = 0xF100;
constexpr int32_t kPlateauOnGridColour = 0x07E0;
constexpr int32_t kPlateauLiftColour = 0x7BCF;
constexpr int32_t kPlateauWallColour = 0xFFE0;

class CPlateauEditor : public CEditorModule {
public:
    explicit CPlateauEditor(CEditorMapView* view);
    ~CPlateauEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetSubmode(int32_t n);
    // The lookup's answer: -1 when the window went.
    static void OnWallTypeChosen(void* module, int32_t index, CLookupWindow* window);
    void ComputeRaisedOutline();
    void PlaceWalls();
    void PickVertex(int32_t x, int32_t y);
    void PickEdge(int32_t x, int32_t y);

    int32_t Submode() const { return m_submode; }
    CEditorPolygon& Outline() { return m_outline; }
    const CEditorPolygon& RaisedOutline() const { return m_raisedOutline; }
    const CPlateauList& PlateauList() const { return m_plateauList; }
    int32_t SelectedVertex() const { return m_selectedVertex; }
    int32_t SelectedEdge() const { return m_selectedEdge; }
    bool Dragging() const { return m_dragging; }
    int32_t WallType() const { return m_wallType; }
    int32_t CellHeight() const { return m_cellHeight; }
    CPlate* WallTypeWindow() const { return m_wallTypeWindow; }

    // The colour of the outline's edge from (x1, y1) to (x2, y2), world units.
    static int32_t OutlineEdgeColour(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

private:
    void ChooseWallType(int32_t index);
    void CloseWallTypeWindow();
    void DrawOutline(bool markers) const;
    void DrawWalls() const;
    void DrawRaisedOutline(const CEditorPolygon& polygon, int32_t colour) const;

    int32_t m_submode = kPlateauNone;
    CEditorPolygon m_outline;
    CEditorPolygon m_raisedOutline;
    int32_t m_selectedVertex = -1;
    int32_t m_selectedEdge = -1;
    bool m_dragging = false;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    CPlate* m_wallTypeWindow = nullptr;
    int32_t m_wallType = -1;
    CPlateauList m_plateauList;
    int32_t m_cellHeight = 0;
};

CEditorModule* MakePlateauEditor(CEditorMapView* view);
