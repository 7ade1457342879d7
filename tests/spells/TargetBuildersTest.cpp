// The target builders that nothing in the game calls yet: the agents a
// caster sees, its hostile ones with the request's target first, and a copy
// of the caster.
#include "SpellRulesFixture.h"

#include "agents/AgentSight.h"
#include "agents/AlignmentManager.h"

#include <vector>

namespace {

// A type of the standard set-up: a source, a target and its handlers.
constexpr int32_t kFixtureSpellOfBuilders = 22;

// Holds a private alignment manager with two alignments, Casters and Monsters, whose relation is 0
// in both directions. The tests rely on that 0 to make the two groups hostile, while two agents of
// the same alignment are not.
class TargetBuildersTest : public SpellRulesFixture {
protected:
    TargetBuildersTest()
    {
        // The global pointer is kept before it is replaced and put back by the destructor;
        // otherwise it would point at `m_alignments` after this fixture is destroyed.
        m_previousAlignments = g_AlignmentManager;
        g_AlignmentManager = &m_alignments;
        m_casters = m_alignments.NewAlignment("Casters")->Id;
        m_monsters = m_alignments.NewAlignment("Monsters")->Id;
        // A relation is set for one ordered pair at a time, so the loop sets Casters to Monsters
        // and then Monsters to Casters.
        for (auto [a, b] : {std::pair{m_casters, m_monsters}, std::pair{m_monsters, m_casters}})
            m_alignments.SetRelation(m_alignments.FindAlignmentById(a), m_alignments.FindAlignmentById(b), 0);
    }
    ~TargetBuildersTest() override { g_AlignmentManager = m_previousAlignments; }

    // An agent of the alignment at (x, y) that sees 8 cells far.
    CNpc& Place(int32_t alignment, int32_t x, int32_t y)
    {
        CNpc& npc = AddNpc(10, 10);
        npc.m_alignment = alignment;
        npc.X = x;
        npc.Y = y;
        // Both the current and the base value are set, so the range is 8 whichever of the two is
        // read.
        npc.m_statistics->Sight = npc.m_statistics->BaseSight = 8;
        npc.m_sight = std::make_unique<CAgentSight>();
        npc.m_sight->SetOwner(&npc);
        // Each call adds one index and hands over the whole list again, so the agent manager's
        // slot list covers every agent placed so far, in the order of placement.
        m_slots.push_back(npc.Index);
        m_agents.SetSlotList(m_slots);
        return npc;
    }
    // Keeps order and duplicates, since the tests check both where a target stands and how often
    // it is repeated.
    static std::vector<int32_t> Ids(const CSpellInstance& instance)
    {
        std::vector<int32_t> ids;
        for (const CSpellTarget& target : instance.targets) {
            EXPECT_TRUE(target.IsNpc());
            ids.push_back(target.id);
        }
        return ids;
    }

