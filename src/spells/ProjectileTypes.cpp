/*
 * Builds projectiles by type name. CreateProjectile looks the name up in a registry filled from
 * kBuiltTypes, and the creator found there allocates the object and gives it a path, a life and a
 * sprite, visuals or both. Most creators share a few builders: Straight for flights towards a
 * target, AtSource for things that stand or fall, Meteor and StandingBurst for their families.
 * Loading takes another way: MakeSavedProjectile picks only the class and the object's Load fills
 * it, so a type built on a subclass must also be named there. The subclass methods at the end add
 * splitting, the homing check and a shifted draw id.
 */
#include "spells/ProjectileTypes.h"

#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "core/RandomTable.h"
#include "spells/FireballVisuals.h"
#include "spells/LaserRibbon.h"
#include "spells/MagicSmokeWall.h"
#include "spells/MagicSpikes.h"
#include "spells/ProjectileIo.h"
#include "spells/ProjectileManager.h"
#include "spells/TrailVisuals.h"
#include "spellfx/ScriptedMembers.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

using namespace ProjectileIo;

namespace {

constexpr float kHalfPi = 1.5707964f;
// Shared by all directly drawn sprites that take their id from NextDirectDrawId; it counts calls,
// not ids in use.
int32_t g_directDrawCounter = 0;

std::map<std::string, TProjectileCreator>& Registry();

template <typename T = CProjectile>
T* Straight(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t speed = 32)
{
    // MakeStraightFlight also writes the life, which follows from the speed: the default 32 gives
    // 1024 / 32 = 32 pulses. A creator that wants another life must set it after this call.
    auto* projectile = new T;
    projectile->path = MakeStraightFlight(a1, a2, a3, a4, a5, a6, speed, &projectile->life);
    return projectile;
}

CProjectile* BasicArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->sprite = std::make_unique<CProjectileImage>(1, 3, a7);
    return p;
}

// The seventh value is ignored here, while Basic Arrow hands it to its image.
CProjectile* AutoalignBasicArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->sprite = std::make_unique<CProjectileDirectionalSprite>(1, 3, 16, 0, kHalfPi);
    return p;
}

CProjectile* DifferentBasicArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->sprite = std::make_unique<CProjectileImage>(2, 3, a7);
    return p;
}

// The object must be the CSplittingArrow that bound itself in onEnd; the cast back from void*
// checks nothing.
void SplitCallback(void* object, CProjectile&)
{
    static_cast<CSplittingArrow*>(object)->Split();
}

CProjectile* SplittingArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CSplittingArrow* p = Straight<CSplittingArrow>(a1, a2, a3, a4, a5, a6);
    // Replaces the 32 pulses set by the straight flight, so the arrow ends, and can split, after 4
    // pulses: about 128 units at speed 32.
    p->life = 4;
    p->sprite = std::make_unique<CProjectileDirectionalSprite>(1, 3, 16, 0, kHalfPi);
    const int32_t points[6] = {a1, a2, a3, a4, a5, a6};
    // The first three integers are the source and the last three the aim. Split later measures the
    // heading from this source, so it must be the point where the path begins.
    std::memcpy(p->source, points, sizeof p->source);
    std::memcpy(p->aim, points + 3, sizeof p->aim);
    return p;
}

CProjectile* SpiderShot(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->sprite = std::make_unique<CProjectileDirectionalSprite>(74, 2, 9, 1, kHalfPi);
    return p;
}

CProjectile* ImpShot(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->sprite = std::make_unique<CProjectileImage>(84, 2, 0);
    return p;
}

CProjectile* HomingFlare(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    // The last values are no target point here: a4 is the index of the target agent, a5 goes to
    // the path as a number, and a6 is the life in pulses.
    auto* p = new CHomingFlare;
    p->path = std::make_unique<CHomingPath>(float(a1), float(a2), float(a3), float(a5), a4);
    p->life = a6;
    // The path has the same index, but Update needs its own copy to watch the agent, and Save
    // writes it.
    p->target = a4;
    const int32_t spark[] = {104};
    p->visuals[0] = new CHomingFlareTarget;
    p->visuals[1] = new CFireBallExplosionSpell(30, 8, 1, spark, 2, 4, kFlameDrawFlags);
    return p;
}

