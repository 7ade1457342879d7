#include "shell/AgentUseServices.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Config.h"
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/RestSequence.h"
#include "core/TimeOfDay.h"
#include "world/TrapManager.h"
#include "world/World.h"

#include <algorithm>

namespace {

constexpr int32_t kStomachSlots = 10;
constexpr int32_t kStomachLimit = 10;
constexpr int32_t kStaminaUnit = 300;

CAgent* AgentOf(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

CPartyMember* MemberOf(int32_t index)
{
    return dynamic_cast<CPartyMember*>(AgentOf(index));
}

CCharacterStatistics* CharacterOf(int32_t index)
{
    CAgent* agent = AgentOf(index);
    return agent && agent->m_statistics ? dynamic_cast<CCharacterStatistics*>(agent->m_statistics.get()) : nullptr;
}

int32_t Now()
{
    return g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0;
}

} // namespace

bool CAgentUseServices::AgentExists(int32_t agent)
{
    return AgentOf(agent) != nullptr;
}

int32_t CAgentUseServices::AgentFlags(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a ? int32_t(a->StateFlags) : 0;
}

bool CAgentUseServices::IsPromoted(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a && a->IsPromoted();
}

bool CAgentUseServices::HasVisualizer(int32_t agent)
{
    auto* npc = dynamic_cast<CNpc*>(AgentOf(agent));
    return npc && npc->m_visualizer;
}

bool CAgentUseServices::HasAgentMagic(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a && a->m_magic;
}

bool CAgentUseServices::AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z)
{
    CAgent* a = AgentOf(agent);
    if (!a)
        return false;
    *x = a->TrueX();
    *y = a->TrueY();
    *z = a->Height;
    return true;
}

int32_t CAgentUseServices::AgentInventory(int32_t agent)
{
    CAgent* a = AgentOf(agent);
    return a && a->InventoryType == 0 ? a->Inventory : -1;
}

int32_t CAgentUseServices::FindPartyMember(int32_t agent)
{
    // Until the party manager exists every member stands in slot 0.
    return AgentFlags(agent) & kAgentFlagPartyMember ? 0 : -1;
}

bool CAgentUseServices::GetPendingUse(int32_t agent, TPendingUse* pending)
{
    CAgent* a = AgentOf(agent);
    if (!a)
        return false;
    pending->mode = a->PendingUseKind;
    for (int n = 0; n < 3; ++n)
        pending->values[n] = a->PendingUse[n];
    return true;
}

void CAgentUseServices::ClearPendingUse(int32_t agent)
{
    if (CAgent* a = AgentOf(agent))
        a->PendingUseKind = 0;
}

int32_t CAgentUseServices::FindAgentClass(const char* name)
{
    return g_AgentManager ? g_AgentManager->FindClass(name) : -1;
}

void CAgentUseServices::HeroVoice(int32_t agent, int32_t event)
{
    said.push_back({agent, event, {}});
}

void CAgentUseServices::FloatText(int32_t agent, const char* text)
{
    said.push_back({agent, -1, text ? text : ""});
}

void CAgentUseServices::StartRest(int32_t hours)
{
    CRestSequence::Start(hours);
}

void CAgentUseServices::Monologue(const char* text)
{
    said.push_back({-1, -1, text ? text : ""});
}

void CAgentUseServices::RaiseStoryEvent(EObjectStoryEvent kind, int32_t a, int32_t b)
{
    storyEvents.push_back({kind, a, b});
}

bool CAgentUseServices::GetVitals(int32_t agent, TVitals* vitals)
{
    CCharacterStatistics* s = CharacterOf(agent);
    if (!s)
        return false;
    *vitals = TVitals{s->values.hitPoints, s->values.maxHitPoints, s->values.mana,
                      s->values.maxMana,   s->stamina,             s->maxStamina};
    return true;
}

void CAgentUseServices::SetVitals(int32_t agent, const TVitals& vitals)
{
    if (CCharacterStatistics* s = CharacterOf(agent)) {
        s->values.hitPoints = vitals.hitPoints;
        s->values.mana = vitals.mana;
        s->stamina = vitals.stamina;
    }
}

void CAgentUseServices::AddStaminaCounter(int32_t agent, int32_t delta)
{
    if (CPartyMember* member = MemberOf(agent))
        SetStaminaCounter(agent, member->StaminaCounter + delta);
}

void CAgentUseServices::SetStaminaCounter(int32_t agent, int32_t value)
{
    CPartyMember* member = MemberOf(agent);
    CCharacterStatistics* s = CharacterOf(agent);
    if (!member || !s)
        return;
    member->StaminaCounter = std::clamp(value, 0, kStaminaUnit * s->maxStamina);
    s->stamina = member->StaminaCounter / kStaminaUnit;
}

bool CAgentUseServices::Eat(int32_t agent, int32_t fullness, int32_t hours)
{
    auto& stomach = m_stomachs[agent];
    stomach.resize(kStomachSlots, {0, 0});
    const int32_t now = Now();
    int32_t sum = 0;
    int free = -1;
    for (int n = 0; n < kStomachSlots; ++n) {
        if (stomach[size_t(n)].second > now)
            sum += stomach[size_t(n)].first;
        else if (free < 0)
            free = n;
    }
    if (fullness + sum > kStomachLimit || free < 0)
        return false;
    stomach[size_t(free)] = {fullness, now + hours * TicksPerHour()};
    return true;
}

