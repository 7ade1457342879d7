#include "spells/SummonSpells.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/GameMessages.h"
#include "agents/Visualizer.h"
#include "core/Error.h"
#include "core/MessageManager.h"
#include "graphics/DrawCommands.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "spellfx/ScriptedMembers.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "world/CellManager.h"
#include "world/MapManager.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kSummonLifeByte = 60;
constexpr int32_t kSummonDelayByte = 64;
constexpr int32_t kSummonPlaceByte = 68;
constexpr int32_t kMimicLifeByte = 64;
constexpr int32_t kMimicCastByte = 68;
constexpr int32_t kMimicClassByte = 72;
constexpr int32_t kMimicPlaceByte = 76;
constexpr int32_t kPolymorphDelayByte = 64;
constexpr int32_t kRatCastPulses = 8;
constexpr int32_t kMostRatsACast = 256;
constexpr uint32_t kSummonFreeCellMask = 17;
constexpr int32_t kSummonArcAnimation = 212;
constexpr int32_t kSummonArcList = 2;
constexpr int32_t kSummonArcReach = 40;
// The skeleton's special look, taken off 20 pulses before its lock ends.
constexpr uint32_t kSkeletonLookBit = SF_Remains;
constexpr int32_t kSkeletonLookEnds = 20;
constexpr int32_t kSummonOverlay = 231;
constexpr int32_t kSummonOverlayKey = 2;
constexpr int32_t kPolymorphDamageKinds = 8;
constexpr int32_t kPolymorphLandPulses = 8;
constexpr int32_t kSummonPackedWidth = 32768;
constexpr int32_t kSummonPackedHeight = 65536;

int32_t& SummonAt(CSpellInstance& instance, int32_t byte)
{
    return instance.At(byte);
}

int32_t SummonTotal(const CSpellInstance& instance)
{
    return std::max(instance.cast + instance.connect + instance.execute + instance.after, 1);
}

// The class of that name, -1 with a warning naming it when there is none.
int32_t SummonFindClass(const char* name, const char* missing)
{
    const int32_t index = g_AgentManager ? g_AgentManager->FindClass(name) : -1;
    if (index < 0)
        Warning("%s (class \"%s\")", missing, name);
    return index;
}

// Life 0 is finished; else one pulse less, End at the last.
int32_t SummonCountDown(int32_t& life)
{
    if (life == 0)
        return kSpellFinished;
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// The record of a made creature, brought up to date.
CSpellTarget SummonRecord(int32_t agent)
{
    CSpellTarget record;
    record.id = agent;
    record.code = kTargetCodeNpc;
    record.kind = kTargetKindNpc;
    record.key[0] = agent + 1;
    record.key[1] = record.key[2] = -1;
    CMagicSemantic::RefreshTarget(record);
    return record;
}

// The nearest free cell to the world point, as a map point.
void SummonFreeCell(int32_t x, int32_t y, int32_t z, int32_t* mapX, int32_t* mapY)
{
    WorldToMap(x, y, z);
    *mapX = x;
    *mapY = y;
    if (g_CellManager)
        g_CellManager->FindFreeCell(mapX, mapY, kSummonFreeCellMask, x, y, 1);
}

// A creature of the class at the map point on the current map, serving the
// caster; null when none could be made.
CAgent* SummonCreature(CSpellInstance& instance, int32_t classIndex, int32_t mapX, int32_t mapY)
{
    // The spawn record packs the point: one outside what it holds makes none.
    if (mapX < 0 || mapX >= kSummonPackedWidth || mapY < 0 || mapY >= kSummonPackedHeight)
        return nullptr;
    const int32_t map = g_MapManager.GetCurrentMap();
    int32_t index = -1;
    if (g_MessageManager) {
        index = g_MessageManager->SpawnAgent(classIndex, mapX, mapY, -1, -1, -1, -1, map, false);
    } else {
        const TSpawnRecord record{0, classIndex, PackPosition(mapX, mapY), -1, -1, -1, -1, map};
        index = OnSpawnAgent(record, false);
    }
    CAgent* creature = AgentAt(index);
    if (!creature)
        return nullptr;
    creature->CurrentMap = map;
    if (auto* monster = dynamic_cast<CMonsterStatistics*>(creature->m_statistics.get()))
        monster->Gain = 0;
    if (const CAgent* caster = SpellCaster(instance)) {
        creature->m_alignment = caster->m_alignment;
        creature->ClassValues.SummonedBy = caster->Index;
    }
    return creature;
}

bool SummonOfClass(const CAgent& agent, int32_t classIndex)
{
    const CAgentClass* agentClass = agent.GetClass();
    return agentClass && agentClass->classIndex == classIndex;
}

// The living creatures of the class that the agent summoned, last first.
std::vector<CAgent*> SummonedOfClass(int32_t summoner, int32_t classIndex)
{
    std::vector<CAgent*> found;
    if (!g_AgentManager)
        return found;
    for (int32_t i = g_AgentManager->Count(); i-- > 0;) {
        CAgent* agent = g_AgentManager->GetAgent(i);
        if (agent && agent->ClassValues.SummonedBy == summoner && SummonOfClass(*agent, classIndex) &&
            !SpellAgentDown(*agent))
            found.push_back(agent);
    }
    return found;
}

void SummonPlayAtTargets(CSpellInstance& instance, int32_t variant)
{
    if (!instance.owner)
        return;
    for (size_t t = 0; t < instance.targets.size(); ++t)
        instance.owner->PlaySpellSound(instance, variant, instance.targets[t]);
}

void SummonPlayAtCaster(CSpellInstance& instance, int32_t variant)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, instance.source);
}

