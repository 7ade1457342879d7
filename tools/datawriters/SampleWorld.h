// The sample tree's world: an empty world with a few floor tiles, a
// raised plateau and objects placed through the world's own operations,
// with the working files that go with it.
#pragma once

#include <cstdint>

// Tiles with sample floors, from (kSampleFloorColumn, kSampleFloorRow) on.
constexpr int32_t kSampleFloorColumn = 20;
constexpr int32_t kSampleFloorRow = 20;
constexpr int32_t kSampleFloorSize = 6;
// Objects placed on them: trees, barrels, one chest, the house's walls, the
// door inside it and the bed behind the door.
constexpr int32_t kSampleWorldObjects = 13;
// Height of the plateau under the floor's last two rows of tiles.
constexpr int32_t kSamplePlateauHeight = 32;

// Writes dynamic\world.000 with the objects in their tiles, the objects'
// records (dynamic\objects.000 and dynamic\extfree.000), the empty overflow
// list (dynamic\modify.000) and the height file (dynamic\height.000) into
// the folder, which already holds the object types and cube lists; false
// when something cannot be written.
bool WriteSampleWorld(const char* folder);
