/*
 * Puts the sprites of a frame in depth order, submits them to the renderer and finds which lie
 * under the pick rectangle. Add collects nodes in slots; sortspr() then sets the view centre,
 * draws and drops the fixed-depth nodes, builds for each remaining node a list of those behind it,
 * walks the lists depth first to hand out depths, picks, and empties the sorter. A larger depth is
 * further back. Chained nodes are drawn with the node they hang on and are not sorted through it.
 * The sorter only points to nodes, so they must stay alive until sortspr() returns.
 */
#include "graphics/SpriteSorter.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CSpriteSorter* g_SpriteSorter = nullptr;

namespace {

// The map-plane point (x, y) at height z, in place, as world coordinates.
void MapPointToWorld(int32_t* x, int32_t* y, int32_t* z)
{
    // z is both input and result, so its height is saved first, and y is overwritten last because
    // z is computed from it. The point (100, 0x10000 - 50) at height 0 becomes x 50, y 0, z 100.
    const int32_t height = *z;
    *z = 2 * (0x10000 - *y);
    *x = *x - *z / 2;
    *y = height;
}

int32_t NodeBoxWidth(const CSortSprite* node)
{
    return node->m_image ? node->m_image->box[2] : 0;
}

int32_t NodeBoxHeight(const CSortSprite* node)
{
    return node->m_image ? node->m_image->box[3] : 0;
}

const TSprite* NodePicture(const CSortSprite* node)
{
    if (node->m_ownSprite)
        return node->m_ownSprite;
    return node->m_image ? node->m_image->Sprite() : nullptr;
}

bool RectsOverlap(int32_t ax0, int32_t ax1, int32_t ay0, int32_t ay1, int32_t bx0, int32_t bx1, int32_t by0,
                  int32_t by1)
{
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

} // namespace

// Callbacks into the world. liveCube and listCubeDrawFlags are called without a test, so they have
// to be set before a sort that needs them; agent and isHostile may be missing, and then no hostile
// agent is picked.
TSorterWorld g_SorterWorld;

uint32_t OctagonalDistance(uint32_t dx, uint32_t dy)
{
    // Weights the longer side by about 1.04 and the shorter by about 0.40 using shifts, which
    // avoids a square root: (300, 400) gives 415 + 118 = 533, where the true distance is 500.
    const uint32_t large = std::max(dx, dy);
    const uint32_t small = std::min(dx, dy);
    return large + (large >> 5) + (large >> 7) + (small >> 2) + (small >> 3) + (small >> 6) + (small >> 7);
}

// Returns -1 when l lies behind r and 1 otherwise. Disjoint y ranges decide first, then disjoint
// heights together with the a ranges, and last a0 alone. Entries with equal a0 that reach the last
// line give 1 both ways round, so neither goes on the other's list.
int32_t CompareSortEntries(const TSortEntry& l, const TSortEntry& r)
{
    if (l.y0 >= r.y1)
        return 1;
    if (r.y0 >= l.y1)
        return -1;
    if (r.z > l.z + l.h)
        return l.a0 < r.a1 ? -1 : 1;
    if (l.z > r.z + r.h)
        return r.a0 < l.a1 ? 1 : -1;
    return l.a0 < r.a0 ? -1 : 1;
}

// ---- Nodes -------------------------------------------------------------------

CSortSprite::CSortSprite()
{
    Init();
}

CSortSprite::~CSortSprite() = default;

// A node needs these fields reset before it is added again: the sort skips nodes whose m_done or
// m_visiting is set and appends after m_predecessorCount, and sortspr() clears none of them. The
// -1 in m_x0 tells Add to work out the rectangle.
int32_t CSortSprite::Init()
{
    m_image = nullptr;
    m_x = m_y = 0;
    m_renderValue1 = m_renderValue2 = 0;
    m_cubeIndex = uint32_t(-1);
    m_renderValue3 = 0;
    m_effectFlags = 0;
    m_ownSprite = nullptr;
    m_cacheId = 0;
    m_opacity = 255;
    m_renderValue4 = 0;
    m_depth = 0;
    m_pickId = -1;
    m_pickKind = 0;
    m_sortFlags = 0;
    m_x0 = -1;
    m_y0 = m_x1 = m_y1 = 0;
    std::memset(m_world1, 0, sizeof m_world1);
    std::memset(m_world2, 0, sizeof m_world2);
    m_ownA0 = m_ownY0 = m_ownA1 = m_ownY1 = 0;
    m_ownDrawFlags = 0;
    m_ownH = m_ownZ = 0;
    m_spare = -1;
    m_listNumber = -1;
    m_next = nullptr;
    m_predecessors = nullptr;
    m_predecessorCount = 0;
    m_spare2[0] = m_spare2[1] = 0;
    m_visiting = m_done = 0;
    return 0;
}

// Returns the attached node so that calls can be strung together. A node has one m_next, so attach
// to the last one returned; a second call on the same node replaces its chain.
CSortSprite* CSortSprite::AttachChild(CSortSprite* node)
{
    m_next = node;
    node->m_sortFlags |= kSortChainFront;
    return node;
}

CSortSprite* CSortSprite::AttachChildBehind(CSortSprite* node)
{
    m_next = node;
    node->m_sortFlags |= kSortChainBehind;
    return node;
}

void CSortSprite::Draw(CSpriteSorter* sorter, int32_t depth)
{
    if (m_sortFlags & kSortHidden)
        return;
    Submit(sorter, depth);
}

void CSortSprite::Submit(CSpriteSorter* sorter, int32_t depth)
{
    int32_t drawFlags = 0;
    if (m_sortFlags & kSortOwnBox) {
        drawFlags = int16_t(m_ownDrawFlags);
    } else if (m_sortFlags & kSortListCube) {
        drawFlags = g_SorterWorld.listCubeDrawFlags(m_listNumber, m_cubeIndex);
    } else {
        TSortCube cube{};
        if (g_SorterWorld.liveCube(m_cubeIndex, &cube))
            drawFlags = cube.drawFlags;
    }
    if (m_sortFlags & kSortDrawFlag4)
        drawFlags = int16_t(drawFlags + 4);
    if (!g_VorskedRenderer)
        return;
    const int32_t* centre = sorter->ViewCentre();
    g_VorskedRenderer->DrawSortedSprite(NodePicture(this), m_x, m_y, depth, drawFlags, m_effectFlags, m_renderValue3,
                                        m_renderValue2, m_renderValue1, m_cacheId, m_renderValue4,
                                        m_world1[0] - centre[0], m_world1[1] - centre[1], m_world1[2] - centre[2],
                                        m_world2[0] - centre[0], m_world2[1] - centre[1], m_world2[2] - centre[2], 0,
                                        m_ownSprite ? 1 : m_sortFlags & kSortPassFlag20, m_opacity, 0);
}

void CBoxedSortSprite::Draw(CSpriteSorter* sorter, int32_t depth)
{
    // The box belongs to the sprite just submitted: a hidden node submits
    // none, and its box would land on the sprite before it.
    if (m_sortFlags & kSortHidden)
        return;
    Submit(sorter, depth);
    if (!g_VorskedRenderer)
        return;
    const int32_t* centre = sorter->ViewCentre();
    const int32_t box[6] = {m_world3[0] - centre[0], m_world3[1] - centre[1], m_world3[2] - centre[2],
                            m_world4[0] - centre[0], m_world4[1] - centre[1], m_world4[2] - centre[2]};
    g_VorskedRenderer->SetSpriteDepthBox(box);
}

// ---- The sorter ----------------------------------------------------------------

CSpriteSorter::CSpriteSorter()
{
    m_capacity = kStartCapacity;
    const size_t slots = size_t(m_capacity);
    m_nodes = static_cast<CSortSprite**>(MEM_ALLOC(slots * sizeof(CSortSprite*)));
    m_lists = static_cast<int32_t**>(MEM_ALLOC(slots * sizeof(int32_t*)));
    for (size_t i = 0; i < slots; ++i) {
        m_nodes[i] = nullptr;
        m_lists[i] = nullptr;
    }
}

CSpriteSorter::~CSpriteSorter()
{
    MemFree(m_lists);
    MemFree(m_nodes);
}

// The slots point into one store of all lists, filled by each sort: a node
// lists only nodes it overlaps, so the store grows with the overlapping
// pairs, not with the square of the nodes.
void CSpriteSorter::Grow()
{
    const int32_t capacity = m_capacity + kGrowth;
    const size_t slots = size_t(capacity);
    m_nodes = static_cast<CSortSprite**>(MEM_REALLOC(m_nodes, slots * sizeof(CSortSprite*)));
    m_lists = static_cast<int32_t**>(MEM_REALLOC(m_lists, slots * sizeof(int32_t*)));
    for (int32_t i = m_capacity; i < capacity; ++i) {
        m_nodes[i] = nullptr;
        m_lists[i] = nullptr;
    }
    m_capacity = capacity;
    // The realloc may have moved m_lists, so nodes added earlier need new slot addresses.
    for (int32_t i = 0; i < m_count; ++i)
        m_nodes[i]->m_predecessors = &m_lists[i];
}

int32_t CSpriteSorter::Add(CSortSprite* node)
{
    if (m_count >= m_capacity)
        Grow();
    // -1 marks a rectangle not given; it is taken from the image box, or shrinks to the point
    // (m_x, m_y) without an image. At m_x 100, box edges 2 and 30 give 102 to 130.
    if (node->m_x0 == -1) {
        const int32_t* box = node->m_image ? node->m_image->box : nullptr;
        node->m_x0 = node->m_x + (box ? box[0] : 0);
        node->m_y0 = node->m_y + (box ? box[1] : 0);
        node->m_x1 = node->m_x + (box ? box[2] : 0);
        node->m_y1 = node->m_y + (box ? box[3] : 0);
    }
    node->m_predecessors = &m_lists[m_count];
    m_nodes[m_count] = node;
    return ++m_count;
}

const int32_t* CSpriteSorter::PredecessorList(const CSortSprite* node) const
{
    return node->m_predecessors ? *node->m_predecessors : nullptr;
}

void CSpriteSorter::sortspr()
{
    // Set before anything is drawn, because Submit subtracts this centre from the world corners.
    m_viewCentre[0] = m_scrollX + g_ScreenWidth / 2;
    m_viewCentre[1] = m_scrollY + g_ScreenHeight / 2;
    m_viewCentre[2] = 0;
    MapPointToWorld(&m_viewCentre[0], &m_viewCentre[1], &m_viewCentre[2]);

    DrawFixedDepthNodes();
    if (m_count >= kSubplaneLimit && !m_warnedOverflow) {
        m_warnedOverflow = true;
        Warning("Subplane overflow in sortspr(): %d sprites in one frame", m_count);
    }
    BuildPredecessorLists();
    AssignDepths();
    Pick();
    m_count = 0;
}

void CSpriteSorter::DrawFixedDepthNodes()
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        CSortSprite* node = m_nodes[i];
        if (!(node->m_sortFlags & kSortFixedDepth)) {
            // Remaining nodes close up to the front in their old order. Their m_predecessors still
            // points at the slot given by Add, so a node's index and its list slot can differ from
            // here on.
            m_nodes[kept++] = node;
            continue;
        }
        // Drawn here with its chain and then dropped, so it is neither sorted nor picked.
        for (CSortSprite* chained = node->m_next; chained; chained = chained->m_next)
            if (chained->m_sortFlags & kSortChainBehind)
                chained->Draw(this, kFixedDepth + 1);
        node->m_depth = kFixedDepth;
        node->Draw(this, kFixedDepth);
        for (CSortSprite* chained = node->m_next; chained; chained = chained->m_next)
            if (chained->m_sortFlags & kSortChainFront)
                chained->Draw(this, kFixedDepth - 1);
    }
    m_count = kept;
}

