/*
 * Loads one of five interchangeable display libraries at run time and publishes its functions and
 * objects as globals for the rest of the program. Selecting an implementation unloads the previous
 * library, resolves the entry points and starts the new one; VorskedLoadVariables must then fetch
 * the renderer, texture cache and other objects. Those pointers belong to the library, so
 * unloading clears them together with the function pointers. While a library is loaded, two hooks
 * let fatal errors close the display and let sprites leave its texture cache.
 */
#include "graphics/VorskedBinding.h"

#include "core/Error.h"
#include "graphics/Sprite.h"

#include <cstdio>
#include <cstring>

DllVorskedInitProc DllVorskedInit = nullptr;
DllVorskedShutdownProc DllVorskedShutdown = nullptr;
DllVorskedStartFrameProc DllVorskedStartFrame = nullptr;
DllVorskedEndFrameProc DllVorskedEndFrame = nullptr;
DllVorskedGetMajorVersionProc DllVorskedGetMajorVersion = nullptr;
DllVorskedGetMinorVersionProc DllVorskedGetMinorVersion = nullptr;
DllVorskedGetIdentificationProc DllVorskedGetIdentification = nullptr;
DllVorskedGetDateProc DllVorskedGetDate = nullptr;
DllVorskedGetInfoProc DllVorskedGetInfo = nullptr;
DllVorskedInternalApplyConfigurationProc DllVorskedInternalApplyConfiguration = nullptr;
DllVorskedGlowDrawLineProc DllVorskedGlowDrawLine = nullptr;
DllVorskedGlowDrawRectProc DllVorskedGlowDrawRect = nullptr;
DllVorskedGlowDrawSquareProc DllVorskedGlowDrawSquare = nullptr;
DllVorskedGlowDrawQuadProc DllVorskedGlowDrawQuad = nullptr;

HMODULE g_VorskedLibrary = nullptr;
// −1 means that no implementation is selected. The number alone does not prove that a library is
// loaded; g_VorskedLibrary tells that.
int32_t g_VorskedImplementation = -1;

VorskedRenderer* g_VorskedRenderer = nullptr;
VorskedTextureCache* g_VorskedTextureCache = nullptr;
int32_t g_VorskedGlow = 0;
VorskedSurface* g_VorskedSurface = nullptr;
int32_t g_VorskedDisplay565 = 0;
int32_t g_ScreenCentreX = 0;
int32_t g_ScreenCentreY = 0;
int g_ScreenWidth = 640;
int g_ScreenHeight = 480;

namespace {

constexpr int kEntryPointCount = int(sizeof kVorskedEntryPointNames / sizeof kVorskedEntryPointNames[0]);
// TakeEntryPoints uses the fixed indices 0 to 13, so a change to the name table stops the build
// here until both are adjusted.
static_assert(kEntryPointCount == 14);

// Once the library is freed these addresses lead nowhere, so they go back to null, which callers
// can test.
void ForgetEntryPoints()
{
    DllVorskedInit = nullptr;
    DllVorskedShutdown = nullptr;
    DllVorskedStartFrame = nullptr;
    DllVorskedEndFrame = nullptr;
    DllVorskedGetMajorVersion = nullptr;
    DllVorskedGetMinorVersion = nullptr;
    DllVorskedGetIdentification = nullptr;
    DllVorskedGetDate = nullptr;
    DllVorskedGetInfo = nullptr;
    DllVorskedInternalApplyConfiguration = nullptr;
    DllVorskedGlowDrawLine = nullptr;
    DllVorskedGlowDrawRect = nullptr;
    DllVorskedGlowDrawSquare = nullptr;
    DllVorskedGlowDrawQuad = nullptr;
}

// The index ties each pointer to its place in kVorskedEntryPointNames. The casts check nothing:
// reordering the names without this list would call functions through the wrong signature.
void TakeEntryPoints(const FARPROC (&found)[kEntryPointCount])
{
    DllVorskedInit = reinterpret_cast<DllVorskedInitProc>(found[0]);
    DllVorskedShutdown = reinterpret_cast<DllVorskedShutdownProc>(found[1]);
    DllVorskedStartFrame = reinterpret_cast<DllVorskedStartFrameProc>(found[2]);
    DllVorskedEndFrame = reinterpret_cast<DllVorskedEndFrameProc>(found[3]);
    DllVorskedGetMajorVersion = reinterpret_cast<DllVorskedGetMajorVersionProc>(found[4]);
    DllVorskedGetMinorVersion = reinterpret_cast<DllVorskedGetMinorVersionProc>(found[5]);
    DllVorskedGetIdentification = reinterpret_cast<DllVorskedGetIdentificationProc>(found[6]);
    DllVorskedGetDate = reinterpret_cast<DllVorskedGetDateProc>(found[7]);
    DllVorskedGetInfo = reinterpret_cast<DllVorskedGetInfoProc>(found[8]);
    DllVorskedInternalApplyConfiguration = reinterpret_cast<DllVorskedInternalApplyConfigurationProc>(found[9]);
    DllVorskedGlowDrawLine = reinterpret_cast<DllVorskedGlowDrawLineProc>(found[10]);
    DllVorskedGlowDrawRect = reinterpret_cast<DllVorskedGlowDrawRectProc>(found[11]);
    DllVorskedGlowDrawSquare = reinterpret_cast<DllVorskedGlowDrawSquareProc>(found[12]);
    DllVorskedGlowDrawQuad = reinterpret_cast<DllVorskedGlowDrawQuadProc>(found[13]);
}

// A fatal error closes the display before its box shows.
void ShutDownForFatalError()
{
    if (DllVorskedShutdown)
        DllVorskedShutdown();
    // Sprites freed later during the exit then skip the cache, as ReleaseThroughTextureCache tests
    // this pointer.
    g_VorskedTextureCache = nullptr;
}

// Sprites about to be freed or rewritten leave the texture cache.
void ReleaseThroughTextureCache(const void* picture, int flag)
{
    // The hook is installed when the library loads, but the cache is known only after
    // VorskedLoadVariables, so null is normal in between.
    if (g_VorskedTextureCache)
        g_VorskedTextureCache->Release(picture, flag);
}

} // namespace

