/*
 * Exercises the agent manager's bulk operations: adding with image and group, region and radius
 * effects, hit and collision searches, hostility, drawing, sight and symbol export. The fixture
 * swaps the global hooks for lambdas that log into a shared call list or write group fields, and
 * puts the old hooks back afterwards. Tests place agents by hand and name the drawn ones through
 * SetSlotList, so index order and slot order decide the expected results. Several tests point a
 * global manager at a local object and must reset that pointer before the object goes out of
 * scope.
 */
#include "AgentFixture.h"
#include "TestAlignments.h"
#include "TestParty.h"

#include "agents/AgentManagerHooks.h"
#include "agents/AlignmentManager.h"
#include "agents/EggManager.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "rules/Statistics.h"
#include "core/StoryEvents.h"
#include "graphics/SpriteCombiner.h"
#include "support/ShownAgents.h"
#include "world/CubeManager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One logged hook call. "spells" stores the victim in agent and the attacker in a; "leave" stores
// the agent's index and its group, and b stays 0 in both.
struct TCall {
    std::string what;
    int32_t agent;
    int32_t a = 0, b = 0;

    // Member by member comparison lets a test match the whole log, order included, with one
    // EXPECT_EQ on vectors.
    bool operator==(const TCall&) const = default;
};

// Lives outside the fixture because the hook lambdas capture nothing. SetUp empties it, so calls
// logged by one test do not reach the next.
std::vector<TCall> s_calls;

// The ids of the fixture's two alignments, hostile to each other.
constexpr int32_t kAlignmentOne = 0;
// The second id is 2, not 1. SetUp asserts both values, so a change in how ids are handed out
// stops there and not in a later expectation.
constexpr int32_t kAlignmentTwo = 2;

class AgentManagerOpsTest : public AgentFixture {
protected:
    // The old hooks are saved before anything here can fail, because TearDown runs even after a
    // failed assertion in SetUp and would otherwise install an empty set.
    void SetUp() override
    {
        AgentFixture::SetUp();
        s_calls.clear();
        g_ZandreEvents.Clear();
        m_hooks = g_AgentManagerHooks;
        TAgentManagerHooks hooks;
        hooks.relationChanged = [](int32_t victim, int32_t attacker) {
            s_calls.push_back({"spells", victim, attacker});
        };
        // Answers yes for whatever class is asked about, so the events expected from
        // DeclareHostility do not hinge on the class text.
        hooks.reportsAttacks = [](const CAgentClass&) { return true; };
        // Folds both arguments into one number that a test can read back: kind 2 with parameter 5
        // gives group 25. The fixed GroupIndex of 4 shows that the hook ran at all.
        hooks.joinGroup = [](CAgent& agent, int32_t kind, int32_t param) {
            agent.Group = kind * 10 + param;
            agent.GroupIndex = 4;
        };
        // Logs the group as it stands during the call, so a manager that cleared Group before
        // calling the hook would be noticed.
        hooks.leaveGroup = [](CAgent& agent) { s_calls.push_back({"leave", agent.Index, agent.Group}); };
        g_AgentManagerHooks = hooks;
        g_AgentSeams = TAgentSeams{};
        ASSERT_EQ(m_alignments.Add("One"), kAlignmentOne);
        ASSERT_EQ(m_alignments.Add("Two"), kAlignmentTwo);
        m_alignments.AllHostile({kAlignmentOne, kAlignmentTwo});
        m_class = AddMonsterClass("set level 2\n");
    }
    void TearDown() override
    {
        g_AgentManagerHooks = m_hooks;
        g_ZandreEvents.Clear();
        AgentFixture::TearDown();
    }

    // Indices follow the order of the calls, starting at 0 in a fresh manager, and the tests rely
    // on that. The reference is good only while the agent is neither removed, promoted nor
    // demoted.
    CAgent& Add(int32_t x, int32_t y, int32_t alignment = kAlignmentOne, bool visual = false)
    {
        const int32_t index = m_manager.AddAgent("Figure", m_class);
        if (visual) {
            // A visualizer belongs to CNpc, the promoted form, so promotion comes first. It
            // replaces the object behind the index, which is why the agent is looked up by index
            // again afterwards.
            m_manager.PromoteAgentAt(index);
            dynamic_cast<CNpc&>(*m_manager.GetAgent(index)).m_visualizer = std::make_unique<CVisualizer>();
        }
        CAgent& agent = *m_manager.GetAgent(index);
        agent.X = x;
        agent.Y = y;
        agent.m_alignment = alignment;
        return agent;
    }

