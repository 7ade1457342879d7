/*
 * Carries out the spells that hinder or take over creatures: freezing, slowing, weakening,
 * blinding, charming, caging, and a mass slowing that casts the attractor on enemies. Setup fills
 * the instance, Begin spawns the opening patterns and sets two counters, and Update counts both
 * down, one step per call. The delay marks the moment the casting is reported finished, which for
 * several spells is also when the effect lands; the life decides when Update asks for End. End
 * undoes what was done to the target and reports the casting if the delay was still running.
 * Whatever must last between calls is kept in the instance's byte slots, so the order Setup,
 * Begin, Update, End matters.
 */
#include "spells/ControlSpells.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "effects/AnimEffects.h"
#include "effects/BoltEffect.h"
#include "graphics/DrawCommands.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "rules/Statistics.h"
#include "spellfx/SimpleIceMagic.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "spells/WeaponProcSpells.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

TControlSpellWorldHooks g_ControlSpellWorldHooks;

namespace {

constexpr int32_t kControlEffectList = 2;
constexpr int32_t kControlOverlayList = 2;
constexpr int32_t kControlAttackRequestBytes = 84;
constexpr int32_t kControlTimestopFlags = kSpellSourceAgent | kSpellTargetAgent;
constexpr int32_t kControlTimestopLife = 128;
constexpr int32_t kControlTimestopShake = 8;
constexpr int32_t kControlSetupDelay = 8;
// One more than the set-up delay. If Begin returns early, the eighth update still reports the
// casting and the ninth asks for End.
constexpr int32_t kControlSetupLife = 9;
constexpr int32_t kAttractorArc = 125;
constexpr int32_t kAttractorOverlay = 228;
constexpr int32_t kCurseRing = 143;
constexpr int32_t kCurseFlash = 75;
constexpr int32_t kCurseFlashDelay = 10;
constexpr int32_t kCurseOverlay = 225;
constexpr int32_t kBlindLine = 209;
constexpr int32_t kBlindRing = 199;
constexpr int32_t kBlindSilhouette = 6345;
constexpr int32_t kControlOutline = 198;
constexpr int32_t kCharmArc = 214;
constexpr int32_t kCharmFlash = 238;
constexpr int32_t kCharmOverlay = 226;
constexpr int32_t kCharmHardening = 10;
constexpr int32_t kCharmFailedVariant = 3;
constexpr int32_t kCageOutline = 277;
constexpr int32_t kCageFailedLife = 30;
constexpr int32_t kCageLostLife = 24;
// The cage's delay starts at 16 and sends its approach bolts when it stands at 8, so eight updates
// pass before they fly.
constexpr int32_t kCageStart = 16;
constexpr int32_t kCageApproach = 8;
constexpr int32_t kCageOutlineEvery = 14;
constexpr int32_t kCageBoltValue = 5;
constexpr int32_t kCageApproachFrames = 8;
constexpr int32_t kCageBarFrames = 2;
// Without the creature's measures: the reach, the bolts' height and the
// cage's height.
constexpr int32_t kCageReach = 64;
constexpr int32_t kCageBoltHeight = 32;
constexpr int32_t kCageHeight = 128;
// Radians per update; a full turn takes about 63 updates.
constexpr float kCageTurn = 0.1f;
constexpr uint32_t kControlDyingOrDead = SF_Dying | SF_Dead;

int32_t& ControlLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& ControlDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

// At least 1, because Update treats a life of 0 as already finished and would never ask for End.
int32_t ControlTotal(const CSpellInstance& instance)
{
    return std::max(instance.cast + instance.connect + instance.execute + instance.after, 1);
}

// The standard set-up with life = total and delay = cast.
void ControlStandardSetup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.totalFrames = ControlTotal(instance);
    ControlLife(instance) = instance.totalFrames;
    ControlDelay(instance) = instance.cast;
}

// Source, one target and the handlers, with a short life the Begin
// replaces.
void ControlShortSetup(CMagicSemantic& engine, CSpellInstance& instance)
{
    // Source and target come first, since a Setup that goes on to test the target, as the
    // attractor's does, needs them filled in.
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    ControlDelay(instance) = kControlSetupDelay;
    ControlLife(instance) = kControlSetupLife;
    instance.totalFrames = kControlSetupLife;
}

// The target NPC already holds a running spell of the type.
bool ControlAlreadyOn(CMagicSemantic& engine, CSpellInstance& instance, int32_t type)
{
    // A target that is a bare point never counts as taken. The search gives an index, so 0 is a
    // hit as well.
    return !instance.targets.empty() && instance.targets[0].IsNpc() &&
           engine.FindSpellOnTarget(instance.targets[0].id, type, 0) >= 0;
}

CVisualizer* ControlVisualizer(CAgent* agent)
{
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

// A creature without statistics counts as having no resistance, so it falls below every positive
// threshold of the charm and cage tables.
int32_t ControlResistance(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->ResistanceToSpirit : 0;
}

void ControlPlay(CSpellInstance& instance, int32_t variant, const CSpellTarget& at)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, at);
}

void ControlPlayAtTarget(CSpellInstance& instance, int32_t variant)
{
    if (!instance.targets.empty())
        ControlPlay(instance, variant, instance.targets[0]);
}

