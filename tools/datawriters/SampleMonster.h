// The sample tree's first foe: a weak wolf north-east of the village, beyond the
// start view and the agents' promotion reach from it, so that it sleeps
// until the hero comes near. It sees only a few cells; once it sees the
// hero it fights. Its class and agent follow the others in the agent list.
// It has a figure of its own: pictures in image list 1 after the birds',
// its still and walk animations in animation list 0 after theirs, named by
// a character row of its own in the character index.
#pragma once

#include "graphics/CubeRecord.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleBirds.h"

#include <cstdint>

class CAnimationListWriter;
class CPicture;

constexpr char kSampleMonsterName[] = "Wolf";
// Where it stands (world pixels): north-east of the hero's start, about 770
// pixels east of the house door and 680 north of it.
constexpr int32_t kSampleMonsterX = 22 * 64 + 740;
constexpr int32_t kSampleMonsterY = 22 * 64 - 740;
constexpr int32_t kSampleMonsterSight = 3;
// Its place in the agent list, behind the archer's target; the story makes
// its attitude to the hero hostile at the start.
constexpr int32_t kSampleMonsterIndex = kSampleArcherTargetIndex + 1;

// The figure: standing, then four steps of a walk.
constexpr char kSampleWolfCharacter[] = "wolf";
constexpr int32_t kSampleWolfFrames = 5;
constexpr int32_t kSampleWolfFirstImage = kSampleBirdFirstImage + kSampleBirdImages;
constexpr int32_t kSampleWolfStillAnimation = kSampleBirdFirstAnimation + 4 * 9;
constexpr int32_t kSampleWolfWalkAnimation = kSampleWolfStillAnimation + 1;
constexpr int32_t kSampleWolfWidth = 48;
constexpr int32_t kSampleWolfHeight = 32;
// Where its feet stand in its pictures.
constexpr int32_t kSampleWolfFootX = 24;
constexpr int32_t kSampleWolfFootY = 30;

CPicture DrawSampleWolf(int32_t frame);
TCubeRecord SampleWolfCube();
// Appends the still and the walk animation to list 0.
bool AddSampleWolfAnimations(CAnimationListWriter& writer);

// Adds them to the agent list and the character index, which must be
// written already; false when a file cannot be written.
bool WriteSampleMonster(const char* folder);
