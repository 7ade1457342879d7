// The story's calls towards the plates, and the story timers and counters in
// the game tick and the save game.
#pragma once

void InstallStoryCallWiring();
// The game tick's step of the story timers.
void TickStoryTimers();
