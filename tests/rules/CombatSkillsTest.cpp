// The party's combat skills inside the hit rules, each under a scripted
// random stream: weapon skills, procs, shield bash, increased damage and
// defense, accuracy, rush, poisonous body and block arrows.
#include "StatisticsFixture.h"
#include "effects/AnimEffects.h"
#include "rules/CombatSkills.h"
#include "rules/OwnSkills.h"
#include "support/RandScript.h"
#include "support/SkillSetSupport.h"
#include "world/PropertyLists.h"
#include "support/EffectLists.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One entry for each proc raised: caster, target, type, level and extra, in that order. It stands
// outside the fixture because the hook that fills it captures nothing.
std::vector<std::vector<int32_t>> s_combatProcs;

// Expected procs name their caster and target by these ids. The hero's must agree with what Hero()
// builds; Friend() and Monster() set the other two.
constexpr int32_t kCombatHero = 5;
constexpr int32_t kCombatFriend = 6;
constexpr int32_t kCombatMonster = 7;

// Gives the tests small tables with easily traced values, a skill set of their own in which
// nothing is learnt yet, and a hook that records procs instead of casting them.
class CombatSkillsTest : public StatisticsFixture {
protected:
    void SetUp() override
    {
        StatisticsFixture::SetUp();
        std::filesystem::create_directories("dat");
        // The five values of a list are rows picked by level / 20: level 0 reads the first, 20 the
        // second, 40 the third, 60 the fourth and 99 the fifth. SwordDamageModifier at level 40 is
        // therefore 25.
        WriteTextFile("dat/props.dat", "skilllist MimicCost list 0,25,50,75,100\n"
                                       "skilllist AccuracyDamageBoost list 3,9,9,9,9\n"
                                       "skilllist SwordDamageModifier list 5,10,25,30,40\n"
                                       "skilllist MaceDamageModifier list 10,10,10,10,10\n"
                                       "skilllist MaceExtraRandomDamage list 4,4,4,4,4\n"
                                       "skilllist AxeExtraDamage list 2,3,4,5,6\n"
                                       "skilllist AxeExtraRandomDamage list 0,0,0,0,0\n"
                                       "skilllist HammerExtraDamage list 7,7,7,7,7\n"
                                       "skilllist HammerExtraRandomDamage list 1,1,1,1,1\n"
                                       "skilllist SpearExtraDamage list 1,1,1,1,1\n"
                                       "skilllist SpearExtraRandomDamage list 6,6,6,6,6\n"
                                       "skilllist ShieldBashChance list 100,100,100,100,100\n"
                                       "skilllist ShieldBashDamage list 7,8,9,10,11\n"
                                       "skilllist IncreasedDamageDamage list 2,4,6,8,10\n"
                                       "skilllist IncreasedDamageRandomDamage list 0,0,0,0,0\n"
                                       "skilllist IncreasedDefenseArmor list 50,50,50,50,50\n"
                                       "skilllist RushChance list 100,100,0,100,100\n"
                                       "skilllist RushReverseDamage list 30,30,30,30,30\n"
                                       "skilllist BlockArrowsDamageReduction list 50,50,50,50,50\n");
        // Lists read by an earlier test must be forgotten, or its values would be used instead of
        // the file just written. TearDown does the same, so these values do not reach later tests.
        g_PropertyLists.Reset();
        ForgetCombatTables();
        AddEverySkill(m_set);
        m_keptSet = g_SkillSet;
        g_SkillSet = &m_set;
        s_combatProcs.clear();
        g_RulesHooks.castOnHitProcs = [](int32_t caster, int32_t target, int32_t type, int32_t level, int32_t extra) {
            s_combatProcs.push_back({caster, target, type, level, extra});
        };
        CAnimEffectList::Clear();
    }
    void TearDown() override
    {
        // m_set dies with the fixture, so the global pointer has to leave it here or it would
        // dangle.
        g_SkillSet = m_keptSet;
        ForgetCombatTables();
        g_PropertyLists.Reset();
        CAnimEffectList::Clear();
        StatisticsFixture::TearDown();
    }

    // Changes m_set, so it has an effect only while g_SkillSet points there, not inside loops that
    // install a set of their own.
    void Learn(int32_t id, int32_t level) { LearnSkillAt(*m_set.GetSkill(id), level); }

