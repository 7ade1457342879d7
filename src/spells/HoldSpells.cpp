/*
 * Runs the spells that take hold of an agent: fear, freezing, two kinds of vanishing and lasting
 * invisibility. Setup works out the phase lengths and deals with a spell of the same type already
 * on the target, Begin starts the visual and sound, and Update counts the phases down and changes
 * the agent at set pulses. End undoes those flags and marks the instance done, or leaves a visual
 * that is still held to play out. Counters and ids live in numbered bytes of the instance, with a
 * separate layout for each type. The SpellHeld functions read the same counters to tell which
 * agents are hidden at the moment.
 */
#include "spells/HoldSpells.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "spellfx/IceMagic.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/PanicVortex.h"
#include "spellfx/ScriptedMembers.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "spells/SpellTypes.h"

#include <algorithm>

namespace {

constexpr int32_t kFearDelayByte = 64;
constexpr int32_t kFearFirstIdByte = 68;
// Four ids from byte 68 fill bytes 68 to 83, right up to the refresh flag at 84.
constexpr int32_t kFearCopiedBytes = 4;
constexpr int32_t kFearRefreshByte = 84;
constexpr int32_t kFearBoosts = 3;
constexpr uint32_t kFearStateBit = 0x800;
// Large enough to act as endless, yet far enough below the 32-bit limit that the other phases can
// be added in HoldTotal.
constexpr int32_t kFreezeEndless = 16777215;
constexpr int32_t kFreezeLevelEndless = 99;
constexpr int32_t kFreezeDamageKinds = 8;
constexpr uint32_t kHoldDyingOrDead = SF_Dying | SF_Dead;
constexpr int32_t kPanicLandByte = 64;
constexpr int32_t kPanicCastByte = 68;
// The two coordinates, the map and the event number are read from the request. The jump and after
// counters are working state written by Setup.
constexpr int32_t kVanishFirstByte = 60;
constexpr int32_t kVanishSecondByte = 64;
constexpr int32_t kVanishMapByte = 68;
constexpr int32_t kVanishJumpByte = 72;
constexpr int32_t kVanishAfterByte = 76;
constexpr int32_t kVanishEventByte = 80;
constexpr int32_t kEscapeRestartAction = 5;
constexpr int32_t kInvisibleEndless = 268435455;
constexpr int32_t kInvisiblePayByte = 68;
constexpr int32_t kInvisiblePuffHeight = 20;
constexpr int32_t kInvisibleRequestBytes = 72;

int32_t HoldRate()
{
    // Pulses per second, with 24 assumed when there is no configuration.
    return g_Config ? g_Config->gameRate : 24;
}

int32_t& HoldLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t HoldTotal(const CSpellInstance& instance)
{
    // Computed from the phases as they stand now, so code that changes execute must store
    // totalFrames again.
    return instance.cast + instance.connect + instance.execute + instance.after;
}

CAgent* HoldTarget(CSpellInstance& instance)
{
    return instance.targets.empty() ? nullptr : SpellRecordAgent(instance.targets[0]);
}

CAgent* HoldCaster(CSpellInstance& instance)
{
    return SpellRecordAgent(instance.source);
}

CVisualizer* HoldVisualizer(CAgent* agent)
{
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

int32_t HoldResistance(const CAgent& agent)
{
    // An agent without statistics counts as having no resistance, so a table value above 0 is
    // enough to freeze it.
    return agent.m_statistics ? agent.m_statistics->ResistanceToSpirit : 0;
}

// Binds the visual both ways and hands it started to the manager; false
// (and the visual deleted) without a manager.
bool HoldAddVisual(CSpellInstance& instance, CMagicVisual* visual)
{
    // Set before the manager receives the visual, because it is started there. The other direction
    // is left to the caller, which stores instance.visual only after true; after false the pointer
    // is dead.
    visual->instance = &instance;
    if (!g_MagicVisualManager) {
        delete visual;
        return false;
    }
    g_MagicVisualManager->AddSpell(visual, 0, true);
    return true;
}

void HoldPlay(CSpellInstance& instance, int32_t variant, const CSpellTarget& at)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, at);
}

void HoldPlayAtTarget(CSpellInstance& instance, int32_t variant)
{
    if (!instance.targets.empty())
        HoldPlay(instance, variant, instance.targets[0]);
}

