/*
 * Shoots projectiles for two kinds of breath. Start sets the draw id base and, for the breath with
 * a fixed aim, the point to shoot at. Each Tick then runs Breathe, which decides from frameCounter
 * whether a shot is due, works out both ends from the instance's records and their hot spots, and
 * gives the new projectile to the projectile manager. The draw id base is not saved, so Load
 * derives it again after the base class is read.
 */
#include "spells/DragonFire.h"

#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "spells/ProjectileIo.h"
#include "spells/ProjectileManager.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>

using namespace ProjectileIo;

namespace {

constexpr int32_t kBreathIndexStride = 10000000;
constexpr int32_t kBreathDrawIdOffset = 1000;

// Spaces the visuals ten million draw ids apart by their index in the manager: index 3 starts at
// 30000000. Without a manager the base is 0.
int32_t BreathIdBase(const CMagicVisual* visual)
{
    return g_MagicVisualManager ? g_MagicVisualManager->IndexOf(visual) * kBreathIndexStride : 0;
}

// The record's picture's image and its hot-spot pair k; false without one.
bool HotSpot(const CSpellTarget& record, int32_t k, int32_t& hx, int32_t& hy)
{
    // The picture is not read here, but callers use its width after a true result, so a record
    // without one has to fail. On false, hx and hy keep the caller's values.
    if (record.imageIndex == -1 || !record.picture || !g_ImageManager)
        return false;
    const TImageRecord* image = g_ImageManager->GetImage(record.imageIndex, record.imageList);
    if (!image)
        return false;
    hx = image->points[2 * k];
    hy = image->points[2 * k + 1];
    return true;
}

// A saved aim may hold any float: the shot's ends stay within reach of the
// world, so the creator's differences cannot overflow.
constexpr float kFarthestAim = 16777216.0f;

int32_t AimCoordinate(float value)
{
    // NaN is unequal to itself and becomes 0. The clamp comes before the cast because converting a
    // float outside the int32 range is undefined.
    return value == value ? int32_t(std::clamp(value, -kFarthestAim, kFarthestAim)) : 0;
}

bool Mirrored(const CSpellTarget& record)
{
    return (record.kind & kTargetKindMirrored) != 0;
}

} // namespace

bool DragonFireGlowPath()
{
    return DllVorskedGlowDrawLine != nullptr;
}

CDragonFire::CDragonFire() : creator(FindProjectileCreator("Dragon Fire")) {}

void CDragonFire::Start(int32_t)
{
    drawIdBase = BreathIdBase(this);
    if (!instance || instance->targets.empty())
        return;
    const CSpellTarget& aimed = instance->targets[0];
    target[0] = float(aimed.projX);
    target[1] = float(aimed.projY);
    target[2] = float(aimed.projZ);
    int32_t hx = 0, hy = 0;
    // With a picture 100 wide and the spot at 30, 10, x grows by 40, or by 80 when the source is
    // mirrored, and z falls by 20.
    if (HotSpot(aimed, 0, hx, hy)) {
        // The source's facing decides for the target's picture too.
        target[0] += float(Mirrored(instance->source) ? aimed.picture->width - hx + hy : hx + hy);
        target[2] -= float(2 * hy);
    }
}

void CDragonFire::Breathe(bool tracking)
{
    if (!creator || !instance)
        return;
    const CSpellInstance& spell = *instance;
    // Added in 64 bits so that large saved values cannot overflow. The last pulse still counts:
    // with 10 + 5 + 25 a shot may leave at frame 40, but none later.
    if (int64_t(frameCounter) > int64_t(spell.cast) + spell.connect + spell.execute)
        return;
    const bool glow = DragonFireGlowPath();
    const int32_t period = glow ? 2 : 5;
    if (frameCounter % period != 0)
        return;
    const CSpellTarget& source = spell.source;
    const CAgent* caster = AgentAt(source.id);
    float from[3] = {float(source.projX), float(source.projY), float(source.projZ)};
    float to[3] = {target[0], target[1], target[2]};
    int32_t hx = 0, hy = 0;
    if (!tracking) {
        // A caster that is not found uses pair 4, like one outside the party.
        const int32_t pair = caster && (caster->StateFlags & SF_PartyMember) ? 2 : 4;
        if (HotSpot(source, pair, hx, hy)) {
            from[0] += float(Mirrored(source) ? source.picture->width - hx + hy : hx + hy);
            from[2] -= float(2 * hy);
        }
    } else {
        int32_t mx = 0, my = 0;
        // Both pairs must be readable, or the shot leaves from the source's bare position.
        if (HotSpot(source, 0, mx, my) && HotSpot(source, 1, hx, hy)) {
            from[0] += float(Mirrored(source) ? source.picture->width - mx : hx);
            from[1] -= float(hy);
        }
        if (spell.targets.empty())
            return;
        const CSpellTarget& aimed = spell.targets[0];
        to[0] = float(aimed.projX);
        to[1] = float(aimed.projY);
        to[2] = float(aimed.projZ);
        if (HotSpot(aimed, 0, hx, hy)) {
            to[0] += float(Mirrored(source) ? aimed.picture->width - hx : hx);
            to[1] -= float(hy);
        }
    }
    // The seventh value carries the draw id and the light flag (every fifth shot).
    const int32_t drawId = drawIdBase + frameCounter + kBreathDrawIdOffset;
    // Only multiples of period get here, so the light falls on frames 0, 10, 20 with glow and 0,
    // 25, 50 without. It travels in bit 0, below the shifted draw id.
    const int32_t light = frameCounter % (5 * period) == 0 ? 1 : 0;
    CProjectile* shot = creator(AimCoordinate(from[0]), AimCoordinate(from[1]), AimCoordinate(from[2]),
                                AimCoordinate(to[0]), AimCoordinate(to[1]), AimCoordinate(to[2]),
                                int32_t(uint32_t(drawId) << 1 | uint32_t(light)));
    if (!shot)
        return;
    shot->typeName = "Dragon Fire";
    shot->shooter = source.id;
    // Damage makes up for the rate: in ten pulses the tracking breath sends five shots of 10 with
    // glow or two of 25 without, 50 either way.
    if (tracking) {
        shot->alignment = -1;
        shot->damage = glow ? 10 : 25;
    } else {
        shot->alignment = caster ? caster->m_alignment : -1;
        shot->damage = glow ? 1 : 2;
    }
    shot->onHit = {CProjectile::HitTarget, nullptr, InvokeCallback, nullptr};
    Projectiles().Add(shot);
}

int32_t CDragonFire::Tick()
{
    Breathe(false);
    return CMagicVisual::Tick();
}

void CDragonFire::Save(TSaveStream& stream)
{
    CMagicVisual::Save(stream);
    for (float value : target)
        PutFloat(stream, value);
}

void CDragonFire::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    for (float& value : target)
        value = GetFloat(stream);
    drawIdBase = BreathIdBase(this);
}

// Leaves target alone, because Breathe reads the aim from the first target record at each shot.
void CDragonFireTrackingTarget::Start(int32_t)
{
    drawIdBase = BreathIdBase(this);
}

int32_t CDragonFireTrackingTarget::Tick()
{
    Breathe(true);
    return CMagicVisual::Tick();
}

void CDragonFireTrackingTarget::Save(TSaveStream& stream)
{
    // Goes past CDragonFire::Save on purpose: this breath has no fixed aim to keep, and its Load
    // expects no floats after the base data.
    CMagicVisual::Save(stream);
}

void CDragonFireTrackingTarget::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    drawIdBase = BreathIdBase(this);
}