    // A weapon whose charms name the kinds: the first list's, then the
    // second's.
    CItemStatistic& Weapon(std::vector<const char*> first, std::vector<const char*> second = {})
    {
        CItemStatistic& item = Item();
        for (auto [names, list] : {std::pair{&first, &item.removableCharms}, {&second, &item.permanentCharms}}) {
            if (names->empty())
                continue;
            // The item stores a bare pointer to the charm, so m_charms must own it for as long as
            // the item is used. Holding it by unique_ptr keeps the address fixed when the vector
            // grows.
            m_charms.push_back(std::make_unique<CItemCharm>());
            for (const char* name : *names)
                m_charms.back()->spellNames.Add(name);
            list->push_back(CharmRef{m_charms.back().get(), 0, 0});
        }
        return item;
    }

    // The same figures as the hero under another id, so differences in a result come from who the
    // member is. The party gets the id once, however often a test calls this.
    std::unique_ptr<CCharacterStatistics> Friend()
    {
        auto member = Hero();
        member->Backreference = kCombatFriend;
        if (m_party.FindMember(kCombatFriend) < 0)
            m_party.AddMember(kCombatFriend);
        return member;
    }

    // The base values must be set before Reset, which makes the working values from them; BlowLoss
    // counts on Hp starting at hp.
    static std::unique_ptr<CMonsterStatistics> Monster(int32_t hp = 1000)
    {
        auto monster = std::make_unique<CMonsterStatistics>();
        monster->Backreference = kCombatMonster;
        monster->BaseHp = monster->BaseMaxHitpoints = hp;
        monster->BaseLevel = 1;
        monster->BaseOffense = 40;
        monster->Reset();
        return monster;
    }

    // What a blow of the member takes off a fresh monster under the seed.
    static int32_t BlowLoss(CCharacterStatistics& member, uint32_t seed)
    {
        auto monster = Monster();
        // Seeded after the monster is built, so that the hit roll is the first draw of the blow
        // and creation cannot shift the stream.
        SeedRand(seed);
        member.MeleeHitMonster(*monster, 0);
        // 1000 is the default of Monster(); the two have to change together.
        return 1000 - monster->Hp;
    }

    CSkillSet m_set;
    CSkillSet* m_keptSet = nullptr;
    std::vector<std::unique_ptr<CItemCharm>> m_charms;
    TempDir m_dir;
};

// A seed whose first draw lands a blow of any chance from 5 up.
uint32_t LandingSeed()
{
    // The callers check for 0, which means that no such seed was found. Otherwise, replaying the
    // seed gives the same first draw, and the blow lands.
    return SeedWhere([] { return HitRollValue() < 0.05f; });
}

TEST_F(CombatSkillsTest, WeaponSkillsChangeTheHerosBlowByTheKindInHand)
{
    struct Case {
        const char* kind;
        int32_t skill;
        int32_t level;
        int32_t damage;
        // The expected damage for a first draw of `draw`.
        int32_t (*expected)(int32_t draw);
    };
    // At level 40 the sword reads 25 percent, so 40 becomes 50; at level 0 it reads 5 percent,
    // giving 42. Mace 20 adds 10 percent and a draw from 0 to 3. Axe 60 adds a flat 5. The last
    // two rows hold a weapon that does not belong to the learnt skill, so 40 stays 40.
    const Case cases[] = {
        {"Sword", kSkillSword, 40, 40, [](int32_t) { return 50; }},
        {"Sword", kSkillSword, 0, 40, [](int32_t) { return 42; }},
        {"Mace", kSkillMace, 20, 40, [](int32_t draw) { return 44 + draw % 4; }},
        {"Axe", kSkillAxe, 60, 40, [](int32_t) { return 45; }}, // a random range of 0 adds nothing
        {"Hammer", kSkillHammer, 20, 40, [](int32_t) { return 47; }},
        {"Spear", kSkillSpear, 20, 40, [](int32_t draw) { return 41 + draw % 6; }},
        {"Dagger", kSkillSword, 40, 40, [](int32_t) { return 40; }},
        {"Bow", kSkillSpear, 40, 40, [](int32_t) { return 40; }},
    };
    for (const Case& c : cases) {
        // A new set for each case, so that a skill learnt for one does not add to the next.
        CSkillSet set;
        AddEverySkill(set);
        g_SkillSet = &set;
        LearnSkillAt(*set.GetSkill(c.skill), c.level);
        auto hero = Hero();
        hero->Equipment[kStatisticsWeaponSlot] = &Weapon({c.kind});
        SeedRand(3);
        // Takes the draw that the rule will see, then seeds again so that the rule gets the same
        // one. The expected damage can then be worked out from it.
        const int32_t draw = Rand();
        SeedRand(3);
        int32_t damage = c.damage;
        hero->ApplyWeaponSkillDamage(damage);
        EXPECT_EQ(damage, c.expected(draw)) << c.kind << " " << c.level;
    }
    // The last case's set is gone with the loop, so the pointer must return to the fixture's set
    // before anything else reads it.
    g_SkillSet = &m_set;
    // Not learnt, another member, or the hero out of the fight: nothing.
    auto hero = Hero();
    hero->Equipment[kStatisticsWeaponSlot] = &Weapon({"Sword"});
    int32_t damage = 40;
    hero->ApplyWeaponSkillDamage(damage);
    EXPECT_EQ(damage, 40);
    Learn(kSkillSword, 40);
    auto other = Friend();
    other->Equipment[kStatisticsWeaponSlot] = hero->Equipment[kStatisticsWeaponSlot];
    other->ApplyWeaponSkillDamage(damage);
    EXPECT_EQ(damage, 40) << "weapon skills are the hero's only";
    // damage is changed in place and carried through all three calls. It is still 40 here, and 25
    // percent more makes 50.
    hero->ApplyWeaponSkillDamage(damage);
    EXPECT_EQ(damage, 50);
}

