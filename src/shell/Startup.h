// Reading the configuration and starting the graphics.
#pragma once

#include "platform/win32/WinUser.h"

// 1 when the configuration is read and its resolution valid, else 0.
int ReadConfiguration(const char* commandLine);

// Image manager and render library (which creates the window); 1 on success.
int InitGraphics(int ignored, HINSTANCE instance);
int InitVorsked(int debug);
