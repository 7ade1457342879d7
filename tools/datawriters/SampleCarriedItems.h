// The sample tree's carried things with types of their own: a book to read,
// the hero's amulet, the wanderer's small chest and a key, the object the
// editor hands out for a door or chest it locks. Their pictures follow
// the bed's in image list 0. Each is an item: it moves straight into an
// inventory, may be moved and used and lets walkers pass, so that on the
// ground it describes itself, ALT names it and a click takes it.
#pragma once

#include "tools/datawriters/SampleBed.h"

#include <cstdint>

constexpr int kSampleBookType = kSampleBedType + 1;
constexpr int kSampleAmuletType = kSampleBedType + 2;
constexpr int kSampleSmallChestType = kSampleBedType + 3;
constexpr int kSampleKeyType = kSampleBedType + 4;
constexpr int kSampleCarriedItemCount = 4;
// The pictures of list 0 that have a type.
constexpr int kSampleTypedPictures = kSampleBookType + kSampleCarriedItemCount;
// What the small chest and the amulet are worth: the hero gives more than
// it gets in the wanderer's trade, which asks first.
constexpr int32_t kSampleSmallChestValue = 25;
constexpr int32_t kSampleAmuletValue = 40;

// The picture, foot and type of one of the four (a type from
// kSampleBookType).
CPicture DrawSampleCarriedItem(int type);
TCubeRecord SampleCarriedItemCube(int type);
CParentObject SampleCarriedItemType(int type);
