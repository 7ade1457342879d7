#include "BehaviourFixture.h"

#include "agents/AgentManagerHooks.h"
#include "agents/AgentMovement.h"
#include "agents/AgentRecord.h"
#include "agents/EggManager.h"
#include "agents/FightTactics.h"
#include "behaviour/AgentGroup.h"
#include "behaviour/BehaviourSteps.h"
#include "core/RandomTable.h"
#include "shell/AgentWiring.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fixture maps are rows of text whose first character stands on cell
// (kMapU, kMapV): '#' blocked, '.' free; letters are free cells where the
// test puts agents.
constexpr int32_t kMapU = 600;
constexpr int32_t kMapV = 500;

class AgentGroupTest : public BehaviourFixture {
protected:
    void SetUp() override
    {
        BehaviourFixture::SetUp();
        m_hooks = g_AgentManagerHooks;
        g_AgentGroupTable = &m_table;
        SeedRand(7);
    }
    void TearDown() override
    {
        g_AgentGroupTable = nullptr;
        g_AgentManagerHooks = m_hooks;
        BehaviourFixture::TearDown();
    }

    // Blocks the '#' cells of the rows; the cell of each other character.
    std::vector<std::pair<char, std::pair<int32_t, int32_t>>> Map(const std::vector<std::string>& rows)
    {
        std::vector<std::pair<char, std::pair<int32_t, int32_t>>> marks;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const int32_t u = kMapU + int32_t(c), v = kMapV + int32_t(r);
                if (rows[r][c] == '#')
                    s_cells->CellAt(u, v).flags |= kCellBlocked;
                else if (rows[r][c] != '.')
                    marks.push_back({rows[r][c], {u, v}});
            }
        return marks;
    }
    // A member of group `number` at the cell, hostile to the others.
    CNpc& Member(int32_t number, int32_t kind, int32_t u, int32_t v)
    {
        CNpc& npc = Npc(u, v, "Member");
        npc.m_alignment = m_hostileAlignment;
        npc.CurrentDialog = -1;
        JoinAgentGroup(npc, number, kind);
        return npc;
    }
    CNpc& Enemy(int32_t u, int32_t v)
    {
        CNpc& npc = Npc(u, v, "Enemy");
        npc.m_alignment = m_otherAlignment;
        return npc;
    }
    static void Sees(CAgent& agent, std::vector<int32_t> seen) { agent.m_sight->SetSeen(seen); }
    static bool Moved(const CAgent& agent) { return agent.Walkcount > 0; }
    static int32_t Facing(const CNpc& npc) { return npc.m_visualizer->targetFacing; }
    // The agents' fights in index order, as `FightCall` writes them. The
    // fixture's class has no fight action, so a fight on the members' own
    // tactics has no tactic (0); an ordered one shows its id.
    std::vector<std::string> Fights() const
    {
        std::vector<std::string> fights;
        for (int32_t i = 0; i < m_manager.Count(); ++i) {
            const CAgent* agent = m_manager.GetAgent(i);
            if (!agent || !agent->m_fight)
                continue;
            const CTactic* tactic = agent->m_fight->tactic.get();
            fights.push_back("fight " + std::to_string(i) + ">" + std::to_string(agent->m_fight->target) + " " +
                             std::to_string(tactic ? tactic->tacticId : 0));
        }
        return fights;
    }
    // Ends the agents' fights, as a fight that is over does.
    void EndFights()
    {
        for (int32_t i = 0; i < m_manager.Count(); ++i)
            if (CAgent* agent = m_manager.GetAgent(i))
                agent->StopFight();
    }
    CGroupBehaviour& Behaviour(int32_t number) { return m_table.FindGroup(number)->Behaviour(); }

    CAgentGroupTable m_table;
    TAgentManagerHooks m_hooks;
};

std::string FightCall(int32_t agent, int32_t target, int32_t tactic)
{
    return "fight " + std::to_string(agent) + ">" + std::to_string(target) + " " + std::to_string(tactic);
}

} // namespace

