// Resting in the game: the agents answer whether hostiles are near and float the refusal.
#pragma once

void InstallRestSequence();
