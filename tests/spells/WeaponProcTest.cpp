// The magic of blows: the requests `CastOnHitProcs` builds and its rolls,
// the elemental and poison damage, the poisoned ticks, the stun, the
// backstab's chance, the death strikes, and the poisoned and stun states
// through a save.
#include "SpellFixture.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "spells/OnHitProcs.h"
#include "spells/SpellTables.h"
#include "spells/WeaponProcSpells.h"
#include "support/RandScript.h"
#include "support/SkillSetSupport.h"
#include "world/PropertyLists.h"

#include <algorithm>
#include <vector>

namespace {

// Source and target are both agents. This is the default of `CastOn`, and also what the poison
// cast by type 27 is expected to carry in word 4.
constexpr int32_t kProcAgentFlags = kSpellSourceAgent | kSpellTargetAgent;
// The amplitudes given to the shake hook, in order; a 0 at the end means that the shaking has
// stopped. It stands outside the fixture because the hook's lambda captures nothing.
std::vector<int32_t> s_procShakes;

// Runs the engine on small property tables written for the tests, with monsters made by hand. A
// test either goes through `CastOnHitProcs`, which rolls the chance first, or through `CastOn`,
// which skips that roll and gives the engine the request directly. `Pulse` then moves spells and
// visuals on by one update.
class WeaponProcTest : public SpellEngineFixture {
protected:
    void SetUp() override
    {
        WriteTextFile("dat/magic.dat", "42 0 100 2 0 3 0\n");
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        // Each list has five rows. The tests count on the rows that differ: fire has a chance of 0
        // in the first and 100 in the fifth, and the backstab has 100 only in rows 2 and 4,
        // counted from 0.
        WriteTextFile("dat/props.dat", "skilllist FireDamageChance list 0,0,0,0,100\n"
                                       "skilllist LightningDamageChance list 100,100,100,100,100\n"
                                       "skilllist PoisonDamageChance list 0,0,0,0,0\n"
                                       "skilllist DeathblowChance list 100,100,100,100,100\n"
                                       "skilllist DeathblowSpiritualResistance list 30,30,30,30,30\n"
                                       "skilllist FireDamageDamage list 10,10,10,10,10\n"
                                       "skilllist FireDamageRandomDamage list 5,5,5,5,5\n"
                                       "skilllist PoisonDamageDamage list 12,12,12,12,12\n"
                                       "skilllist PoisonDamageRandomDamage list 0,0,0,0,0\n"
                                       "skilllist PoisonDamageSpeed list 4,4,4,4,4\n"
                                       "skilllist StunSpiritualResistance list 50,50,50,50,50\n"
                                       "skilllist StunChance list 100,100,100,100,100\n"
                                       "skilllist StunDuration list 30,30,30,30,30\n"
                                       "skilllist BackStabChanceTable list 0,0,100,0,100\n");
        // What an earlier test has read is dropped, so that the spells take their values from the
        // file just written.
        g_PropertyLists.Reset();
        ForgetSpellTables();
        g_AgentManager = &m_agents;
        g_ZandreEvents.Clear();
        s_procShakes.clear();
        g_WeaponProcHooks.shakeView = [](int32_t amplitude) { s_procShakes.push_back(amplitude); };
        // The backstab test points the global at a set of its own, so the old pointer is kept here
        // for `TearDown`.
        m_keptSet = g_SkillSet;
    }
    void TearDown() override
    {
        // Spells go first, while the visual manager and the agent manager they may refer to are
        // still in place; the globals are cleared after that.
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        g_SkillSet = m_keptSet;
        g_AgentManager = nullptr;
        g_ZandreEvents.Clear();
        ForgetSpellTables();
        g_PropertyLists.Reset();
    }

