#include "spells/SpellTypes.h"

#include "spells/HoldSpells.h"
#include "spells/MagicSemantic.h"

#include <iterator>

namespace {

// A type whose rules are not built yet: it sets up as the standard, begins
// nothing and ends at its first update, so the caster is let go and the slot
// is released.
void PendingBegin(CSpellInstance&) {}

int32_t PendingUpdate(CSpellInstance& instance)
{
    return instance.done ? kSpellFinished : kSpellCallEnd;
}

void PendingEnd(CSpellInstance& instance)
{
    SpellCastingFinished(instance);
    instance.done = 1;
}

void PendingSave(CSpellInstance&, TSaveStream&) {}
void PendingLoad(CSpellInstance&, TSaveStream&) {}
// The spawn of a summoning type, made by its rules.
void PendingSpawn(CSpellInstance&) {}

constexpr TSpellTypeRules Pending(const char* name)
{
    return {name, StandardSpellSetup, PendingBegin, PendingUpdate, PendingEnd, nullptr, nullptr, nullptr};
}

constexpr TSpellTypeRules PendingSaved(const char* name)
{
    return {name, StandardSpellSetup, PendingBegin, PendingUpdate, PendingEnd, PendingSave, PendingLoad, nullptr};
}

constexpr TSpellTypeRules PendingDeferred(const char* name)
{
    return {name, StandardSpellSetup, PendingBegin, PendingUpdate, PendingEnd, nullptr, nullptr, PendingSpawn};
}

constexpr TSpellTypeRules None()
{
    return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

const TSpellTypeRules kSpellTypes[kSpellTypeCount] = {
    {"Bless", SpellBless::Setup, SpellBless::Begin, SpellBless::Update, SpellBless::End, SpellBless::Save,
     SpellBless::Load, nullptr},
    Pending("Lightning"),
    PendingDeferred("Mimic"),
    {"Fear", SpellFear::Setup, SpellFear::Begin, SpellFear::Update, SpellFear::End, SpellFear::Save, SpellFear::Load,
     nullptr},
    Pending("Healing"),
    {"Freeze", SpellFreeze::Setup, SpellFreeze::Begin, SpellFreeze::Update, SpellFreeze::End, SpellFreeze::Save,
     SpellFreeze::Load, nullptr},
    {"Panic escape", SpellPanic::Setup, SpellPanic::Begin, SpellPanic::Update, SpellPanic::End, nullptr, nullptr,
     nullptr},
    PendingSaved("Strength"),
    Pending("Telekinesis"),
    PendingSaved("Portal"),
    Pending("Wizard eye"),
    {"Vanish and reappear", SpellVanish::Setup, SpellVanish::Begin, SpellVanish::Update, SpellVanish::End,
     SpellVanish::Save, SpellVanish::Load, nullptr},
    Pending("type 12"),
    {"Invisibility", SpellInvisible::Setup, SpellInvisible::Begin, SpellInvisible::Update, SpellInvisible::End,
     SpellInvisible::Save, SpellInvisible::Load, nullptr},
    PendingSaved("Body shield"),
    PendingSaved("Magic shield"),
    Pending("Meteor strike"),
    {"Death effect", SpellDeathEffect::Setup, SpellDeathEffect::Begin, SpellDeathEffect::Update,
     SpellDeathEffect::End, nullptr, nullptr, nullptr},
    PendingSaved("Magicattractor"),
    PendingDeferred("Summon rats"),
    PendingDeferred("Summon skeleton"),
    PendingDeferred("Summon demonic aide"),
    {"Cast sound", SpellCastSound::Setup, SpellCastSound::Begin, SpellCastSound::Update, SpellCastSound::End,
     nullptr, nullptr, nullptr},
    PendingSaved("Polymorph"),
    Pending("Drain life"),
    Pending("FireDamage"),
    Pending("LightningDamage"),
    Pending("PoisonDamage"),
    Pending("SpiritualDamage"),
    Pending("DiscsOfDeath"),
    PendingSaved("ice block"),
    Pending("elemental bolt"),
    Pending("Resurrect"),
    Pending("Banish"),
    Pending("Wallofsmoke"),
    Pending("Shield impact"),
    Pending("Meteorshower"),
    Pending("Spikes"),
    None(),
    PendingSaved("Hideinshadows"),
    Pending("Lockpick"),
    Pending("Pickpocket"),
    Pending("Backstabbing"),
    PendingSaved("Poisoned"),
    PendingSaved("NecroShift"),
    Pending("Identify"),
    PendingSaved("Curse"),
    PendingSaved("Blind"),
    Pending("Leadership"),
    PendingSaved("Charm"),
    PendingSaved("Shapeshift"),
    Pending("TeleportJump"),
    Pending("VoraneDeath"),
    PendingSaved("Ghost"),
    Pending("MassDomination"),
    PendingSaved("LightOfHeaven"),
    PendingSaved("VoraneEye"),
    {"object flash", SpellObjectFlash::Setup, SpellObjectFlash::Begin, SpellObjectFlash::Update,
     SpellObjectFlash::End, nullptr, nullptr, nullptr},
    Pending("Poisoncloud"),
    PendingSaved("Stun"),
    PendingDeferred("HardenedWall"),
    Pending("Sparks"),
    Pending("Elementalstrike"),
    PendingSaved("Cage"),
    Pending("Explode"),
    Pending("spiritual hit"),
    Pending("Repair"),
    Pending("Berserk"),
    Pending("WarriorPrayer"),
    Pending("lightning charm"),
    Pending("WarriorSidekick"),
    Pending("Deathblow"),
    None(),
    None(),
    None(),
    None(),
    Pending("Spear"),
    None(),
    None(),
    None(),
    Pending("Timestop"),
    Pending("DragonBreath"),
    Pending("slaying strike"),
};
static_assert(std::size(kSpellTypes) == kSpellTypeCount);

} // namespace

const TSpellTypeRules* SpellTypeRules(int32_t type)
{
    if (type < 0 || type >= kSpellTypeCount || !kSpellTypes[type].setup)
        return nullptr;
    return &kSpellTypes[type];
}

bool SpellTypeSaves(int32_t type)
{
    const TSpellTypeRules* rules = SpellTypeRules(type);
    return rules && rules->save && rules->load;
}

bool StandardSpellSetup(CMagicSemantic& engine, CSpellInstance& instance)
{
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    instance.totalFrames = engine.TakeTiming(instance);
    return true;
}
