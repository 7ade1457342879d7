/*
 * Keeps an outline as a vector of int32 vertices and answers geometry questions about it by
 * walking its edges. Exact tests (crossing, containment, area) widen coordinates to 128-bit
 * integers before subtracting or multiplying, while distances go through floating point.
 * Coordinates computed here pass through ClampPolygonCoordinate, so they saturate at the int32
 * limits and do not wrap. The polygon-against-polygon tests build on Contains and
 * IntersectsSegment, and the latter on SegmentsCross. The nearest result and the bounding box are
 * stored state: edits do not refresh them, so a caller queries again after changing vertices.
 */
#include "world/EditorPolygon.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "core/Persist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

// Products of coordinate differences need 66 bits at the int32 extremes.
using PolygonWide = __int128;

int32_t ClampPolygonCoordinate(double value)
{
    // NaN is the one value unequal to itself; it becomes 0 because converting it to an integer is
    // undefined.
    if (!(value == value))
        return 0;
    value = std::trunc(value);
    // Both limits are tested before the cast, since converting a double outside the int32 range is
    // undefined. A double holds both limits exactly.
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// For integer sums: callers add in 64 bits and saturate here, so a coordinate pushed past the
// limit stays at the edge of the world range.
int32_t ClampPolygonCoordinate(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// sqrt of the squared distance, truncated toward zero.
int32_t PolygonDistance(double dx, double dy)
{
    return ClampPolygonCoordinate(std::sqrt(dx * dx + dy * dy));
}

// 0 < num / den < 1, exactly.
bool StrictlyBetweenZeroAndOne(PolygonWide num, PolygonWide den)
{
    // Flipping both signs keeps the quotient and lets one comparison serve: -3 / -4 becomes 3 / 4.
    // No division takes place, so nothing is rounded.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num > 0 && num < den;
}

} // namespace

bool SegmentsCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                   int32_t dy)
{
    const PolygonWide abX = PolygonWide(bx) - ax;
    const PolygonWide abY = PolygonWide(by) - ay;
    const PolygonWide cdX = PolygonWide(dx) - cx;
    const PolygonWide cdY = PolygonWide(dy) - cy;
    const PolygonWide caX = PolygonWide(ax) - cx;
    const PolygonWide caY = PolygonWide(ay) - cy;
    // The cross product of the two directions; it is 0 when they are parallel or when one segment
    // is a single point.
    const PolygonWide denominator = abX * cdY - abY * cdX;
    if (denominator == 0)
        return false;
    // r / denominator is the crossing's place along a-b and s / denominator its place along c-d.
    // For (0,0)-(4,4) against (0,4)-(4,0) the denominator is -32 and r and s are both -16, so the
    // lines meet halfway along each.
    const PolygonWide r = caY * cdX - caX * cdY;
    const PolygonWide s = caY * abX - caX * abY;
    return StrictlyBetweenZeroAndOne(r, denominator) && StrictlyBetweenZeroAndOne(s, denominator);
}

CEditorPolygon::CEditorPolygon(std::vector<TPolygonVertex> vertices) : m_vertices(std::move(vertices)) {}

// Copies the vertices only; the nearest result and the bounds start at their defaults. The factor
// 1.0 changes nothing, because a double holds every int32 exactly.
CEditorPolygon::CEditorPolygon(const CEditorPolygon& other)
{
    CopyScaled(other, 1.0, 1.0);
}

// The target keeps its own old nearest result and bounds. Assigning a polygon to itself works
// because CopyScaled builds the new list apart.
CEditorPolygon& CEditorPolygon::operator=(const CEditorPolygon& other)
{
    CopyScaled(other, 1.0, 1.0);
    return *this;
}

CEditorPolygon::CEditorPolygon(const TRingPoint* ring)
{
    if (ring)
        AssignRing(ring);
}