void ControlSoundAtSource(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    ControlPlay(instance, 0, instance.source);
}

void ControlLockTarget(CSpellInstance& instance, int32_t pulses)
{
    if (!instance.targets.empty() && instance.targets[0].IsNpc())
        if (CAgent* target = SpellFirstTarget(instance))
            target->Lock(pulses);
}

// One pulse less of life; End at the last.
int32_t ControlCountDown(CSpellInstance& instance)
{
    // Callers must have returned on a life of 0 already; from 0 this would step to -1 and miss the
    // end.
    int32_t& life = ControlLife(instance);
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// The overlay on every promoted target that has a visualizer.
void ControlOverlayTargets(CSpellInstance& instance, int32_t animation, int32_t key)
{
    // Callers repeat this on every update while the spell holds. The key is what RemoveEffects
    // later uses to find the overlay.
    for (const CSpellTarget& target : instance.targets)
        if (CVisualizer* visualizer = ControlVisualizer(SpellRecordAgent(target)))
            visualizer->AddSpellEffect(animation, kControlOverlayList, -1, key, key);
}

void ControlRemoveOverlay(CSpellInstance& instance, int32_t key)
{
    if (!instance.targets.empty() && instance.targets[0].IsNpc())
        if (CVisualizer* visualizer = ControlVisualizer(SpellFirstTarget(instance)))
            visualizer->RemoveEffects(key);
}

// A one-shot effect starting after `delay` updates; its frame count.
int32_t ControlOneShot(int32_t animation, int32_t x, int32_t y, int32_t z, int32_t delay)
{
    // WorldToMap changes the coordinates in place, so the effect below is placed in map units.
    // Callers pass world coordinates and must not convert them first.
    WorldToMap(x, y, z);
    auto* effect =
        new CSimpleAnimEffect(float(x), float(y), float(z), animation, kControlEffectList, -1, 0, kAnimEffectCentred | 2);
    effect->SetKind(kAnimKindUncovered);
    effect->m_startDelay = delay;
    // The start delay is not part of the count; a caller that waits for the effect adds it, as the
    // curse does.
    return SpawnFrameCount(animation, kControlEffectList);
}

// The caster's silhouette of a picture of the image block cache.
void ControlSilhouette(int32_t image, int32_t x, int32_t y, int32_t z, int32_t rowSpacing)
{
    if (!g_ImageManager)
        return;
    // The slot is held only while the pattern is spawned. It is given back even when no record was
    // found, so each successful request has its release.
    const int32_t slot = g_ImageManager->RequestImage(image, 0);
    if (slot < 0)
        return;
    if (const TImageRecord* record = g_ImageManager->GetImage(slot, 0))
        SpawnOutlinePattern(x, y, z, record, kControlOutline, kControlEffectList, 1, rowSpacing, 0);
    g_ImageManager->ReleaseImage(slot, 0, 1);
}

// A bolt between two world points.
void ControlBolt(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t colour,
                 int32_t value, int32_t frames)
{
    WorldToMap(x1, y1, z1);
    WorldToMap(x2, y2, z2);
    new CBoltEffect(x1, y1, z1, x2, y2, z2, colour, value, frames);
}

// ---- The cage's bolts

// The approach bolts: red 15 of 31, green up to 15, blue 31.
int32_t CageApproachColour()
{
    // The green value is capped by the pixel format's limit. With green at 15 the result is 31231
    // in the 565 format and 15871 in the 555 format; only the position of red differs.
    const int32_t green = std::min(15, g_EffectGreenMax);
    return g_EffectIs565 ? (15 << 11) | (green << 5) | 31 : (15 << 10) | (green << 5) | 31;
}

int32_t CageBarColour()
{
    // Both constants mean red 4 and blue 4: 0x2004 has red at bit 11 for the 565 format, 0x1004 at
    // bit 10 for the 555 format. Green is 24 or the format's limit, if lower.
    return (std::min(24, g_EffectGreenMax) << 5) + (g_EffectIs565 ? 0x2004 : 0x1004);
}

// Four points around the target at the angle's quarter turns.
void CagePoints(const CSpellTarget& t, float angle, float reach, int32_t points[4][2])
{
    // Each point is an x and z pair; heights are left to the caller. With angle 0 and reach 64 the
    // offsets are (64, 0), (0, 64), (-64, 0) and (0, -64). Neighbouring indexes are neighbouring
    // corners, which the bars depend on.
    for (int32_t k = 0; k < 4; ++k) {
        const float a = angle + float(k) * std::numbers::pi_v<float> / 2.0f;
        points[k][0] = t.x + int32_t(std::cos(a) * reach);
        points[k][1] = t.z + int32_t(std::sin(a) * reach);
    }
}

// Four bolts leave the caster 64 above its base and strike the corners the cage will start from.
// The angle is still the 0 set by Begin, because Update turns the cage only after this step.
void CageApproachBolts(CSpellInstance& instance)
{
    if (instance.targets.empty())
        return;
    const CSpellTarget& t = instance.targets[0];
    const CSpellTarget& s = instance.source;
    int32_t points[4][2];
    CagePoints(t, CageAngle(instance), float(kCageReach), points);
    for (const auto& p : points)
        ControlBolt(s.x, s.y + 64, s.z, p[0], t.y + kCageBoltHeight, p[1], CageApproachColour(), kCageBoltValue,
                    kCageApproachFrames);
    ControlPlayAtTarget(instance, 1);
}

// Draws the whole cage anew on each call: three horizontal bars on each of four sides and four
// uprights, 16 bolts in all. They last two frames each, so the cage vanishes soon after the calls
// stop.
void CageBars(CSpellInstance& instance)
{
    if (instance.targets.empty())
        return;
    const CSpellTarget& t = instance.targets[0];
    const float angle = CageAngle(instance);
    // The cage breathes as it turns: the sine moves the reach between 64 and 80, starting at 72
    // for angle 0.
    const float reach = float(kCageReach) + 8.0f * (std::sin(angle) + 1.0f);
    int32_t p[4][2];
    CagePoints(t, angle, reach, p);
    const int32_t colour = CageBarColour();
    const int32_t heights[3] = {t.y, t.y + kCageHeight / 2, t.y + kCageHeight};
    for (int32_t k = 0; k < 4; ++k) {
        // The remainder joins the last corner to the first and closes the square.
        const int32_t n = (k + 1) % 4;
        for (int32_t h : heights)
            ControlBolt(p[k][0], h, p[k][1], p[n][0], h, p[n][1], colour, kCageBoltValue, kCageBarFrames);
        ControlBolt(p[k][0], t.y, p[k][1], p[k][0], t.y + kCageHeight, p[k][1], colour, kCageBoltValue,
                    kCageBarFrames);
    }
}

void CageTargetOutline(CSpellInstance& instance)
{
    CAgent* target = SpellFirstTarget(instance);
    CVisualizer* visualizer = ControlVisualizer(target);
    // The outline follows the picture the visualizer holds at this moment, so without picture data
    // there is nothing to trace.
    if (!visualizer || !visualizer->imageData || instance.targets.empty())
        return;
    const CSpellTarget& t = instance.targets[0];
    SpawnOutlinePattern(t.x, t.y + t.height / 2, t.z, visualizer->imageData, kCageOutline, kControlEffectList, 1,
                        kCageOutlineEvery, 0);
}

// Life one less; at 0 a permanent cage starts another round.
int32_t CageCountDown(CSpellInstance& instance)
{
    // A permanent cage never lets the life rest at 0: it goes back to 8 as soon as it runs out.
    // Such a cage stops only through the target's death or an End called from elsewhere.
    int32_t& life = ControlLife(instance);
    if (--life != 0)
        return kSpellKeepRunning;
    if (instance.At(kCagePermanentByte) != 0) {
        life = kCageApproach;
        return kSpellKeepRunning;
    }
    return kSpellCallEnd;
}

// ---- Magicattractor helpers

bool AttractorHasTarget(CSpellInstance& instance)
{
    // The attractor changes exactly one creature. Begin, Update and End share this test so that
    // values are only put back on a target for which they were remembered.
    return instance.TargetCount() == 1 && instance.targets[0].IsNpc();
}

} // namespace

