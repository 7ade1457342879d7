// The shroud (fog of war): one byte per world tile in a grid of 513 columns
// by 1025 rows that the render library owns and draws (renderer operation
// 55). The program writes the cells in place, saves and loads the grid with
// the current map's working files, and keeps a dungeon mask that shrouds
// everything outside the dungeon region the party stands in.
//
// A cell: bits 0-3 the level (0 clear to 15 shrouded); bit 4 held (revealing
// skips it); bits 5 and 6 the mask's copies of "level not 0" and bit 4; bit
// 7 marked by the mask. Cell (column, row) is byte column + row x 513 and
// covers world x from column x 64 and world y from row x 64.
#pragma once

#include <cstdint>

struct TRingPoint;

constexpr int32_t kShroudColumns = 513;
constexpr int32_t kShroudRows = 1025;
constexpr int32_t kShroudGridSize = kShroudColumns * kShroudRows; // 525825
// The mask works on rows 256 to 1023 only.
constexpr int32_t kShroudMaskFirstRow = 256;
constexpr int32_t kShroudMaskEndRow = 1024;

enum : uint8_t {
    kShroudLevel = 0x0F,
    kShroudHeld = 0x10,
    kShroudCopyLevel = 0x20,
    kShroudCopyHeld = 0x40,
    kShroudMarked = 0x80,
};

// A dungeon region as the editor's mask reads it from the world's region set.
struct TDungeonRegion {
    const TRingPoint* polygon;
    int32_t second;
    int32_t third; // 0 for a usable region
    int32_t map;
};

// The render library's grid, or null while no library is loaded.
uint8_t* ShroudGrid();
// Whether the shroud hides the world point's cell completely (its level at
// 15): what lies there has not been seen. False without a grid or outside it.
bool ShroudHidesPoint(int32_t x, int32_t y);

class CShroudMap {
public:
    // The mask flag and the grid; a file that cannot be opened writes
    // nothing and says nothing.
    // False when the file could not be written whole.
    bool Save(const char* fileName);
    // A file of 525826 bytes carries the mask flag first; any other size is
    // read into the grid from its first byte (as much as it holds) and keeps
    // the flag. A file that cannot be opened changes nothing.
    void Load(const char* fileName);
    // The cell under world point (x, y): revealed (level 0, not held) or
    // shrouded and held; bits 5-7 stay. Points outside the grid change nothing.
    void SetCellAt(int32_t x, int32_t y, int32_t reveal);
    // Every cell: levels 15 and copy bit 5 set, or both cleared.
    void SetAll(int32_t shroud);

    // The dungeon mask for one region (a polygon of world points).
    void MarkRegion(const TRingPoint* region);
    // Takes the mask away: marked cells get their copies back.
    void ClearMarks();
    // Restores earlier marks and saves the copies, as every marking starts.
    void BeginMarking();
    // The editor's mask over the usable regions of the current map (all of
    // them, or only the one whose polygon is `only`).
    void MarkRegions(const TDungeonRegion* regions, int32_t count, int32_t currentMap, const TRingPoint* only);

    uint8_t m_maskFlag = 0;

private:
    void RestoreMarks(uint8_t* grid);
    void SaveCopies(uint8_t* grid);
};

extern CShroudMap g_ShroudMap;
