// The spells that only play: the casting sound (22), the death effect (17)
// and the flash over a world object (57).
#include "effects/AnimEffects.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"

namespace {

constexpr int32_t kOneShotList = 2;
constexpr int32_t kOneShotFlags = 3;
constexpr int32_t kOneShotKind = 4;
constexpr int32_t kDeathVariantByte = 68;

int32_t& Life(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& Delay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

// Life 0 is finished; else one pulse less, End at the last.
int32_t CountDownLife(CSpellInstance& instance)
{
    int32_t& life = Life(instance);
    if (life == 0)
        return kSpellFinished;
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// At least one pulse: a life of 0 at the first update would finish the
// spell without its End, which is what releases the caster and the slot.
int32_t TotalOf(const CSpellInstance& instance)
{
    const int32_t total = instance.cast + instance.connect + instance.execute + instance.after;
    return total > 0 ? total : 1;
}

} // namespace

int32_t SpawnOneShotEffect(int32_t animation, int32_t x, int32_t y, int32_t z)
{
    // A number the list lacks would end the program in the cache: nothing
    // plays.
    if (g_AnimationManager && (kOneShotList >= g_AnimationManager->ListCount() || animation < 0 ||
                               animation >= g_AnimationManager->GetAnimationCount(kOneShotList)))
        return 0;
    WorldToMap(x, y, z);
    auto* effect = new CSimpleAnimEffect(float(x), float(y), float(z), animation, kOneShotList, -1, 0, kOneShotFlags);
    effect->SetKind(kOneShotKind);
    return SpawnFrameCount(animation, kOneShotList);
}

// ---- Cast sound, type 22: only the casting.

bool SpellCastSound::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    Life(instance) = TotalOf(instance);
    Delay(instance) = instance.cast;
    return true;
}

void SpellCastSound::Begin(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
}

int32_t SpellCastSound::Update(CSpellInstance& instance)
{
    return CountDownLife(instance);
}

void SpellCastSound::End(CSpellInstance& instance)
{
    Life(instance) = 0;
    if (Delay(instance) > 0)
        SpellCastingFinished(instance);
    // Nothing else would end it: it has no visual.
    instance.done = 1;
}

// ---- Death effect, type 17: one of four death visuals.

bool SpellDeathEffect::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    Life(instance) = TotalOf(instance);
    Delay(instance) = instance.cast;
    return true;
}

void SpellDeathEffect::Begin(CSpellInstance& instance)
{
    static const char* const kDeathVisuals[] = {"CDeathEffect1Magic", "CDeathEffect2Magic", "CDeathEffect3Magic",
                                                 "CDeathEffect4Magic"};
    const int32_t variant = instance.At(kDeathVariantByte);
    // Any other variant shows nothing.
    if (instance.TargetCount() == 1 && variant >= 0 && variant < 4)
        StartSpellVisual(instance, MakeSpellVisual(kDeathVisuals[variant]));
}

int32_t SpellDeathEffect::Update(CSpellInstance& instance)
{
    return CountDownLife(instance);
}

void SpellDeathEffect::End(CSpellInstance& instance)
{
    Life(instance) = 0;
    if (Delay(instance) > 0)
        SpellCastingFinished(instance);
    // A visual marks it done when it ends; without one nothing would.
    if (!HeldSpellVisual(instance))
        instance.done = 1;
}

// ---- Object flash, type 57: an animation over a world object.

bool SpellObjectFlash::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    Life(instance) = TotalOf(instance);
    return true;
}

void SpellObjectFlash::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1 || Delay(instance) != 0)
        return;
    const CSpellTarget& target = instance.targets[0];
    int32_t x = target.x, y = target.y, z = target.z;
    // An object's picture: the point moves up to the middle of its box.
    if (target.IsObject() && target.picture && target.height > 0)
        y += target.height / 2;
    const int32_t frames = SpawnOneShotEffect(kAnimation, x, y, z);
    Life(instance) = frames > 0 ? frames : 1;
}

int32_t SpellObjectFlash::Update(CSpellInstance& instance)
{
    return CountDownLife(instance);
}

void SpellObjectFlash::End(CSpellInstance& instance)
{
    instance.done = 1;
}
