// The six trap effect kinds and their saved fields.
#include "world/TrapManager.h"

#include "core/ByteOrder.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "core/SpellRequest.h"
#include "core/StoryEvents.h"
#include "core/TimeOfDay.h"
#include "effects/ExplosionManager.h"
#include "graphics/ScreenFade.h"
#include "world/CellManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/PropertyLists.h"
#include "world/World.h"

#include <cstdlib>

namespace {

constexpr int32_t kHeroVoiceTrap = 19;
constexpr int32_t kPolymorphSpell = 23;
constexpr int32_t kTeleportCellMask = 19;

// The actor's fields may be used only after a true answer; a negative agent or an unset hook gives
// false without filling them.
bool Actor(int32_t agent, TTrapActor* actor)
{
    return agent >= 0 && g_TrapSeams.agent && g_TrapSeams.agent(agent, actor);
}

void SayTrapPhrase(int32_t agent)
{
    TTrapActor actor;
    // Speaks only for a promoted actor with a visualizer. CTrapToggleEffect::Apply calls the hook
    // itself and skips these two conditions.
    if (Actor(agent, &actor) && actor.promoted && actor.visualizer && g_TrapSeams.heroSay)
        g_TrapSeams.heroSay(agent, kHeroVoiceTrap);
}

// These are indexes into kDamageLists, so both must keep the same order and length.
enum : int {
    kPoisonAmount,
    kPoisonDamage,
    kPoisonRandom,
    kFireDamage,
    kFireRandom,
    kLightningDamage,
    kLightningRandom,
    kSpiritualDamage,
    kSpiritualRandom,
};

// The spelling of the last name is the property file's.
const char* const kDamageLists[9] = {"PoisonCloudAmount",          "PoisonCloudDamage",
                                     "PoisonCloudRandomDamage",    "FireDamageDamage",
                                     "FireDamageRandomDamage",     "LightningDamageDamage",
                                     "LightningDamageRandomDamage", "SpiritualDamageDamage",
                                     "SpirutalDamageRandomDamage"};

int32_t TableAt(int table, int32_t row)
{
    return g_PropertyLists.ValueAt(kDamageLists[table], row);
}

// rand() mod range + base; a range of 0 gives the base alone.
int32_t RandomDamage(int32_t range, int32_t base)
{
    // The test avoids a remainder by zero. Range 6 with base 10 reaches 15 at most.
    return (range > 0 ? Rand() % range : 0) + base;
}

} // namespace


// Most hooks are tested before use, but cancelTargeting and setAgentPosition are called directly,
// so they must be set before a teleport effect is applied.
TTrapSeams g_TrapSeams;

// The default is undetected; damage and spawn effects replace it with a test against their level.
int CTrapEffect::IsDetected(int32_t) const
{
    return 0;
}

void CTrapEffect::Save()
{
    // Room for the four common values and two fields, so FieldCount() must not exceed 2. One field
    // makes a record of 20 bytes, two make 24; the length never comes from size.
    uint8_t bytes[4 * 6];
    PutLE32(bytes, frame);
    PutLE32(bytes + 4, kind);
    PutLE32(bytes + 8, size);
    PutLE32(bytes + 12, level);
    int32_t* fields = Fields();
    for (int32_t n = 0; n < FieldCount(); ++n)
        PutLE32(bytes + 16 + 4 * n, fields[n]);
    g_SaveStream.Write(bytes, size_t(16 + 4 * FieldCount()));
}

// The object must already be of the saved kind, since its own FieldCount() decides how many bytes
// are taken from the stream. The order must match Save.
void CTrapEffect::Load()
{
    uint8_t bytes[4 * 6] = {};
    g_SaveStream.Read(bytes, size_t(16 + 4 * FieldCount()));
    frame = GetLE32(bytes);
    kind = GetLE32(bytes + 4);
    size = GetLE32(bytes + 8);
    level = GetLE32(bytes + 12);
    int32_t* fields = Fields();
    for (int32_t n = 0; n < FieldCount(); ++n)
        fields[n] = GetLE32(bytes + 16 + 4 * n);
}

// An unknown kind gives null, which the caller has to handle. The constructors below set frame,
// kind and size; the remaining values come later, for instance from Load.
std::unique_ptr<CTrapEffect> MakeTrapEffect(int32_t kind)
{
    switch (kind) {
    case kTrapDoorEffect:
        return std::make_unique<CTrapDoorEffect>();
    case kTrapToggleEffect:
        return std::make_unique<CTrapToggleEffect>();
    case kTrapTeleportEffect:
        return std::make_unique<CTrapTeleportEffect>();
    case kTrapBreakEffect:
        return std::make_unique<CTrapBreakEffect>();
    case kTrapDamageEffect:
        return std::make_unique<CTrapDamageEffect>();
    case kTrapSpawnEffect:
        return std::make_unique<CTrapSpawnEffect>();
    default:
        return nullptr;
    }
}

CTrapDoorEffect::CTrapDoorEffect()
{
    frame = 0;
    kind = kTrapDoorEffect;
    size = 28;
}

void CTrapDoorEffect::Apply(int32_t, int32_t, int32_t, int32_t actor)
{
    if (g_World) {
        // Only 1 unlocks; any other value locks. The key is cut to its low 16 bits, so 0x12345
        // acts as 0x2345.
        if (unlock == 1)
            g_World->UnlockByKey(key & 0xFFFF);
        else
            g_World->LockByKey(key & 0xFFFF);
    }
    SayTrapPhrase(actor);
}

CTrapToggleEffect::CTrapToggleEffect()
{
    frame = 0;
    kind = kTrapToggleEffect;
    size = 24;
}

