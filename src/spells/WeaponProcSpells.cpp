/*
 * Carries out the short spells that add something to a blow: elemental damage, poison over time, a
 * backstab, a stun and a killing strike. Each instance keeps a life and a delay in its request
 * bytes; Update counts them down, the effect runs when the delay runs out, and the last pulse of
 * life asks for End. Poison damage does not hurt by itself but casts Poisoned, which ticks until
 * its own life ends. Chances and random damage draw from the shared Rand sequence, so the number
 * and order of draws affect later results.
 */
#include "spells/WeaponProcSpells.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentRecord.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptedMembers.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "spells/SpellTypes.h"

#include <algorithm>
#include <climits>

// SpellDeathStrike calls shakeView without testing it, so the hook has to be callable before that
// spell runs.
TWeaponProcHooks g_WeaponProcHooks;

namespace {

constexpr int32_t kFireDamageType = 25;
constexpr int32_t kLightningDamageType = 26;
constexpr int32_t kPoisonDamageType = 27;
constexpr int32_t kSpiritualDamageType = 28;
constexpr int32_t kPoisonedType = 43;
constexpr int32_t kSpiritualHitType = 65;
constexpr int32_t kSlayingStrikeType = 82;
// Byte 68 is read by type: for the spiritual hit it is the damage to deal, for Poisoned the
// interval between ticks.
constexpr int32_t kAmountByte = 68;
constexpr int32_t kPoisonIntervalByte = 68;
constexpr int32_t kPoisonTickByte = 72;
// Nineteen words of four bytes, 0 to 18; the last one is the tick at byte 72.
constexpr int32_t kPoisonedBytes = 76;
constexpr int32_t kPoisonedFlags = kSpellSourceAgent | kSpellTargetAgent;
constexpr int32_t kPoisonTicksPer = 5;
constexpr int32_t kSkillBackstabbing = 33;
constexpr int32_t kBackstabText = 118;
constexpr int32_t kStunEffect = 221;
constexpr int32_t kStunOverlay = 228;
constexpr int32_t kStunOverlayList = 2;
constexpr int32_t kStunOverlayKey = 7;
constexpr int32_t kDeathStrikeEffect = 125;
constexpr int32_t kDeathStrikeLife = 16;
constexpr int32_t kDeathStrikeShake = 8;
constexpr int32_t kDyingOrDead = SF_Dying | SF_Dead;

// The bytes of the request each family keeps its life and delay in.
struct TProcLifeBytes {
    int32_t life;
    int32_t delay;
};
constexpr TProcLifeBytes kProcLifeFirst = {kSpellLifeByte, kSpellDelayByte};
// The two bytes trade places here: this family's life sits in kSpellDelayByte. Its code has to go
// through the members of this constant, since kSpellLifeByte would give it the delay.
constexpr TProcLifeBytes kProcDelayFirst = {kSpellDelayByte, kSpellLifeByte};

CAgent* ProcTargetAgent(CSpellInstance& instance)
{
    return instance.targets.empty() ? nullptr : SpellRecordAgent(instance.targets[0]);
}

// The IsPromoted test is what permits the static_cast to CNpc. A null agent gives null, so callers
// can pass on a failed lookup.
CVisualizer* ProcVisualizer(CAgent* agent)
{
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

// A one-shot effect at the first target's world point raised by `raise`.
void ProcEffectOverTarget(CSpellInstance& instance, int32_t animation, int32_t raise)
{
    if (instance.targets.empty())
        return;
    const CSpellTarget& target = instance.targets[0];
    SpawnOneShotEffect(animation, target.x, target.y + raise, target.z);
}

void ProcPlayAt(CSpellInstance& instance, const CSpellTarget& at)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, at);
}

