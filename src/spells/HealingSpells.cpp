// Healing (4): a share of the target's maximum hit points over the execute
// phase; Resurrect (32): the dead back with a share of their statistics;
// Drain life (24): hit points from the target to the caster, never killing.
#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentRecord.h"
#include "agents/ActionSequence.h"
#include "agents/Visualizer.h"
#include "rules/Statistics.h"
#include "spellfx/MagicVisual.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"

#include <algorithm>

namespace {

// These offsets address working state inside the instance through At. Each spell type has its own
// layout, so healing and drain can both use bytes 68 and 72 for different values. A new field must
// not overlap another one of the same type.
constexpr int32_t kHealingLeftByte = 64;
constexpr int32_t kHealingPerPulseByte = 68;
constexpr int32_t kHealingCastingByte = 72;
// 1 while this cast holds the leader's look (the special-effect count).
constexpr int32_t kHealingCountedByte = 76;
// The arc of sparkles that rises from the caster.
constexpr int32_t kHealingArcAnimation = 209;
constexpr int32_t kHealingArcList = 2;
constexpr int32_t kHealingArcHeight = 32;
constexpr int32_t kHealingArcReach = 40;
constexpr int32_t kHealingArcDelay = 8;
constexpr int32_t kDrainLeftByte = 68;
constexpr int32_t kDrainPerPulseByte = 72;
constexpr int32_t kRisenOverlay = 231;
constexpr int32_t kRisenOverlayList = 2;
constexpr int32_t kRisenOverlayKey = 2;
constexpr int32_t kRisenAction = 4;
constexpr int32_t kRisenSequenceMark = 2;

int32_t& HealLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

// Life 0 is finished; else one pulse less, End at the last.
int32_t CountDownHealLife(CSpellInstance& instance)
{
    // Taken by reference, so the decrement lands in the instance. A life of 2 goes to 1 and runs
    // on, the next pulse takes it to 0 and asks for End, and a further pulse finds 0 and reports
    // the spell finished.
    int32_t& life = HealLife(instance);
    if (life == 0)
        return kSpellFinished;
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// The hit points raised by the amount, at most to the maximum (never
// lowered when they stand above it).
void RaiseHitPoints(CStatistics& statistics, int32_t amount)
{
    // The sum is formed in 64 bits so that a large amount cannot overflow before the cap applies.
    // With a maximum of 100, 90 plus 25 becomes 100, while 120 stays 120.
    if (statistics.Hp < statistics.MaxHitpoints)
        statistics.Hp = int32_t(std::min<int64_t>(int64_t(statistics.Hp) + amount, statistics.MaxHitpoints));
}

CVisualizer* HealVisualizer(CAgent* agent)
{
    // The cast to CNpc is valid only for a promoted agent, so that test comes first. Callers get
    // null for a missing or unpromoted agent and must check it.
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

// p percent of a value, in integers.
int32_t Share(int32_t p, int32_t value)
{
    return SpellPercentOf(p, value);
}

void ScaleRisen(CStatistics& s, int32_t p)
{
    // The right-hand side reads the current maximum before anything is assigned, and the one
    // result goes into all three fields. At p = 50 a maximum of 200 gives 100 for Hp, BaseHp and
    // BaseMaxHitpoints. MaxHitpoints itself is not written here.
    s.Hp = s.BaseHp = s.BaseMaxHitpoints = Share(p, s.MaxHitpoints);
    s.Mana = s.BaseMana = s.BaseMaxMana = Share(p, s.MaxMana);
    // Current and base value are set together, and the share is taken from the current one. A
    // second resurrection therefore scales the already scaled value: at 50 percent an offense of
    // 80 becomes 40, then 20.
    s.Offense = s.BaseOffense = Share(p, s.Offense);
    s.Defense = s.BaseDefense = Share(p, s.Defense);
    s.ResistanceToLightning = s.BaseResistanceToLightning = Share(p, s.ResistanceToLightning);
    s.ResistanceToPoison = s.BaseResistanceToPoison = Share(p, s.ResistanceToPoison);
    s.ResistanceToFire = s.BaseResistanceToFire = Share(p, s.ResistanceToFire);
    s.ResistanceToSpirit = s.BaseResistanceToSpirit = Share(p, s.ResistanceToSpirit);
}

// A visual still held that was bound to the instance but is not its
// current one (the drain's first visual): it goes with the instance.
void RemoveFormerVisuals(CSpellInstance& instance)
{
    if (!g_MagicVisualManager)
        return;
    // Slots may be empty, hence the null check. The instance's current visual is skipped because
    // End still asks whether it is held and lets it play out.
    for (int32_t slot = 0; slot < g_MagicVisualManager->Capacity(); ++slot) {
        CMagicVisual* visual = g_MagicVisualManager->At(slot);
        if (visual && visual->instance == &instance && visual != instance.visual)
            g_MagicVisualManager->RemoveSpell(visual);
    }
}

} // namespace

// ---- Healing

bool SpellHealing::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    // Must run first, since the life below is taken from the totalFrames it leaves behind.
    StandardSpellSetup(engine, instance);
    // At least 1: a life of 0 would make the first Update report the spell finished, and End would
    // not be called.
    HealLife(instance) = std::max(instance.totalFrames, 1);
    return true;
}

void SpellHealing::Begin(CSpellInstance& instance)
{
    // Without exactly one target neither visual, sound nor healing starts here, but the life set
    // in Setup still counts down.
    if (instance.TargetCount() != 1)
        return;
    StartSpellVisual(instance, MakeSpellVisual("CHealingMagic"));
    if (CAgent* target = SpellFirstTarget(instance); target && target->m_statistics) {
        CStatistics& statistics = *target->m_statistics;
        // Brings the statistics up to date before the maximum is read, because the total is a
        // share of it.
        statistics.Recompute();
        // The division remainder is healed at once and the rest is spread over the pulses. A total
        // of 105 over 10 pulses gives 10 per pulse, a spread of 100 and 5 hit points now. A total
        // of 7 over 10 pulses gives 0 per pulse, so all 7 are healed here.
        const int32_t total = Share(SpellTable("HealingBoostRate").At(instance.Level()), statistics.MaxHitpoints);
        // An execute phase of 0 pulses heals the whole total at once.
        const int32_t perPulse = instance.execute > 0 ? total / instance.execute : 0;
        const int32_t spread = instance.execute > 0 ? perPulse * instance.execute : 0;
        RaiseHitPoints(statistics, total - spread);
        // What the pulses restore is what the remainder left: the whole
        // total, not the total again.
        instance.At(kHealingLeftByte) = spread;
        instance.At(kHealingPerPulseByte) = perPulse;
    }
    // Only casts from the party are counted. The byte records that this cast holds a count, which
    // End and SpellHeld::Healing rely on.
    if (SpellCasterInParty(instance) && instance.owner)
        RaiseSpecialEffects(instance, kHealingCountedByte);
    const CSpellTarget& from = instance.source;
    // The arc runs level, 32 above the caster's position, from the caster to a point 40 lower in x
    // and 40 higher in z.
    SpawnArcPattern(from.x, from.y + kHealingArcHeight, from.z, from.x - kHealingArcReach,
                    from.y + kHealingArcHeight, from.z + kHealingArcReach, kHealingArcAnimation, kHealingArcList,
                    kHealingArcDelay, nullptr);
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
}

int32_t SpellHealing::Update(CSpellInstance& instance)
{
    if (HealLife(instance) == 0)
        return kSpellFinished;
    int32_t& left = instance.At(kHealingLeftByte);
    // Life starts at totalFrames and falls by one per pulse, so this holds once the cast phase is
    // over. With totalFrames 30 and cast 10, healing starts when life reads 20, in the eleventh
    // Update.
    if (instance.totalFrames - instance.cast >= HealLife(instance) && left > 0) {
        const int32_t perPulse = instance.At(kHealingPerPulseByte);
        // The last pulse takes whatever is left, and a per-pulse value of 0 or less hands out the
        // whole remainder in one go.
        const int32_t amount = perPulse <= 0 || left < perPulse ? left : perPulse;
        CAgent* target = SpellFirstTarget(instance);
        // A target that is missing or down receives nothing, but its share is still deducted
        // below, so it is lost rather than given later.
        if (target && target->m_statistics && !SpellAgentDown(*target)) {
            target->m_statistics->Recompute();
            RaiseHitPoints(*target->m_statistics, amount);
        }
        left -= amount;
    }
    // The caster is free from the first pulse on, also when Begin gave the
    // whole total at once.
    if ((left > 0 || HealLife(instance) == instance.totalFrames) && instance.source.IsNpc())
        SpellCastingFinished(instance);
    // The countdown comes last because the tests above compare the life as it stood at the start
    // of this pulse.
    return CountDownHealLife(instance);
}

void SpellHealing::End(CSpellInstance& instance)
{
    // Takes back the count raised in Begin, if this cast holds one.
    LowerSpecialEffects(instance, kHealingCountedByte);
    HealLife(instance) = 0;
    if (instance.At(kHealingCastingByte) > 0)
        SpellCastingFinished(instance);
    // A visual that is still held keeps the instance from being marked done here, so it can play
    // to its end.
    if (!HeldSpellVisual(instance))
        instance.done = 1;
}

// ---- Resurrect

bool SpellResurrect::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    HealLife(instance) = std::max(instance.totalFrames, 1);
    // The delay counts the cast phase. While it is above 0 the caster has not been let go, which
    // is how End knows whether it still has to do so.
    instance.At(kSpellDelayByte) = instance.cast;
    return true;
}

