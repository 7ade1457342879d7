/*
 * Tests how the agent manager stores agents, promotes and demotes them by distance, respawns them,
 * answers queries and runs start scripts. Most tests add agents around one centre point, set flags
 * or components directly, run a manager pass such as ProcessAgents and then look the agent up
 * again by index. That second lookup matters because promotion and demotion replace the object, so
 * pointers taken earlier go stale. A recording spell engine and a test party supply the running
 * spells and the current member that the manager consults.
 */
#include "AgentFixture.h"
#include "TestAlignments.h"
#include "TestParty.h"

#include "agents/EggManager.h"
#include "rules/Statistics.h"
#include "support/RecordingSpellEngine.h"

#include <vector>

namespace {

// Used for both x and y. ProcessAgents measures from this point, so an agent's offset from it is
// its distance.
constexpr int32_t kCentre = 10000;

class AgentManagerTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        g_AgentSeams = TAgentSeams{};
        m_class = AddMonsterClass("set level 2\n");
        // Installed after the base fixture is set up. The respawn test starts spells in this
        // engine to hold agents in place.
        m_magic.Install();
    }
    void TearDown() override
    {
        AgentFixture::TearDown();
    }

    // An agent of the fixture's class on map 0 at (x, y).
    int32_t Add(int32_t x, int32_t y, bool promoted = false)
    {
        const int32_t index = m_manager.AddAgent("Figure", m_class);
        if (promoted)
            m_manager.PromoteAgentAt(index);
        // Looked up after the optional promotion, which puts a new object behind the same index.
        CAgent* agent = m_manager.GetAgent(index);
        agent->X = x;
        agent->Y = y;
        // Placing an agent takes a map as well as coordinates. The start script test calls
        // AddAgent directly to get an agent without a place.
        agent->CurrentMap = 0;
        return index;
    }

    // The agent becomes the party's current member (-1: none).
    int32_t Member(int32_t agent)
    {
        m_party.SetCurrent(agent);
        return agent;
    }

    int32_t m_class = -1;
    CRecordingSpellEngine m_magic;
    TTestParty m_party;
};

} // namespace

// Removing 5 and then 7 leaves 5 as the first free index. The next additions fill 5, then 7, and
// only then extend the table with 10.
TEST_F(AgentManagerTest, LowestFreeIndexIsReused)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_manager.AddAgent(nullptr, m_class), i);
    m_manager.RemoveAgent(5);
    EXPECT_EQ(m_manager.GetAgent(5), nullptr);
    EXPECT_EQ(m_manager.FirstFree(), 5);
    m_manager.RemoveAgent(7);
    EXPECT_EQ(m_manager.FirstFree(), 5);
    // Counts living entries, 10 - 2 = 8, whereas Count() gives the length of the table with its
    // gaps.
    EXPECT_EQ(m_manager.CountAgents(), 8);
    EXPECT_EQ(m_manager.AddAgent(nullptr, m_class), 5);
    EXPECT_EQ(m_manager.FirstFree(), 7);
    EXPECT_EQ(m_manager.AddAgent(nullptr, m_class), 7);
    EXPECT_EQ(m_manager.AddAgent(nullptr, m_class), 10);
    EXPECT_EQ(m_manager.GetAgent(10)->Index, 10);
    EXPECT_EQ(m_manager.Count(), 11);
    // The table grows past its first 64 entries.
    for (int i = 11; i < 70; ++i)
        EXPECT_EQ(m_manager.AddAgent(nullptr, m_class), i);
    EXPECT_EQ(m_manager.GetAgent(69)->Index, 69);
    // Indices beyond the table and below zero must be ignored.
    m_manager.RemoveAgent(200);
    m_manager.RemoveAgent(-1);
}

