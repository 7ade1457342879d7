/*
 * Joins the agents and behaviours to the rest of the program by storing function addresses in
 * shared hook and seam tables, or by passing them to a setter. The installers do no other work, so
 * the stored functions first run when a table's owner calls them. The small adapters for the
 * player's view and the loading screen test their target at call time, so installation may come
 * before that target exists.
 */
#include "shell/AgentWiring.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentInventory.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSave.h"
#include "agents/AgentSeams.h"
#include "agents/AgentShellHooks.h"
#include "agents/AgentVisualSteps.h"
#include "agents/AlignmentManager.h"
#include "agents/BehaviourHooks.h"
#include "agents/EggLoading.h"
#include "agents/HeroParty.h"
#include "agents/HeroClassPower.h"
#include "agents/HeroStart.h"
#include "behaviour/AgentGroup.h"
#include "behaviour/BehaviourFactory.h"
#include "behaviour/CrawlBehaviour.h"
#include "behaviour/GridWalker.h"
#include "behaviour/WalkToBehaviour.h"
#include "core/SaveStream.h"
#include "core/StoryExport.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "objects/InventorySeams.h"
#include "world/ObjectSeams.h"
#include "shell/LoadingScreen.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"

namespace {

int32_t PlayerViewX()
{
    // The global is read on every call, so a view created after installation is found; until then
    // the position is 0.
    return g_PlayerView ? g_PlayerView->ViewX() : 0;
}

int32_t PlayerViewY()
{
    return g_PlayerView ? g_PlayerView->ViewY() : 0;
}

void SetPlayerView(int32_t x, int32_t y)
{
    if (g_PlayerView)
        g_PlayerView->SetView(x, y);
}

void ShowLoadingText(const char* text)
{
    // With no loading screen open the text is dropped.
    if (IsLoadingScreenOpen())
        LoadingStep(text);
}

} // namespace

void InstallAgentManagerHooks()
{
    g_StoryExporters.npcSymbols = ExportNpcSymbolsTo;
    g_StoryExporters.npcClassSymbols = ExportClassSymbolsTo;
    // Brings the hero start along; a separate call to it merely stores the same address again.
    InstallHeroStart();
}

void InstallHeroStart()
{
    g_StartThroughHero = StartThroughHero;
}

void InstallAgentGroups()
{
    // `AddAgent` names the group number first and the behaviour kind second.
    TAgentManagerHooks hooks = g_AgentManagerHooks;
    // The table was copied whole and goes back whole, so entries set earlier by other installers
    // survive.
    hooks.joinGroup = JoinAgentGroup;
    hooks.leaveGroup = LeaveAgentGroup;
    hooks.rejoinGroups = RejoinAgentGroups;
    g_AgentManagerHooks = hooks;
    TAgentSeams seams = g_AgentSeams;
    // Same copy and write back as for the manager's hooks: just this one seam changes.
    seams.groupBehaviours = ProcessGroupBehavior;
    g_AgentSeams = seams;
}

void InstallAgentShellHooks()
{
    g_PlayerViewHooks.viewX = PlayerViewX;
    g_PlayerViewHooks.viewY = PlayerViewY;
    g_PlayerViewHooks.setView = SetPlayerView;
    g_LoadingScreenHooks.showText = ShowLoadingText;
}

void InstallBehaviourFactory()
{
    g_BehaviourHooks.make = MakeBehaviour;
    g_BehaviourHooks.pushWalkTo = PushWalkToBehaviour;
    g_BehaviourHooks.restoreParked = RestoreParkedBehaviour;
}

void InstallPickAgents()
{
    g_SorterWorld.agent = ReadPickAgent;
}

void InstallAgentItemSeams()
{
    g_ObjectSeams.agentItemValues = AgentItemValues;
    g_ObjectSeams.recomputePartyEquipment = RecomputeAgentsPartyEquipment;
}

void InstallClothingHooks()
{
    g_InventorySeams.refreshClothing = &RefreshAgentClothing;
    SetClothingCombinerLookup(&KeyImageOfAgent);
}

void InstallGridWalker()
{
    SetGridWalkerFactory(MakeGridWalker);
}

void InstallPickHostility()
{
    // Shares its table with the pick's agent reader but writes a different field, so the two
    // installers may run in either order.
    g_SorterWorld.isHostile = AlignmentsHostile;
}
