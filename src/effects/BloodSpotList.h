// The blood spots on the ground where agents were hit: a short splash that
// stays on its last frame. At most 128 are kept; when full the oldest is
// moved to the new place as it is.
#pragma once

#include "graphics/SpriteSorter.h"

#include <cstdint>
#include <memory>

constexpr int32_t kMostBloodSpots = 128;

class CBloodSpot {
public:
    CBloodSpot();
    ~CBloodSpot();
    CBloodSpot(const CBloodSpot&) = delete;
    CBloodSpot& operator=(const CBloodSpot&) = delete;

    void Draw(int32_t viewX, int32_t viewY);

    int32_t m_slot = -1;
    int32_t m_list = 1;
    int32_t m_frame = 0;
    int32_t m_frameCount = 0;
    int32_t m_x = 0, m_y = 0, m_z = 0;
    int32_t m_cube = -1;
    CSortSprite m_sort;
};

class CBloodSpotList {
public:
    // A new spot while fewer than 128, else the oldest moved here.
    static void AddSpot(int32_t x, int32_t y, int32_t z);
    static void Update();
    static void Draw(int32_t viewX, int32_t viewY);
    // Releases every spot.
    static void FreeAll();

    static int32_t Count();
    static int32_t Newest();
    static CBloodSpot* At(int32_t index);
};
