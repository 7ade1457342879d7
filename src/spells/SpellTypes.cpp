#include "spells/SpellTypes.h"

#include "spells/HoldSpells.h"
#include "spells/JumpSpells.h"
#include "spells/TransformationSpells.h"
#include "spells/ArmedActions.h"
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
    PendingDeferred("Mimic"),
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
    PendingSaved("Magicattractor"),
    PendingDeferred("Summon rats"),
    PendingDeferred("Summon skeleton"),
    PendingDeferred("Summon demonic aide"),
    {"Cast sound", SpellCastSound::Setup, SpellCastSound::Begin, SpellCastSound::Update, SpellCastSound::End,
     nullptr, nullptr, nullptr},
    PendingSaved("Polymorph"),
    {"Drain life", SpellDrainLife::Setup, SpellDrainLife::Begin, SpellDrainLife::Update, SpellDrainLife::End, nullptr, nullptr, nullptr},
    Elemental("FireDamage"),
    Elemental("LightningDamage"),
    Elemental("PoisonDamage"),
    Elemental("SpiritualDamage"),
    Pending("DiscsOfDeath"),
    PendingSaved("ice block"),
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
    {"NecroShift", SpellNecroShift::Setup, SpellNecroShift::Begin, SpellNecroShift::Update, SpellNecroShift::End, SpellNecroShift::Save, SpellNecroShift::Load, nullptr},
    {"Identify", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    PendingSaved("Curse"),
    PendingSaved("Blind"),
    {"Leadership", SpellLeadership::Setup, SpellLeadership::Begin, SpellLeadership::Update, SpellLeadership::End, nullptr, nullptr, nullptr},
    PendingSaved("Charm"),
    {"Shapeshift", SpellShapeshift::Setup, SpellShapeshift::Begin, SpellShapeshift::Update, SpellShapeshift::End, SpellShapeshift::Save, SpellShapeshift::Load, nullptr},
    {"TeleportJump", SpellTeleportJump::Setup, SpellTeleportJump::Begin, SpellTeleportJump::Update, SpellTeleportJump::End, nullptr, nullptr, nullptr},
    Pending("VoraneDeath"),
    {"Ghost", SpellGhost::Setup, SpellGhost::Begin, SpellGhost::Update, SpellGhost::End, SpellGhost::Save, SpellGhost::Load, nullptr},
    Pending("MassDomination"),
    PendingSaved("LightOfHeaven"),
    {"VoraneEye", SpellVoraneEye::Setup, SpellVoraneEye::Begin, SpellVoraneEye::Update, SpellVoraneEye::End, SpellVoraneEye::Save, SpellVoraneEye::Load, nullptr},
    {"object flash", SpellObjectFlash::Setup, SpellObjectFlash::Begin, SpellObjectFlash::Update,
     SpellObjectFlash::End, nullptr, nullptr, nullptr},
    Pending("Poisoncloud"),
    {"Stun", SpellStun::Setup, SpellStun::Begin, SpellStun::Update, SpellStun::End, SpellStun::Save,
     SpellStun::Load, nullptr},
    {"HardenedWall", SpellHardenedWall::Setup, SpellHardenedWall::Begin, SpellHardenedWall::Update, SpellHardenedWall::End, nullptr, nullptr, SpellHardenedWall::BuildWall},
    Pending("Sparks"),
    Pending("Elementalstrike"),
    PendingSaved("Cage"),
    Pending("Explode"),
    Elemental("spiritual hit"),
    {"Repair", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Berserk", SpellBerserk::Setup, SpellBerserk::Begin, SpellBerserk::Update, SpellBerserk::End, nullptr, nullptr, nullptr},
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
    Pending("Timestop"),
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