float CageAngle(CSpellInstance& instance)
{
    // The slot holds the float's bit pattern, not a rounded number, so reading and writing must
    // both go through these two functions. An ordinary integer conversion would lose the fraction.
    return std::bit_cast<float>(instance.At(kCageAngleByte));
}

void SetCageAngle(CSpellInstance& instance, float angle)
{
    instance.At(kCageAngleByte) = std::bit_cast<int32_t>(angle);
}

// ---- Ice block, type 30

bool SpellIceBlock::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // Asked after the standard set-up, which supplies the target. One ice block per creature keeps
    // the first one's End from thawing it under a second.
    if (ControlAlreadyOn(engine, instance, kSpellIceBlock))
        return false;
    instance.totalFrames = ControlTotal(instance);
    ControlLife(instance) = instance.totalFrames;
    return true;
}

void SpellIceBlock::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    StartSpellVisual(instance, new CSimpleIceMagic);
    CAgent* caster = SpellCaster(instance);
    CAgent* target = instance.targets[0].IsNpc() ? SpellFirstTarget(instance) : nullptr;
    if (caster && target)
        caster->FaceAgent(*target);
    // The creature is frozen from the first moment, before the casting is over; Update sets the
    // flag again once casting and connecting have passed.
    if (target)
        target->ExtraFlags |= XF_Frozen;
}

int32_t SpellIceBlock::Update(CSpellInstance& instance)
{
    int32_t& life = ControlLife(instance);
    if (life == 0)
        return kSpellFinished;
    CAgent* target = instance.targets.empty() || !instance.targets[0].IsNpc() ? nullptr : SpellFirstTarget(instance);
    // Life counts down from the total, so elapsed time is read as total minus life. With a total
    // of 60, a cast of 10 and a connect of 5, the casting is reported at life 50 and the frozen
    // flag is renewed at life 45.
    if (life == instance.totalFrames - instance.cast)
        SpellCastingFinished(instance);
    if (target && life == instance.totalFrames - instance.cast - instance.connect)
        target->ExtraFlags |= XF_Frozen;
    // A dying creature must not stay frozen. The flag is cleared, the visual is told to end at
    // once, and the life is set to 0 so that a further Update reports the spell finished.
    if (target && (target->StateFlags & kControlDyingOrDead)) {
        target->ExtraFlags &= ~uint32_t(XF_Frozen);
        life = 0;
        instance.execute = 0;
        if (CMagicVisual* visual = HeldSpellVisual(instance))
            visual->EndNow();
        return kSpellCallEnd;
    }
    return ControlCountDown(instance);
}

