// The automap's and the minimap's links: the mouse cursor, the player's view,
// the map manager's map change and the HUD's minimap button.
#pragma once

void InstallAutomapWiring();
