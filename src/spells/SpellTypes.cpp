#include "spells/SpellTypes.h"

#include "spells/HoldSpells.h"
#include "spells/ArmedActions.h"
#include "spells/ControlSpells.h"
#include "spells/SummonSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/WeaponProcSpells.h"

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

constexpr TSpellTypeRules Elemental(const char* name)
{
    return {name,
            SpellElementalDamage::Setup,
            SpellElementalDamage::Begin,
            SpellElementalDamage::Update,
            SpellElementalDamage::End,
            nullptr,
            nullptr,
            nullptr};
}

constexpr TSpellTypeRules DeathStrike(const char* name)
{
    return {name,    SpellDeathStrike::Setup, SpellDeathStrike::Begin, SpellDeathStrike::Update, SpellDeathStrike::End,
            nullptr, nullptr,                 nullptr};
}

constexpr TSpellTypeRules None()
{
    return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

const TSpellTypeRules kSpellTypes[kSpellTypeCount] = {
    {"Bless", SpellBless::Setup, SpellBless::Begin, SpellBless::Update, SpellBless::End, SpellBless::Save,
     SpellBless::Load, nullptr},
    {"Lightning", SpellLightning::Setup, SpellLightning::Begin, SpellLightning::Update, SpellLightning::End, nullptr, nullptr, nullptr},
    {"Mimic", SpellMimic::Setup, SpellMimic::Begin, SpellMimic::Update, SpellMimic::End, nullptr, nullptr,
     SpellMimic::Spawn},
    {"Fear", SpellFear::Setup, SpellFear::Begin, SpellFear::Update, SpellFear::End, SpellFear::Save, SpellFear::Load,
     nullptr},
    {"Healing", SpellHealing::Setup, SpellHealing::Begin, SpellHealing::Update, SpellHealing::End, nullptr, nullptr, nullptr},
    {"Freeze", SpellFreeze::Setup, SpellFreeze::Begin, SpellFreeze::Update, SpellFreeze::End, SpellFreeze::Save,
     SpellFreeze::Load, nullptr},
    {"Panic escape", SpellPanic::Setup, SpellPanic::Begin, SpellPanic::Update, SpellPanic::End, nullptr, nullptr,
     nullptr},
    {"Strength", SpellStrength::Setup, SpellStrength::Begin, SpellStrength::Update, SpellStrength::End, SpellStrength::Save, SpellStrength::Load, nullptr},
    {"Telekinesis", SpellTelekinesis::Setup, SpellTelekinesis::Begin, SpellTelekinesis::Update, SpellTelekinesis::End, nullptr, nullptr, nullptr},
    {"Portal", SpellPortal::Setup, SpellPortal::Begin, SpellPortal::Update, SpellPortal::End, SpellPortal::Save, SpellPortal::Load, nullptr},
    {"Wizard eye", SpellWizardEye::Setup, SpellWizardEye::Begin, SpellWizardEye::Update, SpellWizardEye::End, nullptr, nullptr, nullptr},
    {"Vanish and reappear", SpellVanish::Setup, SpellVanish::Begin, SpellVanish::Update, SpellVanish::End,
     SpellVanish::Save, SpellVanish::Load, nullptr},
    Pending("type 12"),
    {"Invisibility", SpellInvisible::Setup, SpellInvisible::Begin, SpellInvisible::Update, SpellInvisible::End,
     SpellInvisible::Save, SpellInvisible::Load, nullptr},
    {"Body shield", SpellShield::Setup, SpellShield::Begin, SpellShield::Update, SpellShield::End, SpellShield::Save, SpellShield::Load, nullptr},
    {"Magic shield", SpellShield::Setup, SpellShield::Begin, SpellShield::Update, SpellShield::End, SpellShield::Save, SpellShield::Load, nullptr},
    {"Meteor strike", SpellMeteorStrike::Setup, SpellMeteorStrike::Begin, SpellMeteorStrike::Update, SpellMeteorStrike::End, nullptr, nullptr, nullptr},
    {"Death effect", SpellDeathEffect::Setup, SpellDeathEffect::Begin, SpellDeathEffect::Update,
     SpellDeathEffect::End, nullptr, nullptr, nullptr},
    {"Magicattractor", SpellAttractor::Setup, SpellAttractor::Begin, SpellAttractor::Update, SpellAttractor::End,
     SpellAttractor::Save, SpellAttractor::Load, nullptr},
    {"Summon rats", SpellSummonRats::Setup, SpellSummonRats::Begin, SpellSummonRats::Update, SpellSummonRats::End,
     nullptr, nullptr, SpellSummonRats::Spawn},
    {"Summon skeleton", SpellSummonSkeleton::Setup, SpellSummonSkeleton::Begin, SpellSummonSkeleton::Update,
     SpellSummonSkeleton::End, nullptr, nullptr, SpellSummonSkeleton::Spawn},
    {"Summon demonic aide", SpellSummonDemon::Setup, SpellSummonDemon::Begin, SpellSummonDemon::Update,
     SpellSummonDemon::End, nullptr, nullptr, SpellSummonDemon::Spawn},
    {"Cast sound", SpellCastSound::Setup, SpellCastSound::Begin, SpellCastSound::Update, SpellCastSound::End,
     nullptr, nullptr, nullptr},
    {"Polymorph", SpellPolymorph::Setup, SpellPolymorph::Begin, SpellPolymorph::Update, SpellPolymorph::End,
     SpellPolymorph::Save, SpellPolymorph::Load, nullptr},
    {"Drain life", SpellDrainLife::Setup, SpellDrainLife::Begin, SpellDrainLife::Update, SpellDrainLife::End, nullptr, nullptr, nullptr},
    Elemental("FireDamage"),
    Elemental("LightningDamage"),
    Elemental("PoisonDamage"),
    Elemental("SpiritualDamage"),
    Pending("DiscsOfDeath"),
    {"ice block", SpellIceBlock::Setup, SpellIceBlock::Begin, SpellIceBlock::Update, SpellIceBlock::End,
     SpellIceBlock::Save, SpellIceBlock::Load, nullptr},
    Pending("elemental bolt"),
    {"Resurrect", SpellResurrect::Setup, SpellResurrect::Begin, SpellResurrect::Update, SpellResurrect::End, nullptr, nullptr, nullptr},
    {"Banish", SpellBanish::Setup, SpellBanish::Begin, SpellBanish::Update, SpellBanish::End, nullptr, nullptr, nullptr},
    Pending("Wallofsmoke"),
    {"Shield impact", SpellShieldImpact::Setup, SpellShieldImpact::Begin, SpellShieldImpact::Update, SpellShieldImpact::End, nullptr, nullptr, nullptr},
    Pending("Meteorshower"),
    Pending("Spikes"),
    None(),
    PendingSaved("Hideinshadows"),
    {"Lockpick", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Pickpocket", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Backstabbing", SpellBackstab::Setup, SpellBackstab::Begin, SpellBackstab::Update, SpellBackstab::End,
     nullptr, nullptr, nullptr},
    {"Poisoned", SpellPoisoned::Setup, SpellPoisoned::Begin, SpellPoisoned::Update, SpellPoisoned::End,
     SpellPoisoned::Save, SpellPoisoned::Load, nullptr},
    PendingSaved("NecroShift"),
    {"Identify", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Curse", SpellCurse::Setup, SpellCurse::Begin, SpellCurse::Update, SpellCurse::End, SpellCurse::Save,
     SpellCurse::Load, nullptr},
    {"Blind", SpellBlind::Setup, SpellBlind::Begin, SpellBlind::Update, SpellBlind::End, SpellBlind::Save,
     SpellBlind::Load, nullptr},
    Pending("Leadership"),
    {"Charm", SpellCharm::Setup, SpellCharm::Begin, SpellCharm::Update, SpellCharm::End, SpellCharm::Save,
     SpellCharm::Load, nullptr},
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
    {"Stun", SpellStun::Setup, SpellStun::Begin, SpellStun::Update, SpellStun::End, SpellStun::Save,
     SpellStun::Load, nullptr},
    PendingDeferred("HardenedWall"),
    Pending("Sparks"),
    Pending("Elementalstrike"),
    {"Cage", SpellCage::Setup, SpellCage::Begin, SpellCage::Update, SpellCage::End, SpellCage::Save,
     SpellCage::Load, nullptr},
    Pending("Explode"),
    Elemental("spiritual hit"),
    {"Repair", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    Pending("Berserk"),
    Pending("WarriorPrayer"),
    {"lightning charm", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    Pending("WarriorSidekick"),
    DeathStrike("Deathblow"),
    None(),
    None(),
    None(),
    None(),
    Pending("Spear"),
    None(),
    None(),
    None(),
    {"Timestop", SpellTimestop::Setup, SpellTimestop::Begin, SpellTimestop::Update, SpellTimestop::End, nullptr,
     nullptr, nullptr},
    Pending("DragonBreath"),
    DeathStrike("slaying strike"),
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