TEST_F(CombatSkillsTest, TheWeaponKindIsTheLastNameOfTheSecondListBeforeTheFirst)
{
    // The second list is read from its end: Shield is passed over, Axe is a kind and wins over
    // both Mace and the first list's Sword.
    EXPECT_EQ(WeaponKindOf(Weapon({"Sword"}, {"Mace", "Fire damage", "Axe", "Shield"})), kWeaponAxe)
        << "a shield is not a weapon kind";
    // The second list names no kind, so the search falls back to the first, again taking its last
    // name.
    EXPECT_EQ(WeaponKindOf(Weapon({"Sword", "Spear"}, {"Fire damage"})), kWeaponSpear);
    EXPECT_EQ(WeaponKindOf(Weapon({"Fire damage"})), -1);
}

TEST_F(CombatSkillsTest, BashIncreasedDamageAndTheSwordRaiseALandedBlow)
{
    const uint32_t seed = LandingSeed();
    ASSERT_NE(seed, 0u);
    auto plain = Hero();
    // A blow of 40 (strength 200 x the warrior's 0.2).
    plain->BaseStrength = 200;
    plain->Reset();
    plain->Equipment[kStatisticsWeaponSlot] = &Weapon({"Sword"});
    plain->Equipment[kStatisticsShieldSlot] = &Item();
    // The blow without skills is the yardstick. The later blows reuse its seed, so the difference
    // comes from the skill alone.
    const int32_t base = BlowLoss(*plain, seed);
    ASSERT_EQ(base, 40);
    struct Case {
        int32_t skill;
        int32_t level;
        int32_t added;
    };
    // The bash chance is 100 in each row, so it does not depend on the draws. Shield level 0 reads
    // 7 and level 99 reads 11; increased damage at level 20 reads 4 with a random range of 0; the
    // sword adds 25 percent, which is 10.
    const Case cases[] = {
        {kSkillShield, 0, 7},
        {kSkillShield, 99, 11},
        {kSkillIncreasedDamage, 20, 4},
        {kSkillSword, 40, base / 4},
    };
    for (const Case& c : cases) {
        CSkillSet set;
        AddEverySkill(set);
        g_SkillSet = &set;
        LearnSkillAt(*set.GetSkill(c.skill), c.level);
        EXPECT_EQ(BlowLoss(*plain, seed), base + c.added) << c.skill << " " << c.level;
    }
    g_SkillSet = &m_set;
    // All three: bash and increased damage first, the sword's share of the
    // whole last.
    Learn(kSkillShield, 0);
    Learn(kSkillIncreasedDamage, 20);
    Learn(kSkillSword, 40);
    // Bash 7 and increased damage 4 make 51, and a quarter of that, rounded down to 12, makes 63.
    // Taking the sword's share before the additions would give 61.
    EXPECT_EQ(BlowLoss(*plain, seed), (base + 11) + (base + 11) / 4);
    // Bash needs something in the shield hand.
    plain->Equipment[kStatisticsShieldSlot] = nullptr;
    // Without the bash the sum is 44, and its quarter of 11 makes 55.
    EXPECT_EQ(BlowLoss(*plain, seed), (base + 4) + (base + 4) / 4);
}

