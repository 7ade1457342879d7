// Agent spell casting: the cast request's bytes per spell type and target
// rule, the refusals, mana, and the casting gesture held until the spell
// engine releases the caster.
#include "MovementFixture.h"
#include "TestAlignments.h"
#include "VisualFixture.h"

#include "agents/AgentMagic.h"
#include "core/ByteOrder.h"
#include "graphics/DrawCommands.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "support/RecordingSpellEngine.h"

#include <vector>

namespace {

// The kinds of target that Descriptor builds. None stands for a cast without a descriptor: Cast
// passes a null pointer for it.
enum class Desc { None, Caster, Other, Missing, Point };

// Gives each test a caster that knows every spell at level 3 and a second agent nearby, friendly
// until a test changes its alignment or flags. Casts go to a recording engine, and the tests
// compare the request's words with a list built by Head and SetPoint.
class AgentMagicTest : public MovementFixture {
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        m_engine.Install();
        m_own = m_alignments.Add("Own");
        m_enemy = m_alignments.Add("Enemy");
        // Makes Own and Enemy hostile to each other, so a test turns the other agent into an enemy
        // just by giving it m_enemy.
        m_alignments.AllHostile({m_own, m_enemy});
        m_caster = &AddNpc(kColumn, kRow);
        m_caster->m_alignment = m_own;
        // Every bit is set in both masks, so a refusal in a test comes from the rule it looks at
        // and not from a spell the caster lacks.
        for (int i = 0; i < kSpellMaskWords; ++i)
            m_caster->ClassValues.SpellKnowledge[i] = m_caster->ClassValues.SpellLearned[i] = 0xFFFFFFFFu;
        for (uint8_t& level : m_caster->ClassValues.SpellLevels)
            level = 3;
        m_caster->m_statistics = std::make_unique<CMonsterStatistics>();
        m_caster->m_magic = std::make_unique<CAgentMagic>();
        // The magic object finds its caster through the owner, so this must come before the first
        // cast.
        m_caster->m_magic->SetOwner(m_caster);
        m_other = &AddNpc(kColumn + 6, kRow + 2);
        m_other->m_alignment = m_own;
    }
    void TearDown() override
    {
        MovementFixture::TearDown();
    }

    CCastTarget Descriptor(Desc kind) const
    {
        CCastTarget d;
        d.value = 0;
        d.extra = 2;
        switch (kind) {
        case Desc::Caster: d.flags = kCastTargetAgent; d.agent = m_caster->Index; break;
        case Desc::Other: d.flags = kCastTargetAgent; d.agent = m_other->Index; break;
        // 999 is an index that no agent here has, for casts whose target can't be found.
        case Desc::Missing: d.flags = kCastTargetAgent; d.agent = 999; break;
        // The point lies 64 pixels right of and 32 below the caster's true position. SetPoint and
        // the summon case repeat these offsets, so they must change together.
        case Desc::Point: d.flags = kCastTargetPoint; d.x = m_caster->TrueX() + 64; d.y = m_caster->TrueY() + 32; break;
        case Desc::None: break;
        }
        return d;
    }
    // The words of the request the cast handed to the engine; empty when
    // refused.
    std::vector<int32_t> Cast(int32_t type, Desc kind, int32_t forced = 0, int32_t level = -1)
    {
        // Earlier instances and requests are cleared and state 0 makes the caster idle again.
        // Without that, the cast of the previous call would leave it busy and this one would be
        // refused.
        m_engine.Clear();
        m_engine.ClearRequests();
        m_caster->m_magic->state = 0;
        const CCastTarget d = Descriptor(kind);
        // Level -1 lets the spell go out at the caster's own level, and a nonzero forced lifts
        // some of the refusals.
        const int32_t result = m_caster->m_magic->CastSpell(type, kind == Desc::None ? nullptr : &d, level, forced);
        // Both tests are needed: a cast can be accepted without making a request, as when
        // invisibility is cast to end itself.
        if (!result || m_engine.CastRequests().empty())
            return {};
        const CSpellRequest& r = m_engine.CastRequests().back();
        return std::vector<int32_t>(r.words, r.words + r.WordCount());
    }
    // A request of `bytes` with the agent head filled.
    std::vector<int32_t> Head(int32_t bytes, int32_t type, int32_t flags, int32_t target, int32_t level = 3) const
    {
        // The size in bytes also fixes the number of words: 88 bytes give 22. Words 0 to 5 are the
        // size, type, caster, target, flags and level; the rest stay 0 until a case fills them in.
        std::vector<int32_t> words(size_t(bytes / 4), 0);
        words[0] = bytes;
        words[1] = type;
        words[2] = m_caster->Index;
        words[3] = target;
        words[4] = flags;
        words[5] = level;
        return words;
    }
    // The target point words of the point descriptor at height z.
    void SetPoint(std::vector<int32_t>& words, int32_t z) const
    {
        int32_t x = m_caster->TrueX() + 64, y = m_caster->TrueY() + 32;
        // MapToWorld changes x, y and z in place, so the words are stored after the call.
        MapToWorld(x, y, z);
        words[10] = x;
        words[11] = y;
        words[12] = z;
        words[13] = 0;
    }

