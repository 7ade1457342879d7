#include "spells/TrailVisuals.h"

#include "core/RandomTable.h"
#include "graphics/ImageManager.h"
#include "spells/ProjectileIo.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

using namespace ProjectileIo;

namespace {

constexpr int32_t kMaxPuffs = 4096;
constexpr int32_t kMaxFirstFrame = 65535;
constexpr int32_t kTrailDepth = -10000;
constexpr int32_t kFlareEndPulses = 11;

const CSpellTarget* TrailTarget(const CSpellInstance* instance)
{
    return instance && !instance->targets.empty() ? &instance->targets[0] : nullptr;
}

bool TrailFlying(const CSpellInstance* instance)
{
    return instance && instance->execute == -1;
}

// Halfway, summed in 64 bits: a saved point may lie anywhere.
int32_t Midpoint(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) + b) / 2);
}

int32_t Jitter()
{
    return (Rand() & 7) - 3;
}

void DrawImageAt(const TImageRecord* image, float x, float y, float z, int32_t depth, int32_t drawId, int32_t flags,
                 int32_t colour)
{
    if (!image || !image->Sprite())
        return;
    int32_t sx = 0, sy = 0;
    g_ScriptRuntime.ScreenPoint(x, y, z, sx, sy);
    g_ScriptRuntime.Target().DrawEffect(image->Sprite(), sx - image->points[0], sy - image->points[1], depth, drawId,
                                        0, flags, 255, colour);
}

} // namespace

CEffectSmokeTrail::CEffectSmokeTrail(int32_t animation, int32_t list, int32_t puffCount, int32_t first,
                                     int32_t blend, int32_t colourValue, int32_t periodValue, int32_t modeValue)
    : firstFrame(first), puffs(size_t(puffCount > 0 ? puffCount : 0)), blendFlags(blend), colour(colourValue),
      period(periodValue > 1 ? periodValue : 1), mode(modeValue)
{
    anim.Request(animation, list);
}

void CEffectSmokeTrail::Emit(TPuff& puff, bool flying, int32_t x, int32_t y, int32_t z, int32_t base, int32_t frame,
                             bool jitter)
{
    if (!flying) {
        puff.x = puff.y = puff.base = puff.frame = kEmptied;
        return;
    }
    puff.x = x + (jitter ? Jitter() : 0);
    puff.y = y + (jitter ? Jitter() : 0);
    puff.z = z;
    puff.base = base;
    puff.frame = frame;
}

int32_t CEffectSmokeTrail::Tick()
{
    const int32_t count = int32_t(puffs.size());
    if (mode == 1) {
        for (TPuff& puff : puffs)
            if (puff.frame >= 0 && (puff.frame += 2) > anim.frames - 1)
                puff.frame = anim.frames - 1;
    } else if (ticks % period == 0) {
        for (TPuff& puff : puffs)
            if (puff.frame >= 0 && ++puff.frame >= anim.frames)
                puff.frame = -1;
    }
    const CSpellTarget* target = TrailTarget(instance);
    const bool flying = TrailFlying(instance);
    if (target && count > 0) {
        // Doubled in 64 bits: a large saved count stays in range.
        const int64_t n = ticks;
        if (mode == 1 && n != 0) {
            const int32_t midX = Midpoint(previous[0], target->x), midY = Midpoint(previous[1], target->y);
            Emit(puffs[size_t((2 * n - 1) % count)], flying, midX, midY, Midpoint(previous[2], target->z), midY,
                 firstFrame, true);
            const int32_t next = firstFrame + 1 < anim.frames ? firstFrame + 1 : firstFrame;
            Emit(puffs[size_t(2 * n % count)], flying, target->x, target->y, target->z, target->y, next, true);
            previous[0] = target->x;
            previous[1] = target->y;
            previous[2] = target->z;
        } else {
            Emit(puffs[size_t(n % count)], flying, target->x, target->y, target->z, target->y, firstFrame, false);
            if (mode == 1) {
                previous[0] = target->x;
                previous[1] = target->y;
                previous[2] = target->z;
            }
        }
    }
    CMagicVisual::Tick();
    ++ticks;
    if (!instance)
        return 0;
    const CSpellInstance& i = *instance;
    return i.connect != -1 && i.execute != -1 && i.after != -1 &&
                   frameCounter >= i.cast + i.connect + i.execute + i.after
               ? 1
               : 0;
}