    // A monster NPC with `hp` hit points and no resistances.
    CNpc& AddMonster(int32_t hp = 100, int32_t spirit = 0)
    {
        auto owned = std::make_unique<CNpc>();
        CNpc& npc = *owned;
        auto statistics = std::make_unique<CMonsterStatistics>();
        statistics->BaseHp = statistics->BaseMaxHitpoints = hp;
        statistics->BaseLevel = 1;
        statistics->BaseResistanceToSpirit = spirit;
        // Called once the base values are set, since the current ones, such as the hit points the
        // tests read, are taken from them.
        statistics->Reset();
        npc.m_statistics = std::move(statistics);
        npc.ClassValues.SummonedBy = npc.ClassValues.TreasureType = npc.ClassValues.runtime392 = -1;
        // The agent's index is known only after it has been added, so the back reference of its
        // statistics is set below. The reference `npc` stays good because the move passes on the
        // pointer and not the object.
        m_agents.AddAgent(std::move(owned));
        npc.m_statistics->Backreference = npc.Index;
        return npc;
    }
    static int32_t Hp(const CAgent& agent) { return agent.m_statistics->Hp; }

    // `bytes` is the size of the request and `words` are pairs of byte offset and value: {60, 4}
    // puts 4 into word 15. The offsets must be multiples of 4, as the division drops the rest.
    CSpellInstance* CastOn(int32_t type, int32_t source, int32_t target, int32_t level, int32_t bytes,
                           std::initializer_list<std::pair<int32_t, int32_t>> words = {},
                           int32_t flags = kProcAgentFlags)
    {
        CSpellRequest request = FixtureRequest(type, source, target, flags, level, bytes);
        for (auto [byte, value] : words)
            request.words[byte / 4] = value;
        return m_engine.CastSpell(request);
    }
    // The engine runs before the visuals, so a visual started by a spell gets its first update in
    // the same pulse.
    void Pulse()
    {
        m_engine.Update();
        m_visuals->Update();
    }

