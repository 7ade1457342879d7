// Hiding in shadows, light of heaven and the object flash as the program
// wires them: the leader casts through its own casting code in a small
// world with a lamp, a roof and the time of day, and the pool runs the
// spells pulse by pulse.
#include "PlayerWorldFixture.h"

#include "agents/AgentMagic.h"
#include "agents/FightSeams.h"
#include "core/Hook.h"
#include "core/SpellRequest.h"
#include "core/TimeOfDay.h"
#include "effects/AnimEffects.h"
#include "graphics/AnimationManager.h"
#include "graphics/TextBoxes.h"
#include "rules/Boost.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/HidingSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/CellManager.h"
#include "world/PropertyLists.h"
#include "world/World.h"
#include "support/EffectLists.h"

namespace {

// Hiding: cast 2, connect 1, execute 30, after 1.
constexpr const char* kHidingWiringTimings = "39 0 100 2 1 30 1\n57 0 100 1 0 1 0\n";

// Runs spells cast by the leader of a small world with the game's wiring installed, and checks
// what they leave on the leader, in the engine's pool and in the shown texts and effects. SetUp
// writes timings and property lists to disk, loads them, and points the engine, visual and time
// globals at the fixture's own members; TearDown puts the earlier ones back. A test casts through
// CastOnSelf or the cast hook, moves time on with Pulse, then looks at Hidden, Running and
// specialEffectCount. The hour starts at 22, so a hiding holds unless a test changes the hour or
// the light.
class HidingWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        InstallGameWiring();
        StartWorld();
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/magic.dat", kHidingWiringTimings);
        // Tables kept from an earlier test would hide the timings just written, so they are
        // dropped after the file is in place.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("props.dat");
            writer.List("LightOfHeavenDuration", {5});
            writer.List("LightOfHeavenBoost", {50});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_visuals = std::make_unique<CMagicVisualManager>();
        m_previousVisuals = g_MagicVisualManager;
        m_previousEngine = g_MagicSemantic;
        m_previousTime = g_TimeOfDay;
        g_MagicVisualManager = m_visuals.get();
        g_MagicSemantic = &m_engine;
        g_TimeOfDay = &m_time;
        m_time.m_hour = 22;
        m_leader = &AddLeader(true);
        m_leader->m_magic = std::make_unique<CAgentMagic>();
        m_leader->m_magic->SetOwner(m_leader);
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->Mana = statistics->MaxMana = 100;
        statistics->BaseStrength = 40;
        m_leader->m_statistics = std::move(statistics);
    }
    void TearDown() override
    {
        // The spells and visuals go while the globals still point at this fixture's engine,
        // visuals and clock; the earlier ones return afterwards.
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        g_TimeOfDay = m_previousTime;
        g_MagicSemantic = m_previousEngine;
        g_MagicVisualManager = m_previousVisuals;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        PlayerWorldTest::TearDown();
    }
    // The leader casts on itself through its casting code.
    bool CastOnSelf(int32_t type)
    {
        CCastTarget target;
        target.flags = kCastTargetAgent;
        target.agent = m_leader->Index;
        // True means that the casting code accepted the call, not that a spell now runs: a second
        // cast of the hiding also gives true although it ends the first.
        return m_leader->m_magic->CastSpell(type, &target, 10, 1) != 0;
    }
    void Pulse(int32_t count = 1)
    {
        // The engine moves first and the visuals follow, so a visual begun in a pulse gets its
        // first update in the same pulse.
        for (int32_t i = 0; i < count; ++i) {
            m_engine.Update();
            m_visuals->Update();
        }
    }
    CSpellInstance* Running(int32_t type)
    {
        // Gives the first active slot of the type, or null. The pointer is into the pool, so it
        // still points at the slot after the spell has been released; the tests call this again to
        // see whether it ended.
        for (int32_t i = 0; i < kSpellPoolSize; ++i)
            if (m_engine.Instance(i).active && m_engine.Instance(i).Type() == type)
                return &m_engine.Instance(i);
        return nullptr;
    }
    bool Hidden() const { return (m_leader->ExtraFlags & XF_InShadows) != 0; }

    std::unique_ptr<CMagicVisualManager> m_visuals;
    CMagicVisualManager* m_previousVisuals = nullptr;
    CMagicSemantic* m_previousEngine = nullptr;
    CTimeOfDay* m_previousTime = nullptr;
    CTimeOfDay m_time;
    CMagicSemantic m_engine;
    CPartyMember* m_leader = nullptr;
    // As a member it is constructed before SetUp installs the wiring and destroyed after TearDown
    // has run.
    CHookSnapshot m_hooks;
};

TEST_F(HidingWiringTest, TheLeaderHidesIndoorsAtNoonAndAtNightButNotOutdoorsByDay)
{
    struct TCase {
        const char* name;
        int32_t hour;
        bool indoors;
        bool holds;
    } const cases[] = {
        {"indoors at noon", 12, true, true},
        {"outdoors at 19:00", 19, false, false},
        {"outdoors at 20:00", 20, false, true},
    };
    // The cases share one leader and one pool, so each has to end with the slot free and the
    // leader idle before the next can cast. The two outdoor hours mark the edge of night: 19 is
    // still day, 20 already hides.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_time.m_hour = c.hour;
        TileRecord* tile = g_World->TileAt(m_leader->TrueX(), m_leader->TrueY());
        ASSERT_NE(tile, nullptr);
        tile->flags = c.indoors ? 0x04 : 0;
        ASSERT_TRUE(CastOnSelf(kHidingType));
        CSpellInstance* hiding = Running(kHidingType);
        ASSERT_NE(hiding, nullptr);
        // Cast 2 and connect 1 take three pulses; the fourth is the first in which the hiding is
        // in its execute phase.
        Pulse(4);
        EXPECT_EQ(Hidden(), c.holds);
        EXPECT_EQ(m_engine.specialEffectCount, c.holds ? 1 : 0);
        m_engine.RefreshTargets();
        EXPECT_EQ(m_leader->m_visualizer->lightFadeSpeed, c.holds ? -15 : 15) << "the leader's look while it hides";
        if (c.holds) {
            // Casting again ends it through the agents' casting code.
            EXPECT_TRUE(CastOnSelf(kHidingType));
            EXPECT_FALSE(Hidden());
            EXPECT_EQ(m_engine.specialEffectCount, 0);
        }
        // The hiding has ended by now in both outcomes, by the second cast or by daylight. Its
        // slot is given back by later pulses, not at the moment of ending.
        Pulse(5);
        EXPECT_EQ(Running(kHidingType), nullptr) << "the slot is released";
        EXPECT_FALSE(m_leader->m_magic->IsBusy());
    }
}