// The chain must either end in null or lead back to `first`, as those are the two ways the loop
// stops. A null `first` leaves the polygon empty.
void CEditorPolygon::AssignRing(const TRingPoint* first)
{
    Clear();
    const TRingPoint* point = first;
    while (point) {
        Append(ClampPolygonCoordinate(point->x), ClampPolygonCoordinate(point->y));
        point = point->next;
        // Tested after the step, not before the loop body, so that the first point is appended
        // once before its return ends the walk.
        if (point == first)
            break;
    }
}

// Also asks the vector to give its memory back. The nearest result and the bounds stay as they
// were.
void CEditorPolygon::Clear()
{
    m_vertices.clear();
    m_vertices.shrink_to_fit();
}

void CEditorPolygon::CopyScaled(const CEditorPolygon& source, double xFactor, double yFactor)
{
    // Filled separately and moved in at the end, because the source may be this polygon. With a
    // factor of 0.5, 7 becomes 3 and -7 becomes -3.
    std::vector<TPolygonVertex> scaled;
    scaled.reserve(source.m_vertices.size());
    for (const TPolygonVertex& v : source.m_vertices)
        scaled.push_back({ClampPolygonCoordinate(v.x * xFactor), ClampPolygonCoordinate(v.y * yFactor)});
    m_vertices = std::move(scaled);
}

bool CEditorPolygon::Save(FILE* file) const
{
    // The count goes out before the empty test, so an empty polygon still leaves its four bytes in
    // the file although the call returns false.
    if (!file || !WriteLE32(file, GetCount()))
        return false;
    if (m_vertices.empty())
        return false;
    std::vector<uint8_t> bytes(m_vertices.size() * 8);
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        PutLE32(&bytes[i * 8], m_vertices[i].x);
        PutLE32(&bytes[i * 8 + 4], m_vertices[i].y);
    }
    return std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
}

bool CEditorPolygon::Load(FILE* file)
{
    Clear();
    int32_t count = 0;
    if (!file || !ReadLE32(file, count))
        return false;
    // Checked before the buffer is allocated, so a damaged count cannot ask for more memory than
    // the file has data for.
    if (count <= 0 || count > kMaxPolygonVertices || int64_t(count) * 8 > BytesLeftInFile(file))
        return false;
    std::vector<uint8_t> bytes(size_t(count) * 8);
    if (std::fread(bytes.data(), bytes.size(), 1, file) != 1)
        return false;
    // The vertices are filled only after the whole block has been read, which keeps the polygon
    // empty on each failure path.
    m_vertices.resize(size_t(count));
    for (size_t i = 0; i < m_vertices.size(); ++i)
        m_vertices[i] = {GetLE32(&bytes[i * 8]), GetLE32(&bytes[i * 8 + 4])};
    return true;
}

const TPolygonVertex* CEditorPolygon::GetVertex(int32_t n) const
{
    const int32_t count = GetCount();
    if (count == 0)
        return nullptr;
    // The remainder of a negative n is negative in C++, so the count is added and the remainder
    // taken again: with 5 vertices, -1 gives 4 and 7 gives 2. The pointer lasts only until the
    // vertex list is next changed.
    return &m_vertices[size_t((n % count + count) % count)];
}

void CEditorPolygon::Append(int32_t x, int32_t y)
{
    m_vertices.push_back({x, y});
}

void CEditorPolygon::InsertVertex(int32_t x, int32_t y, int32_t n)
{
    // n + 1 is formed in 64 bits so that the largest int32 does not overflow before the clamp.
    const int64_t at = std::clamp<int64_t>(int64_t(n) + 1, 0, GetCount());
    m_vertices.insert(m_vertices.begin() + at, TPolygonVertex{x, y});
}

// Indices do not wrap here as they do in GetVertex: -1 changes nothing.
void CEditorPolygon::SetVertex(int32_t x, int32_t y, int32_t n)
{
    if (n >= 0 && n < GetCount())
        m_vertices[size_t(n)] = {x, y};
}

void CEditorPolygon::DeleteVertex(int32_t n)
{
    if (n >= 0 && n < GetCount())
        m_vertices.erase(m_vertices.begin() + n);
}