    // The visual agent's cube, 16 × 16 and 40 high, placed at the agent.
    TLiveCube& PlaceCube(CAgent& agent)
    {
        // The agent must be promoted and have a visualizer, and g_CubeManager must be set. The
        // cast throws std::bad_cast for an agent that was not promoted.
        CVisualizer& v = *dynamic_cast<CNpc&>(agent).m_visualizer;
        TLiveCube& cube = g_CubeManager->Cube(v.cube);
        cube.length = cube.width = 16;
        cube.extent = 40;
        v.SetCubePosition(0, 0);
        return cube;
    }

    // The agents that died, in index order.
    std::vector<int32_t> DeadAgents() const
    {
        std::vector<int32_t> dead;
        // Removed agents leave null entries, which are passed over. Only SF_Dead counts, so an
        // agent that is merely dying is not in the result.
        for (int32_t i = 0; i < m_manager.Count(); ++i)
            if (const CAgent* agent = m_manager.GetAgent(i); agent && (agent->StateFlags & SF_Dead))
                dead.push_back(i);
        return dead;
    }

    // The hooks in force before SetUp, kept for TearDown.
    TAgentManagerHooks m_hooks;
    TTestAlignments m_alignments;
    TTestParty m_party;
    int32_t m_class = -1;
};

} // namespace

// Three agents differ only in AddAgent's trailing arguments. The one with a text and a parameter
// gets the image and a group, while the defaults, or a null text with parameter -1, give neither.
TEST_F(AgentManagerOpsTest, AddAgentTakesTheClothedKeyImageAndItsGroup)
{
    // The clothed key image: a description without layers.
    std::filesystem::create_directories("static/heroes");
    WriteTextFile("static/heroes/warm.key", "");
    const int32_t plain = m_manager.AddAgent("Plain", m_class);
    const int32_t clothed = m_manager.AddAgent("Clothed", m_class, "anything", 2, 5);
    // With parameter -1 the join hook must not run. Had it run, Group would be 2 * 10 - 1 = 19 and
    // GroupIndex 4, where the test expects -1 for both.
    const int32_t noParam = m_manager.AddAgent("Loose", m_class, nullptr, 2, -1);
    EXPECT_EQ(m_manager.GetAgent(plain)->m_keyImage, nullptr);
    ASSERT_NE(m_manager.GetAgent(clothed)->m_keyImage, nullptr);
    EXPECT_EQ(m_manager.GetAgent(clothed)->m_keyImage->Base(), "static\\heroes\\warm");
    EXPECT_EQ(m_manager.GetAgent(noParam)->m_keyImage, nullptr);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(m_manager.GetAgent(plain)->Group, -1);
    EXPECT_EQ(m_manager.GetAgent(clothed)->Group, 25);
    EXPECT_EQ(m_manager.GetAgent(clothed)->GroupIndex, 4);
    EXPECT_EQ(m_manager.GetAgent(noParam)->Group, -1);
    EXPECT_EQ(m_manager.GetAgent(noParam)->GroupIndex, -1);
    s_calls.clear();
    m_manager.RemoveAgent(plain);
    m_manager.RemoveAgent(clothed);
    // Only one call is logged although two agents were removed: the plain one is in no group, so
    // there is nothing for it to leave.
    EXPECT_EQ(s_calls, (std::vector<TCall>{{"leave", clothed, 25}}));
}

