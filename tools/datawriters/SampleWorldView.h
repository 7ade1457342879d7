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

CPicture DrawSampleRoof();

// Marks the floor foggy and the house inside and covered in the open
// world, then writes dat\roofs.txt and dat\tiles.dat into the working
// folder; false when a file cannot be written.
bool WriteSampleWorldView(CWorld& world);
