/*
 * Sets agents against each other on a grid and checks how a fight starts, swings, hits, chooses
 * its tactic and ends. Some tests drive whole agents through game ticks, from the enemy search to
 * the hits recorded in s_fightHits; others build a fight or a tactic by hand and ask it for a
 * single decision. Objects built by hand need their agent or owner and their target filled in
 * first, as no StartFight has done it. Tests that need a certain time set the clocks themselves.
 * Globals pointed at local managers are put back before those locals go.
 */
#include "FightFixture.h"

#include "core/MessageManager.h"

#include "effects/ExplosionManager.h"
#include "agents/ClientFight.h"
#include "agents/PartyFight.h"
#include "objects/ItemStatistic.h"
#include "platform/win32/WinUser.h"
#include "rules/PartyManager.h"
#include "world/CubeManager.h"

#include <algorithm>

namespace {

// Adds a ready-made duel to the fixture. m_a and m_b stay null until MakeDuel has run, so Ticks,
// which passes both on, may be used only after it.
class AgentFightTest : public FightFixture {
protected:
    void SetUp() override
    {
        FightFixture::SetUp();
    }

    // Two hostile fighters on neighbouring cells, facing each other.
    void MakeDuel()
    {
        m_a = &AddFighter(kColumn, kRow, kFightAlignmentA);
        m_b = &AddFighter(kColumn + 1, kRow, kFightAlignmentB);
        for (CNpc* npc : {m_a, m_b}) {
            CNpc* other = npc == m_a ? m_b : m_a;
            npc->FaceAgent(*other);
            // Copying targetFacing into facing completes the turn at once, so no turning shifts
            // the tick counts the duel is checked against.
            npc->m_visualizer->facing = npc->m_visualizer->targetFacing;
            Sees(*npc, {other->Index});
        }
        // A hits for 7, so 14 hit points last exactly two hits: 14 - 7 - 7 = 0. The different
        // damage of 5 tells B's hits from A's in the records.
        m_b->ClassValues.DamageFirst = 5;
        m_b->m_statistics->Hp = 14;
    }

    void Ticks(int32_t count)
    {
        // Both fighters go into one Tick, A first, so the clock moves once for the pair and A acts
        // before B within a tick.
        for (int32_t i = 0; i < count; ++i)
            Tick({m_a, m_b});
    }