CVisualizer* SummonVisualizer(CAgent* agent)
{
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

// The created creatures come out of hiding and are seen.
void SummonReveal(CSpellInstance& instance)
{
    for (const CSpellTarget& target : instance.targets)
        if (CAgent* agent = SpellRecordAgent(target))
            agent->ExtraFlags &= ~uint32_t(XF_Invisible);
    if (g_AgentManager)
        g_AgentManager->RefreshSight();
}

// Every agent fighting the caster turns on one of the creatures.
void SummonDrawAttackers(CSpellInstance& instance)
{
    const CAgent* caster = SpellCaster(instance);
    if (!caster || !g_AgentManager)
        return;
    std::vector<int32_t> creatures;
    for (const CSpellTarget& target : instance.targets)
        if (SpellRecordAgent(target))
            creatures.push_back(target.id);
    if (creatures.empty())
        return;
    for (int32_t i = 0; i < g_AgentManager->Count(); ++i) {
        CAgent* agent = g_AgentManager->GetAgent(i);
        if (agent && agent->m_fight && agent->m_fight->target == caster->Index)
            agent->m_fight->SetTarget(creatures[size_t(SpellRandom(int32_t(creatures.size())))]);
    }
}

void SummonOverlays(CSpellInstance& instance)
{
    for (const CSpellTarget& target : instance.targets) {
        if (CVisualizer* visualizer = SummonVisualizer(SpellRecordAgent(target)))
            visualizer->AddSpellEffect(kSummonOverlay, kSummonArcList, -1, kSummonOverlayKey, kSummonOverlayKey);
        if (instance.owner)
            instance.owner->PlaySpellSound(instance, 0, target);
    }
}

// The level of a skeleton or aide: the table's, more when a party member
// summons it with the SummonedShields skill learnt.
int32_t SummonLevel(CSpellInstance& instance, const char* table)
{
    int32_t level = SpellTable(table).At(instance.Level());
    if (SpellCasterInParty(instance) && g_SkillSet)
        if (const CSkill* shields = g_SkillSet->FindLearntSkill(kSummonedShieldsSkill))
            level += SpellTable("SummonedShieldsLevelBoost").At(shields->level);
    return level;
}

// The set-up of the three summons: the class must exist.
bool SummonSetup(CMagicSemantic& engine, CSpellInstance& instance, const char* className, const char* missing,
                 bool delayWithConnect)
{
    if (SummonFindClass(className, missing) < 0)
        return false;
    StandardSpellSetup(engine, instance);
    instance.totalFrames = SummonTotal(instance);
    SummonAt(instance, kSummonLifeByte) = instance.totalFrames;
    SummonAt(instance, kSummonDelayByte) = instance.cast + (delayWithConnect ? instance.connect : 0);
    return true;
}

// One skeleton or aide at the nearest free cell; its record becomes the
// only target. The classes were checked at the set-up.
CAgent* SummonOne(CSpellInstance& instance, int32_t classIndex, const char* levelTable)
{
    instance.targets.clear();
    int32_t x = 0, y = 0;
    SummonFreeCell(SummonAt(instance, kSummonPlaceByte), SummonAt(instance, kSummonPlaceByte + 4),
                   SummonAt(instance, kSummonPlaceByte + 8), &x, &y);
    CAgent* creature = SummonCreature(instance, classIndex, x, y);
    if (!creature)
        return nullptr;
    if (CStatistics* statistics = creature->m_statistics.get())
        statistics->Level = statistics->BaseLevel = SummonLevel(instance, levelTable);
    creature->Lock(SummonAt(instance, kSummonLifeByte));
    instance.targets.push_back(SummonRecord(creature->Index));
    return creature;
}

// Ends of the types whose visual marks them done.
void SummonEndWithVisual(CSpellInstance& instance, int32_t delayByte)
{
    SummonAt(instance, kSummonLifeByte) = 0;
    if (SummonAt(instance, delayByte) > 0)
        SpellCastingFinished(instance);
    if (!HeldSpellVisual(instance))
        instance.done = 1;
}

// The five arcs of the polymorph around the first target; the results of
// the third, fourth and fifth.
void PolymorphArcs(CSpellInstance& instance, int32_t results[3])
{
    results[0] = results[1] = results[2] = 0;
    if (instance.targets.empty())
        return;
    const CSpellTarget& t = instance.targets[0];
    const int32_t x = t.x, y = t.y, z = t.z, r = kSummonArcReach;
    const int32_t a = kSummonArcAnimation, l = kSummonArcList;
    SpawnArcPattern(x, y + 32, z, x - r, y + 32, z + r, a, l, 8, nullptr);
    SpawnArcPattern(x, y + 32, z, x - r, y + 32, z - r, a, l, 16, nullptr);
    results[0] = SpawnArcPattern(x, y + 64, z, x, y + 64, z, a, l, 16, nullptr);
    results[1] = SpawnArcPattern(x, y + 32, z, x + r, y + 32, z + r, a, l, 24, nullptr);
    results[2] = SpawnArcPattern(x, y + 64, z, x + r, y + 64, z - r, a, l, 32, nullptr);
}

int32_t PolymorphResistance(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->ResistanceToSpirit : 0;
}

// The animal of the polymorph; -1 with a warning naming the class when it
// does not exist.
int32_t PolymorphAnimal(CSpellInstance& instance)
{
    const int32_t chosen = instance.At(kPolymorphAnimalByte);
    if (chosen != -1) {
        if (g_AgentManager && g_AgentManager->GetClass(chosen))
            return chosen;
        Warning("Polymorph spell doesn't find animal (class %d)", int(chosen));
        return -1;
    }
    return SummonFindClass(SpellRandom(3) == 1 ? kRabbitClass : kFrogClass, "Polymorph spell doesn't find animal");
}

} // namespace