TEST_F(HidingWiringTest, ALampTwoCellsAwayEndsTheHidingWithItsTextOverTheLamp)
{
    const int32_t u = m_leader->CellX() + 2, v = m_leader->CellY();
    g_CellManager->CellAt(u, v).flags |= kCellLight;
    int32_t x = m_leader->TrueX(), y = m_leader->TrueY();
    // The search takes x and y by pointer and moves them from the leader to the lamp's cell, which
    // the text is compared with below. Radius 2 just reaches the lamp.
    ASSERT_TRUE(g_CellManager->FindNearestFlaggedCell(&x, &y, kCellLight, x, y, 2));
    ASSERT_TRUE(CastOnSelf(kHidingType));
    Pulse(1);
    EXPECT_FALSE(Hidden());
    const CFloatTextEntry* text = nullptr;
    for (int32_t i = 0; i < g_FloatText.Count(); ++i) {
        const CFloatTextEntry* entry = g_FloatText.Entry(i);
        // The text may stand higher than the cell, so y has only an upper bound while x must match
        // exactly.
        if (entry->m_active && entry->m_x == x && entry->m_y <= y)
            text = entry;
    }
    ASSERT_NE(text, nullptr) << "a text over the lamp's cell";
    EXPECT_STREQ(text->m_text, g_Translator.GetText(kHidingTextGroup, kHidingLightText));
    Pulse(3);
    EXPECT_EQ(Running(kHidingType), nullptr);
    EXPECT_EQ(m_engine.specialEffectCount, 0);
}

TEST_F(HidingWiringTest, EffectsTheAnimationListLacksAreLeftOutAndTheLeaderStillHides)
{
    CAnimationManager* previous = g_AnimationManager;
    g_AnimationManager = m_animations.get();
    // Checks the premise: animation 128 of list 2 must be missing. The count is asked for only
    // when the list exists.
    ASSERT_TRUE(g_AnimationManager->ListCount() <= 2 || g_AnimationManager->GetAnimationCount(2) < 129);
    CAnimEffectList::Clear();
    ASSERT_TRUE(CastOnSelf(kHidingType));
    Pulse(4);
    EXPECT_TRUE(Hidden());
    EXPECT_TRUE(LiveAnimEffects().empty());
    g_AnimationManager = previous;
}

TEST_F(HidingWiringTest, AnAttackByTheHiddenLeaderEndsItsHiding)
{
    ASSERT_TRUE(CastOnSelf(kHidingType));
    Pulse(4);
    ASSERT_TRUE(Hidden());
    // The fight code's call is made directly, without a fight. The hidden bit and the count drop
    // at once, before another pulse; the slot follows within three.
    FightAct::CancelShadows(*m_leader);
    EXPECT_FALSE(Hidden());
    EXPECT_EQ(m_engine.specialEffectCount, 0);
    Pulse(3);
    EXPECT_EQ(Running(kHidingType), nullptr);
}

TEST_F(HidingWiringTest, TheLeadersLightOfHeavenRaisesItsStrengthByHalf)
{
    ASSERT_TRUE(CastOnSelf(kLightOfHeavenType));
    CSpellInstance* light = Running(kLightOfHeavenType);
    ASSERT_NE(light, nullptr);
    Pulse(8);
    EXPECT_FALSE(m_leader->m_magic->IsBusy());
    const CStatistics& statistics = *m_leader->m_statistics;
    ASSERT_EQ(statistics.BoostlistSize, kLightBoosts);
    EXPECT_EQ(statistics.Boosts()[4].type, kBoostStrength);
    // The base strength of 40 and the boost of 50 percent give 40 * 50 / 100 = 20.
    EXPECT_EQ(statistics.Boosts()[4].value, 20);
}

TEST_F(HidingWiringTest, AnObjectDroppedThroughTheMessageLayerFlashesOnce)
{
    CAnimEffectList::Clear();
    const int32_t object = m_objects->CreateObject(kBlock, m_leader->TrueX() + 40, m_leader->TrueY(), 0, 0, nullptr,
                                                   false);
    ASSERT_GE(object, 0);
    TSpellRequest request;
    request.size = 68;
    request.type = 57;
    request.sourceId = 0;
    request.targetId = object;
    // The flags declare that there is no source, so the flash belongs to no caster and the target
    // index names an object instead of an agent.
    request.flags = kSpellSourceNone | kSpellTargetObject;
    request.level = 99;
    ASSERT_GE(g_SpellEngineHooks.castRequest(request), 0);
    Pulse(1);
    ASSERT_EQ(LiveAnimEffects().size(), 1u);
    EXPECT_EQ(LiveAnimEffects()[0]->m_animation, SpellObjectFlash::kAnimation);
    Pulse(4);
    EXPECT_EQ(Running(57), nullptr);
    CAnimEffectList::Clear();
}

} // namespace
