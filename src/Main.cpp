#include "core/Config.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/RandomTable.h"
#include "core/Scanner.h"
#include "graphics/SymbolImages.h"
#include "objects/ParseMessageLog.h"
#include "objects/PropertyLists.h"
#include "rules/SkillSet.h"
#include "platform/win32/Win32.h"

#include <cstdio>

int main(int argc, char** argv)
{
    InstallParseMessageLog();
    InstallPropertyListSource();
    InstallSkillLevelSource();
    InstallSymbolImageHooks();
    InitRandomTable();
    CConfig* config = new CConfig;
    g_Config = config;
    const char* file = argc > 1 ? argv[1] : "config.lcl";
    if (!config->Read(file)) {
        if (argc > 1)
            MessageBoxA(nullptr, "Unable to read configuration file- Exiting.", "Keltaron", MB_OK);
        else
            Warning("Error reading config file");
        delete config;
        return 0;
    }
    config->Read("config.kel");
    if (config->flatFiles)
        OpenGlobalPack();
    std::printf("Configuration read: %d x %d at %d ticks a second. The game itself is not built yet.\n",
                config->width, config->height, config->gameRate);
    ScannerCloseFlatPack();
    CloseGlobalPack();
    delete config;
    return 0;
}
