// Portals, transformation items and the quick slot's shapes as the program
// wires them: a leader in a small world walks into a portal and comes out of
// the linked one, drinks a shape and picks a shape from the quick slot.
#include "PlayerWorldFixture.h"

#include "agents/AgentMagic.h"
#include "agents/PartyMovement.h"
#include "core/SpellRequest.h"
#include "graphics/DrawCommands.h"
#include "objects/ObjectUseServices.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/QuickSlotAction.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ParticleEmitter.h"
#include "spells/ArmedActions.h"
#include "spells/HoldSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/TransformationSpells.h"
#include "support/SkillSetSupport.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

namespace {

// Both portals are cast with this key, which is what links them.
constexpr int32_t kPortalKey = 5;
// Portal 2 + 1 + 40 + 1; vanish 2 + 1 + 2 + 1; Shapeshift 2 + 1 + 4 + 1.
constexpr const char* kShiftWiringTimings = "9 0 100 2 1 40 1\n11 0 100 2 1 2 1\n50 0 100 2 1 4 1\n";

// Gives each test a leader with magic, statistics and 10 mana, a player class and a wolf class to
// change into, and a spell engine and visuals of its own. The tests call the hooks that
// InstallGameWiring sets, then drive the spells with Pulse until the leader has changed. Short
// timings and a ShapeShiftDuration of 1 are written to files so that spells end within a bounded
// number of pulses.
class TransformationWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        InstallGameWiring();
        StartWorld();
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/magic.dat", kShiftWiringTimings);
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The writer is closed inside this block, so the file is complete before Load reads
            // it.
            CPropertyListWriter writer("props.dat");
            writer.List("ShapeShiftDuration", {1});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_visuals = std::make_unique<CMagicVisualManager>();
        // The globals will point into this fixture, so their old values are kept for TearDown to
        // put back before the members are destroyed. g_SkillSet is only remembered here; the quick
        // slot test replaces it.
        m_previousVisuals = g_MagicVisualManager;
        m_previousEngine = g_MagicSemantic;
        g_MagicVisualManager = m_visuals.get();
        g_MagicSemantic = &m_engine;
        m_previousParticles = g_ParticleSystemList;
        g_ParticleSystemList = &m_particles;
        m_previousSkills = g_SkillSet;
        // The class count before adding is the index the new class gets; the tests compare the
        // leader's classIndex with the index kept here.
        m_playerClass = m_manager.AddClass(ReadClass("set as player\nset animation name man\nhas action still\n"
                                                     "end class\n",
                                                     "Traveller", m_manager.ClassCount()));
        m_wolf = m_manager.AddClass(
            ReadClass("set animation name man\nhas action still\nset level 2\nend class\n", "wolf", m_manager.ClassCount()));
        m_leader = &AddLeader(true);
        m_leader->SetClass(m_manager.GetClass(m_playerClass));
        m_leader->m_magic = std::make_unique<CAgentMagic>();
        m_leader->m_magic->SetOwner(m_leader);
        m_leader->m_statistics = std::make_unique<CCharacterStatistics>();
        m_leader->m_statistics->Mana = 10;
    }
    void TearDown() override
    {
        // Spells and visuals are released while the globals still point at this fixture's objects;
        // only then are the old pointers restored, and the base class is torn down last.
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        g_SkillSet = m_previousSkills;
        g_ParticleSystemList = m_previousParticles;
        g_MagicSemantic = m_previousEngine;
        g_MagicVisualManager = m_previousVisuals;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        PlayerWorldTest::TearDown();
    }
    // A portal of the key opened by the leader at a map point.
    CSpellInstance* Portal(int32_t x, int32_t y)
    {
        int32_t h = 0;
        MapToWorld(x, y, h);
        CSpellRequest request(76);
        request.Type() = kSpellPortal;
        request.SourceId() = m_leader->Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetPoint;
        request.Level() = 10;
        request.words[10] = x;
        request.words[11] = y;
        request.words[12] = h;
        // The constant is a byte offset, while the request is addressed in 32-bit words, hence the
        // division by 4.
        request.words[kPortalPairKeyByte / 4] = kPortalKey;
        return m_engine.CastSpell(request);
    }
    void Pulse(int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i) {
            m_engine.Update();
            m_visuals->Update();
        }
    }
    // Counts the pool's active instances of one spell type; the condition takes in the whole &&
    // expression, so a slot adds 1 or 0, and an inactive slot's type is never looked at.
    int32_t Running(int32_t type) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kSpellPoolSize; ++i)
            count += m_engine.Instance(i).active && m_engine.Instance(i).Type() == type ? 1 : 0;
        return count;
    }

    std::unique_ptr<CMagicVisualManager> m_visuals;
    CMagicVisualManager* m_previousVisuals = nullptr;
    CMagicSemantic* m_previousEngine = nullptr;
    CMagicSemantic m_engine;
    CParticleSystemList m_particles;
    CParticleSystemList* m_previousParticles = nullptr;
    CSkillSet* m_previousSkills = nullptr;
    CPartyMember* m_leader = nullptr;
    int32_t m_playerClass = -1;
    int32_t m_wolf = -1;
};