TEST_F(AgentManagerOpsTest, SummonsDieWithTheirSummoner)
{
    Add(0, 0).ClassValues.SummonedBy = 1; // a list agent stays
    // Agents with an index below ListAgentCount are the list agents, so this makes agent 0 one of
    // them.
    m_manager.ListAgentCount = 1;
    Add(0, 0).ClassValues.SummonedBy = 7;
    Add(0, 0).ClassValues.SummonedBy = 1;
    m_manager.KillSummonedBy(1);
    // Agent 0 has the right summoner but is spared as a list agent, agent 1 was summoned by 7, and
    // agent 2 alone meets both conditions.
    EXPECT_EQ(DeadAgents(), std::vector<int32_t>{2});
}

// Seven agents each change one condition of the region kill, so the expected pair of dead shows
// which conditions protect an agent. Agent 0 is both list agent and current member.
TEST_F(AgentManagerOpsTest, RegionKillSparesListAgentsPartyAndTheMembersSummons)
{
    // The story's region 3 is the square 0..1000 on both axes; an egg lies
    // in it, another outside.
    CRegionSet regions(kRegionStory);
    const double square[8] = {0, 0, 1000, 0, 1000, 1000, 0, 1000};
    const double elsewhere[8] = {5000, 5000, 5100, 5000, 5100, 5100, 5000, 5100};
    // Three filler regions take the numbers 0 to 2, so that the square becomes region 3, the
    // number passed to the kill.
    for (int32_t n = 0; n < 3; ++n)
        regions.AddRegion(elsewhere, 4, 0, 0, g_MapManager.GetCurrentMap());
    ASSERT_EQ(regions.AddRegion(square, 4, 0, 0, g_MapManager.GetCurrentMap()), 3);
    // The global will point at a local set, so the former pointer is kept and put back before the
    // set is destroyed.
    CRegionSet* const previousRegions = g_RegionSets[kRegionStory];
    g_RegionSets[kRegionStory] = &regions;
    CEggManager eggs;
    g_EggManager = &eggs;
    const int32_t inside = eggs.AddEgg(500, 500, 0, 0, 0, 0, 0, false);
    const int32_t outside = eggs.AddEgg(2500, 500, 0, 0, 0, 0, 0, false);
    m_party.SetCurrent(0);
    Add(10, 10);                                    // 0 list agent, the member
    m_manager.ListAgentCount = 1;
    Add(10, 10);                                    // 1 killed
    Add(5000, 10);                                  // 2 outside
    Add(10, 10).StateFlags |= SF_PartyMember;       // 3
    Add(10, 10).StateFlags |= SF_Dying;             // 4
    Add(10, 10).ClassValues.SummonedBy = 0;         // 5 the member's summon
    // Its summoner is agent 2, who is not the party's current member, so being a summon gives no
    // protection here.
    Add(10, 10).ClassValues.SummonedBy = 2;         // 6 killed
    // A known value above zero makes the later check for 0 prove that the kill itself emptied the
    // hit points.
    m_manager.GetAgent(1)->m_statistics->Hp = 30;
    m_manager.KillAgentsInRegion(3);
    EXPECT_EQ(DeadAgents(), (std::vector<int32_t>{1, 6}));
    EXPECT_TRUE(m_manager.GetAgent(4)->StateFlags & SF_Dying) << "a dying agent is left to its death";
    EXPECT_EQ(m_manager.GetAgent(1)->m_statistics->Hp, 0);
    // The region's eggs are quiet from now on.
    EXPECT_FALSE(eggs.Egg(inside).flags & kEggActive);
    EXPECT_TRUE(eggs.Egg(outside).flags & kEggActive);
    g_EggManager = nullptr;
    g_RegionSets[kRegionStory] = previousRegions;
}

