// The in-game panels towards the rest of the program: the HUD bar and its
// quick-item pages, the stat sets of the party, the books and the
// creature-info gauge.
#pragma once

void InstallPanelWiring();
// The steps of starting a game and of the pulse that the panels run.
void OpenHudForStart();
void StartQuickItemPages();
void LoadTeleporterList();
void UpdateBooks();
