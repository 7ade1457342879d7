// The cell grid: the world in cells of 32 units, what stands in each cell
// (blocking objects, doors, lights, levers, sight blockers, walk-on
// surfaces with their heights, agents) and the path finder's bookkeeping,
// with the height file that keeps the ground heights of a map.
#pragma once

#include "world/PathFinder.h"

#include <cstdint>
#include <memory>

class CCubeManager;
class CObjectStore;
class CWorld;
class VorskedRenderer;
struct TCubeRecord;

// A world point (x, y) lies in cell u = (x + y) / 32, v = y / 32; row v holds
// the cells u = v .. v + 1024, index u + 1024 v (= c + 1025 v with the
// column c = u - v).
constexpr int32_t kCellUnits = 32;
constexpr int32_t kCellRows = 2048;
constexpr int32_t kCellColumns = 1025;
constexpr int32_t kCellCount = kCellRows * kCellColumns;
// The border: 16 rows and columns on each side hold flag word 1 only.
constexpr int32_t kCellBorder = 16;
constexpr int32_t kHeightRecordSize = 3;
constexpr int32_t kMaxStampCount = 15;

// Cell flags.
enum : uint16_t {
    kCellBlocked = 0x1,
    kCellBlocksPlayer = 0x2,
    kCellClosedDoor = 0x4,
    kCellBlocksSight = 0x8,
    kCellBusy = 0x10,
    kCellExplored = 0x20,
    kCellVisited = 0x40,
    kCellLight = 0x80,
    kCellLever = 0x100,
    kCellRepulsive = 0x200,
    kCellWalkOn = 0x400,
    kCellShootThrough = 0x800,
    kCellStampCountMask = 0xF000,
};
constexpr int kCellStampCountShift = 12;

// The search word: bits 0 and 1 the searches that reached the cell (from the
// start, from the goal), open, closed, and from bit 4 the generation.
enum : uint16_t {
    kSearchFromStart = 0x1,
    kSearchFromGoal = 0x2,
    kSearchSides = 0x3,
    kSearchOpen = 0x4,
    kSearchClosed = 0x8,
};
constexpr int kSearchGenerationShift = 4;

struct CellRecord {
    uint16_t search;
    uint16_t flags;
    uint16_t node;
    // In units of 4 world units.
    uint8_t surfaceHeight;
    uint8_t floorHeight;
};
static_assert(sizeof(CellRecord) == 8);

inline int32_t CellU(int32_t x, int32_t y) { return (x + y) / kCellUnits; }
inline int32_t CellV(int32_t y) { return y / kCellUnits; }
inline int32_t CellIndex(int32_t u, int32_t v) { return u + 1024 * v; }
inline bool ValidCell(int32_t u, int32_t v) { return v >= 0 && v < kCellRows && u >= v && u <= v + 1024; }
// The cell of a world point, -1 outside the grid.
int32_t CellIndexAt(int32_t x, int32_t y);
// The row and the u of an index.
inline int32_t CellRowOf(int32_t index) { return index / kCellColumns; }
inline int32_t CellUOf(int32_t index) { return index % kCellColumns + index / kCellColumns; }
inline int32_t StampCount(uint16_t flags) { return flags >> kCellStampCountShift; }

// The cells under a cube placed at (x, y): u from (x' + y') / 32 to
// (x' + y' + length) / 32 and v from (y' - width / 2) / 32 to y' / 32, with
// (x', y') = (x, y) + the cube's offset. Not clipped.
struct CellFootprint {
    int32_t u0, u1, v0, v1;
};
CellFootprint FootprintCells(const TCubeRecord& cube, int32_t x, int32_t y);
// 1 when the cell index lies in the footprint of the cube placed at (x, y).
int CellInFootprint(const TCubeRecord& cube, int32_t x, int32_t y, int32_t index);

class CCellManager {
public:
    // Zeroed grid with its border, generation 1, resume marker -1.
    CCellManager(CCubeManager* cubes, CObjectStore* objects);
    ~CCellManager();
    CCellManager(const CCellManager&) = delete;
    CCellManager& operator=(const CCellManager&) = delete;