TEST_F(AgentGroupTest, TableMakesGroupsOnDemandWithTheirKind)
{
    struct Case {
        int32_t kind;
        const char* name;
        bool isStupid;
    };
    const Case cases[] = {{0, "Stupid", true},  {1, "Surround", false}, {2, "Lockup", false}, {3, "Ambush", false},
                          {4, "War", false},    {5, nullptr, false},    {6, nullptr, false},  {9, nullptr, true},
                          {-3, nullptr, true}};
    int32_t number = 3;
    for (const Case& c : cases) {
        CAgentGroup* group = m_table.GetGroup(number, c.kind);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Number, number);
        EXPECT_EQ(group->Behaviour().Number, number);
        EXPECT_EQ(dynamic_cast<CStupidGroupBehaviour*>(&group->Behaviour()) != nullptr, c.isStupid) << c.kind;
        // The kind of an existing group is ignored.
        EXPECT_EQ(m_table.GetGroup(number, kGroupWar), group);
        EXPECT_EQ(CAgentGroupTable::KindName(c.kind) ? std::string(CAgentGroupTable::KindName(c.kind)) : "",
                  c.name ? c.name : "");
        if (c.name) {
            EXPECT_EQ(CAgentGroupTable::FindKind(c.name), c.kind);
        }
        ++number;
    }
    EXPECT_EQ(m_table.Length(), number);
    EXPECT_EQ(m_table.FindGroup(0), nullptr);
    EXPECT_EQ(m_table.GetGroup(-1, 0), nullptr);
    // A number past the bound makes no group and does not grow the table.
    for (const int32_t far : {kMaxAgentGroup + 1, 0x7FFFFFFF})
        EXPECT_EQ(m_table.GetGroup(far, 0), nullptr) << far;
    EXPECT_EQ(m_table.Length(), number);
    ASSERT_NE(m_table.GetGroup(kMaxAgentGroup, 0), nullptr);
    EXPECT_EQ(m_table.Length(), kMaxAgentGroup + 1);
    EXPECT_EQ(CAgentGroupTable::FindKind("surROUND"), 1);
    EXPECT_EQ(CAgentGroupTable::FindKind("Talking"), -1);
    EXPECT_EQ(CAgentGroupTable::FindKind("Patrol"), -1);
}

TEST_F(AgentGroupTest, MembersKeepTheirPlacesAsOthersLeave)
{
    CNpc& a = Member(2, kGroupStupid, 600, 500);
    CNpc& b = Member(2, kGroupStupid, 602, 500);
    CNpc& c = Member(2, kGroupStupid, 604, 500);
    EXPECT_EQ(a.GroupIndex, 0);
    EXPECT_EQ(c.GroupIndex, 2);
    EXPECT_TRUE(b.ExtraFlags & XF_GroupControlled);
    LeaveAgentGroup(a);
    EXPECT_EQ(a.Group, -1);
    EXPECT_EQ(a.GroupIndex, -1);
    EXPECT_EQ(b.GroupIndex, 0);
    EXPECT_EQ(c.GroupIndex, 1);
    EXPECT_EQ(m_table.FindGroup(2)->Members(), (std::vector<int32_t>{b.Index, c.Index}));
    // An agent that no longer holds its place leaves nothing else.
    c.GroupIndex = 0;
    LeaveAgentGroup(c);
    EXPECT_EQ(m_table.FindGroup(2)->MemberCount(), 2);
}

TEST_F(AgentGroupTest, AgentManagerJoinsAndLeavesThroughItsHooks)
{
    InstallAgentGroups();
    const int32_t index = m_manager.AddAgent("Ghoul", m_class, nullptr, 4, kGroupAmbush);
    CAgent* agent = m_manager.GetAgent(index);
    EXPECT_EQ(agent->Group, 4);
    EXPECT_EQ(agent->GroupIndex, 0);
    EXPECT_TRUE(agent->ExtraFlags & XF_GroupControlled);
    EXPECT_NE(dynamic_cast<CAmbushGroupBehaviour*>(&Behaviour(4)), nullptr);
    EXPECT_NE(g_AgentSeams.groupBehaviours, nullptr);
    // Without a kind no group is joined.
    EXPECT_EQ(m_manager.GetAgent(m_manager.AddAgent("Lone", m_class, nullptr, 4, -1))->Group, -1);
    m_manager.RemoveAgent(index);
    EXPECT_EQ(m_table.FindGroup(4)->MemberCount(), 0);
}

