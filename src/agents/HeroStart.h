// The hero at the game start: with "startthrough" set the hero of that type
// is made from agent 0 where its start script placed it, and the view is
// put on it.
#pragma once

#include <cstdint>

// `CreateHero` with the type and new statistics, then the view centred on
// the hero.
void StartThroughHero(int32_t type);
