// The tiles searched for the objects over a point: a tile's objects reach
// at most seven tiles down and to the right of it.
#pragma once

#include "world/TileRecord.h"

#include <cstdint>

// The tiles of the L-shaped steps k = 0 .. steps - 1 up and to the left of
// tile (tx, ty): row ty - k from column tx - k to tx, then column tx - k from
// row ty - k + 1 to ty. Tiles outside the world are left out.
// Stops at the first visit that answers true, and answers whether one did.
template <typename Visit>
bool ScanTileSteps(int32_t tx, int32_t ty, int32_t steps, Visit visit)
{
    for (int32_t k = 0; k < steps; ++k) {
        for (int32_t column = tx - k; column <= tx; ++column)
            if (column >= 0 && ty - k >= 0 && column < kWorldColumns && ty - k < kWorldRows && visit(column, ty - k))
                return true;
        for (int32_t row = ty - k + 1; row <= ty; ++row)
            if (tx - k >= 0 && row >= 0 && tx - k < kWorldColumns && row < kWorldRows && visit(tx - k, row))
                return true;
    }
    return false;
}