TEST_F(AgentManagerTest, NewAgentsTakeTheirClass)
{
    const int32_t strong = AddMonsterClass("set strong\nset power hit\nset flying\nsecond fight 1\nset tactics 4,5\n"
                                           "set walk speed 6\n");
    // Takes index 0, so the agent under test gets 1 and its Backreference cannot match merely by
    // being zero.
    m_manager.AddAgent("Hero", m_class);
    const int32_t index = m_manager.AddAgent("Brute", strong);
    const CAgent* agent = m_manager.GetAgent(index);
    EXPECT_EQ(agent->m_name, "Brute");
    EXPECT_EQ(agent->GetClass(), m_manager.GetClass(strong));
    // Compares the whole value, so a flag that the class did not ask for fails as well as a
    // missing one.
    EXPECT_EQ(agent->ExtraFlags, uint32_t(XF_ClassMark | XF_PowerHit | XF_Flying | XF_SecondFight));
    EXPECT_EQ(agent->Tactic1, 4);
    EXPECT_EQ(agent->Tactic2, 5);
    EXPECT_EQ(agent->Walkspeed, 6);
    ASSERT_NE(agent->m_statistics, nullptr);
    EXPECT_FALSE(agent->m_statistics->IsCharacter());
    EXPECT_EQ(agent->m_statistics->Backreference, index);
    ASSERT_NE(agent->m_magic, nullptr) << "spell 11 is known by every class";
    EXPECT_EQ(agent->m_magic->agent, agent);
    // Agent and class names are both found regardless of case.
    EXPECT_EQ(m_manager.FindAgentByName("brute"), index);
    EXPECT_EQ(m_manager.FindClass("TEST"), m_class);
    EXPECT_EQ(m_manager.FindClass("nobody"), -1);
}

TEST_F(AgentManagerTest, PromotionByDistance)
{
    // Holds an agent's state before one ProcessAgents pass and the outcome after it. Promotion and
    // a place in the slot list are checked separately, because an agent can stay promoted without
    // being listed.
    struct Case {
        const char* name;
        int32_t dx;
        bool promoted;
        uint32_t state, extra;
        int32_t map;
        bool expectPromoted, expectSlot;
    };
    // 986, 987, 1972 and 1973 pixels along x are octagonal distances of
    // 1023, 1024, 2048 and 2049.
    const Case cases[] = {
        {"1023: promoted", 986, false, 0, 0, 0, true, true},
        {"1024: not promoted", 987, false, 0, 0, 0, false, false},
        {"1024: a promoted one stays", 987, true, 0, 0, 0, true, false},
        {"2048: not demoted", 1972, true, 0, 0, 0, true, false},
        {"2049: demoted", 1973, true, 0, 0, 0, false, false},
        {"2049: a party member stays", 1973, true, SF_PartyMember, 0, 0, true, true},
        {"2049: a script frame keeps it", 1973, false, 0, XF_ScriptFrame, 0, true, true},
        {"other map: demoted", 0, true, 0, 0, 1, false, false},
        {"other map: always active does not promote", 0, false, 0, XF_AlwaysActive, 1, false, false},
        {"always active: promoted far away", 50000, false, 0, XF_AlwaysActive, 0, true, true},
    };
    // The two limits leave a band in which nothing changes: below 1024 an agent is promoted, above
    // 2048 it is demoted, and between them it keeps its form. At 1024 a base agent stays base and
    // a promoted one stays promoted, though unlisted. Party membership, a script frame or being
    // always active override distance, but the last does not help on another map.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t index = Add(kCentre + c.dx, kCentre);
        CAgent* agent = m_manager.GetAgent(index);
        // Assigns rather than adds, so flags taken from the class cannot influence the case.
        agent->StateFlags = c.state;
        agent->ExtraFlags = c.extra;
        agent->CurrentMap = c.map;
        if (c.promoted)
            m_manager.PromoteAgentAt(index);
        m_manager.ProcessAgents(kCentre, kCentre, 0, 0);
        // The pass may have replaced the object, so the earlier pointer must not be used from here
        // on.
        agent = m_manager.GetAgent(index);
        EXPECT_EQ(agent->IsPromoted(), c.expectPromoted);
        EXPECT_EQ(agent->PriorityRing, c.expectPromoted ? 1 : 0);
        const auto& slots = m_manager.SlotList();
        EXPECT_EQ(std::find(slots.begin(), slots.end(), index) != slots.end(), c.expectSlot);
        if (c.state & SF_PartyMember) {
            // A party member has a kind of its own, 2, where an ordinary promoted agent has 1.
            EXPECT_EQ(agent->Kind(), 2);
        }
        // Empties the table, so the next case neither meets this agent nor gets another index.
        m_manager.RemoveAgent(index);
    }
}

