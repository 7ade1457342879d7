// The booby-trap skill for the run that arms it: the sample's skills with
// the booby trap beside them (not learnt: the run's save learns it), the
// tables of its spider mine, and a spider mine's trap kit (a chest-like box,
// function 11) in the hero's inventory beside the book.
#pragma once

#include <cstdint>

// The skill's name in its saved record.
constexpr char kSampleBoobyTrapName[] = "Booby trap";
// The kit's type, and its place on the inventory's page of the book.
constexpr int32_t kSampleTrapKitType = 2;
constexpr int32_t kSampleTrapKitX = 120;
constexpr int32_t kSampleTrapKitY = 120;
constexpr int32_t kSampleSpiderMineDamage = 25;

// False when a file cannot be written.
bool WriteSampleBoobyTrap(const char* folder);
