/*
 * Checks whom an agent's sight picks out, whom it remembers and which events it raises. The
 * fixture stands a Monsters owner at (5000, 5000). Tests place figures around it with Add, run
 * Sight().Update() and then read the seen list, the memory slots and the recorded events.
 * Alignments, clock and event seams are reached through globals, which SetUp fills before it adds
 * the owner, because Add looks up the alignment by name.
 */
#include "AgentFixture.h"

#include "agents/AgentLoading.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "TestParty.h"
#include "rules/Statistics.h"
#include "core/TimeOfDay.h"
#include "world/CellManager.h"

#include <utility>

namespace {

constexpr int32_t kX = 5000;
constexpr int32_t kY = 5000;

class AgentSightTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        s_events.clear();
        g_AgentSeams = TAgentSeams{};
        // Sightings are recorded as '+' and losses as '-', each with the observer and the one
        // observed, in the order they are raised.
        g_AgentSeams.npcSighted = [](int32_t o, int32_t s) { s_events.push_back({'+', o, s}); };
        g_AgentSeams.npcLostSight = [](int32_t o, int32_t s) { s_events.push_back({'-', o, s}); };
        WriteTextFile("alignment.dat", "new alignment Good\nnew entity People\n"
                                       "new alignment Evil\ndefault 10\nnew entity Monsters\n");
        m_alignments.ReadFile("alignment.dat");
        m_alignments.BuildHostilityMatrix();
        g_AlignmentManager = &m_alignments;
        // Noon is daytime, so the night range applies only in tests that change the hour.
        m_time.m_hour = 12;
        g_TimeOfDay = &m_time;
        m_class = AddMonsterClass();
        m_owner = Add(kX, kY, "Monsters", true);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they are cleared before those members
        // are destroyed.
        g_TimeOfDay = nullptr;
        g_AlignmentManager = nullptr;
        AgentFixture::TearDown();
    }

    // An agent of the alignment at (x, y); the slot list gets it when drawn.
    int32_t Add(int32_t x, int32_t y, const char* alignment = "People", bool promoted = false)
    {
        const int32_t index = m_manager.AddAgent("Figure", m_class);
        if (promoted)
            m_manager.PromoteAgentAt(index);
        // Taken after the promotion, so that it refers to whatever object fills the slot by then.
        CAgent& agent = *m_manager.GetAgent(index);
        agent.X = x;
        agent.Y = y;
        agent.CurrentMap = 0;
        agent.m_alignment = m_alignments.FindAlignment(alignment)->Id;
        agent.m_statistics->Sight = 5;
        m_slots.push_back(index);
        m_manager.SetSlotList(m_slots);
        // Counts all agents made so far as listed, which lets sightings of them raise events. A
        // test that wants an unlisted agent lowers this after its last Add.
        m_manager.ListAgentCount = m_manager.Count();
        return index;
    }
    CAgent& Owner() { return *m_manager.GetAgent(m_owner); }
    CAgentSight& Sight() { return *Owner().m_sight; }
    // A copy in list order, so a test can compare both the members and their sequence.
    std::vector<int32_t> Seen() { return {Sight().SeenList().begin(), Sight().SeenList().end()}; }

    struct Event {
        char kind;
        int32_t owner, seen;
        bool operator==(const Event&) const = default;
    };
    // Static so that the seam lambdas can reach it without captures. It outlives each test, hence
    // the clear in SetUp.
    static std::vector<Event> s_events;
    CAlignmentManager m_alignments;
    CTimeOfDay m_time;
    std::vector<int32_t> m_slots;
    int32_t m_class = 0;
    int32_t m_owner = 0;
};

std::vector<AgentSightTest::Event> AgentSightTest::s_events;

} // namespace

