/*
 * Tests how an agent's behaviour is built, how often it decides, and what a decision does to the
 * agent. A behaviour is attached to an npc, often with a sight list set by hand, and driven by
 * Tick, which counts down to a decision, or by Think, which decides at once. A decision draws a
 * situation from the sight list (1 for a party member, 2 for a hostile, else 0) and, unless a
 * check of its kind comes first, picks an action for it and counts the pick. Those counts, the
 * npc's state and the recorded destinations show the outcome.
 */
#include "BehaviourFixture.h"

#include "agents/AgentClass.h"
#include "behaviour/CrawlBehaviour.h"
#include "behaviour/GuardBehaviour.h"
#include "behaviour/TableBehaviour.h"
#include "core/RandomTable.h"

#include <typeinfo>

namespace {

class TableBehaviourTest : public BehaviourFixture {};

// Counts its decisions.
struct CountingBehaviour : CAgentBehaviour {
    void Think() override { ++decisions; }
    int decisions = 0;
};

// Returns the actions one behaviour picks in a row. The same object serves the whole run because a
// pick depends on those before it; a new one per pick would repeat the first action. PeekAction
// must foretell PickAction without advancing the sequence.
std::vector<int32_t> Picks(int32_t kind, int32_t situation, int count)
{
    CTableBehaviour behaviour(kind, 0);
    std::vector<int32_t> picks;
    for (int i = 0; i < count; ++i) {
        const int32_t peeked = behaviour.PeekAction(situation);
        picks.push_back(behaviour.PickAction(situation));
        EXPECT_EQ(peeked, picks.back());
    }
    return picks;
}

} // namespace

TEST_F(TableBehaviourTest, FactoryBuildsTheKindOfAnIdAndStoresTheCall)
{
    // All four slots hold the rabbit, so the row that falls back to the class's own behaviours
    // expects a rabbit whichever slot is taken.
    m_manager.GetClass(m_class)->behaviours[0] = kBehaviourRabbit;
    m_manager.GetClass(m_class)->behaviours[1] = kBehaviourRabbit;
    m_manager.GetClass(m_class)->behaviours[2] = kBehaviourRabbit;
    m_manager.GetClass(m_class)->behaviours[3] = kBehaviourRabbit;
    struct Case {
        int32_t id, param, alt;
        const std::type_info* built; // null: none
        // The id the npc holds after the call: the one passed or, if that is -1, the one taken in
        // its place, so {-1, 5, 7} stores 7. Ids that build nothing are stored as well.
        int32_t storedId;
    };
    const Case cases[] = {
        {kBehaviourCitizen, -1, -1, &typeid(CCitizenBehaviour), 0},
        {kBehaviourCrawler, 3, -1, &typeid(CCrawlerBehaviour), 2},
        {kBehaviourMineDropper, -1, -1, &typeid(CMineDropperBehaviour), 4},
        {kBehaviourGuard, -1, -1, &typeid(CGuardBehaviour), 5},
        {kBehaviourStrictGuard, -1, -1, &typeid(CStrictGuardBehaviour), 6},
        // A missing id takes alt, then one of the class's four.
        {-1, 5, 7, &typeid(CAnimalBehaviour), 7},
        {-1, 5, -1, &typeid(CRabbitBehaviour), 8},
        // A soldier guard without a direction is a citizen.
        {kBehaviourSoldierGuard, -1, -1, &typeid(CCitizenBehaviour), 9},
        {kBehaviourSoldierGuard, 4, -1, &typeid(CSoldierGuardBehaviour), 9},
        {kBehaviourImp, 21, -1, &typeid(CImpBehaviour), 11},
        {kBehaviourSpecialCitizen, -1, -1, &typeid(CSpecialCitizenBehaviour), 16},
        {kBehaviourWalkTo, -1, -1, nullptr, 14},
        {40, -1, -1, nullptr, 40},
    };
    CNpc& npc = Npc(300, 200);
    // Taken before the first call. SetBehaviour must destroy the old object when it sets a new
    // one, so the count stays at live + 1 from row to row and falls back to live where nothing is
    // built.
    const int32_t live = CAgentBehaviour::LiveBehaviours;
    for (const Case& c : cases) {
        npc.SetBehaviour(c.id, c.param, c.alt);
        if (c.built) {
            ASSERT_NE(npc.m_behaviour, nullptr) << c.id;
            EXPECT_EQ(typeid(*npc.m_behaviour), *c.built) << c.id;
            EXPECT_EQ(npc.m_behaviour->agent, &npc);
            EXPECT_EQ(CAgentBehaviour::LiveBehaviours, live + 1);
        } else {
            EXPECT_EQ(npc.m_behaviour, nullptr) << c.id;
            EXPECT_EQ(CAgentBehaviour::LiveBehaviours, live);
        }
        EXPECT_EQ(npc.BehaviorId, c.storedId);
        EXPECT_EQ(npc.BehaviorParam, c.param);
        EXPECT_EQ(npc.BehaviorAlt, c.alt);
    }
    npc.SetBehaviour(kBehaviourImp, 21, -1);
    EXPECT_EQ(static_cast<CTableBehaviour&>(*npc.m_behaviour).Direction, 21);
    EXPECT_EQ(static_cast<CTableBehaviour&>(*npc.m_behaviour).HomeColumn, 300);
}