int32_t CAgentUseServices::TicksPerHour()
{
    return g_TimeOfDay && g_TimeOfDay->m_ticksPerHour > 0 ? g_TimeOfDay->m_ticksPerHour : 1;
}

int32_t CAgentUseServices::GameRate()
{
    return g_Config ? g_Config->gameRate : 24;
}

bool CAgentUseServices::ViewerAttributes(int32_t agent, TViewerAttributes* attributes)
{
    CCharacterStatistics* s = CharacterOf(agent);
    if (!s || !(AgentFlags(agent) & kAgentFlagPartyMember))
        return false;
    s->Recompute();
    *attributes = TViewerAttributes{s->strength, s->dexterity, s->intelligence, s->stamina};
    return true;
}

int32_t CAgentUseServices::LearntSkillLevel(int32_t id)
{
    const CSkill* skill = g_SkillSet ? g_SkillSet->GetSkill(id) : nullptr;
    return skill && skill->level > 0 ? skill->level : -1;
}

bool CAgentUseServices::SkillByCode(int32_t code, int32_t* id, const char** name)
{
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByCode(code) : nullptr;
    if (!skill)
        return false;
    *id = skill->id;
    *name = skill->name;
    return true;
}

void CAgentUseServices::ImproveSkill(int32_t id)
{
    if (g_SkillSet)
        g_SkillSet->ImproveSkillById(id);
}

void CAgentUseServices::PlayObjectSound(int32_t objectType, int32_t variant, int32_t x, int32_t y)
{
    if (g_ObjectManager)
        g_ObjectManager->PlayObjectSound(objectType, x, y, variant, x == -1);
}

bool CAgentUseServices::GetTrap(int32_t index, TTrapView* view)
{
    const CTrap* trap = g_TrapManager ? g_TrapManager->Trap(index) : nullptr;
    if (!trap)
        return false;
    view->state = trap->frame;
    view->stateCount = trap->frameCount;
    view->direction = trap->direction;
    view->broken = trap->IsDisarmed();
    return true;
}

void CAgentUseServices::SetTrapDirection(int32_t index, int32_t direction)
{
    if (CTrap* trap = g_TrapManager ? g_TrapManager->Trap(index) : nullptr)
        trap->direction = direction;
}

void CAgentUseServices::TriggerTrap(int32_t index, int32_t state, int32_t x, int32_t y, int32_t height,
                                    int32_t agent)
{
    if (CTrap* trap = g_TrapManager ? g_TrapManager->Trap(index) : nullptr)
        trap->Trigger(state, x, y, height, agent);
}

void CAgentUseServices::ViewOrigin(int32_t* x, int32_t* y)
{
    *x = g_World ? g_World->ViewOriginX() : 0;
    *y = g_World ? g_World->ViewOriginY() : 0;
}

CObjectInstance* CAgentUseServices::MakeWorldInstance(int32_t x, int32_t y, int32_t slot)
{
    return g_ObjectManager ? g_ObjectManager->GetObjectAt(x, y, slot) : nullptr;
}

void CAgentUseServices::DeleteWorldObject(int32_t x, int32_t y, int32_t slot)
{
    if (g_ObjectManager)
        g_ObjectManager->DeleteObject(x, y, slot);
}

void CAgentUseServices::UpdateWorldObject(int32_t x, int32_t y, CObjectInstance* instance)
{
    if (g_ObjectManager && instance)
        g_ObjectManager->SetObjectSemantics(x, y, instance->tileSlot, instance->semantics);
}

bool CAgentUseServices::FindPlaceForObject(int32_t* x, int32_t* y, int32_t* height, int32_t objectType)
{
    return g_ObjectManager && g_ObjectManager->FindPlaceForObject(x, y, height, objectType);
}

void CAgentUseServices::DropObject(int32_t x, int32_t y, int32_t height, int32_t objectType,
                                   const ObjectSemantics& semantics, bool effect, bool noTrigger)
{
    if (!g_ObjectManager)
        return;
    const int32_t index =
        g_ObjectManager->CreateObject(objectType, x, y, height, semantics.mask, semantics.values, noTrigger);
    // A live object shows the creation effect.
    if (effect && index >= 0)
        g_ObjectManager->Instance(index)->effectCountdown = 255;
}

CObjectInstance* CAgentUseServices::TransformObject(CObjectInstance* instance, int32_t objectType, int32_t dx,
                                                    int32_t dy, int32_t place)
{
    // Inventory entries only change type; world objects are rebuilt, and
    // the world writes the result back to its tile.
    if (place == 0 || !instance || !g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return CObjectUseServices::TransformObject(instance, objectType, dx, dy, place);
    return g_ObjectManager->TransformObject(instance, objectType, dx, dy, false);
}

CAgentUseServices* InstallAgentUseServices()
{
    static CAgentUseServices services;
    SetObjectUseServices(&services);
    return &services;
}
