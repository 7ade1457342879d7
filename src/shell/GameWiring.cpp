#include "shell/GameWiring.h"

#include "agents/AgentComponents.h"
#include "agents/AgentHarm.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/HeroClassPower.h"
#include "agents/NpcScriptInterpreter.h"
#include "behaviour/GridWalker.h"
#include "core/GlobalVars.h"
#include "editor/TerrainRules.h"
#include "editor/EdgeRules.h"
#include "editor/OwnerEditor.h"
#include "editor/TemplateStore.h"
#include "graphics/SymbolImages.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "objects/ParseMessageLog.h"
#include "objects/WorldPassHooks.h"
#include "platform/win32/GamePath.h"
#include "world/PropertyLists.h"
#include "rules/SkillSet.h"
#include "shell/ArmedActionWiring.h"
#include "shell/AutomapWiring.h"
#include "shell/BirdWiring.h"
#include "shell/AgentHookWiring.h"
#include "shell/AgentUseServices.h"
#include "shell/AgentWiring.h"
#include "shell/CombatWiring.h"
#include "shell/DialogWiring.h"
#include "shell/EditorWiring.h"
#include "shell/EditDialogFrame.h"
#include "shell/EffectWiring.h"
#include "shell/ExplosionWiring.h"
#include "shell/GameSaving.h"
#include "shell/HoldSpellWiring.h"
#include "shell/MenuWiring.h"
#include "shell/InventoryPlateWiring.h"
#include "shell/MessageWiring.h"
#include "shell/PanelWiring.h"
#include "shell/PartyMovementWiring.h"
#include "shell/PlateSystem.h"
#include "shell/PlayerView.h"
#include "shell/WindowProc.h"
#include "shell/ProjectileWiring.h"
#include "shell/ReportWiring.h"
#include "shell/RulesWiring.h"
#include "shell/ShieldWiring.h"
#include "shell/SkillWiring.h"
#include "shell/SoundWiring.h"
#include "shell/SpellVisualWiring.h"
#include "shell/SpawnWiring.h"
#include "shell/SpellWiring.h"
#include "shell/StoryCallWiring.h"
#include "shell/StoryWiring.h"
#include "shell/TextPlateWiring.h"
#include "shell/TransformationWiring.h"
#include "shell/WorldLoading.h"
#include "shell/WorldWiring.h"
#include "shell/WorldEffectsWiring.h"
#include "world/CubeManager.h"

#include "core/Hook.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

// The last row is the end mark, so that the list stands when nothing waits.
const TWaitingHook kWaitingHooks[] = {
    {nullptr, nullptr, nullptr},
};
const int kWaitingHookCount = int(std::size(kWaitingHooks)) - 1;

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
    InstallAgentManagerHooks();
    InstallClothingHooks();
    // The spell engine's casts.
    InstallSpellWiring();
    InstallEffectWiring();
    InstallExplosionWiring();
    InstallSpellVisualWiring();
    InstallHoldSpellWiring();
    InstallTransformationWiring();
    InstallProjectileWiring();
    InstallSpawnWiring();
    InstallRulesWiring();
    InstallCombatWiring();
    InstallShieldWiring();
    InstallAgentHookWiring();
    // Agent groups and the grid walker.
    InstallAgentGroups();
    InstallGridWalker();
    // The world's objects; the mouse's links.
    InstallObjectStoreHooks();
    InstallObjectWorldSeams();
    InstallWorldPassHooks();
    InstallPlayerEnergySlots();
    // The party members' walk reaches the player controller and the world.
    InstallPartyMovementWiring();
    // Save and load in play.
    InstallGameSaving();
    InstallMenuWiring();
    // The shell's window procedure, key events and clock.
    InstallGameEventHandlers();
    InstallClockMotionCheck();
    InstallMouseDeviceLinks();
    // The core, the world and the objects towards the agents and the player.
    InstallWorldWiring();
    // The skills towards the hero, the player, the objects and the save.
    InstallSkillWiring();
    // The armed actions, telekinesis's cursor and the particles.
    InstallArmedActionWiring();
    // The story engine and the events that reach it.
    InstallStoryWiring();
    InstallStoryCallWiring();
    // The sound subsystem's regions.
    InstallSoundWiring();
    // Conversations and monologues.
    InstallDialogWiring();
    // The inventory, split, trade and equipment windows.
    InstallInventoryPlateWiring();
    // The weather, the day and night colouring and the scripted cameras.
    InstallWorldEffectsWiring();
    // The wall rules' sections of the editor's rule file.
    InstallWallRuleReaders();
    // The birds and butterflies.
    InstallBirdWiring();
    // The HUD bar, the quick-item pages, the stat sets and the books.
    InstallPanelWiring();
    // The automap's cursor and view, and the minimap.
    InstallAutomapWiring();
    // The agents' debug texts and the chat plates.
    InstallTextPlateWiring();
    // The bug reports' save folder and place.
    InstallReportWiring();
    // The world editor's messages.
    InstallEditorWiring();
    // The terrain and accessory sections of the editor's rule file.
    InstallTerrainDataReaders();
    // The owner the world's property-field update gives.
    InstallOwnerEditorHooks();
    // The template store, loaded after the editor's rule file.
    InstallTemplateStoreLoader();
    // The nested frames of the edit mode's modal dialogs.
    InstallEditDialogWiring();
}

const TWaitingHook* FindWaitingHook(const char* table, const char* name)
{
    for (const TWaitingHook& waiting : std::span(kWaitingHooks, size_t(kWaitingHookCount)))
        if (std::strcmp(waiting.table, table) == 0 && std::strcmp(waiting.name, name) == 0)
            return &waiting;
    return nullptr;
}

bool WriteHookList(const char* path)
{
    FILE* file = GameFopen(path, "w");
    if (!file)
        return false;
    ForEachHook([file](const CHookBase& hook) {
        std::fprintf(file, "%s\t%s\t", hook.Table(), hook.Name());
        if (hook.IsSet())
            std::fprintf(file, "set\n");
        else if (const TWaitingHook* waiting = FindWaitingHook(hook.Table(), hook.Name()))
            std::fprintf(file, "waits for %s\n", waiting->waitsFor);
        else
            std::fprintf(file, "empty\n");
    });
    return std::fclose(file) == 0;
}
