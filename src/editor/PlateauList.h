// The wall runs of a plateau outline: one run per outline edge, with the
// corner situation at both of its ends, the corner pieces the edge rules
// give for it and the wall elements the wall builder fills it with.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Corner bits of a point: which runs start or end there, and which of
// those have the plateau's inside on their probe side. They are the
// neighbour mask of the edge rules' cases.
enum : uint8_t {
    kCornerDiagonalStarts = 0x01,
    kCornerHorizontalStarts = 0x02,
    kCornerDiagonalEnds = 0x04,
    kCornerHorizontalEnds = 0x08,
    kCornerDiagonalStartsInside = 0x10,
    kCornerHorizontalStartsInside = 0x20,
    kCornerDiagonalEndsInside = 0x40,
    kCornerHorizontalEndsInside = 0x80,
};

struct PlateauEdge {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    // The x distance of a horizontal run, twice it for a diagonal one.
    int32_t length = 0;
    bool horizontal = false;
    // Inside lies below a horizontal run, right of a diagonal one.
    bool inside = false;
    // Meta indices in the wall builder's order: the end piece first.
    std::vector<int32_t> elements;
    uint8_t startCorner = 0;
    uint8_t endCorner = 0;
    int32_t startElement = -1;
    int32_t endElement = -1;
};

class CPlateauList {
public:
    void SetWallType(int32_t n) { m_wallType = n; }
    int32_t WallType() const { return m_wallType; }
    void Clear() { m_edges.clear(); }
    // A run from (x, y) to the right (x + length, y), or up to the right
    // (x + length / 2, y - length / 2).
    void AddEdge(int32_t x, int32_t y, int32_t length, bool horizontal, bool inside);
    // Corner bits, corner pieces, the corners' room, then the fill of every
    // run with the wall builder.
    void Resolve();
    // The corner bits over all runs at the point.
    uint8_t CornerBits(int32_t x, int32_t y) const;

    int32_t GetEdgeCount() const { return int32_t(m_edges.size()); }
    // Null outside the list.
    const PlateauEdge* GetEdge(int32_t n) const;
    int32_t GetElementCount(int32_t n) const;
    // -1 outside the ranges.
    int32_t GetElement(int32_t n, int32_t m) const;

private:
    void FindCornerElements(PlateauEdge& edge) const;

    std::vector<std::unique_ptr<PlateauEdge>> m_edges;
    int32_t m_wallType = -1;
};