TEST_F(AgentManagerTest, BusyAgentsStayPromoted)
{
    // 5000 pixels is far beyond the demotion limit, so only the path set below keeps this agent
    // promoted.
    const int32_t walker = Add(kCentre + 5000, kCentre, true);
    auto* npc = dynamic_cast<CNpc*>(m_manager.GetAgent(walker));
    npc->m_path = {1, 2};
    const int32_t actor = Add(kCentre + 5000, kCentre, true);
    dynamic_cast<CNpc*>(m_manager.GetAgent(actor))->m_actionSequence = std::make_unique<CActionSequence>();
    // 1500 lies between the two limits, where a promoted agent stays promoted but unlisted. The
    // visualizer is what earns it a place in the slot list.
    const int32_t drawn = Add(kCentre + 1500, kCentre, true);
    dynamic_cast<CNpc*>(m_manager.GetAgent(drawn))->m_visualizer = std::make_unique<CVisualizer>();
    m_manager.ProcessAgents(kCentre, kCentre, 0, 0);
    EXPECT_EQ(m_manager.SlotList(), (std::vector<int32_t>{walker, actor, drawn}));
    // The same pointer shows that the agent was kept, not demoted and promoted again. It also
    // makes the use of npc below valid.
    EXPECT_EQ(m_manager.GetAgent(walker), npc);
    // On another map the path does not hold it.
    npc->CurrentMap = 3;
    m_manager.ProcessAgents(kCentre, kCentre, 0, 0);
    EXPECT_FALSE(m_manager.GetAgent(walker)->IsPromoted());
}

