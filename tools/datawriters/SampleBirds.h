// The sample world's animals: pictures of an eagle, two butterflies and a
// small bird (two wing beats each, the same in every direction), their
// direction animations and the bird file: butterflies beside the landing of
// the second map (of the game "two"), none on the first.
#pragma once

#include "graphics/CubeRecord.h"

#include <cstdint>
#include <vector>

class CAnimationListWriter;
class CPicture;

constexpr int32_t kSampleBirdFrames = 2;
// In image list 1, after the figure's five.
constexpr int32_t kSampleBirdFirstImage = 5;
constexpr int32_t kSampleBirdImages = 4 * kSampleBirdFrames;
// In animation list 0, after the figure's two: nine per kind.
constexpr int32_t kSampleBirdFirstAnimation = 2;
// Map points of the butterflies on map 1, beside the landing.
constexpr int32_t kSampleButterflyX = 1560, kSampleButterflyY = 1640;
// The circling bird's home: it flies 384 above it, so the home lies below
// the landing for the bird to show over it.
constexpr int32_t kSampleCirclingBirdX = 1460, kSampleCirclingBirdY = 1900;

// Picture `frame` of the kind.
CPicture DrawSampleBird(int32_t kind, int32_t frame);
// The cubes of the bird pictures, in image order.
std::vector<TCubeRecord> SampleBirdCubes();
// Appends every kind's nine direction animations to list 0.
bool AddSampleBirdAnimations(CAnimationListWriter& writer);
// "dat\birds.cfg" and "dat\birds.000" under the folder.
bool WriteSampleBirds(const char* folder);
