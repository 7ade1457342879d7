/*
 * Brings the program from its command line to an open window. ReadConfiguration has to succeed
 * first: it creates g_Config, which InitGraphics and InitVorsked use without a test. InitGraphics
 * then prepares the pixel formats and the image manager, and InitVorsked loads the render library
 * named in vorsked.cfg and applies the screen size. Each of the three returns 0 to stop the start
 * and 1 to go on.
 */
#include "shell/Startup.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/InputRecorder.h"
#include "core/RandomTable.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageFilter.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"
#include "core/ShellState.h"
#include "shell/WindowProc.h"

#include <cstdio>

namespace {

// There is no configuration tool: a missing render configuration gets one
// naming the window library when a display exists, else the headless one.
void WriteDefaultRenderConfiguration()
{
    const int32_t implementation = DisplayAvailable() ? kWindowLibrary : kHeadlessLibrary;
    FILE* file = GameFopen("vorsked.cfg", "wb");
    // If the file cannot be created nothing is printed here; InitVorsked reports it when it finds
    // none.
    const bool written = file && WriteLE32(file, implementation);
    if (file)
        std::fclose(file);
    if (written)
        std::fprintf(stderr, "vorsked.cfg was missing: written for the %s render library.\n",
                     implementation == kWindowLibrary ? "window" : "headless");
}

bool IsKnownResolution(int width, int height)
{
    return (width == 640 && height == 480) || (width == 800 && height == 600) || (width == 1024 && height == 768);
}

void TakeScreenSize(const CConfig& config)
{
    g_ScreenWidth = config.width;
    g_ScreenHeight = config.height;
}

} // namespace

int ReadConfiguration(const char* commandLine)
{
    CConfig* config = new CConfig;
    g_Config = config;
    // A command line is taken whole as the configuration's file name; without one config.lcl is
    // read.
    if (!commandLine || !*commandLine) {
        if (!config->Read("config.lcl")) {
            char folder[2048];
            // A failed call leaves an empty folder name, so the message still prints a valid
            // string.
            if (!GetCurrentDirectoryA(sizeof folder, folder))
                folder[0] = 0;
            InformationBox("Error reading config file config.lcl in %s", folder);
            return 0;
        }
    } else if (!config->Read(commandLine)) {
        MessageBoxA(nullptr, "Unable to read configuration file- Exiting.", "Keltaron", MB_OK);
        return 0;
    }
    TakeScreenSize(*config);
    g_TickPeriod = TickPeriodForRate(config->gameRate);
    // The directory changes only after the first configuration is read, because the install path
    // comes from it.
    SetCurrentDirectoryA(config->installPath);
    if (config->macroMode == 1 || config->macroMode == 2)
        StartInputRecorder();
    if (!config->debug)
        ShowCursor(FALSE);
    if (FILE* renderConfiguration = GameFopen("vorsked.cfg", "rb"))
        std::fclose(renderConfiguration);
    else
        WriteDefaultRenderConfiguration();
    // The second file is read into the same object, so its values replace those of the first where
    // it sets them.
    if (!config->Read("config.kel")) {
        MessageBoxA(nullptr, "Unable to read configuration file- Exiting.", "Keltaron", MB_OK);
        return 0;
    }
    // The size is taken again because this read may have changed it; only this final size is
    // checked against the three known ones.
    TakeScreenSize(*config);
    g_VorskedDisplay565 = config->rgb565;
    if (!IsKnownResolution(g_ScreenWidth, g_ScreenHeight)) {
        InformationBox("Invalid resolution %d x %d: the game runs at 640 x 480, 800 x 600 or 1024 x 768",
                       g_ScreenWidth, g_ScreenHeight);
        return 0;
    }
    return 1;
}

int InitGraphics(int, HINSTANCE instance)
{
    // A fixed seed gives the same random sequence at each start.
    SeedRand(1);
    g_Instance = instance;
    const int handles = _setmaxstdio(kWantedStreams);
    // _setmaxstdio returns -1 on failure, which is below the wanted number and so ends here too.
    if (handles < kWantedStreams)
        FatalError("Not enough file handles available (Only %d, need %d)", handles, kNeededStreams);
    g_ScreenCentreX = g_ScreenWidth / 2;
    g_ScreenCentreY = g_ScreenHeight / 2;
    // Both pixel formats must follow the same setting that is later given to the render library.
    SetFilterPixelLayout(g_Config->rgb565);
    SetEffectPixelFormat(g_Config->rgb565);
    BuildGammaTable(0.5);
    g_ImageManager = MakeGameImageManager(g_Config->imagesCompressed);
    if (!InitVorsked(g_Config->debug))
        return 0;
    // The window is asked for only after the library has started, since it comes from there.
    g_MainWindow = reinterpret_cast<HWND>(DllVorskedGetInfo(7));
    return 1;
}

int InitVorsked(int debug)
{
    FILE* file = GameFopen("vorsked.cfg", "rb");
    if (!file) {
        InformationBox("Configuration file not found. Please run configuration tool first. Exiting.");
        return 0;
    }
    int32_t implementation = 0;
    size_t got = std::fread(&implementation, sizeof implementation, 1, file);
    std::fclose(file);
    // A file too short for the 4-byte number is treated like a missing one.
    if (got != 1) {
        InformationBox("Configuration file not found. Please run configuration tool first. Exiting.");
        return 0;
    }
    if (!VorskedSetImplementation(implementation, g_Instance, MainWndProc, debug, g_Config->renderDebug)) {
        // The message counts libraries from one: a stored 0 is reported as 1.
        InformationBox("Can't start the display: render library %d of vorsked.cfg", implementation + 1);
        return 0;
    }
    VorskedLoadVariables();
    DebugPrint("\nVorsked build : %s", DllVorskedGetIdentification());
    DebugPrint(" version %d.%d (%s)", DllVorskedGetMajorVersion(), DllVorskedGetMinorVersion(), DllVorskedGetDate());
    g_VorskedDisplay565 = g_Config->rgb565;
    // The library's current configuration is copied and only the size, step and pixel layout are
    // changed, so its other fields go back as they came.
    VorskedConfiguration configuration;
    if (!VorskedCopyConfiguration(&configuration)) {
        InformationBox("Can't change resolution");
        return 0;
    }
    configuration.width = g_ScreenWidth;
    configuration.height = g_ScreenHeight;
    configuration.step = 1;
    // The pixel layout reaches the library through its block: the field is
    // the negation of "rgb 565". The apply then reads the library's flag back.
    configuration.pixels555 = g_Config->rgb565 ? 0 : 1;
    if (!VorskedApplyConfiguration(&configuration, g_Instance, MainWndProc, debug, g_Config->renderDebug)) {
        InformationBox("Can't change resolution");
        return 0;
    }
    // Deleting the old library first lets this function run again without leaking it; on the first
    // run the pointer may be null, which delete accepts.
    delete g_LightLibrary;
    g_LightLibrary = new CLightLibrary;
    g_LightLibrary->Read("static\\light.lib");
    g_LightLibrary->ReadNames("static\\light.str");
    DebugPrint("Leaving InitVorsked()");
    return 1;
}