// ---- Mimic, type 2

bool SpellMimic::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    const int32_t classIndex = instance.At(kMimicClassByte);
    if (!g_AgentManager || !g_AgentManager->GetClass(classIndex)) {
        Warning("Mimic spell doesn't find its creature (class %d)", int(classIndex));
        return false;
    }
    engine.FillInSource(instance);
    instance.targets.clear();
    engine.SetTypeHandlers(instance);
    engine.TakeTiming(instance);
    instance.totalFrames = SummonTotal(instance);
    SummonAt(instance, kMimicLifeByte) = instance.totalFrames;
    SummonAt(instance, kMimicCastByte) = instance.cast;
    return true;
}

void SpellMimic::Spawn(CSpellInstance& instance)
{
    int32_t x = instance.At(kMimicPlaceByte), y = instance.At(kMimicPlaceByte + 4), z = instance.At(kMimicPlaceByte + 8);
    WorldToMap(x, y, z);
    CAgent* mimic = SummonCreature(instance, instance.At(kMimicClassByte), x, y);
    if (!mimic)
        return;
    mimic->ExtraFlags |= XF_Invisible;
    mimic->Lock(SummonAt(instance, kMimicLifeByte));
    instance.request.TargetId() = mimic->Index;
    instance.request.Flags() |= kSpellTargetAgent;
    if (instance.owner)
        instance.owner->FillInTarget(instance);
}

void SpellMimic::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, new CDoubleMagic);
}