    CNpc* m_a = nullptr;
    CNpc* m_b = nullptr;
};

// The duel worked out by hand: the fighters engage at game tick 100, swing
// at 101 on their FightSpeed of 10 (101, 111, ...), and each swing of the
// 6-frame "fight" animation hits at its callback tick, start + 3. The second
// hit on B (14 hit points) kills it; B's own swing, still running, misses as
// its fight is gone, and A's fight ends at the first update after its own
// swing is over.
TEST_F(AgentFightTest, DuelTickByTick)
{
    MakeDuel();
    Ticks(99);
    EXPECT_EQ(m_a->m_fight, nullptr);
    EXPECT_EQ(m_b->m_fight, nullptr);

    Ticks(1);
    ASSERT_NE(m_a->m_fight, nullptr);
    ASSERT_NE(m_b->m_fight, nullptr);
    EXPECT_EQ(m_a->m_fight->target, m_b->Index);
    EXPECT_EQ(m_b->m_fight->target, m_a->Index);
    ASSERT_NE(m_a->m_fight->tactic, nullptr);
    EXPECT_EQ(m_a->m_fight->tactic->tacticId, 1);
    EXPECT_EQ(m_a->m_fight->attackKind, kAttackMelee);
    EXPECT_TRUE(m_a->StateFlags & SF_FightMode);
    // Engaging takes up tick 100 by itself; the swing waits for the next update.
    EXPECT_EQ(m_a->m_actionSequence, nullptr);

    Ticks(1); // 101: both swing
    ASSERT_NE(m_a->m_actionSequence, nullptr);
    EXPECT_EQ(m_a->CurrentAction, kActionFight);
    // The delay is set when the swing starts, not when it ends, and drops by one a tick: 10 - 6 =
    // 4 at tick 107 and 1 at tick 110. At 111 it runs out and the next swing sets it to 10 again.
    EXPECT_EQ(m_a->m_fight->attackDelay, 10);
    Ticks(2); // 103
    EXPECT_TRUE(s_fightHits.empty());
    Ticks(1); // 104: the hits
    // A record holds the tick, the agent hit, the attacker and the damage. A's hit comes first
    // because A is updated first.
    EXPECT_EQ(s_fightHits,
              (std::vector<TRecordedHit>{{104, m_b->Index, m_a->Index, 7}, {104, m_a->Index, m_b->Index, 5}}));
    Ticks(2); // 106
    EXPECT_NE(m_a->m_actionSequence, nullptr);
    Ticks(1); // 107: the animation is over
    EXPECT_EQ(m_a->m_actionSequence, nullptr);
    EXPECT_EQ(m_a->m_fight->attackDelay, 4);
    Ticks(3); // 110
    EXPECT_EQ(m_a->m_actionSequence, nullptr);
    EXPECT_EQ(m_a->m_fight->attackDelay, 1);
    Ticks(1); // 111: the second swing
    EXPECT_NE(m_a->m_actionSequence, nullptr);
    EXPECT_EQ(m_a->m_fight->attackDelay, 10);
    Ticks(2);
    EXPECT_EQ(s_fightHits.size(), 2u);
    Ticks(1); // 114
    // B swung at 111 as well, but only one hit is added: A's callback comes first in the tick, and
    // the kill clears B's fight.
    EXPECT_EQ(s_fightHits.size(), 3u);
    EXPECT_EQ(s_fightHits.back(), (TRecordedHit{114, m_b->Index, m_a->Index, 7}));
    EXPECT_TRUE(m_b->StateFlags & SF_Dead);
    EXPECT_EQ(m_b->m_fight, nullptr);
    Ticks(3); // 117: A's swing ends
    // The winner keeps its fight while the swing of 111 plays out, although the target has been
    // dead since 114. Only an update without a running action notices the death.
    ASSERT_NE(m_a->m_fight, nullptr);
    EXPECT_EQ(m_a->m_actionSequence, nullptr);
    Ticks(1); // 118: A's target is dead
    EXPECT_EQ(m_a->m_fight, nullptr);
    EXPECT_FALSE(m_a->StateFlags & SF_FightMode);
    Ticks(20);
    EXPECT_EQ(s_fightHits.size(), 3u);
}

TEST_F(AgentFightTest, LookForEnemyRules)
{
    MakeDuel();
    m_gameClock.Record().gameTicks = 99;
    EXPECT_FALSE(m_a->LookForEnemy()) << "before the 100th tick";
    m_gameClock.Record().gameTicks = 100;

    // `change` is a plain function pointer, so the lambdas cannot capture and get both fighters as
    // arguments.
    struct Case {
        const char* what;
        void (*change)(CNpc& a, CNpc& b);
        bool starts;
    };
    const Case cases[] = {
        {"plain", [](CNpc&, CNpc&) {}, true},
        {"frozen", [](CNpc& a, CNpc&) { a.ExtraFlags |= XF_Frozen; }, false},
        {"walking", [](CNpc& a, CNpc&) { a.Walkcount = 3; }, false},
        {"target dead", [](CNpc&, CNpc& b) { b.StateFlags |= SF_Dead; }, false},
        {"target peaceful", [](CNpc&, CNpc& b) { b.StateFlags |= SF_Peaceful; }, false},
        {"target in shadows", [](CNpc&, CNpc& b) { b.ExtraFlags |= XF_InShadows; }, false},
        {"same alignment", [](CNpc& a, CNpc& b) { b.m_alignment = a.m_alignment; }, false},
        {"peaceful seeker", [](CNpc& a, CNpc&) { a.StateFlags |= SF_Peaceful; }, false},
        {"out of sight", [](CNpc& a, CNpc&) { a.m_statistics->Sight = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t af = m_a->StateFlags, ax = m_a->ExtraFlags, bf = m_b->StateFlags, bx = m_b->ExtraFlags;
        const int32_t alignment = m_b->m_alignment;
        c.change(*m_a, *m_b);
        EXPECT_EQ(m_a->LookForEnemy(), c.starts);
        EXPECT_EQ(m_a->m_fight != nullptr, c.starts);
        // Undoes whatever a case may have changed, so that each starts from the same duel. Without
        // StopFight the fight of "plain" would still be there when the next case expects none. A
        // new case that touches another field needs that field put back here too.
        m_a->StopFight();
        m_a->StateFlags = af;
        m_a->ExtraFlags = ax;
        m_a->Walkcount = 0;
        m_a->m_statistics->Sight = 8;
        m_b->StateFlags = bf;
        m_b->ExtraFlags = bx;
        m_b->m_alignment = alignment;
    }
}

// An update searches before it runs the script: a fight the search starts
// takes the frame; agents that are stopped neither search nor run it.
TEST_F(AgentFightTest, TheEnemySearchComesBeforeTheScript)
{
    MakeDuel();
    m_gameClock.Record().gameTicks = 200;
    struct Case {
        const char* what;
        void (*change)(CAgent& a);
        bool promoted, fights, runs;
    };
    // The base cases have to come last: the loop demotes the agent for the first of them and does
    // not promote it again, so a promoted case after them would fail the IsPromoted check.
    const Case cases[] = {
        {"promoted", [](CAgent&) {}, true, true, false},
        {"promoted, enemy out of sight", [](CAgent& a) { a.m_sight->SetSeen(std::vector<int32_t>{}); }, true, false,
         true},
        {"promoted, frozen", [](CAgent& a) { a.ExtraFlags |= XF_Frozen; }, true, false, false},
        {"promoted, group controlled", [](CAgent& a) { a.ExtraFlags |= XF_GroupControlled; }, true, false, false},
        {"promoted, locked", [](CAgent& a) { a.Lock(1); }, true, false, false},
        {"base", [](CAgent&) {}, false, true, false},
        {"base, enemy out of sight", [](CAgent& a) { a.m_sight->SetSeen(std::vector<int32_t>{}); }, false, false,
         true},
        {"base, egg spawned", [](CAgent& a) { a.StateFlags |= SF_EggSpawned; }, false, false, false},
        {"base, dying", [](CAgent& a) { a.StateFlags |= SF_Dying; }, false, false, false},
    };
    constexpr int16_t kWait = 1000;
    const int32_t index = m_a->Index;
    const uint32_t state = m_a->StateFlags, extra = m_a->ExtraFlags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looked up by index on each pass, and again after the demotion, so that the loop does not
        // rely on m_a or an older pointer still being the agent in that slot.
        CAgent* agent = m_manager.GetAgent(index);
        if (!c.promoted && agent->IsPromoted()) {
            m_manager.DemoteAgentAt(index);
            agent = m_manager.GetAgent(index);
        }
        ASSERT_EQ(agent->IsPromoted(), c.promoted);
        ASSERT_NE(agent->m_sight, nullptr);
        agent->StopFight();
        agent->StateFlags = state;
        agent->ExtraFlags = extra;
        agent->Locked = 0;
        Sees(*agent, {m_b->Index});
        // Word 1 shows whether the script ran: it starts at 1000 and is expected to differ after
        // the update only in the cases marked `runs`.
        agent->m_program = {4, kWait, kWait};
        agent->ProgramSize = 3;
        // Has to follow the resets, which would otherwise wipe out the flag, the lock or the
        // emptied sight list the case sets.
        c.change(*agent);
        agent->Update();
        EXPECT_EQ(agent->m_fight != nullptr, c.fights);
        EXPECT_EQ(agent->m_program[1] != kWait, c.runs);
    }
}

// Approaching in fight mode: a fight the enemy search starts ends the call
// before any walk.
TEST_F(AgentFightTest, ApproachInFightModeStartsTheFightItSees)
{
    m_gameClock.Record().gameTicks = 200;
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 6, kRow, kFightAlignmentB);
    // The flag that matters is on the agent approached, not on the one approaching. With b six
    // columns away a walk would be needed to reach it, so the missing path below shows that the
    // call ended before that.
    b.StateFlags |= SF_FightMode;
    Sees(a, {b.Index});
    EXPECT_EQ(a.Approach(b.Index), 1);
    ASSERT_NE(a.m_fight, nullptr);
    EXPECT_EQ(a.m_fight->target, b.Index);
    EXPECT_FALSE(a.HasPath());
}

// Talkers of the agent list whose class has "special" and 15 as first
// behaviour now and then play it; a fight the search starts ends the talk.
TEST_F(AgentFightTest, TalkersPlayTheirSpecialAndLeaveForAFight)
{
    // The class must have a "special" action for the talker to play. Which animation it shows does
    // not matter here, so the still one serves.
    SetAction(m_class, kActionSpecial, m_stillAnimation);
    m_class.behaviours[0] = 15;
    CNpc& npc = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& partner = AddFighter(kColumn, kRow + 2, kFightAlignmentA);
    npc.TalkingTo = partner.Index;
    // Counts how many of 2000 updates start an action. The sequence is dropped each time, or the
    // next update would find the old one still there and it would be counted again.
    const auto plays = [&] {
        int played = 0;
        for (int i = 0; i < 2000; ++i) {
            npc.UpdateDirectMove();
            if (npc.m_actionSequence) {
                ++played;
                npc.m_actionSequence.reset();
            }
        }
        return played;
    };
    // With a count of 0 no index lies within the agent list, so the talker is not one of its
    // agents. Setting it to Count() below takes in both.
    m_manager.ListAgentCount = 0;
    EXPECT_EQ(plays(), 0);
    m_manager.ListAgentCount = m_manager.Count();
    const int played = plays();
    EXPECT_GT(played, 0);
    // The play is left to chance, so only bounds are checked: at least once, and in fewer than 30
    // of 2000 updates, which is under 1.5 percent. Playing it must not end the talk.
    EXPECT_LT(played, 30);
    EXPECT_EQ(npc.TalkingTo, partner.Index);

    // An enemy in sight after the 100th tick: the search starts a fight and
    // the talk ends.
    m_gameClock.Record().gameTicks = 200;
    CNpc& enemy = AddFighter(kColumn + 2, kRow, kFightAlignmentB);
    Sees(npc, {enemy.Index});
    npc.UpdateDirectMove();
    EXPECT_EQ(npc.TalkingTo, -1);
    EXPECT_NE(npc.m_fight, nullptr);
}

TEST_F(AgentFightTest, FirstSuitableUnseenCandidateEndsTheSearch)
{
    m_gameClock.Record().gameTicks = 200;
    // The last argument is the sight: 2 cells, which takes in `near` at 1 cell but not `far` at 6.
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA, 12, 2);
    CNpc& far = AddFighter(kColumn + 6, kRow, kFightAlignmentB);
    CNpc& near = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    // The order of the list decides. With `far` first the search stops at it and gives up,
    // although `near` could be fought; with `near` first the fight starts.
    Sees(a, {far.Index, near.Index});
    EXPECT_FALSE(a.LookForEnemy());
    EXPECT_EQ(a.m_fight, nullptr);
    Sees(a, {near.Index, far.Index});
    EXPECT_TRUE(a.LookForEnemy());
    EXPECT_EQ(a.m_fight->target, near.Index);
}