// Life 0 is finished; else the delay counts down, `effect` runs when it
// runs out, and the life one pulse less ends the spell at its last.
template <typename Effect>
int32_t ProcCountDown(CSpellInstance& instance, TProcLifeBytes bytes, Effect&& effect)
{
    // A delay of 3 and a life of 5 run the effect in the third update and ask for End in the
    // fifth. With both at 1, the effect and the end fall in the same update, effect first. A delay
    // longer than the life never runs out, so the effect is skipped.
    int32_t& life = instance.At(bytes.life);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(bytes.delay);
    if (delay != 0) {
        const int32_t was = delay--;
        if (was == 1)
            effect();
    }
    return --life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// Backstab runs on these frame counts; the elemental strikes and SpellDeathStrike set counters of
// their own in Begin.
void ProcSetupLife(CMagicSemantic& engine, CSpellInstance& instance, TProcLifeBytes bytes)
{
    StandardSpellSetup(engine, instance);
    instance.At(bytes.life) = instance.totalFrames;
    instance.At(bytes.delay) = instance.cast;
}

// Source and one target, every phase in the execute length `life`; at least
// one pulse, so that a cast without a life still reaches its End and frees
// its slot.
void ProcSetupHeld(CMagicSemantic& engine, CSpellInstance& instance)
{
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    // The delay byte is left alone, so Poisoned and Stun start with the delay that their request
    // carries.
    int32_t& life = instance.At(kSpellLifeByte);
    life = std::max(life, 1);
    instance.cast = instance.connect = instance.after = 0;
    instance.execute = life;
    instance.totalFrames = life;
}

// A type with null table names brings its amount in the request, so ProcElementalStrike must not
// look up tables for it.
struct TProcElementalTables {
    int32_t type;
    const char* damage;
    const char* random;
    int32_t bits;
    int32_t animation;
    int32_t raise;
};
constexpr TProcElementalTables kProcElemental[] = {
    {kFireDamageType, "FireDamageDamage", "FireDamageRandomDamage", kDamageFire, 189, 64},
    {kLightningDamageType, "LightningDamageDamage", "LightningDamageRandomDamage", kDamageLightning, 111, 64},
    {kPoisonDamageType, "PoisonDamageDamage", "PoisonDamageRandomDamage", kDamagePoison, 218, 64},
    {kSpiritualDamageType, "SpiritualDamageDamage", "SpirutalDamageRandomDamage", kDamageSpirit, 125, 20},
    {kSpiritualHitType, nullptr, nullptr, kDamageSpirit, 190, 20},
};

const TProcElementalTables* ProcElementalOf(int32_t type)
{
    for (const TProcElementalTables& e : kProcElemental)
        if (e.type == type)
            return &e;
    return nullptr;
}

// rand() mod the entry; an entry below 1 adds nothing.
int32_t ProcRandomPart(const char* table, int32_t level)
{
    // The draw is made even when the entry adds nothing, so each call moves the Rand sequence on
    // by one. An entry of 10 and a draw of 37 add 7.
    const int32_t range = SpellTable(table).At(level);
    const int32_t draw = Rand();
    return range > 0 ? draw % range : 0;
}

void ProcCastPoisoned(CSpellInstance& instance)
{
    const int32_t level = instance.Level();
    // The tables' words as they are, but a strength below 0 is none: a
    // tick count of 0 would divide by zero.
    const int64_t strength =
        int64_t(SpellTable("PoisonDamageDamage").At(level)) + ProcRandomPart("PoisonDamageRandomDamage", level);
    const int32_t e = int32_t(std::clamp<int64_t>(strength, 0, INT32_MAX));
    const int32_t s = SpellTable("PoisonDamageSpeed").At(level);
    // One tick for every full 5 points and one more, so the count is at least 1. A strength of 12
    // gives 12 / 5 + 1 = 3 ticks of 12 / 3 = 4; with a speed of 8 the life is 24, and the ticks
    // fall in updates 1, 9 and 17.
    const int32_t n = e / kPoisonTicksPer + 1;
    CSpellRequest request(kPoisonedBytes);
    request.Type() = kPoisonedType;
    // Words 2 and 3 pass on this cast's own source and target, so the poison is credited to the
    // same attacker.
    request.SourceId() = instance.request.words[2];
    request.TargetId() = instance.request.words[3];
    request.Flags() = kPoisonedFlags;
    request.Level() = level;
    // The product is taken in 64 bits and clamped, since count times speed can leave the 32-bit
    // range.
    request.words[15] = int32_t(std::clamp<int64_t>(int64_t(n) * s, INT32_MIN, INT32_MAX));
    // With no first delay, Poisoned ticks in its first update and waits the interval only between
    // ticks.
    request.words[16] = 0;
    request.words[17] = s;
    // Whole division drops the remainder: a strength of 13 still makes 3 ticks of 4, or 12 in all.
    request.words[18] = e / n;
    if (instance.owner)
        instance.owner->CastSpell(request);
}

void ProcElementalStrike(CSpellInstance& instance)
{
    if (!instance.source.IsNpc())
        return;
    const TProcElementalTables* e = ProcElementalOf(instance.Type());
    if (!e)
        return;
    // Handled before any damage is rolled: the strength is drawn in ProcCastPoisoned, and the
    // damage comes from the ticks of the new spell.
    if (e->type == kPoisonDamageType) {
        ProcCastPoisoned(instance);
        return;
    }
    int32_t amount = 0;
    if (e->type == kSpiritualHitType) {
        amount = instance.At(kAmountByte);
    } else {
        const int32_t level = instance.Level();
        // Added in 64 bits and clamped, so large table entries cannot overflow the sum.
        const int64_t roll = int64_t(ProcRandomPart(e->random, level)) + SpellTable(e->damage).At(level);
        amount = int32_t(std::clamp<int64_t>(roll, INT32_MIN, INT32_MAX));
    }
    CAgent* source = SpellRecordAgent(instance.source);
    CAgent* target = ProcTargetAgent(instance);
    if (source && amount != 0 && target)
        AgentHitByEffect(*target, source, amount, e->bits, 0, 0);
}

} // namespace