    CRecordingSpellEngine m_engine;
    TTestAlignments m_alignments;
    int32_t m_own = -1;
    int32_t m_enemy = -1;
    CNpc* m_caster = nullptr;
    CNpc* m_other = nullptr;
};

// Within this test, flags 10 go with an agent index in word 3, 0x22 with target 0 and a world
// point in words 10 to 13, and 0x202 with target -1. The words from 14 on depend on the type.
TEST_F(AgentMagicTest, RequestBytesPerTypeAndTarget)
{
    const int32_t self = m_caster->Index, other = m_other->Index;
    struct Case {
        int32_t type;
        Desc desc;
        std::vector<int32_t> expected;
    };
    std::vector<Case> cases;
    // Without a descriptor type 0 falls on the caster himself, whereas type 1 is refused in that
    // case.
    cases.push_back({0, Desc::None, Head(88, 0, 10, self)});
    cases.push_back({0, Desc::Other, Head(88, 0, 10, other)});
    auto lightning = Head(84, 1, 10, other);
    cases.push_back({1, Desc::Other, lightning});
    cases.push_back({5, Desc::Other, Head(64, 5, 10, other)});
    auto strength = Head(76, 7, 10, other);
    strength[16] = 8;
    cases.push_back({7, Desc::Other, strength});
    cases.push_back({8, Desc::None, Head(64, 8, 0x42, 0)});
    auto charm = Head(72, 49, 10, other);
    cases.push_back({49, Desc::Other, charm});
    // The descriptor holds a point, but the request carries none: the target is -1 and words 10 to
    // 13 stay 0.
    auto shape = Head(72, 50, 0x202, -1);
    shape[17] = 2;
    cases.push_back({50, Desc::Point, shape});
    // Type 51 takes the height of the ground at the point, 0 on this map, while type 37 below
    // takes the caster's own height.
    auto jump = Head(68, 51, 0x22, 0);
    SetPoint(jump, 0);
    cases.push_back({51, Desc::Point, jump});
    auto spikes = Head(68, 37, 0x22, 0);
    SetPoint(spikes, m_caster->Height);
    cases.push_back({37, Desc::Point, spikes});
    // Aimed at an agent, type 64 turns into a cast at a point: the agent's position, height and
    // map go into words 10 to 13 and no index is sent.
    auto explode = Head(68, 64, 0x22, 0);
    {
        int32_t x = m_other->TrueX(), y = m_other->TrueY(), z = m_other->Height;
        MapToWorld(x, y, z);
        explode[10] = x, explode[11] = y, explode[12] = z, explode[13] = m_other->CurrentMap;
    }
    cases.push_back({64, Desc::Other, explode});
    // With no agent to take a position from, the request keeps the agent form and passes on the
    // index 999 as it came.
    cases.push_back({64, Desc::Missing, Head(68, 64, 10, 999)});
    cases.push_back({80, Desc::None, Head(72, 80, 0x202, -1)});
    cases.push_back({81, Desc::Other, Head(120, 81, 10, other)});
    auto meteor = Head(80, 16, 10, other);
    meteor[15] = 1;
    meteor[16] = 50;
    cases.push_back({16, Desc::Other, meteor});
    // Here the point fills words 17 to 19, the last three of the 20, and words 10 to 13 stay 0.
    auto summon = Head(80, 20, 2, 0);
    {
        int32_t x = m_caster->TrueX() + 64, y = m_caster->TrueY() + 32, z = 0;
        MapToWorld(x, y, z);
        summon[17] = x, summon[18] = y, summon[19] = z;
    }
    cases.push_back({20, Desc::Point, summon});
    // Without a descriptor the point is the caster's own position and map, and word 18 names the
    // caster because word 3 is 0.
    auto mark = Head(76, 9, 0x22, 0);
    {
        int32_t x = m_caster->TrueX(), y = m_caster->TrueY(), z = m_caster->Height;
        MapToWorld(x, y, z);
        mark[10] = x, mark[11] = y, mark[12] = z, mark[13] = m_caster->CurrentMap;
        mark[16] = 4;
        mark[18] = self;
    }
    cases.push_back({9, Desc::None, mark});
    for (const Case& c : cases)
        EXPECT_EQ(Cast(c.type, c.desc), c.expected) << "type " << c.type;

    // The bytes are the words, little-endian, size-word first.
    Cast(81, Desc::Other);
    const std::vector<uint8_t> bytes = m_engine.CastRequests().back().Bytes();
    ASSERT_EQ(bytes.size(), 120u);
    EXPECT_EQ(GetLE32(bytes.data()), 120);
    // Byte 12 is the start of word 3, the target.
    EXPECT_EQ(GetLE32(bytes.data() + 12), other);
}