TSortEntry CSpriteSorter::EntryOf(int32_t index) const
{
    const CSortSprite* node = m_nodes[index];
    if (node->m_sortFlags & kSortOwnBox)
        return {node->m_ownA0, node->m_ownA1, node->m_ownY0, node->m_ownY1, node->m_ownZ, node->m_ownH, index};
    TSortCube cube{};
    g_SorterWorld.liveCube(node->m_cubeIndex, &cube);
    const int32_t a0 = cube.cx + cube.cy;
    return {a0, a0 + cube.e1, cube.cy, cube.cy + cube.e3 / 2, cube.cz, cube.e2, index};
}

void CSpriteSorter::AddPredecessor(int32_t node, int32_t predecessor)
{
    // With n nodes a list takes n - 1 entries, one for each other node; of 3 nodes, a third entry
    // ends in FatalError. Partners come once each, so this is reached only when m_predecessorCount
    // did not start at 0.
    CSortSprite* target = m_nodes[node];
    // Checked before the write: a list holds at most as many entries as
    // the sorter has slots.
    if (target->m_predecessorCount + 1 >= m_count)
        FatalError("Amount overvflow in sortspr()");
    (*target->m_predecessors)[target->m_predecessorCount++] = predecessor;
}

// For every node i and every other node e whose screen rectangles overlap,
// in list order of i and then e: e goes on i's list when it lies behind i.
// The overlapping pairs come from a sweep over the left edges; each node's
// partners are then put in list order, so the lists are those of the plain
// pairwise walk.
void CSpriteSorter::BuildPredecessorLists()
{
    const int32_t n = m_count;
    m_entries.resize(size_t(n));
    m_rects.resize(size_t(n));
    m_byLeft.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const CSortSprite* node = m_nodes[i];
        m_entries[size_t(i)] = EntryOf(i);
        m_rects[size_t(i)] = {std::min(node->m_x0, node->m_x1), std::max(node->m_x0, node->m_x1),
                              std::min(node->m_y0, node->m_y1), std::max(node->m_y0, node->m_y1)};
        m_byLeft[size_t(i)] = i;
    }
    std::sort(m_byLeft.begin(), m_byLeft.end(), [this](int32_t a, int32_t b) {
        return m_rects[size_t(a)].x0 < m_rects[size_t(b)].x0 || (m_rects[size_t(a)].x0 == m_rects[size_t(b)].x0 && a < b);
    });

    m_pairs.clear();
    m_active.clear();
    // Nodes arrive by left edge, so an active one whose x1 is not below r.x0 overlaps in x, and
    // only y is left to test. Each pair is found once, when its later node arrives.
    for (int32_t i : m_byLeft) {
        const TRect& r = m_rects[size_t(i)];
        size_t kept = 0;
        for (int32_t e : m_active) {
            const TRect& a = m_rects[size_t(e)];
            if (a.x1 < r.x0)
                continue; // ends before every later left edge
            m_active[kept++] = e;
            if (a.y0 <= r.y1 && r.y0 <= a.y1) {
                m_pairs.push_back(i);
                m_pairs.push_back(e);
            }
        }
        m_active.resize(kept);
        m_active.push_back(i);
    }

    // Partners of each node, grouped by node: first in sweep order, then,
    // since overlapping is mutual, in list order by handing each node to
    // its partners' groups in list order.
    m_firstPair.assign(size_t(n) + 1, 0);
    // Counts both nodes of each pair, then sums up to the start of each group: three nodes with
    // pairs (1, 0) and (2, 0) give the starts 0, 2, 3 and the end 4.
    for (int32_t p : m_pairs)
        ++m_firstPair[size_t(p) + 1];
    for (int32_t i = 0; i < n; ++i)
        m_firstPair[size_t(i) + 1] += m_firstPair[size_t(i)];
    m_sweepPartners.resize(m_pairs.size());
    m_partners.resize(m_pairs.size());
    m_filled.assign(size_t(n), 0);
    for (size_t k = 0; k < m_pairs.size(); k += 2) {
        const int32_t a = m_pairs[k];
        const int32_t b = m_pairs[k + 1];
        m_sweepPartners[size_t(m_firstPair[size_t(a)] + m_filled[size_t(a)]++)] = b;
        m_sweepPartners[size_t(m_firstPair[size_t(b)] + m_filled[size_t(b)]++)] = a;
    }
    m_filled.assign(size_t(n), 0);
    for (int32_t p = 0; p < n; ++p)
        for (int32_t k = m_firstPair[size_t(p)]; k < m_firstPair[size_t(p) + 1]; ++k) {
            const int32_t q = m_sweepPartners[size_t(k)];
            m_partners[size_t(m_firstPair[size_t(q)] + m_filled[size_t(q)]++)] = p;
        }

    // A node's predecessors are some of its partners: its list gets as
    // many places in the store.
    m_store.resize(std::max<size_t>(m_partners.size(), 1));
    // Goes through the node's own slot pointer and not m_lists[i], since a node may have moved to
    // a lower index while its slot stayed.
    for (int32_t i = 0; i < n; ++i)
        *m_nodes[i]->m_predecessors = m_store.data() + m_firstPair[size_t(i)];

    for (int32_t i = 0; i < n; ++i) {
        const auto first = m_partners.begin() + m_firstPair[size_t(i)];
        const auto last = m_partners.begin() + m_firstPair[size_t(i) + 1];
        const TSortEntry& own = m_entries[size_t(i)];
        for (auto it = first; it != last; ++it) {
            const TSortEntry& other = m_entries[size_t(*it)];
            if (CompareSortEntries(other, own) != -1)
                continue;
            // If each claims to be behind the other, the partner is listed only when its a1 or y1
            // is smaller.
            if (CompareSortEntries(own, other) != -1 || other.a1 < own.a1 || other.y1 < own.y1)
                AddPredecessor(i, *it);
        }
    }
}