// ---- Elemental damage, 25 to 28 and 65: one effect at the first update.

bool SpellElementalDamage::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ProcSetupLife(engine, instance, kProcLifeFirst);
    return true;
}

void SpellElementalDamage::Begin(CSpellInstance& instance)
{
    // Replaces the counters from Setup: with both at 1, the first update strikes and asks for End.
    instance.At(kSpellLifeByte) = 1;
    instance.At(kSpellDelayByte) = 1;
    if (const TProcElementalTables* e = ProcElementalOf(instance.Type()))
        ProcEffectOverTarget(instance, e->animation, e->raise);
    CreateSpellSound(instance);
    // The spiritual hit sounds at its source, the other types at the target they strike.
    if (instance.Type() == kSpiritualHitType)
        ProcPlayAt(instance, instance.source);
    else if (!instance.targets.empty())
        ProcPlayAt(instance, instance.targets[0]);
}

int32_t SpellElementalDamage::Update(CSpellInstance& instance)
{
    return ProcCountDown(instance, kProcLifeFirst, [&] { ProcElementalStrike(instance); });
}

void SpellElementalDamage::End(CSpellInstance& instance)
{
    instance.done = 1;
}

// ---- Poisoned, 43: a tick of poison every interval while it lives.

bool SpellPoisoned::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ProcSetupHeld(engine, instance);
    return true;
}

void SpellPoisoned::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, new CMagicPoisoned2);
}

