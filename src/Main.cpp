#include "agents/AgentManager.h"
#include "behaviour/AlignmentManager.h"
#include "core/Config.h"
#include "core/GlobalVars.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "core/Scanner.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/SymbolImages.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "objects/ParseMessageLog.h"
#include "objects/PropertyLists.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinUser.h"
#include "rules/SkillSet.h"
#include "shell/FontLists.h"
#include "shell/MainLoop.h"
#include "shell/PictureListsFrame.h"
#include "shell/ShellState.h"
#include "shell/Startup.h"
#include "world/CubeManager.h"

#include <string>

namespace {

// The rest of the command line names the configuration file.
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    InstallParseMessageLog();
    InstallPropertyListSource();
    InstallSkillLevelSource();
    InstallSymbolImageHooks();
    InstallSorterCubes();
    InstallPickAgents();
    InstallPickHostility();

    InitRandomTable();
    g_PropertyLists.Load(kPropertyListsFile);
    if (!ReadConfiguration(CommandLine(argc, argv).c_str()))
        return 0;
    if (g_Config->memoryLogStartup)
        MemTrackingOn();
    if (g_Config->flatFiles)
        OpenGlobalPack();
    if (!InitGraphics(0, GetModuleHandleA(nullptr)))
        return 0;
    g_AnimationManager = MakeGameAnimationManager(g_ImageManager);
    // The fonts, once the render library gives the display's pixel layout.
    if (g_Config->use8BitFont)
        LoadBitmapFonts();
    else
        LoadWindowsFonts();
    g_BMGui->Update();
    if (g_Config->memoryLogStartup)
        MemWriteLog("Memory_log_startup.txt");
    if (g_Config->memoryLogGame)
        MemTrackingOn();
    else
        MemTrackingOff();

    RunMainLoop();

    ReleasePictureListsFrame();
    g_BMGui->WriteFontLogs();
    delete g_BMGui;
    FreeFrameImages();
    if (DllVorskedShutdown)
        DllVorskedShutdown();
    ShowCursor(TRUE);
    ScannerCloseFlatPack();
    CloseGlobalPack();
    return 0;
}
