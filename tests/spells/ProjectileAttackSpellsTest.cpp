// The attack spells that throw and chain: the dragon's breath's bolts from
// creature to creature and its cap of ten, the discs thrown after their
// flourish, sparks and spears, the prayer's boomerang of weapon damage and
// its end once the boomerang is done, and the sidekick's timing.
#include "SpellRulesFixture.h"

#include "agents/AlignmentManager.h"
#include "agents/FightSeams.h"
#include "agents/Visualizer.h"
#include "core/RandomTable.h"
#include "objects/ItemStatistic.h"
#include "spells/ArrowHits.h"
#include "spells/ProjectileAttackSpells.h"
#include "spells/ProjectileLaunch.h"
#include "spells/ProjectileManager.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// Phases of the types under test (cast, connect, execute, after).
constexpr const char* kAttackTimings = "1 0 100 2 1 5 1\n"    // Lightning, the chain's links
                                       "29 0 100 2 0 30 0\n"  // Discs of death
                                       "68 0 100 1 0 1 0\n"   // Warrior's prayer
                                       "70 0 100 2 0 20 0\n"  // Warrior's sidekick
                                       "81 0 100 3 0 3 0\n";  // Dragon's breath

// First value of ChainLightningDamage. The random part is all zeros, so each struck creature loses
// exactly this much: 100 goes to 93.
constexpr int32_t kChainLinkDamage = 7;
// First value of DiscsDamage; the thrown discs are expected to carry it unchanged.
constexpr int32_t kDiscsDamageValue = 12;

// Sets up two hostile alignments, a known timing table and known damage lists, so that the tests
// can count pulses and hit points exactly. The projectile list, the recorded shots and the manager
// pointers are shared by the whole program, so they are reset on the way in and again on the way
// out.
class AttackSpellTest : public SpellRulesFixture {
protected:
    AttackSpellTest()
    {
        // The timing table compiled from the text of the base fixture goes.
        std::filesystem::remove("dat/magic.cmp");
        WriteTextFile("dat/magic.dat", kAttackTimings);
        // Has to follow the new magic.dat: tables already loaded from the base fixture's text
        // would otherwise stay in use and every pulse count below would be off.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The writer lives in its own block and is closed before Load opens the same file, so
            // the lists are complete on disk by then.
            CPropertyListWriter writer("props.dat");
            writer.List("DiscsDamage", {kDiscsDamageValue, 13, 14, 15, 16});
            writer.List("SparksDamage", {20, 21, 22, 23, 24});
            // A wide random range on purpose: if each spark rolled for itself, the damages of one
            // cast would almost surely differ, and the test for one damage per cast would notice.
            writer.List("SparksRandomDamage", {1000, 1000, 1000, 1000, 1000});
            writer.List("ChainLightningDamage", {kChainLinkDamage, 8, 9, 10, 11});
            writer.List("ChainLightningRandomDamage", {0, 0, 0, 0, 0});
            // Far from the chain's 7, so a link that struck with plain lightning damage would show
            // at once in the hit points.
            writer.List("LightningDamage", {50, 50, 50, 50, 50});
            writer.List("LightningRandomDamage", {0, 0, 0, 0, 0});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        // Set to null first because the assignment to m_visuals destroys the manager held until
        // then; the global must not point at it meanwhile.
        g_MagicVisualManager = nullptr;
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        m_previousAlignments = g_AlignmentManager;
        g_AlignmentManager = &m_alignments;
        m_heroes = m_alignments.NewAlignment("Heroes")->Id;
        m_monsters = m_alignments.NewAlignment("Monsters")->Id;
        // A relation has a direction, so the two sides are set against each other with one call
        // each.
        m_alignments.SetRelation(m_alignments.FindAlignmentById(m_heroes), m_alignments.FindAlignmentById(m_monsters),
                                 0);
        m_alignments.SetRelation(m_alignments.FindAlignmentById(m_monsters), m_alignments.FindAlignmentById(m_heroes),
                                 0);
        Projectiles().Clear();
        ClearLaunchedShots();
    }
    ~AttackSpellTest() override
    {
        // Spells still running are released first, while the alignments and the projectile list
        // they may refer to are still in place.
        m_engine.ReleaseAll();
        Projectiles().Clear();
        ClearLaunchedShots();
        // m_alignments dies with this object, so the global must stop pointing at it here.
        g_AlignmentManager = m_previousAlignments;
    }