int32_t SpellPoisoned::Update(CSpellInstance& instance)
{
    int32_t& life = instance.At(kSpellLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& next = instance.At(kSpellDelayByte);
    // The count starts at the request's delay, and 0 or less ticks at once. An interval of 8 then
    // puts seven quiet updates between two ticks.
    if (--next <= 0) {
        next = instance.At(kPoisonIntervalByte);
        const int32_t tick = instance.At(kPoisonTickByte);
        CAgent* target = ProcTargetAgent(instance);
        CAgent* source = instance.source.IsNpc() ? SpellRecordAgent(instance.source) : nullptr;
        // With a living record of the source the tick counts as its hit; otherwise the target
        // still takes the damage, credited to nobody.
        if (source) {
            if (tick != 0 && target)
                AgentHitByEffect(*target, source, tick, kDamagePoison, 0, 0);
        } else if (target) {
            AgentTakeDamage(*target, tick, kDamagePoison);
        }
    }
    return --life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellPoisoned::End(CSpellInstance& instance)
{
    // An instance already marked done must not end its visual a second time.
    if (instance.done == 1)
        return;
    // The visual's end marks the instance done.
    if (instance.visual && g_MagicVisualManager && g_MagicVisualManager->Holds(instance.visual))
        instance.visual->EndNow();
    else
        instance.done = 1;
}

void SpellPoisoned::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellPoisoned::Load(CSpellInstance& instance, TSaveStream& stream)
{
    // Has to build the same visual class as Begin, because the stream holds what SaveSpellVisual
    // wrote for that one.
    LoadSpellVisual(instance, stream, new CMagicPoisoned2(false), "a poison");
}

// ---- Backstab, 42: a hit of the source after its skill's chance.

bool SpellBackstab::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ProcSetupLife(engine, instance, kProcDelayFirst);
    return true;
}

void SpellBackstab::Begin(CSpellInstance& instance)
{
    CAgent* source = instance.source.IsNpc() ? SpellRecordAgent(instance.source) : nullptr;
    // Only party members need the skill and the roll; another source goes straight to the visual
    // and strikes when the delay runs out.
    if (source && (source->StateFlags & SF_PartyMember)) {
        const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kSkillBackstabbing) : nullptr;
        if (!skill) {
            // A life of 1 makes the next update the last one, so a delay above 1 can no longer run
            // out.
            instance.At(kProcDelayFirst.life) = 1;
            return;
        }
        // Each full step of skill counts like one more spell level, up to row 4: level 1 with two
        // steps gives row 3, level 3 with three steps gives 4 and not 6.
        const int32_t row = std::min(instance.Level() + skill->level / kSkillLevelStep, 4);
        // The roll fails only above the entry, so an entry of 30 succeeds on 0 to 30, which is 31
        // of 100 values.
        if (SpellTable("BackStabChanceTable").At(row * kSkillLevelStep) < Rand() % 100) {
            instance.At(kProcDelayFirst.life) = 1;
            instance.done = 1;
            return;
        }
        if (CVisualizer* visualizer = ProcVisualizer(source))
            visualizer->FloatText("%s", SkillText(kBackstabText));
    }
    if (const TScriptedVisualKind* kind = FindScriptedVisualKind("CMagicBackstab"))
        StartSpellVisual(instance, new CScriptedVisual(*kind));
}

int32_t SpellBackstab::Update(CSpellInstance& instance)
{
    return ProcCountDown(instance, kProcDelayFirst, [&] {
        // Both agents are looked up again at the strike, as either may be gone since Begin.
        CAgent* source = instance.source.IsNpc() ? SpellRecordAgent(instance.source) : nullptr;
        CAgent* target = ProcTargetAgent(instance);
        if (source && target)
            AgentHitByAgent(*target, source, 1, 0);
    });
}

void SpellBackstab::End(CSpellInstance& instance)
{
    instance.done = 1;
}

// ---- Stun, 59: a lock after the target's resistance and a chance.

bool SpellStun::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ProcSetupHeld(engine, instance);
    return true;
}

void SpellStun::Begin(CSpellInstance& instance)
{
    CreateSpellSound(instance);
}