void SpellResurrect::Begin(CSpellInstance& instance)
{
    CAgent* caster = SpellCaster(instance);
    const int32_t p = SpellTable("ResurrectLevel").At(instance.Level());
    // Unlike healing, this works through the whole target list. Records that resolve to no agent
    // are skipped.
    for (const CSpellTarget& record : instance.targets) {
        CAgent* agent = SpellRecordAgent(record);
        if (!agent)
            continue;
        // Reviving comes first, so that the statistics and the action below are applied to a
        // living agent.
        AgentRevive(*agent);
        // The risen agent joins the caster's side and notes the caster as its summoner. Without a
        // caster it keeps its own alignment.
        if (caster) {
            agent->m_alignment = caster->m_alignment;
            agent->ClassValues.SummonedBy = caster->Index;
        }
        // Party members return with full hit points and unreduced statistics; the others are cut
        // to the percentage for the spell level.
        if (agent->m_statistics) {
            if (agent->StateFlags & SF_PartyMember)
                agent->m_statistics->Hp = agent->m_statistics->MaxHitpoints;
            else
                ScaleRisen(*agent->m_statistics, p);
        }
        agent->StandStill();
        if (agent->IsPromoted()) {
            agent->PlayActionPair(kRisenAction, 0, 1);
            // The sequence is fetched after PlayActionPair so that the mark lands on the sequence
            // now in place, not on an earlier one.
            if (CActionSequence* sequence = static_cast<CNpc*>(agent)->m_actionSequence.get())
                sequence->SequenceFlags |= kRisenSequenceMark;
        }
    }
    StartSpellVisual(instance, MakeSpellVisual("CMagicResurrect", 0));
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
}

