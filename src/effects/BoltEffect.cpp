/*
 * Creating a CBoltEffect only appends its nine values to one shared list, which is built on the
 * first call to Bolts().
 */
#include "effects/BoltEffect.h"

std::vector<TBoltRecord>& CBoltList::Bolts()
{
    static std::vector<TBoltRecord> bolts;
    return bolts;
}

CBoltEffect::CBoltEffect(int32_t x1, int32_t y1, int32_t height1, int32_t x2, int32_t y2, int32_t height2,
                         int32_t colour, int32_t parameter1, int32_t parameter2)
{
    CBoltList::Bolts().push_back({x1, y1, height1, x2, y2, height2, colour, parameter1, parameter2});
}