int32_t SpellStun::Update(CSpellInstance& instance)
{
    int32_t& life = instance.At(kSpellLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kSpellDelayByte);
    // Anything but an NPC record counts as no target; the counters still run down and the spell
    // ends normally.
    CAgent* target = instance.targets.empty() || !instance.targets[0].IsNpc() ? nullptr : ProcTargetAgent(instance);
    if (delay != 0) {
        const int32_t was = delay--;
        // The one pulse at which the stun is decided; there is no second attempt if it fails.
        if (was == 1 && target) {
            const int32_t level = instance.Level();
            // A target without statistics has no resistance. The entry must be strictly higher: a
            // resistance of 40 against an entry of 40 stops the stun, and then no chance is drawn.
            const int32_t resistance = target->m_statistics ? target->m_statistics->ResistanceToSpirit : 0;
            if (resistance < SpellTable("StunSpiritualResistance").At(level) &&
                Rand() % 100 < SpellTable("StunChance").At(level)) {
                // The lock takes its length from the table, while the spell's life decides how
                // long the overlay is kept up, so the two can differ.
                target->Lock(SpellTable("StunDuration").At(level));
                if (ProcVisualizer(target)) {
                    ProcEffectOverTarget(instance, kStunEffect, 64);
                    ProcPlayAt(instance, instance.targets[0]);
                }
            }
        }
    } else if (CVisualizer* visualizer = ProcVisualizer(target)) {
        // Added under the key that End uses to remove it, so the two calls must keep naming the
        // same key.
        visualizer->AddSpellEffect(kStunOverlay, kStunOverlayList, -1, kStunOverlayKey, kStunOverlayKey);
    }
    return --life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellStun::End(CSpellInstance& instance)
{
    // The target is looked up again, and one that is gone or has no visualizer needs no removal.
    if (CVisualizer* visualizer = ProcVisualizer(ProcTargetAgent(instance)))
        visualizer->RemoveEffects(kStunOverlayKey);
    instance.done = 1;
}

void SpellStun::Save(CSpellInstance&, TSaveStream&) {}

void SpellStun::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- Deathblow, 71, and the slaying strike, 82.

bool SpellDeathStrike::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ProcSetupLife(engine, instance, kProcDelayFirst);
    return true;
}

void SpellDeathStrike::Begin(CSpellInstance& instance)
{
    // The blow falls in the first update. The remaining fifteen of the 16 pulses only let the
    // shaking last until End stops it.
    instance.At(kProcDelayFirst.delay) = 1;
    instance.At(kProcDelayFirst.life) = kDeathStrikeLife;
    ProcEffectOverTarget(instance, kDeathStrikeEffect, 20);
    // The slaying strike shows the effect but makes no sound here.
    if (instance.Type() != kSlayingStrikeType) {
        CreateSpellSound(instance);
        if (!instance.targets.empty())
            ProcPlayAt(instance, instance.targets[0]);
    }
}

int32_t SpellDeathStrike::Update(CSpellInstance& instance)
{
    return ProcCountDown(instance, kProcDelayFirst, [&] {
        // A source that is no NPC leaves before the hook, so there is neither a kill nor a shake.
        if (!instance.source.IsNpc())
            return;
        CAgent* source = SpellRecordAgent(instance.source);
        CAgent* target = ProcTargetAgent(instance);
        const bool slaying = instance.Type() == kSlayingStrikeType;
        // Deathblow passes over a target that is dying or dead, while the slaying strike takes it
        // regardless. The view shakes either way.
        if (source && target && (slaying || !(target->StateFlags & kDyingOrDead))) {
            AgentDie(*target, 0);
            // Raised after AgentDie, with the victim's index first and the killer's second.
            RaiseNpcDiedEvents(target->Index, source->Index);
        }
        g_WeaponProcHooks.shakeView(kDeathStrikeShake);
    });
}

void SpellDeathStrike::End(CSpellInstance& instance)
{
    instance.done = 1;
    // Zero ends the shaking begun in Update; it is sent even when no strike took place.
    g_WeaponProcHooks.shakeView(0);
    // A delay still above 0 means that the instance ended before its blow, and only then does the
    // slaying strike finish the casting here.
    if (instance.Type() == kSlayingStrikeType && instance.At(kProcDelayFirst.delay) > 0)
        SpellCastingFinished(instance);
}