TEST_F(AgentManagerOpsTest, RadiusHitsCountTheDrawnAgentsWithinTheOctagonalDistance)
{
    Add(100, 100, kAlignmentOne, true);
    Add(197, 100, kAlignmentOne, true); // octagonal distance 100: on the edge
    Add(198, 100, kAlignmentOne, true);
    Add(100, 100, kAlignmentOne, true); // not drawn
    // Reads every index without a null check, which works because this test removes no agent.
    const auto hitPoints = [this] {
        std::vector<int32_t> points;
        for (int32_t i = 0; i < m_manager.Count(); ++i)
            points.push_back(m_manager.GetAgent(i)->m_statistics->Hp);
        return points;
    };
    const std::vector<int32_t> before = hitPoints();
    // Sets by hand the list of drawn agents that ProcessAgents would otherwise build. Agent 3
    // stands exactly at the centre, so its absence from the list is the one thing that spares it.
    m_manager.SetSlotList({0, 1, 2});
    // Source 5 is no agent: the effect's amount lands as it is.
    EXPECT_EQ(m_manager.HitAgentsInRadius(5, 100, 100, 100, 6, 9, 0, 0), 2);
    // The radius includes its edge: 97 pixels along x count as 100 and are hit, while 98 are too
    // far. Each agent hit loses exactly 6.
    EXPECT_EQ(hitPoints(), (std::vector<int32_t>{before[0] - 6, before[1] - 6, before[2], before[3]}));
}

TEST_F(AgentManagerOpsTest, HostileHitAndCollisionTestOnlyDrawnVisualAgents)
{
    TShownAgents shown;
    CCubeManager cubes("", 16, g_ImageManager, 0xFFFFu, 0);
    g_CubeManager = &cubes;
    Add(50, 50, kAlignmentTwo);         // 0 no visualizer
    Add(50, 50, kAlignmentTwo, true);   // 1 owner of its cube
    Add(50, 50, kAlignmentOne, true);   // 2 friendly to alignment one
    Add(50, 50, kAlignmentTwo, true);   // 3
    CAgent& dead = Add(200, 200, kAlignmentTwo, true);
    dead.StateFlags |= SF_Dead;         // 4
    Add(200, 200, kAlignmentTwo, true); // 5
    Add(600, 600, kAlignmentTwo, true); // 6 off the slot list: its cube is nobody's
    // Holds copies, shifted by one because agent 0 has no cube: entry 0 belongs to agent 1 and
    // entry 4 to agent 5. Later changes to the live cubes do not alter them.
    std::vector<TLiveCube> placed;
    for (int32_t i = 1; i <= 6; ++i) {
        shown.Dress(dynamic_cast<CNpc&>(*m_manager.GetAgent(i)));
        placed.push_back(PlaceCube(*m_manager.GetAgent(i)));
    }
    const TLiveCube near = placed[0];
    const TLiveCube far = placed[4];
    const int32_t ownedImage = dynamic_cast<CNpc&>(*m_manager.GetAgent(1)).m_visualizer->cube;
    const int32_t freeImage = dynamic_cast<CNpc&>(*m_manager.GetAgent(6)).m_visualizer->cube;
    m_manager.SetSlotList({0, 1, 2, 3, 4, 5});
    // A step (start, then the way it went) hits a cube anywhere along it.
    struct Step {
        const char* name;
        TLiveCube cube;
        // The start is an offset from the cube's x and y, and w and h are the way travelled.
        // Starting at -100 and going 90 ends at -10, short of the cube; going 300 crosses it
        // although the middle of the way lies at 50, past its 16. On the slant, x runs from -6 to
        // 94 and y from -4 to 76, passing through the cube early on. At height 40, the cube's
        // extent, the step still hits, and at 41 it misses.
        int32_t dx, dy, w, h, z;
        // Index of the agent hit, or -1 for none.
        int32_t hit;
    } steps[] = {
        {"starts in the near cube", near, 0, 0, 8, 8, 0, 1},
        {"starts in the far cube", far, 0, 0, 8, 8, 0, 5},
        {"nowhere near", {}, 0, 0, 10, 10, 0, -1},
        {"crosses the cube, its middle beyond", near, -100, 4, 300, 0, 0, 1},
        {"crosses it on the slant, its middle beyond", near, -6, -4, 100, 80, 0, 1},
        {"ends short of it", near, -100, 4, 90, 0, 0, -1},
        {"passes over its top", near, -100, 4, 300, 0, 41, -1},
        {"at its top", near, -100, 4, 300, 0, 40, 1},
    };
    // The searcher has alignment one, so friendly agent 2 is passed over. Agents 1 and 3 share the
    // place and are both hostile, and the earlier one in the slot list is returned. At the far
    // cube agent 4 is dead, which leaves 5.
    for (const Step& s : steps)
        EXPECT_EQ(m_manager.FindHostileHit(s.cube.x + s.dx, s.cube.y + s.dy, s.w, s.h, s.z, kAlignmentOne), s.hit)
            << s.name;
    EXPECT_EQ(m_manager.FindCollidingAgent(ownedImage, near.x, near.y, 0, false), 2) << "the owner is skipped";
    // This cube belongs to agent 6, who is not on the slot list, so no owner is skipped and agent
    // 1 comes first. Unlike the hostile search, alignment plays no part.
    EXPECT_EQ(m_manager.FindCollidingAgent(freeImage, near.x, near.y, 0, false), 1);
    m_manager.GetAgent(1)->StateFlags |= SF_PartyMember;
    m_manager.GetAgent(2)->ExtraFlags |= XF_Invisible;
    EXPECT_EQ(m_manager.FindCollidingAgent(freeImage, near.x, near.y, 0, false), 1);
    // With the last argument true, the party member 1 and the invisible agent 2 are both passed
    // over, leaving 3. The same call with false still finds 1.
    EXPECT_EQ(m_manager.FindCollidingAgent(freeImage, near.x, near.y, 0, true), 3);
    EXPECT_EQ(m_manager.FindCollidingAgent(freeImage, far.x, far.y, 0, true), 5);
    EXPECT_EQ(cubes.Cube(freeImage).x, placed[5].x) << "the image's cube is put back";
    // The visualizers go while the cubes still exist.
    for (int32_t i = m_manager.Count() - 1; i >= 0; --i)
        m_manager.RemoveAgent(i);
    g_CubeManager = nullptr;
}

