#include "world/EditorPolygon.h"

#include <cstddef>
#include <utility>

bool CEditorPolygon::Contains(int32_t x, int32_t y) const
{
    bool inside = false;
    const size_t count = m_vertices.size();
    for (size_t i = 0; i < count; ++i) {
        TPolygonVertex low = m_vertices[(i + count - 1) % count];
        TPolygonVertex high = m_vertices[i];
        if (low.y > high.y)
            std::swap(low, high);
        if (y <= low.y || y > high.y)
            continue;
        const int64_t edgeX = low.x + int64_t(high.x - low.x) * (y - low.y) / (high.y - low.y);
        if (x >= edgeX)
            inside = !inside;
    }
    return inside;
}
