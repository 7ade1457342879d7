// The menus' links to the player controller, the save request, the render
// library and the program's end.
#pragma once

void InstallMenuWiring();