bool VorskedLibraryPath(const char* fileName, char* path, int pathSize)
{
    char program[4096];
    if (!GetModuleFileNameA(nullptr, program, sizeof program))
        return false;
    // Cuts the program's path at its last slash, leaving the folder.
    char* slash = std::strrchr(program, '/');
    if (!slash)
        return false;
    *slash = 0;
    int length = std::snprintf(path, size_t(pathSize), "%s/%s", program, fileName);
    // snprintf returns the length it wanted to write, so a result equal to pathSize already means
    // that the path was cut.
    return length > 0 && length < pathSize;
}

int LoadVorskedLibrary(int number, int debug)
{
    char name[20];
    // Number 2 gives vorsk2.so, or dbg_vorsk2.so with debug on.
    std::snprintf(name, sizeof name, debug ? "dbg_vorsk%d.so" : "vorsk%d.so", number);

    // Only the program's own folder: never the working folder (which the
    // configuration moves) nor the system's library search path.
    char path[4096];
    g_VorskedLibrary = VorskedLibraryPath(name, path, sizeof path) ? LoadLibraryA(path) : nullptr;
    if (!g_VorskedLibrary) {
        Warning("Can't load %s", name);
        return 0;
    }

    // The addresses are gathered here first and published only when all were found, so the globals
    // never hold a partial set.
    FARPROC found[kEntryPointCount] = {};
    for (int i = 0; i < kEntryPointCount; ++i) {
        found[i] = GetProcAddress(g_VorskedLibrary, kVorskedEntryPointNames[i]);
        if (!found[i]) {
            Warning("Can't find %s", kVorskedEntryPointNames[i]);
            // One missing function rejects the whole library, and the state returns to nothing
            // loaded.
            FreeLibrary(g_VorskedLibrary);
            g_VorskedLibrary = nullptr;
            ForgetEntryPoints();
            return 0;
        }
    }
    TakeEntryPoints(found);
    // The hooks are set only now because they call into the library, whose functions have just
    // become available.
    SetFatalDisplayShutdown(ShutDownForFatalError);
    SetSpriteTextureRelease(ReleaseThroughTextureCache);
    DebugPrint("%s loaded, all functions OK.", name);
    return 1;
}

int VorskedSetImplementation(int implementation, HINSTANCE instance, WNDPROC windowProcedure, int debugOn,
                             int libraryDebug)
{
    // Only one library is held at a time; the old one must shut down before its handle is
    // overwritten.
    if (g_VorskedLibrary)
        VorskedUnload();
    // Recorded before the checks, so the number stays set even if the load fails.
    // VorskedApplyConfiguration therefore also tests the library handle.
    g_VorskedImplementation = implementation;
    if (implementation < 0 || implementation > 4) {
        Warning("VorskedSetImplementation : Unknown implementation !");
        return 0;
    }
    // Implementations count from 0 and library files from 1: 0 loads vorsk1.so and 4 loads
    // vorsk5.so.
    if (!LoadVorskedLibrary(implementation + 1, libraryDebug))
        return 0;
    int result = DllVorskedInit(instance, windowProcedure, debugOn);
    // A library that would not start is not kept: nothing may call into it.
    if (!result)
        VorskedUnload();
    return result;
}