// Each vertex saturates on its own, so an outline pushed against the int32 limit is flattened
// there and moving it back does not restore its shape.
void CEditorPolygon::Move(int32_t dx, int32_t dy)
{
    for (TPolygonVertex& v : m_vertices) {
        v.x = ClampPolygonCoordinate(int64_t(v.x) + dx);
        v.y = ClampPolygonCoordinate(int64_t(v.y) + dy);
    }
}

// The old last vertex becomes vertex 0, which also changes the origin of the grid and which edge
// is edge 0.
void CEditorPolygon::Reverse()
{
    std::reverse(m_vertices.begin(), m_vertices.end());
}

// Sets only the index and the distance; x and y keep what an earlier edge query left. The returned
// reference is to the shared result, which the next query overwrites.
const CEditorPolygon::TNearest& CEditorPolygon::FindNearestVertex(int32_t x, int32_t y)
{
    m_nearest.index = -1;
    m_nearest.distance = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const TPolygonVertex& v = m_vertices[size_t(i)];
        const int32_t d = PolygonDistance(double(v.x) - x, double(v.y) - y);
        // The strict comparison keeps the earlier vertex on a tie, and ties are judged on
        // truncated distances: 5.9 followed by 5.2 keeps the first.
        if (m_nearest.index < 0 || d < m_nearest.distance) {
            m_nearest.index = i;
            m_nearest.distance = d;
        }
    }
    return m_nearest;
}

const CEditorPolygon::TNearest& CEditorPolygon::FindNearestEdge(int32_t x, int32_t y)
{
    m_nearest = TNearest();
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TPolygonVertex& a = m_vertices[size_t(i)];
        // The remainder closes the outline. A single vertex forms an edge with itself, which the
        // zero-length case below handles.
        const TPolygonVertex& b = m_vertices[size_t((i + 1) % count)];
        float px = float(a.x);
        float py = float(a.y);
        const PolygonWide lengthSquared =
            (PolygonWide(a.y) - b.y) * (PolygonWide(a.y) - b.y) + (PolygonWide(a.x) - b.x) * (PolygonWide(a.x) - b.x);
        // An edge whose ends coincide has only its end to offer.
        if (lengthSquared != 0) {
            const float length = std::sqrt(float(lengthSquared));
            // The dot product of a-to-point with a-to-b; divided by the squared length it gives
            // the foot of the perpendicular as a fraction t of the edge. For the edge (0,0)-(10,0)
            // and the point (4,3) it is 40, t is 0.4, the nearest point (4,0) and the distance 3.
            const PolygonWide numerator =
                (PolygonWide(a.y) - y) * (PolygonWide(a.y) - b.y) - (PolygonWide(a.x) - x) * (PolygonWide(b.x) - a.x);
            const float t = float(numerator) / (length * length);
            // Past b the nearest point is b itself; for t below 0 the starting value, a, stands.
            if (t > 1.0f) {
                px = float(b.x);
                py = float(b.y);
            } else if (t >= 0.0f) {
                px = float(a.x) + t * float(int64_t(b.x) - a.x);
                py = float(a.y) + t * float(int64_t(b.y) - a.y);
            }
        }
        const int32_t d = PolygonDistance(double(x) - px, double(y) - py);
        if (m_nearest.index < 0 || d < m_nearest.distance)
            m_nearest = {i, d, px, py};
    }
    return m_nearest;
}

bool CEditorPolygon::Contains(int32_t x, int32_t y) const
{
    bool inside = false;
    const size_t count = m_vertices.size();
    for (size_t i = 0; i < count; ++i) {
        // Adding the count before subtracting 1 keeps the unsigned index from wrapping at i = 0,
        // where the previous vertex is the last.
        TPolygonVertex low = m_vertices[(i + count - 1) % count];
        TPolygonVertex high = m_vertices[i];
        if (low.y > high.y)
            std::swap(low, high);
        // The half-open range counts a vertex shared by a rising pair of edges once, and skips
        // horizontal edges, so the division below never has a zero divisor.
        if (y <= low.y || y > high.y)
            continue;
        const PolygonWide edgeX =
            low.x + (PolygonWide(high.x) - low.x) * (PolygonWide(y) - low.y) / (PolygonWide(high.y) - low.y);
        // Each edge at or left of the point toggles the result. In a square from 0 to 10 at y = 5,
        // x = 4 passes one edge and is inside, while x = 12 passes two and is outside.
        if (x >= edgeX)
            inside = !inside;
    }
    return inside;
}