bool HoldVisualHeld(const CSpellInstance& instance)
{
    // A pointer alone is not enough: the manager must still hold the visual before anything may be
    // called on it.
    return instance.visual && g_MagicVisualManager && g_MagicVisualManager->Holds(instance.visual);
}

// Ends the instance's visual early; without one nothing else would end the
// instance, so it is done.
void HoldEndVisualOrFinish(CSpellInstance& instance)
{
    if (HoldVisualHeld(instance))
        instance.visual->EndNow();
    else
        instance.done = 1;
}

CMagicVisual* MakeFearVisual(bool scripts)
{
    // Gives null when no such kind is registered; Begin and Load then go on without a visual.
    if (const TScriptedVisualKind* kind = FindScriptedVisualKind("CFearMagic"))
        return new CScriptedVisual(*kind, scripts);
    return nullptr;
}

// Finishes the running action sequence of the agent and starts it anew
// standing, facing where it faces.
void HoldRestartStanding(CAgent& agent)
{
    CVisualizer* visualizer = HoldVisualizer(&agent);
    if (!visualizer)
        return;
    auto& npc = static_cast<CNpc&>(agent);
    if (npc.m_actionSequence) {
        // The running sequence is finished before it is destroyed, so that it can close its step
        // properly.
        npc.m_actionSequence->Finish();
        npc.m_actionSequence.reset();
    }
    auto sequence = std::make_unique<CActionSequence>();
    TActionStep step;
    step.Action = kEscapeRestartAction;
    step.Direction = visualizer->facing;
    sequence->AddStep(step);
    sequence->SequenceFlags = kSequenceStandStill;
    // The plain pointer is kept because the unique_ptr is empty after the move. The agent owns the
    // sequence before Start runs, so code that looks at the agent during Start finds the new one.
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    started->Start(&npc, ActionClock());
}

void HoldRefreshRecords(CSpellInstance& instance)
{
    // Source and targets are both refreshed, since the caster's move also affects a target record
    // that names the caster.
    CMagicSemantic::RefreshTarget(instance.source);
    for (CSpellTarget& target : instance.targets)
        CMagicSemantic::RefreshTarget(target);
}

// The reappearance whirl becomes the instance's visual.
void HoldStartReappearance(CSpellInstance& instance)
{
    // The vanishing whirl is not ended here; it merely stops being the instance's visual.
    auto* visual = new CPanicReappearanceSpell;
    if (HoldAddVisual(instance, visual))
        instance.visual = visual;
}

} // namespace

// ---- Fear, type 3

bool SpellFear::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    const int32_t duration = SpellTableSeconds("FearDuration", instance.Level());
    if (!instance.targets.empty() && instance.targets[0].IsNpc()) {
        // Goes through the fears on the target, each search starting one past the last hit, until
        // a negative index ends it.
        for (int32_t i = engine.FindSpellOnTarget(instance.targets[0].id, kFearType, 0); i >= 0;
             i = engine.FindSpellOnTarget(instance.targets[0].id, kFearType, i + 1)) {
            CSpellInstance& running = engine.Instance(i);
            // Casts that only renew another fear, and fears already at their end, cannot be
            // prolonged, so the search moves on.
            if (running.At(kFearRefreshByte) != 0 || HoldLife(running) == 0)
                continue;
            // The running fear gets the full duration of the new level, counted from now, and its
            // visual is moved to a frame that matches its new length.
            running.execute = duration;
            HoldLife(running) = duration;
            if (HoldVisualHeld(running) && !running.done)
                static_cast<CInterpreterSpell*>(running.visual.Get())->SetFrame(HoldTotal(running));
            instance.At(kFearRefreshByte) = 1;
            // With the ids of the running fear this cast can change the existing boosts instead of
            // stacking new ones.
            for (int32_t b = 0; b < kFearCopiedBytes; ++b)
                instance.At(kFearFirstIdByte + 4 * b) = running.At(kFearFirstIdByte + 4 * b);
            break;
        }
    }
    instance.execute = duration;
    // Execute has just been replaced by the duration, so the total from the standard setup no
    // longer applies.
    instance.totalFrames = HoldTotal(instance);
    // At least one pulse: a life of 0 would finish it without its End.
    HoldLife(instance) = std::max(instance.totalFrames, 1);
    instance.At(kFearDelayByte) = instance.cast;
    return true;
}

