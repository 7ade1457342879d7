/*
 * Holds the shell's shared variables with their start values.
 */
#include "shell/ShellState.h"

int g_QuitFlag = 0;
uint8_t g_InactiveFlag = 0;
// Integer division: 41 ms.
int g_TickPeriod = 1000 / 24;
HINSTANCE g_Instance = nullptr;
HWND g_MainWindow = nullptr;