TEST_F(CombatSkillsTest, ProcSkillsRaiseTheirTypesInOrderAndOthersNeedTheMimic)
{
    const uint32_t seed = LandingSeed();
    for (int32_t id : {kSkillStun, kSkillFireDamage, kSkillLightningDamage, kSkillPoisonDamage, kSkillWarriorTactics,
                       kSkillSpiritualDamage})
        Learn(id, 60);
    auto hero = Hero();
    BlowLoss(*hero, seed);
    const std::vector<std::vector<int32_t>> heroProcs = {
        {kCombatHero, kCombatMonster, 59, 60, 0}, {kCombatHero, kCombatMonster, 25, 60, 0},
        {kCombatHero, kCombatMonster, 26, 60, 0}, {kCombatHero, kCombatMonster, 27, 60, 0},
        {kCombatHero, kCombatMonster, 71, 60, 0}, {kCombatHero, kCombatMonster, 28, 60, 0},
    };
    // Compares whole vectors, so the order of the procs counts as well as their contents. The
    // hero's procs carry the full skill level of 60.
    EXPECT_EQ(s_combatProcs, heroProcs);

    auto other = Friend();
    s_combatProcs.clear();
    BlowLoss(*other, seed);
    EXPECT_TRUE(s_combatProcs.empty()) << "no Summonmimic, no procs";
    // Summonmimic 40: MimicCost 50, the proc level 40 x 50 / 100.
    Learn(kSkillSummonmimic, 40);
    // Summonmimic 40 reads the third MimicCost row, 50, so the friend's procs come at level 20
    // while the hero's came at 60.
    BlowLoss(*other, seed);
    ASSERT_EQ(s_combatProcs.size(), 6u);
    for (const auto& proc : s_combatProcs)
        EXPECT_EQ(proc[3], 20);
    // A blow that misses raises nothing.
    s_combatProcs.clear();
    auto monster = Monster();
    // The blow below does not seed the stream itself: it relies on SeedWhere leaving it at the
    // start of the seed found. A roll above 0.96 is a miss.
    ASSERT_NE(SeedWhere([] { return HitRollValue() > 0.96f; }), 0u);
    EXPECT_EQ(hero->MeleeHitMonster(*monster, 0), 0);
    EXPECT_TRUE(s_combatProcs.empty());
}

TEST_F(CombatSkillsTest, AccuracyUsesItsFirstRowAndTheMimicShare)
{
    auto hero = Hero();
    auto other = Friend();
    // Starts at -1 so that a result of 0 shows that the call really wrote it.
    int32_t damage = -1;
    hero->ComputeMeleeDamage(damage);
    EXPECT_EQ(damage, 0);
    Learn(kSkillAccuracy, 99);
    hero->ComputeMeleeDamage(damage);
    // The other rows hold 9, so reading the row that belongs to level 99 would show at once.
    EXPECT_EQ(damage, 3) << "level 99 still reads the first row";
    other->ComputeMeleeDamage(damage);
    EXPECT_EQ(damage, 0) << "another member without Summonmimic";
    Learn(kSkillSummonmimic, 99);
    other->ComputeMeleeDamage(damage);
    EXPECT_EQ(damage, 3) << "MimicCost 100";
    Learn(kSkillSummonmimic, 20);
    other->ComputeMeleeDamage(damage);
    EXPECT_EQ(damage, 0) << "MimicCost 25: 3 x 25 / 100";
}

TEST_F(CombatSkillsTest, AccuracyOnTheLargestDamageHoldsIt)
{
    auto hero = Hero();
    CItemStatistic& weapon = Item();
    // The weapon alone already reaches the largest 32-bit value. The 3 points of Accuracy must be
    // held at that limit, since a plain addition would overflow.
    weapon.diceAdd = INT32_MAX;
    hero->Equipment[kStatisticsWeaponSlot] = &weapon;
    Learn(kSkillAccuracy, 99);
    int32_t damage = -1;
    hero->ComputeMeleeDamage(damage);
    EXPECT_EQ(damage, INT32_MAX);
}

