// The sample tree's wall pieces beside the plain one: a window, the same
// window with shutters, an inner (plastered) piece and a torch to hang on
// a wall. Their pictures follow the door's in image list 0, each with a
// type of its own; the world editor's stone wall type uses them.
#pragma once

#include "tools/datawriters/SampleDoor.h"
#include "world/CubeList.h"
#include "world/ParentObject.h"

#include <vector>

constexpr int kSampleWindowType = kSampleObjectPictures;
constexpr int kSampleShutterType = kSampleObjectPictures + 1;
constexpr int kSampleInnerWallType = kSampleObjectPictures + 2;
constexpr int kSampleTorchType = kSampleObjectPictures + 3;
constexpr int kSampleWallPieceCount = 4;

// Piece n (0 window, 1 shutters, 2 inner, 3 torch), 64 × 64.
CPicture DrawSampleWallPiece(int piece);
// The foot of a wall piece: 64 long (its last unit at 63), 8 deep.
TCubeRecord SampleWallCube();
// The cubes of the four pieces, in order.
std::vector<TCubeRecord> SampleWallPieceCubes();
// Their types, in order.
std::vector<CParentObject> SampleWallPieceTypes();
