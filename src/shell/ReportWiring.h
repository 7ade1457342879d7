// The bug reports' links to the running game: the save folder of the game
// being played and the place the view shows.
#pragma once

void InstallReportWiring();