// Depth-first over the predecessor lists, with an explicit stack: a node
// is drawn after everything it lists, the first to finish the furthest back.
void CSpriteSorter::AssignDepths()
{
    m_depthCounter = m_count;
    m_visitCount = 0;
    // Each node and each list entry followed counts as a visit. Past the limit, every node entered
    // has its list cut to nothing, so a dense frame ends sooner at the cost of exact order.
    const int32_t visitLimit = std::max(kVisitLimit, 3 * m_count);
    m_visitStack.clear();
    auto enter = [&](int32_t index) {
        CSortSprite* node = m_nodes[index];
        if (++m_visitCount > visitLimit)
            node->m_predecessorCount = 0;
        // A node still being visited is passed over, which breaks cycles: if A and B list each
        // other and A is entered first, B finishes first and lies further back.
        if (node->m_done || node->m_visiting)
            return;
        node->m_visiting = 1;
        m_visitStack.push_back({index, 0});
    };
    for (int32_t i = 0; i < m_count; ++i) {
        enter(i);
        while (!m_visitStack.empty()) {
            TVisitFrame& frame = m_visitStack.back();
            CSortSprite* node = m_nodes[frame.node];
            if (frame.next < node->m_predecessorCount) {
                // enter may push and so move the stack, which would leave frame dangling; next is
                // therefore advanced before the call, and frame is not used after it.
                enter((*node->m_predecessors)[frame.next++]);
                continue;
            }
            m_visitStack.pop_back();
            Finish(node);
        }
    }
}

