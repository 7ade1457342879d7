// The collision cubes: one cube list per image list (the shape of each
// image's box, read from "collide.%d") and the live cubes, copies of those
// shapes placed in the world, with the overlap, cover, point and segment
// tests between them.
#pragma once

#include "graphics/SpriteCombiner.h"
#include "world/CubeList.h"

#include <cstdint>
#include <string>
#include <vector>

class CImageManager;

// Live cube flags.
enum : int16_t {
    kCubeInUse = 0x01,
    // Skipped by the blocking searches.
    kCubeWalkThrough = 0x02,
    kCubeLookThrough = 0x08,
};

// A placed cube: the shape copied from a list with its flags, and the first
// corner (x, y) of its footprint with its owner's height z, in the frame of
// the owner's position. The footprint is the parallelogram of the points
// (px, py) with y <= py <= y + r and x + y <= px + py <= x + y + length,
// r = width / 2.
struct TLiveCube : TCubeRecord {
    int32_t x;
    int32_t y;
    int32_t z;
};

class CCubeManager final : public CCubeListRegistry {
public:
    // For each of `listCount` lists: a skipped list has no cubes, a
    // memory-only list starts empty, any other reads "<baseName>.<n>",
    // which is made or padded with zero records up to the image count of
    // image list n. "Error opening cube list %d" when it cannot be.
    CCubeManager(const char* baseName, int32_t listCount, CImageManager* images, uint32_t memoryOnlyMask,
                 uint32_t skippedMask);
    ~CCubeManager();
    CCubeManager(const CCubeManager&) = delete;
    CCubeManager& operator=(const CCubeManager&) = delete;

    // Memory-only lists only: the new record's index, else -1.
    int32_t AppendListCube(const TCubeRecord& cube, int32_t list);
    // Where combiners register their cube.
    int32_t AddCubeListRecord(const TCubeRecord& cube, int32_t list) override { return AppendListCube(cube, list); }
    // A live cube with the shape of that image's cube (zero when the list
    // has none for it); the caller places it. A reused cube comes back
    // in use and walk-through, an appended one in use only.
    int32_t AddCube(int32_t image, int32_t list);
    void FreeCube(int32_t index);

    // Whether a corner of either footprint lies in the other (bounds
    // included); with top, each footprint is raised by its extent first.
    bool CubesOverlap(int32_t a, int32_t b, bool top) const;
    // Cube i's footprint against a's upper face at a's height.
    bool CubeCovers(int32_t i, int32_t a) const;
    bool PointInCube(int32_t i, bool top, int32_t px, int32_t py) const;
    // The first other solid cube whose height range meets a's and that
    // touches a placed at (x, y, z); -1 for none. a stays where it was.
    int32_t FindOverlappingCube(int32_t a, int32_t x, int32_t y, int32_t z);
    bool SegmentHitsOneCube(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t i) const;
    // Against every live solid cube except the two given and those sharing a
    // flag with flagMask.
    bool SegmentHitsCube(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t skip1, int32_t skip2,
                         int32_t flagMask, int32_t z) const;
    static bool AlwaysOverlaps(int32_t, int32_t) { return true; }

    TLiveCube& Cube(int32_t index) { return m_live[size_t(index)]; }
    const TLiveCube& Cube(int32_t index) const { return m_live[size_t(index)]; }
    int32_t LiveCount() const { return int32_t(m_live.size()); }
    int32_t FirstFree() const { return m_firstFree; }
    int32_t ListCount() const { return int32_t(m_lists.size()); }
    // Whether the list holds cubes at all (skipped lists do not).
    bool HasList(int32_t list) const;
    int32_t ListSize(int32_t list) const;
    // The image's cube record, or null.
    const TCubeRecord* ListCube(int32_t list, int32_t image) const;

private:
    struct List {
        bool present = false;
        bool memoryOnly = false;
        std::vector<TCubeRecord> cubes;
    };

    void ReadListFile(int32_t list, int32_t imageCount);

    std::vector<TLiveCube> m_live;
    std::vector<List> m_lists;
    std::string m_baseName;
    int32_t m_firstFree = 0;
    CImageManager* m_images;
};

constexpr int32_t kCubeGrowth = 256;

// The game's manager: "static\imagelists\collide", 16 lists, 13 to 15 in
// memory only, 2, 3, 11 and 13 without cubes.
CCubeManager* MakeGameCubeManager(CImageManager* images);

extern CCubeManager* g_CubeManager;

// Lets the sprite sorter read the cubes of g_CubeManager.
void InstallSorterCubes();
