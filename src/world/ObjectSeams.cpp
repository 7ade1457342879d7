#include "world/ObjectSeams.h"

namespace {

TObjectSeams g_objectSeams;

} // namespace

TObjectSeams SetObjectSeams(const TObjectSeams& seams)
{
    const TObjectSeams previous = g_objectSeams;
    g_objectSeams = seams;
    return previous;
}

const TObjectSeams& ObjectSeams()
{
    return g_objectSeams;
}
