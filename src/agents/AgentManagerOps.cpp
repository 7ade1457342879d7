// The agent manager's operations over groups of agents: summons and regions
// killed, effects in a radius, hostile and colliding agents, hostility,
// drawing and sight, and the symbols of the story compiler.
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/EggManager.h"
#include "agents/Visualizer.h"
#include "core/StoryExport.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/CubeManager.h"

#include <algorithm>
#include <string>

// The code below tests a hook before calling it, so a hook left unset just skips that step.
TAgentManagerHooks g_AgentManagerHooks;

namespace {


bool Hostile(int32_t a, int32_t b)
{
    return AlignmentsHostile(a, b);
}

// A promoted agent of the slot list with its visualizer, or null.
CNpc* VisualAgent(const CAgentManager& manager, int32_t index)
{
    // The cast also gives null for a null pointer, so a free index and an agent that is not a CNpc
    // are both turned away before m_visualizer is read.
    auto* npc = dynamic_cast<CNpc*>(manager.GetAgent(index));
    return npc && npc->m_visualizer ? npc : nullptr;
}

// The agent's visual with a live cube, null without.
const CVisualizer* CubedVisual(const CNpc& agent)
{
    const CVisualizer* visual = agent.m_visualizer.get();
    // Tests the manager and both ends of the live range, so a caller that gets a visual may use
    // its cube index without testing either again.
    return visual && g_CubeManager && visual->cube >= 0 && visual->cube < g_CubeManager->LiveCount() ? visual
                                                                                                     : nullptr;
}

// The image's cube placed at (x, y, z) for the test and put back after.
bool AgentOverlapsImage(const CNpc& agent, int32_t image, int32_t x, int32_t y, int32_t z)
{
    const CVisualizer* visual = CubedVisual(agent);
    // CubedVisual comes first because it also proves that g_CubeManager is there. The agent's own
    // cube is refused, since it would overlap itself.
    if (!visual || image < 0 || image >= g_CubeManager->LiveCount() || image == visual->cube)
        return false;
    // CubeOverlaps takes an index and so reads the live table, which is why the cube is really
    // moved there. A return placed between here and the restore would leave the image displaced.
    TLiveCube& moved = g_CubeManager->Cube(image);
    const TLiveCube saved = moved;
    moved.x = x;
    moved.y = y;
    moved.z = z;
    const bool overlaps = visual->CubeOverlaps(image);
    moved = saved;
    return overlaps;
}

// One line of a symbol export: the symbol form or the localisation form.
void WriteSymbol(FILE* file, const char* prefix, int32_t group, int32_t index, const std::string& name,
                 bool translated)
{
    // MakeIdentifier rewrites the characters in place, so it gets a copy and the agent's or
    // class's own name stays unchanged.
    std::string identifier = name;
    MakeIdentifier(identifier.data());
    // With prefix NPC_, group 4, index 12 and the identifier Guard, the symbol form reads object
    // {NPC_Guard,4,(4,12,0,0)}. The localisation form takes no prefix.
    if (translated)
        WriteLocalizationLine(file, index, identifier.c_str(), group);
    else
        std::fprintf(file, "object {%s%s,%d,(%d,%d,0,0)}\n", prefix, identifier.c_str(), group, group, index);
}

} // namespace



// Changes one direction only. A mutual relation takes a second call with the ids swapped, as in
// DeclareHostility.
void SetAlignmentRelationById(int32_t from, int32_t to, int32_t value)
{
    if (!g_AlignmentManager)
        return;
    g_AlignmentManager->SetRelation(g_AlignmentManager->FindAlignmentById(from),
                                    g_AlignmentManager->FindAlignmentById(to), value);
}

int32_t PartyCurrentAgent()
{
    return g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
}

// Agent 0 joins the party as the game starts and becomes its current member.
void JoinAgentZero()
{
    // The static object lives until the program ends, so the global pointer to it stays valid. A
    // party manager that is already in place is kept.
    static CPartyManager party;
    if (!g_PartyManager)
        g_PartyManager = &party;
    // Tested only now, so the party manager is set up even when there is no agent 0 to join it.
    if (!g_AgentManager || !g_AgentManager->GetAgent(0))
        return;
    g_AgentManager->AddToParty(0);
    g_PartyManager->SelectMember(0, 0);
}

void ExportNpcSymbolsTo(FILE* file, int localise)
{
    if (g_AgentManager)
        g_AgentManager->ExportNpcSymbols(file, localise != 0);
}