    CAgentManager m_agents;
    CSkillSet* m_keptSet = nullptr;
    CHookSnapshot m_hooks;
};

// Each row gives a type and a level, the result expected from the call, and the request it should
// have cast. `result` is the return value; a size of 0 means that no instance may be left in the
// pool.
TEST_F(WeaponProcTest, OnHitProcsBuildTheirRequestsAfterTheirRolls)
{
    CNpc& attacker = AddMonster();
    CNpc& victim = AddMonster();
    struct Case {
        int32_t type;
        int32_t level;
        int32_t result;
        int32_t size; // 0 nothing cast
        int32_t word15, word16, word17;
    };
    // The level picks the row in steps of 20: 19 / 20 = 0 finds a chance of 0, and 99 / 20 = 4
    // finds 100. The poison has 0 in all its rows and so fails even at 99. Types 5 and 82 cast
    // nothing here and return 0.
    const Case cases[] = {
        {25, 19, 0, 0, 0, 0, 0},   // the first row of the chance: 0
        {25, 99, 1, 68, 0, 0, 0},  // the fifth: 100
        {26, 0, 1, 68, 0, 0, 0},   {27, 99, 0, 0, 0, 0, 0}, {28, 10, 1, 68, 0, 0, 0},
        {29, 33, 1, 72, 33, 0, 0}, {30, 10, 1, 68, 0, 0, 0}, {42, 10, 1, 68, 0, 0, 0},
        {59, 10, 1, 68, 1, 1, 0},  {65, 10, 1, 72, 0, 0, 16}, {71, 10, 1, 68, 0, 0, 0},
        {5, 10, 0, 0, 0, 0, 0},    {82, 10, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The pool is emptied first, so the new spell is the only one and is found in slot 0.
        m_engine.ReleaseAll();
        // The last argument, 16, is an amount; the table expects it in word 17 of type 65.
        EXPECT_EQ(CastOnHitProcs(attacker.Index, victim.Index, c.type, c.level, 16), c.result) << c.type;
        if (c.size == 0) {
            EXPECT_EQ(m_engine.ActiveCount(), 0) << c.type;
            continue;
        }
        ASSERT_EQ(m_engine.ActiveCount(), 1) << c.type;
        CSpellInstance& instance = m_engine.Instance(0);
        const CSpellRequest& request = instance.request;
        EXPECT_EQ(request.words[0], c.size) << c.type;
        EXPECT_EQ(request.words[1], c.type);
        EXPECT_EQ(request.words[2], attacker.Index);
        EXPECT_EQ(request.words[3], victim.Index);
        EXPECT_EQ(request.words[4], 10);
        EXPECT_EQ(request.words[5], c.level);
        EXPECT_EQ(instance.startDelay, 0) << "Begin at the next update";
        // Bytes 60 and 64 of the elemental types are their working state.
        if (c.type == 29 || c.type == 59) {
            // Type 29 carries its level, 33, in word 15, while type 59 starts with 1 in both
            // words.
            EXPECT_EQ(request.words[15], c.word15) << c.type;
            // The discs' own set-up keeps their life there.
            EXPECT_EQ(request.words[16], c.type == 29 ? instance.totalFrames : c.word16) << c.type;
        }
        if (c.type == 65) {
            EXPECT_EQ(request.words[17], c.word17) << "the amount";
        }
    }
    // The poisoned state: interval 8 and a tick of 1 to 3 from the draw, a
    // few ticks long.
    m_engine.ReleaseAll();
    // The generator is seeded twice with the same number: once to work out the draw here, and
    // again so that the cast makes the same draw. Rand() % 3 + 1 gives 1 to 3.
    SeedRand(11);
    const int32_t tick = Rand() % 3 + 1;
    SeedRand(11);
    EXPECT_EQ(CastOnHitProcs(attacker.Index, victim.Index, 43, 10, 0), 1);
    const CSpellRequest& poison = m_engine.Instance(0).request;
    EXPECT_EQ(poison.words[0], 76);
    // Word 15 is the life of the poison: its number of ticks times the interval between them.
    EXPECT_EQ(poison.words[15], kOnHitPoisonTicks * kOnHitPoisonInterval);
    EXPECT_EQ(poison.words[16], 0);
    EXPECT_EQ(poison.words[17], 8);
    EXPECT_EQ(poison.words[18], tick);
}

// With a table value of 30, a resistance of 30 stops the strike and 29 lets it through. The call
// returns 1 in all three cases, the missing agent 77 included, so only the number of active spells
// tells whether something was cast.
TEST_F(WeaponProcTest, ADeathblowIsStoppedByAMissingAgentAndBySpiritualResistance)
{
    CNpc& attacker = AddMonster();
    CNpc& stubborn = AddMonster(100, 30);
    CNpc& weak = AddMonster(100, 29);
    EXPECT_EQ(CastOnHitProcs(attacker.Index, 77, 71, 10, 0), 1);
    EXPECT_EQ(CastOnHitProcs(attacker.Index, stubborn.Index, 71, 10, 0), 1);
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    EXPECT_EQ(CastOnHitProcs(attacker.Index, weak.Index, 71, 10, 0), 1);
    EXPECT_EQ(m_engine.ActiveCount(), 1);
}

TEST_F(WeaponProcTest, FireDamageStrikesOnceAtTheFirstUpdateThroughTheEffectRule)
{
    CNpc& attacker = AddMonster();
    CNpc& victim = AddMonster();
    ASSERT_NE(CastOn(25, attacker.Index, victim.Index, 10, 68), nullptr);
    SeedRand(5);
    // The damage table gives 10 and the random table 5, so the strike is 10 plus a draw of 0 to 4.
    const int32_t expected = Rand() % 5 + 10;
    // Seeded again after the cast and right before the pulse, because the draw is made in the
    // spell's first update.
    SeedRand(5);
    Pulse();
    EXPECT_EQ(Hp(victim), 100 - expected);
    EXPECT_EQ(m_engine.Instance(0).done, 1) << "ended in the pass of its Begin";
    // The second pulse releases the spell, and the unchanged hit points show that it struck only
    // once.
    Pulse();
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    EXPECT_EQ(Hp(victim), 100 - expected);
    // Without a source NPC nothing strikes.
    ASSERT_NE(CastOn(25, -1, victim.Index, 10, 68, {}, kSpellSourceNone | kSpellTargetAgent), nullptr);
    Pulse();
    EXPECT_EQ(Hp(victim), 100 - expected);
}

TEST_F(WeaponProcTest, ElementalStrikesOfTheLargestTableWordsDealTheLargestDamage)
{
    // Fire damage (25) with its damage and random tables at the word's ends.
    struct Case {
        const char* damage;
        const char* random;
        int32_t hp;
    };
    // A random table of 0 must add nothing, without serving as a divisor. With both tables at
    // 2147483647 the sum would overflow, so the damage is held at that value. The hit points
    // become 100 - 2147483647 = -2147483547, which still fits.
    const Case cases[] = {
        {"2147483647", "0", 100 - INT32_MAX},
        {"2147483647", "2147483647", 100 - INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random);
        // Only the two damage tables are written: `CastOn` goes past the chance roll, so no chance
        // is needed. The file is in place before the old tables are dropped.
        WriteTextFile("dat/props.dat", std::string("list FireDamageDamage\nentry ") + c.damage +
                                           "\nlist FireDamageRandomDamage\nentry " + c.random + "\n");
        g_PropertyLists.Reset();
        ForgetSpellTables();
        CNpc& attacker = AddMonster();
        CNpc& victim = AddMonster();
        SeedRand(5);
        ASSERT_NE(CastOn(25, attacker.Index, victim.Index, 10, 68), nullptr);
        Pulse();
        EXPECT_EQ(Hp(victim), c.hp);
        m_engine.ReleaseAll();
    }
}

// The strength of 12 is dealt in ticks of 4, which makes three ticks. At a speed of 4 updates
// each, the poison lives 3 x 4 = 12 updates.
TEST_F(WeaponProcTest, PoisonDamageCastsThreeTicksOfFourForTwelve)
{
    CNpc& attacker = AddMonster();
    CNpc& victim = AddMonster();
    ASSERT_NE(CastOn(27, attacker.Index, victim.Index, 10, 68), nullptr);
    // Type 27 does no damage of its own here: its first update casts the poisoned state, type 43,
    // on the victim, and that spell is looked up by its target.
    Pulse();
    const int32_t poisoned = m_engine.FindSpellOnTarget(victim.Index, 43, 0);
    ASSERT_GE(poisoned, 0);
    CSpellInstance& poison = m_engine.Instance(poisoned);
    EXPECT_EQ(poison.request.words[0], 76);
    EXPECT_EQ(poison.request.words[4], kProcAgentFlags);
    EXPECT_EQ(poison.request.words[2], attacker.Index);
    EXPECT_EQ(poison.totalFrames, 12) << "3 ticks x speed 4";
    EXPECT_EQ(poison.request.words[17], 4);
    EXPECT_EQ(poison.request.words[18], 4);
    std::vector<int32_t> hp;
    for (int pulse = 0; pulse < 16; ++pulse) {
        // The hit points are noted before each pulse, so the first entry already shows the tick of
        // the pulse above. The values drop to 96, then to 92 at entry 4 and to 88 at entry 8, and
        // stay there: 12 points in all.
        hp.push_back(Hp(victim));
        Pulse();
    }
    // The first tick came in the pass that cast it; then one every 4.
    EXPECT_EQ(hp, (std::vector<int32_t>{96, 96, 96, 96, 92, 92, 92, 92, 88, 88, 88, 88, 88, 88, 88, 88}));
    EXPECT_EQ(m_engine.FindSpellOnTarget(victim.Index, 43, 0), -1) << "the poison ran out and was released";
}

// The life is the number of ticks times the speed, with at least one tick. A strength of 12 gives
// 3 x 4 = 12, and -7 gives one tick of 0 damage and a life of 4. The largest word gives 536870911
// ticks, which times 1000 is too much for 32 bits, so the life stops at `INT32_MAX`.
TEST_F(WeaponProcTest, PoisonTablesOfAnyWordCastABoundedPoison)
{
    struct Case {
        const char* damage;
        const char* speed;
        int32_t life, interval, tick;
    };
    // A strength below 0 poisons with nothing (it made a tick count of 0);
    // a huge one lasts as long as a count can say.
    const Case cases[] = {
        {"12", "4", 12, 4, 4},
        {"-7", "4", 4, 4, 0},
        {"-2147483648", "3", 3, 3, 0},
        {"2147483647", "1000", INT32_MAX, 1000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        WriteTextFile("dat/props.dat", std::string("list PoisonDamageDamage\nentry ") + c.damage +
                                           "\nlist PoisonDamageRandomDamage\nentry 0\n"
                                           "list PoisonDamageSpeed\nentry " +
                                           c.speed + "\n");
        // Both calls are needed for each case, or the spell would go on with the strength and
        // speed of the case before.
        g_PropertyLists.Reset();
        ForgetSpellTables();
        CNpc& attacker = AddMonster();
        CNpc& victim = AddMonster();
        ASSERT_NE(CastOn(27, attacker.Index, victim.Index, 10, 68), nullptr);
        Pulse();
        const int32_t poisoned = m_engine.FindSpellOnTarget(victim.Index, 43, 0);
        ASSERT_GE(poisoned, 0);
        const CSpellInstance& poison = m_engine.Instance(poisoned);
        EXPECT_EQ(poison.totalFrames, c.life);
        EXPECT_EQ(poison.request.words[17], c.interval);
        EXPECT_EQ(poison.request.words[18], c.tick);
        m_engine.ReleaseAll();
    }
}

TEST_F(WeaponProcTest, PoisonWithoutASourceTakesDamageAndALifelessCastStillEnds)
{
    CNpc& victim = AddMonster();
    // By byte offset: a life of 4, an interval of 2 and 3 points a tick. The ticks fall in the
    // first and third update, so 100 - 2 x 3 = 94 is left.
    ASSERT_NE(CastOn(43, -1, victim.Index, 10, 76, {{60, 4}, {64, 0}, {68, 2}, {72, 3}},
                     kSpellSourceNone | kSpellTargetAgent),
              nullptr);
    for (int pulse = 0; pulse < 8; ++pulse)
        Pulse();
    EXPECT_EQ(Hp(victim), 94) << "ticks at the first and third update";
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    // No life given: it lives one pulse instead of holding its slot for ever.
    ASSERT_NE(CastOn(43, -1, victim.Index, 10, 76, {{72, 3}}, kSpellSourceNone | kSpellTargetAgent), nullptr);
    for (int pulse = 0; pulse < 4; ++pulse)
        Pulse();
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

// The table's limit is 50 and its duration 30. A victim with a resistance of 0 is locked for 30,
// and one with exactly 50 is not locked at all. The spell itself runs its life of 3 in both cases
// and is released by the fourth pulse.
TEST_F(WeaponProcTest, StunLocksOnlyBelowTheResistanceAndTheOverlayDoesNotRequireIt)
{
    struct Case {
        int32_t spirit;
        int32_t locked;
    };
    for (const Case& c : {Case{0, 30}, Case{50, 0}}) {
        CNpc& attacker = AddMonster();
        CNpc& victim = AddMonster(100, c.spirit);
        // Byte 60 is the life of the stun and byte 64 its delay. A delay of 1 is over within the
        // first pulse, where the lock is checked.
        ASSERT_NE(CastOn(59, attacker.Index, victim.Index, 10, 68, {{60, 3}, {64, 1}}), nullptr);
        Pulse();
        EXPECT_EQ(victim.Locked, c.locked) << c.spirit;
        Pulse();
        Pulse();
        EXPECT_EQ(m_engine.ActiveCount(), 1) << "End at the last pulse of its life";
        Pulse();
        EXPECT_EQ(m_engine.ActiveCount(), 0);
    }
}

// The spell's level is added to the skill's level divided by 20, and the sum is held at row 4.
// With the skill at 40, level 1 gives row 3 and fails, while level 9 gives 11, is held at 4 and
// passes.
TEST_F(WeaponProcTest, ABackstabRollsAtTheRowOfItsLevelAndTheSkill)
{
    CSkillSet set;
    AddEverySkill(set);
    g_SkillSet = &set;
    CNpc& thief = AddMonster();
    thief.StateFlags |= SF_PartyMember;
    CNpc& victim = AddMonster();
    // Not learnt: no visual, one more pulse.
    CSpellInstance* plain = CastOn(42, thief.Index, victim.Index, 0, 68);
    ASSERT_NE(plain, nullptr);
    Pulse();
    EXPECT_EQ(plain->visual, nullptr);
    Pulse();
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    LearnSkillAt(*set.GetSkill(33), 40);
    struct Case {
        int32_t level;
        bool passes;
    };
    // Rows level + 40 / 20, at most 4: 2 (100), 3 (0), 4 (100).
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{3, true}, Case{9, true}}) {
        m_engine.ReleaseAll();
        // The visuals of the case before are cleared together with its spell, so each case starts
        // with neither.
        m_visuals->ClearAll();
        CSpellInstance* stab = CastOn(42, thief.Index, victim.Index, c.level, 68);
        ASSERT_NE(stab, nullptr);
        // Looks for a seed whose draw is above 0, so that a chance of 0 is not tested on the
        // lowest draw. It comes right before the pulse, which makes the roll.
        ASSERT_NE(SeedWhere([] { return Rand() % 100 > 0; }), 0u);
        Pulse();
        // A roll that passes leaves the spell running with a visual; one that fails marks it done
        // in the same pulse and makes none.
        EXPECT_EQ(stab->done, c.passes ? 0 : 1) << c.level;
        EXPECT_EQ(stab->visual != nullptr, c.passes) << c.level;
    }
}

// Type 71 kills a living target and passes over one already dying, while type 82 strikes the dying
// one as well. Death events are counted, because the state flags alone could not show a second
// death.
TEST_F(WeaponProcTest, ADeathblowKillsTheLivingAndTheSlayingStrikeEvenTheDying)
{
    CNpc& killer = AddMonster();
    CNpc& victim = AddMonster();
    CNpc& dying = AddMonster();
    dying.StateFlags |= SF_Dying;
    ASSERT_NE(CastOn(71, killer.Index, victim.Index, 10, 68), nullptr);
    ASSERT_NE(CastOn(71, killer.Index, dying.Index, 10, 68), nullptr);
    Pulse();
    EXPECT_NE(victim.StateFlags & (SF_Dying | SF_Dead), 0u);
    // Counts the death events that name both this victim and this killer, so the same check tells
    // the two targets apart.
    const auto diedEvents = [&killer](int32_t victim) {
        return std::count(g_ZandreEvents.Events().begin(), g_ZandreEvents.Events().end(),
                          TStoryEvent{EStoryEvent::kNpcDied, victim, killer.Index});
    };
    EXPECT_EQ(diedEvents(victim.Index), 1);
    EXPECT_EQ(diedEvents(dying.Index), 0) << "the dying target is left alone";
    // Both strikes shake the view by 8, the one at the dying target too, although it kills nobody.
    EXPECT_EQ(s_procShakes, (std::vector<int32_t>{8, 8}));
    // With the pulse above this makes 16 updates. The shake is set to 0 in the last of them, and
    // the spells leave the pool one pulse later.
    for (int pulse = 0; pulse < 15; ++pulse)
        Pulse();
    EXPECT_EQ(s_procShakes.back(), 0) << "ended after 16 updates";
    Pulse();
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    EXPECT_EQ(s_procShakes.back(), 0);

    // The events are cleared, so the one counted below can only come from the slaying strike.
    g_ZandreEvents.Clear();
    ASSERT_NE(CastOn(82, killer.Index, dying.Index, 10, 68), nullptr);
    Pulse();
    EXPECT_EQ(diedEvents(dying.Index), 1) << "the slaying strike kills again";
}

// Two lasting spells are saved after two pulses and loaded into a second engine. The words, frames
// and targets must match, the poison must have its visual, and the loaded copy must go on from
// where the first one stood.
TEST_F(WeaponProcTest, PoisonedAndStunStatesComeBackFromASave)
{
    CNpc& attacker = AddMonster();
    CNpc& victim = AddMonster();
    // The poison has a life of 40, an interval of 8 and 2 points a tick; the stun below it a life
    // of 50 and a delay of 20.
    ASSERT_NE(CastOn(43, attacker.Index, victim.Index, 20, 76, {{60, 40}, {64, 0}, {68, 8}, {72, 2}}), nullptr);
    ASSERT_NE(CastOn(59, attacker.Index, victim.Index, 30, 68, {{60, 50}, {64, 20}}), nullptr);
    // A short spell that is over after two pulses, so that the save holds only the two lasting
    // ones.
    ASSERT_NE(CastOn(25, attacker.Index, victim.Index, 30, 68), nullptr);
    Pulse();
    Pulse();
    ASSERT_EQ(m_engine.ActiveCount(), 2) << "the fire damage is over";
    ASSERT_NE(m_engine.Instance(0).visual, nullptr);

    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    m_engine.Save(stream);
    // The same file is written and then read, and C requires a repositioning between the two; it
    // also brings the load to the start.
    std::rewind(file);
    CMagicSemantic loaded;
    loaded.Load(stream);
    std::fclose(file);

    ASSERT_EQ(loaded.ActiveCount(), 2);
    for (int32_t i : {0, 1}) {
        const CSpellInstance& before = m_engine.Instance(i);
        const CSpellInstance& after = loaded.Instance(i);
        EXPECT_EQ(after.Type(), before.Type());
        // 19 words are 76 bytes, the size of the poison's request, which is the larger of the two.
        EXPECT_EQ(std::vector<int32_t>(after.request.words, after.request.words + 19),
                  std::vector<int32_t>(before.request.words, before.request.words + 19))
            << after.Type();
        EXPECT_EQ(after.totalFrames, before.totalFrames);
        EXPECT_EQ(after.targets.size(), 1u);
    }
    // The life is counted down in the request itself, so it is saved along with it: 40 - 2 = 38.
    // The stun's delay goes from 20 to 18 in the same way.
    EXPECT_EQ(loaded.Instance(0).request.words[15], 38) << "two pulses of life gone";
    EXPECT_NE(loaded.Instance(0).visual, nullptr) << "the poison's visual is bound again";
    EXPECT_STREQ(loaded.Instance(0).visual->GetClassName(), kPoisonedVisualClass);
    EXPECT_EQ(loaded.Instance(1).request.words[16], 18) << "the stun's delay";
    // The loaded poison keeps ticking on the victim.
    g_MagicSemantic = &loaded;
    // Read before the loaded engine runs. The first engine is not updated any more, so further
    // damage comes from the loaded poison alone.
    const int32_t hp = Hp(victim);
    // The poison ticks at its first update and then every 8, so the next tick is at the ninth. Two
    // updates came before the save and these are the third to the tenth, which hold exactly one
    // tick of 2.
    for (int pulse = 0; pulse < 8; ++pulse)
        loaded.Update();
    EXPECT_EQ(Hp(victim), hp - 2);
    // The loaded spells are released while the global still names their engine. It is set back
    // afterwards, before `loaded` goes out of scope.
    loaded.ReleaseAll();
    g_MagicSemantic = &m_engine;
}

} // namespace