TEST_F(CombatSkillsTest, IncreasedDefenseStrengthensTheArmourOfEveryMember)
{
    // The unlearnt pass has to come first, because Learn changes m_set for the rest of the test.
    for (bool learnt : {false, true}) {
        if (learnt)
            Learn(kSkillIncreasedDefense, 0);
        for (int32_t which = 0; which < 2; ++which) {
            auto member = which == 0 ? Hero() : Friend();
            CItemStatistic& helmet = Item();
            helmet.armorClass = 30;
            member->Equipment[0] = &helmet;
            // A draw below 20 of 100 picks the slot that holds the helmet, the one piece worn
            // here; another slot would not give its 30. With the skill, 50 percent more makes 45.
            ASSERT_NE(SeedWhere([] { return Rand() % 100 < 20; }), 0u) << "the blow lands on slot 0";
            int32_t armour = 0;
            member->ComputeArmorAbsorption(armour);
            EXPECT_EQ(armour, learnt ? 45 : 30) << member->Backreference;
        }
    }
}

TEST_F(CombatSkillsTest, RushAnswersAMonsterBlowWithASpiritualHit)
{
    struct Case {
        int32_t member;
        int32_t rush;
        int32_t mimic; // -1 not learnt
        bool answered;
        int32_t level;
    };
    // The hero at Rush 20 reads the second row, a chance of 100, and at 40 the third, a chance of
    // 0. With chances of just 0 and 100, the draws after the hit roll cannot change the outcome.
    const Case cases[] = {
        {kCombatHero, 20, -1, true, 20},
        {kCombatHero, 40, -1, false, 0}, // row 2: a chance of 0
        {kCombatFriend, 60, -1, false, 0},
        // 60 x 50 / 100 = 30, row 60 x 50 / 2000 = 1.
        {kCombatFriend, 60, 40, true, 30},
    };
    for (const Case& c : cases) {
        CSkillSet set;
        AddEverySkill(set);
        g_SkillSet = &set;
        LearnSkillAt(*set.GetSkill(kSkillRush), c.rush);
        if (c.mimic >= 0)
            LearnSkillAt(*set.GetSkill(kSkillSummonmimic), c.mimic);
        auto member = c.member == kCombatHero ? Hero() : Friend();
        auto monster = Monster();
        s_combatProcs.clear();
        ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.05f; }), 0u);
        ASSERT_EQ(monster->MeleeHitCharacter(*member, 50), 1);
        // The answer does not soften the blow: the member still loses the full 50.
        ASSERT_EQ(member->Hp, member->MaxHitpoints - 50);
        if (!c.answered) {
            EXPECT_TRUE(s_combatProcs.empty()) << c.member << " " << c.rush;
            continue;
        }
        // 50 x 30 / 100 + 1.
        EXPECT_EQ(s_combatProcs, (std::vector<std::vector<int32_t>>{{c.member, kCombatMonster, 65, c.level, 16}}));
    }
    g_SkillSet = &m_set;
}

TEST_F(CombatSkillsTest, PoisonousBodyUsesOneChargeABlowAndNoneForAShot)
{
    auto* body = dynamic_cast<CPoisonousBodySkill*>(m_set.GetSkill(kSkillPoisonousbody));
    ASSERT_NE(body, nullptr);
    LearnSkillAt(*body, 0);
    // Charge count and strength are set by hand. The proc's level comes from this strength of 9,
    // not from the skill level of 0.
    body->charges = 1;
    body->strength = 9;
    auto hero = Hero();
    auto monster = Monster();
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.05f; }), 0u);
    ASSERT_EQ(monster->RangedHitCharacter(*hero, 10), 1);
    EXPECT_TRUE(s_combatProcs.empty());
    EXPECT_EQ(body->charges, 1);
    // Two blows on one charge: the first raises the proc and uses it up, the second raises nothing
    // and leaves the count at 0 instead of below it.
    for (int blow = 0; blow < 2; ++blow) {
        ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.05f; }), 0u);
        ASSERT_EQ(monster->MeleeHitCharacter(*hero, 10), 1);
    }
    EXPECT_EQ(s_combatProcs, (std::vector<std::vector<int32_t>>{{kCombatHero, kCombatMonster, 43, 9, 0}}));
    EXPECT_EQ(body->charges, 0);
}