TEST_F(AgentManagerTest, PromotionMovesTheComponents)
{
    const int32_t index = Add(100, 200);
    CAgent* agent = m_manager.GetAgent(index);
    agent->m_fight = std::make_unique<CAgentFight>();
    agent->m_behaviour = std::make_unique<CAgentBehaviour>();
    agent->m_regions = {4, 5};
    agent->m_labels = {{3, "start"}};
    agent->m_program = {1, 2, 3};
    // Raw pointers to the parts are remembered, so the test can tell whether the same objects were
    // moved or new ones were made.
    CStatistics* statistics = agent->m_statistics.get();
    CAgentMagic* magic = agent->m_magic.get();
    agent->ClassValues.CurrentWeight = 17;
    m_manager.PromoteAgentAt(index);
    CAgent* npc = m_manager.GetAgent(index);
    ASSERT_EQ(npc->Kind(), 1);
    EXPECT_EQ(npc->Thissize, 772);
    EXPECT_EQ(npc->PriorityRing, 1);
    EXPECT_EQ(npc->ClassValues.CurrentWeight, 17);
    EXPECT_EQ(npc->m_name, "Figure");
    EXPECT_EQ(npc->m_statistics.get(), statistics);
    EXPECT_EQ(npc->m_magic.get(), magic);
    ASSERT_NE(npc->m_sight, nullptr) << "a sight is made on the first promotion";
    // Every component points back to its agent. After the move these pointers must lead to the new
    // object, as the old one is gone.
    for (CAgentComponent* c : {static_cast<CAgentComponent*>(npc->m_fight.get()),
                               static_cast<CAgentComponent*>(npc->m_behaviour.get()),
                               static_cast<CAgentComponent*>(npc->m_magic.get()),
                               static_cast<CAgentComponent*>(npc->m_sight.get())})
        EXPECT_EQ(c->agent, npc);
    EXPECT_EQ(npc->m_regions, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(npc->m_labels.size(), 1u);
    EXPECT_EQ(npc->m_program.size(), 3u);
    CAgentSight* sight = npc->m_sight.get();
    // Promoting twice must change nothing. A second replacement would leave npc dangling.
    m_manager.PromoteAgentAt(index);
    EXPECT_EQ(m_manager.GetAgent(index), npc) << "already promoted";

    // Demotion keeps the sight and folds the midpoint into the position.
    npc->Mx = 5;
    // The offsets are added to the position on demotion: 100 + 5 = 105 and 200 - 3 = 197.
    // Afterwards both offsets are 0, or they would be counted twice.
    npc->My = -3;
    npc->MidpointValid = 1;
    npc->Fx = 100.0f;
    npc->StateFlags = SF_Dying;
    // Counts calls through a pointer to a local variable, because demotion ends the sequence's
    // life and a counter inside it could not be read afterwards.
    struct Finishing : CActionSequence {
        void Finish() override { ++*finished; }
        int* finished = nullptr;
    };
    int finished = 0;
    auto sequence = std::make_unique<Finishing>();
    sequence->finished = &finished;
    auto* promoted = dynamic_cast<CNpc*>(npc);
    promoted->m_actionSequence = std::move(sequence);
    promoted->CurrentMap = 2;
    m_manager.DemoteAgentAt(index);
    CAgent* base = m_manager.GetAgent(index);
    ASSERT_EQ(base->Kind(), 0);
    // Demotion has to finish a running action sequence exactly once before the promoted form goes.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(base->X, 105);
    EXPECT_EQ(base->Y, 197);
    EXPECT_EQ(base->Fx, 105.0f);
    EXPECT_EQ(base->Mx, 0);
    EXPECT_EQ(base->My, 0);
    EXPECT_EQ(base->MidpointValid, 1);
    // An agent demoted while dying becomes dead outright, and the exact comparison shows that the
    // dying flag is gone.
    EXPECT_EQ(base->StateFlags, uint32_t(SF_Dead));
    EXPECT_EQ(base->Thissize, 736);
    EXPECT_EQ(base->PriorityRing, 0);
    // The very sight made on promotion survives, and its back pointer now names the base agent.
    EXPECT_EQ(base->m_sight.get(), sight);
    EXPECT_EQ(sight->agent, base);
    EXPECT_EQ(base->m_statistics.get(), statistics);
    EXPECT_EQ(base->m_name, "Figure");
    m_manager.DemoteAgentAt(index);
    EXPECT_EQ(m_manager.GetAgent(index), base) << "already a base agent";
}

TEST_F(AgentManagerTest, AttackersOfTheCurrentMember)
{
    const int32_t member = Member(Add(kCentre, kCentre));
    m_manager.GetAgent(member)->StateFlags = SF_PartyMember;
    const int32_t far = Add(kCentre + 300, kCentre, true);
    const int32_t near = Add(kCentre + 100, kCentre, true);
    const int32_t base = Add(kCentre + 50, kCentre);
    const int32_t dead = Add(kCentre + 60, kCentre, true);
    // All four target the member, so the differences in the result come from distance, promotion
    // and death alone.
    for (int32_t i : {far, near, base, dead}) {
        m_manager.GetAgent(i)->m_fight = std::make_unique<CAgentFight>();
        m_manager.GetAgent(i)->m_fight->target = member;
    }
    m_manager.GetAgent(dead)->StateFlags = SF_Dead;
    m_manager.ProcessAgents(kCentre, kCentre, 0, 0);
    // Nearest first, although the farther agent has the lower index. The agent 50 away was not
    // promoted when the pass began and is missing from this list, and the dead one is left out.
    EXPECT_EQ(m_manager.Attackers(), (std::vector<int32_t>{near, far}));
    // Without a current member the list must be emptied, not left as the previous pass made it.
    Member(-1);
    m_manager.ProcessAgents(kCentre, kCentre, 0, 0);
    EXPECT_TRUE(m_manager.Attackers().empty());
}

TEST_F(AgentManagerTest, RespawnRules)
{
    m_manager.AddAgent("Hero", m_class);
    // Agent 0 is at once the list agent and the current member, so SummonedBy = 0 in the cases
    // means summoned by the member.
    m_manager.ListAgentCount = 1;
    Member(0);
    struct Case {
        const char* name;
        int32_t egg;
        int32_t summonedBy;
        uint32_t state, extra;
        int32_t map;
        bool inSpell, promoted;
        bool stays;
    };
    // An idle agent above the list is removed. A running spell, promotion, the member's summons or
    // being always active on another map keeps it, but death overrides the last two.
    const Case cases[] = {
        {"story monster", -1, -1, 0, 0, 0, false, false, false},
        {"... in a spell", -1, -1, 0, 0, 0, true, false, true},
        {"egg agent", 3, -1, 0, 0, 0, false, false, false},
        {"egg agent in a spell", 3, -1, 0, 0, 0, true, false, true},
        {"promoted", -1, -1, 0, 0, 0, false, true, true},
        {"summoned by the member", -1, 0, 0, 0, 0, false, false, true},
        {"dead, summoned by the member", -1, 0, SF_Dead, 0, 0, false, false, false},
        {"always active on another map", -1, -1, 0, XF_AlwaysActive, 1, false, false, true},
        {"dead on another map", -1, -1, SF_Dead, XF_AlwaysActive, 1, false, false, false},
    };
    // The game's eggs: an egg agent goes back into egg 3, which is armed
    // again where the agent stood.
    CEggManager eggs;
    // Four eggs are needed for number 3 to exist. All lie at (100, 100), away from the agents, so
    // a moved egg is easy to tell.
    for (int32_t n = 0; n < 4; ++n)
        eggs.AddEgg(100, 100, m_class, -1, -1, -1, -1, false);
    g_EggManager = &eggs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have moved the egg to its agent's place, which would hide a missing
        // or wrong move in this one.
        eggs.Egg(3).x = eggs.Egg(3).y = 100;
        // Drops the spell of an earlier case. The agents reuse one index, so an old spell would
        // hold the new agent too.
        m_magic.Clear();
        const int32_t index = Add(kCentre, kCentre, c.promoted);
        CAgent* agent = m_manager.GetAgent(index);
        agent->SourceEgg = c.egg;
        agent->ClassValues.SummonedBy = c.summonedBy;
        agent->StateFlags = c.state;
        agent->ExtraFlags = c.extra;
        agent->CurrentMap = c.map;
        if (c.inSpell)
            m_magic.Start({.type = 1, .sourceAgent = 0, .targetAgent = index});
        // Read before the call, since the agent may no longer exist after it.
        const int32_t x = agent->TrueX(), y = agent->TrueY();
        m_manager.RespawnFromEggs();
        EXPECT_EQ(m_manager.GetAgent(index) != nullptr, c.stays);
        // Only an agent that came from an egg and was removed re-arms it. For the plain egg agent
        // the egg moves from 100 to the agent's position, and for the one held by a spell it stays
        // at 100.
        const bool returned = c.egg != -1 && !c.stays;
        EXPECT_EQ(eggs.Egg(3).x, returned ? x : 100);
        EXPECT_EQ(eggs.Egg(3).y, returned ? y : 100);
        m_manager.RemoveAgent(index);
    }
    g_EggManager = nullptr;
    EXPECT_NE(m_manager.GetAgent(0), nullptr) << "agents of the list file stay";
    const int32_t index = Add(kCentre, kCentre);
    // This agent matches the first case, which was removed, so only the switch can explain its
    // survival.
    m_manager.RespawnEnabled = 0;
    m_manager.RespawnFromEggs();
    EXPECT_NE(m_manager.GetAgent(index), nullptr);
}