// Groups are not saved: a loaded table makes them anew from the members'
// places, in the order of the places, with the kind the loaded eggs give the
// group (a member's own egg first), whatever behaviour the members chose
// since they hatched.
TEST_F(AgentGroupTest, LoadedAgentsRejoinTheirGroupsInTheirPlaces)
{
    CEggManager eggs;
    const int32_t patrolEgg = eggs.AddEgg(0, 0, 0, 2, kGroupPatrol, -1, -1, false);
    eggs.AddEgg(0, 0, 0, 3, kGroupAmbush, -1, -1, false);
    CNpc& a = Npc(600, 500, "A");
    CNpc& b = Npc(602, 500, "B");
    CNpc& c = Npc(604, 500, "C");
    CNpc& lone = Npc(606, 500, "Lone");
    a.SourceEgg = patrolEgg;
    const struct {
        CNpc& agent;
        int32_t group, position, behaviour;
    } saved[] = {{a, 2, 1, kGroupWar}, {b, 2, 0, 11}, {c, 3, 0, kGroupStupid}, {lone, -1, -1, -1}};
    for (const auto& place : saved) {
        place.agent.Group = place.group;
        place.agent.GroupIndex = place.position;
        place.agent.BehaviorId = place.behaviour;
    }
    // A group of the game before the load.
    m_table.GetGroup(5, kGroupStupid)->AddAgent(lone.Index);

    RejoinAgentGroups(m_manager, eggs);
    EXPECT_EQ(m_table.FindGroup(5), nullptr);
    EXPECT_EQ(m_table.FindGroup(2)->Members(), (std::vector<int32_t>{b.Index, a.Index}));
    EXPECT_EQ(m_table.FindGroup(3)->Members(), (std::vector<int32_t>{c.Index}));
    for (const auto& place : saved) {
        EXPECT_EQ(place.agent.Group, place.group) << place.agent.m_name;
        EXPECT_EQ(place.agent.GroupIndex, place.position) << place.agent.m_name;
    }
    EXPECT_NE(dynamic_cast<CPatrolGroupBehaviour*>(&Behaviour(2)), nullptr);
    EXPECT_NE(dynamic_cast<CAmbushGroupBehaviour*>(&Behaviour(3)), nullptr);
    EXPECT_TRUE(a.ExtraFlags & XF_GroupControlled);
}

// A loaded member whose group no egg holds, or whose eggs name a kind no
// group has, stops the load naming the agent.
TEST_F(AgentGroupTest, ALoadedGroupOfAnUnknownKindNamesTheAgent)
{
    const struct {
        int32_t eggKind;
        const char* text;
    } cases[] = {
        {9, "Agent Ghoul (0) is in group 4 of unknown kind 9"},
        {-1, "Agent Ghoul (0) is in group 4 of unknown kind -1"},
    };
    CNpc& ghoul = Npc(600, 500, "Ghoul");
    ghoul.Group = 4;
    ghoul.GroupIndex = 0;
    ghoul.BehaviorId = kGroupWar;
    for (const auto& c : cases) {
        CEggManager eggs;
        if (c.eggKind != -1)
            eggs.AddEgg(0, 0, 0, 4, c.eggKind, -1, -1, false);
        const FatalResult result = CatchFatal([&] { RejoinAgentGroups(m_manager, eggs); });
        EXPECT_TRUE(result.raised) << c.eggKind;
        EXPECT_EQ(result.text, c.text);
    }
}