TEST_F(TableBehaviourTest, DecisionsComeEveryIntervalPlusOneTicks)
{
    // The loop below can only add behaviours, so a count already above 30 would spoil the numbers
    // that follow.
    ASSERT_LE(CAgentBehaviour::LiveBehaviours, 30);
    std::vector<std::unique_ptr<CountingBehaviour>> others;
    while (CAgentBehaviour::LiveBehaviours < 30)
        others.push_back(std::make_unique<CountingBehaviour>());
    CNpc& npc = Npc(300, 200);
    CountingBehaviour behaviour; // the 31st
    behaviour.Attach(npc);
    EXPECT_EQ(behaviour.ThinkInterval, 16);
    // The first tick decides; then one decision every 17 ticks.
    std::vector<int> decisionTicks;
    for (int tick = 0; tick < 40; ++tick) {
        const int before = behaviour.decisions;
        behaviour.Tick();
        if (behaviour.decisions != before)
            decisionTicks.push_back(tick);
    }
    EXPECT_EQ(decisionTicks, (std::vector<int>{0, 17, 34}));
    CountingBehaviour more; // 32 live: one tick more
    // The interval depends on how many behaviours live, so attaching again with 32 gives 17 where
    // 31 gave 16.
    behaviour.Attach(npc);
    EXPECT_EQ(behaviour.ThinkInterval, 17);
    EXPECT_EQ(CAgentBehaviour::LiveBehaviours, 32);
    // Read before clear empties the vector. What remains afterwards is the behaviours that lived
    // before the test and the two local ones.
    const int32_t made = int32_t(others.size());
    others.clear();
    EXPECT_EQ(CAgentBehaviour::LiveBehaviours, 32 - made);
}