// The hero stands at (1000, 1000) and hostiles count up to an octagonal distance of 800,
// inclusive. 770 pixels along x are just that, and 771 are 801.
TEST_F(AgentManagerOpsTest, HostilesNearTheHeroAreCountedAboveTheListAgents)
{
    m_party.SetCurrent(0);
    Add(1000, 1000, kAlignmentOne);
    m_manager.ListAgentCount = 1;
    Add(1770, 1000, kAlignmentTwo).m_statistics->BaseLevel = 3; // octagonal 800
    Add(1000, 1700, kAlignmentTwo).m_statistics->BaseLevel = 4;
    Add(1771, 1000, kAlignmentTwo);            // 801 away
    Add(1000, 1000, kAlignmentOne); // friendly
    Add(1000, 1000, kAlignmentTwo).StateFlags |= SF_Dead;
    // Starting at -1 shows that the call writes both results.
    int32_t count = -1, strength = -1;
    EXPECT_EQ(m_manager.CountHostilesNearHero(&count, &strength), 2);
    EXPECT_EQ(count, 2);
    // Strength is the sum of the base levels of those counted, 3 + 4.
    EXPECT_EQ(strength, 7);
    m_party.SetCurrent(-1);
    EXPECT_EQ(m_manager.CountHostilesNearHero(&count, &strength), 0);
}