CProjectile* SuccubusShot(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    // Speed 4 gives a life of 1024 / 4 = 256 pulses. The class must agree with the one
    // MakeSavedProjectile picks for this name.
    CProjectile* p = Straight<CShiftedDrawProjectile>(a1, a2, a3, a4, a5, a6, 4);
    p->sprite = std::make_unique<CProjectileAnimSprite>(193, 2, kSpriteNotCovered, 0, false, 0);
    return p;
}

// Velocity towards P1 of length s (the difference itself when too short).
void NormalisedVelocity(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, float s, float v[3])
{
    // Example: a difference of (30, 0, 40) with s = 16 has the square 2500, so the scale is 16 /
    // 50 = 0.32 and the velocity (9.6, 0, 12.8). As the inputs are whole numbers, only coinciding
    // points fall under the limit, and they give a velocity of zero.
    const float d[3] = {float(a4 - a1), float(a5 - a2), float(a6 - a3)};
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float scale = squared > 0.001f ? s / std::sqrt(squared) : 1.0f;
    for (int i = 0; i < 3; ++i)
        v[i] = d[i] * scale;
}

CProjectile* Tornado(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    auto* p = new CShiftedDrawProjectile;
    float v[3];
    NormalisedVelocity(a1, a2, a3, a4, a5, a6, 16.0f, v);
    // The velocity was taken from the source itself, but the path starts 50 higher, so the flight
    // runs parallel to the aimed line and 50 above it. At 16 a pulse, 20 pulses cover 320 units.
    p->path = std::make_unique<CBallisticPath>(float(a1), float(a2 + 50), float(a3), v[0], v[1], v[2]);
    p->life = 20;
    p->sprite =
        std::make_unique<CProjectilePhasedSprite>(195, 2, 196, 2, 197, 2, kSpriteNotCovered, 0, 1, 0, 0, -30);
    p->pierce = p->linger = p->keepSprite = 1;
    return p;
}

// The common part of the lizard and frost arrows, which differ in the first animation: 175 or 198.
// Each arrow made takes a fresh draw id.
CProjectile* LizardArrowWith(int32_t startAnim, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                             int32_t a6)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    auto sprite = std::make_unique<CProjectilePhasedSprite>(startAnim, 2, 175, 2, 189, 2, kSpriteNotCovered, 0, 1,
                                                            NextDirectDrawId(), 0, 0);
    // Set before the move, since the local pointer is null afterwards.
    sprite->directDraw = 1;
    p->sprite = std::move(sprite);
    p->linger = p->keepSprite = 1;
    return p;
}

CProjectile* LizardArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    return LizardArrowWith(175, a1, a2, a3, a4, a5, a6);
}

CProjectile* FrostArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = LizardArrowWith(198, a1, a2, a3, a4, a5, a6);
    const int32_t sparks[] = {198, 199};
    p->visuals[0] = new CFireBallExplosionSpell(30, 8, 2, sparks, 2, 9, kFlameDrawFlags);
    return p;
}

CProjectile* Boomerang(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    auto sprite = std::make_unique<CProjectileAnimSprite>(268, 2, kSpriteNotCovered, 0, false, NextDirectDrawId());
    sprite->directDraw = 1;
    p->sprite = std::move(sprite);
    // The trail gets the same leading numbers (268, 2) as the sprite, so the two should be changed
    // together.
    p->visuals[0] = new CEffectSmokeTrail(268, 2, 14, 0, kFlameDrawFlags, 0, 1, 1);
    p->linger = 1;
    return p;
}

// Puffs, flames and, at the end, sparks.
void FieryTrail(CProjectile& p)
{
    // Fills visual slots 0 to 2; a caller that adds a visual of its own must take another slot or
    // it would overwrite one of these.
    const int32_t flames[] = {46, 175};
    const int32_t sparks[] = {46};
    p.visuals[0] = new CEffectSmokeTrail(50, 2, 14, 5, 0x800000, 0xFFFFFF, 1, 1);
    p.visuals[1] = new CFireBallSpell(3, 8, 2, flames, 2);
    p.visuals[2] = new CFireBallExplosionSpell(30, 8, 1, sparks, 2, 4, kFlameDrawFlags);
}

CProjectile* SmokeArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    FieryTrail(*p);
    p->linger = 1;
    return p;
}