// The casts are not forced. Several types appear because a rule looks at a different thing: type
// 32 refuses a living agent as well as a missing one, type 5 refuses the caster himself, and type
// 37 refuses a cast without a point.
TEST_F(AgentMagicTest, TargetRulesRefuse)
{
    struct Case {
        int32_t type;
        Desc desc;
    };
    const Case refused[] = {
        {1, Desc::None},    {5, Desc::Caster},  {32, Desc::Other}, {32, Desc::Missing}, {37, Desc::None},
        {44, Desc::Other},  {51, Desc::None},   {16, Desc::None},  {14, Desc::Missing}, {12, Desc::None},
        {23, Desc::Caster}, {59, Desc::Other},  {82, Desc::None},
    };
    for (const Case& c : refused)
        EXPECT_TRUE(Cast(c.type, c.desc).empty()) << "type " << c.type;
    // A dead agent may be raised; with anybody in sight a meteor strike
    // falls without a target.
    m_other->StateFlags |= SF_Dead;
    EXPECT_EQ(Cast(32, Desc::Other), Head(68, 32, 10, m_other->Index));
    // Brought back to life so that the meteor case below depends on the sight alone.
    m_other->StateFlags &= ~uint32_t(SF_Dead);
    m_caster->m_sight = std::make_unique<CAgentSight>();
    m_caster->m_sight->SeenCount = 1;
    // Compared with the meteor aimed at an agent, the target is -1 and word 15 stays 0; word 16 is
    // 50 in both.
    auto meteor = Head(80, 16, 10, -1);
    meteor[16] = 50;
    EXPECT_EQ(Cast(16, Desc::None), meteor);
}

// The cast is not refused: the caster's index replaces the enemy's in word 3 and the rest of the
// request is as usual.
TEST_F(AgentMagicTest, FriendlySpellOnAnEnemyFallsOnTheCaster)
{
    m_other->m_alignment = m_enemy;
    auto strength = Head(76, 7, 10, m_caster->Index);
    strength[16] = 8;
    EXPECT_EQ(Cast(7, Desc::Other), strength);
    EXPECT_EQ(Cast(14, Desc::Other), Head(84, 14, 10, m_caster->Index));
}

