#include "agents/EggPulse.h"

#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Config.h"
#include "graphics/VorskedBinding.h"
#include "shell/GamePulse.h"
#include "shell/NamedSteps.h"
#include "shell/PlayerView.h"
#include "world/RegionSet.h"

namespace {

// Monster regions are never generated during play under this setting.
constexpr int32_t kEggPulseNoGeneration = 5;

void (*g_eggPulseNext)() = nullptr;
int32_t g_lastMonsterRegion = -1;
TMonsterRegionAt g_monsterRegionAt = nullptr;

int32_t MonsterRegionOfSet(int32_t x, int32_t y, int32_t map)
{
    const CRegionSet* regions = g_RegionSets[kRegionMonster];
    return regions ? regions->FindRegionAt(x, y, map, 0) : -1;
}

void GenerateOnArrival(const CAgent& member)
{
    if (g_Config && g_Config->monsterGenerationLevel == kEggPulseNoGeneration)
        return;
    if (!g_EggManager)
        return;
    const int32_t region = (g_monsterRegionAt ? g_monsterRegionAt : MonsterRegionOfSet)(member.X, member.Y,
                                                                                      member.CurrentMap);
    if (region == g_lastMonsterRegion)
        return;
    g_lastMonsterRegion = region;
    if (region >= 0)
        g_MonsterGenerator.GenerateForRegion(*g_EggManager, region, false);
}

void EggPulseStep()
{
    if (g_PlayerView)
        RunEggPulse(g_PlayerView->ViewX() + g_ScreenWidth / 2, g_PlayerView->ViewY() + g_ScreenHeight / 2);
    if (g_eggPulseNext)
        g_eggPulseNext();
}

} // namespace

void RunEggPulse(int32_t centreX, int32_t centreY)
{
    if (g_AgentManager)
        g_AgentManager->RespawnFromEggs();
    const int32_t memberIndex = CurrentPartyMember();
    const CAgent* member = g_AgentManager && memberIndex >= 0 ? g_AgentManager->GetAgent(memberIndex) : nullptr;
    if (!member)
        return;
    if (g_EggManager)
        g_EggManager->BuryEggs(centreX, centreY, kBuryRadius);
    GenerateOnArrival(*member);
}

TMonsterRegionAt SetMonsterRegionLookup(TMonsterRegionAt lookup)
{
    const TMonsterRegionAt old = g_monsterRegionAt;
    g_monsterRegionAt = lookup;
    return old;
}

int32_t LastEnteredMonsterRegion()
{
    return g_lastMonsterRegion;
}

void ResetEggPulse()
{
    g_lastMonsterRegion = -1;
}

void InstallEggPulseSteps()
{
    TPulseStep* flow = FindNamedStep(PulseTickSteps(), "Game flow");
    if (flow && flow->run != EggPulseStep) {
        g_eggPulseNext = flow->run;
        flow->run = EggPulseStep;
    }
}