int32_t SpellResurrect::Update(CSpellInstance& instance)
{
    if (HealLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kSpellDelayByte);
    // The decrement runs only while the delay is above 0, so this branch is entered at most once,
    // on the pulse that reaches 0.
    if (delay > 0 && --delay == 0 && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        if (!instance.targets.empty()) {
            if (instance.owner)
                instance.owner->PlaySpellSound(instance, 1, instance.targets[0]);
            // Only the first target gets the overlay. It is added under kRisenOverlayKey, the key
            // End uses to remove it.
            if (CVisualizer* visualizer = HealVisualizer(SpellFirstTarget(instance)))
                visualizer->AddSpellEffect(kRisenOverlay, kRisenOverlayList, -1, kRisenOverlayKey, kRisenOverlayKey);
        }
    }
    return CountDownHealLife(instance);
}

void SpellResurrect::End(CSpellInstance& instance)
{
    if (CVisualizer* visualizer = HealVisualizer(SpellFirstTarget(instance)))
        visualizer->RemoveEffects(kRisenOverlayKey);
    // Any later Update now reports the spell finished, also when End came before the countdown ran
    // out.
    HealLife(instance) = 0;
    // A delay above 0 means the spell ended during its cast phase, before Update could release the
    // caster.
    if (instance.At(kSpellDelayByte) > 0)
        SpellCastingFinished(instance);
    if (!instance.done)
        EndSpellVisual(instance);
}

