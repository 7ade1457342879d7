// The projectiles in the running program: the fight code's shots and the
// equipped launcher's kind, the pulse's update and the frame's drawing of
// the list, and the "Projectiles" block of a save.
#pragma once

void InstallProjectileWiring();
void UpdateProjectiles();
void DrawProjectiles();
