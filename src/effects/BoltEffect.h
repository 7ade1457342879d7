// The jagged bolts between two map points that spells draw: each bolt made
// is recorded in the bolt list with its values; nothing is drawn yet.
#pragma once

#include <cstdint>
#include <vector>

struct TBoltRecord {
    int32_t x1 = 0, y1 = 0, height1 = 0;
    int32_t x2 = 0, y2 = 0, height2 = 0;
    // A 16-bit pixel in the display's layout.
    int32_t colour = 0;
    int32_t parameter1 = 0, parameter2 = 0;

    bool operator==(const TBoltRecord&) const = default;
};

class CBoltList {
public:
    static std::vector<TBoltRecord>& Bolts();
    static void Clear() { Bolts().clear(); }
};

class CBoltEffect {
public:
    // Joins the bolt list.
    CBoltEffect(int32_t x1, int32_t y1, int32_t height1, int32_t x2, int32_t y2, int32_t height2, int32_t colour,
                int32_t parameter1, int32_t parameter2);
};
