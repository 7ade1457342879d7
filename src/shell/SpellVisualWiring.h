// The spell visuals towards the program: the thief skills' cursor
// animations reach the mouse's overlay layers.
#pragma once

void InstallSpellVisualWiring();