void SpellIceBlock::End(CSpellInstance& instance)
{
    // Thaws the target on the ordinary way out; after a death Update has already cleared the flag,
    // and clearing it twice changes nothing.
    if (!instance.targets.empty() && instance.targets[0].IsNpc())
        if (CAgent* target = SpellFirstTarget(instance))
            target->ExtraFlags &= ~uint32_t(XF_Frozen);
    if (ControlDelay(instance) > 0)
        SpellCastingFinished(instance);
    if (!instance.done)
        EndSpellVisual(instance);
    ControlLife(instance) = 0;
}

void SpellIceBlock::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellIceBlock::Load(CSpellInstance& instance, TSaveStream& stream)
{
    LoadSpellVisual(instance, stream, new CSimpleIceMagic, "an ice block");
}

// ---- Magicattractor, type 18

bool SpellAttractor::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ControlShortSetup(engine, instance);
    // A second attractor is refused because Begin would remember the already reduced speed, and
    // End would then restore that as the normal one.
    return !ControlAlreadyOn(engine, instance, kSpellAttractor);
}

void SpellAttractor::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    // A quiet attractor spawns no arc and takes effect on its first update. Otherwise the effect
    // waits for the number the arc pattern returns.
    int32_t& delay = ControlDelay(instance);
    if (instance.At(kAttractorQuietByte) != 0) {
        delay = 1;
    } else {
        const CSpellTarget& s = instance.source;
        const CSpellTarget& t = instance.targets[0];
        delay = SpawnArcPattern(s.x, s.y + 64, s.z, t.x, t.y + 64, t.z, kAttractorArc, kControlEffectList, 0, nullptr);
    }
    // The values are remembered before Update changes them. Whether the creature was running
    // matters too, since its speed is reckoned differently for walking and running.
    if (CAgent* target = AttractorHasTarget(instance) ? SpellFirstTarget(instance) : nullptr) {
        instance.At(kAttractorSpeedByte) = target->Walkspeed;
        instance.At(kAttractorRunningByte) = (target->StateFlags & SF_Running) ? 1 : 0;
        instance.At(kAttractorDelayByte) = target->ClassValues.FightSpeed;
    }
    ControlLife(instance) = delay + SpellTableSeconds("MagicAttractorDuration", instance.Level());
    ControlSoundAtSource(instance);
}

int32_t SpellAttractor::Update(CSpellInstance& instance)
{
    if (ControlLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = ControlDelay(instance);
    // The slowing happens once, on the update that brings the delay to 0. The test for a positive
    // delay keeps later updates from doubling FightSpeed again.
    if (delay > 0 && --delay == 0) {
        if (instance.At(kAttractorQuietByte) == 0)
            SpellCastingFinished(instance);
        if (CAgent* target = AttractorHasTarget(instance) ? SpellFirstTarget(instance) : nullptr) {
            const int32_t remembered = instance.At(kAttractorSpeedByte);
            // Reckoned from the remembered speed, not the present one: a remembered 8 becomes 2
            // for a creature that was running at Begin and 4 for one that was not.
            target->Walkspeed = uint8_t(instance.At(kAttractorRunningByte) ? remembered / 4 : remembered / 2);
            target->ClassValues.FightSpeed = int16_t(2 * target->ClassValues.FightSpeed);
            if (CVisualizer* visualizer = ControlVisualizer(target))
                visualizer->AddSpellEffect(kAttractorOverlay, kControlOverlayList, -1, kAttractorOverlayKey,
                                           kAttractorOverlayKey);
        }
    }
    return ControlCountDown(instance);
}

void SpellAttractor::End(CSpellInstance& instance)
{
    if (CAgent* target = AttractorHasTarget(instance) ? SpellFirstTarget(instance) : nullptr) {
        const int32_t remembered = instance.At(kAttractorSpeedByte);
        const bool wasRunning = instance.At(kAttractorRunningByte) != 0;
        const bool runs = (target->StateFlags & SF_Running) != 0;
        // The creature may have changed its gait since Begin, and a running speed is taken as
        // twice the walking one. A remembered 8 comes back as 4 if it ran then and walks now, as
        // 16 if it walked then and runs now, and as 8 otherwise.
        int32_t speed = remembered;
        if (wasRunning && !runs)
            speed = remembered / 2;
        else if (!wasRunning && runs)
            speed = remembered * 2;
        target->Walkspeed = uint8_t(speed);
        target->ClassValues.FightSpeed = int16_t(instance.At(kAttractorDelayByte));
        if (CVisualizer* visualizer = ControlVisualizer(target)) {
            visualizer->RemoveEffects(kAttractorOverlayKey);
            ControlPlayAtTarget(instance, 1);
        }
    }
    ControlLife(instance) = 0;
    // Quiet attractors never report a casting, neither here nor in Update.
    if (ControlDelay(instance) > 0 && instance.At(kAttractorQuietByte) == 0)
        SpellCastingFinished(instance);
    instance.done = 1;
}

// Writes nothing to the stream, and Load reads nothing from it; the two must stay in step.
void SpellAttractor::Save(CSpellInstance&, TSaveStream&) {}

void SpellAttractor::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- Curse, type 46

bool SpellCurse::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ControlStandardSetup(engine, instance);
    return true;
}

