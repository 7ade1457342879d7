/*
 * Runs two particle emitters beside the spell's scripts: a burst that follows the source object
 * from the start, and an orbit that joins once frameCounter reaches kOrbitStartFrame. Both live in
 * g_ParticleSystemList, and the spell holds only their handles, with -1 for none. Load starts them
 * afresh and advances them to the restored frame. The orbit has no end of its own, so Tick removes
 * it when the scripts finish, or else the destructor does.
 */
#include "spellfx/TelekineticSpell.h"

#include "core/RandomTable.h"
#include "effects/MotionPath.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ParticleEmitter.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kTelekinesisImageList = 2;
constexpr int32_t kFollowUpdatesPerPulse = 8;
constexpr int32_t kOrbitUpdatesPerPulse = 2;
constexpr int32_t kVisualIdStride = 10000000;
// The orbit never ends and its particles live 30 pulses: a load catches up at
// most this many pulses, the same picture as catching up a saved counter of
// any size.
constexpr int32_t kMostCatchUpPulses = 1024;

int32_t SourceObject(const CMagicVisual& visual)
{
    return visual.instance ? visual.instance->source.id : -1;
}

} // namespace

CTelekineticSpell::CTelekineticSpell(bool scripts) : CInterpreterSpell(scripts ? "Telekinetic" : nullptr, "telekin.mgc")
{
}

CTelekineticSpell::~CTelekineticSpell()
{
    // The follow burst is left to finish by itself.
    if (orbitEmitter != -1 && g_ParticleSystemList)
        g_ParticleSystemList->RemoveAt(orbitEmitter);
}

void CTelekineticSpell::Start(int32_t argument)
{
    CInterpreterSpell::Start(argument);
    StartFollowEmitter();
}

int32_t CTelekineticSpell::Tick()
{
    // Tried on each tick; the function itself returns until the start frame is reached and while
    // an orbit is already running.
    StartOrbitEmitter();
    const int32_t result = CInterpreterSpell::Tick();
    if (result != 0 && orbitEmitter != -1) {
        if (g_ParticleSystemList)
            g_ParticleSystemList->RemoveAt(orbitEmitter);
        // Cleared so that the destructor does not remove the same handle a second time.
        orbitEmitter = -1;
    }
    return result;
}

void CTelekineticSpell::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    const int32_t index = g_MagicVisualManager ? g_MagicVisualManager->IndexOf(this) : 0;
    // Set before the emitters start, because each takes its drawId from it. Index 3 gives
    // 30000000; the product fits an int32_t up to index 214.
    spriteIdBase = index * kVisualIdStride;
    StartFollowEmitter();
    StartOrbitEmitter();
    CatchUp(frameCounter);
}

void CTelekineticSpell::CatchUp(int32_t frames)
{
    if (!g_ParticleSystemList)
        return;
    // A true result means the emitter is finished, so its handle is dropped.
    if (followEmitter != -1 && g_ParticleSystemList->AdvanceAt(followEmitter, frames))
        followEmitter = -1;
    // Subtracted in 64 bits so that no saved counter can overflow. A counter 5000 pulses past the
    // start frame still advances only 1024. Below the start frame Load has started no orbit, and
    // the negative value goes unused.
    const int32_t orbitPulses = int32_t(std::min<int64_t>(int64_t(frames) - kOrbitStartFrame, kMostCatchUpPulses));
    if (orbitEmitter != -1 && g_ParticleSystemList->AdvanceAt(orbitEmitter, orbitPulses))
        orbitEmitter = -1;
}

void CTelekineticSpell::StartFollowEmitter()
{
    if (!g_ParticleSystemList)
        return;
    const float start[3] = {0, 0, 0};
    const float end[3] = {0, 100.0f, 0};
    auto helix = std::make_shared<CHelixPath>(start, end, 64, 45.0f, -0.421875f, 0.29452431f, 0.0f);
    auto carried = std::make_unique<CAgentOffsetPath>(std::move(helix), SourceObject(*this), 0.0f, 0.0f, 0.0f);
    TEmitterSettings s;
    s.count = 64;
    s.burstMin = 1;
    s.burstMax = 2;
    // Lives count updates, not pulses: 64 updates at 8 per pulse last 8 pulses.
    s.lifeMin = s.lifeMax = 64;
    s.jitter = 10.0f;
    s.duration = 64;
    // The settings hold a plain pointer, read before ownership moves to the emitter in AdoptPath.
    // Moving the unique_ptr leaves the path at the same address, so the pointer stays good.
    s.source = carried.get();
    s.inherit = 0.0375f;
    s.damping = 0.95f;
    auto* emitter = new CImageParticleEmitter(s);
    emitter->AdoptPath(std::move(carried));
    TImageEmitterParams d;
    d.animations = {5, 9, 13};
    d.animationList = kTelekinesisImageList;
    d.drawFlags = 0x200000;
    d.offsetX = d.offsetY = -8;
    d.drawId = spriteIdBase;
    d.headAnimation = 5;
    d.depthSwitch = SourceObject(*this);
    d.framePeriod = 8;
    emitter->SetImageParameters(d);
    followEmitter = g_ParticleSystemList->Add(emitter, kFollowUpdatesPerPulse);
}

void CTelekineticSpell::StartOrbitEmitter()
{
    // The handle test keeps a spell to one orbit at a time, which matters because Tick calls this
    // repeatedly.
    if (frameCounter < kOrbitStartFrame || orbitEmitter != -1 || !g_ParticleSystemList)
        return;
    // One of 128 values from 0 to 6.35 in steps of 0.05, so orbits started together can differ.
    const float a = float(Rand() & 127) * 0.05f;
    auto orbit = std::make_shared<COrbitPath>(0.0f, 0.0f, 0.0f, 10.0f, a, 0.0f, 0.01f, 0.3f);
    auto cursor = std::make_unique<CCursorPath>(std::move(orbit));
    TEmitterSettings s;
    s.count = 1920;
    s.burstMin = 2;
    s.burstMax = 3;
    s.lifeMin = s.lifeMax = 60;
    s.jitter = 10.0f;
    // No time limit, so the orbit runs until its handle is removed.
    s.duration = -1;
    s.source = cursor.get();
    s.inherit = 0.39f;
    s.damping = 0.975f;
    s.acceleration[1] = -0.1f;
    auto* emitter = new CImageParticleEmitter(s);
    emitter->AdoptPath(std::move(cursor));
    orbitTints.resize(kTints);
    for (int32_t& tint : orbitTints)
        tint = Rand();
    TImageEmitterParams d;
    d.animations = {44, 45, 61};
    d.animationList = kTelekinesisImageList;
    d.drawFlags = 0x8200;
    d.depthOffset = -32765;
    d.offsetX = d.offsetY = -8;
    d.drawId = spriteIdBase;
    d.headAnimation = -1;
    d.depthSwitch = -1;
    d.framePeriod = 2;
    d.tints = orbitTints;
    emitter->SetImageParameters(d);
    orbitEmitter = g_ParticleSystemList->Add(emitter, kOrbitUpdatesPerPulse);
}
