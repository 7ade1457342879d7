// The collision-cube manager, as far as the sprite sorter reads it: the
// live cubes placed in the world and, per image list, the cube table of its
// images.
#pragma once

#include "graphics/SpriteCombiner.h"

#include <cstdint>
#include <vector>

// A live cube: the first seven words of its image's cube record, then the
// flag word and the position.
struct TLiveCube {
    int16_t offsetX;
    int16_t offsetY;
    int16_t base;
    int16_t extent1; // along the first diagonal
    int16_t height;
    int16_t extent3; // the sorter takes half of it along y
    int16_t drawFlags;
    int16_t flags;   // bit 0: in use
    int16_t x, y, z;
};
static_assert(sizeof(TLiveCube) == 22, "a live cube is 11 int16");

constexpr int32_t kCubeListCount = 16;

class CCubeManager final : public CCubeListRegistry {
public:
    // The index of a new live cube holding a copy.
    int32_t AddLiveCube(const TLiveCube& cube);
    // Null when the index is outside the live array.
    TLiveCube* LiveCube(uint32_t index);
    int32_t LiveCubeCount() const { return int32_t(m_live.size()); }

    // Appends a copy to list `list`: its index there, or -1 for no list.
    int32_t AddCubeListRecord(const TCubeListRecord& record, int32_t list) override;
    // Entry `index` of list `list`, null when there is none.
    const TCubeListRecord* ListCube(int32_t list, uint32_t index) const;

private:
    std::vector<TLiveCube> m_live;
    std::vector<TCubeListRecord> m_lists[kCubeListCount];
};

extern CCubeManager* g_CubeManager;

// Lets the sprite sorter read the cubes of g_CubeManager.
void InstallSorterCubes();
