// The cell searches that ask about agents: where a hero can stand to use a
// clicked object, and hostile agents next to a line.
#include "core/Memory.h"
#include "world/CellManager.h"
#include "world/WorldSeams.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The agent's position, restored when the search ends.
class AgentPlacement {
public:
    explicit AgentPlacement(int32_t agent) : m_agent(agent)
    {
        const TWorldSeams& seams = g_WorldSeams;
        m_saved = seams.agentPosition && seams.agentPosition(agent, &m_x, &m_y, &m_offsetX, &m_offsetY);
    }
    ~AgentPlacement()
    {
        if (m_saved && g_WorldSeams.setAgentPosition)
            g_WorldSeams.setAgentPosition(m_agent, m_x, m_y, m_offsetX, m_offsetY);
    }
    AgentPlacement(const AgentPlacement&) = delete;
    AgentPlacement& operator=(const AgentPlacement&) = delete;
    // The cell the agent stands in: its position plus its offsets.
    int32_t CellU() const { return ::CellU(m_x + m_offsetX, m_y + m_offsetY); }
    int32_t CellV() const { return ::CellV(m_y + m_offsetY); }

private:
    int32_t m_agent;
    bool m_saved = false;
    int32_t m_x = 0, m_y = 0, m_offsetX = 0, m_offsetY = 0;
};

} // namespace

// Moves the clicked point to a cell from which the agent can reach the object and returns 1, or
// returns 0 when no candidate passes. The clicked cell is tried first, without a path search; then
// come blocks of growing size, first from its row downwards, then in the rows above. Within a
// block the candidate nearest the agent wins, and a path to it must exist. Use `*x` and `*y` only
// when the answer is 1.
int CCellManager::FindPathToClick(int32_t* x, int32_t* y, uint32_t mask, int32_t agentX, int32_t agentY,
                                  int32_t rings, int32_t viewX, int32_t viewY, int32_t agent, int32_t object,
                                  const int32_t* reachValues)
{
    const TWorldSeams& seams = g_WorldSeams;
    AgentPlacement placement(agent);
    // The hook takes the agent and not a point, so the agent is really moved for each trial;
    // `placement` puts it back on return. Without a reach hook every point counts as reaching.
    auto reaches = [&](int32_t px, int32_t py) {
        if (seams.setAgentPosition)
            seams.setAgentPosition(agent, px, py, 0, 0);
        return !seams.canReachObject || seams.canReachObject(viewX, viewY, agent, object, reachValues) != 0;
    };
    const int32_t u = CellU(*x, *y);
    const int32_t v = CellV(*y);
    const int32_t x0 = *x, y0 = *y;
    if (ValidCell(u, v) && !(CellAt(u, v).flags & mask) && reaches(*x, *y))
        return 1;
    // Cells are slanted, so the column depends on both coordinates: with 32 units, x 64 and y 96
    // give row 3 and column (64 + 96) / 32 = 5.
    const int32_t agentU = (agentX + agentY) / kCellUnits;
    const int32_t agentV = agentY / kCellUnits;
    int64_t best = -1;
    int32_t bestU = 0, bestV = 0;
    auto consider = [&](int32_t cu, int32_t cv) {
        if (!ValidCell(cu, cv) || (CellAt(cu, cv).flags & mask))
            return;
        const int64_t du = cu - agentU, dv = cv - agentV;
        const int64_t d = du * du + dv * dv;
        if (best >= 0 && d >= best)
            return;
        // Shifts the click by whole cells, keeping its place inside the cell: 1 column and 2 rows
        // on give x - 32 and y + 64.
        const int32_t px = x0 + kCellUnits * ((cu - u) - (cv - v));
        const int32_t py = y0 + kCellUnits * (cv - v);
        if (!reaches(px, py))
            return;
        best = d;
        bestU = cu;
        bestV = cv;
        *x = px;
        *y = py;
    };
    // After each block with a best cell: can the agent walk there?
    auto walkable = [&]() {
        if (best < 0)
            return false;
        int32_t length = 0;
        CellPoint* path =
            FindPath(placement.CellU(), placement.CellV(), bestU, bestV, &length, mask, 0, nullptr);
        if (path) {
            MemFree(path);
            return true;
        }
        // Forgets the rejected cell, or its distance would shut out farther cells in the next
        // block.
        best = -1;
        return false;
    };
    // Each pass covers the whole block again, not just its new edge. With `rings` 3 this loop
    // makes two passes, t 1 and 2, and the one below makes three.
    for (int32_t t = 1; t < rings; ++t) {
        for (int32_t cu = std::max(u - t, 0); cu <= u + t; ++cu)
            for (int32_t cv = v; cv <= std::min(v + t, kCellRows - 1); ++cv)
                consider(cu, cv);
        if (walkable())
            return 1;
    }
    for (int32_t t = 1; t <= rings; ++t) {
        for (int32_t cv = v - t; cv <= v - 1; ++cv)
            for (int32_t cu = u - t; cu <= u + t; ++cu)
                consider(cu, cv);
        if (walkable())
            return 1;
    }
    return 0;
}