TEST_F(CombatSkillsTest, BlockArrowsCutsAShotAndShowsTheBlock)
{
    // Gives any agent a known point, so the hero, agent 5, stands at 500, 40, 0.
    g_CombatSkillHooks.agentPoint = [](int32_t agent, int32_t* x, int32_t* y, int32_t* z) {
        *x = agent * 100;
        *y = 40;
        *z = 0;
        return true;
    };
    auto hero = Hero();
    auto monster = Monster();
    // The hit, then the block's draw.
    const uint32_t seed = SeedWhere([] { return HitRollValue() < 0.05f && Rand() % 50 >= 10; });
    ASSERT_NE(seed, 0u);
    SeedRand(seed);
    Rand();
    // Replays the draws of the shot: the first belongs to the hit roll, the second is the
    // percentage taken off, from 0 to 49. The seed was chosen to make it at least 10, so at least
    // 5 of the 50 points must go.
    const int32_t cut = Rand() % 50;
    // Without the skill the whole shot lands.
    SeedRand(seed);
    ASSERT_EQ(monster->RangedHitCharacter(*hero, 50), 1);
    EXPECT_EQ(hero->MaxHitpoints - hero->Hp, 50);
    EXPECT_TRUE(LiveAnimEffects().empty());
    Learn(kSkillBlockArrows, 0);
    // A second, undamaged hero, so that the loss from the first shot is not counted again.
    auto blocker = Hero();
    SeedRand(seed);
    ASSERT_EQ(monster->RangedHitCharacter(*blocker, 50), 1);
    // A cut of 20, for example, takes 10 points off and leaves a loss of 40.
    EXPECT_EQ(blocker->MaxHitpoints - blocker->Hp, 50 - 50 * cut / 100);
    ASSERT_EQ(LiveAnimEffects().size(), 1u);
    // It follows the member, drawn on it.
    const auto* effect = dynamic_cast<const CNpcAnimEffect*>(LiveAnimEffects()[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_animation, 176);
    EXPECT_EQ(effect->m_agent, kCombatHero);
    // The offsets are measured from the agent, so 0 means right on it, although its point is not
    // 0.
    EXPECT_EQ(effect->m_offsetX, 0);
    EXPECT_EQ(effect->m_offsetY, 0);
}

TEST_F(CombatSkillsTest, TheLargestBlowKeepsItsShareInRushAndBlock)
{
    Learn(kSkillRush, 20);
    auto hero = Hero();
    auto monster = Monster();
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.05f; }), 0u);
    ASSERT_EQ(monster->MeleeHitCharacter(*hero, INT32_MAX), 1);
    // 2147483647 x 30 / 100 + 1.
    ASSERT_EQ(s_combatProcs.size(), 1u);
    // 2147483647 x 30 is 64424509410, beyond 32 bits, so the product needs a wider type. Divided
    // by 100 it gives 644245094, and the 1 on top makes the expected value.
    EXPECT_EQ(s_combatProcs[0][4], 644245095);

    Learn(kSkillBlockArrows, 0);
    auto blocker = Hero();
    const uint32_t seed = SeedWhere([] { return HitRollValue() < 0.05f && Rand() % 50 >= 10; });
    ASSERT_NE(seed, 0u);
    SeedRand(seed);
    Rand();
    // Held in 64 bits because INT32_MAX is multiplied by it below, which would overflow an int.
    const int64_t cut = Rand() % 50;
    SeedRand(seed);
    ASSERT_EQ(monster->RangedHitCharacter(*blocker, INT32_MAX), 1);
    // Hit points fall far below zero here, so the difference is also taken in 64 bits.
    EXPECT_EQ(int64_t(blocker->MaxHitpoints) - blocker->Hp, INT32_MAX - INT32_MAX * cut / 100);
}

TEST_F(CombatSkillsTest, AMissingTableReadsAsZerosAndNeverDivides)
{
    EXPECT_EQ(CombatTableValue("NoSuchCombatTable", 0), 0);
    // The list has five values, rows 0 to 4; row 7 gives 0 instead of reading beyond them.
    EXPECT_EQ(CombatTableValue("SwordDamageModifier", 7), 0) << "past the end";
    // A random value is a draw modulo the table's entry. A missing table has the entry 0, which
    // must give 0 without the division being attempted.
    EXPECT_EQ(CombatRandomValue("NoSuchCombatTable", 2), 0);
    EXPECT_EQ(CombatTableValue("ShieldBashDamage", 4), 11);
}

} // namespace