void CEffectSmokeTrail::Execute()
{
    g_ScriptRuntime.BeginDraw(this, 0);
    for (const TPuff& puff : puffs)
        if (puff.frame >= 0)
            DrawImageAt(anim.Frame(puff.frame), float(puff.x), float(puff.y), float(puff.z), kTrailDepth, 0,
                        blendFlags, colour);
}

void CEffectSmokeTrail::Save(TSaveStream& stream)
{
    CMagicVisual::Save(stream);
    for (int32_t value : {ticks, firstFrame, anim.id, anim.list, int32_t(puffs.size())})
        PutInt(stream, value);
    for (int32_t TPuff::*field : {&TPuff::x, &TPuff::y, &TPuff::z, &TPuff::base, &TPuff::frame})
        for (const TPuff& puff : puffs)
            PutInt(stream, puff.*field);
    for (int32_t value : {blendFlags, colour, period, mode, previous[0], previous[1], previous[2]})
        PutInt(stream, value);
}

void CEffectSmokeTrail::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    ticks = GetBounded(stream, 0, INT32_MAX / 2, "a smoke trail's ticks");
    firstFrame = GetBounded(stream, 0, kMaxFirstFrame, "a smoke trail's first frame");
    const int32_t id = GetInt(stream);
    const int32_t list = GetInt(stream);
    puffs.assign(size_t(GetBounded(stream, 0, kMaxPuffs, "a smoke trail's puff count")), TPuff{});
    for (int32_t TPuff::*field : {&TPuff::x, &TPuff::y, &TPuff::z, &TPuff::base, &TPuff::frame})
        for (TPuff& puff : puffs)
            puff.*field = GetInt(stream);
    blendFlags = GetInt(stream);
    colour = GetInt(stream);
    period = GetInt(stream);
    if (period < 1)
        period = 1;
    mode = GetInt(stream);
    for (int32_t& value : previous)
        value = GetInt(stream);
    anim.Release();
    anim.Request(id, list);
    // A saved frame past the animation shows nothing.
    for (TPuff& puff : puffs)
        if (puff.frame >= anim.frames)
            puff.frame = -1;
}

CHomingFlareTarget::CHomingFlareTarget()
{
    flight.Request(80, 2);
    end.Request(81, 2);
}

CHomingFlareTarget::~CHomingFlareTarget()
{
    flight.Release();
    end.Release();
}

void CHomingFlareTarget::Start(int32_t)
{
    spriteIdBase = g_MagicVisualManager ? g_MagicVisualManager->IndexOf(this) * 10000000 : 0;
}

int32_t CHomingFlareTarget::Tick()
{
    if (TrailFlying(instance))
        flightFrame = (flightFrame + 1) % flight.frames;
    else
        endFrame = (endFrame + 1) % end.frames;
    return CMagicVisual::Tick();
}

void CHomingFlareTarget::Execute()
{
    const CSpellTarget* target = TrailTarget(instance);
    if (!target)
        return;
    g_ScriptRuntime.BeginDraw(this, instance->source.height);
    const float x = float(target->x), y = float(target->y), z = float(target->z);
    if (TrailFlying(instance))
        DrawImageAt(flight.Frame(flightFrame), x, y, z, target->height + 2, spriteIdBase + 1, 0x200000, 0);
    else if (frameCounter - instance->cast - instance->connect - instance->execute <= kFlareEndPulses)
        DrawImageAt(end.Frame(endFrame), x, y, z, target->height + 2, spriteIdBase + 1, 0x200000, 0);
    static const char* const kLight[] = {"Homing Flare Light"};
    const float values[5] = {x, y, z, 1.0f, float(frameCounter)};
    g_ScriptRuntime.EmitLight(kLight, values);
}

void CHomingFlareTarget::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    Start(0);
}
