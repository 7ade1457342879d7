#include "world/WorldSeams.h"

namespace {

TWorldSeams g_worldSeams;

} // namespace

TWorldSeams SetWorldSeams(const TWorldSeams& seams)
{
    const TWorldSeams previous = g_worldSeams;
    g_worldSeams = seams;
    return previous;
}

const TWorldSeams& WorldSeams()
{
    return g_worldSeams;
}
