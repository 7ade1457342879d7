/*
 * Turns a visual's class name into a new object, so that a save can name the visual it holds and a
 * load can build it again. WriteMagicVisual stores the name as a length and its bytes;
 * ReadMagicVisual takes them back and looks the name up through MakeMagicVisualByName in one table
 * of makers. Only the name passes through here: the visual's own state has to be written and read
 * separately, after it and in the same order on both sides. An unknown name gives null, not an
 * error.
 */
#include "spells/MagicVisualFactory.h"

#include "core/Error.h"
#include "spells/DragonFire.h"
#include "spells/LaserRibbon.h"
#include "spells/FireballVisuals.h"
#include "spells/MagicSmokeWall.h"
#include "spells/MagicSpikes.h"
#include "spells/MeteorShower.h"
#include "spells/ProjectileIo.h"
#include "spells/TrailVisuals.h"
#include "spellfx/EagleEyeSpell.h"
#include "spellfx/IceMagic.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/LightningSpell.h"
#include "spellfx/PanicVortex.h"
#include "spellfx/ScriptedMembers.h"
#include "spellfx/SimpleIceMagic.h"
#include "spellfx/StrengthSpell.h"
#include "spellfx/TelekineticSpell.h"
#include "spellfx/TeleportMagic.h"

#include <cstring>
#include <iterator>
#include <string>

using namespace ProjectileIo;

namespace {

// Limits the buffer that a damaged length could ask for. The longest name in the table,
// CDragonFireTrackingTarget, has 25 letters, so there is ample room.
constexpr int32_t kLongestClassName = 255;

// For classes that are told apart only by their entry among the scripted kinds. A name without
// such an entry gives null, so a class listed in the table below can still fail to be made.
CMagicVisual* Plain(const char* className)
{
    const TScriptedVisualKind* kind = FindScriptedVisualKind(className);
    return kind ? new CScriptedVisual(*kind, false) : nullptr;
}

// Ties a saved name to the function that makes its class. The makers are lambdas without captures,
// which is what lets them convert to plain function pointers.
struct TVisualClass {
    // Must match, letter for letter, what the class's GetClassName returns, since that is the
    // string a save holds. Renaming one without the other, or changing either at all, makes
    // existing saves lose the visual.
    const char* name;
    // Null: the class is not built yet.
    CMagicVisual* (*make)();
};

// In the order the names are compared.
const TVisualClass kVisualClasses[] = {
    {"CMagicBanish", [] { return Plain("CMagicBanish"); }},
    {"CBlessMagic", []() -> CMagicVisual* { return new CBlessMagic(false); }},
    {"CLightningSpell", []() -> CMagicVisual* { return new CLightningSpell(false); }},
    {"CDeathEffect1Magic", [] { return Plain("CDeathEffect1Magic"); }},
    {"CDeathEffect2Magic", [] { return Plain("CDeathEffect2Magic"); }},
    {"CDeathEffect3Magic", [] { return Plain("CDeathEffect3Magic"); }},
    {"CDeathEffect4Magic", [] { return Plain("CDeathEffect4Magic"); }},
    {"CDoubleMagic", []() -> CMagicVisual* { return new CDoubleMagic(false); }},
    {"CDragonFire", []() -> CMagicVisual* { return new CDragonFire; }},
    {"CDragonFireTrackingTarget", []() -> CMagicVisual* { return new CDragonFireTrackingTarget; }},
    {"CDummyLightSpell", []() -> CMagicVisual* { return new CDummyLightSpell; }},
    {"CEagleEyeSpell", []() -> CMagicVisual* { return new CEagleEyeSpell(false); }},
    {"CFearMagic", [] { return Plain("CFearMagic"); }},
    {"CFireBallSpell", []() -> CMagicVisual* { return new CFireBallSpell; }},
    {"CFireBallExplosionSpell", []() -> CMagicVisual* { return new CFireBallExplosionSpell; }},
    {"CHealingMagic", []() -> CMagicVisual* { return new CHealingMagic(false); }},
    {"CIceMagic", []() -> CMagicVisual* { return new CIceMagic(false); }},
    {"CSimpleIceMagic", []() -> CMagicVisual* { return new CSimpleIceMagic; }},
    {"CInvisibilityMagic", []() -> CMagicVisual* { return new CInvisibilityMagic(false); }},
    {"CMagicShield", []() -> CMagicVisual* { return new CMagicShield(0, false); }},
    {"CMagicFireDamage", [] { return Plain("CMagicFireDamage"); }},
    {"CMagicPoisonDamage", [] { return Plain("CMagicPoisonDamage"); }},
    {"CMagicSpiritualDamage", [] { return Plain("CMagicSpiritualDamage"); }},
    {"CMagicLightningDamage", [] { return Plain("CMagicLightningDamage"); }},
    {"CMagicIceDamage", [] { return Plain("CMagicIceDamage"); }},
    {"CMeteorShower", []() -> CMagicVisual* { return new CMeteorShower; }},
    {"CMagicShadows", []() -> CMagicVisual* { return new CMagicShadows(false); }},
    {"CMagicPickPocket", []() -> CMagicVisual* { return new CMagicPickPocket(false); }},
    {"CMagicLockPick", []() -> CMagicVisual* { return new CMagicLockPick(false); }},
    {"CMagicCharmMonster", [] { return Plain("CMagicCharmMonster"); }},
    {"CMagicSummonRats", [] { return Plain("CMagicSummonRats"); }},
    {"CMagicSummonSkeleton", [] { return Plain("CMagicSummonSkeleton"); }},
    {"CMagicSummonDemon", [] { return Plain("CMagicSummonDemon"); }},
    {"CMagicResurrect", []() -> CMagicVisual* { return new CMagicResurrect(0, false); }},
    {"CPanicSpell", []() -> CMagicVisual* { return new CPanicSpell(false); }},
    {"CPanicReappearanceSpell", []() -> CMagicVisual* { return new CPanicReappearanceSpell(false); }},
    {"CPolymorphMagic", [] { return Plain("CPolymorphMagic"); }},
    {"CPushAwayMagic", [] { return Plain("CPushAwayMagic"); }},
    {"CShieldMagic", []() -> CMagicVisual* { return new CShieldMagic(0, false); }},
    {"CShieldImpactMagic", []() -> CMagicVisual* { return new CShieldImpactMagic(0, false); }},
    {"CMagicSmokeWallVis", []() -> CMagicVisual* { return new CMagicSmokeWallVis; }},
    {"CMagicSmokeWall", []() -> CMagicVisual* { return new CMagicSmokeWall; }},
    {"CMagicSpikesVis", []() -> CMagicVisual* { return new CMagicSpikesVis; }},
    {"CMagicSpikes", []() -> CMagicVisual* { return new CMagicSpikes; }},
    {"CStrengthSpell", []() -> CMagicVisual* { return new CStrengthSpell(false); }},
    {"CTelekineticSpell", []() -> CMagicVisual* { return new CTelekineticSpell(false); }},
    {"CTeleportMagic", []() -> CMagicVisual* { return new CTeleportMagic(false); }},
    {"CTeleportDisappearMagic", []() -> CMagicVisual* { return new CTeleportDisappearMagic(false); }},
    {"CTeleportAppearMagic", []() -> CMagicVisual* { return new CTeleportAppearMagic(false); }},
    {"CVampireMagic", [] { return Plain("CVampireMagic"); }},
    {"CVampireHitMagic", [] { return Plain("CVampireHitMagic"); }},
    {"CInterpreterSpell", []() -> CMagicVisual* { return new CInterpreterSpell; }},
    {"CEffectSmokeTrail", []() -> CMagicVisual* { return new CEffectSmokeTrail; }},
    {"CHomingFlareTarget", []() -> CMagicVisual* { return new CHomingFlareTarget; }},
    {"CMagicDisarm", [] { return Plain("CMagicDisarm"); }},
    {"CMagicBackstab", [] { return Plain("CMagicBackstab"); }},
    {"CMagicPoisoned", [] { return Plain("CMagicPoisoned"); }},
    {"CMagicPoisoned2", []() -> CMagicVisual* { return new CMagicPoisoned2(false); }},
    // Its ribbon would be lost as a plain script visual.
    {"CLaserRibbonSpell", []() -> CMagicVisual* { return new CLaserRibbonSpell; }},
};
// Adding or removing an entry stops the build until this count is changed too, so an entry cannot
// drop out unnoticed.
static_assert(std::size(kVisualClasses) == 59);

} // namespace

