// A polygon of the world editor: int32 vertices in order, the last one
// closing it, with the inside test by the crossing rule.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct TPolygonVertex {
    int32_t x;
    int32_t y;
};

class CEditorPolygon {
public:
    CEditorPolygon() = default;
    explicit CEditorPolygon(std::vector<TPolygonVertex> vertices) : m_vertices(std::move(vertices)) {}

    void AddVertex(int32_t x, int32_t y) { m_vertices.push_back({x, y}); }
    int32_t GetCount() const { return int32_t(m_vertices.size()); }
    const TPolygonVertex* GetVertices() const { return m_vertices.data(); }
    // Odd crossings of the edges whose y range (lower end open) holds y,
    // with x at or right of the edge (integer division); nothing is inside a
    // polygon without vertices.
    bool Contains(int32_t x, int32_t y) const;

private:
    std::vector<TPolygonVertex> m_vertices;
};
