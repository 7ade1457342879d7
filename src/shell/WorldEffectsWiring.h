// The weather, the day and night colouring and the scripted cameras in the
// program: their hooks, their loading steps and their pulse and frame steps.
#pragma once

void InstallWorldEffectsWiring();

// Loading steps.
void CreateTwilight();
void LoadCameraList();
// The camera list made again for a loaded game.
void ReloadCameraList();
void StartWeather();

// Pulse steps.
void UpdateCameraList();
void UpdateWeather();
void UpdateRainDrops();

// Frame: the storms' flashes, the camera caption and the rain drops.
void DrawWeatherEffects();