void ExportClassSymbolsTo(FILE* file, int localise)
{
    if (g_AgentManager)
        g_AgentManager->ExportClassSymbols(file, localise != 0);
}

// ---- harm

void CAgentManager::KillSummonedBy(int32_t index)
{
    // The scan starts behind the agents of the list, so those are spared: with 40 of them the
    // first candidate is index 40.
    for (int32_t i = std::max(ListAgentCount, 0); i < m_agentCount; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (agent && agent->ClassValues.SummonedBy == index)
            AgentDie(*agent, 0);
    }
}

namespace {

// Whether the point lies in the story region on the current map.
bool StoryRegionContains(int32_t region, int32_t x, int32_t y)
{
    const CRegionSet* regions = g_RegionSets[kRegionStory];
    return regions && regions->Contains(region, x, y, g_MapManager.GetCurrentMap()) != 0;
}

} // namespace

void CAgentManager::KillAgentsInRegion(int32_t region)
{
    const int32_t member = CurrentPartyMember();
    for (int32_t i = std::max(ListAgentCount, 0); i < m_agentCount; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || (agent->StateFlags & (SF_PartyMember | SF_Dying | SF_Dead)))
            continue;
        // Summons of the current member are spared. Without a member the comparison must not run,
        // or it would spare the agents whose SummonedBy is -1.
        if (member != -1 && agent->ClassValues.SummonedBy == member)
            continue;
        if (!StoryRegionContains(region, agent->TrueX(), agent->TrueY()))
            continue;
        // The hit points go to 0 before the death is handled, so AgentDie meets an agent that has
        // none left.
        if (agent->m_statistics)
            agent->m_statistics->Hp = 0;
        AgentDie(*agent, 0);
    }
    // The region's eggs stay quiet from now on.
    if (g_EggManager)
        g_EggManager->DeactivateEggsInRegion(region);
}

int32_t CAgentManager::HitAgentsInRadius(int32_t source, int32_t x, int32_t y, int32_t radius, int32_t amount,
                                         int32_t kinds, int32_t showEffects, int32_t ignoreInvisibility)
{
    int32_t hit = 0;
    // The hit may change the slot list's agents, never the list itself.
    const std::vector<int32_t> slots = m_slots;
    for (int32_t index : slots) {
        CAgent* agent = GetAgent(index);
        // A negative radius counts as 0. Converted directly, -5 would become 4294967291 and take
        // in the whole slot list. An agent exactly at the radius is hit.
        if (!agent || OctagonalDistance(agent->TrueX() - x, agent->TrueY() - y) > uint32_t(std::max(radius, 0)))
            continue;
        // The source is looked up again for each hit, so a hit that replaces or removes the
        // source's object leaves no stale pointer behind.
        AgentHitByEffect(*agent, GetAgent(source), amount, kinds, showEffects, ignoreInvisibility);
        ++hit;
    }
    return hit;
}

// ---- lookups over the drawn agents

int32_t CAgentManager::FindHostileHit(int32_t x, int32_t y, int32_t w, int32_t h, int32_t z, int32_t alignment) const
{
    for (int32_t index : m_slots) {
        CNpc* agent = VisualAgent(*this, index);
        // Only SF_Dead rules an agent out here, so one that is still dying can stop the step.
        if (!agent || (agent->StateFlags & SF_Dead) || !Hostile(agent->m_alignment, alignment))
            continue;
        // The width and height are offsets and may be negative: x 100 with w -30 ends at 70. The
        // first hit in slot order is returned, which need not be the nearest.
        if (agent->m_visualizer->SegmentHitsCube(x, y, x + w, y + h, z))
            return index;
    }
    return -1;
}

int32_t CAgentManager::FindCollidingAgent(int32_t image, int32_t x, int32_t y, int32_t z, bool strict) const
{
    // The strict mask has one more bit, 0x40, so a strict search passes over agents that a plain
    // one can still return.
    const uint32_t mask = strict ? 0x340 : 0x300;
    const int32_t owner = ImageOwner(image);
    for (int32_t index : m_slots) {
        CNpc* agent = VisualAgent(*this, index);
        if (!agent || index == owner || (agent->StateFlags & mask) || (agent->ExtraFlags & XF_Invisible))
            continue;
        // Comes after the flag tests because it moves the image's cube and puts it back for each
        // agent tried.
        if (AgentOverlapsImage(*agent, image, x, y, z))
            return index;
    }
    return -1;
}

