#include "world/WorldSeams.h"

namespace {

TWorldSeams g_seams;

} // namespace

TWorldSeams SetWorldSeams(const TWorldSeams& seams)
{
    const TWorldSeams previous = g_seams;
    g_seams = seams;
    return previous;
}

const TWorldSeams& WorldSeams()
{
    return g_seams;
}