TEST_F(TableBehaviourTest, FairSharePicksFollowTheWeights)
{
    // Of ten picks, 4 comes four times, 2 three times, 1 twice and 3 once, interleaved rather than
    // grouped.
    EXPECT_EQ(Picks(kBehaviourCitizen, 1, 10), (std::vector<int32_t>{4, 2, 1, 4, 2, 3, 4, 1, 2, 4}));
    EXPECT_EQ(Picks(kBehaviourImp, 0, 6), (std::vector<int32_t>{0, 1, 6, 0, 1, 6}));
    EXPECT_EQ(Picks(kBehaviourCitizen, 0, 9), (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Picks(kBehaviourRabbit, 2, 3), (std::vector<int32_t>{5, 5, 5}));
}

TEST_F(TableBehaviourTest, SightListGivesSituationAndTarget)
{
    CNpc& monster = Npc(300, 200, "Monster");
    CNpc& member = Npc(320, 200, "Member");
    member.StateFlags |= SF_PartyMember;
    CNpc& enemy = Npc(340, 200, "Enemy");
    enemy.m_alignment = m_hostileAlignment;
    CNpc& bystander = Npc(340, 220, "Bystander");
    struct Case {
        std::vector<int32_t> seen;
        int32_t situation;
        int32_t target;
    };
    // A hostile outranks a party member wherever either stands in the list, and a bystander counts
    // for nothing, leaving situation 0 without a target.
    const Case cases[] = {
        {{}, 0, -1},
        {{bystander.Index}, 0, -1},
        {{bystander.Index, member.Index}, 1, member.Index},
        {{member.Index, enemy.Index}, 2, enemy.Index},
        {{enemy.Index, member.Index}, 2, enemy.Index},
        // A seen index without an agent is passed over.
        {{77, member.Index}, 1, member.Index},
    };
    for (const Case& c : cases) {
        // A new behaviour for each row starts its counts at zero, so the 1 in slot 7 of a
        // situation's counts is the one decision just made.
        CMonsterBehaviour behaviour;
        behaviour.Attach(monster);
        monster.m_sight->SetSeen(c.seen);
        behaviour.Think();
        EXPECT_EQ(behaviour.Counts[c.situation][7], 1) << c.situation;
        EXPECT_EQ(behaviour.Target, c.target) << c.situation;
    }
    // Not promoted: no decision at all.
    CMonsterBehaviour behaviour;
    behaviour.Attach(monster);
    monster.PriorityRing = 0;
    behaviour.Think();
    EXPECT_EQ(behaviour.Counts[0][7], 0);
}

TEST_F(TableBehaviourTest, KindChecksBeforeThePick)
{
    CNpc& npc = Npc(300, 200);
    // A rabbit's idle keeps it still for 24 ticks.
    {
        CRabbitBehaviour rabbit;
        rabbit.Attach(npc);
        // Replaces the interval Attach worked out from the number of living behaviours, so the
        // test doesn't depend on that number.
        rabbit.ThinkInterval = 17;
        Walking(npc);
        rabbit.Think();
        EXPECT_EQ(rabbit.Countdown, 24);
        EXPECT_TRUE(Destinations().empty());
        EXPECT_TRUE(Stood(npc));
    }
    // A tavern guest with the special pose only sits, every other tick.
    m_manager.GetClass(m_class)->SetDirectionCount(kActionSpecial, 1);
    ASSERT_TRUE(m_manager.GetClass(m_class)->HasAction(kActionSpecial));
    {
        CTavernGuestBehaviour guest(11);
        guest.Attach(npc);
        // Each pass is two ticks. The first decides and leaves a countdown of 1, the second uses
        // it up, so the next pass opens with a decision again.
        for (int i = 0; i < 3; ++i) {
            guest.Tick();
            EXPECT_EQ(guest.Countdown, 1);
            EXPECT_EQ(npc.CurrentAction, kActionSpecial);
            EXPECT_TRUE(npc.StateFlags & SF_Looping);
            EXPECT_EQ(npc.m_visualizer->targetFacing, 3);
            guest.Tick();
        }
        EXPECT_EQ(guest.Counts[0][7] + guest.Counts[1][7] + guest.Counts[2][7], 0);
    }
    // A citizen without the behaviour mark stands instead of facing or
    // approaching.
    {
        CNpc& member = Npc(302, 200, "Member");
        member.StateFlags |= SF_PartyMember;
        npc.m_sight->SetSeen(std::vector<int32_t>{member.Index});
        // One citizen serves all the decisions below, because its picks in situation 1 run 4, 2,
        // 1, 4 from a new start. A Think added or left out would shift the actions after it.
        CCitizenBehaviour citizen;
        citizen.Attach(npc);
        ForgetDestinations();
        Walking(npc);
        citizen.Think(); // action 4
        EXPECT_TRUE(Stood(npc));
        Walking(npc);
        citizen.Think(); // action 2
        EXPECT_TRUE(Stood(npc));
        EXPECT_TRUE(Destinations().empty());
        npc.StateFlags |= SF_BehaviourMark;
        ForgetDestinations();
        citizen.Think(); // action 1: wander, three cells
        EXPECT_EQ(npc.m_path.size(), 6u);
        EXPECT_EQ(npc.CurrentAction, 1);
        // An agent on its way turns to nobody: the wander ends here.
        ForgetDestinations();
        // Ends the wander by hand: the path is emptied and the npc set down in the cell it is in.
        npc.m_path.clear();
        Place(npc, npc.CellX(), npc.CellY());
        npc.m_visualizer->targetFacing = kUnturned;
        citizen.Think(); // action 4: within 128 it faces the member
        EXPECT_TRUE(Destinations().empty());
        EXPECT_EQ(npc.m_visualizer->targetFacing, FacingToward(npc, member));
    }
}

TEST_F(TableBehaviourTest, RatRunsOffAtItsFirstDecision)
{
    CNpc& npc = Npc(300, 200);
    CRatBehaviour rat;
    rat.Attach(npc);
    rat.Think();
    // The first decision clears this mark and orders the run in place of a pick, so the total
    // stays 0 until the second Think.
    EXPECT_EQ(rat.FirstDecision, 0);
    ASSERT_EQ(Destinations().size(), 1u);
    EXPECT_TRUE(npc.StateFlags & SF_Running);
    EXPECT_TRUE(npc.ExtraFlags & XF_WasRunning) << "an ordered run";
    EXPECT_TRUE(OnPath(npc)) << "a path found on the open grid";
    EXPECT_EQ(rat.Counts[0][7], 0);
    rat.Think();
    EXPECT_EQ(rat.Counts[0][7], 1);
}

TEST_F(TableBehaviourTest, KeepAwayStepsOnlyWithin512)
{
    struct Case {
        int32_t dx;
        bool steps;
    };
    // Octagonal distance 511 for dx 493, 512 for dx 494.
    for (const Case c : {Case{493, true}, Case{494, false}}) {
        CNpc& npc = Npc(600, 500);
        CNpc& enemy = Npc(600, 500, "Enemy");
        enemy.m_alignment = m_hostileAlignment;
        // Both start in one cell and the enemy is then moved in units of X, since the limit lies
        // between two neighbouring values. Fx is moved along to agree with X.
        enemy.X += c.dx;
        enemy.Fx = float(enemy.X);
        npc.m_sight->SetSeen(std::vector<int32_t>{enemy.Index});
        CCitizenBehaviour citizen;
        citizen.Attach(npc);
        const int32_t x = npc.X;
        citizen.Think();
        EXPECT_EQ(npc.X != x || npc.Walkcount > 0, c.steps) << c.dx;
    }
}

TEST_F(TableBehaviourTest, ApproachWithoutAFreeCellNearTheTargetDoesNothing)
{
    CNpc& npc = Npc(600, 500);
    CNpc& enemy = Npc(640, 500, "Enemy");
    enemy.m_alignment = m_hostileAlignment;
    // Blocks the target's cell and ten cells to each side, 21 by 21, leaving no free cell near
    // enough to approach.
    for (int32_t u = 630; u <= 650; ++u)
        for (int32_t v = 490; v <= 510; ++v)
            s_cells->CellAt(u, v).flags |= kCellBlocked;
    npc.m_sight->SetSeen(std::vector<int32_t>{enemy.Index});
    CImpBehaviour imp(0);
    imp.Attach(npc);
    const int32_t x = npc.X;
    imp.Think(); // situation 2: approach
    EXPECT_EQ(imp.Counts[2][4], 1);
    EXPECT_TRUE(Destinations().empty());
    EXPECT_EQ(npc.X, x);
    // With room near the target it asks for a path there.
    s_cells->CellAt(641, 501).flags = 0;
    imp.Think();
    EXPECT_EQ(Destinations(), std::vector<std::string>{"641,501"});
}

TEST_F(TableBehaviourTest, SoldierGuardStepsHomeUnlessItSeesAHostile)
{
    CNpc& npc = Npc(600, 500);
    CSoldierGuardBehaviour guard(4);
    // Attach takes the column the npc stands in as home, so it must come before the move to 601.
    guard.Attach(npc);
    Place(npc, 601, 500);
    guard.Think();
    EXPECT_EQ(npc.CurrentAction, 1);
    EXPECT_EQ(StepEnd(npc).first, 600);
    EXPECT_EQ(guard.Counts[0][7], 0);
    // A hostile is approached within 256, wherever home is.
    Place(npc, 700, 500);
    CNpc& enemy = Npc(720, 500, "Enemy");
    enemy.m_alignment = m_hostileAlignment;
    npc.m_sight->SetSeen(std::vector<int32_t>{enemy.Index});
    ForgetDestinations();
    guard.Think();
    EXPECT_EQ(guard.Counts[2][4], 1);
    // The enemy holds its own cell: the guard asks for the free one beside it.
    EXPECT_EQ(Destinations(), (std::vector<std::string>{"720,501"}));
    // The first three cells of the path are walked.
    EXPECT_TRUE(OnPath(npc));
    EXPECT_EQ(npc.PathLength, 3);
}
