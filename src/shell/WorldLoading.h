// The world of the loaded map, built by the loading order: the tile
// definitions, the sprite sorter, the cell grid, the world with its tile
// window and quick-object grid, the roofs, the shroud, and the player's
// view placed at the start position.
#pragma once

#include <cstdint>

// Where the start sequence places the view.
constexpr int32_t kStartViewX = 1000;
constexpr int32_t kStartViewY = 1000;

// Fills the loading steps that build the world, and lets live objects get
// their sort sprites.
void InstallWorldLoadingSteps();
// Frees what they built, the world before the managers it was given.
void FreeWorld();
