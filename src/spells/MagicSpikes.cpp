/*
 * Raises the spike field's waves and draws both the field's own animation and the single spike of
 * an element projectile. The field's Tick does its work once, at frame count 0, giving every
 * target its delayed effects and pain points in one go; their start delays then space the waves
 * out. Its Execute only draws the caster's animation. The element's visual is separate: ShownFrame
 * turns the frame counter and the instance's execute phase into a frame, and Execute draws it.
 */
#include "spells/MagicSpikes.h"

#include "agents/AgentManager.h"
#include "core/RandomTable.h"
#include "effects/AnimEffects.h"
#include "effects/PainPoints.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpawnPatterns.h"
#include "spellfx/SpellInstance.h"
#include "spells/MagicSemantic.h"
#include "spells/MagicSmokeWall.h"
#include "spells/ProjectileIo.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"

using namespace ProjectileIo;

namespace {

constexpr int32_t kSpikeList = 2;
constexpr int32_t kSpikeAnimations[3] = {160, 161, 192};
constexpr int32_t kFieldAnimation = 194;
constexpr int32_t kRisingSpike = 160;
constexpr int32_t kSpikeRisingFlags = 3;
constexpr int32_t kSpikeSinkingFlags = 7;
constexpr int32_t kSpikeEffectKind = 4;
constexpr int32_t kSpikeRadius = 64;
constexpr int32_t kFieldDrawFlags = 0x200000;
constexpr int32_t kFieldDepthStep = 9;
constexpr int32_t kFieldHandPoint = 2;

// Rising and sinking use the same animation, list and length, and differ in the flags and the
// start delay alone.
void MakeSpikeEffect(int32_t mx, int32_t my, int32_t h, int32_t flags, int32_t delay, int32_t frames)
{
    auto* effect = new CSimpleAnimEffect(float(mx), float(my), float(h), kRisingSpike, kSpikeList, 0, 0, flags,
                                         kSpikeWaveGap);
    effect->SetKind(kSpikeEffectKind);
    effect->m_startDelay = delay;
    (void)frames;
}

} // namespace

// ---- the spike element

CMagicSpikesVis::~CMagicSpikesVis()
{
    spike.Release();
}

void CMagicSpikesVis::Start(int32_t)
{
    spike.Release();
    spike.Request(kSpikeAnimations[Rand() % 3], kSpikeList);
}

// The spike always finishes rising, even if its element ended meanwhile, because the rise is
// tested first.
int32_t CMagicSpikesVis::ShownFrame()
{
    if (!instance)
        return -1;
    const int32_t c = frameCounter;
    const int32_t r = ElementFrameCount(spike);
    if (c < r)
        return c;
    // Stands on the last frame while execute is -1. Without an animation the length is 0 and this
    // gives -1, which draws nothing.
    if (instance->execute == -1)
        return r - 1;
    // Set once, at the first frame after the rise with the element ended. With 12 frames and a
    // sink start of 40, count 40 shows frame 11, count 51 frame 0, and count 52 nothing.
    if (sinkStart == 0)
        sinkStart = c;
    // A saved sink start may hold any value.
    const int64_t frame = int64_t(r) + sinkStart - c - 1;
    return frame >= 0 && frame < r ? int32_t(frame) : -1;
}

void CMagicSpikesVis::Execute()
{
    const int32_t frame = ShownFrame();
    if (frame >= 0)
        DrawElementFrame(*this, spike, frame, 0);
}

void CMagicSpikesVis::Save(TSaveStream& stream)
{
    PutInt(stream, frameCounter);
    PutInt(stream, sinkStart);
}

void CMagicSpikesVis::Load(TSaveStream& stream)
{
    frameCounter = GetInt(stream);
    sinkStart = GetInt(stream);
    Start(0);
}

// ---- the field

CMagicSpikes::CMagicSpikes() : creator(FindProjectileCreator(kSpikeElementType))
{
    field.Request(kFieldAnimation, kSpikeList);
}

CMagicSpikes::~CMagicSpikes()
{
    field.Release();
}

void CMagicSpikes::Execute()
{
    // The animation plays once without looping, and a missing one has length 0, so it ends here
    // too.
    if (!instance || frameCounter >= ElementFrameCount(field))
        return;
    const TImageRecord* image = field.Frame(frameCounter);
    if (!image || !image->Sprite())
        return;
    const CSpellTarget& source = instance->source;
    int32_t x = 0, y = 0;
    g_ScriptRuntime.ScreenPoint(float(source.projX), float(source.projY), float(source.projZ), x, y);
    // The caster's hand: point 2 of its current picture.
    if (source.picture && source.imageIndex != -1 && source.imageList != -1 && g_ImageManager) {
        if (const TImageRecord* own = g_ImageManager->GetImage(source.imageIndex, source.imageList)) {
            const int32_t px = own->points[2 * kFieldHandPoint], py = own->points[2 * kFieldHandPoint + 1];
            // A mirrored picture has its hand on the other side, so x is measured from the right
            // edge: width 80 and point x 30 give 50.
            x += (source.kind & kTargetKindMirrored) ? source.picture->width - px : px;
            y -= py;
        }
    }
    // Depth follows the first target when there is one, though the animation stands at the caster.
    const int32_t depth = instance->targets.empty() ? source.height : instance->targets[0].height;
    g_ScriptRuntime.Target().DrawEffect(image->Sprite(), x - image->points[0], y - image->points[1],
                                        depth - kFieldDepthStep, 0, 0, kFieldDrawFlags, 255, 0);
}

int32_t CMagicSpikes::Tick()
{
    // Phases adding up to less than 0, such as 0, 0 and -1, raise nothing. The missing creator of
    // the element type also stops the waves, although these are made as effects and not as
    // projectiles.
    if (frameCounter == 0 && creator && instance &&
        int64_t(instance->cast) + instance->connect + instance->execute >= 0) {
        // A table the property lists lack reads as zeros (warned about once).
        const SpellParameterTable& damage = SpellTable("SpikesDamage");
        const SpellParameterTable& random = SpellTable("SpikesRandomDamage");
        const int32_t level = instance->Level();
        const CAgent* agent = SpellRecordAgent(instance->source);
        const int32_t frames = SpawnFrameCount(kRisingSpike, kSpikeList);
        for (const CSpellTarget& target : instance->targets) {
            int32_t mx = target.x, my = target.y, h = target.z;
            // Converts the three copies in place; the target's record keeps its world coordinates.
            WorldToMap(mx, my, h);
            for (int32_t wave = 0; wave < kSpikeWaves; ++wave) {
                // The waves start at 0, 13 and 26 and sink at 13, 26 and 39, so one wave goes down
                // as the next comes up.
                const int32_t delay = kSpikeWaveGap * wave;
                MakeSpikeEffect(mx, my, h, kSpikeRisingFlags, delay, frames);
                // Damage is rolled anew for each wave and target. The pain point gets the same
                // start delay as its rising spike, so the two must be changed together.
                auto* pain = new CDamagePainPoint(mx, my, h, SpellRandomPlus(random.At(level), damage.At(level)), 0,
                                                  instance->source.id, agent ? agent->m_alignment : -1,
                                                  kSpikeRadius, kSpikeWaveGap, frames / 2);
                pain->m_startDelay = delay;
                MakeSpikeEffect(mx, my, h, kSpikeSinkingFlags, delay + kSpikeWaveGap, frames);
            }
        }
    }
    return CMagicVisual::Tick();
}
