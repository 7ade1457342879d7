// A set of typed regions, as far as the shroud's dungeon mask reads it: each
// region's polygon with its record values, and the region at a world point.
#pragma once

#include "core/Persist.h"
#include "graphics/ShroudMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRegionSet {
public:
    // Adds a region whose polygon runs through the `count` points (x, y
    // pairs in world units); its index.
    int32_t AddRegion(const double* points, int32_t count, int32_t second, int32_t third, int32_t map);
    // The first region (in index order) whose polygon holds the point, -1
    // when there is none.
    int32_t FindRegionAt(double x, double y) const;

    int32_t Count() const { return int32_t(m_records.size()); }
    const TDungeonRegion& Region(int32_t index) const { return m_records[size_t(index)]; }
    const TDungeonRegion* Records() const { return m_records.data(); }

private:
    std::vector<TDungeonRegion> m_records;
    std::vector<std::unique_ptr<TRingPoint[]>> m_rings;
};