// Reach on cells: next to each other always; the longer offsets only when
// both classes reach two cells.
TEST_F(AgentFightTest, ReachOnCells)
{
    CAgentClass longClass;
    longClass.fightRange = 2;
    struct Case {
        int32_t dc, dr;
        bool shortReach, longReach;
    };
    // The long offsets are not symmetric: (2, 1) is in reach and (1, 2) is not, (2, 2) is and (2,
    // -2) is not, (3, 2) is and (3, 0) is not. A plain distance check would therefore change some
    // of these results.
    const Case cases[] = {
        {1, 0, true, true},   {1, 1, true, true},   {-1, -1, true, true},  {2, 0, false, true},
        {0, 2, false, true},  {2, 2, false, true},  {-2, -2, false, true}, {2, 1, false, true},
        {-3, -2, false, true}, {3, 2, false, true}, {2, -2, false, false}, {3, 0, false, false},
        {1, 2, false, false},
    };
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 8, kRow + 8, kFightAlignmentB);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dc << "," << c.dr);
        b.SetPosition(kColumn + c.dc, kRow + c.dr, 0);
        a.SetClass(&m_class);
        b.SetClass(&m_class);
        EXPECT_EQ(CellsInReach(a, b) != 0, c.shortReach);
        // Lengthens one class at a time. With only the attacker's class at range 2 the short
        // result must still hold; the long one is due once the target's class has range 2 as well.
        a.SetClass(&longClass);
        EXPECT_EQ(CellsInReach(a, b) != 0, c.shortReach) << "the target's class reaches one cell";
        b.SetClass(&longClass);
        EXPECT_EQ(CellsInReach(a, b) != 0, c.longReach);
    }
}