TEST_F(AgentSightTest, RangeShrinksForSpecialMovesAndAtNight)
{
    // A special move halves the 160 pixels to 80, and night halves that again to 40. Without a
    // special move the hour makes no difference: at 150 the distance is 150 + 4 + 1 = 155, seen
    // even at hour 20, while 156 gives 161 and is out. The rows at hours 7, 8, 19 and 20 pin both
    // ends of the day.
    struct Case {
        int32_t dx;
        bool special;
        int32_t hour;
        bool seen;
    };
    // Sight 5 is 160 pixels; octagonal distance along x is dx + dx/32 + dx/128.
    const Case cases[] = {
        {70, true, 8, true},    // 72 within 80 by day
        {70, true, 19, true},
        {70, true, 20, false},  // night: 40
        {70, true, 7, false},
        {38, true, 23, true},   // 39 within 40
        {78, true, 12, true},   // exactly 80
        {80, true, 12, false},  // 82
        {150, false, 20, true}, // 155
        {156, false, 12, false},// 161
    };
    const int32_t target = Add(kX, kY);
    for (const Case& c : cases) {
        CAgent& t = *m_manager.GetAgent(target);
        t.X = kX + c.dx;
        t.StateFlags = c.special ? uint32_t(SF_SpecialMove) : 0u;
        m_time.m_hour = c.hour;
        Sight().Update();
        EXPECT_EQ(Sight().IsSeen(target), c.seen) << c.dx << " at " << c.hour;
        EXPECT_EQ(Sight().CanSeeEnemy(target), c.seen) << c.dx << " at " << c.hour;
        EXPECT_EQ(Sight().CanSeeAgent(target), c.seen) << c.dx << " at " << c.hour;
    }
    EXPECT_TRUE(IsDayHour(8));
    EXPECT_FALSE(IsDayHour(20));
}

TEST_F(AgentSightTest, OnlyTheFirstSixteenInSlotOrderAreSeen)
{
    std::vector<int32_t> hostiles;
    // The first one made stands farthest off, at 85 pixels, and the last nearest, at 5. The one
    // left out is therefore the nearest, which shows that slot order decides and not distance.
    for (int i = 0; i < 17; ++i)
        hostiles.push_back(Add(kX + 5 * (17 - i), kY));
    Sight().Update();
    hostiles.pop_back();
    EXPECT_EQ(Seen(), hostiles);
}

TEST_F(AgentSightTest, WhoIsLookedAt)
{
    const int32_t person = Add(kX + 10, kY);
    // Shares the owner's alignment, so the pass takes it in only once the owner has XF_SeesAll.
    const int32_t monster = Add(kX + 20, kY, "Monsters");
    // Also of the owner's alignment, but the party flag makes it count as an enemy all the same.
    const int32_t member = Add(kX + 30, kY, "Monsters");
    m_manager.GetAgent(member)->StateFlags = SF_PartyMember;
    const int32_t dead = Add(kX + 40, kY);
    m_manager.GetAgent(dead)->StateFlags = SF_Dead;
    const int32_t invisible = Add(kX + 50, kY);
    m_manager.GetAgent(invisible)->ExtraFlags = XF_Invisible;
    const int32_t shadow = Add(kX + 60, kY);
    m_manager.GetAgent(shadow)->ExtraFlags = XF_InShadows;
    const int32_t elsewhere = Add(kX + 70, kY);
    m_manager.GetAgent(elsewhere)->CurrentMap = 1;
    // A slot number without an agent behind it, which the pass has to skip.
    m_slots.push_back(99);
    m_manager.SetSlotList(m_slots);

    // The pass does not compare the maps of the drawn agents.
    Sight().Update();
    EXPECT_EQ(Seen(), (std::vector<int32_t>{person, member, elsewhere}));
    Owner().ExtraFlags |= XF_SeesAll;
    Sight().Update();
    EXPECT_EQ(Seen(), (std::vector<int32_t>{person, monster, member, elsewhere}));

    // No Update follows, so the monster is still in the seen list. That CanSeeEnemy denies it
    // shows that the direct tests judge the present state and do not read the list.
    Owner().ExtraFlags &= ~uint32_t(XF_SeesAll);
    EXPECT_TRUE(Sight().CanSeeEnemy(person));
    EXPECT_FALSE(Sight().CanSeeEnemy(monster));
    EXPECT_TRUE(Sight().CanSeeAgent(monster));
    EXPECT_FALSE(Sight().CanSeeEnemy(dead));
    EXPECT_TRUE(Sight().CanSeeAgent(dead)) << "the plain test sees the dead";
    // The figure on the other map was in the seen list above, but the direct tests do compare
    // maps. The owner itself and the missing agent 99 are refused too.
    for (int32_t hidden : {invisible, shadow, elsewhere, m_owner, 99}) {
        EXPECT_FALSE(Sight().CanSeeAgent(hidden)) << hidden;
        EXPECT_FALSE(Sight().CanSeeEnemy(hidden)) << hidden;
    }
}