TEST_F(AgentGroupTest, EnemiesArePooledFromSightAndMemory)
{
    CNpc& a = Member(1, kGroupStupid, 600, 500);
    CNpc& b = Member(1, kGroupStupid, 601, 500);
    CNpc& e1 = Enemy(610, 500);
    CNpc& e2 = Enemy(611, 500);
    CNpc& hidden = Enemy(612, 500);
    hidden.ExtraFlags |= XF_InShadows;
    CNpc& dead = Enemy(613, 500);
    dead.StateFlags |= SF_Dead;
    CNpc& friendMember = Member(1, kGroupStupid, 602, 500);
    friendMember.m_alignment = m_otherAlignment;
    // Only the first countable agent of each list counts.
    Sees(a, {hidden.Index, dead.Index, e1.Index, e2.Index});
    b.m_sight->Memory[0] = {e1.Index, 100};
    b.m_sight->Memory[1] = {e2.Index, 100};
    b.m_sight->MemoryCount = 2;
    Sees(b, {e2.Index});
    b.m_fight = std::make_unique<CAgentFight>();
    b.m_fight->target = e1.Index;
    // Not hostile: sees nobody as an enemy.
    Sees(friendMember, {e1.Index});
    // Frozen members collect but do not act.
    a.ExtraFlags |= XF_Frozen;
    friendMember.ExtraFlags |= XF_Frozen;
    CGroupBehaviour& behaviour = Behaviour(1);
    behaviour.Process();
    ASSERT_EQ(behaviour.EnemyCount, 2);
    EXPECT_EQ(behaviour.Enemies[0].Index, e1.Index);
    EXPECT_EQ(behaviour.Enemies[0].SeenBy, 2);
    EXPECT_EQ(behaviour.Enemies[0].TargetedBy, 1);
    EXPECT_EQ(behaviour.Enemies[1].Index, e2.Index);
    EXPECT_EQ(behaviour.Enemies[1].SeenBy, 1);
}

TEST_F(AgentGroupTest, EnemyListHoldsSixteen)
{
    std::vector<int32_t> enemies;
    for (int32_t i = 0; i < 18; ++i)
        enemies.push_back(Enemy(620 + i, 510).Index);
    for (int32_t i = 0; i < 18; ++i)
        Sees(Member(1, kGroupWar, 600 + 2 * i, 500), {enemies[size_t(i)]});
    CGroupBehaviour& behaviour = Behaviour(1);
    behaviour.Process();
    EXPECT_EQ(behaviour.EnemyCount, kGroupEnemySlots);
    EXPECT_EQ(behaviour.Enemies[15].Index, enemies[15]);
}

TEST_F(AgentGroupTest, OutnumberedGroupSpreadsOutInsteadOfAttacking)
{
    // Three members side by side, as many enemies: the outer two step out
    // of the others' marked cells, the middle one finds no clearer cell
    // and stands with its own cell marked again.
    const auto marks = Map({"........",
                            "...ABC..",
                            "........"});
    std::vector<CNpc*> members;
    for (const auto& mark : marks)
        members.push_back(&Member(1, kGroupStupid, mark.second.first, mark.second.second));
    const std::vector<int32_t> enemies = {Enemy(640, 520).Index, Enemy(641, 520).Index, Enemy(642, 520).Index};
    for (size_t i = 0; i < 3; ++i) {
        Sees(*members[i], {enemies[i]});
        members[i]->UpdateReservedCell();
    }
    Walking(*members[1]);
    Behaviour(1).Process();
    EXPECT_TRUE(Fights().empty());
    EXPECT_TRUE(Moved(*members[0]));
    EXPECT_FALSE(Moved(*members[1]));
    EXPECT_TRUE(Moved(*members[2]));
    EXPECT_TRUE(Destinations().empty());
    EXPECT_TRUE(Stood(*members[1]));
    EXPECT_TRUE(s_cells->CellAt(members[1]->CellX(), members[1]->CellY()).flags & kMoveMarked);
    for (const CNpc* member : members)
        EXPECT_TRUE(member->StateFlags & SF_FightMode);
}