void SpellCurse::Begin(CSpellInstance& instance)
{
    // Replaces the cast time Setup had put in: the curse lands on the eighth update.
    ControlDelay(instance) = kControlSetupDelay;
    int32_t ring = 0;
    if (!instance.targets.empty()) {
        const CSpellTarget& t = instance.targets[0];
        ring = SpawnRingPattern(t.x, t.y + 64, t.z, kCurseRing, kControlEffectList, 32.0f, 8, 64, 64, 0.8f, nullptr);
    }
    // The lock covers the ring and eight updates more, while the life also gets the duration. A
    // ring of 20 and a duration of 100 lock the target for 28 and let the curse live 128.
    ControlLife(instance) = ring + 8;
    ControlLockTarget(instance, ring + 8);
    ControlLife(instance) += SpellTableSeconds("CurseDuration", instance.Level());
    ControlSoundAtSource(instance);
}

int32_t SpellCurse::Update(CSpellInstance& instance)
{
    int32_t& life = ControlLife(instance);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = ControlDelay(instance);
    if (delay > 0 && --delay == 0) {
        if (!instance.targets.empty()) {
            const CSpellTarget& t = instance.targets[0];
            // The life is lengthened by the flash and its wait of 10 before the boosts are made,
            // because they take the life as their own duration.
            life += ControlOneShot(kCurseFlash, t.x, t.y + 96, t.z, kCurseFlashDelay) + kCurseFlashDelay;
        }
        // Only a creature as source reports the casting and weakens the targets; from any other
        // source the curse shows its effects alone.
        if (instance.source.IsNpc()) {
            SpellCastingFinished(instance);
            const int32_t level = instance.Level();
            const int32_t g = SpellTable("CurseOffenseLost").At(level);
            const int32_t h = SpellTable("CurseDefenseLost").At(level);
            const int32_t f = SpellTable("CurseResistanceLost").At(level);
            for (const CSpellTarget& target : instance.targets) {
                CAgent* agent = SpellRecordAgent(target);
                CStatistics* s = agent ? agent->m_statistics.get() : nullptr;
                if (!s)
                    continue;
                // Each loss is a negative boost reckoned from the target's own present value. A
                // table entry of 0 adds no boost at all. The boosts are given the remaining life
                // and no id slot, so End has none to remove.
                if (g != 0)
                    s->AddBoost(2, SpellPercentOf(-int64_t(g), s->Offense), life, nullptr);
                if (h != 0)
                    s->AddBoost(3, SpellPercentOf(-int64_t(h), s->Defense), life, nullptr);
                if (f != 0) {
                    // One table entry serves all four resistances, but each loss is reckoned from
                    // that resistance's own value.
                    s->AddBoost(8, SpellPercentOf(-int64_t(f), s->ResistanceToFire), life, nullptr);
                    s->AddBoost(7, SpellPercentOf(-int64_t(f), s->ResistanceToPoison), life, nullptr);
                    s->AddBoost(6, SpellPercentOf(-int64_t(f), s->ResistanceToLightning), life, nullptr);
                    s->AddBoost(9, SpellPercentOf(-int64_t(f), s->ResistanceToSpirit), life, nullptr);
                }
            }
        }
    }
    // Also true on the very update in which the curse lands, so the overlay appears together with
    // the losses and is renewed until the end.
    if (delay == 0)
        ControlOverlayTargets(instance, kCurseOverlay, kCurseOverlayKey);
    return ControlCountDown(instance);
}

void SpellCurse::End(CSpellInstance& instance)
{
    ControlRemoveOverlay(instance, kCurseOverlayKey);
    instance.done = 1;
    ControlLife(instance) = 0;
    if (ControlDelay(instance) > 0)
        SpellCastingFinished(instance);
}

void SpellCurse::Save(CSpellInstance&, TSaveStream&) {}

void SpellCurse::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- Blind, type 47

bool SpellBlind::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ControlStandardSetup(engine, instance);
    return true;
}

void SpellBlind::Begin(CSpellInstance& instance)
{
    int32_t& delay = ControlDelay(instance);
    const CSpellTarget& s = instance.source;
    // The delay becomes the number returned by the line pattern from caster to target. The ring is
    // given the same number, so it has to be spawned after the line.
    delay = 0;
    if (!instance.targets.empty()) {
        const CSpellTarget& t = instance.targets[0];
        delay = SpawnLinePattern(s.x, s.y + 64, s.z, t.x, t.y + 64, t.z, kBlindLine, kControlEffectList, 48.0f, 8,
                                 nullptr, 0);
        ControlSilhouette(kBlindSilhouette, s.x, s.y + 96, s.z, 3);
        SpawnRingPattern(t.x, t.y + 96, t.z, kBlindRing, kControlEffectList, 32.0f, delay, 112, 8, 0.5f, nullptr);
    }
    // A delay of 0 would never report the cast finished.
    delay = std::max(delay, 1);
    // The duration is counted from the moment the blindness lands, so the delay is added. The lock
    // outlasts the delay by eight updates.
    ControlLife(instance) = delay + SpellTableSeconds("BlindDuration", instance.Level());
    ControlLockTarget(instance, delay + 8);
    ControlSoundAtSource(instance);
}

