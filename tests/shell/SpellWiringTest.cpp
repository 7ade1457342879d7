// The spell engine as the program wires it: the leader's armed spell cast
// with the right click runs in the pool and lets the leader go when it ends,
// the object code's creation request becomes an object flash, the fight's
// cancelling of an invisibility ends the spell and the flag, and a map
// switch ends the spells on the agents that are not listed.
#include "PlayerWorldFixture.h"

#include "agents/AgentMagic.h"
#include "agents/FightSeams.h"
#include "agents/MessageCodes.h"
#include "core/Hook.h"
#include "core/MessageManager.h"
#include "core/SpellRequest.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/QuickSlotAction.h"
#include "shell/SpellWiring.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "world/MapManager.h"

#include <utility>

namespace {

constexpr int32_t kBlessType = 0;
constexpr int32_t kInvisibilityType = 13;
constexpr int32_t kFlashType = 57;

class SpellWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        // The loading steps' visual manager lives on after an earlier test;
        // these casts take the default timing.
        m_previousVisuals = g_MagicVisualManager;
        g_MagicVisualManager = nullptr;
        InstallGameWiring();
        StartWorld();
        m_leader = &AddLeader(true);
        m_leader->m_magic = std::make_unique<CAgentMagic>();
        m_leader->m_magic->SetOwner(m_leader);
        g_MagicSemantic = &m_engine;
    }
    void TearDown() override
    {
        g_MagicSemantic = nullptr;
        g_MagicVisualManager = m_previousVisuals;
        PlayerWorldTest::TearDown();
    }
    int32_t Running(int32_t type) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kSpellPoolSize; ++i)
            count += m_engine.Instance(i).active && m_engine.Instance(i).Type() == type ? 1 : 0;
        return count;
    }

    CPartyMember* m_leader = nullptr;
    CMagicVisualManager* m_previousVisuals = nullptr;
    CMagicSemantic m_engine;
    CHookSnapshot m_hooks;
};

TEST_F(SpellWiringTest, TheLeadersArmedSpellRunsInThePoolAndLetsTheLeaderGoWhenItEnds)
{
    m_leader->m_magic->selectedSpell = kBlessType;
    m_player.m_agentUnderCursor = m_player.m_objectUnderCursor = -1;
    EXPECT_TRUE(m_player.RightClick());
    ASSERT_EQ(Running(kBlessType), 1);
    EXPECT_TRUE(m_leader->m_magic->IsBusy());
    const CSpellInstance& instance = m_engine.Instance(0);
    EXPECT_TRUE(instance.source.IsNpc());
    EXPECT_EQ(instance.source.id, m_leader->Index);
    for (int pulse = 0; pulse < 200 && Running(kBlessType); ++pulse)
        UpdateSpellEngine();
    EXPECT_EQ(Running(kBlessType), 0);
    EXPECT_FALSE(m_leader->m_magic->IsBusy()) << "the end of the spell finished the casting";
}

// The leader pays the engine's cost of the armed spell from its mana; short
// of it, the cast is refused and nothing is paid.
TEST_F(SpellWiringTest, TheRightClicksCastPaysTheEnginesCostFromTheLeadersMana)
{
    struct Case {
        int32_t mana, cost;
        int32_t running, manaAfter;
    } cases[] = {{10, 4, 1, 6}, {4, 4, 1, 0}, {3, 4, 0, 3}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mana << " mana, cost " << c.cost);
        m_leader->m_magic->CastingFinished();
        // Intelligence 10 gives a warrior 30 mana at most, which the cast's
        // recompute keeps.
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->BaseIntelligence = 10;
        statistics->Mana = statistics->MaxMana = c.mana;
        m_leader->m_statistics = std::move(statistics);
        m_engine.heroManaCost[kBlessType] = c.cost;
        m_leader->m_magic->selectedSpell = kBlessType;
        m_player.m_agentUnderCursor = m_player.m_objectUnderCursor = -1;
        m_player.RightClick();
        EXPECT_EQ(Running(kBlessType), c.running);
        EXPECT_EQ(m_leader->m_statistics->Mana, c.manaAfter);
        for (int pulse = 0; pulse < 200 && Running(kBlessType); ++pulse)
            UpdateSpellEngine();
    }
}

