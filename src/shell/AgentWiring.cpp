#include "shell/AgentWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSave.h"
#include "agents/AgentSeams.h"
#include "agents/AgentShellHooks.h"
#include "agents/AgentVisualSteps.h"
#include "agents/AlignmentManager.h"
#include "agents/BehaviourHooks.h"
#include "agents/EggLoading.h"
#include "agents/HeroStart.h"
#include "behaviour/AgentGroup.h"
#include "behaviour/WalkToBehaviour.h"
#include "core/StoryExport.h"
#include "shell/LoadingScreen.h"
#include "shell/Mouse.h"
#include "shell/PlayerView.h"
#include "shell/ProgramEntry.h"
#include "world/CellManager.h"

namespace {

int32_t PlayerViewX()
{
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

bool TakeIntoMouse(int32_t parent, const ObjectSemantics& semantics, int32_t sourceList, int32_t sourceInventory,
                   int32_t amount, int32_t sourceX, int32_t sourceY, int32_t sourceExtra)
{
    if (!g_Mouse)
        return false;
    g_Mouse->SetObjectInMouse(parent, semantics, sourceList, sourceInventory, amount, sourceX, sourceY, sourceExtra);
    return true;
}

void ClearMouseObject()
{
    if (g_Mouse)
        g_Mouse->ClearObjectInMouse();
}

void ShowLoadingText(const char* text)
{
    if (IsLoadingScreenOpen())
        LoadingStep(text);
}

} // namespace

void InstallAlignmentSeams()
{
    TAgentSeams seams = AgentSeams();
    seams.findAlignment = AlignmentIdOfName;
    seams.alignmentName = AlignmentNameOfId;
    seams.isHostile = AlignmentsHostile;
    SetAgentSeams(seams);
}

void InstallAgentManagerHooks()
{
    TAgentManagerHooks hooks = AgentManagerHooks();
    hooks.setRelation = SetAlignmentRelationById;
    SetAgentManagerHooks(hooks);
    TAgentSeams seams = AgentSeams();
    if (!seams.currentPartyMember)
        seams.currentPartyMember = PartyCurrentAgent;
    SetAgentSeams(seams);
    StoryExporters().npcSymbols = ExportNpcSymbolsTo;
    StoryExporters().npcClassSymbols = ExportClassSymbolsTo;
    InstallHeroStart();
}

void InstallHeroStart()
{
    TAgentManagerHooks hooks = AgentManagerHooks();
    if (!hooks.createVisualizer)
        hooks.createVisualizer = [](CAgent& agent) { agent.CreateVisualizer(); };
    if (!hooks.setPosition)
        hooks.setPosition = [](CAgent& agent, int32_t x, int32_t y) {
            agent.SetPosition(CellU(x, y), CellV(y), agent.CurrentMap);
        };
    SetAgentManagerHooks(hooks);
    g_StartThroughHero = StartThroughHero;
}

void InstallEggSeams()
{
    TAgentSeams seams = AgentSeams();
    seams.returnToEgg = ReturnAgentToEgg;
    SetAgentSeams(seams);
}

void InstallAgentVisualHooks()
{
    TAgentSaveSeams saveSeams = SetAgentSaveSeams(TAgentSaveSeams{});
    saveSeams.agentsLoaded = GiveLoadedAgentsVisualizers;
    SetAgentSaveSeams(saveSeams);
    TAgentSeams seams = AgentSeams();
    seams.visualUpdate = UpdateAgentVisual;
    SetAgentSeams(seams);
    TAgentManagerHooks hooks = AgentManagerHooks();
    hooks.draw = DrawAgentVisual;
    SetAgentManagerHooks(hooks);
}

void InstallAgentGroups()
{
    // `AddAgent` names the group number first and the behaviour kind second.
    TAgentManagerHooks hooks = AgentManagerHooks();
    hooks.joinGroup = JoinAgentGroup;
    hooks.leaveGroup = LeaveAgentGroup;
    hooks.rejoinGroups = RejoinAgentGroups;
    SetAgentManagerHooks(hooks);
    TAgentSeams seams = AgentSeams();
    seams.groupBehaviours = ProcessGroupBehavior;
    SetAgentSeams(seams);
}

void InstallAgentShellHooks()
{
    g_PlayerViewHooks.viewX = PlayerViewX;
    g_PlayerViewHooks.viewY = PlayerViewY;
    g_PlayerViewHooks.setView = SetPlayerView;
    g_AgentMouseHooks.takeIntoMouse = TakeIntoMouse;
    g_AgentMouseHooks.clearMouseObject = ClearMouseObject;
    g_LoadingScreenHooks.showText = ShowLoadingText;
    g_BehaviourHooks.restoreParked = RestoreParkedBehaviour;
}
