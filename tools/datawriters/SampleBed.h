// The sample tree's bed: a type of its own whose picture follows the wall
// pieces' in image list 0, used by a click; using it rests the hero. It
// stands in the house, in the room behind the door, west of the door.
#pragma once

#include "tools/datawriters/SampleWallPieces.h"

#include <cstdint>

constexpr int kSampleBedType = kSampleObjectPictures + kSampleWallPieceCount;
// Small enough that its cells are none of the door's.
constexpr int kSampleBedWidth = 28;
constexpr int kSampleBedHeight = 32;
// Its picture's corner in the world; its foot lies kSampleBedHeight - 1
// below.
constexpr int32_t kSampleBedX = 21 * 64 + 2;
constexpr int32_t kSampleBedY = 21 * 64 + 2;

// Seen from above: the frame, the pillow at the head, the blanket.
CPicture DrawSampleBed();
// Its foot: the whole bed.
TCubeRecord SampleBedCube();
// The bed's type: it sleeps, is used by a click and shows, like the walls,
// while the roof is faded out.
CParentObject SampleBedType();