    // The world whose objects the unstamp asks for the remaining tops.
    void SetWorld(CWorld* world) { m_world = world; }
    CWorld* World() const { return m_world; }

    // The height file: 3 bytes per cell (floor height, flag word). Save
    // answers false when the file cannot be made or written whole.
    bool Save(const char* path) const;
    // Reads the floor heights and the repulsive marks into the (cleared)
    // grid, then writes the border. A missing file keeps the cells; a short
    // one gives what it holds.
    void Load(const char* path);
    void Clear();
    void WriteBorder();
    void ClearStrayWalkOnFlags();

    void SetCellHeight(int32_t u, int32_t v, int32_t height);
    void SetCellHeights(int32_t u, int32_t v, int32_t floor, int32_t top);

    // An object at world (x, y), height z, of the type, with the presence
    // mask of its semantics. An unknown type stamps nothing.
    void StampObject(int32_t x, int32_t y, int32_t z, int32_t typeIndex, int32_t semanticsMask);
    void UnstampObject(int32_t x, int32_t y, int32_t z, int32_t typeIndex, int32_t semanticsMask);

    // Arrival marks: explored on the diamond of half-size `radius` around the
    // point's cell (world columns: index x / 32 + 1025 · (y / 32)), cut at
    // rows 0 and 1023 and at the grid's columns, and visited on the centre.
    void MarkArea(int32_t x, int32_t y, int32_t radius);
    int GetArrivalMarks(int32_t c, int32_t v) const;
    // The first visited cell free of bits 0 and 4 from the point's cell on,
    // else from 16 rows earlier on, and so on; its world point.
    int FindVisitedMark(int32_t* x, int32_t* y) const;
    int32_t CountFlaggedCells(int32_t u, int32_t v, uint16_t mask, int32_t firstRing, int32_t lastRing) const;
    int AnyFlaggedCellNear(int32_t u, int32_t v, uint16_t mask, int32_t rings) const;