// The getters return what the last call stored, so this must run after the vertices change and
// before the box is read.
void CEditorPolygon::UpdateBounds()
{
    m_minX = m_minY = m_maxX = m_maxY = 0;
    if (m_vertices.empty())
        return;
    m_minX = m_maxX = m_vertices[0].x;
    m_minY = m_maxY = m_vertices[0].y;
    for (const TPolygonVertex& v : m_vertices) {
        m_minX = std::min(m_minX, v.x);
        m_maxX = std::max(m_maxX, v.x);
        m_minY = std::min(m_minY, v.y);
        m_maxY = std::max(m_maxY, v.y);
    }
}

int64_t CEditorPolygon::GetArea() const
{
    if (m_vertices.empty())
        return 0;
    PolygonWide sum = 0;
    TPolygonVertex previous = m_vertices.back();
    for (const TPolygonVertex& current : m_vertices) {
        // The sign of the sum depends on the direction of the outline, hence the absolute value
        // below. A square of side 10 gives 200, twice its area.
        sum += PolygonWide(previous.x) * current.y - PolygonWide(previous.y) * current.x;
        previous = current;
    }
    if (sum < 0)
        sum = -sum;
    const PolygonWide most = std::numeric_limits<int64_t>::max();
    return int64_t(sum > most ? most : sum);
}

// Inherits the strictness of SegmentsCross: a segment that merely touches a vertex, or runs along
// an edge, is not reported.
bool CEditorPolygon::IntersectsSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    if (m_vertices.empty())
        return false;
    TPolygonVertex previous = m_vertices.back();
    for (const TPolygonVertex& current : m_vertices) {
        if (SegmentsCross(x1, y1, x2, y2, previous.x, previous.y, current.x, current.y))
            return true;
        previous = current;
    }
    return false;
}

// Vertex 0 settles which side the other outline starts on; a crossing then shows that it leaves.
// The work grows with the product of both vertex counts.
bool CEditorPolygon::ContainsPolygon(const CEditorPolygon& other) const
{
    if (other.m_vertices.empty() || !Contains(other.m_vertices[0].x, other.m_vertices[0].y))
        return false;
    TPolygonVertex previous = other.m_vertices.back();
    for (const TPolygonVertex& current : other.m_vertices) {
        if (IntersectsSegment(previous.x, previous.y, current.x, current.y))
            return false;
        previous = current;
    }
    return true;
}

bool CEditorPolygon::Overlaps(const CEditorPolygon& other) const
{
    if (other.m_vertices.empty())
        return false;
    // Both vertex 0 tests are needed for a polygon lying wholly within the other, in either
    // direction, since then no edges cross. The edge walk afterwards finds partial overlaps.
    if (Contains(other.m_vertices[0].x, other.m_vertices[0].y))
        return true;
    if (!m_vertices.empty() && other.Contains(m_vertices[0].x, m_vertices[0].y))
        return true;
    TPolygonVertex previous = other.m_vertices.back();
    for (const TPolygonVertex& current : other.m_vertices) {
        if (IntersectsSegment(previous.x, previous.y, current.x, current.y))
            return true;
        previous = current;
    }
    return false;
}

