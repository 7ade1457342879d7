// What the game keeps of the story engine: the story state that goes with a
// save ("story.000") and the engine's game-ended flag and value.
#pragma once

#include <cstdint>

struct TZandreEngineState {
    // Set by the story when the game has ended, with its value.
    int32_t gameEnded = 0;
    int32_t gameEndedValue = 0;
};

extern TZandreEngineState g_ZandreEngine;

// The engine's Save; false when the file cannot be written whole.
bool SaveZandre(const char* file);
// The engine emptied, then its Load; false, the story state emptied, when
// the file is missing or damaged.
bool LoadZandre(const char* file);
// Whether the file would load whole, the story untouched.
bool CheckZandre(const char* file);
