/*
 * Owns the table of agents, the classes and the symbols, and decides each tick which agents exist
 * in promoted form. Agents are named by table index; a removed agent leaves a free slot that a
 * later one takes over. ProcessAgents updates each agent, promotes or demotes it by its distance
 * from the view, refreshes the visuals and then runs sight in a second pass. Promotion and
 * demotion replace the object in its slot, so a CAgent pointer must be fetched again afterwards.
 * RespawnFromEggs later removes base agents from ListAgentCount upwards, handing living ones with
 * an egg back to it first.
 */
#include "agents/AgentManager.h"

#include "agents/AgentKeyImage.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "agents/MonsterStatistics.h"
#include "core/Config.h"
#include "core/Profiler.h"
#include "graphics/SpriteSorter.h"
#include "objects/ItemLinkManager.h"
#include "world/ObjectSeams.h"
#include "rules/Statistics.h"
#include "core/SpellRequest.h"
#include "agents/AgentVisualSteps.h"
#include "agents/EggLoading.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

CAgentManager* g_AgentManager = nullptr;

CAgent* AgentAt(int32_t index)
{
    return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
}

namespace {

constexpr int32_t kTableGrowth = 64;
constexpr const char* kClothedKeyImage = "static\\heroes\\warm";
constexpr int32_t kCellMarkWidth = 32768;
constexpr int32_t kCellMarkHeight = 65536;
// Profiler slots of the agent pass and of one agent's update.
constexpr int kProfileProcess = 40;
constexpr int kProfileAgent = 41;

// A promoted agent with its visualizer.
bool ShownPromoted(const CAgent& agent)
{
    if (!agent.IsPromoted())
        return false;
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    return npc && npc->m_visualizer;
}

// Joins both parts in lower case, so "Class" and "Orc" give "class:orc" and lookups ignore case.
// The cast to unsigned char is needed because tolower is undefined for negative char values.
std::string SymbolKey(const char* category, const char* name)
{
    std::string key = std::string(category) + ":" + name;
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

CAgentManager::CAgentManager()
{
    ResetDifficultyValues();
}

CAgentManager::~CAgentManager() = default;

// ---- table

int32_t CAgentManager::AddAgent(std::unique_ptr<CAgent> agent)
{
    // m_firstFree is the lowest free slot below m_agentCount, or -1. With slots 1 and 3 free, the
    // new agent takes 1 and the scan below moves m_firstFree to 3. m_agentCount is the end of the
    // used range, not the number of agents.
    int32_t slot = m_firstFree;
    if (slot < 0) {
        slot = m_agentCount;
        // Both vectors must keep the same size, and new entries start out free. Growing moves the
        // owning pointers, not the agents, so CAgent pointers stay valid.
        if (slot >= int32_t(m_agents.size())) {
            m_agents.resize(m_agents.size() + kTableGrowth);
            m_free.resize(m_agents.size(), 1);
        }
        ++m_agentCount;
    }
    agent->Index = uint16_t(slot);
    m_agents[size_t(slot)] = std::move(agent);
    m_free[size_t(slot)] = 0;
    // The next free entry above, if any is left below the end.
    m_firstFree = -1;
    for (int32_t i = slot + 1; i < m_agentCount; ++i)
        if (m_free[size_t(i)]) {
            m_firstFree = i;
            break;
        }
    return slot;
}

int32_t CAgentManager::AddAgent(const char* name, int32_t classIndex, const char* clothing, int32_t groupKind,
                                int32_t groupParam)
{
    auto owned = std::make_unique<CAgent>();
    CAgent& agent = *owned;
    if (name)
        agent.m_name = name;
    CAgentClass* agentClass = GetClass(classIndex);
    agent.SetClass(agentClass);
    // Moves the ownership while the object stays in place, so `agent` can still be used. The slot
    // has to exist before the statistics, whose Backreference stores it.
    const int32_t slot = AddAgent(std::move(owned));
    if (agentClass) {
        const CStatistics* model = agentClass->statistics.get();
        const auto* monsterModel = dynamic_cast<const CMonsterStatistics*>(model);
        const auto* characterModel = dynamic_cast<const CCharacterStatistics*>(model);
        // The agent's own isMonster decides the kind of statistics, not the class model. A monster
        // copies a monster model or starts from defaults; any other agent copies a character
        // model, converts a monster one, or starts from defaults. Copies keep later changes out of
        // the class.
        if (agent.ClassValues.isMonster) {
            agent.m_statistics = monsterModel ? std::make_unique<CMonsterStatistics>(*monsterModel)
                                              : std::make_unique<CMonsterStatistics>();
        } else if (characterModel) {
            agent.m_statistics = std::make_unique<CCharacterStatistics>(*characterModel);
        } else if (monsterModel) {
            agent.m_statistics = CMonsterStatistics(*monsterModel).ToCharacterStatistics();
        } else {
            agent.m_statistics = std::make_unique<CCharacterStatistics>();
        }
        agent.m_statistics->Backreference = slot;
        agent.Walkspeed = ClampedWalkspeed(agentClass->walkSpeed);
        ApplyClassFlags(agent, *agentClass);
        agent.m_alignment = agentClass->alignment;
        if (agentClass->HasMagic()) {
            agent.m_magic = std::make_unique<CAgentMagic>();
            agent.m_magic->agent = &agent;
        }
    } else {
        agent.m_statistics = std::make_unique<CMonsterStatistics>();
        agent.m_statistics->Backreference = slot;
    }
    // Key image and group (the clothing name itself selects nothing more).
    agent.Group = agent.GroupIndex = -1;
    const TAgentManagerHooks& hooks = g_AgentManagerHooks;
    if (clothing)
        SetAgentKeyImage(agent, kClothedKeyImage, false);
    // Joining needs a kind other than -1, a parameter of at least 0 and an installed hook;
    // otherwise the agent keeps the -1 set above.
    if (groupKind != -1 && groupParam >= 0 && hooks.joinGroup)
        hooks.joinGroup(agent, groupKind, groupParam);
    agent.m_labels.clear();
    agent.LabelCount = 0;
    // Comes last because it needs the statistics created above.
    if (agent.ClassValues.isMonster)
        agent.ComputeMonsterStatistics();
    return slot;
}

void CAgentManager::RemoveAgent(int32_t index)
{
    CAgent* agent = GetAgent(index);
    if (!agent)
        return;
    // The reserved cell is kept as a pixel point (movement's `UpdateReservedCell`).
    const int32_t x = agent->OldCellX;
    const int32_t y = agent->OldCellY;
    // Clears the mark only for a point inside the mark area, x from 0 to 32767 and y from 0 to
    // 65535. This and leaving the group must come before the reset, which destroys the agent.
    if (x >= 0 && x < kCellMarkWidth && y >= 0 && y < kCellMarkHeight)
        ClearReservedCellMark(x, y);
    if (agent->Group != -1 && g_AgentManagerHooks.leaveGroup)
        g_AgentManagerHooks.leaveGroup(*agent);
    m_agents[size_t(index)].reset();
    m_free[size_t(index)] = 1;
    // Keeps m_firstFree the lowest: with 7 free, removing 3 makes it 3, and removing 9 after that
    // leaves it. m_agentCount does not shrink, so loops over the table have to skip null entries.
    if (m_firstFree < 0 || index < m_firstFree)
        m_firstFree = index;
}

// Counts the occupied slots, which can be fewer than m_agentCount after removals.
int32_t CAgentManager::CountAgents() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_agentCount; ++i)
        count += m_agents[size_t(i)] != nullptr;
    return count;
}