    // The cells on the screen, whose top left is world (viewX, viewY): the
    // row boundaries, in mode 0 the slanted sides too, in any other mode the
    // flag and search labels (through `target`, null: the current
    // renderer); then the box of every cell with a height.
    void DrawDebugOverlay(int32_t viewX, int32_t viewY, int32_t mode, VorskedRenderer* target) const;
    // "P" at the screen position of every path point strictly inside the
    // screen, whose top left is world (viewX, viewY).
    void DrawPathDebug(int32_t viewX, int32_t viewY, const CellPoint* points, int32_t count) const;
    // A cell outline with its top corner at screen (x, y), the same raised
    // by `raise` pixels and the four vertical edges joining them.
    static void DrawCellBox(int32_t x, int32_t y, int32_t raise);
    // --- Path finding (masks hold the cell flags that block) ---
    // A path from the start cell to the goal cell, both included, in a
    // tracked block the caller frees; null without one. maxIterations 0
    // means 2048, below 16 means 16.
    CellPoint* FindPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* length, uint32_t mask,
                        int32_t maxIterations, int32_t* iterations);
    CellPoint* TryStraightPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, uint32_t mask,
                               int32_t* length);
    int CheckCompressedPath(const CellPoint* points, int32_t count, uint32_t mask) const;
    int CanStep(int32_t u, int32_t v, int32_t direction, uint32_t mask) const;
    // The resumable search: after 2048 iterations of one call it keeps its
    // state for the caller with the same token and answers null.
    CellPoint* GetPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* iterations,
                       uint32_t mask, int32_t token);
    CellPoint* FindPathWithDetours(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* length,
                                   uint32_t mask);
    CellPoint* FindPartialPathWithDetours(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV,
                                          int32_t* length, uint32_t mask);
    // Whether a resumable search is kept.
    bool HasStoredSearch() const;

    // --- Free cells and lines (world points in and out) ---
    int FindFreeCell(int32_t* x, int32_t* y, uint32_t mask, int32_t tx, int32_t ty, int32_t firstRing);
    int FindNearbyFreeCell(int32_t* x, int32_t* y, uint32_t mask);
    int FindNearestFlaggedCell(int32_t* x, int32_t* y, uint32_t mask, int32_t tx, int32_t ty, int32_t rings);
    int FindFreeCellWithin(int32_t* x, int32_t* y, uint32_t mask, int32_t tx, int32_t ty, int32_t rings);
    int IsSightLineClear(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    int IsShotLineClear(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    int IsLineBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask) const;
    // A free cell near the point (x, y) next to the object from which the
    // agent can use it and that the agent at (agentX, agentY) can reach.
    int FindPathToClick(int32_t* x, int32_t* y, uint32_t mask, int32_t agentX, int32_t agentY, int32_t rings,
                        int32_t viewX, int32_t viewY, int32_t agent, int32_t object, const int32_t* reachValues);
    // Hostile agents in the cells next to (u, v), or along a line.
    int32_t FindHostileNextTo(int32_t u, int32_t v, int32_t alignment) const;
    int FindHostileAlongLine(int32_t u, int32_t v, int32_t goalU, int32_t goalV, int32_t alignment,
                             int32_t* agent) const;
    int FindHostileAlongSightLine(int32_t u, int32_t v, int32_t goalU, int32_t goalV, int32_t alignment,
                                  int32_t* agent) const;
    // A reachable point about `distance` world units from (x, y) in the
    // direction of `angle` degrees.
    int TraceRay(int32_t x, int32_t y, int32_t distance, float angle, int32_t* outX, int32_t* outY, uint32_t mask);

    CellRecord& Cell(int32_t index) { return m_cells[size_t(index)]; }
    const CellRecord& Cell(int32_t index) const { return m_cells[size_t(index)]; }
    CellRecord& CellAt(int32_t u, int32_t v) { return Cell(CellIndex(u, v)); }
    const CellRecord& CellAt(int32_t u, int32_t v) const { return Cell(CellIndex(u, v)); }
    CellRecord* Cells() { return m_cells.get(); }

    uint16_t Generation() const { return m_generation; }
    int32_t ResumeMarker() const { return m_resumeMarker; }
    int32_t IterationLimit() const { return m_iterationLimit; }
    int32_t NodesUsed() const { return m_nodesUsed; }
    CCubeManager* Cubes() const { return m_cubes; }
    CObjectStore* Objects() const { return m_objects; }

private:
    struct PathState;
    struct PathStateDeleter {
        void operator()(PathState* state) const;
    };
    struct FloodList;
    struct FloodListDeleter {
        void operator()(FloodList* list) const;
    };
    struct StampShape;
    bool ShapeOf(int32_t x, int32_t y, int32_t z, int32_t typeIndex, int32_t mask, StampShape* shape) const;
    void StampFootprint(const StampShape& shape);
    void UnstampFootprint(const StampShape& shape);
    void StampRepulsiveStrip(const StampShape& shape);
    void UnstampRepulsiveStrip(const StampShape& shape);
    void StampFootprintEnds(const StampShape& shape, bool stamp);
    void LowerSurface(CellRecord& cell, int32_t u, int32_t v, int32_t top);
    void RaiseSurface(CellRecord& cell, int32_t top);

    std::unique_ptr<CellRecord[]> m_cells;
    int32_t m_nodesUsed = 0;
    CCubeManager* m_cubes;
    CObjectStore* m_objects;
    CWorld* m_world = nullptr;
    int32_t m_iterations = 0;
    uint16_t m_generation = 1;
    int32_t m_resumeMarker = -1;
    int32_t m_iterationLimit = 4096;
    int32_t m_iterationTotal = 0;
    std::unique_ptr<PathState, PathStateDeleter> m_path;
    std::unique_ptr<FloodList, FloodListDeleter> m_flood;

    PathState& Path();
    // A new search generation with the two end nodes.
    void StartSearch(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV);
    // Expands the head of one search's open list; 1 when the searches met
    // (the path is then in *path), -1 when the list was empty, 0 otherwise.
    template <bool Resumable>
    int ExpandOne(int search, uint32_t mask, CellPoint** path, int32_t* length);
    CellPoint* BuildPath(PathNode* fromStart, PathNode* toGoal, int32_t* length);
    CellPoint* DetourPath(int32_t startU, int32_t startV, int32_t goalU, int32_t goalV, int32_t* length,
                          uint32_t mask, bool partial);
};

extern CCellManager* g_CellManager;
