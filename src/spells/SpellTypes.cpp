#include "spells/SpellTypes.h"

#include "spells/ArmedActions.h"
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
    PendingSaved("Fear"),
    Pending("Healing"),
    PendingSaved("Freeze"),
    Pending("Panic escape"),
    PendingSaved("Strength"),
    {"Telekinesis", SpellTelekinesis::Setup, SpellTelekinesis::Begin, SpellTelekinesis::Update, SpellTelekinesis::End, nullptr, nullptr, nullptr},
    {"Portal", SpellPortal::Setup, SpellPortal::Begin, SpellPortal::Update, SpellPortal::End, SpellPortal::Save, SpellPortal::Load, nullptr},
    {"Wizard eye", SpellWizardEye::Setup, SpellWizardEye::Begin, SpellWizardEye::Update, SpellWizardEye::End, nullptr, nullptr, nullptr},
    PendingSaved("Vanish and reappear"),
    Pending("type 12"),
    PendingSaved("Invisibility"),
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
    {"Banish", SpellBanish::Setup, SpellBanish::Begin, SpellBanish::Update, SpellBanish::End, nullptr, nullptr, nullptr},
    Pending("Wallofsmoke"),
    Pending("Shield impact"),
    Pending("Meteorshower"),
    Pending("Spikes"),
    None(),
    PendingSaved("Hideinshadows"),
    {"Lockpick", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Pickpocket", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    Pending("Backstabbing"),
    PendingSaved("Poisoned"),
    PendingSaved("NecroShift"),
    {"Identify", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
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
    {"Repair", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    Pending("Berserk"),
    Pending("WarriorPrayer"),
    {"lightning charm", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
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