// A burst on the spot: zero velocity and a life of one pulse. The callers choose only the two
// spark animations, the speed and the draw flags, and ignore the target point.
CProjectile* StandingBurst(int32_t a1, int32_t a2, int32_t a3, const int32_t sparks[2], int32_t speed, int32_t flags)
{
    auto* p = new CProjectile;
    p->path = std::make_unique<CBallisticPath>(float(a1), float(a2), float(a3), 0.0f, 0.0f, 0.0f);
    p->life = 1;
    auto sprite = std::make_unique<CProjectileAnimSprite>(5, 3, kSpriteNotCovered, 0, true, NextDirectDrawId());
    sprite->directDraw = 1;
    p->sprite = std::move(sprite);
    p->visuals[0] = new CFireBallExplosionSpell(30, 8, 2, sparks, 2, speed, flags);
    p->linger = 1;
    return p;
}

CProjectile* CartExplosion(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    const int32_t sparks[] = {233, 234};
    return StandingBurst(a1, a2, a3, sparks, 16, 0);
}

CProjectile* Thelyron(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    const int32_t sparks[] = {209, 210};
    return StandingBurst(a1, a2, a3, sparks, 10, kFlameDrawFlags);
}

// The seventh value carries the breath's draw id × 2 + its light flag.
CProjectile* DragonFire(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7)
{
    auto* p = new CProjectile;
    float v[3];
    // At 22 units a pulse for 25 pulses the fire reaches 550 units, however near the target point
    // is.
    NormalisedVelocity(a1, a2, a3, a4, a5, a6, 22.0f, v);
    p->path = std::make_unique<CBallisticPath>(float(a1), float(a2), float(a3), v[0], v[1], v[2]);
    p->life = 25;
    // The id comes from the caller and not from NextDirectDrawId, so several projectiles can be
    // given the same one. Example: a7 = 201 means draw id 100 with the light on, and 200 the same
    // id without it.
    auto sprite = std::make_unique<CProjectileAnimSprite>(111, 2, kSpriteNotCovered, 0, true, a7 >> 1);
    sprite->directDraw = 1;
    p->sprite = std::move(sprite);
    const int32_t spark[] = {105};
    p->visuals[0] = new CFireBallExplosionSpell(1, 0, 1, spark, 2, 0, kFlameDrawFlags);
    if (a7 & 1)
        p->visuals[1] = new CDummyLightSpell("Dragon Fire Light");
    p->pierce = 1;
    return p;
}

CProjectile* BasicSpear(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->sprite = std::make_unique<CProjectileDirectionalSprite>(268, 2, 20, 0, kHalfPi);
    return p;
}

// --- The types drawn by their visuals alone ---

constexpr char kProjectileScripts[] = "projectile.mgc";
constexpr float kTwoPi = 6.2831855f;

CInterpreterSpell* ProjectileScript(const char* name)
{
    return new CInterpreterSpell(name, kProjectileScripts);
}

// For arrows with no sprite: the named script in slot 0 is all that shows them.
CProjectile* ScriptedStraight(const char* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                              int32_t a6)
{
    CProjectile* p = Straight(a1, a2, a3, a4, a5, a6);
    p->visuals[0] = ProjectileScript(name);
    return p;
}

// Standing at the source for `life` pulses, or falling at `fall` a pulse.
CProjectile* AtSource(int32_t a1, int32_t a2, int32_t a3, int32_t life, float fall = 0.0f)
{
    // The fall is the vertical velocity, so it must be negative to go down; 0 keeps the projectile
    // where it is.
    auto* p = new CProjectile;
    p->path = std::make_unique<CBallisticPath>(float(a1), float(a2), float(a3), 0.0f, fall, 0.0f);
    p->life = life;
    return p;
}

CProjectile* FlareArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    return ScriptedStraight("Flare Arrow", a1, a2, a3, a4, a5, a6);
}

CProjectile* LaserTrailArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    return ScriptedStraight("Laser Trail Arrow", a1, a2, a3, a4, a5, a6);
}

CProjectile* KnifeDisc(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t)
{
    CProjectile* p = ScriptedStraight("Knife Disc", a1, a2, a3, a4, a5, a6);
    p->linger = 1;
    return p;
}