void SpellFear::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    // The instance stores the visual only when the manager took it; otherwise HoldAddVisual has
    // already deleted it.
    if (CMagicVisual* visual = MakeFearVisual(true); visual && HoldAddVisual(instance, visual))
        instance.visual = visual;
    CreateSpellSound(instance);
    HoldPlayAtTarget(instance, 0);
}

int32_t SpellFear::Update(CSpellInstance& instance)
{
    int32_t& life = HoldLife(instance);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kFearDelayByte);
    // The fear takes hold once, on the pulse that ends the cast phase.
    if (delay > 0 && --delay == 0) {
        SpellCastingFinished(instance);
        const bool refresh = instance.At(kFearRefreshByte) != 0;
        if (CAgent* target = HoldTarget(instance)) {
            // Breaking off the fight does not depend on the resistance test below.
            if (target->m_fight)
                target->StopFight();
            if (CStatistics* statistics = target->m_statistics.get()) {
                // The resistance has to be current before it is compared.
                statistics->Recompute();
                // An equal resistance does not protect: with a table value of 40, a target at 40
                // is drained and one at 41 is not.
                if (SpellTable("FearSpiritualResistance").At(instance.Level()) >= statistics->ResistanceToSpirit) {
                    // The table value is widened before it is negated, and the result is the
                    // negative amount used for each boost.
                    const int32_t drain =
                        AddToStatistic(0, -int64_t(SpellTable("FearResistanceDrain").At(instance.Level())));
                    for (int32_t i = 0; i < kFearBoosts; ++i) {
                        int32_t& id = instance.At(kFearFirstIdByte + 4 * i);
                        // The boosts cover consecutive types from kFearFirstBoostType, one id slot
                        // each. They last for the remaining life of this cast, so they run out
                        // along with the fear.
                        if (refresh)
                            statistics->ChangeBoost(kFearFirstBoostType + i, drain, life, id);
                        else
                            statistics->AddBoost(kFearFirstBoostType + i, drain, life, &id);
                    }
                }
            }
            // The overlay is added only by a first cast, even when the target resisted the drain.
            // A renewal finds it already there.
            if (CVisualizer* visualizer = HoldVisualizer(target); visualizer && !refresh)
                visualizer->AddSpellEffect(kFearOverlay, 2, -1, 1, kFearOverlayKey);
        }
        // The running fear carries on: this cast only renewed it.
        if (refresh)
            life = 1;
    }
    // For a renewal the life was just set to 1, so this brings it to 0 and the cast ends on the
    // same pulse.
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellFear::End(CSpellInstance& instance)
{
    // A renewing cast leaves the running fear's overlay alone.
    if (instance.At(kFearRefreshByte) == 0)
        if (CAgent* target = HoldTarget(instance); CVisualizer* visualizer = HoldVisualizer(target)) {
            target->StateFlags &= ~kFearStateBit;
            visualizer->RemoveEffects(kFearOverlayKey);
        }
    HoldLife(instance) = 0;
    // Still above 0 when the fear ends during its cast phase; the caster must then be released
    // here.
    if (instance.At(kFearDelayByte) > 0)
        SpellCastingFinished(instance);
    // A renewing cast goes with its visual; without a visual nothing else
    // would release the slot.
    if (!instance.visual || instance.At(kFearRefreshByte) != 0)
        instance.done = 1;
}

void SpellFear::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellFear::Load(CSpellInstance& instance, TSaveStream& stream)
{
    // Made with false, unlike in Begin, because its state comes from the stream.
    if (CMagicVisual* visual = MakeFearVisual(false))
        LoadSpellVisual(instance, stream, visual, "a spell");
    CreateSpellSound(instance);
}

// ---- Freeze, type 5

bool SpellFreeze::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // A target that is already held by a freeze refuses another, so two casts do not share one
    // frozen flag.
    if (!instance.targets.empty() && instance.targets[0].IsNpc() &&
        engine.FindSpellOnTarget(instance.targets[0].id, kFreezeType, 0) >= 0)
        return false;
    // Level 99 is the special case that does not wear off in practice; the other levels read their
    // seconds from the table.
    instance.execute = instance.Level() == kFreezeLevelEndless
                           ? kFreezeEndless
                           : SpellTableSeconds("IceDuration", instance.Level());
    instance.totalFrames = HoldTotal(instance);
    HoldLife(instance) = std::max(instance.totalFrames, 1);
    return true;
}

