/*
 * Each pulse sends demoted agents back to their eggs, hatches around the given centre, then
 * compares the current member's monster region with the remembered one. Generation comes after the
 * hatching, so eggs it adds are not seen by the same pulse's BuryEggs. The remembered region and
 * the replaceable lookup are file-wide state that lasts between pulses.
 */
#include "agents/EggPulse.h"

#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Config.h"
#include "world/RegionSet.h"

namespace {

// Monster regions are never generated during play under this setting.
constexpr int32_t kEggPulseNoGeneration = 5;

int32_t g_lastMonsterRegion = -1;
TMonsterRegionAt g_monsterRegionAt = nullptr;

int32_t MonsterRegionOfSet(int32_t x, int32_t y, int32_t map)
{
    const CRegionSet* regions = g_RegionSets[kRegionMonster];
    return regions ? regions->FindRegionAt(x, y, map, 0) : -1;
}

void GenerateOnArrival(const CAgent& member)
{
    // Leaves before the region is remembered, so once the setting changes, the next pulse still
    // counts the region stood in as an arrival.
    if (g_Config && g_Config->monsterGenerationLevel == kEggPulseNoGeneration)
        return;
    if (!g_EggManager)
        return;
    const int32_t region = (g_monsterRegionAt ? g_monsterRegionAt : MonsterRegionOfSet)(member.X, member.Y,
                                                                                      member.CurrentMap);
    if (region == g_lastMonsterRegion)
        return;
    // No region (-1) is remembered too, so walking 4, -1, 4 generates region 4 twice.
    g_lastMonsterRegion = region;
    if (region >= 0)
        g_MonsterGenerator.GenerateForRegion(*g_EggManager, region, false);
}

} // namespace

void RespawnAgentsFromEggs()
{
    if (g_AgentManager)
        g_AgentManager->RespawnFromEggs();
}

void HatchEggsAround(int32_t centreX, int32_t centreY)
{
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

void RunEggPulse(int32_t centreX, int32_t centreY)
{
    RespawnAgentsFromEggs();
    HatchEggsAround(centreX, centreY);
}

int32_t LastEnteredMonsterRegion()
{
    return g_lastMonsterRegion;
}

// After this, standing still inside a region counts as a new arrival on the next pulse.
void ResetEggPulse()
{
    g_lastMonsterRegion = -1;
}