// The point 1024 units from P0 towards P1; false when they coincide.
bool HelixAim(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, float start[3], float aim[3])
{
    // Scaling to a fixed 1024 units makes the flight independent of the target's distance.
    // Example: from the origin towards (300, 0, 400) the length is 500 and the aim becomes (614.4,
    // 0, 819.2).
    const double d[3] = {double(a4 - a1), double(a5 - a2), double(a6 - a3)};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // An exact test is enough, as whole-number differences give either 0 or at least 1. Without it
    // the division below would have no direction to work with.
    if (length == 0.0)
        return false;
    const int32_t from[3] = {a1, a2, a3};
    for (int i = 0; i < 3; ++i) {
        start[i] = float(from[i]);
        aim[i] = float(from[i] + d[i] * 1024.0 / length);
    }
    return true;
}

CProjectile* HelixArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7)
{
    float start[3], aim[3];
    // Tested before anything is allocated, so nothing is left behind; CreateProjectile passes the
    // null on to its caller.
    if (!HelixAim(a1, a2, a3, a4, a5, a6, start, aim))
        return nullptr;
    auto* p = new CProjectile;
    // The last argument is 0 or half a turn, so two arrows made with a7 = 0 and a7 = 1 differ by
    // half a turn. The path is given the same 32 as the life below.
    p->path = std::make_unique<CHelixPath>(start, aim, 32, 25.0f, 0.0f, 0.9424779f, a7 != 0 ? 3.1415927f : 0.0f);
    p->life = 32;
    FieryTrail(*p);
    return p;
}

CProjectile* SplineLaserArrow(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7)
{
    float start[3], aim[3];
    if (!HelixAim(a1, a2, a3, a4, a5, a6, start, aim))
        return nullptr;
    auto* p = new CProjectile;
    // 2.0943952 is a third of a turn, so a7 = 0, 1 and 2 spread three arrows evenly at 0, 2.09 and
    // 4.19 radians. The 46 given to the path is also the life.
    p->path = std::make_unique<CBraidPath>(start, aim, 46, 33.0f, 0.3f, float(a7) * 0.3f, 0.38641593f,
                                           float(a7) * 2.0943952f);
    p->life = 46;
    p->visuals[0] = new CLaserRibbonSpell("Spline Laser Arrow", kProjectileScripts, kLaserRibbonColours,
                                          kLaserRibbonWidth, LaserRibbonColours());
    return p;
}

CProjectile* Shockwave(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    CProjectile* p = AtSource(a1, a2, a3, 31);
    p->visuals[0] = ProjectileScript("Shockwave");
    p->damage = 0;
    return p;
}

CProjectile* GoldenShockwave(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    CProjectile* p = AtSource(a1, a2, a3, 13);
    p->visuals[0] = ProjectileScript("Shockwave Gold");
    p->damage = 0;
    return p;
}

CProjectile* Mummy(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    CProjectile* p = AtSource(a1, a2, a3, 31);
    p->visuals[0] = ProjectileScript("Mummy");
    p->damage = 0;
    return p;
}

// The source is the only point used; the two spiral types differ in the angle and the script.
CProjectile* KnifeDiscSpiral(int32_t a1, int32_t a2, int32_t a3, float angle, const char* script)
{
    auto* p = new CProjectile;
    p->path = std::make_unique<CSpiralPath>(float(a1), float(a2), float(a3), 32.0f, 2.0f, angle, 0.2f);
    p->life = 120;
    p->visuals[0] = ProjectileScript(script);
    p->linger = 1;
    return p;
}

CProjectile* KnifeDiscSpiral2(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t a7)
{
    // Half a turn for each step of a7: 0 and 1 give the angles 0 and 3.14, a pair of opposite
    // discs.
    return KnifeDiscSpiral(a1, a2, a3, float(a7) * 0.5f * kTwoPi, "Knife Disc");
}

CProjectile* KnifeDiscSpiral3(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t a7)
{
    // A third of a turn for each step of a7: 0, 1 and 2 give 0, 2.09 and 4.19, three discs evenly
    // spaced.
    return KnifeDiscSpiral(a1, a2, a3, float(a7) * (1.0f / 3.0f) * kTwoPi, "Knife Disc Magic");
}

CProjectile* ShieldImpact(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    CProjectile* p = AtSource(a1, a2, a3, 12);
    p->visuals[0] = new CShieldImpactMagic(0);
    p->pierce = 1;
    return p;
}