TEST_F(AgentManagerOpsTest, DeclaredHostility)
{
    // The game's alignments: two strangers, neutral to each other, whose
    // relation the declaration sets to 0 both ways, and two old enemies.
    TTestAlignments game;
    CAlignmentManager& alignments = game.Manager();
    const int32_t first = game.Add("First");
    const int32_t second = game.Add("Second");
    const int32_t foe = game.Add("Foe");
    const int32_t fiend = game.Add("Fiend");
    game.AllHostile({foe, fiend});
    // Reads the relation in both directions, since a declaration has to change each of them.
    const auto relations = [&] {
        const CAlignment* a = alignments.FindAlignmentById(first);
        const CAlignment* b = alignments.FindAlignmentById(second);
        return std::vector<int32_t>{alignments.GetRelation(a, b), alignments.GetRelation(b, a)};
    };
    // One declaration by agent 0 against agent 1, with the hook calls, relations and story events
    // it should leave. An egg of -1 means the victim comes from no egg.
    struct Case {
        const char* name;
        int32_t attackerAlignment, victimAlignment;
        bool peaceful;
        int32_t egg;
        std::vector<TCall> calls;
        std::vector<int32_t> relations;
        std::vector<TStoryEvent> events;
    };
    const std::vector<int32_t> neutral{CAlignmentManager::kNeutral, CAlignmentManager::kNeutral};
    // Existing hostility or a peaceful victim ends the declaration without a trace, and a shared
    // alignment only reaches the hook. Otherwise both relations drop to 0; a plain victim then
    // yields an event for each side, an egg victim a single one naming the victim first.
    const Case cases[] = {
        {"already hostile", foe, fiend, false, -1, {}, neutral, {}},
        {"peaceful victim", first, second, true, -1, {}, neutral, {}},
        {"same alignment", first, first, false, -1, {{"spells", 1, 0}}, neutral, {}},
        {"plain victim",
         first,
         second,
         false,
         -1,
         {},
         {0, 0},
         {{EStoryEvent::kNpcEvent29, 0, 1}, {EStoryEvent::kNpcEvent29, 1, 0}}},
        {"egg victim", first, second, false, 4, {}, {0, 0}, {{EStoryEvent::kGameEvent15, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_calls.clear();
        g_ZandreEvents.Clear();
        // The plain victim case leaves both relations at 0, so without this reset the egg case
        // after it would not start from neutral.
        for (const auto& [a, b] : {std::pair{first, second}, {second, first}})
            alignments.SetRelation(alignments.FindAlignmentById(a), alignments.FindAlignmentById(b),
                                   CAlignmentManager::kNeutral);
        // A fresh manager for each case makes the attacker index 0 and the victim index 1 again,
        // with no flags left over.
        CAgentManager manager;
        g_AgentManager = &manager;
        manager.AddClass(ReadClass("set animation name man\nhas action still\nend class\n"));
        manager.AddAgent("Attacker", 0);
        manager.AddAgent("Victim", 0);
        manager.GetAgent(0)->m_alignment = c.attackerAlignment;
        CAgent& victim = *manager.GetAgent(1);
        victim.m_alignment = c.victimAlignment;
        victim.SourceEgg = c.egg;
        if (c.peaceful)
            victim.StateFlags |= SF_Peaceful;
        manager.DeclareHostility(0, 1);
        // There is no agent 9. The expectations below cover both calls, so this one must add no
        // hook call, relation change or event.
        manager.DeclareHostility(0, 9);
        EXPECT_EQ(s_calls, c.calls);
        EXPECT_EQ(relations(), c.relations);
        EXPECT_EQ(g_ZandreEvents.Events(), c.events);
    }
    // The last case's manager no longer exists, so the global has to return to the fixture's
    // before anything else uses it.
    g_AgentManager = &m_manager;
}

// An egg victim of another alignment would normally raise an event. Here the victim's summoner is
// index 0, the attacker itself, and that keeps the event list empty.
TEST_F(AgentManagerOpsTest, EggVictimSummonedByTheAttackerReportsNothing)
{
    Add(0, 0, 5);
    CAgent& victim = Add(0, 0, 6);
    victim.SourceEgg = 2;
    victim.ClassValues.SummonedBy = 0;
    m_manager.DeclareHostility(0, 1);
    EXPECT_TRUE(g_ZandreEvents.IsEmpty());
}

TEST_F(AgentManagerOpsTest, DrawingAnimationsAndSightReachOnlyDrawnVisualAgents)
{
    TShownAgents shown;
    Add(400, 300, 1, true);
    Add(400, 300);
    Add(400, 300, 1, true);
    // A drawn agent without a sight, so RefreshSight has to cope with a null one.
    Add(400, 300, 1, true).m_sight.reset();
    // Agent 1 is listed but has no visualizer, and agent 2 has one but is not listed. Drawing and
    // animation must therefore reach 0 and 3 alone.
    m_manager.SetSlotList({0, 1, 3});
    const auto visual = [this](int32_t i) -> CVisualizer& {
        return *dynamic_cast<CNpc&>(*m_manager.GetAgent(i)).m_visualizer;
    };
    // Visuals without animations: each listed one asked for its current
    // animation warns, naming the agent.
    for (int32_t i : {0, 2, 3}) {
        // The warning takes the agent's name through this back pointer, which a visualizer created
        // by hand does not have yet.
        visual(i).agent = m_manager.GetAgent(i);
        m_manager.GetAgent(i)->CurrentMap = 0;
    }
    m_manager.GetAgent(0)->m_name = "First";
    m_manager.GetAgent(3)->m_name = "Fourth";
    Boxes().shown.clear();
    m_manager.RefreshAnimations(1, 2);
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_NE(Boxes().shown[0].text.find("GetCurrentAnimation() for First"), std::string::npos);
    EXPECT_NE(Boxes().shown[1].text.find("GetCurrentAnimation() for Fourth"), std::string::npos);
    Boxes().shown.clear();
    // Dressed, the listed ones are drawn at their place in the view.
    for (int32_t i : {0, 2, 3})
        shown.Dress(dynamic_cast<CNpc&>(*m_manager.GetAgent(i)));
    m_manager.DrawAgents(320, 240);
    EXPECT_TRUE(visual(0).Drawn());
    EXPECT_FALSE(visual(2).Drawn());
    EXPECT_TRUE(visual(3).Drawn());
    for (int32_t i : {0, 3}) {
        // The first argument of DrawAgents is subtracted from the sprite's position, turning map
        // coordinates into view coordinates.
        EXPECT_EQ(visual(i).SortSprite()->m_x, visual(i).extraX + visual(i).spriteX - 320) << i;
        EXPECT_EQ(visual(i).SortSprite()->m_pickId, i);
    }
    m_manager.RefreshAnimations(1, 2);
    EXPECT_TRUE(Boxes().shown.empty()) << "the dressed visuals have their animations";
    // Of the drawn agents only the first has a sight: seeing all, it sees
    // the others around it on the view's map; the agent not drawn sees
    // nothing yet.
    for (int32_t i = 0; i < 4; ++i) {
        m_manager.GetAgent(i)->CurrentMap = 0;
        // Agent 2 gets the same map and the same flag as the others, so its count of 0 can come
        // only from its absence from the slot list.
        m_manager.GetAgent(i)->ExtraFlags |= XF_SeesAll;
    }
    m_manager.RefreshSight();
    EXPECT_GT(m_manager.GetAgent(0)->m_sight->SeenCount, 0);
    EXPECT_EQ(m_manager.GetAgent(2)->m_sight->SeenCount, 0);
}

TEST_F(AgentManagerOpsTest, SymbolExportNamesListAgentsAndClasses)
{
    m_manager.AddAgent("Old Tom", m_class);
    m_manager.AddAgent("Gate-keeper", m_class);
    m_manager.AddAgent("Spawned", m_class);
    // Leaves the third agent, index 2, outside the list, so "Spawned" must not appear in the
    // export.
    m_manager.ListAgentCount = 2;
    m_manager.AddClass(ReadClass("set animation name man\nhas action still\nend class\n", "Big rat"));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    m_manager.ExportNpcSymbols(file, false);
    m_manager.ExportNpcSymbols(file, true);
    m_manager.ExportClassSymbols(file, false);
    // C requires repositioning between writing to a stream and reading from it, and this also
    // returns to the start of the text.
    std::rewind(file);
    char text[1024] = {};
    text[std::fread(text, 1, sizeof text - 1, file)] = 0;
    std::fclose(file);
    // Spaces and hyphens in names become underscores. The flag switches from object lines to pairs
    // of index and quoted name, and the index is also the second number inside the inner brackets.
    EXPECT_STREQ(text, "object {NPC_Old_Tom,4,(4,0,0,0)}\n"
                       "object {NPC_Gate_keeper,4,(4,1,0,0)}\n"
                       "0,\"Old_Tom\"\n"
                       "1,\"Gate_keeper\"\n"
                       "object {NPC_CLASS_Test,9,(9,0,0,0)}\n"
                       "object {NPC_CLASS_Big_rat,9,(9,1,0,0)}\n");
}