// With collision cubes the nearest corners of the two footprints decide
// (flat footprints here: the corners are the two ends of each).
TEST_F(AgentFightTest, ReachOnFootprints)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 5, kRow, kFightAlignmentB);
    auto cubes = std::make_unique<CCubeManager>("", 16, m_images.get(), 0xFFFFu, 0);
    g_CubeManager = cubes.get();
    // A length of 20 and a width of 0 make the footprint a line. For a it runs from (1000, 1000)
    // to (1020, 1000), and the gaps below are measured from that far end.
    const auto place = [&](CNpc& npc, int32_t x, int32_t y) {
        const int32_t cube = cubes->AddCube(0, 0);
        TLiveCube& c = cubes->Cube(cube);
        c.x = x;
        c.y = y;
        c.length = 20;
        c.width = 0;
        npc.m_visualizer->cube = cube;
    };
    place(a, 1000, 1000);
    // b begins at 1052 and a ends at 1020, so the gap is 32, the largest still in reach. Moving b
    // by one more pixel makes it 33.
    place(b, 1020 + 32, 1000);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->target = b.Index;
    EXPECT_EQ(a.m_fight->IsTargetInReach(0), 1) << "32 pixels between the corners";
    cubes->Cube(b.m_visualizer->cube).x += 1;
    EXPECT_EQ(a.m_fight->IsTargetInReach(0), 0);
    // Across the diagonal: b's corner (x, y) against a's (1020, 1000).
    TLiveCube& cb = cubes->Cube(b.m_visualizer->cube);
    // 22 each way gives 484 + 484 = 968, and the root of 31.1 is cut to 31. With 24 each way the
    // sum is 1152 and the root of 33.9 is cut to 33, which is over 32.
    cb.x = 1020 + 22;
    cb.y = 1000 - 22;
    EXPECT_EQ(a.m_fight->IsTargetInReach(0), 1) << "trunc(sqrt(968)) = 31";
    cb.x += 2;
    cb.y -= 2;
    EXPECT_EQ(a.m_fight->IsTargetInReach(0), 0) << "trunc(sqrt(1152)) = 33";

    // A party member measures against the target's class range × 64.
    CAgentClass big;
    big.fightRange = 3;
    b.SetClass(&big);
    auto party = std::make_unique<CPartyFight>();
    party->agent = &a;
    party->target = b.Index;
    // 3 × 64 = 192 is the last distance in reach, and 193 is out. Here the range of the target's
    // class counts, where the plain fight above stopped at 32.
    cb.x = 1020 + 192;
    cb.y = 1000;
    EXPECT_EQ(party->IsTargetInReach(0), 1);
    cb.x += 1;
    EXPECT_EQ(party->IsTargetInReach(0), 0);
    a.m_fight.reset();
    // The cube manager is local to this test, so the global pointer and the cube indexes of both
    // agents must not outlast it.
    g_CubeManager = nullptr;
    for (CNpc* npc : {&a, &b})
        npc->m_visualizer->cube = -1;
}

// A target that steps out of reach during the swing is missed; the delay
// was set all the same.
TEST_F(AgentFightTest, TargetLeavingDuringTheSwingIsMissed)
{
    MakeDuel();
    m_gameClock.Record().gameTicks = 150;
    // B sees nobody, so it starts no fight of its own and cannot add a hit that would spoil the
    // check for an empty list.
    Sees(*m_b, {});
    m_a->StartFight(m_b->Index, 1);
    Tick({m_a});
    ASSERT_NE(m_a->m_actionSequence, nullptr);
    EXPECT_EQ(m_a->m_fight->attackDelay, 10);
    m_b->SetPosition(kColumn + 3, kRow, 0);
    // Five ticks carry the swing past its callback, three ticks after the start. B was in reach
    // when the swing began but is three columns away when the callback comes.
    Ticks(5);
    EXPECT_TRUE(s_fightHits.empty());
}

// A plain agent hits at once; the chosen attack picks damage and effect.
TEST_F(AgentFightTest, ChooseAttackAndThePlainAgentsHit)
{
    CAgent agent;
    TClassValues& v = agent.ClassValues;
    v.DamageFirst = 4;
    // SpecialDamage[0] is the damage of the special attack and SpecialDamage[2] its effect; the
    // two ordinary attacks report -1 as effect. Chances of 0 and 100 take the dice out of the
    // choice, so the results 0, 1 and 2 are certain.
    v.Damage2First = 9;
    v.SpecialDamage[0] = 20;
    v.SpecialDamage[2] = 0x40;
    struct Case {
        int32_t secondChance, specialChance;
        int32_t result, damage, effect;
    };
    for (const Case& c : {Case{0, 0, 0, 4, -1}, Case{100, 0, 1, 9, -1}, Case{0, 100, 2, 20, 0x40}}) {
        v.Damage2Chance = c.secondChance;
        v.SpecialDamageChance = c.specialChance;
        int32_t damage = 0, effect = 0;
        EXPECT_EQ(agent.ChooseAttack(damage, effect), c.result);
        EXPECT_EQ(damage, c.damage);
        EXPECT_EQ(effect, c.effect);
    }
    // A range adds 1 .. range.
    v.Damage2Chance = v.SpecialDamageChance = 0;
    // The roll is 4 + 1 to 4 + 3, so 5 to 7. Once a spread is set, the bare base of 4 no longer
    // comes out.
    v.DamageSpread = 3;
    for (int i = 0; i < 50; ++i) {
        int32_t damage = 0, effect = 0;
        agent.ChooseAttack(damage, effect);
        EXPECT_GE(damage, 5);
        EXPECT_LE(damage, 7);
    }

    m_gameClock.Record().gameTicks = 150;
    CNpc& victim = AddFighter(kColumn, kRow, kFightAlignmentB);
    auto plain = std::make_unique<CAgent>();
    CAgent& base = *plain;
    // The manager takes over the agent. `base` stays valid because only the pointer is moved, not
    // the object.
    m_manager.AddAgent(std::move(plain));
    base.ClassValues.DamageFirst = 3;
    base.ClassValues.FightSpeed = 12;
    base.m_statistics = std::make_unique<CMonsterStatistics>();
    base.m_statistics->Offense = base.m_statistics->BaseOffense = 100;
    CAgentFight fight;
    fight.agent = &base;
    fight.target = victim.Index;
    // No tick follows the attack, yet the hit is already recorded: unlike the duel's fighters,
    // this agent has no swing whose callback must come first. The delay is still set from its
    // FightSpeed of 12.
    Watch(base, [&] { fight.Attack(); });
    EXPECT_EQ(fight.attackDelay, 12);
    ASSERT_EQ(s_fightHits.size(), 1u);
    EXPECT_EQ(s_fightHits[0].damage, 3);
}