TEST_F(AgentGroupTest, LoneEnemySeenByOneMemberFetchesTheOthers)
{
    CNpc& scout = Member(1, kGroupStupid, 610, 500);
    CNpc& b = Member(1, kGroupStupid, 600, 500);
    Member(1, kGroupStupid, 600, 502);
    CNpc& enemy = Enemy(615, 500);
    Sees(scout, {enemy.Index});
    Behaviour(1).Process();
    EXPECT_TRUE(Fights().empty());
    ASSERT_TRUE(Moved(scout));
    // Towards the others: a step with a negative u.
    EXPECT_LT(kStepDirections[Facing(scout)].du, 0);
    // The others see nothing and gather as well.
    EXPECT_TRUE(Moved(b));
}

TEST_F(AgentGroupTest, StupidMembersTakeRangeOrAttack)
{
    // A corridor along the enemy's row: the only step of the first eight
    // directions is one cell towards the enemy.
    struct Case {
        int32_t distance;
        bool moves;
        bool attacks;
    };
    const Case cases[] = {{7, true, false}, {6, true, false}, {5, true, true}, {4, true, true}, {2, false, true}};
    int32_t number = 1;
    for (const Case& c : cases) {
        const int32_t v = kMapV + 10 * number;
        for (int32_t u = 580; u < 660; ++u)
            for (const int32_t dv : {-2, -1, 1, 2})
                s_cells->CellAt(u, v + dv).flags |= kCellBlocked;
        CNpc& enemy = Enemy(600, v);
        CNpc& member = Member(number, kGroupStupid, 600 + c.distance, v);
        CNpc& far = Member(number, kGroupStupid, 640, v);
        // Seen by both: not a lone enemy.
        Sees(member, {enemy.Index});
        Sees(far, {enemy.Index});
        ForgetDestinations();
        EndFights();
        Behaviour(number).Process();
        EXPECT_EQ(Moved(member), c.moves) << c.distance;
        if (c.moves) {
            EXPECT_EQ(Facing(member), 4) << c.distance;
        }
        const std::vector<std::string> fights = Fights();
        const bool attacked = !fights.empty() && fights[0] == FightCall(member.Index, enemy.Index, 0);
        EXPECT_EQ(attacked, c.attacks) << c.distance;
        if (c.attacks) {
            EXPECT_EQ(Behaviour(number).Enemies[0].TargetedBy, 1);
        }
        ++number;
    }
}

TEST_F(AgentGroupTest, LockupStartsWithItsTacticOncePerFight)
{
    CNpc& a = Member(1, kGroupLockup, 600, 500);
    CNpc& b = Member(1, kGroupLockup, 603, 500);
    CNpc& enemy = Enemy(610, 500);
    Sees(a, {enemy.Index});
    Sees(b, {enemy.Index});
    auto& lockup = static_cast<CLockupGroupBehaviour&>(Behaviour(1));
    lockup.Process();
    EXPECT_EQ(Fights(), (std::vector<std::string>{FightCall(a.Index, enemy.Index, 300),
                                                  FightCall(b.Index, enemy.Index, 0)}));
    // Fighting members are left alone; once their fights are over the next
    // start of the same encounter is a plain one.
    lockup.Process();
    EXPECT_EQ(Fights(), (std::vector<std::string>{FightCall(a.Index, enemy.Index, 300),
                                                  FightCall(b.Index, enemy.Index, 0)}));
    EndFights();
    lockup.Process();
    EXPECT_EQ(Fights(), (std::vector<std::string>{FightCall(a.Index, enemy.Index, 0),
                                                  FightCall(b.Index, enemy.Index, 0)}));
    // A step without enemies ends the fight; the next starts afresh.
    EndFights();
    Sees(a, {});
    Sees(b, {});
    lockup.Process();
    lockup.Process();
    EXPECT_EQ(lockup.LockupStarted, 0);
    Sees(a, {enemy.Index});
    Sees(b, {enemy.Index});
    a.Walkcount = b.Walkcount = 0;
    ForgetDestinations();
    lockup.Process();
    ASSERT_FALSE(Fights().empty());
    EXPECT_EQ(Fights()[0], FightCall(a.Index, enemy.Index, 300));
}