int32_t SpellMimic::Update(CSpellInstance& instance)
{
    int32_t& life = SummonAt(instance, kMimicLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& cast = SummonAt(instance, kMimicCastByte);
    if (cast > 0 && --cast == 0)
        SpellCastingFinished(instance);
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellMimic::End(CSpellInstance& instance)
{
    if (CAgent* mimic = SpellFirstTarget(instance)) {
        mimic->ExtraFlags &= ~uint32_t(XF_Invisible);
        if (g_AgentManager)
            g_AgentManager->RefreshSight();
    }
    SummonAt(instance, kMimicLifeByte) = 0;
    if (SummonAt(instance, kMimicCastByte) > 0)
        SpellCastingFinished(instance);
    if (!HeldSpellVisual(instance))
        instance.done = 1;
}

// ---- Summon rats, type 19

bool SpellSummonRats::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return SummonSetup(engine, instance, kRatClass, "Rat spell doesn't find rat", true);
}

void SpellSummonRats::Spawn(CSpellInstance& instance)
{
    SummonAt(instance, kSummonDelayByte) = kRatCastPulses;
    // The records made by the set-up go: the rats are the targets.
    instance.targets.clear();
    const int32_t rat = SummonFindClass(kRatClass, "Rat spell doesn't find rat");
    if (rat < 0)
        return;
    if (const CAgent* caster = SpellCaster(instance))
        for (CAgent* old : SummonedOfClass(caster->Index, rat))
            AgentDie(*old, 0);
    // The count comes from the data file: a sane bound keeps a wrong entry
    // from filling the world with rats.
    const int32_t count = std::clamp(SpellTable("RatsAmount").At(instance.Level()), 0, kMostRatsACast);
    const int32_t hitpoints = SpellTable("RatsHitpoints").At(instance.Level());
    for (int32_t n = 0; n < count; ++n) {
        int32_t x = 0, y = 0;
        SummonFreeCell(SummonAt(instance, kSummonPlaceByte), SummonAt(instance, kSummonPlaceByte + 4),
                       SummonAt(instance, kSummonPlaceByte + 8), &x, &y);
        CAgent* creature = SummonCreature(instance, rat, x, y);
        if (!creature)
            continue;
        creature->ExtraFlags |= XF_Invisible;
        creature->Lock(SummonAt(instance, kSummonLifeByte));
        if (CStatistics* statistics = creature->m_statistics.get())
            statistics->Hp = statistics->BaseHp = hitpoints;
        instance.targets.push_back(SummonRecord(creature->Index));
        if (instance.targets.size() == 1) {
            const CSpellTarget& first = instance.targets[0];
            SpawnArcPattern(first.x, first.y, first.z, first.x - kSummonArcReach, first.y,
                            first.z + kSummonArcReach, kSummonArcAnimation, kSummonArcList, 0, nullptr);
        }
    }
}

void SpellSummonRats::Begin(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    SummonPlayAtCaster(instance, 0);
}

int32_t SpellSummonRats::Update(CSpellInstance& instance)
{
    int32_t& life = SummonAt(instance, kSummonLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = SummonAt(instance, kSummonDelayByte);
    if (delay > 0 && --delay == 0 && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        SummonPlayAtTargets(instance, 1);
        SummonReveal(instance);
        SummonDrawAttackers(instance);
    }
    return SummonCountDown(life);
}

void SpellSummonRats::End(CSpellInstance& instance)
{
    SummonAt(instance, kSummonLifeByte) = 0;
    if (SummonAt(instance, kSummonDelayByte) > 0)
        SpellCastingFinished(instance);
    instance.done = 1;
}

// ---- Summon skeleton, type 20

bool SpellSummonSkeleton::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return SummonSetup(engine, instance, kSkeletonClass, "Skeleton spell doesn't find skeleton", false);
}

void SpellSummonSkeleton::Spawn(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    const int32_t skeleton = SummonFindClass(kSkeletonClass, "Skeleton spell doesn't find skeleton");
    if (skeleton < 0) {
        instance.targets.clear();
        return;
    }
    // The newest keep serving; with the new one at most SkeletonAmount.
    const int32_t keep = std::max(SpellTable("SkeletonAmount").At(instance.Level()), 1) - 1;
    if (const CAgent* caster = SpellCaster(instance)) {
        const std::vector<CAgent*> serving = SummonedOfClass(caster->Index, skeleton);
        for (size_t n = size_t(keep); n < serving.size(); ++n)
            AgentDie(*serving[n], 0);
    }
    CAgent* creature = SummonOne(instance, skeleton, "SkeletonLevel");
    if (!creature)
        return;
    creature->StateFlags |= kSkeletonLookBit;
    creature->ComputeMonsterStatistics();
}

void SpellSummonSkeleton::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, MakeSpellVisual("CMagicSummonSkeleton"));
    SummonPlayAtCaster(instance, 0);
}

