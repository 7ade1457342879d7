// The summons and the control spells as the program wires them: the leader
// casts through its magic component in a small world, the engine makes the
// creatures on free cells, and the control spells undo what they did.
#include "PlayerWorldFixture.h"

#include "agents/AgentClass.h"
#include "agents/AgentMagic.h"
#include "agents/Attractor.h"
#include "core/Hook.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/ControlSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SummonSpells.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

namespace {

// Spells are cast by a leader against an engine the fixture owns, and time passes only when a test
// calls Pulse, so each stage of a spell can be checked between pulses. SetUp puts the timings and
// property lists on disk, loads them and points the global engine and visual manager at the
// fixture's objects; TearDown ends what still runs before it restores the previous globals. Each
// test looks up the running instance by its source or its target and then follows its effect on
// the agents.
constexpr const char* kSummonWiringTimings = "19 0 100 2 2 10 1\n18 0 100 1 1 1 1\n";

class SummonControlWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        InstallGameWiring();
        StartWorld();
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/magic.dat", kSummonWiringTimings);
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The block ends the writer's life before the same file is loaded below. The values
            // come back in the tests: an amount of 2 gives two targets, and 9 hitpoints give each
            // rat an Hp of 9.
            CPropertyListWriter writer("props.dat");
            writer.List("RatsAmount", {2});
            writer.List("RatsHitpoints", {9});
            writer.List("MagicAttractorDuration", {1});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_visuals = std::make_unique<CMagicVisualManager>();
        // The old pointers are kept before the globals are overwritten, as TearDown has to put
        // them back before the fixture's own objects are destroyed.
        m_previousVisuals = g_MagicVisualManager;
        m_previousEngine = g_MagicSemantic;
        g_MagicVisualManager = m_visuals.get();
        m_leader = &AddLeader(true);
        m_leader->m_magic = std::make_unique<CAgentMagic>();
        m_leader->m_magic->SetOwner(m_leader);
        m_leader->m_statistics = std::make_unique<CCharacterStatistics>();
        g_MagicSemantic = &m_engine;
    }
    void TearDown() override
    {
        // Spells are released first, while the global pointers still lead to this engine and its
        // visuals.
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        CAttractor::FreeAll();
        g_MagicSemantic = m_previousEngine;
        g_MagicVisualManager = m_previousVisuals;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        PlayerWorldTest::TearDown();
    }
    // One pulse updates the engine first and the visuals after it.
    void Pulse(int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i) {
            m_engine.Update();
            m_visuals->Update();
        }
    }
    int32_t AddCreatureClass(const char* name)
    {
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->name = name;
        agentClass->agentTemplate.isMonster = 1;
        agentClass->statistics = std::make_unique<CMonsterStatistics>();
        // The manager takes ownership here, so the index, known only now, is written through
        // GetClass and not through the moved pointer.
        const int32_t index = m_manager.AddClass(std::move(agentClass));
        m_manager.GetClass(index)->classIndex = index;
        return index;
    }

    std::unique_ptr<CMagicVisualManager> m_visuals;
    CMagicVisualManager* m_previousVisuals = nullptr;
    CMagicSemantic* m_previousEngine = nullptr;
    CMagicSemantic m_engine;
    CPartyMember* m_leader = nullptr;
    CHookSnapshot m_hooks;
};

TEST_F(SummonControlWiringTest, TheLeadersRatsComeOnFreeCellsOfTheWorldAndServeIt)
{
    const int32_t rat = AddCreatureClass("Rat");
    CCastTarget point;
    point.flags = kCastTargetPoint;
    point.x = m_leader->X + 96;
    point.y = m_leader->Y;
    ASSERT_NE(m_leader->m_magic->CastSpell(kSpellSummonRats, &point, 10, 1), 0);
    // The cast aims at a point and names no target agent, so the instance is found by its caster.
    const int32_t index = m_engine.FindSpellBySource(m_leader->Index, kSpellSummonRats, 0);
    ASSERT_GE(index, 0);
    Pulse(1);
    CSpellInstance& summon = m_engine.Instance(index);
    ASSERT_EQ(summon.TargetCount(), 2);
    for (const CSpellTarget& target : summon.targets) {
        const CAgent* made = m_manager.GetAgent(target.id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClass()->classIndex, rat);
        EXPECT_EQ(made->ClassValues.SummonedBy, m_leader->Index);
        EXPECT_EQ(made->m_statistics->Hp, 9);
        // Column and row are packed into one number for a single comparison: column 5, row 7 gives
        // 5007. This stays unique while rows are below 1000.
        EXPECT_NE(made->CellX() * 1000 + made->CellY(), m_leader->CellX() * 1000 + m_leader->CellY());
    }
    EXPECT_NE(m_manager.GetAgent(summon.targets[0].id)->CellX() * 1000 + m_manager.GetAgent(summon.targets[0].id)->CellY(),
              m_manager.GetAgent(summon.targets[1].id)->CellX() * 1000 + m_manager.GetAgent(summon.targets[1].id)->CellY())
        << "each on a cell of its own";
    Pulse(8);
    EXPECT_FALSE(m_leader->m_magic->IsBusy()) << "the casting is over";
    // The summoner leaves play: what it summoned dies.
    m_engine.EndSpellsOnTarget(m_leader->Index);
    // No pulse runs after the ending, so it must mark the rats itself; dying or already dead both
    // count.
    for (const CSpellTarget& target : summon.targets)
        EXPECT_TRUE(m_manager.GetAgent(target.id)->StateFlags & (SF_Dying | SF_Dead));
}

TEST_F(SummonControlWiringTest, TheLeadersMagicattractorSlowsAMonsterUntilItsEnd)
{
    CNpc& monster = AddOther(kColumn + 4, kRow + 2);
    monster.m_statistics = std::make_unique<CMonsterStatistics>();
    monster.Walkspeed = 8;
    CCastTarget at;
    at.flags = kCastTargetAgent;
    at.agent = monster.Index;
    ASSERT_NE(m_leader->m_magic->CastSpell(kSpellAttractor, &at, 10, 1), 0);
    const int32_t index = m_engine.FindSpellOnTarget(monster.Index, kSpellAttractor, 0);
    ASSERT_GE(index, 0);
    // Stops at the first change of speed; the limit of 100 pulses turns a spell that never takes
    // hold into a failed check instead of an endless loop.
    for (int32_t i = 0; i < 100 && monster.Walkspeed == 8; ++i)
        Pulse(1);
    EXPECT_EQ(monster.Walkspeed, 4);
    for (int32_t i = 0; i < 200 && m_engine.Instance(index).active; ++i)
        Pulse(1);
    // Tells a spell that ran out from a loop that merely reached its 200 pulses.
    EXPECT_FALSE(m_engine.Instance(index).active);
    EXPECT_EQ(monster.Walkspeed, 8);
}

} // namespace