// A non-party fighter switches to a second attacker only when it is more
// than 192 pixels nearer than the target; party members never switch.
TEST_F(AgentFightTest, OnAttackedSwitchMargin)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& target = AddFighter(kColumn + 8, kRow, kFightAlignmentB);
    CNpc& attacker = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->SetTarget(target.Index);
    const int32_t toTarget = int32_t(OctagonalDistance(target.TrueX() - a.TrueX(), target.TrueY() - a.TrueY()));
    // If the target were within 192 pixels, no attacker could be more than 192 nearer, and the
    // switch could not be shown.
    ASSERT_GT(toTarget, 192);
    attacker.SetPosition(kColumn + 3, kRow, 0);
    const int32_t toAttacker = int32_t(OctagonalDistance(attacker.TrueX() - a.TrueX(), attacker.TrueY() - a.TrueY()));
    ASSERT_GE(toAttacker, toTarget - 192) << "not enough nearer";
    a.m_fight->OnAttacked(attacker.Index);
    EXPECT_EQ(a.m_fight->target, target.Index);
    attacker.SetPosition(kColumn + 1, kRow, 0);
    a.m_fight->OnAttacked(attacker.Index);
    EXPECT_EQ(a.m_fight->target, attacker.Index);

    // The attacker still stands on the cell that made the plain fighter switch, so the refusal
    // comes from the kind of fight and not from the distance.
    CPartyFight party;
    party.agent = &a;
    party.target = target.Index;
    party.OnAttacked(attacker.Index);
    EXPECT_EQ(party.target, target.Index);
}

// The hero in the ranged-weapon stance does not walk while Ctrl is held.
TEST_F(AgentFightTest, CtrlHoldsTheShootingHero)
{
    // Must be the first fighter added, because index 0 is what makes it the hero.
    CNpc& hero = AddFighter(kColumn, kRow, kFightAlignmentA);
    ASSERT_EQ(hero.Index, 0);
    CNpc& enemy = AddFighter(kColumn + 6, kRow, kFightAlignmentB);
    hero.StateFlags |= SF_HoldsItem;
    CAgentFight fight;
    fight.agent = &hero;
    fight.target = enemy.Index;
    const WindowSystem* windows = GetModuleHandleA(nullptr)->windowSystem;
    ASSERT_NE(windows, nullptr);
    // The key state belongs to the window system and not to this test, so the key has to be
    // released again. The release also shows that the key alone held the hero back, as the same
    // call then finds a path.
    windows->setKeyDown(VK_LCONTROL, true);
    EXPECT_EQ(fight.ApproachTarget(), 0);
    EXPECT_FALSE(hero.HasPath());
    windows->setKeyDown(VK_LCONTROL, false);
    EXPECT_EQ(fight.ApproachTarget(), 1);
    EXPECT_TRUE(hero.HasPath());
}

// The hero's shot carries the damage the character rules roll for its
// weapon, not its class's damage base.
TEST_F(AgentFightTest, TheHerosShotCarriesItsWeaponRoll)
{
    constexpr int32_t kShootAction = 9;
    SetAction(m_class, kShootAction, AddAnimation(12));
    CNpc& hero = AddFighter(kColumn, kRow, kFightAlignmentA);
    ASSERT_EQ(hero.Index, 0);
    CNpc& enemy = AddFighter(kColumn + 6, kRow, kFightAlignmentB);
    hero.StateFlags |= SF_PartyMember;
    hero.ClassValues.isMonster = 0;
    CItemStatistic bow;
    bow.currentShape = 10;
    // The 9 differs from the 7 that class damage gives in the duel, so the shot's damage tells
    // which of the two sources was used.
    bow.diceAdd = 9;
    hero.m_equipment[3] = &bow;
    auto character = std::make_unique<CCharacterStatistics>();
    character->Backreference = hero.Index;
    character->Hp = character->BaseMaxStamina = 30;
    hero.m_statistics = std::move(character);
    CPartyManager party;
    party.AddMember(hero.Index);
    CPartyManager* kept = g_PartyManager;
    g_PartyManager = &party;
    // The list of shots is not local to this test. One left in it would end the loop below at once
    // and be taken for the hero's.
    ClearLaunchedShots();

    hero.StartFight(enemy.Index, 0);
    ASSERT_NE(hero.m_fight, nullptr);
    hero.CurrentAction = kShootAction;
    hero.m_fight->Shoot();
    // Steps the animation by hand for up to 14 frames, two more than its 12, and stops at the
    // first shot. Both clocks have to move with each frame, since Tick is not used here.
    for (int32_t frame = 0; frame < 14 && LaunchedShots().empty(); ++frame) {
        ++m_clock;
        ++m_gameClock.Record().gameTicks;
        hero.UpdateVisual(0, 0);
    }
    // Put back before the assertion, because a failing ASSERT leaves the test at once, while the
    // party and the bow are locals that the global and the equipment slot must not go on pointing
    // at. The sync comes after the slot is cleared so that it works from the empty slot.
    g_PartyManager = kept;
    hero.m_equipment[3] = nullptr;
    hero.SyncStatisticsEquipment();
    ASSERT_EQ(LaunchedShots().size(), 1u);
    EXPECT_EQ(LaunchedShots().back().damage, 9);
    EXPECT_EQ(LaunchedShots().back().shooter, hero.Index);
}

