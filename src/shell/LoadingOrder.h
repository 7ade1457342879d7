// The loading order: the three loaders build every manager of the game in
// fixed steps, announcing them on the loading screen.
#pragma once

#include <span>

// One step: `caption` (if any) goes to the loading screen first, then the
// action runs. A step whose subsystem is not built yet runs nothing and
// names the subsystem it waits for; a step of a caption alone has neither.
struct TLoadingStep {
    const char* name;
    const char* caption;
    void (*run)();
    const char* waitsFor;
};

std::span<TLoadingStep> ManagerLoadingSteps();
std::span<TLoadingStep> GameDataLoadingSteps();
std::span<TLoadingStep> StartGameSteps();

void LoadManagers();
void LoadGameData();
void StartGame();
