// The sample tree's traps: a lever trap that locks and unlocks door key 1 and
// a poison trap, written to dat\traps.dat by the traps' own writer.
#pragma once

constexpr int kSampleTrapCount = 2;

// False when the file cannot be written.
bool WriteSampleTraps(const char* folder);
