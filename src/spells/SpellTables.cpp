/*
 * Looks up per-level spell numbers by list name and keeps the results in one map shared by the
 * functions here. SpellTable fills the map on the first request for a name and answers later ones
 * from it, so the property lists must be loaded before the first call. A table holds a pointer and
 * a count, not a copy of the numbers. ForgetSpellTables empties the map, after which earlier
 * references are dead and must be fetched again.
 */
#include "spells/SpellTables.h"

#include "world/PropertyLists.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <string>

namespace {

constexpr const char* kStartupTables[] = {
    "BlessBoostDuration", "BlessBoostSize", "HealingBoostRate", "ResurrectLevel", "PolymorphResistanceLevel",
    "PolymorphDuration", "BanishDamageTable", "BanishChanceTable", "IceDuration", "IceDamage", "IceResistance",
    "ShieldHitpoints", "MagicShieldHitpoints", "VampireDrainRate", "FearDuration", "FearSpiritualResistance",
    "FearResistanceDrain", "BackStabChanceTable", "CurseOffenseLost", "CurseDefenseLost", "CurseResistanceLost",
    "CurseDuration", "BlindSightLost", "BlindDuration", "SpikesAmount", "CageDuration", "CageResistance",
    "ExplodeDamage", "ExplodeResistance", "DiscsDamage", "HardenedWallResistance", "PolymorphBaseDamage",
    "PolymorphRandomDamage", "RatsAmount", "RatsHitpoints", "MeteorStrikeDamage", "MeteorStrikeRandomDamage",
    "SparksDamage", "SparksRandomDamage", "LightningDamage", "LightningRandomDamage", "ElementalStrikeDamage",
    "ElementalStrikeRandomDamage", "WallOfSmokeDuration", "WallOfSmokeDamage", "WallOfSmokeRandomDamage",
    "MeteorShowerDamage", "MeteorShowerRandomDamage", "PoisonCloudAmount", "PoisonCloudDamage",
    "PoisonCloudRandomDamage", "StrengthDuration", "StrengthBoost", "InvisibilityManaConsumption", "CharmDuration",
    "CharmResistance", "TrueSightRange", "LeadershipLevel",
};

// Case-insensitive, as the property lists find names.
struct TNameLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        // std::tolower is undefined for negative values other than EOF, hence the casts to
        // unsigned char.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

std::map<std::string, SpellParameterTable, TNameLess>& Fetched()
{
    static std::map<std::string, SpellParameterTable, TNameLess> tables;
    return tables;
}

} // namespace

int32_t SpellParameterTable::At(int32_t level) const
{
    // Level 45 gives entry 2; level 120 is clamped to 99 and gives entry 4. A list of 3 entries
    // answers 0 from level 60 up.
    const int32_t entry = std::clamp(level, 0, 99) / 20;
    return values && entry < count ? values[entry] : 0;
}

const SpellParameterTable& SpellTable(const char* name)
{
    // The slot goes in before the lookup, so a missing name is remembered too. Map nodes stay put,
    // so the returned reference survives later insertions.
    auto [slot, added] = Fetched().try_emplace(name);
    if (!added)
        return slot->second;
    if (g_PropertyLists.FindList(name)) {
        int32_t count = 0;
        slot->second.values = g_PropertyLists.GetPropertyList(name, &count);
        slot->second.count = count;
    } else {
        // The store's warning, once; the table reads as zeros.
        g_PropertyLists.GetPropertyList(name);
    }
    return slot->second;
}

void FetchStartupSpellTables()
{
    for (const char* name : kStartupTables)
        SpellTable(name);
}

void ForgetSpellTables()
{
    Fetched().clear();
}

const char* const* StartupSpellTableNames(int32_t* count)
{
    *count = int32_t(std::size(kStartupTables));
    return kStartupTables;
}