    CAlignmentManager m_alignments;
    CAlignmentManager* m_previousAlignments = nullptr;
    int32_t m_casters = -1, m_monsters = -1;
    std::vector<int32_t> m_slots;
};

// Near is 100 units from the caster and other is 150, both in sight. Far is 2000 away and the
// cast's own target 1000 away on each axis, both out of sight.
TEST_F(TargetBuildersTest, TheSeenAgentsOfTheCasterBecomeItsTargets)
{
    CNpc& caster = Place(m_casters, 1000, 1000);
    CNpc& near = Place(m_monsters, 1100, 1000);
    CNpc& far = Place(m_monsters, 3000, 1000);
    CNpc& other = Place(m_monsters, 1000, 1150);
    CNpc& target = Place(m_monsters, 2000, 2000);
    CSpellInstance* instance = CastOn(kFixtureSpellOfBuilders, caster, target);
    ASSERT_NE(instance, nullptr);
    m_engine.BuildSeenAgentTargets(*instance);
    // The agent the spell was cast at is gone from the list: the builder replaces the targets and
    // does not add to them. The caster is not among its own targets either.
    EXPECT_EQ(Ids(*instance), (std::vector<int32_t>{near.Index, other.Index}));
    EXPECT_FALSE(caster.m_sight->IsSeen(far.Index));

    // A caster that is no agent sees nothing: the targets stay.
    CSpellRequest request(88);
    request.Type() = kFixtureSpellOfBuilders;
    request.TargetId() = target.Index;
    // The source is a position and no source id is given, so there is no agent whose sight could
    // be read.
    request.Flags() = kSpellSourcePosition | kSpellTargetAgent;
    CSpellInstance* placed = m_engine.CastSpell(request);
    ASSERT_NE(placed, nullptr);
    m_engine.BuildSeenAgentTargets(*placed);
    EXPECT_EQ(Ids(*placed), (std::vector<int32_t>{target.Index}));
}

// The list starts with the request's target, goes on with the seen hostiles, and fills the places
// left up to the limit with the request's target again.
TEST_F(TargetBuildersTest, TheHostileTargetsAreTheRequestsTargetTheSeenHostilesThenTheTargetAgain)
{
    CNpc& caster = Place(m_casters, 1000, 1000);
    CNpc& friendly = Place(m_casters, 1050, 1000);
    CNpc& first = Place(m_monsters, 1100, 1000);
    CNpc& second = Place(m_monsters, 1000, 1150);
    CNpc& target = Place(m_monsters, 5000, 5000);
    // The party flag makes the friendly agent seen, so its absence from the lists below comes from
    // its alignment and not from a lack of sight.
    friendly.StateFlags |= SF_PartyMember;
    caster.m_sight->Update();
    ASSERT_TRUE(caster.m_sight->IsSeen(friendly.Index)) << "a party member is seen too";
    CSpellInstance* instance = CastOn(kFixtureSpellOfBuilders, caster, target);
    ASSERT_NE(instance, nullptr);
    // With a limit of 5, one place goes to the target and two to the seen hostiles, so the target
    // fills the last two. It is listed although it stands out of sight at (5000, 5000).
    m_engine.BuildHostileTargets(instance->request, *instance, 5);
    EXPECT_EQ(Ids(*instance),
              (std::vector<int32_t>{target.Index, first.Index, second.Index, target.Index, target.Index}));
    // A limit of 2 cuts the list after the first seen hostile. The earlier five entries are
    // replaced, not extended.
    m_engine.BuildHostileTargets(instance->request, *instance, 2);
    EXPECT_EQ(Ids(*instance), (std::vector<int32_t>{target.Index, first.Index}));
    // Without a target of the request: the seen hostiles alone.
    instance->request.TargetId() = -1;
    // With no target to repeat, the list stays shorter than its limit: two entries of a possible
    // five.
    m_engine.BuildHostileTargets(instance->request, *instance, 5);
    EXPECT_EQ(Ids(*instance), (std::vector<int32_t>{first.Index, second.Index}));
}

TEST_F(TargetBuildersTest, TheSourceCopyTakesTheCastersPlaceAndLookWithItsOwnPhases)
{
    CNpc& caster = Place(m_casters, 1000, 1000);
    CNpc& target = Place(m_monsters, 1100, 1000);
    CSpellInstance* instance = CastOn(kFixtureSpellOfBuilders, caster, target);
    ASSERT_NE(instance, nullptr);
    CSpellTarget& source = instance->source;
    // The values differ from each other, so a field that was skipped or swapped with its neighbour
    // would show in the checks.
    source.projX = 11;
    source.projY = 12;
    source.projZ = 13;
    source.height = 70;
    source.red = 0.5f;
    // The bit is added to the kind the source already has, which lets the later check show that
    // the other bits are not carried over.
    source.kind |= kTargetKindMirrored;
    m_engine.BuildSourceCopyTarget(*instance);
    ASSERT_EQ(instance->TargetCount(), 1);
    const CSpellTarget& copy = instance->targets[0];
    EXPECT_EQ(copy.id, 0);
    EXPECT_EQ(copy.code, source.code);
    EXPECT_EQ(std::vector<int32_t>(copy.key, copy.key + 3), std::vector<int32_t>(source.key, source.key + 3));
    EXPECT_EQ(copy.kind, kTargetKindMirrored) << "only the mirror bit of the source's kind";
    EXPECT_EQ((std::vector<int32_t>{copy.x, copy.y, copy.z}), (std::vector<int32_t>{source.x, source.y, source.z}));
    EXPECT_EQ((std::vector<int32_t>{copy.projX, copy.projY, copy.projZ}), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(copy.height, 70);
    EXPECT_EQ(copy.red, 0.5f);
    EXPECT_EQ(copy.green, source.green);
    // The builder also sets the phases of the instance itself: 20, 20, 200 and 20, which is 260 in
    // all.
    EXPECT_EQ((std::vector<int32_t>{instance->cast, instance->connect, instance->execute, instance->after}),
              (std::vector<int32_t>{20, 20, 200, 20}));
}

} // namespace