    // A promoted agent of the alignment at a map point.
    CNpc& Place(int32_t alignment, int32_t x, int32_t y, bool party = false)
    {
        // The hit point checks in the tests count down from the 100 given here.
        CNpc& npc = AddNpc(100, 100, party);
        npc.m_alignment = alignment;
        npc.X = x;
        npc.Y = y;
        return npc;
    }
    // The active lightning links in pool order: (source, target).
    std::set<std::pair<int32_t, int32_t>> Links() const
    {
        // The set sorts by source, then target, and merges equal pairs. Links that first show in
        // the same update would therefore come out in the order of their ids, not of their
        // casting.
        std::set<std::pair<int32_t, int32_t>> links;
        for (int32_t i = 0; i < kSpellPoolSize; ++i) {
            const CSpellInstance& spell = m_engine.Instance(i);
            // Type 1 is the lightning row of the timing table above. A spell without a target is
            // kept as -1 instead of being dropped, so a stray cast still shows up in the
            // comparison.
            if (spell.active && spell.Type() == 1)
                links.insert({spell.source.id, spell.targets.empty() ? -1 : spell.targets[0].id});
        }
        return links;
    }
    // The projectiles in the list.
    std::vector<const CProjectile*> Shots() const
    {
        // A slot can be empty, so null entries are skipped. The pointers are only borrowed from
        // the list and are of no use once it is cleared.
        std::vector<const CProjectile*> shots;
        for (int32_t slot = 0; slot < Projectiles().Count(); ++slot)
            if (const CProjectile* p = Projectiles().At(slot))
                shots.push_back(p);
        return shots;
    }

    CAlignmentManager m_alignments;
    CAlignmentManager* m_previousAlignments = nullptr;
    int32_t m_heroes = -1;
    int32_t m_monsters = -1;
};

// ---- Dragon's breath