// Looks at the eight cells around (u, v), not at the cell itself, and returns the first hit in
// table order, or -1. Only busy cells are passed to the hook.
int32_t CCellManager::FindHostileNextTo(int32_t u, int32_t v, int32_t alignment) const
{
    static const int32_t kNeighbours[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    const TWorldSeams& seams = g_WorldSeams;
    if (!seams.hostileAgentInCell)
        return -1;
    for (const auto& n : kNeighbours) {
        const int32_t nu = u + n[0], nv = v + n[1];
        if (!ValidCell(nu, nv) || !(CellAt(nu, nv).flags & kCellBusy))
            continue;
        const int32_t agent = seams.hostileAgentInCell(nu, nv, alignment);
        if (agent >= 0)
            return agent;
    }
    return -1;
}

namespace {

// The cells of the line from the first end towards the second, walked
// from the first end.
template <typename Visit>
bool WalkFromFirst(int32_t u1, int32_t v1, int32_t u2, int32_t v2, Visit visit)
{
    // Steps one cell along the longer axis each time and corrects the other by the running error.
    // The first cell is not visited, the last is: (0, 0) to (4, 2) visits (1, 1), (2, 1), (3, 2),
    // (4, 2). Equal ends visit nothing.
    const int32_t du = std::abs(u2 - u1), dv = std::abs(v2 - v1);
    const int32_t su = u2 >= u1 ? 1 : -1, sv = v2 >= v1 ? 1 : -1;
    const bool alongU = du >= dv;
    const int32_t major = alongU ? du : dv, minor = alongU ? dv : du;
    int32_t error = 2 * minor - major;
    int32_t u = u1, v = v1;
    for (int32_t i = 0; i < major; ++i) {
        if (error >= 0) {
            (alongU ? v : u) += alongU ? sv : su;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        (alongU ? u : v) += alongU ? su : sv;
        if (!visit(u, v))
            return false;
    }
    return true;
}

} // namespace

int CCellManager::FindHostileAlongLine(int32_t u, int32_t v, int32_t goalU, int32_t goalV, int32_t alignment,
                                       int32_t* agent) const
{
    // The walk skips its first cell, so that one is tested here.
    int32_t found = FindHostileNextTo(u, v, alignment);
    if (found < 0)
        WalkFromFirst(u, v, goalU, goalV, [&](int32_t cu, int32_t cv) {
            found = FindHostileNextTo(cu, cv, alignment);
            return found < 0;
        });
    if (found < 0)
        return 0;
    if (agent)
        *agent = found;
    return 1;
}

// Returns 1 for a hostile agent and also for a blocked line; only the first sets `*agent`, so a
// caller must preset it to tell them apart.
int CCellManager::FindHostileAlongSightLine(int32_t u, int32_t v, int32_t goalU, int32_t goalV, int32_t alignment,
                                            int32_t* agent) const
{
    auto blocksSight = [&](int32_t cu, int32_t cv) {
        return ValidCell(cu, cv) && (CellAt(cu, cv).flags & kCellBlocksSight);
    };
    bool blocked = blocksSight(u, v);
    int32_t found = blocked ? -1 : FindHostileNextTo(u, v, alignment);
    if (!blocked && found < 0)
        WalkFromFirst(u, v, goalU, goalV, [&](int32_t cu, int32_t cv) {
            // Sight is tested before the neighbours, so a blocking cell ends the walk without
            // reporting a hostile agent beside it.
            if (blocksSight(cu, cv)) {
                blocked = true;
                return false;
            }
            found = FindHostileNextTo(cu, cv, alignment);
            return found < 0;
        });
    if (blocked)
        return 1;
    if (found < 0)
        return 0;
    if (agent)
        *agent = found;
    return 1;
}
