/*
 * Reads and writes the render library's fog grid in place and lays a removable mask over part of
 * it. The grid pointer is fetched through ShroudGrid for each operation, and no cell changes when
 * it is null. Masking keeps a fixed order: RestoreMarks undoes the last mask, SaveCopies stores
 * the state of the cells in their spare bits, and only then are cells marked. m_maskFlag tells
 * whether such copies exist, and it is saved and loaded with the grid.
 */
#include "graphics/ShroudMap.h"

#include "core/Persist.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>

CShroudMap g_ShroudMap;

namespace {

constexpr int32_t kCell = 64;

struct TBounds {
    int32_t minX, minY, maxX, maxY;
};

// The polygon's bounding box, each bound truncated to an integer and then
// down to a whole cell (both toward zero).
TBounds CellBounds(const TRingPoint* polygon)
{
    TBounds bounds{};
    GetPointListBounds(polygon, &bounds.minX, &bounds.minY, &bounds.maxX, &bounds.maxY);
    // Division drops the remainder, so 200 becomes 192 and -70 becomes -64.
    return {bounds.minX / kCell * kCell, bounds.minY / kCell * kCell, bounds.maxX / kCell * kCell,
            bounds.maxY / kCell * kCell};
}

long FileSize(FILE* file)
{
    // On failure the -1 matches no expected size, so Load treats the file as one without a flag
    // byte.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

} // namespace

uint8_t* ShroudGrid()
{
    return g_VorskedRenderer ? g_VorskedRenderer->ShroudGrid() : nullptr;
}

bool ShroudHidesPoint(int32_t x, int32_t y)
{
    const uint8_t* grid = ShroudGrid();
    // The sign is tested before dividing, since -1 / 64 is 0 and would pass as the first column.
    if (!grid || x < 0 || y < 0)
        return false;
    const int32_t column = x / 64, row = y / 64;
    if (column >= kShroudColumns || row >= kShroudRows)
        return false;
    // Point (130, 70) is column 2, row 1, so byte 515. Levels 1 to 14 do not count as hidden.
    return (grid[column + row * kShroudColumns] & kShroudLevel) == kShroudLevel;
}

bool CShroudMap::Save(const char* fileName)
{
    uint8_t* grid = ShroudGrid();
    FILE* file = GameFopen(fileName, "wb");
    if (!file)
        return false;
    // Without a grid the file holds this one byte, and the save still counts as written.
    bool written = std::fwrite(&m_maskFlag, 1, 1, file) == 1;
    if (grid)
        written = written && std::fwrite(grid, 1, size_t(kShroudGridSize), file) == size_t(kShroudGridSize);
    written = written && !std::ferror(file);
    // fclose comes first in the test so that the file is closed even after a failed write; its own
    // failure also makes the result false.
    return std::fclose(file) == 0 && written;
}

void CShroudMap::Load(const char* fileName)
{
    FILE* file = GameFopen(fileName, "rb");
    if (!file)
        return;
    if (FileSize(file) == kShroudGridSize + 1) {
        uint8_t flag = 0;
        if (std::fread(&flag, 1, 1, file) == 1)
            m_maskFlag = flag;
    }
    if (uint8_t* grid = ShroudGrid())
        (void)std::fread(grid, 1, size_t(kShroudGridSize), file);
    std::fclose(file);
}

void CShroudMap::SetCellAt(int32_t x, int32_t y, int32_t reveal)
{
    uint8_t* grid = ShroudGrid();
    const int32_t column = x / kCell;
    const int32_t row = y / kCell;
    if (!grid || x < 0 || y < 0 || column >= kShroudColumns || row >= kShroudRows)
        return;
    uint8_t& cell = grid[column + row * kShroudColumns];
    cell = reveal ? uint8_t(cell & ~(kShroudLevel | kShroudHeld)) : uint8_t(cell | kShroudLevel | kShroudHeld);
}

void CShroudMap::SetAll(int32_t shroud)
{
    uint8_t* grid = ShroudGrid();
    if (!grid)
        return;
    // 0x2F sets the level and its copy together, and 0xD0 clears both, so a marked cell restored
    // later shows the new state. Held, its copy and the mark stay.
    for (int32_t i = 0; i < kShroudGridSize; ++i)
        grid[i] = shroud ? uint8_t(grid[i] | 0x2F) : uint8_t(grid[i] & 0xD0);
}

void CShroudMap::RestoreMarks(uint8_t* grid)
{
    if (m_maskFlag) {
        for (int32_t i = kShroudMaskFirstRow * kShroudColumns; i < kShroudMaskEndRow * kShroudColumns; ++i) {
            const uint8_t cell = grid[i];
            if (!(cell & kShroudMarked))
                continue;
            // The copy is a single bit, so any nonzero level comes back as 15: a cell at level 3
            // returns as 0x0F.
            uint8_t restored = (cell & kShroudCopyLevel) ? kShroudLevel : 0;
            if (cell & kShroudCopyHeld)
                restored |= kShroudHeld;
            grid[i] = restored;
        }
    }
    m_maskFlag = 0;
}

void CShroudMap::SaveCopies(uint8_t* grid)
{
    for (int32_t i = kShroudMaskFirstRow * kShroudColumns; i < kShroudMaskEndRow * kShroudColumns; ++i) {
        const uint8_t cell = grid[i];
        // The old mark and copies are dropped here. A cell of 0x1F becomes 0x7F, marking makes it
        // 0xFF, and RestoreMarks turns it back into 0x1F.
        uint8_t copied = cell & (kShroudLevel | kShroudHeld);
        if (cell & kShroudHeld)
            copied |= kShroudCopyHeld;
        if (cell & kShroudLevel)
            copied |= kShroudCopyLevel;
        grid[i] = copied;
    }
    m_maskFlag = 1;
}

void CShroudMap::BeginMarking()
{
    if (uint8_t* grid = ShroudGrid()) {
        // Restoring must come first, or SaveCopies would take the mask's own shroud for the real
        // state of the cells.
        RestoreMarks(grid);
        SaveCopies(grid);
    }
}

void CShroudMap::ClearMarks()
{
    if (uint8_t* grid = ShroudGrid())
        RestoreMarks(grid);
}

void CShroudMap::MarkRegion(const TRingPoint* region)
{
    uint8_t* grid = ShroudGrid();
    if (!grid)
        return;
    RestoreMarks(grid);
    SaveCopies(grid);
    // Without a polygon every cell lies outside.
    const TBounds bounds = region ? CellBounds(region) : TBounds{1, 1, 0, 0};
    for (int32_t row = kShroudMaskFirstRow; row < kShroudMaskEndRow; ++row) {
        const int32_t y = row * kCell;
        for (int32_t column = 0; column < kShroudColumns - 1; ++column) {
            const int32_t x = column * kCell;
            uint8_t& cell = grid[column + row * kShroudColumns];
            const bool outsideBox = x < bounds.minX || x > bounds.maxX || y < bounds.minY || y > bounds.maxY;
            // With a null region the inverted box puts every cell outside, so PointInPolygon is
            // not reached. A result of 0 counts as inside; such cells lose only the held bit and
            // keep their level.
            if (outsideBox || PointInPolygon(region, x, y) != 0)
                cell |= kShroudMarked | kShroudHeld | kShroudLevel;
            else
                cell &= uint8_t(~kShroudHeld);
        }
    }
}

void CShroudMap::MarkRegions(const TDungeonRegion* regions, int32_t count, int32_t currentMap,
                             const TRingPoint* only)
{
    uint8_t* grid = ShroudGrid();
    if (!grid)
        return;
    RestoreMarks(grid);
    SaveCopies(grid);
    for (int32_t i = 512 * kShroudColumns; i < kShroudMaskEndRow * kShroudColumns; ++i)
        grid[i] |= kShroudMarked | kShroudHeld | kShroudLevel;
    for (int32_t r = 0; r < count; ++r) {
        const TDungeonRegion& region = regions[r];
        // Several regions may clear cells one after another, so a cell inside any accepted region
        // ends up clear.
        if (!region.polygon || (only && region.polygon != only) || region.third != 0 || region.map != currentMap)
            continue;
        const TBounds bounds = CellBounds(region.polygon);
        // The box is kept to the rows and columns the mask owns.
        const int32_t firstRow = std::max(bounds.minY / kCell, kShroudMaskFirstRow);
        const int32_t lastRow = std::min(bounds.maxY / kCell, kShroudMaskEndRow - 1);
        const int32_t firstColumn = std::max(bounds.minX / kCell, 0);
        const int32_t lastColumn = std::min(bounds.maxX / kCell, kShroudColumns - 1);
        for (int32_t row = firstRow; row <= lastRow; ++row)
            for (int32_t column = firstColumn; column <= lastColumn; ++column)
                if (PointInPolygon(region.polygon, column * kCell, row * kCell) == 0)
                    grid[column + row * kShroudColumns] &= uint8_t(~(kShroudHeld | kShroudLevel));
    }
}
