/*
 * Maps a spell type number to the handler functions that run it. The numbers index one constant
 * table, in which small helpers build the rows of some types that share handlers. Code outside
 * reaches a row through SpellTypeRules, which turns an unknown or unused number into null, and
 * SpellTypeSaves builds on that answer. StandardSpellSetup is a shared preparation of an instance:
 * through the engine it fills the source and target records, attaches the handlers and sets the
 * length. The table needs no start-up call.
 */
#include "spells/SpellTypes.h"

#include "spells/AreaSpells.h"
#include "spells/ArmedActions.h"
#include "spells/ControlSpells.h"
#include "spells/HidingSpells.h"
#include "spells/HoldSpells.h"
#include "spells/JumpSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/ProjectileAttackSpells.h"
#include "spells/SummonSpells.h"
#include "spells/TransformationSpells.h"
#include "spells/WeaponProcSpells.h"

#include <iterator>

namespace {

// Builds a row on the SpellElementalDamage handlers, so types 25 to 28 and 65 differ in the table
// by name alone, and a change to one of those handlers reaches them all. The three nulls are save,
// load and the spawn slot, so SpellTypeSaves answers false for these types. The name is kept as a
// pointer, so pass a literal or other text that outlives the table.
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

// Does the same with the SpellDeathStrike handlers, for types 71 and 82. These rows have no save
// or load either, so both types must be given their own functions here, or rows of their own,
// before their state can be kept.
constexpr TSpellTypeRules DeathStrike(const char* name)
{
    return {name,    SpellDeathStrike::Setup, SpellDeathStrike::Begin, SpellDeathStrike::Update, SpellDeathStrike::End,
            nullptr, nullptr,                 nullptr};
}

// An empty row for a number without a spell. It keeps the rows after it at their own numbers:
// "Spear" is found at index 76 because four of these fill 72 to 75. The null setup is what
// SpellTypeRules looks for, so the null name does not reach a caller through it.
constexpr TSpellTypeRules None()
{
    return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// A row's position is its type number, counted from 0: "Bless" is 0, "type 12" is 12 and "slaying
// strike" is 82. Inserting or removing a row in the middle would renumber every later type, so an
// unused number gets None(). After the name come setup, begin, update and end, then save and load,
// which are either both given or both null. The next slot holds a spawning or building function,
// as in "Mimic" and "HardenedWall". A row may end with a SpellHeld function; rows with eight
// values leave that member at its default.
const TSpellTypeRules kSpellTypes[kSpellTypeCount] = {
    {"Bless", SpellBless::Setup, SpellBless::Begin, SpellBless::Update, SpellBless::End, SpellBless::Save,
     SpellBless::Load, nullptr},
    {"Lightning", SpellLightning::Setup, SpellLightning::Begin, SpellLightning::Update, SpellLightning::End, nullptr, nullptr, nullptr, SpellHeld::Lightning},
    {"Mimic", SpellMimic::Setup, SpellMimic::Begin, SpellMimic::Update, SpellMimic::End, nullptr, nullptr,
     SpellMimic::Spawn, SpellHeld::Mimic},
    {"Fear", SpellFear::Setup, SpellFear::Begin, SpellFear::Update, SpellFear::End, SpellFear::Save, SpellFear::Load,
     nullptr},
    {"Healing", SpellHealing::Setup, SpellHealing::Begin, SpellHealing::Update, SpellHealing::End, nullptr, nullptr, nullptr, SpellHeld::Healing},
    {"Freeze", SpellFreeze::Setup, SpellFreeze::Begin, SpellFreeze::Update, SpellFreeze::End, SpellFreeze::Save,
     SpellFreeze::Load, nullptr},
    {"Panic escape", SpellPanic::Setup, SpellPanic::Begin, SpellPanic::Update, SpellPanic::End, nullptr, nullptr,
     nullptr, SpellHeld::Panic},
    {"Strength", SpellStrength::Setup, SpellStrength::Begin, SpellStrength::Update, SpellStrength::End, SpellStrength::Save, SpellStrength::Load, nullptr},
    {"Telekinesis", SpellTelekinesis::Setup, SpellTelekinesis::Begin, SpellTelekinesis::Update, SpellTelekinesis::End, nullptr, nullptr, nullptr},
    {"Portal", SpellPortal::Setup, SpellPortal::Begin, SpellPortal::Update, SpellPortal::End, SpellPortal::Save, SpellPortal::Load, nullptr},
    {"Wizard eye", SpellWizardEye::Setup, SpellWizardEye::Begin, SpellWizardEye::Update, SpellWizardEye::End, nullptr, nullptr, nullptr},
    {"Vanish and reappear", SpellVanish::Setup, SpellVanish::Begin, SpellVanish::Update, SpellVanish::End,
     SpellVanish::Save, SpellVanish::Load, nullptr, SpellHeld::Vanish},
    {"type 12", SpellType12::Setup, SpellType12::Begin, SpellType12::Update, SpellType12::End, nullptr, nullptr,
     nullptr},
    {"Invisibility", SpellInvisible::Setup, SpellInvisible::Begin, SpellInvisible::Update, SpellInvisible::End,
     SpellInvisible::Save, SpellInvisible::Load, nullptr, SpellHeld::Invisible},
    {"Body shield", SpellShield::Setup, SpellShield::Begin, SpellShield::Update, SpellShield::End, SpellShield::Save, SpellShield::Load, nullptr},
    {"Magic shield", SpellShield::Setup, SpellShield::Begin, SpellShield::Update, SpellShield::End, SpellShield::Save, SpellShield::Load, nullptr},
    {"Meteor strike", SpellMeteorStrike::Setup, SpellMeteorStrike::Begin, SpellMeteorStrike::Update, SpellMeteorStrike::End, nullptr, nullptr, nullptr, SpellHeld::MeteorStrike},
    {"Death effect", SpellDeathEffect::Setup, SpellDeathEffect::Begin, SpellDeathEffect::Update,
     SpellDeathEffect::End, nullptr, nullptr, nullptr},
    {"Magicattractor", SpellAttractor::Setup, SpellAttractor::Begin, SpellAttractor::Update, SpellAttractor::End,
     SpellAttractor::Save, SpellAttractor::Load, nullptr},
    {"Summon rats", SpellSummonRats::Setup, SpellSummonRats::Begin, SpellSummonRats::Update, SpellSummonRats::End,
     nullptr, nullptr, SpellSummonRats::Spawn, SpellHeld::SummonRats},
    {"Summon skeleton", SpellSummonSkeleton::Setup, SpellSummonSkeleton::Begin, SpellSummonSkeleton::Update,
     SpellSummonSkeleton::End, nullptr, nullptr, SpellSummonSkeleton::Spawn, SpellHeld::SummonSkeleton},
    {"Summon demonic aide", SpellSummonDemon::Setup, SpellSummonDemon::Begin, SpellSummonDemon::Update,
     SpellSummonDemon::End, nullptr, nullptr, SpellSummonDemon::Spawn, SpellHeld::SummonDemon},
    {"Cast sound", SpellCastSound::Setup, SpellCastSound::Begin, SpellCastSound::Update, SpellCastSound::End,
     nullptr, nullptr, nullptr},
    {"Polymorph", SpellPolymorph::Setup, SpellPolymorph::Begin, SpellPolymorph::Update, SpellPolymorph::End,
     SpellPolymorph::Save, SpellPolymorph::Load, nullptr},
    {"Drain life", SpellDrainLife::Setup, SpellDrainLife::Begin, SpellDrainLife::Update, SpellDrainLife::End, nullptr, nullptr, nullptr},
    Elemental("FireDamage"),
    Elemental("LightningDamage"),
    Elemental("PoisonDamage"),
    Elemental("SpiritualDamage"),
    {"DiscsOfDeath", SpellDiscs::Setup, SpellDiscs::Begin, SpellDiscs::Update, SpellDiscs::End, nullptr, nullptr, nullptr},
    {"ice block", SpellIceBlock::Setup, SpellIceBlock::Begin, SpellIceBlock::Update, SpellIceBlock::End,
     SpellIceBlock::Save, SpellIceBlock::Load, nullptr},
    {"elemental bolt", SpellElementalBolt::Setup, SpellElementalBolt::Begin, SpellElementalBolt::Update, SpellElementalBolt::End, nullptr, nullptr, nullptr},
    {"Resurrect", SpellResurrect::Setup, SpellResurrect::Begin, SpellResurrect::Update, SpellResurrect::End, nullptr, nullptr, nullptr},
    {"Banish", SpellBanish::Setup, SpellBanish::Begin, SpellBanish::Update, SpellBanish::End, nullptr, nullptr, nullptr},
    {"Wallofsmoke", SpellWallOfSmoke::Setup, SpellWallOfSmoke::Begin, SpellWallOfSmoke::Update, SpellWallOfSmoke::End, nullptr, nullptr, nullptr},
    {"Shield impact", SpellShieldImpact::Setup, SpellShieldImpact::Begin, SpellShieldImpact::Update, SpellShieldImpact::End, nullptr, nullptr, nullptr},
    {"Meteorshower", SpellMeteorShower::Setup, SpellMeteorShower::Begin, SpellMeteorShower::Update, SpellMeteorShower::End, nullptr, nullptr, nullptr},
    {"Spikes", SpellSpikes::Setup, SpellSpikes::Begin, SpellSpikes::Update, SpellSpikes::End, nullptr, nullptr, nullptr},
    None(),
    {"Hideinshadows", SpellHiding::Setup, SpellHiding::Begin, SpellHiding::Update, SpellHiding::End,
     SpellHiding::Save, SpellHiding::Load, nullptr},
    {"Lockpick", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Pickpocket", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Backstabbing", SpellBackstab::Setup, SpellBackstab::Begin, SpellBackstab::Update, SpellBackstab::End,
     nullptr, nullptr, nullptr},
    {"Poisoned", SpellPoisoned::Setup, SpellPoisoned::Begin, SpellPoisoned::Update, SpellPoisoned::End,
     SpellPoisoned::Save, SpellPoisoned::Load, nullptr},
    {"NecroShift", SpellNecroShift::Setup, SpellNecroShift::Begin, SpellNecroShift::Update, SpellNecroShift::End, SpellNecroShift::Save, SpellNecroShift::Load, nullptr},
    {"Identify", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Curse", SpellCurse::Setup, SpellCurse::Begin, SpellCurse::Update, SpellCurse::End, SpellCurse::Save,
     SpellCurse::Load, nullptr},
    {"Blind", SpellBlind::Setup, SpellBlind::Begin, SpellBlind::Update, SpellBlind::End, SpellBlind::Save,
     SpellBlind::Load, nullptr},
    {"Leadership", SpellLeadership::Setup, SpellLeadership::Begin, SpellLeadership::Update, SpellLeadership::End, nullptr, nullptr, nullptr},
    {"Charm", SpellCharm::Setup, SpellCharm::Begin, SpellCharm::Update, SpellCharm::End, SpellCharm::Save,
     SpellCharm::Load, nullptr},
    {"Shapeshift", SpellShapeshift::Setup, SpellShapeshift::Begin, SpellShapeshift::Update, SpellShapeshift::End, SpellShapeshift::Save, SpellShapeshift::Load, nullptr},
    {"TeleportJump", SpellTeleportJump::Setup, SpellTeleportJump::Begin, SpellTeleportJump::Update, SpellTeleportJump::End, nullptr, nullptr, nullptr},
    {"VoraneDeath", SpellVoraneDeath::Setup, SpellVoraneDeath::Begin, SpellVoraneDeath::Update, SpellVoraneDeath::End, nullptr, nullptr, nullptr},
    {"Ghost", SpellGhost::Setup, SpellGhost::Begin, SpellGhost::Update, SpellGhost::End, SpellGhost::Save, SpellGhost::Load, nullptr},
    {"MassDomination", SpellBurningColumns::Setup, SpellBurningColumns::Begin, SpellBurningColumns::Update, SpellBurningColumns::End, nullptr, nullptr, nullptr},
    {"LightOfHeaven", SpellLightOfHeaven::Setup, SpellLightOfHeaven::Begin, SpellLightOfHeaven::Update,
     SpellLightOfHeaven::End, SpellLightOfHeaven::Save, SpellLightOfHeaven::Load, nullptr},
    {"VoraneEye", SpellVoraneEye::Setup, SpellVoraneEye::Begin, SpellVoraneEye::Update, SpellVoraneEye::End, SpellVoraneEye::Save, SpellVoraneEye::Load, nullptr},
    {"object flash", SpellObjectFlash::Setup, SpellObjectFlash::Begin, SpellObjectFlash::Update,
     SpellObjectFlash::End, nullptr, nullptr, nullptr},
    {"Poisoncloud", SpellPoisonCloud::Setup, SpellPoisonCloud::Begin, SpellPoisonCloud::Update, SpellPoisonCloud::End, nullptr, nullptr, nullptr},
    {"Stun", SpellStun::Setup, SpellStun::Begin, SpellStun::Update, SpellStun::End, SpellStun::Save,
     SpellStun::Load, nullptr},
    {"HardenedWall", SpellHardenedWall::Setup, SpellHardenedWall::Begin, SpellHardenedWall::Update, SpellHardenedWall::End, nullptr, nullptr, SpellHardenedWall::BuildWall},
    {"Sparks", SpellSparks::Setup, SpellSparks::Begin, SpellSparks::Update, SpellSparks::End, nullptr, nullptr, nullptr},
    {"Elementalstrike", SpellElementalStrike::Setup, SpellElementalStrike::Begin, SpellElementalStrike::Update, SpellElementalStrike::End, nullptr, nullptr, nullptr},
    {"Cage", SpellCage::Setup, SpellCage::Begin, SpellCage::Update, SpellCage::End, SpellCage::Save,
     SpellCage::Load, nullptr},
    {"Explode", SpellExplode::Setup, SpellExplode::Begin, SpellExplode::Update, SpellExplode::End, nullptr, nullptr, nullptr},
    Elemental("spiritual hit"),
    {"Repair", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"Berserk", SpellBerserk::Setup, SpellBerserk::Begin, SpellBerserk::Update, SpellBerserk::End, nullptr, nullptr, nullptr},
    {"WarriorPrayer", SpellPrayer::Setup, SpellPrayer::Begin, SpellPrayer::Update, SpellPrayer::End, nullptr, nullptr, nullptr},
    {"lightning charm", SpellArmedAction::Setup, SpellArmedAction::Begin, SpellArmedAction::Update, SpellArmedAction::End, nullptr, nullptr, nullptr},
    {"WarriorSidekick", SpellSidekick::Setup, SpellSidekick::Begin, SpellSidekick::Update, SpellSidekick::End, nullptr, nullptr, nullptr},
    DeathStrike("Deathblow"),
    None(),
    None(),
    None(),
    None(),
    {"Spear", SpellSparks::Setup, SpellSparks::Begin, SpellSparks::Update, SpellSparks::End, nullptr, nullptr, nullptr},
    None(),
    None(),
    None(),
    {"Timestop", SpellTimestop::Setup, SpellTimestop::Begin, SpellTimestop::Update, SpellTimestop::End, nullptr,
     nullptr, nullptr},
    {"DragonBreath", SpellChainLightning::Setup, SpellChainLightning::Begin, SpellChainLightning::Update, SpellChainLightning::End, nullptr, nullptr, nullptr},
    DeathStrike("slaying strike"),
};
static_assert(std::size(kSpellTypes) == kSpellTypeCount);

} // namespace

// Returns the row of a type, or null for a number out of range or an unused slot. Type 80 gives
// the "Timestop" row; -1, 38 and 83 give null. The pointer leads into the constant table, so it
// stays valid while the program runs and is not the caller's to free. Callers must test it before
// reading a handler.
const TSpellTypeRules* SpellTypeRules(int32_t type)
{
    // The range tests come first so the array is not read outside its bounds. Setup stands for the
    // whole row: each row that has one also has begin, update and end, so this one test is enough.
    if (type < 0 || type >= kSpellTypeCount || !kSpellTypes[type].setup)
        return nullptr;
    return &kSpellTypes[type];
}

// Tells whether a type has both a save and a load function. "Bless" (0) has them and gives true;
// "Lightning" (1) has neither and gives false. Unused and out-of-range numbers also give false, so
// a caller need not check the number first.
bool SpellTypeSaves(int32_t type)
{
    const TSpellTypeRules* rules = SpellTypeRules(type);
    // A null row ends the test before a member is read.
    return rules && rules->save && rules->load;
}

// Readies an instance from its request in a fixed order: source, target, handlers, timing. It
// returns true in every case, so a missing agent or an unsupported target kind does not stop the
// spell here; such a record is just left without a picture. A setup that wants more targets has to
// build them after this call, since FillInTarget replaces the whole target list with one record.
bool StandardSpellSetup(CMagicSemantic& engine, CSpellInstance& instance)
{
    engine.FillInSource(instance);
    // From here on targets[0] exists, which BuildRingTargets and BuildScatterTargets take as their
    // centre.
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    // Timing is taken last, once the records and handlers are in place, and its result is stored
    // as the instance's total frames.
    instance.totalFrames = engine.TakeTiming(instance);
    return true;
}
