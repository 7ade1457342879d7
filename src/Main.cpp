#include "agents/AgentLoading.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentActionWiring.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentHarm.h"
#include "agents/HeroSpecial.h"
#include "spells/MagicSemantic.h"
#include "agents/AgentUseServices.h"
#include "agents/AgentVisualSteps.h"
#include "agents/RestWiring.h"
#include "agents/Attractor.h"
#include "agents/NpcScriptInterpreter.h"
#include "agents/EggLoading.h"
#include "agents/EggPulse.h"
#include "agents/MessageExecutors.h"
#include "behaviour/AlignmentManager.h"
// Agent groups and the grid walker.
#include "behaviour/AgentGroup.h"
#include "behaviour/GridWalker.h"
#include "core/GlobalVars.h"
#include "core/Scanner.h"
#include "effects/ExplosionManager.h"
#include "graphics/SymbolImages.h"
#include "objects/BookContent.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "objects/ParseMessageLog.h"
#include "world/PropertyLists.h"
#include "platform/win32/WinUser.h"
#include "rules/SkillSet.h"
#include "objects/TreasureManager.h"
#include "objects/WorldPassHooks.h"
#include "shell/GamePulse.h"
#include "shell/GameSaving.h"
#include "shell/LoadingOrder.h"
#include "shell/NamedSteps.h"
#include "shell/PartyMovementWiring.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"
#include "shell/SaveFolderFiles.h"
#include "shell/WorldLoading.h"
#include "world/CubeManager.h"
#include "world/TrapManager.h"

#include <cstring>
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

// The loading steps of the objects that need no world.
void InstallObjectLoadingSteps()
{
    SetNamedStep(GameDataLoadingSteps(), "Loading treasure", [] { LoadTreasureTables(); });
    SetNamedStep(GameDataLoadingSteps(), "Loading books of god", [] { LoadBookContent(); });
}

// The story tables and the traps, loaded and stepped; moving and thrown
// objects stepped.
void InstallTrapAndStorySteps()
{
    InstallObjectStoreHooks();
    InstallObjectWorldSeams();
    SetNamedStep(GameDataLoadingSteps(), "Loading Zandre objects", LoadStoryTables);
    SetNamedStep(GameDataLoadingSteps(), "Loading traps", LoadTraps);
    SetNamedStep(GameDataLoadingSteps(), "Loading explosion manager", [] {
        if (!g_ExplosionManager)
            g_ExplosionManager = new CExplosionManager;
    });
    InstallObjectFrameSteps();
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
    InstallParseMessageLog();
    InstallPropertyListSource();
    InstallSkillLevelSource();
    InstallItemSkillSource();
    InstallItemLinkSeams();
    InstallAgentItemSeams();
    InstallAgentUseServices();
    InstallMessageHandlers();
    InstallSymbolImageHooks();
    InstallSorterCubes();
    InstallPickAgents();
    InstallPickHostility();
    InstallAgentLoadingSteps();
    InstallAgentVisualSteps();
    InstallEggLoadingSteps();
    InstallAlignmentSeams();
    InstallAgentManagerHooks();
    InstallClothingHooks();
    // Harm, death, hero specials and the spell engine's casts.
    InstallAgentHarmHooks();
    InstallHeroSpecialHooks();
    InstallAgentMagicActions();
    CMagicSemantic magicSemantic;
    g_MagicSemantic = &magicSemantic;
    InstallSpellEngineHooks();
    InstallScriptInterpreter();
    InstallAgentActionWiring();
    // Agent groups and the grid walker.
    InstallAgentGroups();
    InstallGridWalker();
    InstallObjectLoadingSteps();
    InstallWorldPassHooks();
    InstallTrapAndStorySteps();
    InstallWorldLoadingSteps();
    InstallPlayerViewSteps();
    // The party members' walk reaches the player controller and the world.
    InstallPartyMovementWiring();
    // Save and load in play; the eggs step runs first in the game flow.
    InstallGameSaving();
    InstallSaveFolderFiles();
    InstallEggPulseSteps();
    // Resting through object use.
    InstallRestSequence();

    // The property lists are read as the program starts, before the
    // configuration.
    g_PropertyLists.Load(kPropertyListsFile);
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, CommandLine(argc, argv).c_str(), 1);
    CAttractor::FreeAll();
    g_MagicSemantic = nullptr;
    ScannerCloseFlatPack();
    CloseGlobalPack();
    return exitCode;
}