TEST_F(AgentMagicTest, HostileCastOnAPeacefulAgentIsRefusedUnlessForced)
{
    m_other->StateFlags |= SF_Peaceful;
    EXPECT_TRUE(Cast(1, Desc::Other).empty());
    // A refused cast must not report an attack either.
    EXPECT_TRUE(g_ZandreEvents.Events().empty());
    auto forced = Head(84, 1, 10, m_other->Index, 3);
    EXPECT_EQ(Cast(1, Desc::Other, 1), forced);
    m_other->StateFlags &= ~uint32_t(SF_Peaceful);
    // Raised before the cast that must report an attack on a listed npc.
    m_manager.ListAgentCount = 100;
    ASSERT_FALSE(Cast(1, Desc::Other).empty());
    // The event names the attacked agent first and the attacker second.
    EXPECT_EQ(g_ZandreEvents.Events().back(),
              (TStoryEvent{EStoryEvent::kNpcAttacked, m_other->Index, m_caster->Index}));
}

TEST_F(AgentMagicTest, LineOfSightAndWizardeyeBounds)
{
    // A wall cutting the line to the point.
    for (int32_t row = kRow - 3; row <= kRow + 3; ++row)
        Flags(kColumn + 2, row) |= kCellBlocksSight;
    EXPECT_TRUE(Cast(51, Desc::Point).empty());
    // Forcing the cast lifts the check of the line.
    EXPECT_FALSE(Cast(51, Desc::Point, 1).empty());
    // Spikes at the point need the line too; discs of death do not.
    EXPECT_TRUE(Cast(37, Desc::Point).empty());
    EXPECT_FALSE(Cast(29, Desc::Point).empty());

    CCastTarget eye;
    eye.flags = kCastTargetPoint;
    eye.y = 2000;
    // Both limits belong to the allowed range: 1600 and 31168 pass, and one pixel further out
    // fails. Unlike the line of sight, the range also holds for a forced cast, so the result is
    // the same for 0 and 1.
    for (const auto& [x, accepted] : {std::pair{1599, false}, std::pair{1600, true}, std::pair{31168, true},
                                      std::pair{31169, false}}) {
        eye.x = x;
        for (int32_t forced : {0, 1}) {
            // CastSpell is called directly here, without the reset that Cast does, so an accepted
            // round would leave the caster busy for the next.
            m_caster->m_magic->state = 0;
            EXPECT_EQ(m_caster->m_magic->CastSpell(10, &eye, -1, forced), accepted ? 1 : 0) << x;
        }
    }
}

TEST_F(AgentMagicTest, GroundHeightOfAPoint)
{
    const CCastTarget d = Descriptor(Desc::Point);
    // The column depends on y as well as x, so CellU needs both. The heights are set before the
    // cast because the request reads them from this cell.
    CellRecord& cell = m_cells->CellAt(CellU(d.x, d.y), CellV(d.y));
    cell.floorHeight = 3;
    cell.surfaceHeight = 2;
    auto jump = Head(68, 51, 0x22, 0);
    // Floor 3 and surface 2 give a height of 20, where the same point on an unchanged cell gives
    // 0.
    SetPoint(jump, 20);
    EXPECT_EQ(Cast(51, Desc::Point), jump);
}