// ---- tactics

TEST_F(AgentFightTest, TacticChoiceTable)
{
    // The three flags stand for melee, shooting and casting, in that order.
    const TTacticAbilities all{true, true, true};
    const TTacticAbilities melee{true, false, false};
    const TTacticAbilities shoot{false, true, false};
    const TTacticAbilities cast{false, false, true};
    const TTacticAbilities meleeShoot{true, true, false};
    const TTacticAbilities shootCast{false, true, true};
    const TTacticAbilities none{};
    struct Case {
        int32_t id;
        TTacticAbilities abilities;
        TTacticChoice choice;
    };
    // The last field is the guard. Guarded ids share the tactic of an unguarded one: 4 becomes 1,
    // 103 becomes 100, 201 becomes 200. Where the ability is missing, another group is taken and
    // the guard is lost: 203 with melee alone gives a plain 1. Id 1 without melee prefers casting
    // to shooting, so it gives 200 when both are possible. For 307 to 309 the attack kind does not
    // follow the abilities: 309 is melee even for an agent that can only cast.
    const Case cases[] = {
        {1, melee, {1, kAttackMelee, 0, false}},
        {4, melee, {1, kAttackMelee, 0, true}},
        {2, all, {2, kAttackMelee, 0, false}},
        {5, all, {2, kAttackMelee, 0, true}},
        {3, melee, {3, kAttackMelee, 0, false}},
        {6, melee, {3, kAttackMelee, 0, true}},
        {1, shoot, {100, kAttackRanged, 1, false}},
        {1, shootCast, {200, kAttackMagic, 0, false}},
        {100, shoot, {100, kAttackRanged, 1, false}},
        {103, shoot, {100, kAttackRanged, 1, true}},
        {101, all, {101, kAttackRanged, 1, false}},
        {104, shoot, {101, kAttackRanged, 1, true}},
        {102, meleeShoot, {102, kAttackRanged, 1, false}},
        {105, meleeShoot, {102, kAttackRanged, 1, true}},
        {102, shoot, {100, kAttackRanged, 1, false}},
        {100, melee, {1, kAttackMelee, 0, false}},
        {200, cast, {200, kAttackMagic, 0, false}},
        {201, all, {200, kAttackMagic, 0, true}},
        {202, cast, {202, kAttackMagic, 0, false}},
        {203, cast, {202, kAttackMagic, 0, true}},
        {200, meleeShoot, {100, kAttackRanged, 1, false}},
        {203, melee, {1, kAttackMelee, 0, false}},
        {200, none, {}},
        {300, all, {300, kAttackRanged, 1, false}},
        {300, melee, {300, kAttackMelee, 0, false}},
        {300, cast, {300, kAttackMagic, 0, false}},
        {300, none, {300, kAttackMelee, -1, false}},
        {301, melee, {301, kAttackMelee, 0, false}},
        {302, shoot, {301, kAttackRanged, 1, true}},
        {303, cast, {303, kAttackMagic, 0, false}},
        {304, melee, {303, kAttackMelee, 0, true}},
        {305, melee, {305, kAttackMelee, 0, false}},
        {306, shoot, {305, kAttackRanged, 1, true}},
        {307, melee, {307, kAttackMagic, 0, false}},
        {308, none, {308, kAttackMagic, 0, false}},
        {309, cast, {309, kAttackMelee, 0, false}},
        {0, melee, {1, kAttackMelee, 0, false}},
        {7, shoot, {100, kAttackRanged, 1, false}},
        {999, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ChooseTactic(c.id, c.abilities), c.choice);
        // Rows without a tactic have nothing to build. For the others MakeTactic must return an
        // object that carries the same id, so a new id in the table also needs its tactic there.
        if (c.choice.tactic >= 0) {
            CAgentFight fight;
            auto tactic = MakeTactic(c.choice.tactic, fight);
            ASSERT_NE(tactic, nullptr);
            EXPECT_EQ(tactic->tacticId, c.choice.tactic);
        }
    }
}

