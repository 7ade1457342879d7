#include "objects/InventorySeams.h"

namespace {

TInventorySeams g_seams;

} // namespace

TInventorySeams SetInventorySeams(const TInventorySeams& seams)
{
    const TInventorySeams previous = g_seams;
    g_seams = seams;
    return previous;
}

const TInventorySeams& InventorySeams()
{
    return g_seams;
}