TEST_F(AttackSpellTest, TheBreathBoltsAtTheNinthTwelfthAndFifteenthUpdateFromCreatureToCreature)
{
    // Follows one breath from cast to release and notes the update in which each link first
    // appears. The creature at 612 must be taken and the one at 643 left out, which pins the range
    // between the two.
    CNpc& dragon = Place(m_heroes, 1000, 1000);
    CNpc& first = Place(m_monsters, 1100, 1000);
    // Neither a friend, nor a creature out of range, nor a dead one.
    Place(m_heroes, 1050, 1000);
    // Octagonal distance 620 + 19 + 4 = 643.
    Place(m_monsters, 1000 + 620, 1000);
    // Closer to the dragon than any living enemy, so nothing but its dead flag can keep it out of
    // the chain.
    CNpc& dead = Place(m_monsters, 1000, 1050);
    dead.StateFlags |= SF_Dead;
    CNpc& second = Place(m_monsters, 1200, 1100);
    // 590 + 18 + 4 = 612.
    CNpc& third = Place(m_monsters, 1000 + 590, 1000);
    // Set by hand before the cast so that the loop can watch IsBusy() turn false.
    dragon.m_magic->state |= 1;
    CSpellInstance* breath = CastOn(kChainLightningType, dragon, first);
    ASSERT_NE(breath, nullptr);

    std::vector<int32_t> boltUpdates;
    std::vector<std::pair<int32_t, int32_t>> bolts;
    // A link stays active for several updates. Only its first sight is recorded, so the update
    // numbers below are starting times.
    std::set<std::pair<int32_t, int32_t>> seen;
    int32_t updates = 0;
    int32_t finishedAt = 0;
    // The limit of 60 turns a breath that never ends into a failed check instead of an endless
    // test.
    while (breath->active && updates < 60) {
        Pulses(1);
        ++updates;
        if (!finishedAt && !dragon.m_magic->IsBusy())
            finishedAt = updates;
        for (const auto& link : Links())
            if (seen.insert(link).second) {
                boltUpdates.push_back(updates);
                bolts.push_back(link);
            }
        if (updates == 1) {
            // The whole chain is chosen in the first update, well before any bolt. The targets are
            // stored as agent indices four bytes apart.
            EXPECT_EQ(breath->At(kChainCountByte), 3);
            EXPECT_EQ(breath->At(kChainTargetsByte), first.Index);
            EXPECT_EQ(breath->At(kChainTargetsByte + 4), second.Index);
            EXPECT_EQ(breath->At(kChainTargetsByte + 8), third.Index);
        }
        // The spell is marked done here but keeps its place in the pool until the next update,
        // which is why the loop counts 33.
        if (updates == 32) {
            EXPECT_EQ(breath->done, 1) << "End at the 32nd update";
        }
    }
    EXPECT_EQ(boltUpdates, (std::vector<int32_t>{9, 12, 15}));
    // Each bolt starts from the creature the last one was aimed at; only the first one starts from
    // the dragon.
    const std::vector<std::pair<int32_t, int32_t>> chain = {
        {dragon.Index, first.Index}, {first.Index, second.Index}, {second.Index, third.Index}};
    EXPECT_EQ(bolts, chain);
    EXPECT_EQ(updates, 33) << "32 updates of life, released at the next";
    EXPECT_EQ(finishedAt, 8) << "the cast is over when the delay runs out";
    // Every link strikes its creature with the chain's damage.
    m_engine.ReleaseAll();
    EXPECT_EQ(first.m_statistics->Hp, 100 - kChainLinkDamage);
    EXPECT_EQ(second.m_statistics->Hp, 100 - kChainLinkDamage);
    EXPECT_EQ(third.m_statistics->Hp, 100 - kChainLinkDamage);
    // The caster is the source of the first link and must not be struck by its own chain.
    EXPECT_EQ(dragon.m_statistics->Hp, 100);
}

TEST_F(AttackSpellTest, TheBreathTakesTenCreaturesAndIgnoresTheEleventh)
{
    // The eleven enemies stand 10 to 110 units away, all well in range, so only the cap can leave
    // the last one out.
    CNpc& dragon = Place(m_heroes, 1000, 1000);
    std::vector<int32_t> creatures;
    for (int32_t i = 0; i < 11; ++i)
        creatures.push_back(Place(m_monsters, 1010 + 10 * i, 1000).Index);
    CSpellInstance* breath = CastOn(kChainLightningType, dragon, *AgentAt(creatures[0]));
    ASSERT_NE(breath, nullptr);
    Pulses(1);
    EXPECT_EQ(breath->At(kChainCountByte), kChainMaxTargets);
    for (int32_t i = 0; i < kChainMaxTargets; ++i)
        EXPECT_EQ(breath->At(kChainTargetsByte + 4 * i), creatures[size_t(i)]);
    // One pulse has run and the delay still holds, so no bolt has been counted yet.
    EXPECT_EQ(breath->At(kChainNextByte), 0);
    // The life is 8 pulses for each creature plus 8: 88 for ten, and one more to be released. That
    // makes 89, of which one was run above. The three creatures of the test before give 32 and 33
    // by the same sum.
    EXPECT_EQ(RunOut(*breath), 8 * 10 + 8) << "8 pulses a creature and 8 more, the first already run";
    EXPECT_EQ(AgentAt(creatures[10])->m_statistics->Hp, 100);
    EXPECT_EQ(AgentAt(creatures[9])->m_statistics->Hp, 100 - kChainLinkDamage);
}