// ---- Drain life

bool SpellDrainLife::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    HealLife(instance) = std::max(instance.totalFrames, 1);
    instance.At(kSpellDelayByte) = instance.cast;
    return true;
}

void SpellDrainLife::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, MakeSpellVisual("CVampireMagic"));
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
    if (CAgent* target = SpellFirstTarget(instance); target && target->m_statistics) {
        target->m_statistics->Recompute();
        // The share is taken from the current hit points, not the maximum, and is at least 1. At
        // 20 percent a target with 45 hit points loses 9 in all.
        const int32_t total =
            std::max(Share(SpellTable("VampireDrainRate").At(instance.Level()), target->m_statistics->Hp), 1);
        const int32_t perPulse = instance.execute > 0 ? total / instance.execute : 0;
        instance.At(kDrainLeftByte) = total;
        // When the division gives 0, the whole total goes in one pulse. A total of 9 over 4 pulses
        // gives 2 each, and Update hands out 2, 2, 2, 2 and then 1. A total of 3 over 8 pulses is
        // taken at once.
        instance.At(kDrainPerPulseByte) = perPulse > 0 ? perPulse : total;
    }
}

int32_t SpellDrainLife::Update(CSpellInstance& instance)
{
    if (HealLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kSpellDelayByte);
    if (delay > 0 && --delay == 0) {
        SpellCastingFinished(instance);
        // The first visual plays on; the hit becomes the instance's own.
        StartSpellVisual(instance, MakeSpellVisual("CVampireHitMagic"));
        if (instance.owner)
            for (const CSpellTarget& target : instance.targets)
                instance.owner->PlaySpellSound(instance, 1, target);
    }
    int32_t& left = instance.At(kDrainLeftByte);
    // Hit points move only between two agents, so both records must name one. The transfer does
    // not wait for the cast delay above.
    if (left > 0 && !instance.targets.empty() && instance.targets[0].IsNpc() && instance.source.IsNpc()) {
        const int32_t amount = std::min(instance.At(kDrainPerPulseByte), left);
        CAgent* target = SpellFirstTarget(instance);
        // Nothing more can be drained from a target that is gone or down: the remaining amount is
        // dropped and End is requested at once.
        if (!target || SpellAgentDown(*target)) {
            HealLife(instance) = 0;
            return kSpellCallEnd;
        }
        CAgent* caster = SpellCaster(instance);
        if (caster && caster->m_statistics && !SpellAgentDown(*caster)) {
            caster->m_statistics->Recompute();
            RaiseHitPoints(*caster->m_statistics, amount);
        }
        // Drain life never kills.
        if (CStatistics* statistics = target->m_statistics.get()) {
            // With 5 hit points and an amount of 9 the rest is 1, so the target stays at 1. The
            // min on the next line keeps a target already at 0 from being raised to 1.
            const int64_t rest = std::max<int64_t>(int64_t(statistics->Hp) - amount, 1);
            statistics->Hp = int32_t(std::min<int64_t>(statistics->Hp, rest));
        }
        left -= amount;
    }
    return CountDownHealLife(instance);
}

void SpellDrainLife::End(CSpellInstance& instance)
{
    HealLife(instance) = 0;
    if (instance.At(kSpellDelayByte) > 0)
        SpellCastingFinished(instance);
    // The first visual is still bound to the instance although the hit visual replaced it as
    // current. It has to go before the instance can be marked done.
    RemoveFormerVisuals(instance);
    if (!HeldSpellVisual(instance))
        instance.done = 1;
}

void SpellHeld::Healing(CSpellInstance& instance, TSpellHeld& held)
{
    // Reports the count this cast holds, 1 or 0, added to what other spells have reported.
    held.specialEffects += instance.At(kHealingCountedByte) != 0 ? 1 : 0;
}