TEST_F(AgentGroupTest, SurroundPlacesUntilItsMovesAreUsed)
{
    CNpc& a = Member(1, kGroupSurround, 600, 500);
    CNpc& b = Member(1, kGroupSurround, 600, 503);
    CNpc& enemy = Enemy(604, 500);
    Sees(a, {enemy.Index});
    Sees(b, {enemy.Index});
    auto& surround = static_cast<CSurroundGroupBehaviour&>(Behaviour(1));
    surround.Process();
    EXPECT_TRUE(Fights().empty());
    EXPECT_EQ(surround.SurroundCount, 2);
    for (const CNpc* member : {&a, &b}) {
        EXPECT_TRUE(member->StateFlags & SF_Running);
        EXPECT_TRUE(member->ExtraFlags & XF_WasRunning) << "an ordered run";
    }
    a.Walkcount = b.Walkcount = 0;
    surround.SurroundCount = CSurroundGroupBehaviour::kPlacementMoves;
    surround.Process();
    EXPECT_EQ(Fights(), (std::vector<std::string>{FightCall(a.Index, enemy.Index, 0),
                                                  FightCall(b.Index, enemy.Index, 0)}));
    // No enemies: the count starts again, and nobody runs.
    EndFights();
    Sees(a, {});
    Sees(b, {});
    a.Walkcount = b.Walkcount = 0;
    ForgetDestinations();
    surround.Process();
    EXPECT_EQ(surround.SurroundCount, 0);
    EXPECT_FALSE(a.StateFlags & SF_Running);
    EXPECT_FALSE(b.StateFlags & SF_Running);
    EXPECT_FALSE(a.StateFlags & SF_FightMode);
}

TEST_F(AgentGroupTest, WarGoesForTheLeastAttendedEnemy)
{
    CNpc& a = Member(1, kGroupWar, 600, 500);
    CNpc& b = Member(1, kGroupWar, 602, 500);
    CNpc& c = Member(1, kGroupWar, 604, 500);
    CNpc& e1 = Enemy(610, 500);
    CNpc& e2 = Enemy(610, 503);
    Sees(a, {e1.Index});
    Sees(b, {e1.Index});
    Sees(c, {e2.Index});
    Behaviour(1).Process();
    // e2 is seen by fewer; then each attack raises the count it is chosen by.
    EXPECT_EQ(Fights(), (std::vector<std::string>{FightCall(a.Index, e2.Index, 0), FightCall(b.Index, e1.Index, 0),
                                                  FightCall(c.Index, e2.Index, 0)}));
}

TEST_F(AgentGroupTest, QuietStupidGroupSpreadsOut)
{
    CNpc& a = Member(1, kGroupStupid, 600, 500);
    CNpc& b = Member(1, kGroupStupid, 601, 500);
    const int32_t before = CellDistance(a.CellX(), a.CellY(), b.CellX(), b.CellY());
    Behaviour(1).Process();
    ASSERT_TRUE(Moved(a));
    const StepDirection& step = kStepDirections[Facing(a)];
    EXPECT_GT(CellDistance(a.CellX() + step.du, a.CellY() + step.dv, b.CellX(), b.CellY()), before);
    EXPECT_FALSE(a.StateFlags & SF_FightMode);
}

TEST_F(AgentGroupTest, ActionSequenceEndsTheStep)
{
    CNpc& a = Member(1, kGroupWar, 600, 500);
    CNpc& b = Member(1, kGroupWar, 602, 500);
    CNpc& enemy = Enemy(610, 500);
    Sees(a, {enemy.Index});
    Sees(b, {enemy.Index});
    a.m_actionSequence = std::make_unique<CActionSequence>();
    Behaviour(1).Process();
    EXPECT_TRUE(Destinations().empty());
    EXPECT_TRUE(Fights().empty());
    EXPECT_EQ(Behaviour(1).EnemyCount, 1);
}