void CSpriteSorter::Finish(CSortSprite* node)
{
    // Nodes lie 32 depths apart, which leaves room for chains between them. With the counter at 3
    // the node gets 112, its front chain 111, 110 and so on, its chain behind 129, 130 and so on,
    // while the node finished just before has 144.
    int32_t behind = (m_depthCounter + 1) * 32;
    for (CSortSprite* chained = node->m_next; chained; chained = chained->m_next) {
        if (!(chained->m_sortFlags & kSortChainBehind))
            continue;
        if (!(chained->m_sortFlags & kSortSameDepth))
            ++behind;
        chained->Draw(this, behind);
    }
    int32_t depth = m_depthCounter * 32 + 16;
    node->m_depth = depth;
    node->Draw(this, depth);
    for (CSortSprite* chained = node->m_next; chained; chained = chained->m_next) {
        if (!(chained->m_sortFlags & kSortChainFront))
            continue;
        if (!(chained->m_sortFlags & kSortSameDepth))
            --depth;
        chained->Draw(this, depth);
    }
    --m_depthCounter;
    node->m_done = 1;
}

bool CSpriteSorter::IsHostilePickTarget(int32_t agent) const
{
    const TSorterWorld& world = g_SorterWorld;
    if (!world.agent || !world.isHostile)
        return false;
    TPickAgent candidate{};
    TPickAgent leader{};
    if (!world.agent(agent, &candidate) || !world.agent(0, &leader))
        return false;
    if (candidate.flags & (0x40 | 0x80 | 0x100))
        return false;
    if (candidate.flags2 & 0x100)
        return false;
    return world.isHostile(leader.alignment, candidate.alignment);
}