TEST_F(AgentManagerTest, QueriesAndGroupActions)
{
    EXPECT_EQ(m_manager.GetThreatLevel(), 1) << "no current member";
    const int32_t member = Member(Add(kCentre, kCentre));
    CAgent* hero = m_manager.GetAgent(member);
    hero->StateFlags = SF_PartyMember;
    TTestAlignments alignments;
    const int32_t heroes = alignments.Add("Heroes");
    const int32_t monsters = alignments.Add("Monsters");
    alignments.AllHostile({heroes, monsters});
    hero->m_alignment = heroes;
    EXPECT_EQ(m_manager.GetThreatLevel(), 2) << "the member's own level";
    const int32_t near = Add(kCentre + 100, kCentre);
    const int32_t far = Add(kCentre + 900, kCentre);
    for (int32_t i : {near, far})
        m_manager.GetAgent(i)->m_alignment = monsters;
    m_manager.GetAgent(far)->m_statistics->Level = 9;
    m_manager.GetAgent(near)->m_statistics->Level = 4;
    // The result is the highest level around, not a sum: the member has 2 and the near hostile 4.
    // The far one has 9 but stands 900 away, too far to count.
    EXPECT_EQ(m_manager.GetThreatLevel(), 4);
    EXPECT_EQ(m_manager.GetHeroSpecialType(), -1);

    for (int32_t i : {near, far}) {
        m_manager.GetAgent(i)->m_fight = std::make_unique<CAgentFight>();
        m_manager.GetAgent(i)->m_fight->target = member;
        m_manager.GetAgent(i)->Group = 2;
    }
    m_manager.GetAgent(far)->StateFlags = SF_Dead;
    m_manager.StopFightsAgainst(member);
    EXPECT_EQ(m_manager.GetAgent(near)->m_fight, nullptr);
    EXPECT_NE(m_manager.GetAgent(far)->m_fight, nullptr) << "the dead are left alone";
    // Unlike StopFightsAgainst, this reaches the dead as well. The far agent still has its fight
    // at this point, so losing it here is the work of the group change.
    m_manager.SetGroupAlignment(2, heroes);
    EXPECT_EQ(m_manager.GetAgent(far)->m_fight, nullptr);
    EXPECT_EQ(m_manager.GetAgent(far)->m_alignment, heroes);

    // The seeing agents among those drawn.
    m_manager.ProcessAgents(kCentre, kCentre, 0, 0);
    // The near agent received its sight when the pass above promoted it, so this line depends on
    // that pass and on a new lookup.
    m_manager.GetAgent(near)->m_sight->SetSeen(std::vector<int32_t>{member});
    // A cursor into the drawn agents, moved on by each call. The first call finds the near agent,
    // and the second continues behind it and finds no other.
    int32_t position = 0;
    EXPECT_EQ(m_manager.FindSeeingAgent(member, &position), near);
    EXPECT_EQ(m_manager.FindSeeingAgent(member, &position), -1);

    m_manager.ListAgentCount = 1;
    m_manager.GetAgent(near)->SourceEgg = 4;
    m_manager.GetAgent(far)->SourceEgg = 4;
    // Both agents come from egg 4, but the far one is dead and its body stays.
    // RemoveGeneratedAgents then takes the dead too and stops at the list agents, here the member
    // at index 0.
    m_manager.RemoveEggAgents(4);
    EXPECT_EQ(m_manager.GetAgent(near), nullptr);
    EXPECT_NE(m_manager.GetAgent(far), nullptr);
    m_manager.RemoveGeneratedAgents();
    EXPECT_EQ(m_manager.GetAgent(far), nullptr);
    EXPECT_NE(m_manager.GetAgent(member), nullptr);
}

