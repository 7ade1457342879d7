// Depth order of the world's sprites. Owners fill one sortable node per drawn
// thing each frame and add it to the one sorter; `sortspr` orders the frame's
// nodes back to front, hands each to the renderer with a depth value that
// encodes that order (a larger value lies further back), finds what lies
// under the player's pick rectangle, and empties the frame.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <vector>

class CSpriteSorter;
struct TImageRecord;
struct TSprite;

// Sort flags of a node.
enum : int32_t {
    kSortHidden = 0x08,
    kSortDrawFlag4 = 0x10,
    kSortPassFlag20 = 0x20,
    kSortChainFront = 0x40,
    kSortListCube = 0x80,
    kSortChainBehind = 0x100,
    kSortOwnBox = 0x200,
    kSortFixedDepth = 0x400,
    kSortSameDepth = 0x800,
};

// Pick kinds.
enum : int16_t {
    kPickObject = 1,
    kPickAgent = 2,
};

constexpr int32_t kEffectMirrored = 0x20;
constexpr int32_t kFixedDepth = 30000;
constexpr int32_t kMaxPickHits = 32;

class CSortSprite {
public:
    CSortSprite();
    virtual ~CSortSprite();
    CSortSprite(const CSortSprite&) = delete;
    CSortSprite& operator=(const CSortSprite&) = delete;

    // Every field to its start value (below); owners call it each frame
    // before filling the node. Returns 0.
    int32_t Init();
    // Makes `node` this node's next, drawn just in front of (behind) it.
    // The previous next is overwritten: owners attach each new node to the
    // last one of the chain. Returns `node`.
    CSortSprite* AttachChild(CSortSprite* node);
    CSortSprite* AttachChildBehind(CSortSprite* node);
    // Hands the node to the renderer (operation 8); a hidden node draws nothing.
    virtual void Draw(CSpriteSorter* sorter, int32_t depth);

    TImageRecord* m_image;     // null
    int32_t m_x, m_y;          // screen position of the sprite's origin
    int32_t m_renderValue1;    // 0; agents: elevation
    int32_t m_renderValue2;    // 0; agents: elevation correction
    uint32_t m_cubeIndex;      // -1; live cube, or with kSortListCube the image's cube-table entry
    int32_t m_renderValue3;    // 0; agents: 128
    int32_t m_effectFlags;     // 0; kEffectMirrored draws mirrored
    TSprite* m_ownSprite;      // null; drawn instead of the image's sprite
    int32_t m_cacheId;         // 0; the renderer's texture key
    int32_t m_opacity;         // 255; 0 is never picked
    int32_t m_renderValue4;    // 0
    int32_t m_depth;           // depth given by the last sortspr
    int16_t m_pickId;          // -1: object or agent index reported by the pick
    int16_t m_pickKind;        // 0: kPickObject, kPickAgent
    int32_t m_sortFlags;       // 0
    int32_t m_x0, m_y0, m_x1, m_y1; // screen rectangle; m_x0 = -1: Add works it out
    int32_t m_world1[3];       // box corners in world coordinates, for the renderer
    int32_t m_world2[3];
    int32_t m_ownA0, m_ownY0, m_ownA1, m_ownY1; // own sort box (kSortOwnBox)
    int32_t m_ownDrawFlags;    // low 16 bits used (kSortOwnBox)
    int32_t m_ownH, m_ownZ;
    int32_t m_spare;           // -1
    int32_t m_listNumber;      // -1; image list of the picture (kSortListCube)
    CSortSprite* m_next;       // chain of attached nodes
    int32_t** m_predecessors;  // slot of the sorter's list table
    int32_t m_predecessorCount;
    int32_t m_spare2[2];
    int32_t m_visiting, m_done;

protected:
    // The values of operation 8 of the renderer, in their order.
    void Submit(CSpriteSorter* sorter, int32_t depth);
};

// A node with a second world box, handed to the renderer (operation 25)
// after the sprite; world objects whose type has flag 0x20 or 0x40.
class CBoxedSortSprite : public CSortSprite {
public:
    void Draw(CSpriteSorter* sorter, int32_t depth) override;

    int32_t m_world3[3] = {};
    int32_t m_world4[3] = {};
};

// The box by which two nodes are ordered.
struct TSortEntry {
    int32_t a0, a1, y0, y1, z, h, node;
};
// -1 when L lies behind R, else 1.
int32_t CompareSortEntries(const TSortEntry& l, const TSortEntry& r);

// One recorded pick.
struct TPickHit {
    int32_t pickId;
    int32_t pickKind;
    int32_t quality; // 3 opaque pixel, 2 sprite test passed, 1 rectangle only
};