void SpellFreeze::Begin(CSpellInstance& instance)
{
    // One visual, bound as the instance's: a second one would draw it all
    // twice and outlive the instance when that is released early.
    auto* visual = new CIceMagic;
    if (HoldAddVisual(instance, visual))
        instance.visual = visual;
    CAgent* caster = HoldCaster(instance);
    CAgent* target = HoldTarget(instance);
    if (caster && target)
        caster->FaceAgent(*target);
    // The target is frozen from the start if its resistance is strictly below the table value. At
    // the end of the connect phase Update tests again.
    if (target && HoldResistance(*target) < SpellTable("IceResistance").At(instance.Level()))
        target->ExtraFlags |= XF_Frozen;
    CreateSpellSound(instance);
    HoldPlayAtTarget(instance, 0);
}

int32_t SpellFreeze::Update(CSpellInstance& instance)
{
    int32_t& life = HoldLife(instance);
    if (life == 0)
        return kSpellFinished;
    CAgent* target = HoldTarget(instance);
    // Life counts down from totalFrames, so equality picks out a single pulse. With cast 10,
    // connect 5, execute 100 and after 5 the total is 120: the caster is freed and the damage
    // falls at life 110, and the resistance test follows at 105.
    if (life == instance.totalFrames - instance.cast && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        if (target)
            AgentHitByEffect(*target, HoldCaster(instance), SpellTable("IceDamage").At(instance.Level()),
                             kFreezeDamageKinds, 0, 0);
    }
    if (target && life == instance.totalFrames - instance.connect - instance.cast) {
        // The resistance may have changed since Begin. A target that now withstands the ice ends
        // the spell, and End clears the flag.
        if (HoldResistance(*target) >= SpellTable("IceResistance").At(instance.Level())) {
            life = 0;
            instance.execute = 0;
            return kSpellCallEnd;
        }
        target->ExtraFlags |= XF_Frozen;
    }
    // Placed after the damage and the flag above, so a target that is dying by now is thawed on
    // the same pulse.
    if (target && (target->StateFlags & kHoldDyingOrDead)) {
        target->ExtraFlags &= ~XF_Frozen;
        life = 0;
        instance.execute = 0;
        return kSpellCallEnd;
    }
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellFreeze::End(CSpellInstance& instance)
{
    // Cleared whether or not this cast had set it, which relies on Setup refusing a second freeze
    // on the same target.
    if (CAgent* target = HoldTarget(instance))
        target->ExtraFlags &= ~XF_Frozen;
    SpellCastingFinished(instance);
    HoldLife(instance) = 0;
    // EndNow is skipped for an instance that is already done, for instance because its visual has
    // ended.
    if (!instance.done)
        HoldEndVisualOrFinish(instance);
}

void SpellFreeze::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellFreeze::Load(CSpellInstance& instance, TSaveStream& stream)
{
    LoadSpellVisual(instance, stream, new CIceMagic(false), "a spell");
}

// ---- Panic escape, type 6

bool SpellPanic::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // The cast phase has its own counter and is left out. The same length serves twice, once for
    // the time away and once for the return. With cast 10 and length 30 the caster disappears at
    // Update 10, is placed at 40, and End is requested at 70.
    const int32_t length = instance.connect + instance.execute + instance.after;
    HoldLife(instance) = length;
    instance.At(kPanicLandByte) = length;
    instance.At(kPanicCastByte) = instance.cast;
    instance.totalFrames = 2 * length;
    return true;
}

void SpellPanic::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    auto* visual = new CPanicSpell;
    if (HoldAddVisual(instance, visual))
        instance.visual = visual;
    // The end of the vanishing whirl does not end the escape.
    instance.notify = nullptr;
}