CProjectile* Meteor(int32_t a1, int32_t a2, int32_t a3, int32_t spread, const char* script, int32_t sparks)
{
    // The spread must not be 0, being the divisor. A non-negative Rand() with spread 4 gives a
    // fall of 30 to 33 units a pulse, and with 8 one of 30 to 37.
    CProjectile* p = AtSource(a1, a2, a3, 300, float(-30 - Rand() % spread));
    const int32_t spark[] = {175};
    int32_t slot = 0;
    // The spark count doubles as the mark of the large meteor, which alone gets the smoke trail.
    // Changing its 60 in LargeMeteor without changing it here would drop the trail.
    if (sparks == 60)
        p->visuals[slot++] = new CEffectSmokeTrail(50, 2, 14, 5, 0x800000, 0xFF8F2F, 1, 1);
    // The slot moves on only if the trail took the first one, so the visuals fill slots 0 to 2 for
    // the large meteor and 0 to 1 for the others, with no gap.
    p->visuals[slot++] = ProjectileScript(script);
    p->visuals[slot] = new CFireBallExplosionSpell(sparks, 16, 1, spark, 2, 8, kFlameDrawFlags);
    return p;
}

CProjectile* LargeMeteor(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    return Meteor(a1, a2, a3, 4, "Large Meteor", 60);
}

CProjectile* MediumMeteor(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    return Meteor(a1, a2, a3, 6, "Medium Meteor", 20);
}

CProjectile* SmallMeteor(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t)
{
    return Meteor(a1, a2, a3, 8, "Small Meteor", 8);
}

// An element standing where it is made for a7 pulses.
CProjectile* WallSmokeElement(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t a7)
{
    CProjectile* p = AtSource(a1, a2, a3, a7);
    p->visuals[0] = new CMagicSmokeWallVis;
    p->pierce = 1;
    p->linger = 1;
    return p;
}

CProjectile* SpikeElement(int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t, int32_t, int32_t a7)
{
    // As with the smoke element, a7 is the life in pulses, but pierce keeps its default.
    CProjectile* p = AtSource(a1, a2, a3, a7);
    p->visuals[0] = new CMagicSpikesVis;
    p->linger = 1;
    return p;
}

// The types, in the order they are registered.
const std::pair<const char*, TProjectileCreator> kBuiltTypes[] = {
    {"Basic Arrow", BasicArrow},
    {"Autoalign Basic Arrow", AutoalignBasicArrow},
    {"Slightly Different Basic Arrow", DifferentBasicArrow},
    {"Flare Arrow", FlareArrow},
    {"Smoke Arrow", SmokeArrow},
    {"Laser Trail Arrow", LaserTrailArrow},
    {"Splitting Arrow", SplittingArrow},
    {"Helix Arrow", HelixArrow},
    {"Spline Laser Arrow", SplineLaserArrow},
    {"Knife Disc", KnifeDisc},
    {"Spider Shot", SpiderShot},
    {"Shockwave", Shockwave},
    {"Golden Shockwave", GoldenShockwave},
    {"Imp Shot", ImpShot},
    {"Homing Flare", HomingFlare},
    {"Knife Disc Spiral2", KnifeDiscSpiral2},
    {"Knife Disc Spiral3", KnifeDiscSpiral3},
    {"Dragon Fire", DragonFire},
    {"Wall Smoke Element", WallSmokeElement},
    {"Shield Impact", ShieldImpact},
    {"Large Meteor", LargeMeteor},
    {"Medium Meteor", MediumMeteor},
    {"Small Meteor", SmallMeteor},
    {"Succubus Shot", SuccubusShot},
    {"Spike Element", SpikeElement},
    {"Tornado", Tornado},
    {"Mummy", Mummy},
    {"Lizard Arrow", LizardArrow},
    {"Poison Arrow", LizardArrow},
    {"Explosive Arrow", LizardArrow},
    {"Frost Arrow", FrostArrow},
    {"Boomerang", Boomerang},
    {"CartExplosion", CartExplosion},
    {"Thelyron", Thelyron},
    {"Basic Spear", BasicSpear},
};

std::map<std::string, TProjectileCreator>& Registry()
{
    // Built on the first call, so a registration made during another file's static initialisation
    // still finds the built types in place and can replace one of them.
    static std::map<std::string, TProjectileCreator> registry = [] {
        std::map<std::string, TProjectileCreator> types;
        // A name listed twice would keep the later creator. The map sorts by name, so the order of
        // the table is not kept in it.
        for (const auto& [name, creator] : kBuiltTypes)
            types[name] = creator;
        return types;
    }();
    return registry;
}

} // namespace