TEST_F(AgentSightTest, EventsAndMemory)
{
    Owner().ExtraFlags |= XF_SeeingTriggersEvent;
    const int32_t listed = Add(kX + 10, kY);
    const int32_t late = Add(kX + 20, kY);
    // Indices from this count on raise no events, so late is the first unlisted one. It still
    // enters the seen list and the memory.
    m_manager.ListAgentCount = late;
    Sight().Update();
    EXPECT_EQ(Seen(), (std::vector<int32_t>{listed, late}));
    EXPECT_EQ(s_events, (std::vector<Event>{{'+', m_owner, listed}})) << "agents made later raise nothing";
    Sight().Update();
    EXPECT_EQ(s_events.size(), 1u) << "still in sight";

    // Out of sight: lost and remembered.
    m_manager.GetAgent(listed)->X = kX + 1000;
    m_manager.GetAgent(late)->X = kX + 1000;
    Sight().Update();
    EXPECT_EQ(s_events.back(), (Event{'-', m_owner, listed}));
    EXPECT_TRUE(Sight().IsRemembered(listed));
    EXPECT_TRUE(Sight().IsRemembered(late));
    // A new entry starts at 256 and loses one with each later Update.
    EXPECT_EQ(Sight().Memory[0].timeLeft, 256);
    Sight().Update();
    EXPECT_EQ(Sight().Memory[0].timeLeft, 255);

    // Back in sight within the time: no longer in memory.
    m_manager.GetAgent(listed)->X = kX + 10;
    Sight().Update();
    EXPECT_TRUE(Sight().IsSeen(listed));
    EXPECT_FALSE(Sight().IsRemembered(listed));
    EXPECT_TRUE(Sight().IsRemembered(late));

    char text[128];
    Owner().m_name = "Owner";
    m_manager.GetAgent(listed)->m_name = "Ann";
    m_manager.GetAgent(late)->m_name = "Egg";
    Sight().Dump(text, sizeof text);
    EXPECT_STREQ(text, "Seen -Ann,\nMemory -Egg,");

    // The dead are dropped from memory; leaving the map loses everything.
    m_manager.GetAgent(late)->StateFlags = SF_Dead;
    Sight().Update();
    EXPECT_EQ(Sight().MemoryCount, 0);
    s_events.clear();
    // The owner changes maps while only listed is in sight, so exactly one loss is expected.
    Owner().CurrentMap = 3;
    Sight().Update();
    EXPECT_EQ(s_events, (std::vector<Event>{{'-', m_owner, listed}}));
    EXPECT_EQ(Sight().SeenCount, 0);

    Owner().CurrentMap = 0;
    Sight().Update();
    // Seeing listed again raised a '+', which is cleared so that only the event from ForgetAll
    // remains.
    s_events.clear();
    Sight().ForgetAll();
    EXPECT_EQ(s_events, (std::vector<Event>{{'-', m_owner, listed}}));
    EXPECT_EQ(Sight().SeenCount, 0);
}

TEST_F(AgentSightTest, WithoutEventBitsNothingIsRememberedButMemoryAges)
{
    const int32_t person = Add(kX + 10, kY);
    // Planted by hand for the index the next Add will return. That agent stands 2000 pixels away,
    // so it is never seen and its entry can only age.
    Sight().Memory[0] = {person + 1, 3};
    Sight().MemoryCount = 1;
    Add(kX + 2000, kY);
    Sight().Update();
    m_manager.GetAgent(person)->X = kX + 1000;
    Sight().Update();
    EXPECT_TRUE(s_events.empty());
    EXPECT_FALSE(Sight().IsRemembered(person));
    ASSERT_EQ(Sight().MemoryCount, 1);
    // Two passes have taken the time from 3 to 1. The third brings it to 0 and the fourth removes
    // the entry.
    EXPECT_EQ(Sight().Memory[0].timeLeft, 1);
    Sight().Update();
    Sight().Update();
    EXPECT_EQ(Sight().MemoryCount, 0) << "an entry at 0 goes";
}