// A quick slot's spell key posts code 18; the server forwards it and the
// client's executor has the leader's magic component cast the type.
TEST_F(SpellWiringTest, AQuickSlotsSpellKeyCastsTheTypeThroughTheMessageLayer)
{
    CMessageManager requests(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
    CMessageManager commands(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
    CMessageManager unused(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
    commands.m_active = 1;
    CMessageManager* const oldManager = std::exchange(g_MessageManager, &requests);
    QuickSlotAction(kQuickSlotCallback, 8302 + kBlessType);
    g_MessageManager = oldManager;
    ASSERT_EQ(requests.Count(), 1);
    EXPECT_EQ(requests.Entry(0).code, MSG_CAST_QUICK_SPELL);
    g_MessageHandlers.transform(requests.Entry(0), commands);
    ASSERT_EQ(commands.Count(), 1) << "the server forwards the request";
    EXPECT_EQ(Running(kBlessType), 0);
    g_MessageHandlers.execute(commands, 0, unused);
    ASSERT_EQ(Running(kBlessType), 1);
    EXPECT_EQ(m_engine.Instance(0).source.id, m_leader->Index);
    EXPECT_TRUE(m_leader->m_magic->IsBusy());
    // A busy caster casts nothing more.
    g_MessageHandlers.execute(commands, 0, unused);
    EXPECT_EQ(Running(kBlessType), 1);
}

TEST_F(SpellWiringTest, TheObjectCodesCreationRequestBecomesAnObjectFlash)
{
    TSpellRequest request;
    request.size = 68;
    request.type = kFlashType;
    request.sourceId = 0;
    request.targetId = 0;
    request.flags = kSpellSourceNone | kSpellTargetObject;
    request.level = 99;
    const int32_t index = g_SpellEngineHooks.castRequest(request);
    ASSERT_EQ(index, 0);
    const CSpellInstance& flash = m_engine.Instance(index);
    EXPECT_EQ(flash.Type(), kFlashType);
    EXPECT_TRUE(flash.targets[0].IsObject());
    EXPECT_EQ(flash.startDelay, 0);
    EXPECT_EQ(g_SpellEngineHooks.findSpellOnTarget(kFlashType, 0), -1) << "an object is no NPC target";
}

TEST_F(SpellWiringTest, TheFightsCancelEndsTheInvisibilityAndItsFlag)
{
    CSpellRequest request(72);
    request.Type() = kInvisibilityType;
    request.SourceId() = request.TargetId() = m_leader->Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    CSpellInstance* invisible = m_engine.CastSpell(request);
    ASSERT_NE(invisible, nullptr);
    m_leader->ExtraFlags |= XF_Invisible;
    EXPECT_TRUE(g_SpellEngineHooks.isNpcInvolved(m_leader->Index));
    g_FightSeams.cancelInvisibility(*m_leader);
    EXPECT_EQ(invisible->done, 1);
    EXPECT_FALSE(m_leader->ExtraFlags & XF_Invisible);
}

TEST_F(SpellWiringTest, AMapSwitchEndsTheSpellsOnAgentsPastTheListedOnes)
{
    CSpellRequest request(72);
    request.Type() = kInvisibilityType;
    request.SourceId() = request.TargetId() = m_leader->Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    CSpellInstance* invisible = m_engine.CastSpell(request);
    ASSERT_NE(invisible, nullptr);
    m_manager.ListAgentCount = m_leader->Index + 1;
    g_MapManagerSeams.endVisitorSpells();
    EXPECT_EQ(invisible->done, 0) << "a listed agent keeps its spells";
    m_manager.ListAgentCount = m_leader->Index;
    g_MapManagerSeams.endVisitorSpells();
    EXPECT_EQ(invisible->done, 1);
}

} // namespace