int32_t SpellPanic::Update(CSpellInstance& instance)
{
    int32_t& life = HoldLife(instance);
    int32_t& reappear = instance.At(kPanicLandByte);
    int32_t& vanishing = instance.At(kPanicCastByte);
    // The three counters run one after another: cast, absence, return. A life of 0 alone therefore
    // does not mean that this spell is finished.
    if (vanishing > 0) {
        if (--vanishing == 0)
            if (CAgent* caster = HoldCaster(instance)) {
                caster->ExtraFlags |= XF_Invisible;
                // Locked for the absence and the return together, as long as the caster stays
                // invisible.
                caster->Lock(reappear + life);
            }
        return kSpellKeepRunning;
    }
    if (life == 0) {
        // Only with both counters at 0 is the spell over.
        if (reappear == 0)
            return kSpellFinished;
        return --reappear == 0 ? kSpellCallEnd : kSpellKeepRunning;
    }
    if (--life == 0)
        if (CAgent* caster = HoldCaster(instance)) {
            // No escape points are kept for agents: it comes back on its
            // own cell.
            caster->SetPosition(caster->CellX(), caster->CellY(), -1);
            // Done after the move and before the new whirl, so that the whirl starts from the
            // records' new position.
            HoldRefreshRecords(instance);
            HoldStartReappearance(instance);
        }
    return kSpellKeepRunning;
}

void SpellPanic::End(CSpellInstance& instance)
{
    if (CAgent* caster = HoldCaster(instance)) {
        // Made visible before the caster is released and set standing again.
        caster->ExtraFlags &= ~XF_Invisible;
        SpellCastingFinished(instance);
        HoldRestartStanding(*caster);
    }
    // Its notify was cleared at Begin: nothing else would release it.
    instance.done = 1;
}

// ---- Vanish and reappear, type 11

bool SpellVanish::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    const int32_t total = HoldTotal(instance);
    // Each half lasts the full sum of the phases. With a total of 40 the caster is moved at Update
    // 40 and End is requested at Update 80.
    instance.At(kVanishJumpByte) = total;
    instance.At(kVanishAfterByte) = total;
    instance.totalFrames = 2 * total;
    return true;
}

void SpellVanish::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    // Unlike in the panic escape, the caster disappears at Begin and not after the cast phase, and
    // it is locked for both halves.
    if (CAgent* caster = HoldCaster(instance)) {
        caster->ExtraFlags |= XF_Invisible;
        caster->Lock(instance.At(kVanishAfterByte) + instance.At(kVanishJumpByte));
    }
    auto* visual = new CPanicSpell;
    if (HoldAddVisual(instance, visual))
        instance.visual = visual;
    CreateSpellSound(instance);
    HoldPlayAtTarget(instance, 0);
}

int32_t SpellVanish::Update(CSpellInstance& instance)
{
    int32_t& jump = instance.At(kVanishJumpByte);
    if (jump > 0) {
        if (--jump == 0) {
            if (CAgent* caster = HoldCaster(instance)) {
                const int32_t first = instance.At(kVanishFirstByte), second = instance.At(kVanishSecondByte);
                // Map points are turned into cells by dividing by 32, and x comes from the sum of
                // both values. First 320 and second 640 give cell 30, 20.
                caster->SetPosition((second + first) / 32, second / 32, instance.At(kVanishMapByte));
            }
            // The records must hold the new place first, because the sound on the next line is
            // played at the target record.
            HoldRefreshRecords(instance);
            HoldPlayAtTarget(instance, 1);
            HoldStartReappearance(instance);
        }
        return kSpellKeepRunning;
    }
    int32_t& after = instance.At(kVanishAfterByte);
    // The jump and the return are both over, and End has been requested on an earlier pulse.
    if (after == 0)
        return kSpellFinished;
    return --after == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellVanish::End(CSpellInstance& instance)
{
    if (CAgent* caster = HoldCaster(instance)) {
        caster->ExtraFlags &= ~XF_Invisible;
        SpellCastingFinished(instance);
        // Tells the story script that this agent has arrived, with the event number from the
        // request. By then the caster is visible and released.
        RaiseNpcEvent6(caster->Index, instance.At(kVanishEventByte));
        if (CVisualizer* visualizer = HoldVisualizer(caster))
            visualizer->UpdateVisibility(1);
    }
    // While the reappearance whirl is held the instance stays, so the whirl can finish.
    if (!HoldVisualHeld(instance))
        instance.done = 1;
}

// Rebuilt from the request alone.
void SpellVanish::Save(CSpellInstance&, TSaveStream&) {}
void SpellVanish::Load(CSpellInstance&, TSaveStream&) {}

// ---- Invisibility, type 13

bool SpellInvisible::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    if (!instance.targets.empty() && instance.targets[0].IsNpc()) {
        // Casting on an agent that is already invisible works as a switch: the running spell is
        // ended and the new cast refused by returning false.
        const int32_t running = engine.FindSpellOnTarget(instance.targets[0].id, kInvisibleType, 0);
        if (running >= 0) {
            CSpellInstance& other = engine.Instance(running);
            if (HoldVisualHeld(other) && !other.done)
                other.visual->EndNow();
            // Called directly so that the flag and the counters are cleared at once, without
            // waiting for the next Update.
            if (other.end)
                other.end(other);
            return false;
        }
    }
    instance.execute = kInvisibleEndless;
    instance.totalFrames = HoldTotal(instance);
    HoldLife(instance) = instance.totalFrames;
    // The target turns invisible only after the cast and connect phases.
    instance.At(kSpellDelayByte) = instance.cast + instance.connect;
    return true;
}