TEST_F(AgentManagerTest, StartScriptsRunUntilEveryPreprocessEnds)
{
    // One statement a run: "end preprocess" (103) and "wait n frames" (4,
    // n, n), whose count goes down by one a run.
    constexpr int16_t kLong = 5000;
    // In the second program the first run counts the wait from 1 to 0, and the next reaches 103 at
    // position 3, leaving the counter at 4. The long waits behind 103 reveal extra runs, since
    // each would lower their count.
    const struct {
        std::vector<int16_t> program;
    } scripts[] = {
        {{103, 4, kLong, kLong}},          // ends its part at once
        {{4, 1, 1, 103, 4, kLong, kLong}}, // needs two runs
        {{4, kLong, kLong}},               // never ends its part
    };
    std::vector<int32_t> agents;
    for (const auto& script : scripts) {
        agents.push_back(Add(kCentre, kCentre));
        CAgent& agent = *m_manager.GetAgent(agents.back());
        agent.m_program = script.program;
        // Kept apart from the vector, so it has to be set along with the program.
        agent.ProgramSize = int16_t(script.program.size());
        // Marks the agent's script as having a start part still to run. Reaching 103 clears the
        // flag.
        agent.ExtraFlags |= XF_Preprocess;
    }
    // Gets neither position nor map, which is what the second message complains about.
    const int32_t lost = m_manager.AddAgent("Lost", m_class);
    m_manager.RunStartScripts();
    const CAgent& placed = *m_manager.GetAgent(agents[0]);
    const CAgent& twice = *m_manager.GetAgent(agents[1]);
    const CAgent& stuck = *m_manager.GetAgent(agents[2]);
    // Ended parts are not run again: their closing waits are untouched.
    EXPECT_FALSE(placed.ExtraFlags & XF_Preprocess);
    EXPECT_EQ(placed.ProgramCounter, 1);
    EXPECT_EQ(placed.m_program[2], kLong);
    EXPECT_FALSE(twice.ExtraFlags & XF_Preprocess);
    EXPECT_EQ(twice.ProgramCounter, 4);
    EXPECT_EQ(twice.m_program[5], kLong);
    EXPECT_TRUE(stuck.ExtraFlags & XF_Preprocess);
    // The stuck part is given up after the bounded passes and named.
    EXPECT_EQ(stuck.m_program[1], kLong - CAgentManager::kStartScriptPasses);
    // One message for the stuck script and then one for the agent without a place. The two scripts
    // that ended cause none.
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_NE(Boxes().shown[0].text.find("is still preprocessing after 1000 passes"), std::string::npos);
    EXPECT_NE(Boxes().shown[1].text.find("Lost does not have a starting location"), std::string::npos);
    EXPECT_EQ(lost, 3);
}