// Compares each edge with each moved edge. A square of side 10 moved by (5, 5) crosses itself, but
// moved by (10, 0) it only touches and the answer is false. A move of (0, 0) tells whether the
// outline crosses itself.
bool CEditorPolygon::CrossesShifted(int32_t dx, int32_t dy) const
{
    const size_t count = m_vertices.size();
    for (size_t e = 0; e < count; ++e) {
        const TPolygonVertex& a = m_vertices[e];
        const TPolygonVertex& b = m_vertices[(e + 1) % count];
        for (size_t f = 0; f < count; ++f) {
            const TPolygonVertex& c = m_vertices[f];
            const TPolygonVertex& d = m_vertices[(f + 1) % count];
            if (SegmentsCross(a.x, a.y, b.x, b.y, ClampPolygonCoordinate(int64_t(c.x) + dx),
                              ClampPolygonCoordinate(int64_t(c.y) + dy), ClampPolygonCoordinate(int64_t(d.x) + dx),
                              ClampPolygonCoordinate(int64_t(d.y) + dy)))
                return true;
        }
    }
    return false;
}

namespace {

int32_t SnapPolygonAxis(int32_t value, int32_t origin, int32_t step)
{
    if (step <= 0)
        return value;
    const int64_t d = int64_t(value) - origin;
    // Division truncates toward zero, so the half step takes the sign of the offset. With step 10
    // from origin 0, 14 goes to 10, 15 to 20 and -15 to -20.
    const int64_t half = d > 0 ? step / 2 : -(step / 2);
    return ClampPolygonCoordinate(origin + (d + half) / step * step);
}

bool OnPolygonAxis(int32_t value, int32_t origin, int32_t step)
{
    const int64_t d = int64_t(value) - origin;
    // Step 0 is handled apart because a remainder by 0 is undefined. Multiples on either side of
    // the origin leave remainder 0.
    return step == 0 ? d == 0 : d % step == 0;
}

} // namespace

void CEditorPolygon::SnapToGrid(int32_t* x, int32_t* y, int32_t stepX, int32_t stepY) const
{
    if (m_vertices.empty())
        return;
    // A null pointer leaves that axis out, so one coordinate can be snapped alone.
    if (x)
        *x = SnapPolygonAxis(*x, m_vertices[0].x, stepX);
    if (y)
        *y = SnapPolygonAxis(*y, m_vertices[0].y, stepY);
}

bool CEditorPolygon::IsOnGrid(int32_t x, int32_t y, int32_t stepX, int32_t stepY) const
{
    if (m_vertices.empty())
        return true;
    return OnPolygonAxis(x, m_vertices[0].x, stepX) && OnPolygonAxis(y, m_vertices[0].y, stepY);
}

bool CEditorPolygon::ProbeEdgeInside(int32_t edge) const
{
    const int32_t count = GetCount();
    // Also guarantees that GetVertex below does not return null.
    if (count < 2)
        return false;
    const TPolygonVertex& a = *GetVertex(edge);
    // The edge number is wrapped before 1 is added, in 64 bits: with 5 vertices, edge -1 is the
    // last edge and its second end is vertex 0.
    const TPolygonVertex& b = *GetVertex(int32_t((int64_t(edge) % count + count + 1) % count));
    int64_t probeX = 0;
    int64_t probeY = 0;
    if (a.y == b.y) {
        probeX = a.x + (int64_t(b.x) - a.x) / 2;
        probeY = int64_t(a.y) + 2;
    } else {
        // Ordering the ends by x keeps q at 0 or above and gives a slanted edge the same probe in
        // whichever direction it runs.
        const TPolygonVertex& left = b.x < a.x ? b : a;
        const TPolygonVertex& right = b.x < a.x ? a : b;
        const int64_t q = (int64_t(right.x) - left.x) / 4;
        probeX = left.x + 2 + q;
        probeY = left.y - q;
    }
    return Contains(ClampPolygonCoordinate(probeX), ClampPolygonCoordinate(probeY));
}

void CEditorPolygon::NormalizeOrientation()
{
    if (GetCount() < 2)
        return;
    const bool inside = ProbeEdgeInside(0);
    // An edge 0 running towards larger x must have its probe outside, any other edge 0 inside. The
    // square (0,0), (10,0), (10,10), (0,10) probes (5,2), which is inside, so it is reversed; its
    // new edge 0 probes (5,12), which is outside.
    if (m_vertices[0].x < m_vertices[1].x ? inside : !inside)
        Reverse();
}
