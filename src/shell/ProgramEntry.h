// The program: refuses a second running copy, reads the configuration, loads
// the game behind the loading screen, plays the start-up videos, runs the
// main loop and shuts down.
#pragma once

#include "platform/win32/WinUser.h"

#include <cstdint>

// Exit codes: 0 after a normal end (and a tool mode that did its work), 1
// after a refused or failed start or a failed tool mode; a fatal error also
// ends with 1.
constexpr int kExitNormal = 0;
constexpr int kExitRefused = 1;

// The single-instance semaphore, held while the program runs.
extern HANDLE g_InstanceSemaphore;

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// WinMain without its main loop. StartProgram runs everything up to the
// loop; false when the program ends before it (a refused start, a tool
// mode), with its exit code, and nothing to shut down. After a true start
// the caller runs frames, then ShutdownProgram.
bool StartProgram(HINSTANCE instance, const char* commandLine, int& exitCode);
void ShutdownProgram();

// The working folder holds the game's data: the first file the program
// reads (the property lists, before the configuration) is there. Otherwise
// one message names the folder and the missing file, and the caller ends.
bool GameDataFolderFound();

// Start-up step 12, the fonts: with "use8bitfont" non-zero the bitmap fonts,
// else the system fonts, then the GUI manager's surface (shell/FontLists).
void LoadStartupFonts();
// Shutdown's first step: the font logs of the GUI manager.
void WriteStartupFontLogs();

// Steps of the start-up.
// False when the first-run marker "init.cfg" was missing (and is now made).
bool FirstRunMarkerExisted();
// With "startup logo" set: "static\\vak.bik", "static\\tovrin.bik" and on the
// first run "static\\qo.bik", then the render configuration as it was.
void PlayStartupVideos(bool firstRun);
// The main menu with "startthrough -1", else the hero of that number.
void OpenFirstScreen();
// The new game starts under the shroud: every cell fully shrouded, and the
// configured "fog speed" handed to the render library.
void ShroudNewGame();
// After the loading screen: the "generate all eggs" tool mode, or the story's
// start events and the hostility matrix rebuilt over every alignment entry.
void FinishStart();
// The top-left view corner that centres the party's current member on the
// screen (its map position less half the screen); false without one.
bool LeaderViewCorner(int32_t* x, int32_t* y);
// The story call: the hero's (agent 0's) level becomes the hero level, with
// the experience and base statistics that belong to it; the quick-item
// pages are rebuilt.
void SetHeroLevel();
// Creates the hero of a type at the game start ("startthrough" set); the
// agents fill it in.
extern void (*g_StartThroughHero)(int32_t type);
