// The loading order: the three loaders build every manager of the game in
// fixed steps, announcing them on the loading screen.
#pragma once

#include <span>

// One step: `caption` (if any) goes to the loading screen first, then the
// action runs. A step whose subsystem is not built yet has no action; the
// subsystem fills its own.
struct TLoadingStep {
    const char* name;
    const char* caption;
    void (*run)();
};

std::span<TLoadingStep> ManagerLoadingSteps();
std::span<TLoadingStep> GameDataLoadingSteps();
std::span<TLoadingStep> StartGameSteps();

void LoadManagers();
void LoadGameData();
void StartGame();
