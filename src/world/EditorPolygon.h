// A closed outline of the world editor in world units: regions, selections,
// plateaus, forest templates. Edges run from each vertex to the next and
// from the last back to vertex 0. Queries leave their results (nearest
// vertex or edge, bounding box) in the polygon for the caller to read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct TRingPoint;

struct TPolygonVertex {
    int32_t x;
    int32_t y;
};

// The most vertices a stored polygon may hold; polygons are drawn by hand.
constexpr int32_t kMaxPolygonVertices = 1 << 20;

// Whether segment a-b crosses segment c-d at a point inside both: segments
// that only touch at an end, or are parallel or degenerate, do not cross.
bool SegmentsCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                   int32_t dy);

class CEditorPolygon {
public:
    // The result of the last nearest-vertex or nearest-edge query.
    struct TNearest {
        int32_t index = -1;
        int32_t distance = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    CEditorPolygon() = default;
    explicit CEditorPolygon(std::vector<TPolygonVertex> vertices);
    CEditorPolygon(const CEditorPolygon& other);
    CEditorPolygon& operator=(const CEditorPolygon& other);
    // Empty, then the points of the ring when one is given.
    explicit CEditorPolygon(const TRingPoint* ring);

    // Clears, then appends every point of the ring from `first` round to it,
    // each coordinate truncated toward zero.
    void AssignRing(const TRingPoint* first);
    void Clear();
    // Clears, then takes the source's vertices scaled, truncated toward zero.
    // The source may be this polygon.
    void CopyScaled(const CEditorPolygon& source, double xFactor, double yFactor);

    // The count, then the vertices (x, y int32 each), little-endian. Saving
    // an empty polygon writes the count 0 and fails; loading fails (leaving
    // the polygon empty) on a short file, a count of 0 or below, or a count
    // beyond the file's rest or kMaxPolygonVertices.
    bool Save(FILE* file) const;
    bool Load(FILE* file);

    int32_t GetCount() const { return int32_t(m_vertices.size()); }
    // Vertex n modulo the count (negative n counts from the end); null when
    // the polygon is empty.
    const TPolygonVertex* GetVertex(int32_t n) const;
    const TPolygonVertex* GetVertices() const { return m_vertices.data(); }

    void Append(int32_t x, int32_t y);
    // The new vertex comes after vertex n (an index past the end appends,
    // one below 0 inserts at the front).
    void InsertVertex(int32_t x, int32_t y, int32_t n);
    // Out-of-range indices are ignored.
    void SetVertex(int32_t x, int32_t y, int32_t n);
    void DeleteVertex(int32_t n);
    void Move(int32_t dx, int32_t dy);
    void Reverse();

    // The earliest vertex of the least distance (truncated); index -1 for an
    // empty polygon.
    const TNearest& FindNearestVertex(int32_t x, int32_t y);
    // The earliest edge (by its first vertex) of the least distance, with the
    // nearest point on it.
    const TNearest& FindNearestEdge(int32_t x, int32_t y);
    const TNearest& GetNearest() const { return m_nearest; }

    // Odd crossings of the edges whose y range (lower end open) holds y,
    // with x at or right of the edge (integer division): on the outline the
    // sides of smaller x and larger y are inside. Nothing is inside an empty
    // polygon.
    bool Contains(int32_t x, int32_t y) const;
    // All four 0 for an empty polygon.
    void UpdateBounds();
    int32_t GetMinX() const { return m_minX; }
    int32_t GetMinY() const { return m_minY; }
    int32_t GetMaxX() const { return m_maxX; }
    int32_t GetMaxY() const { return m_maxY; }
    // Twice the enclosed area (the shoelace sum's absolute value); 0 when
    // empty.
    int64_t GetArea() const;
    bool IntersectsSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The other's vertex 0 is inside and none of its edges crosses this one.
    bool ContainsPolygon(const CEditorPolygon& other) const;
    bool Overlaps(const CEditorPolygon& other) const;
    // Whether any edge crosses an edge of this polygon moved by (dx, dy).
    bool CrossesShifted(int32_t dx, int32_t dy) const;

    // Moves the point to the nearest grid line through vertex 0 on each axis
    // (an exact half goes away from vertex 0). A step of 0 or below leaves
    // its axis alone; nothing happens for an empty polygon.
    void SnapToGrid(int32_t* x, int32_t* y, int32_t stepX, int32_t stepY) const;
    // True for an empty polygon; an axis of step 0 is on the grid only at
    // vertex 0's value.
    bool IsOnGrid(int32_t x, int32_t y, int32_t stepX, int32_t stepY) const;

    // Whether a point just beside edge i (from vertex i to the next) lies
    // inside; false below two vertices.
    bool ProbeEdgeInside(int32_t edge) const;
    // Reverses the order when the probe beside edge 0 says the outline runs
    // the other way; nothing below two vertices.
    void NormalizeOrientation();

private:
    std::vector<TPolygonVertex> m_vertices;
    TNearest m_nearest;
    int32_t m_minX = 0;
    int32_t m_minY = 0;
    int32_t m_maxX = 0;
    int32_t m_maxY = 0;
};