// Ignores case and returns the lowest index when several agents share a name, or -1 for none.
int32_t CAgentManager::FindAgentByName(const char* name) const
{
    for (int32_t i = 0; i < m_agentCount; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (agent && strcasecmp(agent->m_name.c_str(), name) == 0)
            return i;
    }
    return -1;
}

int32_t CAgentManager::FindInventoryOwner(int32_t list, int32_t inventoryId) const
{
    for (int32_t i = 0; i < m_agentCount; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (agent && agent->InventoryList == list && agent->Inventory == inventoryId)
            return i;
    }
    return -1;
}

// ---- classes and symbols

int32_t CAgentManager::AddClass(std::unique_ptr<CAgentClass> agentClass)
{
    // Taken before the push, so the number equals the position: the third class gets 2.
    agentClass->classIndex = int32_t(m_classes.size());
    m_classes.push_back(std::move(agentClass));
    return int32_t(m_classes.size() - 1);
}

// An index out of range gives null, which lets AddAgent create an agent without a class from -1.
CAgentClass* CAgentManager::GetClass(int32_t index) const
{
    return index >= 0 && index < ClassCount() ? m_classes[size_t(index)].get() : nullptr;
}

int32_t CAgentManager::FindClass(const char* name) const
{
    for (size_t i = 0; i < m_classes.size(); ++i)
        if (strcasecmp(m_classes[i]->name.c_str(), name) == 0)
            return int32_t(i);
    return -1;
}

