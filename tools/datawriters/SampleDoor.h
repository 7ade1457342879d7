// The sample tree's door: a door type whose animation in object animation
// list 1 swings it open over three pictures of image list 0 (closed, ajar,
// open), and its place in the house, between the hero's start and the back
// wall.
#pragma once

#include "tools/datawriters/SamplePictures.h"
#include "world/CubeList.h"
#include "world/ParentObject.h"

#include <cstdint>
#include <vector>

class CAnimationListWriter;

// The door's pictures follow the plain objects' ones, the closed one first:
// it is the door type's own picture. Every picture has its type, so the
// other two pictures have plain types of their own.
constexpr int kSampleDoorType = kSampleObjectCount;
constexpr int kSampleDoorFrames = 3;
constexpr int kSampleObjectPictures = kSampleObjectCount + kSampleDoorFrames;
// The key value that would unlock it; the door is not locked.
constexpr int32_t kSampleDoorKey = 2;
// Where it stands: its picture's corner; its foot, like a wall's, lies 63
// below, on cell row kSampleDoorCellRow.
constexpr int32_t kSampleDoorX = 21 * 64 + 32;
constexpr int32_t kSampleDoorY = 21 * 64;
constexpr int32_t kSampleDoorCellRow = (kSampleDoorY + 63) / 32;

// Frame 0 closed, 1 ajar, 2 open: 64 × 64, the hinge on the left.
CPicture DrawSampleDoor(int frame);
// The door's foot, the same for all its pictures.
TCubeRecord SampleDoorCube();
// The types of the door's pictures: the door, closed, with its animation
// (the first of list 1), then the plain types of the other two.
std::vector<CParentObject> SampleDoorTypes();
// Adds the door's animation to a writer of animation list 1; false when
// it does not become the list's first.
bool AddSampleDoorAnimation(CAnimationListWriter& writer);