int32_t SpellSummonSkeleton::Update(CSpellInstance& instance)
{
    int32_t& life = SummonAt(instance, kSummonLifeByte);
    if (life == 0)
        return kSpellFinished;
    if (life == kSkeletonLookEnds)
        for (const CSpellTarget& target : instance.targets)
            if (CAgent* agent = SpellRecordAgent(target)) {
                agent->StateFlags &= ~kSkeletonLookBit;
                if (CVisualizer* visualizer = SummonVisualizer(agent)) {
                    visualizer->visibility = 100;
                    visualizer->UpdateVisibility(1);
                }
            }
    int32_t& delay = SummonAt(instance, kSummonDelayByte);
    if (delay > 0 && --delay == 0 && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        SummonOverlays(instance);
    }
    return SummonCountDown(life);
}

void SpellSummonSkeleton::End(CSpellInstance& instance)
{
    SummonEndWithVisual(instance, kSummonDelayByte);
}

// ---- Summon demonic aide, type 21

bool SpellSummonDemon::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return SummonSetup(engine, instance, kDemonClass, "DemonicAide spell doesn't find DemonicAide", false);
}

void SpellSummonDemon::Spawn(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    const int32_t demon = SummonFindClass(kDemonClass, "DemonicAide spell doesn't find DemonicAide");
    if (demon < 0) {
        instance.targets.clear();
        return;
    }
    // One aide a caster: the old ones go.
    if (const CAgent* caster = SpellCaster(instance))
        for (CAgent* old : SummonedOfClass(caster->Index, demon))
            AgentDie(*old, 0);
    CAgent* creature = SummonOne(instance, demon, "DemonicAideLevel");
    if (!creature)
        return;
    creature->ExtraFlags |= XF_Invisible;
    creature->ComputeMonsterStatistics();
}

void SpellSummonDemon::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, MakeSpellVisual("CMagicSummonDemon"));
    SummonPlayAtCaster(instance, 0);
}

int32_t SpellSummonDemon::Update(CSpellInstance& instance)
{
    int32_t& life = SummonAt(instance, kSummonLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = SummonAt(instance, kSummonDelayByte);
    if (delay > 0 && --delay == 0 && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        SummonReveal(instance);
        SummonOverlays(instance);
        SummonDrawAttackers(instance);
    }
    return SummonCountDown(life);
}

void SpellSummonDemon::End(CSpellInstance& instance)
{
    SummonEndWithVisual(instance, kSummonDelayByte);
}

// ---- Polymorph, type 23

bool SpellPolymorph::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    const int32_t chosen = instance.At(kPolymorphAnimalByte);
    if (chosen != -1 && (!g_AgentManager || !g_AgentManager->GetClass(chosen))) {
        Warning("Polymorph spell doesn't find animal (class %d)", int(chosen));
        return false;
    }
    if (chosen == -1 && (SummonFindClass(kFrogClass, "Polymorph spell doesn't find animal") < 0 ||
                         SummonFindClass(kRabbitClass, "Polymorph spell doesn't find animal") < 0))
        return false;
    StandardSpellSetup(engine, instance);
    instance.totalFrames = SummonTotal(instance);
    SummonAt(instance, kSummonLifeByte) = instance.totalFrames;
    SummonAt(instance, kPolymorphDelayByte) = instance.cast;
    instance.At(kPolymorphOwnClassByte) = -1;
    return true;
}

void SpellPolymorph::Begin(CSpellInstance& instance)
{
    int32_t arcs[3];
    PolymorphArcs(instance, arcs);
    int32_t& delay = SummonAt(instance, kPolymorphDelayByte);
    int32_t& life = SummonAt(instance, kSummonLifeByte);
    delay = life = kPolymorphLandPulses + arcs[0];
    life += arcs[1] + arcs[2];
    const int32_t duration = SpellTable("PolymorphDuration").At(instance.Level());
    if (duration != -1)
        life += SpellTableSeconds("PolymorphDuration", instance.Level());
    if (CAgent* target = SpellFirstTarget(instance);
        target && SpellTable("PolymorphResistanceLevel").At(instance.Level()) >= PolymorphResistance(*target)) {
        target->Lock(delay);
        if (const CAgentClass* own = target->GetClass())
            instance.At(kPolymorphOwnClassByte) = own->classIndex;
    }
    CreateSpellSound(instance);
    SummonPlayAtCaster(instance, 0);
}