// A second value under the same category and name, whatever the case, replaces the first.
void CAgentManager::AddSymbol(const char* category, const char* name, int16_t value)
{
    m_symbols[SymbolKey(category, name)] = value;
}

// On a miss `value` is left as it was, so a caller can set a default beforehand.
bool CAgentManager::FindSymbol(const char* category, const char* name, int16_t* value) const
{
    const auto found = m_symbols.find(SymbolKey(category, name));
    if (found == m_symbols.end())
        return false;
    *value = found->second;
    return true;
}

// ---- promotion

void CAgentManager::Replace(int32_t index, std::unique_ptr<CAgent> agent)
{
    std::unique_ptr<CAgent>& entry = m_agents[size_t(index)];
    // The statistics have to move before the assignment below destroys the old agent. The new form
    // keeps the very same statistics object, while other pointers to the old agent become invalid.
    agent->m_statistics = std::move(entry->m_statistics);
    entry = std::move(agent);
}

void CAgentManager::PromoteAgentAt(int32_t index)
{
    CAgent* agent = GetAgent(index);
    if (!agent || agent->IsPromoted())
        return;
    Replace(index, PromoteAgent(*agent));
}

void CAgentManager::DemoteAgentAt(int32_t index)
{
    CAgent* agent = GetAgent(index);
    // Most agents far from the view are base agents already.
    if (!agent || !agent->IsPromoted())
        return;
    auto* npc = dynamic_cast<CNpc*>(agent);
    if (!npc)
        return;
    // On the current map an agent with a path or a running action stays promoted until a later
    // tick finds it idle. On another map it is demoted at once.
    if (npc->CurrentMap == CurrentMap() && (!npc->m_path.empty() || npc->m_actionSequence))
        return;
    // A death in progress is settled as dead here, so the base agent is not left in the dying
    // state.
    if (npc->StateFlags & SF_Dying)
        npc->StateFlags = (npc->StateFlags & ~uint32_t(SF_Dying)) | SF_Dead;
    Replace(index, DemoteAgent(*npc));
}

// ---- per tick

bool CAgentManager::InvolvedInSpell(int32_t index) const
{
    return g_SpellEngineHooks.isNpcInvolved(index);
}