TEST_F(AttackSpellTest, ABreathWithoutCreaturesInRangeLivesEightPulsesAndCastsNothing)
{
    CNpc& dragon = Place(m_heroes, 1000, 1000);
    // The creature the breath is cast at lies 2000 units away. Being the chosen target doesn't
    // excuse it from the range.
    CNpc& far = Place(m_monsters, 3000, 1000);
    CSpellInstance* breath = CastOn(kChainLightningType, dragon, far);
    ASSERT_NE(breath, nullptr);
    // With no creatures only the fixed 8 pulses remain, and the release comes in the ninth.
    EXPECT_EQ(RunOut(*breath), 9);
    EXPECT_EQ(m_engine.ActiveCount(), 0) << "no lightning was cast";
    EXPECT_EQ(far.m_statistics->Hp, 100);
}

// A creature gone before its bolt: the link from it or to it is skipped,
// the chain keeps its time.
TEST_F(AttackSpellTest, ALinkWhoseCreatureIsGoneIsSkipped)
{
    CNpc& dragon = Place(m_heroes, 1000, 1000);
    CNpc& first = Place(m_monsters, 1100, 1000);
    // Only the index is kept, because the agent is removed below and a reference to it would
    // dangle.
    const int32_t gone = Place(m_monsters, 1200, 1000).Index;
    CNpc& third = Place(m_monsters, 1300, 1000);
    CSpellInstance* breath = CastOn(kChainLightningType, dragon, first);
    ASSERT_NE(breath, nullptr);
    Pulses(1);
    // Removed after the first pulse, when the chain is already chosen, so the breath still holds
    // the index of an agent that no longer exists.
    m_agents.RemoveAgent(gone);
    std::set<std::pair<int32_t, int32_t>> seen;
    while (breath->active) {
        Pulses(1);
        for (const auto& link : Links())
            seen.insert(link);
    }
    // Both links that touch the missing creature drop out, the one to it and the one from it. The
    // chain doesn't join the first creature to the third, so the third keeps its 100 points.
    EXPECT_EQ(seen, (std::set<std::pair<int32_t, int32_t>>{{dragon.Index, first.Index}}));
    EXPECT_EQ(third.m_statistics->Hp, 100);
}

// ---- Discs, sparks and spear

TEST_F(AttackSpellTest, TheDiscsAreThrownAfterTheThreeLinesAtEveryTarget)
{
    CNpc& mage = Place(m_heroes, 1000, 1000);
    CNpc& orc = Place(m_monsters, 1200, 1000);
    mage.m_magic->state |= 1;
    CSpellInstance* discs = CastOn(kDiscsType, mage, orc);
    ASSERT_NE(discs, nullptr);
    int32_t thrownAt = 0;
    int32_t updates = 0;
    while (discs->active && updates < 60) {
        Pulses(1);
        ++updates;
        if (!thrownAt && !Shots().empty())
            thrownAt = updates;
    }
    // Three lines of four effects from delay 8: the throw 12 pulses on.
    EXPECT_EQ(thrownAt, 12);
    EXPECT_FALSE(mage.m_magic->IsBusy());
    // The row for type 29 gives 2 for the cast and 30 for the execution, 32 in all; the release
    // follows in the 33rd.
    EXPECT_EQ(updates, 33) << "the timing table's 32 pulses";
    ASSERT_FALSE(Shots().empty());
    for (const CProjectile* shot : Shots()) {
        EXPECT_EQ(shot->launcherKind, kLauncherSpiralDisc);
        EXPECT_EQ(shot->damage, kDiscsDamageValue);
        // forcedResult carries the index of the agent the disc is meant for, so it shows the aim
        // without flying the disc.
        EXPECT_EQ(shot->forcedResult, orc.Index);
        EXPECT_EQ(shot->shooter, mage.Index);
    }
}