int32_t SpellPolymorph::Update(CSpellInstance& instance)
{
    int32_t& life = SummonAt(instance, kSummonLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = SummonAt(instance, kPolymorphDelayByte);
    const bool changeOnly = instance.At(kPolymorphChangeOnlyByte) != 0;
    if (delay > 0 && --delay == 0) {
        SummonPlayAtTargets(instance, 1);
        SpellCastingFinished(instance);
        if (CAgent* target = SpellFirstTarget(instance)) {
            if (target->m_statistics)
                target->m_statistics->Recompute();
            bool resisted = false;
            if (!changeOnly) {
                const int32_t damage = SpellRandomPlus(SpellTable("PolymorphRandomDamage").At(instance.Level()),
                                                       SpellTable("PolymorphBaseDamage").At(instance.Level()));
                AgentHitByEffect(*target, SpellCaster(instance), damage, kPolymorphDamageKinds, 0, 0);
                resisted = SpellTable("PolymorphResistanceLevel").At(instance.Level()) < PolymorphResistance(*target);
            }
            if (resisted || SpellAgentDown(*target)) {
                instance.At(kPolymorphOwnClassByte) = -1;
            } else if (const int32_t animal = PolymorphAnimal(instance); animal >= 0) {
                target->ChangeClass(animal, false);
            } else {
                instance.At(kPolymorphOwnClassByte) = -1;
            }
        }
    }
    if (changeOnly) {
        if (delay > 0)
            return kSpellKeepRunning;
        life = 0;
        return kSpellCallEnd;
    }
    return SummonCountDown(life);
}

void SpellPolymorph::End(CSpellInstance& instance)
{
    SummonAt(instance, kSummonLifeByte) = 0;
    if (SummonAt(instance, kPolymorphDelayByte) > 0)
        SpellCastingFinished(instance);
    const int32_t own = instance.At(kPolymorphOwnClassByte);
    if (SpellTable("PolymorphDuration").At(instance.Level()) != -1 && instance.At(kPolymorphChangeOnlyByte) == 0 &&
        own != -1 && !instance.targets.empty() && instance.targets[0].IsNpc()) {
        if (CAgent* target = SpellFirstTarget(instance)) {
            target->ChangeClass((target->StateFlags & SF_PartyMember) ? -1 : own, false);
            instance.At(kPolymorphOwnClassByte) = -1;
        }
        int32_t arcs[3];
        PolymorphArcs(instance, arcs);
        SummonPlayAtCaster(instance, 2);
    }
    instance.done = 1;
}

void SpellPolymorph::Save(CSpellInstance&, TSaveStream&) {}

void SpellPolymorph::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- What the creature makers hold on their creatures

namespace {

// The makers hide their creatures for a while (the rats and the demonic
// aide until they come out, the mimic's all along, the skeleton's rising
// look); a save drops the spell, so every creature the spell made is written
// without those flags, whatever pulse the save ends on. The set-up's
// records (the caster, the point) are not creatures of the caster.
void SummonMarkCreatures(CSpellInstance& instance, TSpellHeld& held, uint32_t extraFlags, uint32_t stateFlags)
{
    const CAgent* caster = SpellCaster(instance);
    for (const CSpellTarget& target : instance.targets)
        if (const CAgent* agent = SpellRecordAgent(target)) {
            const int32_t maker = agent->ClassValues.SummonedBy;
            if (maker != -1 && (!caster || maker == caster->Index))
                held.marks.push_back({agent->Index, extraFlags, stateFlags});
        }
}

} // namespace

void SpellHeld::Mimic(CSpellInstance& instance, TSpellHeld& held)
{
    SummonMarkCreatures(instance, held, XF_Invisible, 0);
}

void SpellHeld::SummonRats(CSpellInstance& instance, TSpellHeld& held)
{
    SummonMarkCreatures(instance, held, XF_Invisible, 0);
}

void SpellHeld::SummonSkeleton(CSpellInstance& instance, TSpellHeld& held)
{
    SummonMarkCreatures(instance, held, 0, kSkeletonLookBit);
}

void SpellHeld::SummonDemon(CSpellInstance& instance, TSpellHeld& held)
{
    SummonMarkCreatures(instance, held, XF_Invisible, 0);
}
