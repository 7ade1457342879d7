/*
 * Chooses a row of wall pieces for a given length in one of two ways. Prepare collects the usable
 * elements and their lengths, on which both ways rest. The fills then repeatedly take the longest
 * piece that fits, with chance deciding between equals, and may leave the wall unfinished. For an
 * exact length, BuildTable must follow Prepare and Solve must follow with the same length, as it
 * walks the table to pick pieces. Both ways leave the chosen meta indices in m_result, in wall
 * order.
 */
#include "editor/WallBuilder.h"

#include "editor/EdgeRules.h"
#include "editor/MetaObject.h"

#include "core/RandomTable.h"
#include "platform/win32/GamePath.h"

#include <cstdio>

namespace {

constexpr int32_t kWallUnreachable = -2;

// Along x a piece is as long as its extent plus the gap of one unit; along
// the depth twice its footprint depth plus two.
int32_t EndPieceLength(int32_t meta, bool axis)
{
    // For an extent of 3 the length is 4 along x; a footprint depth of 3 gives 8 along the depth.
    if (!g_MetaObjectList)
        return 0;
    return axis ? g_MetaObjectList->GetExtentX(meta) + 1 : 2 * g_MetaObjectList->GetExtentDepth(meta) + 2;
}

} // namespace

bool CWallBuilder::Prepare(int32_t wallType, bool axis, bool inside)
{
    // The table's columns are the candidates, so a new candidate list makes the old table invalid.
    m_table.clear();
    m_tableLength = 0;
    m_candidates.clear();
    m_lengths.clear();
    const CEdgeRules& rules = g_EdgeRules;
    for (int32_t e = 0; e < rules.GetElementCount(wallType); ++e) {
        if (rules.IsElementInside(wallType, e) != inside || rules.GetElementType(wallType, e) != kWallNormal)
            continue;
        if (axis ? !rules.IsMinDepthElement(wallType, e) : !rules.IsMinWidthElement(wallType, e))
            continue;
        // Both lists grow together: the same index gives a piece's meta object and its length
        // along the wall.
        m_candidates.push_back(rules.GetElementMeta(wallType, e));
        m_lengths.push_back(axis ? rules.GetElementWidth(wallType, e) : rules.GetElementDepth(wallType, e));
    }
    return !m_candidates.empty();
}

bool CWallBuilder::Fill(int32_t wallType, int32_t length, bool axis, bool inside, int32_t endMeta, int32_t startMeta)
{
    if (!Prepare(wallType, axis, inside))
        return false;
    m_result.clear();
    m_result.reserve(kResultRoom);
    m_axis = axis;
    int32_t remaining = length;
    if (startMeta != -1) {
        m_result.push_back(startMeta);
        remaining -= EndPieceLength(startMeta, axis);
    }
    // The end piece is pushed last, but its length is set aside now so that the middle pieces
    // leave room for it.
    if (endMeta != -1)
        remaining -= EndPieceLength(endMeta, axis);
    std::vector<int32_t> equal;
    while (remaining >= 1) {
        int32_t best = -1;
        equal.clear();
        for (int32_t j = 0; j < GetCandidateCount(); ++j) {
            const int32_t candidate = m_lengths[size_t(j)];
            // A longer piece starts the set anew, an equal one joins it. With 10 left and lengths
            // 4, 6 and 6, the set ends as the two sixes; after either, 4 is left and the first
            // piece fills it.
            if (candidate <= remaining && candidate > best) {
                best = candidate;
                equal.assign(1, j);
            } else if (candidate == best && int32_t(equal.size()) < kEqualSetSize) {
                equal.push_back(j);
            }
        }
        if (equal.empty())
            return false;
        const int32_t chosen = equal[size_t(Rand() % int32_t(equal.size()))];
        m_result.push_back(m_candidates[size_t(chosen)]);
        remaining -= m_lengths[size_t(chosen)];
        // Bounds the loop. The count includes the start piece, and the end piece is not added on
        // this way out.
        if (GetResultCount() >= kResultLimit)
            return false;
    }
    if (endMeta != -1)
        m_result.push_back(endMeta);
    return true;
}

bool CWallBuilder::FillRandom(int32_t wallType, int32_t length, bool axis, bool inside)
{
    return Fill(wallType, length, axis, inside, -1, -1);
}

bool CWallBuilder::FillWithEnds(int32_t wallType, int32_t length, bool axis, bool inside, int32_t endMeta,
                                int32_t startMeta)
{
    return Fill(wallType, length, axis, inside, endMeta, startMeta);
}

int32_t CWallBuilder::GetResult(int32_t n) const
{
    return n >= 0 && n < GetResultCount() ? m_result[size_t(n)] : -1;
}

int32_t CWallBuilder::GetTableEntry(int32_t row, int32_t candidate) const
{
    if (row < 0 || row >= m_tableLength || candidate < 0 || candidate >= GetCandidateCount())
        return 0;
    return Entry(row, candidate);
}