TEST_F(AgentMagicTest, KnowledgeLevelsAndBusyCaster)
{
    // Clearing the learned bit is enough for a refusal, although the knowledge bit of type 4 is
    // still set.
    m_caster->ClassValues.SpellLearned[0] &= ~(1u << 4);
    EXPECT_TRUE(Cast(4, Desc::None).empty());
    // Type 68 is bit 4 of the third words.
    m_caster->ClassValues.SpellLearned[2] &= ~(1u << 4);
    EXPECT_TRUE(Cast(68, Desc::Other).empty());
    // A forced cast goes out without the learned bit.
    EXPECT_FALSE(Cast(68, Desc::Other, 1).empty());
    // A party member casts without either bit.
    m_caster->StateFlags |= SF_PartyMember;
    EXPECT_FALSE(Cast(4, Desc::None).empty());
    m_caster->StateFlags &= ~uint32_t(SF_PartyMember);

    // Word 5 shows the level used. An own level of 0 goes out as 0, becomes 99 when the cast is
    // forced, and gives way to an explicit level of 7.
    m_caster->ClassValues.SpellLevels[0] = 0;
    EXPECT_EQ(Cast(0, Desc::None)[5], 0);
    EXPECT_EQ(Cast(0, Desc::None, 1)[5], 99);
    EXPECT_EQ(Cast(0, Desc::None, 0, 7)[5], 7);

    // Busy: nothing, not even the end of an invisibility.
    CAgentMagic& magic = *m_caster->m_magic;
    magic.state = 0;
    // An accepted cast leaves the caster busy until CastingFinished is called. Until then the
    // invisibility cast returns 0 and the flag stays.
    ASSERT_EQ(magic.CastSpell(0, nullptr, -1, 0), 1);
    EXPECT_TRUE(magic.IsBusy());
    m_caster->ExtraFlags |= XF_Invisible;
    EXPECT_EQ(magic.CastSpell(13, nullptr, -1, 0), 0);
    EXPECT_TRUE(m_caster->ExtraFlags & XF_Invisible);
    magic.CastingFinished();
    EXPECT_FALSE(magic.IsBusy());
    // Invisibility while invisible only ends it.
    m_engine.ClearRequests();
    // Returns 1 although no request is made and the caster stays idle, so a result of 1 doesn't
    // prove that a spell was started.
    EXPECT_EQ(magic.CastSpell(13, nullptr, -1, 0), 1);
    EXPECT_FALSE(m_caster->ExtraFlags & XF_Invisible);
    EXPECT_TRUE(m_engine.CastRequests().empty());
    EXPECT_FALSE(magic.IsBusy());
}

// While the target exists the second cast is refused. Once the agent is removed, nobody may ever
// report the end of the first cast, so the next CastSpell frees the caster by itself and goes
// through in the same call.
TEST_F(AgentMagicTest, ABusyCasterWhoseTargetIsGoneIsFreed)
{
    CAgentMagic& magic = *m_caster->m_magic;
    const CCastTarget d = Descriptor(Desc::Other);
    ASSERT_EQ(magic.CastSpell(1, &d, -1, 0), 1);
    EXPECT_EQ(magic.CastSpell(0, nullptr, -1, 0), 0);
    m_manager.RemoveAgent(m_other->Index);
    EXPECT_EQ(magic.CastSpell(0, nullptr, -1, 0), 1);
}

TEST_F(AgentMagicTest, PartyMemberPaysManaUnlessATransformationFlagFreesIt)
{
    CPartyManager party;
    g_PartyManager = &party;
    m_caster->StateFlags |= SF_PartyMember;
    // Both spells cost 30, so 10 mana is too little and 40 leaves 10.
    m_engine.SetCost(44, 30);
    m_engine.SetCost(0, 30);
    m_caster->m_statistics->Mana = 10;
    // Type 44 refuses a living target, so the other agent has to be dead for mana to decide the
    // outcome.
    m_other->StateFlags |= SF_Dead;
    EXPECT_TRUE(Cast(44, Desc::Other).empty());
    party.AddMember(m_caster->Index);
    // Flag 8 on the party entry lets the cast through with 10 mana and takes nothing.
    party.Member(party.FindMember(m_caster->Index))->flags |= 8;
    EXPECT_FALSE(Cast(44, Desc::Other).empty());
    EXPECT_EQ(m_caster->m_statistics->Mana, 10);
    m_caster->m_statistics->Mana = 40;
    EXPECT_FALSE(Cast(44, Desc::Other).empty());
    // The test has not cleared flag 8, yet with enough mana the cast is paid for: 40 - 30 = 10.
    EXPECT_EQ(m_caster->m_statistics->Mana, 10);
    // A rejected request (no free instance) charges nothing.
    for (int i = 0; i < CRecordingSpellEngine::kMaxInstances; ++i)
        m_engine.Start(TRecordedSpell{});
    m_caster->m_statistics->Mana = 40;
    // State is reset by hand and CastSpell called directly, because Cast would clear the engine
    // that was just filled.
    m_caster->m_magic->state = 0;
    EXPECT_EQ(m_caster->m_magic->CastSpell(0, nullptr, -1, 0), 0);
    // The spell would have cost 30; mana and the idle state must be as they were before the
    // rejected request.
    EXPECT_EQ(m_caster->m_statistics->Mana, 40);
    EXPECT_FALSE(m_caster->m_magic->IsBusy());
    // The party is local to this test, so the global pointer must be reset before it goes out of
    // scope.
    g_PartyManager = nullptr;
}

