// The sample tree's explosions and mines: the pictures of a spider mine, a
// trail bomb and a fiery blast (image list 4 after the rain drop), their
// animations (animation list 3) and the property lists that name them.
#pragma once

#include <vector>

class CPicture;
class CAnimationListWriter;
class CPropertyListWriter;

constexpr int kSampleExplosionAnimationList = 3;
constexpr int kSampleExplosionImageList = 4;
// The first picture's number in image list 4.
constexpr int kSampleExplosionFirstImage = 59;

std::vector<CPicture> DrawSampleExplosionPictures();
// Whether picture `index` of those is a blast frame, drawn round its
// reference point (32, 40).
bool SampleExplosionBlastPicture(int index);
bool AddSampleExplosionAnimations(CAnimationListWriter& writer);
void AddSampleExplosionLists(CPropertyListWriter& lists);