int32_t SpellBlind::Update(CSpellInstance& instance)
{
    int32_t& life = ControlLife(instance);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = ControlDelay(instance);
    if (delay > 0 && --delay == 0) {
        SpellCastingFinished(instance);
        const int32_t b = SpellTable("BlindSightLost").At(instance.Level());
        for (const CSpellTarget& target : instance.targets) {
            CAgent* agent = SpellRecordAgent(target);
            if (!agent)
                continue;
            // The sight loss takes the remaining life as its duration. Stopping the fight lies
            // outside this test, so a level with no sight loss still interrupts the target.
            if (b != 0 && agent->m_statistics)
                agent->m_statistics->AddBoost(4, SpellPercentOf(-int64_t(b), agent->m_statistics->Sight), life, nullptr);
            agent->StopFight();
            ControlPlay(instance, 1, target);
        }
    }
    // Shows the same animation as the curse but under the blindness's own key, the one End passes
    // to RemoveEffects.
    if (delay == 0 && !instance.targets.empty() && instance.targets[0].IsNpc())
        if (CVisualizer* visualizer = ControlVisualizer(SpellFirstTarget(instance)))
            visualizer->AddSpellEffect(kCurseOverlay, kControlOverlayList, -1, kBlindOverlayKey, kBlindOverlayKey);
    return ControlCountDown(instance);
}

void SpellBlind::End(CSpellInstance& instance)
{
    // The lost sight is a boost with its own duration; what End clears is the agent flag and the
    // overlay.
    if (!instance.targets.empty() && instance.targets[0].IsNpc())
        if (CAgent* target = SpellFirstTarget(instance); target && target->IsPromoted()) {
            target->StateFlags &= ~kBlindAgentFlag;
            if (CVisualizer* visualizer = ControlVisualizer(target))
                visualizer->RemoveEffects(kBlindOverlayKey);
        }
    instance.done = 1;
    ControlLife(instance) = 0;
    if (ControlDelay(instance) > 0)
        SpellCastingFinished(instance);
}

void SpellBlind::Save(CSpellInstance&, TSaveStream&) {}

void SpellBlind::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- Charm, type 49

bool SpellCharm::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ControlStandardSetup(engine, instance);
    // The old alignment by id; none until the charm takes hold.
    instance.At(kCharmOldAlignmentByte) = -1;
    return true;
}

void SpellCharm::Begin(CSpellInstance& instance)
{
    int32_t& delay = ControlDelay(instance);
    delay = kControlSetupDelay;
    const CAgent* caster = SpellCaster(instance);
    // Half the caster's height, or 64 without a caster, is used at both ends of the arc, whatever
    // the target's height.
    const int32_t a = caster ? caster->GetHeight() / 2 : 64;
    ControlSoundAtSource(instance);
    if (instance.targets.empty())
        return;
    const CSpellTarget& s = instance.source;
    const CSpellTarget& t = instance.targets[0];
    const int32_t arc = SpawnArcPattern(s.x, s.y + a, s.z, t.x, t.y + a, t.z, kCharmArc, kControlEffectList, 0, nullptr);
    // The cast must be reported finished once the arc is there.
    delay = std::max(arc, 1);
    // For a target that is no creature the life stays at the total from Setup; no resistance is
    // tested and no alignment remembered.
    if (!t.IsNpc())
        return;
    CAgent* target = SpellFirstTarget(instance);
    if (!target) {
        instance.At(kControlFailedByte) = 1;
        return;
    }
    // The resistance must be strictly below the table entry: against an entry of 30, a resistance
    // of 29 yields and 30 withstands.
    if (ControlResistance(*target) < SpellTable("CharmResistance").At(instance.Level())) {
        target->Lock(delay + 16);
        // Remembered now, though the alignment changes only when the delay runs out. An End that
        // comes earlier simply writes the same value back.
        instance.At(kCharmOldAlignmentByte) = target->m_alignment;
        ControlLife(instance) = delay + SpellTableSeconds("CharmDuration", instance.Level());
    } else {
        instance.At(kControlFailedByte) = 1;
        // One update longer than the delay: with a delay of 5, the fifth update reports the
        // casting and plays the failure sound, and the sixth asks for End. End does not report the
        // casting of a failed charm, so the delay has to run out first.
        ControlLife(instance) = delay + 1;
    }
}

