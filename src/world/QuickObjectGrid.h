// A bucket grid over the loaded view: for each cell of 64 × 64 world units,
// the live instances whose footprint reaches it, so that sight, reach,
// movement and blocking tests look only at the objects near a point or a
// line. Rebuilt from all live instances whenever the instance list changes.
#pragma once

#include <cstdint>
#include <vector>

class CCellManager;
class CObjectStore;
class CWorld;

constexpr int32_t kQuickCellUnits = 64;
// The answer of FindBlockingObject for a place the cube may not stand on.
constexpr int32_t kForbiddenPlace = 100000;

class CQuickObjectGrid {
public:
    // The instances of `objects`, the repulsive marks of `cells` and the
    // view origin of `world`; any may be null.
    void SetSources(CObjectStore* objects, CCellManager* cells, const CWorld* world);
    void Init(int32_t width, int32_t height);
    void Rebuild();

    // Objects listed in the cell of the world point; 0 outside the grid.
    int32_t CountAt(int32_t x, int32_t y) const;
    // Whether the segment (view-relative) crosses a listed object of the
    // cell at height z.
    bool CellHitsSegment(int32_t column, int32_t row, int32_t z, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t sight, int32_t ignoredCube, int32_t shootThrough, int32_t ignoreReach) const;
    // The same for the cells along the segment between two world points.
    bool LineHitsObject(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t sight,
                        int32_t ignoredCube, int32_t shootThrough, int32_t ignoreReach) const;
    // The cube of the first object that blocks the cube placed at the
    // view-relative (x, y, z); -1 none; kForbiddenPlace when mode is not 0
    // and the place lies outside the world or on a repulsive cell.
    int32_t FindBlockingObject(int32_t cube, int32_t x, int32_t y, int32_t z, int32_t mode) const;
    // z raised onto the walk-on objects the cube stands on.
    int32_t GetStandingHeight(int32_t cube, int32_t x, int32_t y, int32_t z, int32_t unused) const;
    bool FindBlockingObjectOnLine(int32_t cube, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2,
                                  int32_t unused, int32_t mode) const;

    bool HasList() const { return m_hasList; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t ListLength() const { return m_listLength; }
    // The instance indexes listed in cell i.
    std::vector<int32_t> CellObjects(int32_t cell) const;

private:
    // Visits the cells of the footprint whose first corner is (x0, y0).
    template <typename Visit>
    void WalkFootprint(int32_t x0, int32_t y0, int32_t length, int32_t half, Visit visit) const;
    // Visits every listed instance of the cells under the cube placed at
    // (x, y); stops when `visit` answers true.
    template <typename Visit>
    bool ForObjectsUnder(int32_t x, int32_t y, int32_t length, int32_t half, Visit visit) const;
    int32_t OriginX() const;
    int32_t OriginY() const;

    std::vector<int32_t> m_starts;
    std::vector<int32_t> m_list;
    bool m_hasList = false;
    int32_t m_cellCount = 0;
    int32_t m_listLength = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CObjectStore* m_objects = nullptr;
    CCellManager* m_cells = nullptr;
    const CWorld* m_world = nullptr;
};

extern CQuickObjectGrid g_QuickObjectGrid;

// Rebuilds the quick grid of the running world, if any.
void RebuildWorldQuickGrid();