// What the sorter reads beyond the pictures. The world, the agents and the
// alignments install their readers; while one is missing the sorter sees
// no cube (zero box, draw flags 0) and no hostile agent.
struct TSortCube {
    int32_t e1, e2, e3; // extent along the first diagonal, height, extent e3
    int32_t cx, cy, cz; // position
    int16_t drawFlags;
};
struct TPickAgent {
    int32_t alignment;
    uint32_t flags;  // 0x40 party member, 0x80 dying, 0x100 dead
    uint32_t flags2; // bit 8: never the nearest hostile
};
struct TSorterWorld {
    static constexpr char kHookTable[] = "sorter world";
    // The live cube at the index; false when there is none.
    KEL_HOOK(liveCube, bool(uint32_t index, TSortCube* cube));
    // The draw flags of cube-table entry `index` of image list `list`.
    KEL_HOOK(listCubeDrawFlags, int16_t(int32_t list, uint32_t index));
    // The agent of that index; false when the index is free or out of range.
    KEL_HOOK(agent, bool(int32_t index, TPickAgent* agent));
    // Whether alignment a is hostile to alignment b.
    KEL_HOOK(isHostile, bool(int32_t a, int32_t b));
};
extern TSorterWorld g_SorterWorld;

// The octagonal estimate of sqrt(dx² + dy²) used by the pick.
uint32_t OctagonalDistance(uint32_t dx, uint32_t dy);

class CSpriteSorter {
public:
    static constexpr int32_t kStartCapacity = 256;
    static constexpr int32_t kGrowth = 64;
    // Frames of this many nodes or more outgrow the design's fixed table:
    // they are still sorted, after one warning per run.
    static constexpr int32_t kSubplaneLimit = 1024;
    // Visits of one frame after which nodes entered ignore their
    // predecessors (3 per node beyond kSubplaneLimit nodes).
    static constexpr int32_t kVisitLimit = 3000;

    CSpriteSorter();
    ~CSpriteSorter();
    CSpriteSorter(const CSpriteSorter&) = delete;
    CSpriteSorter& operator=(const CSpriteSorter&) = delete;

    // Registers a head node for this frame; the new count.
    int32_t Add(CSortSprite* node);
    // Orders, draws, picks and empties the frame.
    void sortspr();

    // The predecessor list of a node as the sorter filled it.
    const int32_t* PredecessorList(const CSortSprite* node) const;
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    CSortSprite* Node(int32_t index) const { return m_nodes[index]; }
    const int32_t* ViewCentre() const { return m_viewCentre; }

    // Inputs set before sortspr: the view's scroll position (map-plane
    // position of the screen's top-left corner), the pick rectangle
    // (x0, x1, y0, y1) and pick sprite, whether the world editor runs and
    // whether the mouse carries an object.
    int32_t m_scrollX = 0;
    int32_t m_scrollY = 0;
    int32_t m_pickRect[4] = {0, 1, 0, 1};
    const TSprite* m_pickSprite = nullptr;
    bool m_editorRunning = false;
    bool m_mouseCarriesObject = false;

    // Results of the last sortspr's pick.
    int32_t m_nearestHostileAgent = -1;
    TPickHit m_hits[kMaxPickHits] = {};
    int32_t m_hitCount = 0;

private:
    void Grow();
    void DrawFixedDepthNodes();
    TSortEntry EntryOf(int32_t index) const;
    void BuildPredecessorLists();
    void AddPredecessor(int32_t node, int32_t predecessor);
    void AssignDepths();
    void Finish(CSortSprite* node);
    void Pick();
    bool IsHostilePickTarget(int32_t agent) const;

    CSortSprite** m_nodes = nullptr;
    int32_t m_count = 0;
    int32_t m_viewCentre[3] = {};
    int32_t** m_lists = nullptr; // per slot, where its list starts in m_store
    int32_t m_capacity = 0;
    int32_t m_depthCounter = 0;
    int32_t m_visitCount = 0;
    bool m_warnedOverflow = false;
    // Working space of sortspr, kept from frame to frame.
    struct TRect {
        int32_t x0, x1, y0, y1; // corners in order
    };
    struct TVisitFrame {
        int32_t node, next;
    };
    std::vector<TSortEntry> m_entries;
    std::vector<TRect> m_rects;
    std::vector<int32_t> m_byLeft;    // nodes by left edge
    std::vector<int32_t> m_active;    // nodes the sweep still meets
    std::vector<int32_t> m_pairs;     // overlapping pairs, two entries each
    std::vector<int32_t> m_firstPair; // per node, where its partners start in m_partners
    std::vector<int32_t> m_sweepPartners;
    std::vector<int32_t> m_partners;
    std::vector<int32_t> m_filled;
    std::vector<int32_t> m_store; // every predecessor list, each at its node's partners
    std::vector<TVisitFrame> m_visitStack;
};

extern CSpriteSorter* g_SpriteSorter;
