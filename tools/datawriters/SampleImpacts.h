// The sample tree's blood and hit animations: the blood a wounded or dying
// agent sheds (animation list 1: its spurts 176 to 179, the spots left on
// the ground 180 to 183) and the flashes of a hit (animation list 2: the
// pain marks 125, 134, 189, 218 and 219, the death puffs 271 to 274). Their
// pictures follow the explosions' in image list 4; the animations before
// them in each list are blank placeholders of one frame.
#pragma once

#include <vector>

class CPicture;
class CAnimationListWriter;

constexpr int kSampleImpactImageList = 4;
// The first picture's number in image list 4: a blank one, then the rest.
constexpr int kSampleImpactFirstImage = 75;
constexpr int kSampleBloodSpurtAnimation = 176;
constexpr int kSampleBloodSpotAnimation = 180;
constexpr int kSampleBloodSpotFrames = 3;
constexpr int kSamplePainAnimations[5] = {189, 218, 125, 219, 134};
constexpr int kSampleDeathPuffAnimation = 271;

std::vector<CPicture> DrawSampleImpactPictures();
// Animation list 1 after its first animation (the door's): placeholders,
// the spurts and the spots.
bool AddSampleBloodAnimations(CAnimationListWriter& writer);
// Animation list 2 from its start: placeholders, pain marks and death puffs.
bool AddSampleImpactAnimations(CAnimationListWriter& writer);
