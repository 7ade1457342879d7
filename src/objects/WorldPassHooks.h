// The whole-map passes of the world write the inventory lists, the item
// statistics and the books of the working-file set, and give containers
// their inventories, through these.
#pragma once

void InstallWorldPassHooks();
