/*
 * Tests whether a point lies in a polygon by counting quarter turns around it. The constructor
 * copies the ring into a flat, closed array and takes the bounding box and area from that;
 * IsInside rejects by the box, then sums the quadrant changes along the edges. A null ring leaves
 * a count of 0, and no point is inside it.
 */
#include "graphics/FastPoly.h"

#include "core/Memory.h"
#include "core/Persist.h"

#include <algorithm>
#include <cstdlib>

namespace {

// 0 right and below, 1 left and below, 2 left and not below, 3 right and not below.
int Quadrant(int64_t vx, int64_t vy, int64_t x, int64_t y)
{
    if (vx > x)
        return vy > y ? 0 : 3;
    return vy > y ? 1 : 2;
}

} // namespace

CFastPoly::CFastPoly(const TRingPoint* head)
{
    if (!head)
        return;
    for (const TRingPoint* point = head->next; point; point = point->next) {
        ++m_count;
        if (point == head)
            break;
    }
    m_points = static_cast<int32_t*>(MEM_ALLOC(size_t(m_count + 1) * 2 * sizeof(int32_t)));
    const TRingPoint* point = head->next;
    for (int32_t i = 0; i < m_count; ++i, point = point->next) {
        m_points[2 * i] = int32_t(point->x);
        m_points[2 * i + 1] = int32_t(point->y);
    }
    // The repeated first pair lets both edge loops read vertex i + 1 without wrapping.
    m_points[2 * m_count] = m_points[0];
    m_points[2 * m_count + 1] = m_points[1];

    m_minX = m_maxX = m_points[0];
    m_minY = m_maxY = m_points[1];
    int64_t sum = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const int64_t x = m_points[2 * i], y = m_points[2 * i + 1];
        const int64_t nx = m_points[2 * i + 2], ny = m_points[2 * i + 3];
        m_minX = std::min(m_minX, int32_t(x));
        m_maxX = std::max(m_maxX, int32_t(x));
        m_minY = std::min(m_minY, int32_t(y));
        m_maxY = std::max(m_maxY, int32_t(y));
        sum += ny * x - nx * y;
    }
    m_doubleArea = sum < 0 ? -sum : sum;
}

CFastPoly::~CFastPoly()
{
    MemFree(m_points);
}

int32_t CFastPoly::IsInside(int32_t x, int32_t y) const
{
    if (m_count == 0 || x < m_minX || x > m_maxX || y < m_minY || y > m_maxY)
        return 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const int64_t px = m_points[2 * i], py = m_points[2 * i + 1];
        const int64_t nx = m_points[2 * i + 2], ny = m_points[2 * i + 3];
        const int d = Quadrant(nx, ny, x, y) - Quadrant(px, py, x, y);
        switch (d) {
        case -3: sum += 1; break;
        case -1: sum -= 1; break;
        case 1: sum += 1; break;
        case 3: sum -= 1; break;
        case 2:
        case -2: {
            // The ends lie on opposite sides of y, so py != ny.
            const int64_t t = (px - nx) * (ny - y) / (py - ny);
            // nx - t is the edge's x at height y. From (10, 4) to (-2, -4) around (0, 0), t is -6
            // and the edge passes at 4, right of the point, so d = 2 counts as -2.
            sum += x - nx + t < 0 ? -d : d;
            break;
        }
        default: break;
        }
    }
    // Either winding gives a full turn. Ties count as left or not below, so the square from 0 to
    // 10 holds (0, 0) but not (10, 10).
    return sum == 4 || sum == -4 ? 1 : 0;
}
