// A small view of the sight-blocking cells around a cell: the sides where
// sight blockers meet open cells, drawn with two pictures of image list 10.
#pragma once

#include <cstdint>

class CCellManager;
class CImageManager;

constexpr int32_t kWallViewImageList = 10;
// Pictures of the list: a top or bottom side, a left or right side.
constexpr int32_t kWallViewRowSide = 0;
constexpr int32_t kWallViewColumnSide = 1;
constexpr int32_t kWallViewMinZoom = 1;
constexpr int32_t kWallViewMaxZoom = 16;

class CCellWallView {
public:
    // Over the given grid, or g_CellManager when null.
    explicit CCellWallView(const CCellManager* cells = nullptr) : m_cells(cells) {}
    // Releases the pictures; destroy the view before their image manager.
    ~CCellWallView();
    CCellWallView(const CCellWallView&) = delete;
    CCellWallView& operator=(const CCellWallView&) = delete;

    // 320 / s columns and 256 / s rows of cells around cell (u, v), s = 16 /
    // zoom pixels per cell, the view's top left at screen (x + 256, y).
    // Sight-blocking cells show their sides that face cells without bit 3;
    // the centre cell gets a small diamond.
    void Draw(int32_t x, int32_t y, int32_t u, int32_t v);
    // Halves the zoom down to 1 (bigger cells); doubles it up to 16.
    void ZoomIn();
    void ZoomOut();
    int32_t Zoom() const { return m_zoom; }

private:
    // Requests the two pictures from g_ImageManager on first use; false
    // when it or they are missing.
    bool HoldPictures();
    void ReleasePictures();
    void DrawSide(int32_t picture, int32_t x, int32_t y);

    const CCellManager* m_cells;
    int32_t m_zoom = kWallViewMinZoom;
    CImageManager* m_images = nullptr;
    int32_t m_slots[2] = {-1, -1};
};