void RegisterProjectileType(const char* name, TProjectileCreator creator)
{
    // The name must not be null, as a std::string key is made from it. Projectiles already made
    // are not affected by a replacement.
    Registry()[name] = creator;
}

TProjectileCreator FindProjectileCreator(const char* name)
{
    // The map's key is a std::string, which can't be made from a null pointer.
    if (!name)
        return nullptr;
    const auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second;
}

CProjectile* CreateProjectile(const char* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                              int32_t a6, int32_t a7)
{
    const TProjectileCreator creator = FindProjectileCreator(name);
    CProjectile* projectile = creator ? creator(a1, a2, a3, a4, a5, a6, a7) : nullptr;
    // The name is set here and not in the creators, because one creator can serve several names:
    // Lizard, Poison and Explosive Arrow all come from LizardArrow and are told apart only by it.
    if (projectile)
        projectile->typeName = name;
    return projectile;
}

std::unique_ptr<CProjectile> MakeSavedProjectile(const char* name)
{
    std::unique_ptr<CProjectile> projectile;
    // A null name becomes the empty string, which matches no class below and so gives a plain
    // projectile.
    const std::string type = name ? name : "";
    // The class must be the one the type's creator makes, since each Load reads what its own Save
    // wrote. A Splitting Arrow saves six more integers than a plain projectile; the wrong class
    // would leave them unread and shift everything after them.
    if (type == "Splitting Arrow")
        projectile = std::make_unique<CSplittingArrow>();
    else if (type == "Homing Flare")
        projectile = std::make_unique<CHomingFlare>();
    else if (type == "Succubus Shot" || type == "Tornado")
        projectile = std::make_unique<CShiftedDrawProjectile>();
    else
        projectile = std::make_unique<CProjectile>();
    // Only a registered name is kept.
    if (FindProjectileCreator(type.c_str()))
        projectile->typeName = type;
    return projectile;
}

std::unique_ptr<CMotionPath> MakeStraightFlight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                                int32_t speed, int32_t* life)
{
    // Widened before subtracting and squaring: a difference of 50000 already squares to 2.5
    // billion, more than an int32_t holds.
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dz = int64_t(z1) - z0;
    const float distance = std::sqrt(float(dx * dx + dz * dz));
    float vx = 0, vy = 0, vz = 0;
    if (distance > 0) {
        // acos gives 0 to pi, where the sine is never negative, so the sign of z is lost and put
        // back below. Example: from the origin to (300, 100, -400) at speed 32 the distance is
        // 500, vx is 19.2, and vz comes out as 25.6 and is turned to -25.6.
        const double theta = std::acos(double(float(dx) / distance));
        vx = float(speed * std::cos(theta));
        vz = float(speed * std::sin(theta));
        if (z1 < z0)
            vz = -vz;
        // The speed counts horizontally only; the height changes in proportion, so the path passes
        // through the target. In the example above vy is 100 * 32 / 500 = 6.4.
        vy = float(y1 - y0) * float(speed) / distance;
    } else {
        // No horizontal distance: no slope to keep.
        vy = float(y1 > y0 ? speed : y1 < y0 ? -speed : 0);
    }
    // The life depends on the speed alone, so a shot flies on past a near target. The division
    // drops the remainder: speed 300 gives 3 pulses. A speed above 1024 would give 0 and is raised
    // to 1, and a speed of 0 or less also gives 1.
    const int32_t pulses = speed > 0 ? 1024 / speed : 1;
    *life = pulses < 1 ? 1 : pulses;
    return std::make_unique<CBallisticPath>(float(x0), float(y0), float(z0), vx, vy, vz);
}

int32_t NextDirectDrawId()
{
    // The ids run from 250000 to 299999 and repeat after 50000 calls.
    const int32_t id = 250000 + g_directDrawCounter % 50000;
    // Starting again at the top avoids an overflow; a negative counter would give a negative
    // remainder and ids below 250000.
    g_directDrawCounter = g_directDrawCounter == INT32_MAX ? 0 : g_directDrawCounter + 1;
    return id;
}