// Spell type 76 needs a charm naming it on a party member's weapon.
TEST_F(AgentMagicTest, ThePartysSpellOfTheWeaponNeedsTheWeaponsCharm)
{
    m_caster->StateFlags |= SF_PartyMember;
    m_caster->m_statistics = std::make_unique<CCharacterStatistics>();
    m_other->m_alignment = m_enemy;
    CItemCharm charm;
    // The charm is matched by the spell's name, so the name is taken from the type number and not
    // written out.
    charm.spellNames.Add(SpellIndexToName(76));
    CItemStatistic weapon;
    weapon.currentShape = 5;
    m_caster->m_equipment[3] = &weapon;
    // Passes the changed equipment on to the statistics and is repeated below after the weapon is
    // taken off. Adding the charm needs no second call, since the weapon object stays the same.
    m_caster->SyncStatisticsEquipment();
    EXPECT_TRUE(Cast(76, Desc::Other).empty()) << "a weapon without the charm";
    CharmRef ref;
    ref.charm = &charm;
    weapon.removableCharms.push_back(ref);
    EXPECT_FALSE(Cast(76, Desc::Other).empty());
    m_caster->m_equipment[3] = nullptr;
    m_caster->SyncStatisticsEquipment();
    EXPECT_TRUE(Cast(76, Desc::Other).empty()) << "no weapon";
}

// ---- the casting gesture

class CastingGestureTest : public VisualFixture {};

// Follows the gesture from the cast to the engine's release. The first step plays the magic action
// and holds it, and the second plays it backwards. CastingFinished has to end the hold, or the
// second step would never be reached.
TEST_F(CastingGestureTest, GestureIsHeldUntilCastingFinished)
{
    CRecordingSpellEngine engine;
    engine.Install();
    const int32_t animation = AddAnimation(4);
    SetAction(kActionStill, 1, animation);
    SetAction(kActionMagic, 1, animation);
    CNpc& caster = MakeAgent();
    // Removed so that the sequence found after the cast can only be the one the cast made.
    caster.m_actionSequence.reset();
    caster.m_magic = std::make_unique<CAgentMagic>();
    caster.m_magic->SetOwner(&caster);
    // Bit 0 of the first word is type 0, the one spell this agent needs.
    caster.ClassValues.SpellKnowledge[0] = caster.ClassValues.SpellLearned[0] = 1;
    ASSERT_EQ(caster.m_magic->CastSpell(0, nullptr, -1, 0), 1);
    ASSERT_NE(caster.m_actionSequence, nullptr);
    CActionSequence& sequence = *caster.m_actionSequence;
    ASSERT_EQ(sequence.StepCount, 2);
    EXPECT_EQ(sequence.steps[0].Action, kActionMagic);
    EXPECT_TRUE(sequence.steps[0].StepFlags & kStepHold);
    EXPECT_EQ(sequence.steps[1].Action, kActionMagic);
    EXPECT_TRUE(sequence.steps[1].StepFlags & kStepBackwards);
    EXPECT_EQ(sequence.SequenceFlags & kSequenceStandStill, kSequenceStandStill);
    EXPECT_EQ(engine.Instances().back().startDelay, 0);
    // The engine's release ends the hold of the raised gesture.
    EXPECT_EQ(caster.m_magic->CastingFinished(), 1);
    EXPECT_FALSE(caster.m_magic->IsBusy());
    // Both flags must go, the request to hold and the mark that the hold is under way. The
    // reference was taken before the release, so this also expects the same sequence to go on.
    EXPECT_FALSE(sequence.steps[0].StepFlags & (kStepHold | kStepHolding));
    EXPECT_TRUE(sequence.steps[1].StepFlags & kStepBackwards);
}

} // namespace