bool SpellInvisible::VisualShown(const CSpellTarget& target)
{
    if (!target.IsNpc())
        return true;
    // The first party member is the hero; -1 stands for no party and matches no agent.
    const int32_t hero = g_PartyManager && g_PartyManager->MemberCount() > 0 ? g_PartyManager->GetMemberAgent(0) : -1;
    if (target.id == hero)
        return true;
    // For agents other than the hero the visual shows only if true sight has been learnt and the
    // agent is within its range.
    const CSkill* trueSight = g_SkillSet ? g_SkillSet->FindLearntSkill(kTrueSightSkill) : nullptr;
    const CAgent* heroAgent = hero >= 0 && g_AgentManager ? g_AgentManager->GetAgent(hero) : nullptr;
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(target.id) : nullptr;
    if (!trueSight || !heroAgent || !agent)
        return false;
    // The table counts in cells of 32 points, so a range of 5 reaches 160 points. The 64-bit
    // product cannot overflow.
    const int64_t range = int64_t(SpellTable("TrueSightRange").At(trueSight->level)) * 32;
    return int64_t(OctagonalDistance(heroAgent->X - agent->X, heroAgent->Y - agent->Y)) <= range;
}

void SpellInvisible::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    const CSpellTarget& target = instance.targets[0];
    // When the visual may not be shown, a single puff marks the spot instead, and the instance has
    // no visual of its own.
    if (VisualShown(target)) {
        auto* visual = new CInvisibilityMagic;
        if (HoldAddVisual(instance, visual))
            instance.visual = visual;
        instance.At(kInvisiblePayByte) = HoldRate();
    } else
        SpawnOneShotEffect(kInvisiblePuff, target.x, target.y + kInvisiblePuffHeight, target.z);
    CreateSpellSound(instance);
    HoldPlay(instance, 0, instance.source);
}

int32_t SpellInvisible::Update(CSpellInstance& instance)
{
    int32_t& life = HoldLife(instance);
    int32_t& delay = instance.At(kSpellDelayByte);
    CAgent* caster = HoldCaster(instance);
    // A spell ended before its delay ran out still has a waiting caster. Setting the delay to 0
    // keeps it from being released twice.
    if (life == 0) {
        if (delay > 0 && caster) {
            SpellCastingFinished(instance);
            delay = 0;
        }
        return kSpellFinished;
    }
    if (--life == 0)
        return kSpellCallEnd;
    if (delay > 0) {
        // Mana is not charged while the delay runs. On its last pulse the caster is freed and the
        // target becomes invisible.
        if (--delay == 0) {
            SpellCastingFinished(instance);
            if (CAgent* target = HoldTarget(instance)) {
                target->ExtraFlags |= XF_Invisible;
                // Raised with 1 here and with 0 in End, so scripts can follow both changes.
                RaiseNpcEvent32(target->Index, 1);
                if (target->m_magic)
                    target->m_magic->CastingFinished();
            }
        }
        return kSpellKeepRunning;
    }
    // Renewed on every pulse, so the countdown above goes from 2 to 1 and does not reach 0 by
    // itself. From here on mana decides how long the spell lasts.
    life = 2;
    int32_t& pay = instance.At(kInvisiblePayByte);
    // The old value is tested and then lowered. Starting from a rate of 24, the first pulse sees
    // 24 and the twenty-fourth sees 1, which pays and starts the count again: one payment a
    // second.
    if (pay-- <= 1) {
        pay = HoldRate();
        if (caster && caster->m_statistics)
            caster->m_statistics->Mana -= SpellTable("InvisibilityManaConsumption").At(instance.Level());
    }
    if (caster && caster->m_statistics &&
        (caster->m_statistics->Mana <= 0 || (caster->StateFlags & SF_Dead) != 0)) {
        // Brings a negative balance back to 0.
        caster->m_statistics->Mana = 0;
        // With a life of 1 the next Update reaches 0 and asks for End.
        life = 1;
        if (HoldVisualHeld(instance))
            instance.visual->EndNow();
        HoldPlay(instance, 1, instance.source);
    }
    return kSpellKeepRunning;
}