void CSpriteSorter::Pick()
{
    m_nearestHostileAgent = -1;
    m_hitCount = 0;
    uint32_t best = 0xFFFF;
    // m_pickRect holds two x values, then two y values. The first of each, not the smaller, is the
    // point used for the pixel test and the distances.
    const int32_t px0 = m_pickRect[0];
    const int32_t py0 = m_pickRect[2];
    const int32_t pickX0 = std::min(m_pickRect[0], m_pickRect[1]);
    const int32_t pickX1 = std::max(m_pickRect[0], m_pickRect[1]);
    const int32_t pickY0 = std::min(m_pickRect[2], m_pickRect[3]);
    const int32_t pickY1 = std::max(m_pickRect[2], m_pickRect[3]);

    for (int32_t i = m_count - 1; i >= 0; --i) {
        // A full hit list ends the search for the nearest hostile agent as well.
        if (m_hitCount >= kMaxPickHits)
            continue;
        const CSortSprite* node = m_nodes[i];
        const bool mirrored = node->m_effectFlags & kEffectMirrored;
        const int32_t imageWidth = node->m_image ? node->m_image->width : 0;
        // Mirrored, the column is measured from the right: with width 40, m_x 100 and px0 110, lx
        // is 30 and not 10.
        const int32_t lx = mirrored ? imageWidth + node->m_x - px0 : px0 - node->m_x;
        const int32_t ly = py0 - node->m_y;
        const int32_t b3 = NodeBoxWidth(node);
        const int32_t b4 = NodeBoxHeight(node);

        int32_t x0 = std::min(node->m_x0, node->m_x1);
        int32_t x1 = std::max(node->m_x0, node->m_x1);
        int32_t y0 = std::min(node->m_y0, node->m_y1);
        int32_t y1 = std::max(node->m_y0, node->m_y1);
        const bool agentCandidate =
            (node->m_pickKind & kPickAgent) && !(node->m_pickKind & kPickObject) && node->m_opacity != 0;
        if (agentCandidate) {
            x0 -= 16;
            x1 += 16;
            y0 -= 16;
            y1 += 16;
            const int32_t referenceX = node->m_x0 + b3 / 2;
            const int32_t referenceY = node->m_y0 + b4 / 2;
            const uint32_t distance = OctagonalDistance(uint32_t(std::abs(int64_t(referenceX) - px0)),
                                                        uint32_t(std::abs(int64_t(referenceY) - py0)));
            // This does not depend on the pick rectangle: a hostile agent outside it can win if
            // nearer than 65535. On equal distance the one added later stays, as the loop runs
            // backwards.
            if (distance < best && IsHostilePickTarget(node->m_pickId)) {
                best = distance;
                m_nearestHostileAgent = node->m_pickId;
            }
        }
        if (node->m_opacity == 0)
            continue;
        if (!RectsOverlap(x0, x1, y0, y1, pickX0, pickX1, pickY0, pickY1))
            continue;

        const TSprite* picture = NodePicture(node);
        const bool large = b3 * b4 > 1024 && b3 > 24 && b4 > 24;
        bool touches = true;
        if (m_pickSprite && picture)
            touches = mirrored ? SpritesOverlapMirrored(px0, py0, m_pickSprite, node->m_x, node->m_y, picture)
                               : SpritesOverlap(px0, py0, m_pickSprite, node->m_x, node->m_y, picture);
        int32_t quality;
        if (touches) {
            // 3 means a visible pixel at the point, 2 a touch without one, 1 only overlapping
            // rectangles. Without a pick sprite or a picture touches stays true, so the last case
            // needs both.
            quality = picture && SpriteHitTest(picture, lx, ly) ? 3 : 2;
            if (quality == 2 && (node->m_pickKind & kPickObject) && !m_mouseCarriesObject && large)
                continue;
        } else {
            if (m_editorRunning || large)
                continue;
            quality = 1;
        }
        // Ids and kinds are cut to 16 bits, so an id of -1 is stored as 65535.
        m_hits[m_hitCount++] = {int32_t(uint16_t(node->m_pickId)), int32_t(uint16_t(node->m_pickKind)), quality};
    }
}
