// Resting in the game: object use starts the rest, the game frame steps it,
// and the agents answer whether hostiles are near and float the refusal.
#pragma once

void InstallRestSequence();
