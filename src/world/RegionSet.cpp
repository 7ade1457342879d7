#include "world/RegionSet.h"

int32_t CRegionSet::AddRegion(const double* points, int32_t count, int32_t second, int32_t third, int32_t map)
{
    std::unique_ptr<TRingPoint[]> ring;
    if (count > 0) {
        ring = std::make_unique<TRingPoint[]>(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            ring[size_t(i)] = {points[2 * i], points[2 * i + 1], &ring[size_t((i + 1) % count)]};
    }
    m_records.push_back({ring.get(), second, third, map});
    m_rings.push_back(std::move(ring));
    return int32_t(m_records.size() - 1);
}

int32_t CRegionSet::FindRegionAt(double x, double y) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].polygon && PointInPolygon(m_records[i].polygon, x, y) == 0)
            return int32_t(i);
    return -1;
}