TEST_F(AgentGroupTest, PatrolMovesEveryMemberOneSpotOnAfterEachPause)
{
    const int32_t cells[4][2] = {{600, 500}, {610, 500}, {610, 510}, {600, 510}};
    std::vector<CNpc*> members;
    for (const auto& cell : cells)
        members.push_back(&Member(1, kGroupPatrol, cell[0], cell[1]));
    auto& patrol = static_cast<CPatrolGroupBehaviour&>(Behaviour(1));
    const auto moves = [&](int32_t rotation) {
        std::vector<std::string> expected;
        for (int32_t m = 1; m <= 4; ++m) {
            const auto& spot = cells[(rotation + m) % 4];
            expected.push_back(std::to_string(spot[0]) + "," + std::to_string(spot[1]));
        }
        return expected;
    };
    patrol.Process();
    EXPECT_EQ(Destinations(), moves(0));
    EXPECT_EQ(patrol.Rotation, 1);
    EXPECT_GE(patrol.Pause, 16);
    EXPECT_LT(patrol.Pause, 16 + 64);
    // The pause: everybody stands, once per step.
    const int32_t pause = patrol.Pause;
    for (int32_t i = 0; i < pause; ++i) {
        ForgetDestinations();
        for (CNpc* member : members)
            Walking(*member);
        patrol.Process();
        EXPECT_TRUE(Destinations().empty());
        for (const CNpc* member : members)
            EXPECT_TRUE(Stood(*member)) << i;
    }
    ForgetDestinations();
    patrol.Process();
    EXPECT_EQ(Destinations(), moves(1));
}

TEST_F(AgentGroupTest, TalkingSendsOneMemberToAnotherSpot)
{
    CNpc& a = Member(1, kGroupTalking, 600, 500);
    CNpc& b = Member(1, kGroupTalking, 604, 500);
    CNpc& c = Member(1, kGroupTalking, 604, 504);
    auto& talking = static_cast<CTalkingGroupBehaviour&>(Behaviour(1));
    const auto unturn = [&] {
        for (CNpc* member : {&a, &b, &c})
            member->m_visualizer->targetFacing = kUnturned;
    };
    unturn();
    talking.Process();
    ASSERT_EQ(talking.Spots.size(), 3u);
    // The spots are the members' cells, in member order.
    const std::vector<std::pair<int32_t, int32_t>> cells = {{600, 500}, {604, 500}, {604, 504}};
    for (size_t m = 0; m < cells.size(); ++m) {
        EXPECT_EQ(talking.Spots[m].Column, cells[m].first);
        EXPECT_EQ(talking.Spots[m].Row, cells[m].second);
    }
    EXPECT_LE(Destinations().size(), 1u);
    int32_t turned = 0;
    for (const CNpc* member : {&a, &b, &c})
        turned += member->m_visualizer->targetFacing != kUnturned;
    EXPECT_EQ(turned, 2);
    EXPECT_GE(talking.Pause, 16);
    // While the pause lasts everybody turns to the nearest member.
    ForgetDestinations();
    unturn();
    talking.Process();
    EXPECT_TRUE(Destinations().empty());
    EXPECT_EQ(a.m_visualizer->targetFacing, FacingToward(a, b));
    EXPECT_EQ(b.m_visualizer->targetFacing, FacingToward(b, a));
    EXPECT_EQ(c.m_visualizer->targetFacing, FacingToward(c, b));
    // A member on a path holds the group.
    c.PathLength = 3;
    const int32_t pause = talking.Pause;
    talking.Process();
    EXPECT_EQ(talking.Pause, pause);
    // After the pause, with everybody off the spots, one member is sent on
    // a path to a spot and the others turn.
    c.PathLength = 0;
    talking.Pause = 0;
    for (CNpc* member : {&a, &b, &c})
        Place(*member, member->CellX(), member->CellY() + 2);
    unturn();
    talking.Process();
    const std::vector<std::string> sent = Destinations();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> spots;
    for (const auto& [u, v] : cells)
        spots.push_back(std::to_string(u) + "," + std::to_string(v));
    EXPECT_NE(std::find(spots.begin(), spots.end(), sent[0]), spots.end()) << sent[0];
    EXPECT_EQ(OnPath(a) + OnPath(b) + OnPath(c), 1);
    turned = 0;
    for (const CNpc* member : {&a, &b, &c})
        turned += member->m_visualizer->targetFacing != kUnturned;
    EXPECT_EQ(turned, 2);
    EXPECT_GE(talking.Pause, 16);
}

