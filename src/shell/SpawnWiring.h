// The spawn patterns in the running program: an identified item's outline.
#pragma once

#include <cstdint>

void InstallSpawnWiring();
// The outline of an object type's picture around the map point.
void SpawnTypeOutline(int32_t objectType, int32_t x, int32_t y, int32_t z);
