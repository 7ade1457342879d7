// The loading screen: a full-screen picture with a progress bar at the
// bottom, drawn at once by every loading step, outside the main loop.
#pragma once

#include <cstdint>

// Flushes the texture cache, loads the background, the bar frame
// "static\load_screen_a.tga" and the bar fill "static\load_screen_b.tga",
// and starts at step 0 of `steps`.
void OpenLoadingScreen(void* ignored, int steps, const char* background);
// One more step (at most the number of steps) with its caption; drawn unless
// the window is inactive.
void LoadingStep(const char* text);
void DrawLoadingScreen();
// While held, steps neither count nor draw: work done behind the screen
// that is no part of the loading it shows.
void HoldLoadingSteps(bool hold);
// The short variant: 5 steps on "static\back.tga", drawn once.
void ShowLoadingScreen();
void CloseLoadingScreen();
void FreeLoadingScreen();

bool IsLoadingScreenOpen();
int LoadingScreenCurrentStep();
const char* LoadingScreenCaption();
// What the screen was opened with: its number of steps and background file
// ("" for none).
int LoadingScreenStepCount();
const char* LoadingScreenBackground();
// How many frames the loading screen has drawn; each leaves its picture in
// the screen surface.
int32_t LoadingScreenFramesDrawn();

// With "debug on" the screen prints the version tag and the caption; the
// text code installs the printer (ScreenPrintf with "%s"). Null prints nothing.
using LoadingScreenPrinter = void (*)(int x, int y, const char* text);
void SetLoadingScreenPrinter(LoadingScreenPrinter printer);