int32_t SpellCharm::Update(CSpellInstance& instance)
{
    int32_t& life = ControlLife(instance);
    if (life == 0)
        return kSpellFinished;
    const bool failed = instance.At(kControlFailedByte) != 0;
    CAgent* target = instance.targets.empty() || !instance.targets[0].IsNpc() ? nullptr : SpellFirstTarget(instance);
    int32_t& delay = ControlDelay(instance);
    if (delay > 0 && --delay == 0) {
        SpellCastingFinished(instance);
        if (failed) {
            ControlPlayAtTarget(instance, kCharmFailedVariant);
        } else if (target) {
            // The target joins the caster's side, and then fights are stopped in both directions:
            // its own, and those that others have with it.
            if (const CAgent* caster = SpellCaster(instance))
                target->m_alignment = caster->m_alignment;
            target->StopFight();
            if (g_AgentManager)
                g_AgentManager->StopFightsAgainst(target->Index);
            if (CStatistics* s = target->m_statistics.get()) {
                // Raised in the present and the base value, and End does not take it back, so each
                // charm makes the next harder. At a table entry of 30, a resistance of 15 yields
                // twice, rising to 25 and then 35, and withstands the third attempt.
                s->ResistanceToSpirit += kCharmHardening;
                s->BaseResistanceToSpirit += kCharmHardening;
            }
            ControlPlayAtTarget(instance, 1);
            const CSpellTarget& t = instance.targets[0];
            ControlOneShot(kCharmFlash, t.x, t.y + 64, t.z, 0);
        }
    }
    if (delay == 0 && !failed && target) {
        // Death ends the charm at once instead of letting the duration run on; End then still
        // restores the old alignment.
        if (target->StateFlags & SF_Dead) {
            life = 0;
            return kSpellCallEnd;
        }
        if (CVisualizer* visualizer = ControlVisualizer(target))
            visualizer->AddSpellEffect(kCharmOverlay, kControlOverlayList, -1, kCharmOverlayKey, kCharmOverlayKey);
    }
    return ControlCountDown(instance);
}

void SpellCharm::End(CSpellInstance& instance)
{
    // A failed charm changed neither alignment nor overlay, so there is nothing to undo.
    if (instance.At(kControlFailedByte) != 0) {
        instance.done = 1;
        return;
    }
    CAgent* target = instance.targets.empty() || !instance.targets[0].IsNpc() ? nullptr : SpellFirstTarget(instance);
    if (target) {
        // -1 means that no old alignment is known, and the creature keeps the one it has.
        if (instance.At(kCharmOldAlignmentByte) != -1)
            target->m_alignment = instance.At(kCharmOldAlignmentByte);
        // Fights picked up under the caster's alignment no longer fit the restored one, so they
        // are stopped in both directions again.
        target->StopFight();
        if (g_AgentManager)
            g_AgentManager->StopFightsAgainst(target->Index);
        if (CVisualizer* visualizer = ControlVisualizer(target))
            visualizer->RemoveEffects(kCharmOverlayKey);
        ControlPlayAtTarget(instance, 2);
    }
    instance.done = 1;
    ControlLife(instance) = 0;
    if (ControlDelay(instance) > 0)
        SpellCastingFinished(instance);
}

void SpellCharm::Save(CSpellInstance& instance, TSaveStream& stream)
{
    // The alignment is written by name rather than by id, and Load looks the name up to get the id
    // back. With no old alignment a null string is written.
    const CAlignment* old =
        g_AlignmentManager ? g_AlignmentManager->FindAlignmentById(instance.At(kCharmOldAlignmentByte)) : nullptr;
    stream.WriteString(old ? old->Name.c_str() : nullptr);
}

void SpellCharm::Load(CSpellInstance& instance, TSaveStream& stream)
{
    CreateSpellSound(instance);
    char* name = nullptr;
    stream.ReadString(&name);
    const CAlignment* old = name && g_AlignmentManager ? g_AlignmentManager->FindAlignment(name) : nullptr;
    // A missing or unknown name gives -1, so End will leave the alignment alone.
    instance.At(kCharmOldAlignmentByte) = old ? old->Id : -1;
    // The string read from the stream belongs to this function and is released after its last use.
    MemFree(name);
}

// ---- Cage, type 63

bool SpellCage::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    ControlShortSetup(engine, instance);
    return true;
}

void SpellCage::Begin(CSpellInstance& instance)
{
    SetCageAngle(instance, 0.0f);
    ControlDelay(instance) = kCageStart;
    const int32_t c = SpellTableSeconds("CageDuration", instance.Level());
    ControlSoundAtSource(instance);
    int32_t& life = ControlLife(instance);
    // A cage on a bare spot locks nobody and is never resisted; it stands for the whole duration.
    if (instance.targets.empty() || !instance.targets[0].IsNpc()) {
        life = c + kCageStart;
        return;
    }
    CAgent* target = SpellFirstTarget(instance);
    if (!target) {
        instance.At(kControlFailedByte) = 1;
        life = kCageLostLife;
        return;
    }
    // A permanent cage skips both tests. Otherwise a resistance equal to the table entry is enough
    // to withstand, and a frozen creature cannot be caged. The cage then lasts only 30 updates and
    // the target is not locked.
    if (instance.At(kCagePermanentByte) == 0 &&
        (ControlResistance(*target) >= SpellTable("CageResistance").At(instance.Level()) ||
         (target->ExtraFlags & XF_Frozen))) {
        instance.At(kControlFailedByte) = 1;
        life = kCageFailedLife;
        return;
    }
    // The lock and the life are the same length, so the creature is held through the 16 updates of
    // the start as well as the duration.
    target->Lock(c + kCageStart);
    life = c + kCageStart;
}