// Lists the promoted, living agents whose fight targets the current party member, nearest first.
// Without such a member the list stays empty.
void CAgentManager::RebuildAttackers()
{
    m_attackers.clear();
    const int32_t member = CurrentPartyMember();
    const CAgent* hero = GetAgent(member);
    if (!hero)
        return;
    for (int32_t i = 0; i < m_agentCount; ++i) {
        const CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || i == member || !agent->IsPromoted() || (agent->StateFlags & (SF_Dying | SF_Dead)))
            continue;
        if (agent->m_fight && agent->m_fight->target == member)
            m_attackers.push_back(i);
    }
    const auto distance = [&](int32_t i) {
        const CAgent* a = m_agents[size_t(i)].get();
        return OctagonalDistance(a->TrueX() - hero->TrueX(), a->TrueY() - hero->TrueY());
    };
    // Stable, so attackers at equal distance keep the index order in which they were collected.
    std::stable_sort(m_attackers.begin(), m_attackers.end(),
                     [&](int32_t a, int32_t b) { return distance(a) < distance(b); });
}

void CAgentManager::ProcessAgents(int32_t centreX, int32_t centreY, int32_t originX, int32_t originY)
{
    if (g_Profiler)
        g_Profiler->BeginSample(kProfileProcess);
    const TAgentSeams& seams = g_AgentSeams;
    RebuildAttackers();
    if (seams.groupBehaviours)
        seams.groupBehaviours();
    m_slots.clear();
    const int32_t map = CurrentMap();
    for (int32_t i = 0; i < m_agentCount; ++i) {
        if (!m_agents[size_t(i)])
            continue;
        if (g_Profiler)
            g_Profiler->BeginSample(kProfileAgent);
        m_agents[size_t(i)]->Update();
        CAgent* agent = m_agents[size_t(i)].get();
        bool marked = false;
        const bool offMap = agent->CurrentMap != map;
        if ((agent->ExtraFlags & XF_AlwaysActive) && !offMap) {
            PromoteAgentAt(i);
            marked = true;
        } else {
            const int32_t d = int32_t(OctagonalDistance(agent->X - centreX, agent->Y - centreY));
            // Between the two radii nothing changes, which stops an agent near the edge from
            // switching each tick. With radii of 1000 and 1500, a distance of 900 promotes, 1200
            // leaves either form as it is, and 1600 goes on to the branches below.
            if (!offMap && d <= DemoteRadius) {
                if (d < PromoteRadius) {
                    PromoteAgentAt(i);
                    marked = true;
                }
            } else if ((agent->StateFlags & SF_PartyMember) || (agent->ExtraFlags & XF_ScriptFrame)) {
                // Party members and agents with XF_ScriptFrame stay promoted even far away or on
                // another map.
                PromoteAgentAt(i);
                marked = true;
            } else {
                DemoteAgentAt(i);
                // DemoteAgentAt may decline, for instance while a path remains, so the agent is
                // asked what it is now.
                marked = m_agents[size_t(i)]->IsPromoted();
            }
        }
        // Promotion or demotion may have replaced the object, so the earlier pointer cannot be
        // used. The test below also picks up shown agents between the radii, which were not
        // marked.
        agent = m_agents[size_t(i)].get();
        if (marked || ShownPromoted(*agent)) {
            m_slots.push_back(i);
            UpdateAgentVisual(*agent, originX, originY);
        }
        if (g_Profiler)
            g_Profiler->EndSample(kProfileAgent);
    }
    // Sight runs in a pass of its own, so each agent looks at the others after they have all been
    // updated for this tick.
    for (int32_t i : m_slots) {
        CAgent* agent = GetAgent(i);
        if (agent && agent->m_sight)
            agent->m_sight->Update();
    }
    if (g_Profiler)
        g_Profiler->EndSample(kProfileProcess);
}

