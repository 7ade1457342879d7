// The world of the loaded map, built by the loading order: the tile
// definitions, the sprite sorter, the cell grid, the world with its tile
// window and quick-object grid, the roofs, the shroud, and the player's
// view placed at the start position.
#pragma once

#include <cstdint>

// Where the start sequence places the view.
constexpr int32_t kStartViewX = 1000;
constexpr int32_t kStartViewY = 1000;

// The loading steps that build the world: "Loading tile manager", "Loading
// sprite sorter", "Loading cell manager", "World" (the step announced second
// as "Loading map"), "Loading shroud", "Loading effect processor"; the
// pulse's "Image effects" and the start's "Player view set".
void CreateTileManager();
void CreateSpriteSorter();
void CreateCellManager();
void CreateWorld();
void LoadShroud();
void CreateImageEffects();
void TickImageEffects();
void PlaceStartView();

// Frees what they built, the world before the managers it was given.
void FreeWorld();