void ResetDirectDrawIds()
{
    // The next id is 250000 again, so a sprite that outlives the reset may come to share its id
    // with a new one.
    g_directDrawCounter = 0;
}

CSplittingArrow::CSplittingArrow()
{
    // The callback holds this object's own address, so a copy of the arrow would still call Split
    // on the first one.
    onEnd = {nullptr, this, InvokeMemberCallback, SplitCallback};
}

void CSplittingArrow::Split()
{
    // An arrow that has lost its sprite ends without splitting; the frame below is read from the
    // sprite as well.
    if (!sprite)
        return;
    const int32_t px = int32_t(position[0]), py = int32_t(position[1]), pz = int32_t(position[2]);
    // The heading is the horizontal way flown since the source. Its length doesn't matter, as the
    // children's straight flight keeps only the direction.
    double vx = position[0] - float(source[0]);
    double vz = position[2] - float(source[2]);
    const double a = kSplitFirstTurn;
    // Turns the heading by two steps to one side; the loop then turns it back by one step after
    // each arrow. The five headings are +0.2356, +0.1178, 0, -0.1178 and -0.2356 radians, so the
    // third arrow keeps the old course.
    double turned[2] = {vx * std::cos(a) - vz * std::sin(a), vz * std::cos(a) + vx * std::sin(a)};
    vx = turned[0];
    vz = turned[1];
    const int32_t frame = sprite->CurrentFrame() + 1;
    for (int32_t i = 0; i < kSplitArrows; ++i) {
        // The children are of a plain type, so they don't split again. Their target is at their
        // own height, so they fly level even if this arrow was climbing.
        CProjectile* child = CreateProjectile("Autoalign Basic Arrow", px, py, pz, px + int32_t(vx), py,
                                              pz + int32_t(vz), frame);
        if (child) {
            // The children fight for the same shooter with the same damage and hit callback. All
            // this is set before Add takes the arrow.
            child->shooter = shooter;
            child->alignment = alignment;
            child->damage = damage;
            child->damageKind = damageKind;
            child->onHit = onHit;
            Projectiles().Add(child);
        }
        // Done even when no child was made, so the other arrows keep their places in the fan.
        const double b = kSplitStep;
        turned[0] = vx * std::cos(b) + vz * std::sin(b);
        turned[1] = vz * std::cos(b) - vx * std::sin(b);
        vx = turned[0];
        vz = turned[1];
    }
}

void CSplittingArrow::Save(TSaveStream& stream)
{
    // The base part goes first, then source and aim; Load must read in the same order.
    CProjectile::Save(stream);
    for (int32_t value : source)
        PutInt(stream, value);
    for (int32_t value : aim)
        PutInt(stream, value);
}

void CSplittingArrow::Load(TSaveStream& stream)
{
    CProjectile::Load(stream);
    for (int32_t& value : source)
        value = GetInt(stream);
    for (int32_t& value : aim)
        value = GetInt(stream);
    // Addresses from an earlier run mean nothing now, so the callback is bound again to this
    // object once the rest is read.
    onEnd = {nullptr, this, InvokeMemberCallback, SplitCallback};
}

int32_t CHomingFlare::Update()
{
    // A target of -1 means there is none to watch. If the target agent no longer exists the flare
    // flies on, and if the shooter is gone only the target's death can end it early.
    if (target != -1 && life > 0) {
        const CAgent* aimed = AgentAt(target);
        const CAgent* own = AgentAt(shooter);
        if (aimed && (aimed->StateFlags & (SF_Dying | SF_Dead)))
            life = 0;
        else if (own && aimed && !AlignmentsHostile(own->m_alignment, aimed->m_alignment))
            life = 0;
    }
    // Runs in every case: the checks above only set the life to 0 and leave the ending to the base
    // class.
    return CProjectile::Update();
}

void CHomingFlare::Save(TSaveStream& stream)
{
    CProjectile::Save(stream);
    PutInt(stream, target);
}

void CHomingFlare::Load(TSaveStream& stream)
{
    CProjectile::Load(stream);
    target = GetInt(stream);
}

void CShiftedDrawProjectile::Start()
{
    // The base runs first, so that the id set below stands over any it gave the sprite. With a
    // sprite id base of 1000 the draw id is 1100.
    CProjectile::Start();
    if (sprite)
        sprite->SetDrawId(spriteIdBase + 100);
}