// Runs both spells through one course with three targets: the agent of the cast, a second agent
// and a bare point. Each must be shot at, in the same update and with the same damage.
TEST_F(AttackSpellTest, SparksAndSpearsShootInTheEighthUpdateAndLastNine)
{
    struct Case {
        int32_t type;
        int32_t kind;
        int32_t damageKind;
        bool fixedDamage;
    } cases[] = {
        {kSparksType, kLauncherHoming, 3, false},
        {kSpearType, kLauncherSpear, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Shots left from the spark round would make the spear seem to shoot in its first update.
        Projectiles().Clear();
        CNpc& mage = Place(m_heroes, 1000, 1000);
        CNpc& orc = Place(m_monsters, 1200, 1000);
        CNpc& troll = Place(m_monsters, 1200, 1200);
        mage.m_magic->state |= 1;
        CSpellInstance* spell = CastOn(c.type, mage, orc);
        ASSERT_NE(spell, nullptr);
        // A second agent target and a point.
        spell->targets.push_back(spell->targets[0]);
        // The copied target keeps its kind and code as an agent target; only the agent is
        // exchanged.
        spell->targets.back().id = troll.Index;
        CSpellTarget point;
        point.kind = kTargetKindPosition;
        point.code = kTargetCodePosition;
        point.x = 1500;
        point.z = 900;
        spell->targets.push_back(point);
        int32_t updates = 0, shotAt = 0;
        while (spell->active && updates < 40) {
            Pulses(1);
            ++updates;
            if (!shotAt && !Shots().empty())
                shotAt = updates;
            // The seventh is the last update in which the caster is held. The shot and the release
            // of the caster both fall in the eighth.
            if (updates == 7) {
                EXPECT_TRUE(mage.m_magic->IsBusy());
            }
        }
        EXPECT_EQ(shotAt, 8);
        EXPECT_EQ(updates, 10) << "nine pulses, released at the tenth";
        EXPECT_FALSE(mage.m_magic->IsBusy());
        // Sets, because the number of shots doesn't matter here: what counts is that each target
        // was aimed at and that only one damage value occurs.
        std::set<int32_t> aimed, damages;
        for (const CProjectile* shot : Shots()) {
            EXPECT_EQ(shot->launcherKind, c.kind);
            EXPECT_EQ(shot->damageKind, c.damageKind);
            aimed.insert(shot->forcedResult);
            damages.insert(shot->damage);
        }
        // The -1 belongs to the point target, which has no agent to name.
        EXPECT_EQ(aimed, (std::set<int32_t>{orc.Index, troll.Index, -1}));
        ASSERT_EQ(damages.size(), 1u) << "one damage for every target of the cast";
        // The spear does a flat 10, which stands in none of the damage lists. The sparks start
        // from the 20 of their list and add the roll, so only the lower bound is certain.
        if (c.fixedDamage)
            EXPECT_EQ(*damages.begin(), 10);
        else
            EXPECT_GE(*damages.begin(), 20);
        m_engine.ReleaseAll();
    }
}

// ---- Warrior's prayer

TEST_F(AttackSpellTest, ThePrayersBoomerangCarriesTheWeaponDiceOrTheOffense)
{
    // Not a party member, so its Offense alone is the damage and no dice are rolled.
    CNpc& monster = Place(m_monsters, 1000, 1000);
    monster.m_statistics->Offense = 17;
    EXPECT_EQ(PrayerWeaponDamage(monster), 17);

    struct Case {
        const char* name;
        bool weapon;
        int32_t count, sides, bonus;
    } cases[] = {
        {"no weapon", false, 0, 0, 0},
        {"no sides", true, 3, 0, 4},
        {"no rolls", true, 0, 6, 5},
        {"negative count", true, -2, 6, 5},
        {"two dice", true, 2, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNpc& member = Place(m_heroes, 1000, 1000, true);
        auto character = std::make_unique<CCharacterStatistics>();
        // A value that must never show up: a party member's damage comes from the weapon alone and
        // is 0 without one, whatever the Offense says.
        character->Offense = 99;
        CItemStatistic weapon;
        weapon.numDice = c.count;
        weapon.diceType = c.sides;
        weapon.diceAdd = c.bonus;
        if (c.weapon)
            character->Equipment[kStatisticsWeaponSlot] = &weapon;
        member.m_statistics = std::move(character);
        int32_t expected = c.weapon ? c.bonus : 0;
        // The same seed is set before the expected sum and again before the call, so both draw the
        // same rolls. This holds only while PrayerWeaponDamage draws one number a die and nothing
        // else.
        SeedRand(5);
        // Without sides there is nothing to roll, and the remainder by zero must not be reached: 3
        // dice of 0 sides plus 4 give 4. A count of -2 runs the loop not at all and leaves the
        // bonus of 5.
        if (c.weapon && c.sides)
            for (int32_t i = 0; i < c.count; ++i)
                expected += Rand() % c.sides + 1;
        SeedRand(5);
        EXPECT_EQ(PrayerWeaponDamage(member), expected);
        // Drops the statistics while the weapon they point at still exists; it is a local of this
        // pass.
        member.m_statistics.reset();
    }
}

TEST_F(AttackSpellTest, ThePrayersWeaponDiceAtTheirLimitsRollABoundedNumberAndHoldTheSum)
{
    // One-sided dice roll 1 each.
    struct Case {
        // With every die worth 1, the sum shows how many were rolled: a count of INT32_MAX stops
        // at 1000. Two dice on a bonus of INT32_MAX stay at INT32_MAX instead of wrapping to a
        // negative number, and one die on INT32_MIN still adds its 1.
        int32_t count, bonus, expected;
    } cases[] = {
        {INT32_MAX, 0, 1000},
        {2, INT32_MAX, INT32_MAX},
        {1, INT32_MIN, INT32_MIN + 1},
        {INT32_MAX, INT32_MAX - 10, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CNpc& member = Place(m_heroes, 1000, 1000, true);
        auto character = std::make_unique<CCharacterStatistics>();
        CItemStatistic weapon;
        weapon.numDice = c.count;
        weapon.diceType = 1;
        weapon.diceAdd = c.bonus;
        character->Equipment[kStatisticsWeaponSlot] = &weapon;
        member.m_statistics = std::move(character);
        EXPECT_EQ(PrayerWeaponDamage(member), c.expected);
        member.m_statistics.reset();
    }
}

TEST_F(AttackSpellTest, ThePrayerShootsInTheEleventhUpdateAndEndsWhenTheBoomerangIsCaught)
{
    CNpc& warrior = Place(m_heroes, 1000, 1000, true);
    warrior.m_visualizer = std::make_unique<CVisualizer>();
    auto character = std::make_unique<CCharacterStatistics>();
    character->Offense = 99;
    warrior.m_statistics = std::move(character);
    CNpc& orc = Place(m_monsters, 1200, 1000);
    warrior.m_magic->state |= 1;
    CSpellInstance* prayer = CastOn(kPrayerType, warrior, orc);
    ASSERT_NE(prayer, nullptr);
    // The table's row for type 68 adds up to 2 pulses. The prayer replaces that with a long life,
    // since it has to wait for the boomerang.
    EXPECT_EQ(prayer->totalFrames, 1000);
    Pulses(10);
    EXPECT_TRUE(LaunchedShots().empty());
    // The boomerang in flight, as the launcher makes it.
    auto* boomerang = new CProjectile;
    boomerang->shooter = warrior.Index;
    // The returning kind is used here and the outgoing kind in the next test; the prayer waits for
    // either.
    boomerang->launcherKind = kLauncherBoomerangBack;
    boomerang->life = 50;
    Projectiles().Add(boomerang);
    Pulses(1);
    ASSERT_EQ(LaunchedShots().size(), 1u);
    EXPECT_EQ(LaunchedShots().back().launcherKind, kLauncherBoomerang);
    EXPECT_EQ(LaunchedShots().back().target, orc.Index);
    EXPECT_EQ(LaunchedShots().back().damage, 0) << "a party member without a weapon";
    Pulses(5);
    EXPECT_TRUE(prayer->active) << "the boomerang is still out";
    EXPECT_TRUE(warrior.m_magic->IsBusy());
    // Back in the thrower's hand.
    boomerang->life = 0;
    // The catch doesn't end the prayer itself. It leaves a 1 in the spell's data at byte 64, and
    // the next pulse reads it, marks the spell done and frees the caster; the pulse after that
    // releases it.
    BoomerangCatch(*boomerang);
    EXPECT_EQ(prayer->At(64), 1);
    Pulses(1);
    EXPECT_EQ(prayer->done, 1);
    EXPECT_FALSE(warrior.m_magic->IsBusy());
    Pulses(1);
    EXPECT_FALSE(prayer->active);
}

// A boomerang never thrown (no target agent) or lost on its way without a
// catch ends the prayer all the same.
TEST_F(AttackSpellTest, APrayerWhoseBoomerangIsGoneEnds)
{
    // Two ways to be without a boomerang: the target disappears before the throw, or the
    // projectile's life runs out in flight.
    for (const bool thrown : {false, true}) {
        SCOPED_TRACE(thrown ? "lost" : "never thrown");
        CNpc& warrior = Place(m_heroes, 1000, 1000);
        warrior.m_visualizer = std::make_unique<CVisualizer>();
        warrior.m_statistics->Offense = 8;
        CNpc& orc = Place(m_monsters, 1200, 1000);
        CProjectile* boomerang = nullptr;
        if (thrown) {
            boomerang = new CProjectile;
            boomerang->shooter = warrior.Index;
            boomerang->launcherKind = kLauncherBoomerang;
            boomerang->life = 3;
            Projectiles().Add(boomerang);
        }
        CSpellInstance* prayer = CastOn(kPrayerType, warrior, orc);
        ASSERT_NE(prayer, nullptr);
        // Removed after the cast but before the eleventh pulse, so the prayer has been accepted
        // and then finds no agent to throw at.
        if (!thrown)
            m_agents.RemoveAgent(orc.Index);
        Pulses(11);
        // The eleventh pulse already ends a prayer with nothing in the air; with a boomerang still
        // out it goes on.
        EXPECT_EQ(prayer->done, thrown ? 0 : 1);
        if (thrown) {
            // Life ends without BoomerangCatch, so the mark at byte 64 is never set and the prayer
            // must notice the loss from the list alone.
            boomerang->life = 0;
            Pulses(1);
            EXPECT_EQ(prayer->done, 1);
        }
        Pulses(1);
        EXPECT_FALSE(prayer->active);
        // Both lists are emptied so that the second round doesn't meet anything of the first.
        Projectiles().Clear();
        ClearLaunchedShots();
    }
}

// ---- Warrior's sidekick

TEST_F(AttackSpellTest, TheSidekickFreesTheCasterInItsEighthUpdateAndLastsNine)
{
    // Run with and without a visualizer on the caster, as the timing must not depend on one being
    // there.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "with a visualizer" : "without");
        CNpc& warrior = Place(m_heroes, 1000, 1000);
        if (shown)
            warrior.m_visualizer = std::make_unique<CVisualizer>();
        CNpc& orc = Place(m_monsters, 1200, 1000);
        warrior.m_magic->state |= 1;
        CSpellInstance* sidekick = CastOn(kSidekickType, warrior, orc);
        ASSERT_NE(sidekick, nullptr);
        // The same byte that marks the catch for the prayer holds the total length here: the spell
        // data is laid out by each type for itself.
        EXPECT_EQ(sidekick->At(64), sidekick->totalFrames);
        Pulses(7);
        EXPECT_TRUE(warrior.m_magic->IsBusy());
        Pulses(1);
        EXPECT_FALSE(warrior.m_magic->IsBusy());
        // Done in the ninth pulse, although the row for type 70 adds up to 22. The sidekick's
        // length doesn't follow the timing table.
        Pulses(1);
        EXPECT_EQ(sidekick->done, 1);
        Pulses(1);
        EXPECT_FALSE(sidekick->active);
    }
}

} // namespace