// The leader stands in the first portal and has to arrive beside the second, at map point (thereX
// - 32, thereY + 96). The cell's x is the sum of both map coordinates over 32, its y the map y
// over 32: with the second portal at (1000, 500) the point is (968, 596), which is cell (48, 18).
TEST_F(TransformationWiringTest, AMemberArrivingInAPortalComesOutOfTheLinkedOne)
{
    const int32_t hereX = m_leader->TrueX(), hereY = m_leader->TrueY();
    const int32_t thereX = hereX + 256, thereY = hereY + 128;
    ASSERT_NE(Portal(hereX, hereY), nullptr);
    ASSERT_NE(Portal(thereX, thereY), nullptr);
    Pulse(1);
    // The leader's casting of the portals is over.
    m_leader->m_magic->state = 0;
    ASSERT_TRUE(g_PartyMovementHooks.portal);
    g_PartyMovementHooks.portal(*m_leader);
    ASSERT_EQ(Running(kVanishType), 1) << "spell 11 to the linked portal";
    // Waits for the row alone, at most 40 pulses. The goal lies 128 + 96 = 224 map units below the
    // start, seven rows on, so the loop cannot end before the leader has moved.
    for (int32_t i = 0; i < 40 && m_leader->CellY() != (thereY + 96) / 32; ++i)
        Pulse(1);
    EXPECT_EQ(m_leader->CellX(), (thereX - 32 + thereY + 96) / 32);
    EXPECT_EQ(m_leader->CellY(), (thereY + 96) / 32);
}

TEST_F(TransformationWiringTest, AShapeItemChangesItsUserForTheSpellsLife)
{
    ASSERT_TRUE(g_ObjectUseHooks.castTransformation);
    g_ObjectUseHooks.castTransformation(m_leader->Index, m_wolf, 10);
    ASSERT_EQ(Running(kShapeshiftType), 1);
    // The change does not come with the cast but some pulses into the spell; the limit makes a
    // shape that never comes fail below instead of hanging the test.
    for (int32_t i = 0; i < 60 && !m_leader->Transformation.Transformed; ++i)
        Pulse(1);
    EXPECT_EQ(m_leader->Transformation.Transformed, 1);
    EXPECT_EQ(m_leader->GetClass()->classIndex, m_wolf);
    // Runs the spell out: once no Shapeshift is active, the leader must have its own class back.
    for (int32_t i = 0; i < 400 && Running(kShapeshiftType); ++i)
        Pulse(1);
    EXPECT_EQ(m_leader->Transformation.Transformed, 0);
    EXPECT_EQ(m_leader->GetClass()->classIndex, m_playerClass);
}

// The hook refuses in turn without a skill set and with Shapeshift present but not learnt. Once it
// is learnt, the shape's name is looked up among the classes and the wolf's class index is left in
// the player's m_spellParameter.
TEST_F(TransformationWiringTest, AQuickSlotShapeNeedsTheShapeshiftSkillAndNamesTheNextShape)
{
    ASSERT_TRUE(g_QuickSlotHooks.shapeshift);
    EXPECT_FALSE(g_QuickSlotHooks.shapeshift("wolf", 1077)) << "no skill set";
    CSkillSet skills;
    AddEverySkill(skills);
    g_SkillSet = &skills;
    EXPECT_FALSE(g_QuickSlotHooks.shapeshift("wolf", 1077)) << "the skill not learnt";
    CSkill* shapeshift = skills.GetSkill(kSkillShapeshift);
    ASSERT_NE(shapeshift, nullptr);
    LearnSkillAt(*shapeshift, 20);
    EXPECT_TRUE(g_QuickSlotHooks.shapeshift("wolf", 1077));
    EXPECT_EQ(m_player.m_spellParameter, m_wolf);
}

} // namespace