// Init takes the class's tactic ids; a party member never casts; the leader
// gets melee or, in the ranged stance, the archer.
TEST_F(AgentFightTest, InitChoosesByIdAndKind)
{
    m_gameClock.Record().gameTicks = 150;
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    // Gives the agent the means to cast, so that id 201 can end in a magic tactic below.
    a.m_magic = std::make_unique<CAgentMagic>();
    a.StartFight(b.Index, 4);
    ASSERT_NE(a.m_fight->tactic, nullptr);
    EXPECT_EQ(a.m_fight->tactic->tacticId, 1);
    EXPECT_EQ(a.m_fight->tactic->marks & kTacticGuard, kTacticGuard);
    // Needed between the starts: on the same target StartFight keeps the running fight, and the
    // next checks would then read the old tactic.
    a.StopFight();
    a.StartFight(b.Index, 201);
    EXPECT_EQ(a.m_fight->tactic->tacticId, 200);
    EXPECT_EQ(a.m_fight->attackKind, kAttackMagic);
    a.StopFight();

    a.StateFlags |= SF_PartyMember;
    // The same id gave a magic tactic above. m_magic is still set, so it is the party flag that
    // makes the choice fall back to melee.
    a.StartFight(b.Index, 201);
    EXPECT_NE(dynamic_cast<CPartyFight*>(a.m_fight.get()), nullptr);
    EXPECT_EQ(a.m_fight->tactic->tacticId, 1) << "party members do not cast";
    a.StopFight();
    a.StartFight(b.Index, 305);
    EXPECT_EQ(a.m_fight->attackKind, kAttackMelee);
    a.StopFight();

    // Restarting on the same target keeps the fight.
    a.StartFight(b.Index, 1);
    CAgentFight* kept = a.m_fight.get();
    a.StartFight(b.Index, 2);
    EXPECT_EQ(a.m_fight.get(), kept);
}

TEST_F(AgentFightTest, StepToBestNeighbourNeverTakesAnEqualMetric)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 9, kRow, kFightAlignmentB);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->target = b.Index;
    CTactic tactic(*a.m_fight, 1);
    // An empty grid: every crowd metric is 0, no step.
    EXPECT_EQ(tactic.StepToBestNeighbour(&CTactic::CrowdMetric, 0), 0);
    EXPECT_EQ(a.Walkcount, 0);
    // A wall on one side makes the other side better.
    Paint(kColumn - 4, kRow - 2, {"#####", "#####"});
    // A lower metric is better: it is 0 on the empty grid and above 0 beside the wall. It is
    // checked first because the call above took no step from 0, so the step below would prove
    // nothing if the wall had not raised it.
    const int32_t before = tactic.CrowdMetric(a.CellX(), a.CellY());
    ASSERT_GT(before, 0);
    EXPECT_EQ(tactic.StepToBestNeighbour(&CTactic::CrowdMetric, 0), 1);
    EXPECT_GT(a.Walkcount, 0);
}

// The guard sends the owner home when it chased more than twice its sight,
// unless the target is within half its sight.
TEST_F(AgentFightTest, GuardSendsTheOwnerHome)
{
    // With a sight of 4 the chase may go 8 cells from home, the column where the fighter was
    // added, and a target within 2 cells overrides that limit.
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA, 12, 4);
    CNpc& b = AddFighter(kColumn + 20, kRow, kFightAlignmentB);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->target = b.Index;
    CMeleeTactic tactic(*a.m_fight, 1);
    tactic.marks = kTacticGuard;
    a.SetPosition(kColumn + 9, kRow, 0);
    EXPECT_EQ(tactic.CheckGuard(), 1) << "9 cells from home, target 11 away";
    EXPECT_EQ(a.CellDestinationX, kColumn);
    a.SetPosition(kColumn + 8, kRow, 0);
    EXPECT_EQ(tactic.CheckGuard(), 0) << "twice the sight is allowed";
    // 18 cells from home is far beyond 8, but the target is only 20 - 18 = 2 cells away, exactly
    // half the sight, so the owner stays.
    a.SetPosition(kColumn + 18, kRow, 0);
    EXPECT_EQ(tactic.CheckGuard(), 0) << "the target is within half the sight";
    // Back at 9 cells, where the guard sent the owner home before: without the mark the distance
    // no longer matters.
    tactic.marks = 0;
    a.SetPosition(kColumn + 9, kRow, 0);
    EXPECT_EQ(tactic.CheckGuard(), 0);
}

// The mine layer: never within 64 pixels, one mine every 10 seconds of the
// injectable clock, at most 10.
TEST_F(AgentFightTest, MineLayerCooldownOnTheClock)
{
    CExplosionManager explosions;
    g_ExplosionManager = &explosions;
    const auto mines = [&] { return int(explosions.Explosions().size()); };
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 4, kRow, kFightAlignmentB);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->target = b.Index;
    CMineLayerTactic tactic(*a.m_fight, 301);
    tactic.owner = &a;
    EXPECT_EQ(tactic.timer.cooldown, 10);
    // The cooldown counts whole seconds. 9999 milliseconds hold nine of them, which leaves 10 - 9
    // = 1; the last one goes at 10000.
    s_fightNow = 9999;
    tactic.timer.Tick();
    EXPECT_EQ(tactic.timer.cooldown, 1);
    s_fightNow = 10000;
    tactic.timer.Tick();
    EXPECT_EQ(tactic.timer.cooldown, 0);
    EXPECT_EQ(tactic.Execute(), kFightBusy);
    ASSERT_EQ(mines(), 1);
    // A spider mine at the layer's point, of its alignment, the layer its owner.
    const TExplosion mine = explosions.Explosions()[0];
    EXPECT_EQ(mine.kind, kSpiderMineExplosion);
    EXPECT_EQ(mine.owner, kFightAlignmentA);
    EXPECT_EQ(mine.source, int32_t(a.Index));
    EXPECT_EQ(mine.x, a.TrueX());
    EXPECT_EQ(mine.y, a.TrueY());
    // One of the ten mines is used up, and laying it starts both a retreat of 4 steps and a new
    // cooldown.
    EXPECT_EQ(tactic.minesLeft, 9);
    EXPECT_EQ(tactic.retreatSteps, 4);
    EXPECT_EQ(tactic.timer.cooldown, 10);
    // Clears the retreat and the cooldown, so that the empty stock is what keeps the next mine
    // from being laid.
    tactic.retreatSteps = 0;
    tactic.minesLeft = 0;
    tactic.timer.cooldown = 0;
    tactic.Execute();
    EXPECT_EQ(mines(), 1) << "no mines left";
    tactic.minesLeft = 5;
    b.SetPosition(kColumn + 1, kRow, 0);
    // Clears any walk the previous call began. The stock is filled again, and the target now
    // stands on the neighbouring cell.
    a.Walkcount = 0;
    tactic.Execute();
    EXPECT_EQ(mines(), 1) << "too close";
    // `explosions` is a local, so the global must not keep pointing at it after the test.
    g_ExplosionManager = nullptr;
}