bool CWallBuilder::BuildTable(int32_t length)
{
    m_table.clear();
    m_tableLength = 0;
    if (length <= 0 || length > kMaxTableLength || m_candidates.empty())
        return false;
    const size_t columns = m_candidates.size();
    m_table.assign(size_t(length) * columns, kWallUnreachable);
    m_tableLength = length;
    // Row r stands for the length r + 1; it can be made when at least one candidate is marked in
    // it.
    auto rowReachable = [&](int32_t row) {
        for (size_t j = 0; j < columns; ++j)
            if (m_table[size_t(row) * columns + j] == 1)
                return true;
        return false;
    };
    for (int32_t r = 0; r < length; ++r) {
        for (size_t j = 0; j < columns; ++j) {
            const int32_t piece = m_lengths[j];
            // A piece without length makes nothing.
            if (piece <= 0)
                continue;
            // A piece fits row r when it fills the length alone or leaves a rest that can be made.
            // Rows go upward, so the row of the rest is already final. With pieces 3 and 5, row 7
            // (length 8) marks 3 because row 4 (length 5) is reachable.
            if (piece - 1 == r || (piece <= r && rowReachable(r - piece)))
                m_table[size_t(r) * columns + j] = 1;
        }
    }
    return rowReachable(length - 1);
}

bool CWallBuilder::Solve(int32_t length, bool axis, int32_t gridOffset)
{
    m_target = length;
    if (length <= 0 || m_tableLength != length || m_candidates.empty())
        return false;
    struct TNode {
        int32_t parent;
        int32_t candidate;
        int32_t position;
        std::vector<int32_t> children;
    };
    // Nodes refer to each other by index, since push_back may move the whole vector. Node 0 is the
    // empty wall.
    std::vector<TNode> nodes;
    nodes.push_back({-1, -1, 0, {}});
    const int32_t grid = axis ? 64 : 128;
    auto onGrid = [&](int32_t position) { return (position + gridOffset) % grid == 0; };
    int32_t current = 0;
    while (current >= 0) {
        const int32_t position = nodes[size_t(current)].position;
        if (position == length) {
            std::vector<int32_t> path;
            // Walks from the last piece back to the root, which holds no piece; the reversed copy
            // then restores wall order.
            for (int32_t n = current; n > 0; n = nodes[size_t(n)].parent)
                path.push_back(m_candidates[size_t(nodes[size_t(n)].candidate)]);
            m_result.assign(path.rbegin(), path.rend());
            m_axis = axis;
            return true;
        }
        for (int32_t i = 0; i < GetCandidateCount() && position < length; ++i) {
            const int32_t piece = m_lengths[size_t(i)];
            // The row for the length still open marks the pieces that can begin it. With pieces 3
            // and 5 and length 8, both may start, and after 5 only 3 is left in row 2.
            if (piece <= 0 || Entry(length - position - 1, i) != 1 || position + piece > length)
                continue;
            if (int32_t(nodes[size_t(current)].children.size()) >= kMaxChildren)
                break;
            nodes.push_back({current, i, position + piece, {}});
            nodes[size_t(current)].children.push_back(int32_t(nodes.size()) - 1);
        }
        // Climbs to the nearest node that still has an untried child; when even the root has none,
        // the search has failed.
        int32_t holder = current;
        while (holder >= 0 && nodes[size_t(holder)].children.empty())
            holder = nodes[size_t(holder)].parent;
        if (holder < 0)
            break;
        std::vector<int32_t>& children = nodes[size_t(holder)].children;
        size_t chosen = children.size() - 1;
        if (holder == current) {
            chosen = 0;
            // From a grid point the longest piece is taken. Off the grid, the first piece that
            // ends on it wins, else the first child: at 60 with offset 0 along x, a 4 reaches 64
            // and is preferred to a 10.
            if (onGrid(position)) {
                for (size_t c = 1; c < children.size(); ++c)
                    if (nodes[size_t(children[c])].position > nodes[size_t(children[chosen])].position)
                        chosen = c;
            } else {
                for (size_t c = 0; c < children.size(); ++c)
                    if (onGrid(nodes[size_t(children[c])].position)) {
                        chosen = c;
                        break;
                    }
            }
        }
        // Moving the choice to the back lets it be popped cheaply, so no child is tried twice.
        std::swap(children[chosen], children.back());
        current = children.back();
        children.pop_back();
    }
    return false;
}

void CWallBuilder::WriteLog() const
{
    static int s_logNumber = 0;
    char name[32];
    // The number is shared by all builders and moves on even when the file cannot be opened. It is
    // padded to two places, so the first name has a space before the dot and the eleventh is
    // "dynamic10.log".
    std::snprintf(name, sizeof name, "dynamic%-2d.log", s_logNumber++);
    FILE* file = GameFopen(name, "w");
    if (!file)
        return;
    for (int32_t r = 0; r < m_tableLength; ++r) {
        std::fprintf(file, "%-3d   ", r);
        for (int32_t j = 0; j < GetCandidateCount(); ++j)
            std::fprintf(file, "%-2d ", Entry(r, j));
        std::fprintf(file, "\n");
    }
    std::fclose(file);
}
