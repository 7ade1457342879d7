/*
 * Keeps one shared TObjectSeams value that callers replace whole, getting the old one back.
 */
#include "objects/ObjectSeams.h"

namespace {

TObjectSeams g_seams;

} // namespace

TObjectSeams SetObjectSeams(const TObjectSeams& seams)
{
    const TObjectSeams previous = g_seams;
    g_seams = seams;
    return previous;
}

const TObjectSeams& ObjectSeams()
{
    return g_seams;
}
