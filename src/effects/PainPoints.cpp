#include "effects/PainPoints.h"

std::vector<TPainPointRecord>& CPainPointList::Points()
{
    static std::vector<TPainPointRecord> points;
    return points;
}

size_t AddPainPoint(const TPainPointRecord& point)
{
    CPainPointList::Points().push_back(point);
    return CPainPointList::Points().size() - 1;
}