void CTrapToggleEffect::Apply(int32_t x, int32_t y, int32_t z, int32_t actor)
{
    CTrap* trap = g_TrapManager ? g_TrapManager->Trap(target) : nullptr;
    if (trap && !trap->IsDisarmed()) {
        // The target is stepped first, so FireFrame works on its new state. A missing or disarmed
        // target is passed over, yet the phrase below is still spoken.
        trap->Step();
        trap->FireFrame(x, y, z, actor);
    }
    if (actor >= 0 && g_TrapSeams.heroSay)
        g_TrapSeams.heroSay(actor, kHeroVoiceTrap);
}

CTrapTeleportEffect::CTrapTeleportEffect()
{
    frame = 0;
    kind = kTrapTeleportEffect;
    size = 24;
}

void CTrapTeleportEffect::Apply(int32_t, int32_t, int32_t, int32_t actor)
{
    if (actor < 0)
        return;
    // Targeting is cancelled before the location is checked, so this happens even when the
    // teleport then goes nowhere.
    g_TrapSeams.cancelTargeting();
    const CLocationList* locations = g_LocationLists[kLocationTraps];
    if (!locations || location < 0 || location >= locations->Count())
        return;
    const TLocation& place = locations->At(location);
    int32_t x = place.x;
    int32_t y = place.y;
    const int32_t map = place.map;
    // A free cell is looked for only if the destination is on the current map; on another map the
    // listed point is used unchanged.
    if (map == g_MapManager.GetCurrentMap() && g_CellManager)
        g_CellManager->FindNearbyFreeCell(&x, &y, kTeleportCellMask);
    g_TrapSeams.setAgentPosition(actor, x, y, map);
    // Raised after the move, so whoever handles the event finds the actor already placed.
    RaiseNpcEvent7(actor, location);
    g_FrameGrabber.Release(g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0);
}

CTrapBreakEffect::CTrapBreakEffect()
{
    frame = 0;
    kind = kTrapBreakEffect;
    size = 24;
}

void CTrapBreakEffect::Apply(int32_t, int32_t, int32_t, int32_t)
{
    // Adds the one flag and keeps the others, so breaking a trap twice changes nothing more.
    if (CTrap* trap = g_TrapManager ? g_TrapManager->Trap(target) : nullptr)
        trap->flags |= kTrapDisarmed;
}

CTrapDamageEffect::CTrapDamageEffect()
{
    frame = 0;
    kind = kTrapDamageEffect;
    size = 28;
}

int CTrapDamageEffect::IsDetected(int32_t skillLevel) const
{
    // Equality is enough: level 50 is detected at skill 50 but not at 49.
    return skillLevel >= level ? 1 : 0;
}

void CTrapDamageEffect::Apply(int32_t x, int32_t y, int32_t z, int32_t actor)
{
    TTrapActor who;
    const bool hasActor = Actor(actor, &who);
    // Both coordinates at -1 mean the place of the actor; without an actor there is no place and
    // nothing happens.
    if (x == -1 && y == -1) {
        if (!hasActor)
            return;
        x = who.x;
        y = who.y;
        z = who.height;
    }
    const int32_t source = hasActor ? actor : -1;
    // Each table row covers 20 points of value: 60 to 79 all use row 3.
    const int32_t row = value / 20;
    // Melee strikes the actor directly, so it is handled before the explosion manager is required.
    if (damageType == kTrapMelee) {
        if (hasActor && g_TrapSeams.hitByAgent)
            g_TrapSeams.hitByAgent(actor, -1, value, 0);
        return;
    }
    if (!g_ExplosionManager)
        return;
    // Poison differs from the types below: its amount comes from a table too, and no damage type
    // is set afterwards.
    if (damageType == kTrapPoison) {
        g_ExplosionManager->CreateExplosion(-1, x, y, z, 4,
                                            RandomDamage(TableAt(kPoisonRandom, row), TableAt(kPoisonDamage, row)),
                                            TableAt(kPoisonAmount, row), value, source);
        return;
    }
    // These hold table numbers for TableAt, not amounts of damage. A type matched by no branch
    // leaves without an explosion.
    int damage = 0;
    int random = 0;
    if (damageType == kTrapLightning) {
        damage = kLightningDamage;
        random = kLightningRandom;
    } else if (damageType == kTrapFire) {
        damage = kFireDamage;
        random = kFireRandom;
    } else if (damageType == kTrapSpiritual) {
        damage = kSpiritualDamage;
        random = kSpiritualRandom;
    } else {
        return;
    }
    const int32_t explosion = g_ExplosionManager->CreateExplosion(
        -1, x, y, z, 5, RandomDamage(TableAt(random, row), TableAt(damage, row)), 5, value, source);
    // The type is set on the number CreateExplosion returned, so it has to follow the creation.
    g_ExplosionManager->SetDamageType(explosion, damageType);
}

CTrapSpawnEffect::CTrapSpawnEffect()
{
    frame = 0;
    kind = kTrapSpawnEffect;
    size = 28;
}

int CTrapSpawnEffect::IsDetected(int32_t skillLevel) const
{
    return skillLevel >= level ? 1 : 0;
}

// Acts by asking the spell engine to cast on the actor, with no source agent (-1). Without an
// actor or the hook nothing happens.
void CTrapSpawnEffect::Apply(int32_t, int32_t, int32_t, int32_t actor)
{
    if (actor < 0 || !g_SpellEngineHooks.castRequest)
        return;
    TSpellRequest request;
    request.size = 80;
    request.type = kPolymorphSpell;
    request.sourceId = -1;
    request.targetId = actor;
    request.flags = 0x108;
    // The strength of the spell is spellLevel; the level of the effect is what IsDetected compares
    // with the skill.
    request.level = spellLevel;
    request.classIndex = classIndex;
    request.startDelay = 0;
    g_SpellEngineHooks.castRequest(request);
}