// Asks the object for its name, so the derived class is recorded even through a base reference. A
// class that is absent from the table is written without complaint, but comes back as null.
void WriteMagicVisual(TSaveStream& stream, const CMagicVisual& visual)
{
    const char* name = visual.GetClassName();
    const int32_t length = int32_t(std::strlen(name));
    PutInt(stream, length);
    // The terminating zero is not written, because the length already marks the end: CMagicBanish
    // becomes the number 12 and 12 bytes.
    stream.Write(name, size_t(length));
}

// The first entry with exactly this name wins, and case counts. The object comes from new and is
// not kept here, so the caller has to take ownership. A null name matches no entry and gives null.
CMagicVisual* MakeMagicVisualByName(const char* name)
{
    for (const TVisualClass& entry : kVisualClasses)
        if (name && std::strcmp(entry.name, name) == 0)
            return entry.make ? entry.make() : nullptr;
    return nullptr;
}

// Reads what WriteMagicVisual wrote and leaves the stream just behind the name, whether or not the
// class is known. The caller must check for null before it loads the visual's state, and owns the
// result.
CMagicVisual* ReadMagicVisual(TSaveStream& stream)
{
    const int32_t length = GetBounded(stream, 0, kLongestClassName, "a visual's class name");
    // Sized before reading, so the bytes go straight into the string and its size stays the saved
    // length, even if zeros are among them.
    std::string name(size_t(length), '\0');
    // A length of 0 skips the read; the empty name then matches no entry and the result is null. A
    // stream that ends early is treated as damage and not as an unknown class.
    if (length > 0 && stream.Read(name.data(), size_t(length)) != 1)
        FatalError("Damaged save file: a visual's class name cut short");
    // Names are compared with their whole length.
    CMagicVisual* visual = std::strlen(name.c_str()) == name.size() ? MakeMagicVisualByName(name.c_str()) : nullptr;
    // The c_str comparison alone would stop at the first zero byte: the 12 letters of
    // CMagicBanish, a zero and one more byte have size 14 but length 12, so they are refused and
    // reported here like an unknown name.
    if (!visual)
        DebugPrint("Unknown spell type %s", name.c_str());
    return visual;
}
