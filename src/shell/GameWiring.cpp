#include "shell/GameWiring.h"

#include "agents/AgentHarm.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/HeroSpecial.h"
#include "agents/NpcScriptInterpreter.h"
#include "behaviour/GridWalker.h"
#include "core/GlobalVars.h"
#include "graphics/SymbolImages.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "objects/ParseMessageLog.h"
#include "objects/WorldPassHooks.h"
#include "world/PropertyLists.h"
#include "rules/SkillSet.h"
#include "shell/AgentActionWiring.h"
#include "shell/AgentUseServices.h"
#include "shell/AgentWiring.h"
#include "shell/GameSaving.h"
#include "shell/MessageWiring.h"
#include "shell/PartyMovementWiring.h"
#include "shell/PlayerView.h"
#include "shell/RestWiring.h"
#include "shell/SaveFolderFiles.h"
#include "shell/WorldLoading.h"
#include "spells/MagicSemantic.h"
#include "world/CubeManager.h"

#include <iterator>

const TWaitingHook kWaitingHooks[] = {
    {"story events", "deliver", "story"},
    {"world passes", "showEditorMessage", "editor"},
    // The agents' hooks whose owners are not built.
    {"message executors", "castQuickSpell", "spell engine"},
    {"party movement", "portal", "spell engine"},
    {"party movement", "endSpellsOnTarget", "spell engine"},
    // Owners built, not wired yet.
    {"world passes", "saveStoryObjects", "wiring"},
    {"world passes", "saveObjectNames", "wiring"},
    {"world passes", "setStoryObject", "wiring"},
};
const int kWaitingHookCount = int(std::size(kWaitingHooks));

void InstallGameWiring()
{
    // Objects, items and skills.
    InstallParseMessageLog();
    InstallPropertyListSource();
    InstallSkillLevelSource();
    InstallItemSkillSource();
    InstallItemLinkSeams();
    InstallAgentItemSeams();
    InstallAgentUseServices();
    // The message layer's executors.
    InstallMessageHandlers();
    // The sprite sorter's pictures, cubes and picks.
    InstallSymbolImageHooks();
    InstallSorterCubes();
    InstallPickAgents();
    InstallPickHostility();
    // The agents among themselves and towards the program.
    InstallAgentShellHooks();
    InstallBehaviourFactory();
    InstallAgentVisualHooks();
    InstallEggSeams();
    InstallAlignmentSeams();
    InstallAgentManagerHooks();
    InstallClothingHooks();
    // Harm, death, hero specials and the spell engine's casts.
    InstallAgentHarmHooks();
    InstallHeroSpecialHooks();
    InstallAgentMagicActions();
    InstallSpellEngineHooks();
    InstallScriptInterpreter();
    InstallAgentActionWiring();
    // Agent groups and the grid walker.
    InstallAgentGroups();
    InstallGridWalker();
    // The world's objects and their sort sprites; the mouse's links.
    InstallObjectStoreHooks();
    InstallObjectWorldSeams();
    InstallWorldPassHooks();
    InstallWorldSortSprites();
    InstallPlayerMouseLinks();
    // The party members' walk reaches the player controller and the world.
    InstallPartyMovementWiring();
    // Save and load in play.
    InstallGameSaving();
    InstallSaveFolderFiles();
    // Resting through object use.
    InstallRestSequence();
}
