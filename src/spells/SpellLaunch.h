// A spell's shot as a projectile launch: from the shooter's launch spot
// (taken from its current frame when it shows one) at an agent or a point.
#pragma once

#include <cstdint>

// Nothing unless both agents exist and the shooter is promoted.
void LaunchSpellProjectileAtAgent(int32_t shooter, int32_t target, int32_t launcherKind, int32_t damage,
                                  int32_t damageKind);
// World point (x, y, z); nothing unless the shooter exists and is promoted.
void LaunchSpellProjectileAtPoint(int32_t shooter, int32_t x, int32_t y, int32_t z, int32_t launcherKind,
                                  int32_t damage, int32_t damageKind);