void SpellInvisible::End(CSpellInstance& instance)
{
    if (CAgent* caster = HoldCaster(instance)) {
        caster->ExtraFlags &= ~XF_Invisible;
        // Sight is worked out again after the flag is cleared, so that others can notice the
        // agent.
        if (g_AgentManager)
            g_AgentManager->RefreshSight();
        RaiseNpcEvent32(caster->Index, 0);
    }
    HoldLife(instance) = 0;
    // Releases the caster when the spell is ended before its delay has run out.
    if (instance.At(kSpellDelayByte) > 0)
        SpellCastingFinished(instance);
    if (!HoldVisualHeld(instance))
        instance.done = 1;
}

void SpellInvisible::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellInvisible::Load(CSpellInstance& instance, TSaveStream& stream)
{
    LoadSpellVisual(instance, stream, new CInvisibilityMagic(false), "a spell");
    CreateSpellSound(instance);
}

CSpellInstance* CastInvisibilityOn(int32_t agent)
{
    if (!g_MagicSemantic)
        return nullptr;
    // 72 bytes reach past the pay counter at byte 68, so the spell's working state fits in the
    // request.
    CSpellRequest request(kInvisibleRequestBytes);
    request.Type() = kInvisibleType;
    // Source and target are the same agent, so the one who pays the mana is also the one who is
    // hidden.
    request.SourceId() = agent;
    request.TargetId() = agent;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    CSpellInstance* instance = g_MagicSemantic->CastSpell(request);
    // CastSpell may give nothing, hence the check. A start delay of 0 lets the spell begin without
    // waiting.
    if (instance)
        instance->startDelay = 0;
    return instance;
}

// ---- What the hiding types hold on their agents

namespace {

void HoldMark(TSpellHeld& held, const CAgent* agent, uint32_t extraFlags)
{
    // An agent that is missing adds no mark.
    if (agent)
        held.marks.push_back({agent->Index, extraFlags, 0});
}

} // namespace

void SpellHeld::Panic(CSpellInstance& instance, TSpellHeld& held)
{
    // Hidden from the end of the vanishing whirl until End.
    const bool hidden = instance.startDelay == -1 && instance.At(kPanicCastByte) == 0 &&
                        (HoldLife(instance) > 0 || instance.At(kPanicLandByte) > 0);
    if (hidden)
        HoldMark(held, HoldCaster(instance), XF_Invisible);
}

void SpellHeld::Vanish(CSpellInstance& instance, TSpellHeld& held)
{
    // Begin hides the caster only with exactly one target, so the count is tested here too. Both
    // halves count as hidden, because the flag lasts until End.
    const bool hidden = instance.startDelay == -1 && instance.TargetCount() == 1 &&
                        (instance.At(kVanishJumpByte) > 0 || instance.At(kVanishAfterByte) > 0);
    if (hidden)
        HoldMark(held, HoldCaster(instance), XF_Invisible);
}

void SpellHeld::Invisible(CSpellInstance& instance, TSpellHeld& held)
{
    // A delay of 0 means Update has set the flag, and a life above 0 that End has not yet cleared
    // it. The mark goes to the target, the agent that Update made invisible.
    const bool hidden = instance.startDelay == -1 && instance.At(kSpellDelayByte) == 0 && HoldLife(instance) > 0;
    if (hidden)
        HoldMark(held, HoldTarget(instance), XF_Invisible);
}