int32_t CAgentManager::ImageOwner(int32_t image) const
{
    // Without this test an image of -1 would match the first visual whose own cube is -1.
    if (image < 0)
        return -1;
    for (int32_t index : m_slots) {
        const CNpc* npc = VisualAgent(*this, index);
        if (npc && npc->m_visualizer->cube == image)
            return index;
    }
    return -1;
}

int32_t CAgentManager::CountHostilesNearHero(int32_t* count, int32_t* strength) const
{
    int32_t found = 0, sum = 0;
    const CAgent* member = GetAgent(CurrentPartyMember());
    // Without a current member the loop does not run and both results are 0.
    for (int32_t i = std::max(ListAgentCount, 0); member && i < m_agentCount; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || agent == member || (agent->StateFlags & (SF_Dying | SF_Dead)))
            continue;
        if (!Hostile(agent->m_alignment, member->m_alignment))
            continue;
        if (OctagonalDistance(agent->TrueX() - member->TrueX(), agent->TrueY() - member->TrueY()) > 800)
            continue;
        ++found;
        // An agent without statistics is counted but adds no strength: levels 3 and 5 plus one
        // such agent give a count of 3 and a strength of 8.
        if (agent->m_statistics)
            sum += agent->m_statistics->BaseLevel;
    }
    if (count)
        *count = found;
    if (strength)
        *strength = sum;
    return found;
}

// ---- hostility

void CAgentManager::DeclareHostility(int32_t attacker, int32_t victim)
{
    const CAgent* from = GetAgent(attacker);
    const CAgent* to = GetAgent(victim);
    if (!from || !to || (to->StateFlags & SF_Peaceful))
        return;
    // Leaving here when the two are already hostile means the events below are raised only when
    // the relation changes.
    if (Hostile(from->m_alignment, to->m_alignment))
        return;
    // One alignment cannot be set against itself, so the hook is told instead. It takes the victim
    // first, the reverse of this method's order.
    if (from->m_alignment == to->m_alignment) {
        if (g_AgentManagerHooks.relationChanged)
            g_AgentManagerHooks.relationChanged(victim, attacker);
        return;
    }
    SetAlignmentRelationById(from->m_alignment, to->m_alignment, 0);
    SetAlignmentRelationById(to->m_alignment, from->m_alignment, 0);
    // A victim that came from no egg is reported by index, once in each direction. A victim from
    // an egg is reported with its class, if the hook accepts that class and the attacker did not
    // summon it.
    if (to->SourceEgg == -1) {
        RaiseNpcEvent29(attacker, victim);
        RaiseNpcEvent29(victim, attacker);
    } else if (to->GetClass() && g_AgentManagerHooks.reportsAttacks && g_AgentManagerHooks.reportsAttacks(*to->GetClass()) &&
               to->ClassValues.SummonedBy != attacker) {
        RaiseGameEvent15(victim, to->GetClass()->classIndex);
    }
}

// ---- drawing and sight

void CAgentManager::RefreshSight()
{
    for (int32_t index : m_slots)
        if (CNpc* agent = VisualAgent(*this, index); agent && agent->m_sight)
            agent->m_sight->Update();
}

void CAgentManager::DrawAgents(int32_t viewX, int32_t viewY)
{
    for (int32_t index : m_slots)
        if (CNpc* agent = VisualAgent(*this, index))
            agent->m_visualizer->Render(viewX, viewY);
}

void CAgentManager::RefreshAnimations(int32_t, int32_t)
{
    for (int32_t index : m_slots)
        if (CNpc* agent = VisualAgent(*this, index))
            agent->m_visualizer->GetCurrentAnimation();
}

// ---- symbols

void CAgentManager::ExportNpcSymbols(FILE* file, bool translated) const
{
    // The smaller of the two counts keeps the loop inside the table. A free index is passed over
    // and the later agents keep their own numbers.
    for (int32_t i = 0; i < std::min(ListAgentCount, m_agentCount); ++i)
        if (const CAgent* agent = m_agents[size_t(i)].get())
            WriteSymbol(file, "NPC_", 4, i, agent->m_name, translated);
}

void CAgentManager::ExportClassSymbols(FILE* file, bool translated) const
{
    for (int32_t i = 0; i < ClassCount(); ++i)
        WriteSymbol(file, "NPC_CLASS_", 9, i, m_classes[size_t(i)]->name, translated);
}
