// The blood spots of the world: each spot added is kept with its point;
// nothing is drawn yet.
#pragma once

#include <cstdint>
#include <vector>

struct TBloodSpot {
    int32_t x, y, z;

    bool operator==(const TBloodSpot&) const = default;
};

class CBloodSpotList {
public:
    static void AddSpot(int32_t x, int32_t y, int32_t z) { Spots().push_back({x, y, z}); }
    static std::vector<TBloodSpot>& Spots()
    {
        static std::vector<TBloodSpot> spots;
        return spots;
    }
    static void Clear() { Spots().clear(); }
};
