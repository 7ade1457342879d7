// Explosions and mines in the running program: what they ask of the agents,
// the cells and the skills, the booby-trap skill's traps, their steps in the
// pulse and the frame, and the "Explosions" block of a save.
#pragma once

void InstallExplosionWiring();
void UpdateExplosions();
void DrawExplosions();