TEST_F(AgentGroupTest, ProcessingAgentsRunsTheGroupsFirst)
{
    InstallAgentGroups();
    CNpc& a = Member(1, kGroupWar, 600, 500);
    CNpc& b = Member(1, kGroupWar, 602, 500);
    CNpc& enemy = Enemy(604, 500);
    Sees(a, {enemy.Index});
    Sees(b, {enemy.Index});
    // The view on the members keeps everybody promoted.
    m_manager.ProcessAgents(a.TrueX(), a.TrueY(), 0, 0);
    // Both members went for the enemy...
    const CGroupBehaviour& war = Behaviour(1);
    ASSERT_EQ(war.EnemyCount, 1);
    EXPECT_EQ(war.Enemies[0].Index, enemy.Index);
    EXPECT_EQ(war.Enemies[0].TargetedBy, 2);
    // ...before their own updates, which end a fight with no tactic (the
    // fixture's class cannot fight): run after them, the fights would stand.
    EXPECT_TRUE(Fights().empty());
}

TEST_F(AgentGroupTest, AllWithinMeasuresEveryPairOfMembers)
{
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> cells;
        int32_t distance;
        bool within;
    };
    const Case cases[] = {
        {{{600, 500}}, 0, true},
        {{{600, 500}, {603, 500}}, 3, true},
        {{{600, 500}, {603, 500}}, 2, false},
        {{{600, 500}, {602, 500}, {604, 500}}, 3, false},
        {{{600, 500}, {602, 500}, {604, 500}}, 4, true},
        {{{600, 500}, {600, 504}}, 4, true},
        {{{600, 500}, {600, 504}}, 3, false},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        for (const auto& [u, v] : c.cells)
            Member(number, kGroupStupid, u, v + 10 * number);
        EXPECT_EQ(Behaviour(number).AllWithin(c.distance), c.within) << "case " << number;
        ++number;
    }
    // A member that left, or whose agent is gone, is not measured.
    CNpc& near = Member(number, kGroupStupid, 600, 600);
    CNpc& far = Member(number, kGroupStupid, 640, 600);
    Member(number, kGroupStupid, 601, 600);
    EXPECT_FALSE(Behaviour(number).AllWithin(2));
    far.Group = -1;
    EXPECT_TRUE(Behaviour(number).AllWithin(2));
    m_manager.RemoveAgent(near.Index);
    EXPECT_TRUE(Behaviour(number).AllWithin(0));
}

TEST_F(AgentGroupTest, StandStillAtStopsOnlyTheMemberAtThePosition)
{
    CNpc& a = Member(1, kGroupPatrol, 600, 500);
    CNpc& b = Member(1, kGroupPatrol, 604, 500);
    CNpc& c = Member(1, kGroupPatrol, 608, 500);
    // A member that left the group is passed over.
    c.Group = -1;
    struct Case {
        int32_t position;
        std::vector<const CNpc*> stood;
    };
    const Case cases[] = {{0, {&a}}, {1, {&b}}, {2, {}}, {3, {}}, {-1, {}}};
    for (const Case& k : cases) {
        for (CNpc* member : {&a, &b, &c})
            Walking(*member);
        Behaviour(1).StandStillAt(k.position);
        for (const CNpc* member : {&a, &b, &c})
            EXPECT_EQ(Stood(*member), std::find(k.stood.begin(), k.stood.end(), member) != k.stood.end())
                << k.position << " " << member->Index;
    }
}
