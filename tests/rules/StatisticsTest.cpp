/*
 * Checks how character and monster statistics are derived, boosted, converted, saved and dumped.
 * Base values, worn items and boosts go in, Recompute or Reset folds them together, and the
 * derived fields are compared. Boost expiry follows the pulse count in m_time, and boost ids are
 * drawn from the global g_BoostCounter, so the ids expected here start from 0 within a test. The
 * save tests read records at fixed byte offsets, so moving a saved field breaks them.
 */
#include "StatisticsFixture.h"

#include <climits>

namespace {

class StatisticsTest : public StatisticsFixture {};

TEST_F(StatisticsTest, ARingThatBreaksTakesTheSwordItCarriedWithIt)
{
    auto hero = Hero();
    CItemStatistic& ring = Item();
    ring.changeStrength = 5;
    ring.hitPoints = 7;
    CItemStatistic& sword = Item();
    sword.minStrength = 15;
    sword.offenseValue = 9;
    hero->Equipment[5] = &ring;
    hero->Equipment[kStatisticsWeaponSlot] = &sword;
    hero->Recompute();
    // Warrior: 10 stamina x 6 + the ring's 7; dexterity 10 x 2 + the sword's 9.
    EXPECT_EQ(hero->Strength, 15);
    EXPECT_EQ(hero->MaxHitpoints, 67);
    EXPECT_EQ(hero->Offense, 29);
    EXPECT_EQ(hero->MeetsRequirements(kStatisticsWeaponSlot), 1);

    // Shape 0 wears the ring out and its 5 strength goes: 15 falls back to 10, short of the 15 the
    // sword needs. A check made against the old strength would leave the sword's 9 offense
    // counted, so dropping one item has to reopen the check of the others.
    ring.currentShape = 0;
    hero->Recompute();
    EXPECT_EQ(hero->Strength, 10);
    EXPECT_EQ(hero->MaxHitpoints, 60);
    EXPECT_EQ(hero->Offense, 20) << "the sword is excluded once the ring is";
    EXPECT_EQ(hero->MeetsRequirements(5), 0);
    EXPECT_EQ(hero->MeetsRequirements(kStatisticsWeaponSlot), 0);

    // A later item that lowers strength below the sword's need: the sword
    // goes after the restart, the cursed ring stays.
    ring.currentShape = 1;
    // 10 - 3 = 7. Without the ring the sword would pass, since 10 meets its need of 10; it fails
    // only once the ring has been counted. The ring's own 7 hit points stay, hence 67 beside an
    // offense without the sword's 9.
    ring.changeStrength = -3;
    sword.minStrength = 10;
    hero->Recompute();
    EXPECT_EQ(hero->Strength, 7);
    EXPECT_EQ(hero->Offense, 20);
    EXPECT_EQ(hero->MaxHitpoints, 67);
}

// MeetsRequirements is called without a Recompute, so it judges by the attributes Hero() hands
// over: with strength 10 a need of 10 passes and 11 fails.
TEST_F(StatisticsTest, RequirementsCompareWithTheCurrentAttributes)
{
    struct Case {
        int32_t minStrength;
        int32_t shape;
        bool twoHandedWeapon;
        int32_t slot;
        int32_t usable;
    };
    const Case cases[] = {
        {10, 1, false, 3, 1}, // equal to the attribute
        {11, 1, false, 3, 0},
        {0, 0, false, 3, 0},  // worn out
        {0, 1, true, 4, 0},   // a shield beside a two-handed weapon
        {0, 1, false, 4, 1},
    };
    for (const Case& c : cases) {
        auto hero = Hero();
        CItemStatistic& item = Item();
        item.minStrength = c.minStrength;
        item.currentShape = c.shape;
        hero->Equipment[c.slot] = &item;
        // The verdict on one slot can depend on another: the same item in slot 4 passes alone and
        // fails while the weapon slot holds a two-handed item.
        if (c.twoHandedWeapon)
            hero->Equipment[kStatisticsWeaponSlot] = &TwoHandedItem();
        EXPECT_EQ(hero->MeetsRequirements(c.slot), c.usable) << c.minStrength << " " << c.slot;
    }
    auto hero = Hero();
    EXPECT_EQ(hero->MeetsRequirements(7), 1) << "an empty slot";
}

// The hero's 500 is cut to the recomputed maxima, 10 stamina x 6 = 60 and 10 intelligence x 3 =
// 30. A monster goes through Recompute too, but may keep more hit points than its maximum.
TEST_F(StatisticsTest, HitPointsAreClippedForCharactersOnly)
{
    auto hero = Hero();
    hero->Hp = 500;
    hero->Mana = 500;
    hero->Recompute();
    EXPECT_EQ(hero->Hp, 60);
    EXPECT_EQ(hero->Mana, 30);

    CMonsterStatistics monster;
    monster.BaseMaxHitpoints = 20;
    monster.Hp = 500;
    monster.Recompute();
    EXPECT_EQ(monster.MaxHitpoints, 20);
    EXPECT_EQ(monster.Hp, 500);
}

TEST_F(StatisticsTest, ResetDerivesFromTheClassFactors)
{
    struct Case {
        int32_t characterClass;
        int32_t maxHitpoints, maxMana, offense, defense;
    };
    // Stamina 10, intelligence 10, dexterity 15.
    const Case cases[] = {{kCharacterWarrior, 60, 30, 30, 22},
                          {kCharacterWizard, 40, 60, 22, 22},
                          {kCharacterSurvivor, 50, 40, 22, 30}};
    for (const Case& c : cases) {
        CCharacterStatistics stats;
        stats.CharacterClass = c.characterClass;
        stats.BaseMaxStamina = stats.BaseIntelligence = 10;
        stats.BaseDexterity = 15;
        stats.BaseStrength = 25;
        stats.BaseResistanceToPoison = 1;
        stats.Reset();
        EXPECT_EQ(stats.MaxHitpoints, c.maxHitpoints) << c.characterClass;
        EXPECT_EQ(stats.Hp, c.maxHitpoints);
        // Reset writes the derived maximum into the current and the base hit points as well, so a
        // character starts at full health.
        EXPECT_EQ(stats.BaseHp, c.maxHitpoints);
        EXPECT_EQ(stats.MaxMana, c.maxMana);
        EXPECT_EQ(stats.Offense, c.offense);
        EXPECT_EQ(stats.Defense, c.defense);
        // The base resistance of 1 plus a tenth of the strength, 25 / 10 = 2 in whole numbers.
        EXPECT_EQ(stats.ResistanceToPoison, 3);
        EXPECT_EQ(stats.ResistanceToFire, 1);
    }
}

TEST_F(StatisticsTest, JoiningThePartyConvertsAndKeepsTheBoosts)
{
    CMonsterStatistics monster;
    monster.BaseMaxHitpoints = 100;
    monster.BaseOffense = 30;
    monster.Armor = 4;
    int32_t id = -1;
    monster.AddBoost(kBoostStrength, 10, kBoostPermanent, &id);
    const auto character = monster.ToCharacterStatistics();
    EXPECT_EQ(character->BaseStrength, 16);
    EXPECT_EQ(character->BaseDexterity, 10);
    EXPECT_EQ(character->BaseMaxStamina, 16);
    // Hit points are derived again from the whole-number stamina: 16 x 6 = 96, so the monster's
    // 100 loses 4 in the conversion.
    EXPECT_EQ(character->MaxHitpoints, 96);
    EXPECT_EQ(character->Armor, 4);
    EXPECT_EQ(monster.BoostlistSize, 0) << "the boosts moved";
    character->Recompute();
    EXPECT_EQ(character->Strength, 26) << "a strength boost counts once a character";
    // The id handed out by the monster still finds the boost after the move. The new value
    // replaces the old one instead of adding to it: 16 + 2 = 18, not 28. An id that was not found
    // would show a message box, which is why the box texts are checked below.
    character->ChangeBoost(kBoostStrength, 2, kBoostPermanent, id);
    character->Recompute();
    EXPECT_EQ(character->Strength, 18);
    EXPECT_TRUE(ShownBoxTexts().empty());

    const auto back = character->ToMonsterStatistics();
    EXPECT_EQ(back->Armor, 4);
    EXPECT_EQ(back->Gain, 0);
    EXPECT_EQ(back->BoostlistSize, 1);
}

TEST_F(StatisticsTest, ANewBoostReusesTheFirstExpiredRecordWithANewId)
{
    CMonsterStatistics stats;
    int32_t first = -1, second = -1, third = -1;
    // The result is the boost counter after the call, one more than the id just given out. It is
    // not the length of this object's list, as the counter test further down shows.
    EXPECT_EQ(stats.AddBoost(kBoostOffense, 5, 10, &first), 1);
    EXPECT_EQ(stats.AddBoost(kBoostDefense, 5, kBoostPermanent, &second), 2);
    EXPECT_EQ(stats.BoostCapacity(), 8);
    // The first boost began at pulse 0 and lasts 10, so pulse 11 is past its end. The permanent
    // one is unaffected by the clock.
    m_time.m_pulseCount = 11;
    stats.Recompute();
    EXPECT_EQ(stats.Offense, 0) << "expired after its ten pulses";
    EXPECT_EQ(stats.Defense, 5);
    stats.AddBoost(kBoostSight, 3, 4, &third);
    // The record is reused but its id is not. Were id 0 kept, the ChangeBoost below, sent by the
    // holder of the expired offense boost, would overwrite the sight boost with 50 offense.
    EXPECT_EQ(third, 2);
    EXPECT_EQ(stats.BoostlistSize, 2) << "the expired record was taken";
    EXPECT_EQ(stats.Boosts()[0].id, 2);
    EXPECT_EQ(stats.Boosts()[0].start, 11u);

    // The holder of the old id is refused and the new boost stays.
    stats.ChangeBoost(kBoostOffense, 50, 100, first);
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Can't find back boost with ID 0"});
    stats.Recompute();
    EXPECT_EQ(stats.Sight, 3);
    EXPECT_EQ(stats.Offense, 0);
}

TEST_F(StatisticsTest, BoostsGrowByEightAndExpiredOnesCanBeRevived)
{
    CMonsterStatistics stats;
    EXPECT_EQ(stats.BoostCapacity(), 0);
    // All nine are added in the same pulse, so none has expired and no record can be reused: eight
    // fill the first block and the ninth forces the growth to 16. A caller that does not need the
    // id may pass null for it.
    for (int i = 0; i < 9; ++i)
        stats.AddBoost(kBoostHearing, 1, 0, nullptr);
    EXPECT_EQ(stats.BoostCapacity(), 16);
    EXPECT_EQ(stats.BoostlistSize, 9);
    stats.Recompute();
    EXPECT_EQ(stats.Hearing, 9) << "a boost of duration 0 counts in its own pulse";
    m_time.m_pulseCount = 1;
    stats.Recompute();
    EXPECT_EQ(stats.Hearing, 0);
    // An expired record keeps its id until a new boost takes its place, so id 3 is still found.
    // The other eight stay expired, which leaves just the 4 of this one.
    stats.ChangeBoost(kBoostHearing, 4, 2, 3);
    stats.Recompute();
    EXPECT_EQ(stats.Hearing, 4);
    EXPECT_EQ(stats.Boosts()[3].id, 3);
}

TEST_F(StatisticsTest, AttributeBoostsComeBeforeTheClassFactors)
{
    auto hero = Hero();
    hero->AddBoost(kBoostStrength, 10, kBoostPermanent, nullptr);
    hero->Recompute();
    EXPECT_EQ(hero->Strength, 20);
    EXPECT_EQ(hero->MaxHitpoints, 60);
    hero->AddBoost(kBoostMaxStamina, 10, kBoostPermanent, nullptr);
    hero->AddBoost(kBoostArmor, 3, kBoostPermanent, nullptr);
    // A type that Recompute does not know must be passed over without disturbing the boosts around
    // it.
    hero->AddBoost(99, 3, kBoostPermanent, nullptr);
    hero->Recompute();
    // The stamina boost is added before the factor is applied: (10 + 10) x 6 = 120. Added
    // afterwards it would give 70.
    EXPECT_EQ(hero->MaxHitpoints, 120);
    EXPECT_EQ(hero->Armor, 3);

    CMonsterStatistics monster;
    monster.AddBoost(kBoostArmor, 3, kBoostPermanent, nullptr);
    monster.AddBoost(kBoostMaxHitpoints, 3, kBoostPermanent, nullptr);
    monster.Recompute();
    EXPECT_EQ(monster.Armor, 0) << "types 10 to 15 wait for the party";
    EXPECT_EQ(monster.MaxHitpoints, 3);
}

TEST_F(StatisticsTest, TheBoostCounterResumesFromTheSavedValue)
{
    CMonsterStatistics stats;
    stats.AddBoost(kBoostOffense, 1, 1, nullptr);
    stats.AddBoost(kBoostOffense, 1, 1, nullptr);
    const Bytes saved = Saved([](TSaveStream& s) { CStatistics::SaveBoostCounter(s); });
    EXPECT_EQ(saved, (Bytes{2, 0, 0, 0}));
    // Clearing the counter stands for a new run. If loading did not restore it, new boosts would
    // get ids that saved boosts already carry, and ChangeBoost could hit the wrong one.
    g_BoostCounter = 0;
    Loaded(saved, [](TSaveStream& s) { CStatistics::LoadBoostCounter(s); });
    int32_t id = -1;
    // A fresh object still gets id 2 and the result 3, since one counter serves all statistics.
    EXPECT_EQ(CMonsterStatistics().AddBoost(kBoostOffense, 1, 1, &id), 3);
    EXPECT_EQ(id, 2);
}

// The level steps in the table fit a total of 1000 x (n^3 - n) / 3 for level n: 2000 for 2, 8000
// for 3, 20000 for 4 and 330000 for 10. The larger cases sit one point above a step, and 1999 one
// below. A total of 0 gives level 0, and a negative one gives 1.
TEST_F(StatisticsTest, ExperienceGivesTheLevelOfTheCubicRoot)
{
    struct Case {
        int32_t total;
        int32_t level;
    };
    // 1 to 128 have no real root: level 1 instead of a NaN made an integer.
    const Case cases[] = {{0, 0},       {100, 1},    {1, 1},      {128, 1},      {129, 1},     {1999, 1},
                          {2001, 2},    {8001, 3},   {20001, 4},  {330001, 10},  {-500, 1}};
    for (const Case& c : cases) {
        CCharacterStatistics stats;
        stats.Level = 7;
        EXPECT_EQ(stats.AddExperience(c.total), c.level) << c.total;
        EXPECT_EQ(stats.Experience, c.total);
        EXPECT_EQ(stats.BaseExperience, 0);
        EXPECT_EQ(stats.Level, 7) << "the caller raises the level";
    }
    CCharacterStatistics stats;
    stats.AddExperience(1500);
    EXPECT_EQ(stats.AddExperience(501), 2) << "amounts add up";
    // Adding 10 here would overflow an int32, so the sum has to stop at INT_MAX; a wrapped total
    // would be negative and drop the character to level 1.
    stats.Experience = INT_MAX - 1;
    stats.AddExperience(10);
    EXPECT_EQ(stats.Experience, INT_MAX);
}

TEST_F(StatisticsTest, RecordsAreFixedLayoutsByteForByte)
{
    CMonsterStatistics monster;
    monster.Hp = 11;
    monster.BaseHp = 12;
    monster.BaseMaxHitpoints = 13;
    monster.ResistanceToSpirit = 14;
    monster.Backreference = 15;
    monster.Gain = 16;
    monster.Armor = 17;
    monster.InternalGain = 18;
    monster.AddBoost(kBoostDefense, -4, 30, nullptr);
    const Bytes bytes = Saved([&](TSaveStream& s) { monster.Save(s); });
    // All eight records of the capacity are written although one is in use, so the size of a save
    // depends on the capacity and not on BoostlistSize.
    ASSERT_EQ(bytes.size(), size_t(kMonsterStatisticsRecordBytes + 8 * kBoostRecordBytes));
    // Pairs of byte offset and value. The current block starts at 0 and the base block at 52; 116
    // holds the boosts in use and 120 the capacity. The boost records begin at 136, each with
    // type, value and duration at 0, 4 and 8 and the id at 16.
    const std::pair<size_t, int32_t> fields[] = {{0, 11},   {48, 14},  {52, 12},  {56, 13}, {108, 15}, {112, 0},
                                                 {116, 1},  {120, 8},  {124, 16}, {128, 17}, {132, 18},
                                                 {136, kBoostDefense}, {140, -4}, {144, 30}, {152, 0}};
    for (const auto& [at, value] : fields)
        EXPECT_EQ(Int32At(bytes, at), value) << at;
    CMonsterStatistics loaded;
    Loaded(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    // Saving the loaded copy again also covers the words that the list above leaves out.
    EXPECT_EQ(Saved([&](TSaveStream& s) { loaded.Save(s); }), bytes);

    auto hero = Hero();
    hero->Experience = 21;
    hero->CharacterClass = kCharacterSurvivor;
    hero->BaseDamage = 22;
    // The withdrawn flags are one word per slot from 192, so slot 10 lies at 192 + 40 = 232, right
    // before the words from 236 that record what each slot gave.
    hero->SkillBonusWithdrawn[10] = 1;
    hero->Equipment[0] = &Item();
    const Bytes character = Saved([&](TSaveStream& s) { hero->Save(s); });
    ASSERT_EQ(character.size(), size_t(kCharacterStatisticsRecordBytes)) << "capacity 0: no boost bytes";
    EXPECT_EQ(Int32At(character, 124), 10);
    EXPECT_EQ(Int32At(character, 144), 21);
    EXPECT_EQ(Int32At(character, 156), kCharacterSurvivor);
    EXPECT_EQ(Int32At(character, 188), 22);
    EXPECT_EQ(Int32At(character, 232), 1);
    EXPECT_EQ(Int32At(character, 236), CCharacterStatistics::kSkillBonusNothingGiven)
        << "the equipment pointer's word holds what the item gave, not the pointer";
    CCharacterStatistics back;
    // Set beforehand to show that Load clears a slot; a pointer left standing would refer to an
    // item the save knows nothing about.
    back.Equipment[3] = &Item();
    Loaded(character, [&](TSaveStream& s) { back.Load(s); });
    EXPECT_EQ(back.Equipment[3], nullptr);
    EXPECT_EQ(back.BoostCapacity(), 0);
    EXPECT_EQ(Saved([&](TSaveStream& s) { back.Save(s); }), character);
}

// The words where the equipment pointers once stood (0 in older saves) hold
// what each worn item gave the skill set; a load keeps a record, reads 0 as
// every bonus in full, and takes a withdrawn slot or stray bits for nothing
// given.
TEST_F(StatisticsTest, TheSkillBonusRecordsOfTheSlotsLoadChecked)
{
    constexpr int32_t kNothing = CCharacterStatistics::kSkillBonusNothingGiven;
    // A record packs 5-bit fields: 1 | 20 << 5 is 1 in the lowest field and 20 in the next. Thirty
    // bits are kept, so 0x7FFFFFFF loads as 0x3FFFFFFF. A withdrawn slot overrides the word 0,
    // which would otherwise mean every bonus in full.
    const struct {
        int32_t word;
        int32_t withdrawn;
        int32_t loaded;
    } cases[] = {
        {0, 0, 0},      {1 | 20 << 5, 0, 1 | 20 << 5}, {kNothing, 0, kNothing}, {-5, 0, kNothing},
        {0, 1, kNothing}, {0x7FFFFFFF, 0, 0x3FFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto hero = Hero();
        Bytes bytes = Saved([&](TSaveStream& s) { hero->Save(s); });
        constexpr size_t kSlot = 4;
        for (int i = 0; i < 4; ++i) {
            // Patches slot 4 byte by byte, lowest byte first: the flag at 192 + 16 = 208 and the
            // record at 236 + 16 = 252. The cast to unsigned keeps the shift of a negative word
            // such as -5 well defined.
            bytes[192 + 4 * kSlot + size_t(i)] = uint8_t(uint32_t(c.withdrawn) >> (8 * i));
            bytes[236 + 4 * kSlot + size_t(i)] = uint8_t(uint32_t(c.word) >> (8 * i));
        }
        CCharacterStatistics back;
        Loaded(bytes, [&](TSaveStream& s) { back.Load(s); });
        EXPECT_EQ(back.SkillBonusWithdrawn[kSlot], c.withdrawn);
        EXPECT_EQ(back.SkillBonusGiven[kSlot], c.loaded);
        EXPECT_EQ(back.SkillBonusGiven[0], kNothing);
    }
}

TEST_F(StatisticsTest, DamagedBoostCountsStopTheLoad)
{
    CMonsterStatistics monster;
    monster.AddBoost(kBoostDefense, 1, 1, nullptr);
    Bytes bytes = Saved([&](TSaveStream& s) { monster.Save(s); });
    struct Case {
        int32_t capacity;
        size_t cut;
    };
    // A negative capacity, one far beyond what the stream holds, and a correct one whose last 40
    // bytes are missing. Each must end in a fatal error, not in a list that is partly filled.
    const Case cases[] = {{-1, 0}, {1 << 30, 0}, {8, 40}};
    for (const Case& c : cases) {
        Bytes damaged = bytes;
        PutInt32(damaged, 120, c.capacity);
        damaged.resize(damaged.size() - c.cut);
        CMonsterStatistics loaded;
        const FatalResult result = CatchFatal([&] { Loaded(damaged, [&](TSaveStream& s) { loaded.Load(s); }); });
        EXPECT_TRUE(result.raised) << c.capacity;
    }
    // More records in use than there are is cut to the records there are.
    PutInt32(bytes, 116, 50);
    CMonsterStatistics loaded;
    Loaded(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(loaded.BoostlistSize, 8);
}

// A save may hold any int32 in any field: what a load recomputes from them
// and their boosts stays at the ends of the range instead of wrapping.
TEST_F(StatisticsTest, LoadedValuesAtTheEndsOfTheRangeRecomputeWithinIt)
{
    CCharacterStatistics hero;
    hero.BaseMaxStamina = INT32_MAX;
    hero.BaseDexterity = INT32_MAX / 2;
    hero.BaseOffense = INT32_MAX;
    hero.BaseStrength = INT32_MIN;
    hero.BaseIntelligence = INT32_MIN;
    hero.BaseSight = INT32_MIN;
    hero.AddBoost(kBoostOffense, INT32_MAX, kBoostPermanent, nullptr);
    // Twice INT32_MIN would wrap to 0, and the sight below, INT32_MIN - 5, to a large positive
    // number. Both have to stay at the lower end.
    hero.AddBoost(kBoostStrength, INT32_MIN, kBoostPermanent, nullptr);
    hero.AddBoost(kBoostSight, -5, kBoostPermanent, nullptr);
    CCharacterStatistics back;
    Loaded(Saved([&](TSaveStream& s) { hero.Save(s); }), [&](TSaveStream& s) { back.Load(s); });
    back.Recompute();
    EXPECT_EQ(back.MaxHitpoints, INT32_MAX);
    EXPECT_EQ(back.MaxMana, INT32_MIN);
    EXPECT_EQ(back.Offense, INT32_MAX);
    EXPECT_EQ(back.Strength, INT32_MIN);
    EXPECT_EQ(back.Sight, INT32_MIN);
    back.Reset();
    EXPECT_EQ(back.MaxHitpoints, INT32_MAX);
    EXPECT_EQ(back.Offense, INT32_MAX);
    EXPECT_EQ(back.ResistanceToPoison, INT32_MIN / 10);

    CMonsterStatistics monster;
    // The first boost of 2 already crosses the upper end, and the second is added to the clamped
    // value, so the limit has to hold at each addition and not just once.
    monster.BaseDefense = INT32_MAX - 1;
    monster.AddBoost(kBoostDefense, 2, kBoostPermanent, nullptr);
    monster.AddBoost(kBoostDefense, 2, kBoostPermanent, nullptr);
    CMonsterStatistics loaded;
    Loaded(Saved([&](TSaveStream& s) { monster.Save(s); }), [&](TSaveStream& s) { loaded.Load(s); });
    loaded.Recompute();
    EXPECT_EQ(loaded.Defense, INT32_MAX);
}

TEST_F(StatisticsTest, TheDumpListsBothBlocksAndTheBoosts)
{
    CMonsterStatistics monster;
    monster.Hp = 3;
    monster.BaseMana = 4;
    monster.Gain = 5;
    monster.AddBoost(kBoostSight, 2, 9, nullptr);
    FILE* file = std::tmpfile();
    monster.Dump(file);
    // A stream that was written must be repositioned before it is read.
    std::rewind(file);
    std::string text;
    // An int, because EOF has to stay distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    std::fclose(file);
    EXPECT_EQ(text.rfind("\nHp=3\nMana=0\n", 0), 0u);
    // The base block repeats the labels of the current one without a prefix, so the two are told
    // apart by order: BaseMana appears as the second Mana.
    EXPECT_NE(text.find("\nResistanceToSpirit=0\nHp=0\nMana=4\nMaxHitpoints=0"), std::string::npos);
    EXPECT_NE(text.find("\nBackreference=-1\nBoostlistSize=1\nDuration=9,TimeStarted=0,Type=4,Value=2"),
              std::string::npos);
    EXPECT_NE(text.find("\nMonster statistics\nGain=5 InternalGain=0"), std::string::npos);
}

} // namespace
