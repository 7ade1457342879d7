// The sample tree's first foe: a weak wolf north-east of the village, beyond the
// start view and the agents' promotion reach from it, so that it sleeps
// until the hero comes near. It sees only a few cells; once it sees the
// hero it fights. Its class and agent follow the others in the agent list.
#pragma once

#include <cstdint>

constexpr char kSampleMonsterName[] = "Wolf";
// Where it stands (world pixels): north-east of the hero's start.
constexpr int32_t kSampleMonsterX = 22 * 64 + 740;
constexpr int32_t kSampleMonsterY = 22 * 64 - 740;
constexpr int32_t kSampleMonsterSight = 3;

// Adds them to the agent list, which must be written already; false when
// the file cannot be written.
bool WriteSampleMonster(const char* folder);