// A mage below two thirds of its hit points alternates spells 4 and 24 by
// its own cast counts.
TEST_F(AgentFightTest, MageAlternatesHealAndDrain)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 3, kRow, kFightAlignmentB);
    a.m_magic = std::make_unique<CAgentMagic>();
    for (int32_t spell : {4, 24}) {
        // Each spell's bit is set in both masks; 4 and 24 both fit in word 0.
        a.ClassValues.SpellKnowledge[0] |= 1u << spell;
        a.ClassValues.SpellLearned[0] |= 1u << spell;
    }
    a.ClassValues.MagicSpeed = 20;
    a.m_statistics->Hp = 19;
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->target = b.Index;
    // One tactic object has to serve the whole loop, because the alternation rests on the counts
    // it keeps: with none cast it takes 4, after one 4 it takes 24, and with one of each it takes
    // 4 again.
    CMageTactic mage(*a.m_fight, 200);
    mage.owner = &a;
    std::vector<int32_t> spells;
    for (int i = 0; i < 4; ++i) {
        // Each cast sets the delay to MagicSpeed, 20, so it is cleared here to let the mage decide
        // again without waiting.
        a.m_fight->attackDelay = 0;
        EXPECT_EQ(mage.Execute(), kFightBusy);
        EXPECT_EQ(a.m_fight->attackDelay, 20);
        ASSERT_EQ(m_spells.CastRequests().size(), size_t(i + 1));
        // Word 1: the type.
        spells.push_back(m_spells.CastRequests().back().Word(1));
        // The cast, its animation and the spell are over before the next
        // decision.
        a.m_magic->CastingFinished();
        a.m_actionSequence.reset();
        // This does not empty the recorded cast requests: their number still grows by one on each
        // pass, and the first two are read after the loop.
        m_spells.Clear();
    }
    EXPECT_EQ(spells, (std::vector<int32_t>{4, 24, 4, 24}));
    // The request's words 2 and 3: source and target.
    EXPECT_EQ(m_spells.CastRequests()[0].Word(2), a.Index);
    EXPECT_EQ(m_spells.CastRequests()[0].Word(3), a.Index) << "4 on itself";
    EXPECT_EQ(m_spells.CastRequests()[1].Word(3), b.Index) << "24 on the target";
}

// A battle mage that just attacked tries a spell next half of the time.
TEST_F(AgentFightTest, BattleMageCastsNextHalfTheTime)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->agent = &a;
    a.m_fight->target = b.Index;
    int marked = 0;
    // A fixed seed makes the rolls the same on each run.
    SeedRand(5);
    for (int i = 0; i < 400; ++i) {
        // A new tactic each time, so a castNext left from the pass before cannot be counted again
        // or change what Execute does.
        CBattleMageTactic tactic(*a.m_fight, 202);
        tactic.owner = &a;
        a.m_fight->attackDelay = 0;
        a.m_actionSequence.reset();
        EXPECT_EQ(tactic.Execute(), kFightBusy);
        marked += tactic.castNext;
    }
    // Half of 400 is 200. The bounds leave 60 on either side, six times the standard deviation of
    // 10 for even odds.
    EXPECT_GT(marked, 140);
    EXPECT_LT(marked, 260);
}

// ---- client fight

TEST_F(AgentFightTest, ClientFight)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    CClientFight fight;
    fight.agent = &a;
    fight.SetClientTarget(b.Index);
    a.Synchparameter = 1;
    EXPECT_EQ(fight.Update(), kFightWalk) << "a sync move runs, even in reach";
    EXPECT_EQ(a.m_actionSequence, nullptr);
    a.Synchparameter = 0;
    EXPECT_EQ(fight.Update(), kFightBusy);
    ASSERT_NE(a.m_actionSequence, nullptr);
    EXPECT_EQ(fight.attackDelay, 10);
    // Drops the swing but leaves the delay at 10, so the delay alone must hold back the next one.
    a.m_actionSequence.reset();
    fight.Update();
    EXPECT_EQ(a.m_actionSequence, nullptr) << "waiting for the delay";
    // Naming the same target again clears the delay, so the client swings without waiting out the
    // rest of it.
    fight.SetClientTarget(b.Index);
    fight.SetClientTarget(b.Index);
    EXPECT_EQ(fight.attackDelay, 0);
    EXPECT_EQ(fight.Update(), kFightBusy);
    EXPECT_NE(a.m_actionSequence, nullptr) << "swings at once";
    a.m_actionSequence.reset();
    b.StateFlags |= SF_Dying;
    EXPECT_EQ(fight.Update(), kFightOver);
    EXPECT_EQ(fight.target, -1);

    // A client (a message layer without a server) makes client fights.
    CMessageManager messages(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_MessageManager = &messages;
    // The target must be alive again, or it would still be in the state that ended the fight
    // above. The global is set only around StartFight, because `messages` is a local.
    b.StateFlags &= ~uint32_t(SF_Dying);
    a.StartFight(b.Index, 0);
    g_MessageManager = nullptr;
    EXPECT_NE(dynamic_cast<CClientFight*>(a.m_fight.get()), nullptr);
}

} // namespace
