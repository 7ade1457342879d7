#include "agents/Attractor.h"
#include "core/GlobalVars.h"
#include "core/Scanner.h"
#include "world/PropertyLists.h"
#include "platform/win32/WinUser.h"
#include "shell/GameWiring.h"
#include "shell/ProgramEntry.h"
#include "shell/SpellWiring.h"
#include "spells/MagicSemantic.h"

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

// In sanitizer builds: fontconfig leaves a few bytes of its configuration
// parse unreachable, once, when it first loads its configuration.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    if (!GameDataFolderFound())
        return kExitRefused;
    InstallGameWiring();
    CMagicSemantic magicSemantic;
    g_MagicSemantic = &magicSemantic;

    // The property lists are read as the program starts, before the
    // configuration.
    g_PropertyLists.Load(kPropertyListsFile);
    FetchSpellTables();
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, CommandLine(argc, argv).c_str(), 1);
    CAttractor::FreeAll();
    g_MagicSemantic = nullptr;
    ScannerCloseFlatPack();
    CloseGlobalPack();
    return exitCode;
}
