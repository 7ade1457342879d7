// The files of a save folder beside "data.000": every map's world, objects,
// free list and shroud ("world.x%d", "objects.x%d", "extfree.x%d",
// "shroud.x%d"; the current map's world freshly packed), the three inventory
// lists ("inv.i%d", "inv.b%d") and the item statistics ("items.000"). A
// single-map game keeps its map as map 0.
#pragma once

bool WriteSaveFolderFiles(const char* folder);
// Whether the folder has every file ReadSaveFolderFiles needs, whole.
bool CheckSaveFolderFiles(const char* folder);
bool ReadSaveFolderFiles(const char* folder);