// True lets RespawnFromEggs remove the agent. The index must hold an agent, since it is read
// without a test. The order of the checks matters: involvement in a spell and the state of the
// group come before anything that can answer true.
bool CAgentManager::MayRespawn(int32_t index) const
{
    const CAgent* agent = m_agents[size_t(index)].get();
    if (InvolvedInSpell(index))
        return false;
    // A group stays while one of its egg agents is near the view or busy.
    if (agent->Group != -1)
        for (int32_t i = ListAgentCount; i < m_agentCount; ++i) {
            const CAgent* other = m_agents[size_t(i)].get();
            if (other && other->Group == agent->Group && other->SourceEgg != -1 &&
                (other->IsPromoted() || InvolvedInSpell(i)))
                return false;
        }
    const bool dead = agent->StateFlags & SF_Dead;
    const bool offMap = agent->CurrentMap != CurrentMap();
    if (agent->SourceEgg != -1 && !dead)
        return true;
    if (dead && (agent->ClassValues.SummonedBy != -1 || offMap))
        return true;
    // Reached only by agents that are not both dead and summoned, so a living one summoned by the
    // current member, and without an egg, is kept.
    if (agent->ClassValues.SummonedBy != -1 && agent->ClassValues.SummonedBy == CurrentPartyMember())
        return false;
    if ((agent->ExtraFlags & XF_AlwaysActive) && offMap)
        return false;
    return true;
}

void CAgentManager::RespawnFromEggs()
{
    if (!RespawnEnabled || (g_Config && g_Config->eggEditing))
        return;
    // Agents below ListAgentCount are left alone, and a negative count is treated as 0.
    for (int32_t i = std::max(ListAgentCount, 0); i < m_agentCount; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || agent->IsPromoted() || !MayRespawn(i))
            continue;
        // A dead agent is removed without going back to its egg. The return must come before
        // RemoveAgent, which destroys the agent.
        if (agent->SourceEgg != -1 && !(agent->StateFlags & SF_Dead))
            ReturnAgentToEgg(*agent);
        RemoveAgent(i);
    }
}

// ---- the party's equipment and the seams of other subsystems

void CAgentManager::RecomputePartyEquipment()
{
    for (int32_t i = 0; i < m_agentCount; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (!agent || !(agent->StateFlags & SF_PartyMember))
            continue;
        for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
            ObjectSemantics& item = agent->m_worn[slot];
            // An empty slot, with mask 0, clears the pointer. All slots are filled in before
            // RecomputeStatistics runs, so it does not work from a mix of old and new items.
            agent->m_equipment[slot] = item.mask ? g_ItemLinkManager.GetStatistic(item, false) : nullptr;
        }
        agent->RecomputeStatistics();
    }
}

// On false `out` is not written, so the caller must check the result before using it.
bool ReadPickAgent(int32_t index, TPickAgent* out)
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        return false;
    *out = {agent->m_alignment, agent->StateFlags, agent->ExtraFlags};
    return true;
}

bool AgentItemValues(int32_t index, int32_t values[6])
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent || !agent->m_statistics)
        return false;
    const auto* c = dynamic_cast<const CCharacterStatistics*>(agent->m_statistics.get());
    const int32_t level = agent->m_statistics->Level;
    // An agent without character statistics gives zeros and its level: a monster of level 12
    // yields 0, 0, 0, 0, 0, 12. `values` must have room for six.
    const int32_t taken[6] = {c ? c->Strength : 0, c ? c->Dexterity : 0,  c ? c->Intelligence : 0,
                              c ? c->Stamina : 0,  c ? c->MaxStamina : 0, level};
    for (int i = 0; i < 6; ++i)
        values[i] = taken[i];
    return true;
}

void RecomputeAgentsPartyEquipment()
{
    if (g_AgentManager)
        g_AgentManager->RecomputePartyEquipment();
}

void GivePartyWornSkillBonuses()
{
    if (!g_AgentManager)
        return;
    // The loop does not test SF_PartyMember; GiveWornSkillBonuses is called on each agent the
    // table returns.
    for (int32_t i = 0; i < g_AgentManager->Count(); ++i)
        if (CAgent* agent = g_AgentManager->GetAgent(i))
            agent->GiveWornSkillBonuses();
}
