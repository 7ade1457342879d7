// The teleporter states that go with a save ("telpstates.000"): one word
// per teleporter. The teleport window is not built yet, so nothing fills
// the list in play.
#pragma once

#include <cstdint>
#include <vector>

extern std::vector<int32_t> g_TeleporterStates;

// False when the file cannot be written whole.
bool SaveTeleporterStates(const char* file);
// False, the states untouched, when the file is missing or damaged.
bool LoadTeleporterStates(const char* file);