int32_t SpellCage::Update(CSpellInstance& instance)
{
    int32_t& life = ControlLife(instance);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = ControlDelay(instance);
    if (delay != 0) {
        // The value before the decrement picks the phase. From 16 to 9 the cage only counts, at 8
        // the approach bolts fly, and from 7 down the bars are already drawn while the casting
        // runs out. The bars therefore appear from the tenth update on.
        const int32_t before = delay;
        if (before == kCageApproach)
            CageApproachBolts(instance);
        if (--delay == 0)
            SpellCastingFinished(instance);
        if (before >= kCageApproach)
            return CageCountDown(instance);
    }
    CAgent* target = instance.targets.empty() || !instance.targets[0].IsNpc() ? nullptr : SpellFirstTarget(instance);
    // Tied to the life, not to elapsed time: outlines come at lives such as 42, 28 and 14.
    if (life % kCageOutlineEvery == 0)
        CageTargetOutline(instance);
    // Tested before the countdown, so a dead or dying target ends a permanent cage too.
    if (target && (target->StateFlags & kControlDyingOrDead)) {
        life = 0;
        return kSpellCallEnd;
    }
    CageBars(instance);
    // Turned after drawing, so the first bars stand at the corners the approach bolts struck.
    SetCageAngle(instance, CageAngle(instance) + kCageTurn);
    return CageCountDown(instance);
}

void SpellCage::End(CSpellInstance& instance)
{
    instance.done = 1;
    ControlLife(instance) = 0;
    if (ControlDelay(instance) > 0)
        SpellCastingFinished(instance);
}

void SpellCage::Save(CSpellInstance&, TSaveStream&) {}

void SpellCage::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
    // The angle comes from the file: one that is no number would place the
    // bars nowhere.
    if (!std::isfinite(CageAngle(instance)))
        SetCageAngle(instance, 0.0f);
}

// ---- Timestop, type 80

bool SpellTimestop::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.totalFrames = ControlTotal(instance);
    // This spell keeps its counters under its own byte constants, so Begin, Update and End must
    // all use these and not the shared helpers.
    instance.At(kTimestopLifeByte) = instance.totalFrames;
    instance.At(kTimestopDelayByte) = instance.cast;
    return true;
}

void SpellTimestop::Begin(CSpellInstance& instance)
{
    const TControlSpellWorldHooks& world = g_ControlSpellWorldHooks;
    // Remembers whether the emitter was already running before this spell. End stops it only if it
    // was not, so that another user's emitter is left on. The hooks may be unset and are tested
    // before each call.
    const bool running = world.emitterRunning && world.emitterRunning(kTimestopEmitter);
    instance.At(kTimestopStormByte) = running ? 1 : 0;
    if (!running && world.startEmitter) {
        int32_t x = instance.source.x, y = instance.source.y, z = instance.source.z;
        WorldToMap(x, y, z);
        world.startEmitter(kTimestopEmitter, x, y);
    }
    // Begin replaces the counters from Setup, so the spell lasts 128 updates at every level.
    instance.At(kTimestopDelayByte) = kControlSetupDelay;
    instance.At(kTimestopLifeByte) = kControlTimestopLife;
    ControlSoundAtSource(instance);
}

int32_t SpellTimestop::Update(CSpellInstance& instance)
{
    int32_t& life = instance.At(kTimestopLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kTimestopDelayByte);
    if (delay != 0) {
        if (--delay == 0 && instance.source.IsNpc()) {
            if (g_WeaponProcHooks.shakeView)
                g_WeaponProcHooks.shakeView(kControlTimestopShake);
            SpellCastingFinished(instance);
        }
    }
    const CAgent* caster = SpellCaster(instance);
    // The search is repeated on every update from the eighth on, so enemies that turn up later, or
    // whose attractor has run out, are caught as well.
    if (delay == 0 && caster && g_AgentManager && g_AlignmentManager && instance.owner) {
        CMagicSemantic& engine = *instance.owner;
        for (int32_t i = 0; i < g_AgentManager->Count(); ++i) {
            const CAgent* agent = g_AgentManager->GetAgent(i);
            // Passes over missing, unpromoted and dead agents and those not hostile to the caster.
            // The last test keeps a creature that already has an attractor from getting a new
            // request on each update.
            if (!agent || !agent->IsPromoted() || (agent->StateFlags & SF_Dead) ||
                !g_AlignmentManager->IsHostileById(caster->m_alignment, agent->m_alignment) ||
                engine.FindSpellOnTarget(i, kSpellAttractor, 0) >= 0)
                continue;
            CSpellRequest request(kControlAttackRequestBytes);
            request.Type() = kSpellAttractor;
            request.SourceId() = caster->Index;
            request.TargetId() = i;
            request.Flags() = kControlTimestopFlags;
            // The slowing takes this spell's level, and so the attractor's duration for that
            // level.
            request.Level() = instance.Level();
            // A refused cast gives null and is simply tried again on the next update; a successful
            // one has its start delay set to 0.
            if (CSpellInstance* slowed = engine.CastSpell(request))
                slowed->startDelay = 0;
        }
    }
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// Resets the view's shake and the emitter. The attractors already cast are not touched: they run
// out by their own life and restore their targets themselves.
void SpellTimestop::End(CSpellInstance& instance)
{
    instance.done = 1;
    if (g_WeaponProcHooks.shakeView)
        g_WeaponProcHooks.shakeView(0);
    if (instance.At(kTimestopStormByte) == 0 && g_ControlSpellWorldHooks.stopEmitter)
        g_ControlSpellWorldHooks.stopEmitter(kTimestopEmitter);
    if (instance.At(kTimestopDelayByte) > 0)
        SpellCastingFinished(instance);
}
