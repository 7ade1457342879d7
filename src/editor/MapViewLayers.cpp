// The map view's layers and drawing operations.
#include "editor/EditorMapView.h"

// Bodies follow with the layers; until then each draws nothing.
void CEditorMapView::DrawTileGrid(uint16_t) {}
void CEditorMapView::DrawCellGrid(uint16_t, bool) {}
void CEditorMapView::DrawCellHeights(uint16_t) {}
void CEditorMapView::DrawObjectCubes(bool) {}
void CEditorMapView::DrawUsedCells(uint16_t) {}
void CEditorMapView::DrawTileScheme(uint16_t) {}
void CEditorMapView::DrawTileHeights() {}
void CEditorMapView::DrawIllegalHeights() {}
void CEditorMapView::DrawCross(int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawSquare(int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawDiamond(int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawBox(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawCubeShape(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawImageCube(int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawImageCubeShape(int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawObjectImage(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawObjectImageAt(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawObjectCube(const CObjectInstance*, int32_t) {}
void CEditorMapView::DrawMetaObject(int32_t, int32_t, int32_t, bool) {}
void CEditorMapView::DrawMetaObjectCubes(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CEditorMapView::DrawPolygon(const CEditorPolygon&, int32_t, int32_t, bool, int32_t) {}
void CEditorMapView::DrawPolygonAt(int32_t, int32_t, const CEditorPolygon&, int32_t) {}
void CEditorMapView::DrawCellCursor(int32_t, int32_t) {}
void CEditorMapView::DrawCellArea(const CCellFloodArea&, int32_t) {}