// Has to run after each start, reconfiguration or unload, as the globals are plain copies of what
// the library reported at that moment.
void VorskedLoadVariables()
{
    DebugPrint("VorskedLoadVariables ()");
    if (g_VorskedLibrary) {
        // DllVorskedGetInfo returns pointers and plain numbers through the same integer type; the
        // constant passed decides which cast is right.
        g_VorskedTextureCache = reinterpret_cast<VorskedTextureCache*>(DllVorskedGetInfo(kVorskedInfoTextureCache));
        g_VorskedDisplay565 = int32_t(DllVorskedGetInfo(kVorskedInfo565));
        g_VorskedGlow = int32_t(DllVorskedGetInfo(kVorskedInfoGlow));
        g_VorskedSurface = reinterpret_cast<VorskedSurface*>(DllVorskedGetInfo(kVorskedInfoSurface));
        g_VorskedRenderer = reinterpret_cast<VorskedRenderer*>(DllVorskedGetInfo(kVorskedInfoRenderer));
        auto* configuration = reinterpret_cast<VorskedConfiguration*>(DllVorskedGetInfo(kVorskedInfoConfiguration));
        // Without a configuration block the centre keeps its former values. Otherwise it is half
        // the size, rounded down: 1024 by 768 gives 512 and 384.
        if (configuration) {
            configuration->setting44 = 1;
            g_ScreenCentreX = configuration->width / 2;
            g_ScreenCentreY = configuration->height / 2;
        }
    } else {
        g_VorskedTextureCache = nullptr;
        g_VorskedDisplay565 = 0;
        g_VorskedGlow = 0;
        g_VorskedSurface = nullptr;
        g_VorskedRenderer = nullptr;
    }
    DebugPrint("VorskedLoadVariables () : Ok");
}

bool VorskedCopyConfiguration(VorskedConfiguration* copy)
{
    if (!g_VorskedLibrary || !DllVorskedGetInfo)
        return false;
    // The block is copied by value, so the caller's copy outlives a later unload of the library.
    const auto* current = reinterpret_cast<const VorskedConfiguration*>(DllVorskedGetInfo(kVorskedInfoConfiguration));
    if (!current)
        return false;
    *copy = *current;
    return true;
}

int VorskedApplyConfiguration(VorskedConfiguration* configuration, HINSTANCE instance, WNDPROC windowProcedure,
                              int debugOn, int libraryDebug)
{
    // With the same number but nothing loaded (its load failed) there is no
    // library to hand the block to: load it as for any other number.
    if (configuration->implementation == g_VorskedImplementation && g_VorskedLibrary) {
        // Debugging forces a window. This and the mode below are changed in the caller's own
        // block.
        if (debugOn)
            configuration->fullScreen = 0;
        // A display mode is not carried over to a different device: it is set to −1 before the
        // library sees the block.
        auto* current = reinterpret_cast<const VorskedConfiguration*>(DllVorskedGetInfo(kVorskedInfoConfiguration));
        if (current && configuration->device != current->device)
            configuration->mode = -1;
        int result = DllVorskedInternalApplyConfiguration(configuration);
        // Applying may have replaced the library's objects, so the globals are read again whatever
        // the result.
        VorskedLoadVariables();
        return result;
    }

    DebugPrint("VIAC:Switching main system");
    // The block is still read after this, so it must not be the library's own; a copy from
    // VorskedCopyConfiguration will do.
    VorskedUnload();
    if (VorskedSetImplementation(configuration->implementation, instance, windowProcedure, debugOn, libraryDebug)) {
        g_VorskedImplementation = configuration->implementation;
        VorskedLoadVariables();
        return 1;
    }
    // Forgets the failed number; the call below then resets the globals to their values for no
    // library.
    g_VorskedImplementation = -1;
    VorskedLoadVariables();
    return 0;
}

void VorskedKeepWindowSize(bool keep)
{
    if (!g_VorskedLibrary || !DllVorskedGetInfo)
        return;
    // The library hands out the address of its own flag, so the write takes effect there directly.
    // A null address leaves the setting alone.
    if (auto* flag = reinterpret_cast<int32_t*>(DllVorskedGetInfo(kVorskedInfoKeepWindowSize)))
        *flag = keep ? 1 : 0;
}

void VorskedUnload()
{
    // A held handle means that all entry points were found, so the shutdown below needs no null
    // test. Calling this with nothing loaded does no harm.
    if (!g_VorskedLibrary)
        return;
    // Both hooks are removed first, so neither a fatal error nor a freed sprite can call into a
    // library that is closing.
    SetFatalDisplayShutdown(nullptr);
    SetSpriteTextureRelease(nullptr);
    // Shutdown runs while the code is still mapped; after FreeLibrary the call would no longer be
    // possible.
    DllVorskedShutdown();
    FreeLibrary(g_VorskedLibrary);
    g_VorskedLibrary = nullptr;
    ForgetEntryPoints();
    // The objects were the library's.
    g_VorskedRenderer = nullptr;
    g_VorskedTextureCache = nullptr;
    g_VorskedSurface = nullptr;
}
