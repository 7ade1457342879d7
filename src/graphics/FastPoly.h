// A polygon with a fast point-inside test, for world regions and the
// monster generator: integer vertices, a bounding box that rejects first,
// and a quadrant walk with one division per edge that jumps two quadrants.
// Products are computed in 64 bits, so map-plane coordinates of any size
// give exact answers.
#pragma once

#include <cstdint>

struct TRingPoint;

class CFastPoly {
public:
    // From a circular list of points, walked once from the point after
    // `head` round to `head`; each coordinate truncated to an integer.
    explicit CFastPoly(const TRingPoint* head);
    ~CFastPoly();
    CFastPoly(const CFastPoly&) = delete;
    CFastPoly& operator=(const CFastPoly&) = delete;

    // 1 when (x, y) lies inside, else 0.
    int32_t IsInside(int32_t x, int32_t y) const;

    int32_t Count() const { return m_count; }
    // Twice the polygon's area.
    int64_t DoubleArea() const { return m_doubleArea; }
    int32_t MinX() const { return m_minX; }
    int32_t MaxX() const { return m_maxX; }
    int32_t MinY() const { return m_minY; }
    int32_t MaxY() const { return m_maxY; }

private:
    int32_t m_count = 0;
    int32_t* m_points = nullptr; // count + 1 (x, y) pairs, the first repeated at the end
    int32_t m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    int64_t m_doubleArea = 0;
};
