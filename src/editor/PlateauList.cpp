/*
 * Turns the edges of an outline into rows of wall elements. AddEdge collects the edges, then
 * Resolve works out which edges meet at each corner, picks matching end pieces from the edge
 * rules, adjusts starts and lengths for the wall's thickness and lets CWallBuilder fill each edge.
 * The wall type has to be set and the edges added before Resolve, and the getters read its
 * results. Resolve shifts the stored edges in place, so a second run on the same edges would shift
 * them again.
 */
#include "editor/PlateauList.h"

#include "editor/EdgeRules.h"
#include "editor/WallBuilder.h"

#include <strings.h>

namespace {

// The wall builder's axes.
constexpr bool kPlateauAxisX = true;
constexpr bool kPlateauAxisDepth = false;

} // namespace

// Expects the left end as the start. A diagonal's length counts x and y together, so 256 ends 128
// to the right and 128 up.
void CPlateauList::AddEdge(int32_t x, int32_t y, int32_t length, bool horizontal, bool inside)
{
    auto edge = std::make_unique<PlateauEdge>();
    edge->startX = x;
    edge->startY = y;
    edge->length = length;
    edge->horizontal = horizontal;
    edge->inside = inside;
    if (horizontal) {
        edge->endX = x + length;
        edge->endY = y;
    } else {
        edge->endX = x + (length >> 1);
        edge->endY = y - (length >> 1);
    }
    m_edges.push_back(std::move(edge));
}

// Gathers one bit set from the edges that start or end exactly at this point, the asking edge
// included. A neighbour whose corner is off by one unit is not seen.
uint8_t CPlateauList::CornerBits(int32_t x, int32_t y) const
{
    uint8_t bits = 0;
    for (const auto& edge : m_edges) {
        const bool horizontal = edge->startY == edge->endY;
        if (edge->startX == x && edge->startY == y) {
            bits |= horizontal ? kCornerHorizontalStarts : kCornerDiagonalStarts;
            if (edge->inside)
                bits |= horizontal ? kCornerHorizontalStartsInside : kCornerDiagonalStartsInside;
        }
        if (edge->endX == x && edge->endY == y) {
            bits |= horizontal ? kCornerHorizontalEnds : kCornerDiagonalEnds;
            if (edge->inside)
                bits |= horizontal ? kCornerHorizontalEndsInside : kCornerDiagonalEndsInside;
        }
    }
    return bits;
}

void CPlateauList::FindCornerElements(PlateauEdge& edge) const
{
    const char* name = g_EdgeRules.GetName(m_wallType);
    if (!name || edge.startCorner == 0)
        return;
    // The whole mask has to match, not just some bits, and a later matching case overwrites an
    // earlier one. Without a match the element keeps its value.
    for (int32_t n = 0; n < g_EdgeRules.GetCaseCount(); ++n) {
        const EdgeCase* rule = g_EdgeRules.GetCase(n);
        if (!rule || strcasecmp(rule->ruleSet.c_str(), name) != 0)
            continue;
        const uint8_t mask = uint8_t(rule->mask & 0xFF);
        if (mask == edge.startCorner) {
            // The piece is named from the corner's side: an edge starting here leaves to the right
            // or up, one ending here arrives from the left or from below.
            if (edge.horizontal && (edge.startCorner & kCornerHorizontalStarts))
                edge.startElement = rule->meta[kEdgeRight];
            else if (!edge.horizontal && (edge.startCorner & kCornerDiagonalStarts))
                edge.startElement = rule->meta[kEdgeUp];
        }
        if (mask == edge.endCorner) {
            // The base piece takes precedence; -1 means the rule has none.
            if (edge.horizontal && (edge.endCorner & kCornerHorizontalEnds))
                edge.endElement = rule->meta[kEdgeLeft];
            else if (!edge.horizontal && (edge.endCorner & kCornerDiagonalEnds))
                edge.endElement = rule->meta[kEdgeBase] != -1 ? rule->meta[kEdgeBase] : rule->meta[kEdgeDown];
        }
    }
}

void CPlateauList::Resolve()
{
    // Corners are read for the whole list before the loop below moves the starts, since moved
    // starts would no longer match their neighbours.
    for (auto& edge : m_edges) {
        edge->startCorner = CornerBits(edge->startX, edge->startY);
        edge->endCorner = CornerBits(edge->endX, edge->endY);
    }
    for (auto& edge : m_edges)
        FindCornerElements(*edge);
    const int32_t width = int16_t(g_EdgeRules.GetMinWidth(m_wallType));
    const int32_t depth = int16_t(g_EdgeRules.GetMinDepth(m_wallType));
    for (auto& edge : m_edges) {
        // A horizontal edge has its own end bit here, so this lengthens just diagonals whose upper
        // end meets neither a horizontal end nor another diagonal's start.
        if (!(edge->endCorner & (kCornerDiagonalStarts | kCornerHorizontalEnds)))
            edge->length += depth;
        // Where a horizontal edge ends, that wall already fills the corner. With depth 32 a start
        // at (256, 256) moves to (272, 240) and a length of 512 shrinks to 480, so the far end
        // stays put.
        if (edge->startCorner & kCornerHorizontalEnds) {
            edge->startX += depth >> 1;
            edge->startY -= depth >> 1;
            edge->length -= depth;
        }
        if (!edge->horizontal)
            edge->startX -= width;
    }
    CWallBuilder builder;
    for (auto& edge : m_edges) {
        // One builder serves the whole list, so the previous edge's result has to go first.
        builder.ClearResult();
        builder.FillWithEnds(m_wallType, edge->length, edge->horizontal ? kPlateauAxisX : kPlateauAxisDepth,
                             edge->inside, edge->startElement, edge->endElement);
        edge->elements.clear();
        for (int32_t n = 0; n < builder.GetResultCount(); ++n)
            edge->elements.push_back(builder.GetResult(n));
    }
}

// Gives null outside the range; the element getters build on that and answer 0 or -1.
const PlateauEdge* CPlateauList::GetEdge(int32_t n) const
{
    return n >= 0 && n < GetEdgeCount() ? m_edges[size_t(n)].get() : nullptr;
}

int32_t CPlateauList::GetElementCount(int32_t n) const
{
    const PlateauEdge* edge = GetEdge(n);
    return edge ? int32_t(edge->elements.size()) : 0;
}

int32_t CPlateauList::GetElement(int32_t n, int32_t m) const
{
    const PlateauEdge* edge = GetEdge(n);
    if (!edge || m < 0 || m >= int32_t(edge->elements.size()))
        return -1;
    return edge->elements[size_t(m)];
}