TEST_F(AgentSightTest, FullMemoryReplacesTheEntryClosestToBeingForgotten)
{
    Owner().ExtraFlags |= 0x800000;
    CAgentSight& sight = Sight();
    // Slots 5 and 9 tie for the least time left. The checks below expect the first of them to be
    // replaced.
    for (int i = 0; i < kSightSlots; ++i)
        sight.Memory[i] = {1000 + i, i == 5 || i == 9 ? 3 : 50};
    sight.MemoryCount = kSightSlots;
    const int32_t person = Add(kX + 2000, kY);
    // Puts a figure that is far out of range on the seen list, so the next Update loses it at once
    // and has to find room in the full memory.
    sight.SetSeen(std::vector<int32_t>{person});
    // Remembered entries of agents that do not exist are dropped first.
    for (int i = 0; i < kSightSlots; ++i)
        sight.Memory[i].index = Add(kX + 3000, kY);
    sight.Update();
    ASSERT_EQ(sight.MemoryCount, kSightSlots);
    EXPECT_EQ(sight.Memory[5].index, person);
    EXPECT_EQ(sight.Memory[5].timeLeft, 256);
    // The slot that was spared ages as usual in the same pass, from 3 to 2, while the new entry
    // still has its full time.
    EXPECT_EQ(sight.Memory[9].timeLeft, 2);
}

TEST_F(AgentSightTest, WallsBlockTheLineOfSight)
{
    auto cells = std::make_unique<CCellManager>(nullptr, nullptr);
    g_CellManager = cells.get();
    // The column is (x + y) / 32 and the row y / 32: the owner is at 10000 / 32 = 312, this figure
    // at 10100 / 32 = 315, both in row 156. Only columns 313 and 314 are blocked below, with a row
    // to either side, so both end cells stay open.
    const int32_t person = Add(kX + 100, kY);
    Sight().Update();
    EXPECT_TRUE(Sight().IsSeen(person));
    // The cells between (column 312, row 156) and (315, 156).
    for (int32_t u = 313; u <= 314; ++u)
        for (int32_t v = 155; v <= 157; ++v)
            cells->CellAt(u, v).flags = uint16_t(cells->CellAt(u, v).flags | kCellBlocksSight);
    Sight().Update();
    EXPECT_FALSE(Sight().IsSeen(person));
    EXPECT_FALSE(Sight().CanSeeAgent(person));
    // Destroying the manager also clears the global, so later tests do not look through a dead
    // one.
    cells.reset();
    EXPECT_EQ(g_CellManager, nullptr);
}

// A creature that comes out of hiding where it stands is tested again: the
// hidden one is unseen, the revealed one seen, though no cell changed.
TEST_F(AgentSightTest, AVisualizerTestsAgainWhenItsAgentComesOutOfHiding)
{
    CConfig config;
    // The global will point at a local object, so the previous value has to be back before this
    // function ends.
    CConfig* previousConfig = g_Config;
    g_Config = &config;
    const bool previousTests = g_VisualizerSightTests;
    g_VisualizerSightTests = true;
    TTestParty party;
    party.SetCurrent(m_owner);
    // At 64 pixels the creature is well within the range of 160, so only the hiding flag can keep
    // it unseen.
    const int32_t summoned = Add(kX + 64, kY, "People", true);
    CAgent& creature = *m_manager.GetAgent(summoned);
    auto visual = std::make_unique<CVisualizer>();
    visual->agent = &creature;
    creature.ExtraFlags |= XF_Invisible;
    visual->UpdateVisibility(0);
    EXPECT_EQ(visual->seen, 0);
    creature.ExtraFlags &= ~uint32_t(XF_Invisible);
    visual->UpdateVisibility(0);
    EXPECT_EQ(visual->seen, 1);
    EXPECT_EQ(visual->visibility, 10);
    g_VisualizerSightTests = previousTests;
    g_Config = previousConfig;
}
