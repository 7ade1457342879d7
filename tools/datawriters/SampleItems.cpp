/*
 * Builds a small table of item kinds, writes it as text with a link file, and makes the first
 * statistics cache from the two. WriteItems runs the steps in a fixed order: it fills the
 * process-wide table, writes it out, empties it, writes the links, and only then has
 * WriteStatisticsCache load both files back. Names, skills, charms and prototypes refer to each
 * other by their place in lists, so the order in which BuildSampleTable adds them is part of the
 * data. The two public functions differ only in whether the short sword is venomous.
 */
#include "tools/datawriters/SampleItems.h"

#include "objects/GeneratedItems.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticTable.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSemantics.h"
#include "tools/datawriters/ItemLinkWriter.h"

#include <cstdio>
#include <memory>
#include <string>

// A name's place here is its item class, so the order must follow that of the AddPrototype calls.
const char* const kSampleItemNames[kSampleItemCount] = {
    "Short sword", "Battle axe", "Long bow", "Leather armor", "Iron helmet", "Ring of fire", "Amulet of lore",
};

namespace {

CItemCharm* AddCharm(const char* name, int32_t kind, int32_t when, const char* spell)
{
    auto* charm = new CItemCharm;
    charm->name = name;
    charm->kind = kind;
    charm->when = when;
    charm->spellNames.Add(spell);
    charm->spellTypes.push_back(SpellNameToIndex(spell));
    // A charm's place in this list is the number the link file gives for it, so Flaming has to be
    // added first and Blessed second.
    CharmList().push_back(charm);
    return charm;
}

CItemPrototype* AddPrototype(int32_t item, int32_t slot, int32_t level, int32_t shape)
{
    auto* prototype = new CItemPrototype;
    prototype->name = kSampleItemNames[item];
    prototype->slot = slot;
    prototype->statistic.itemLevel = level;
    // The item starts unworn, with its current shape equal to the maximum.
    prototype->statistic.maxShape = prototype->statistic.currentShape = shape;
    // `item` only picks the name. The place in the table comes from the order of the calls, which
    // therefore has to run from 0 to 6.
    GetItemStatisticTable().AddPrototype(prototype);
    return prototype;
}

// The names, charms and item kinds of the sample; a venomous sword also
// poisons what it strikes.
void BuildSampleTable(bool venomous)
{
    // The numbers used further down count from 0 in these lists: enemy 1 is Undead, skill 2 is
    // Bow, skill 3 is the amulet's and visual effect 1 is Arrow. They hold only if the lists are
    // empty at the start, and a name put in the middle shifts those after it.
    for (const char* enemy : {"Orc", "Undead", "Spider"})
        EnemyNames().Add(enemy);
    for (const char* spell : {"Fire ball", "Bless"})
        SpellNames().Add(spell);
    for (const char* skill : {"Sword", "Axe", "Bow", kSampleAmuletSkill})
        SkillNames().Add(skill);
    for (const char* effect : {"Glow", "Arrow"})
        VisualEffectNames().Add(effect);
    CItemCharm* flaming = AddCharm("Flaming", kCharmCast, kCharmUponHit, "Fire ball");
    CItemCharm* blessed = AddCharm("Blessed", kCharmProtect, kCharmUsing, "Bless");
    // The charm is tied to the short sword by name, so the text is taken from the name table
    // rather than typed again.
    blessed->allowedItems.Add(kSampleItemNames[0]);
    CItemCharm* sword = AddCharm("Sword kind", kCharmProtect, kCharmUsing, "Sword");
    CItemCharm* axe = AddCharm("Axe kind", kCharmProtect, kCharmUsing, "Axe");
    CItemCharm* bow = AddCharm("Bow kind", kCharmProtect, kCharmUsing, "Bow");

    CItemPrototype* shortSword = AddPrototype(0, kSlotWeapon, 30, 40);
    CItemStatistic& s = shortSword->statistic;
    s.numDice = 1;
    s.diceType = 6;
    s.diceAdd = 1;
    s.minStrength = 10;
    s.identificationLevel = 5;
    s.permanentCharms.push_back({sword, 0, 0});
    // The extra charm is created after the five others and becomes number 5, so the numbers of the
    // rest are the same in both variants.
    if (venomous)
        s.permanentCharms.push_back(
            {AddCharm(kSampleVenomCharm, kCharmCast, kCharmAttacking, "Poison"), kSampleVenomLevel, 0});
    // Skill 0 is Sword.
    shortSword->requiredSkills.push_back(0);

    CItemPrototype* battleAxe = AddPrototype(1, kSlotWeapon, 80, 50);
    battleAxe->statistic.numDice = 2;
    battleAxe->statistic.diceType = 6;
    battleAxe->statistic.minStrength = 25;
    battleAxe->statistic.permanentCharms.push_back({axe, 0, 0});
    battleAxe->twoHanded = 1;
    battleAxe->rarity = kRarityRare;
    auto undead = std::make_unique<ItemHandicap>();
    // Enemy 1 is Undead, so the added 2 belongs to that enemy alone.
    undead->enemy = 1;
    undead->modifier.values[kModDiceAdd] = 2;
    battleAxe->handicaps.push_back(std::move(undead));
    battleAxe->requiredSkills.push_back(1);

    CItemPrototype* longBow = AddPrototype(2, kSlotWeapon, 60, 30);
    longBow->statistic.numDice = 1;
    longBow->statistic.diceType = 8;
    longBow->statistic.minDexterity = 15;
    longBow->statistic.permanentCharms.push_back({bow, 0, 0});
    longBow->bow = 1;
    longBow->twoHanded = 1;
    longBow->visualEffect = 1;
    auto archery = std::make_unique<ItemSkillBonus>();
    archery->skill = 2;
    archery->modifier.values[20] = 5;
    longBow->skillBonuses.push_back(std::move(archery));

    CItemPrototype* armor = AddPrototype(3, kSlotArmor, 20, 30);
    armor->statistic.armorClass = 2;
    armor->statistic.defense = 1;

    CItemPrototype* helmet = AddPrototype(4, kSlotHelmet, 15, 20);
    helmet->statistic.armorClass = 1;

    CItemPrototype* ring = AddPrototype(5, kSlotRing, 120, 0);
    ring->statistic.resistFire = 10;
    ring->statistic.removableCharms.push_back({flaming, 2, 1});
    ring->visualEffect = 0;
    ring->rarity = kRaritySpecial;

    // This must be the seventh prototype, as kSampleAmuletClass is 6 and also picks the name.
    CItemPrototype* amulet = AddPrototype(kSampleAmuletClass, kSlotNecklace, 10, 20);
    auto lore = std::make_unique<ItemSkillBonus>();
    lore->skill = 3;
    amulet->skillBonuses.push_back(std::move(lore));
}

bool WriteText(const std::string& path)
{
    FILE* file = GameFopen(path.c_str(), "w");
    if (!file)
        return false;
    GetItemStatisticTable().WriteText(file);
    // The table's writer is not asked for a result, so the stream's error flag, which stays set
    // after a failed write, tells whether all went well.
    const bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

// The cache the game reads at start: the sword's and the amulet's
// statistics, made from their prototypes as the game makes one on first look.
bool WriteStatisticsCache(const char* folder, const std::string& base)
{
    const std::string dynamic = std::string(folder) + "\\dynamic";
    if (!GameMakeFolder(dynamic.c_str()))
        return false;
    CItemLinkManager links;
    // Both files must be complete and closed by now, because they are read back from disk.
    bool ok = links.Load((base + "itemlink.dat").c_str(), (base + "itemstat.txt").c_str());
    ObjectSemantics sword{};
    SetObjectSemantic(sword, kSemItemClass, kSampleSwordClass);
    // The sword is asked for first and must get statistic 0, the amulet second and must get 1.
    // Swapping the two would break the numbers that the inventories store, and the comparisons
    // catch that.
    ok = ok && links.GetStatistic(sword, true) &&
         GetObjectSemantic(sword, kSemItemStatistic) == kSampleSwordStatistic;
    ObjectSemantics amulet{};
    SetObjectSemantic(amulet, kSemItemClass, kSampleAmuletClass);
    ok = ok && links.GetStatistic(amulet, true) &&
         GetObjectSemantic(amulet, kSemItemStatistic) == kSampleAmuletStatistic &&
         links.SaveStatistics((dynamic + "\\items.000").c_str());
    // This also runs after a failure, so that no loaded data stays behind.
    links.Clear();
    return ok;
}

bool WriteItems(const char* folder, bool venomous)
{
    const std::string base = std::string(folder) + "\\itemstat\\";
    // Entries left by an earlier use would shift every number that BuildSampleTable relies on.
    GetItemStatisticTable().Clear();
    BuildSampleTable(venomous);
    bool ok = WriteText(base + "itemstat.txt");
    // The table is emptied before the cache step loads the same items from the files.
    GetItemStatisticTable().Clear();

    CItemLinkWriter links((base + "itemlink.dat").c_str());
    for (int32_t item = 0; item < kSampleItemCount; ++item)
        links.Item(kSampleItemNames[item], item);
    links.Charm("Flaming", 0);
    links.Charm("Blessed", 1);
    // Close stands on the left so that the link file is closed even if the text failed.
    ok = links.Close() && ok;
    return ok && WriteStatisticsCache(folder, base);
}

} // namespace

bool WriteSampleItems(const char* folder)
{
    return WriteItems(folder, false);
}

bool WriteSampleVenomousItems(const char* folder)
{
    return WriteItems(folder, true);
}
