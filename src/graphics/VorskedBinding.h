// The program's side of the render library: loading the implementation file
// chosen by number, its fourteen entry points, the objects it hands out, and
// applying display configurations (switching files when one names another).
#pragma once

#include "platform/render/Vorsked.h"
#include "platform/win32/LibLoader.h"
#include "platform/win32/WinUser.h"

#include <cstdint>

// The entry points; all set while a library is loaded, all null otherwise.
extern DllVorskedInitProc DllVorskedInit;
extern DllVorskedShutdownProc DllVorskedShutdown;
extern DllVorskedStartFrameProc DllVorskedStartFrame;
extern DllVorskedEndFrameProc DllVorskedEndFrame;
extern DllVorskedGetMajorVersionProc DllVorskedGetMajorVersion;
extern DllVorskedGetMinorVersionProc DllVorskedGetMinorVersion;
extern DllVorskedGetIdentificationProc DllVorskedGetIdentification;
extern DllVorskedGetDateProc DllVorskedGetDate;
extern DllVorskedGetInfoProc DllVorskedGetInfo;
extern DllVorskedInternalApplyConfigurationProc DllVorskedInternalApplyConfiguration;
extern DllVorskedGlowDrawLineProc DllVorskedGlowDrawLine;
extern DllVorskedGlowDrawRectProc DllVorskedGlowDrawRect;
extern DllVorskedGlowDrawSquareProc DllVorskedGlowDrawSquare;
extern DllVorskedGlowDrawQuadProc DllVorskedGlowDrawQuad;

// The loaded file, or null.
extern HMODULE g_VorskedLibrary;
// Number 0 to 4 of the loaded implementation; -1 at start and after a failed
// switch.
extern int32_t g_VorskedImplementation;

// The library's objects and values, refreshed by `VorskedLoadVariables`.
extern VorskedRenderer* g_VorskedRenderer;
extern VorskedTextureCache* g_VorskedTextureCache;
extern int32_t g_VorskedGlow;
extern VorskedSurface* g_VorskedSurface;
extern int32_t g_VorskedDisplay565;
// Half the library's screen size; kept while no library is loaded.
extern int32_t g_ScreenCentreX;
extern int32_t g_ScreenCentreY;
// The configured screen size; 640 x 480 until start-up sets it.
extern int g_ScreenWidth;
extern int g_ScreenHeight;

// Loads file `number` (1 to 5), the debug build when `debug` is nonzero, from
// the program's own folder; 1 when all entry points are found.
int LoadVorskedLibrary(int number, int debug);
// Replaces the loaded library by implementation `implementation` (0 to 4) and
// starts it; the result of its init, 0 when it cannot be loaded.
int VorskedSetImplementation(int implementation, HINSTANCE instance, WNDPROC windowProcedure, int debugOn,
                             int libraryDebug);
void VorskedLoadVariables();
// Copies the library's current configuration (GetInfo 5); false when no
// library is loaded or it hands out none.
bool VorskedCopyConfiguration(VorskedConfiguration* copy);
// Applies a copy of the configuration; nonzero on success.
int VorskedApplyConfiguration(VorskedConfiguration* configuration, HINSTANCE instance, WNDPROC windowProcedure,
                              int debugOn, int libraryDebug);
// While set, the modes applied are passing ones (a video's): a window keeps
// its size. Nothing without a library.
void VorskedKeepWindowSize(bool keep);
void VorskedUnload();

// The full path of a render library file in the program's folder; false when
// it does not fit.
bool VorskedLibraryPath(const char* fileName, char* path, int pathSize);
