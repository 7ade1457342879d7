// Reading the configuration and starting the graphics.
#pragma once

#include "platform/win32/WinUser.h"

// Render library numbers of "vorsked.cfg".
constexpr int kWindowLibrary = 0;
constexpr int kHeadlessLibrary = 1;

// Start-up asks for this many C streams and stops with fewer than 128.
constexpr int kWantedStreams = 256;
constexpr int kNeededStreams = 128;

// 1 when the configuration is read and its resolution valid, else 0. A
// missing "vorsked.cfg" is written with the default library.
int ReadConfiguration(const char* commandLine);

// Image manager and render library (which creates the window); 1 on success.
int InitGraphics(int ignored, HINSTANCE instance);
int InitVorsked(int debug);
