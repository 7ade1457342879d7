// What the sample world's view adds: the house whose tiles lie inside and
// under cover, the roof over it with its picture, the day fog over the
// floor and the footstep effects of the floor tiles.
#pragma once

#include "tools/datawriters/SamplePictures.h"

#include <cstdint>

class CWorld;

// The house: tiles (column, row) from the sample floor's corner + 1 on.
constexpr int32_t kSampleHouseColumn = 21;
constexpr int32_t kSampleHouseRow = 21;
constexpr int32_t kSampleHouseSize = 2;
// The roof picture: image 1 of image list 3.
constexpr int32_t kSampleRoofList = 3;
constexpr int32_t kSampleRoofImage = 1;
constexpr int kSampleRoofWidth = 160;
constexpr int kSampleRoofHeight = 128;
// Its split lines: two diagonal pieces in two rows.
constexpr int32_t kSampleRoofDiagonalStarts[] = {0, 96};
constexpr int32_t kSampleRoofRowStarts[] = {0, 64};

CPicture DrawSampleRoof();

// Marks the floor foggy and the house inside and covered in the open
// world, then writes dat\roofs.txt, the binary roofs of the quick start
// (static\imagelists\roofs.dat, roofs.000) and dat\tiles.dat into the
// working folder, whose image lists are written already; false when a file
// cannot be written.
bool WriteSampleWorldView(CWorld& world);
