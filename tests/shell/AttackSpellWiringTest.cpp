// The warrior's prayer as the program wires it: the boomerang of the
// caster's weapon flies through the launchers, turns back at the orc, and
// the prayer ends once the boomerang is back in the thrower's hand.
#include "PlayerWorldFixture.h"

#include "agents/AgentMagic.h"
#include "core/Hook.h"
#include "core/SpellRequest.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "shell/ProjectileWiring.h"
#include "shell/SpellWiring.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "spells/ProjectileAttackSpells.h"
#include "spells/ProjectileLaunch.h"
#include "spells/ProjectileManager.h"

namespace {

// Runs one prayer, cast by a warrior on an orc, through the installed game wiring, without the
// whole program. SetUp points the global spell engine at the fixture's own one and empties the
// shared projectile list, and TearDown undoes both. The test then steps projectiles and spells by
// hand, reading the projectile list after each step to note when the outgoing and the returning
// boomerang first appear.
class AttackSpellWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        // The global is kept here so that TearDown can put it back; the test itself runs with no
        // visual manager.
        m_previousVisuals = g_MagicVisualManager;
        g_MagicVisualManager = nullptr;
        InstallGameWiring();
        StartWorld();
        m_warrior = &AddLeader(true);
        m_warrior->m_magic = std::make_unique<CAgentMagic>();
        m_warrior->m_magic->SetOwner(m_warrior);
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->Hp = statistics->MaxHitpoints = 50;
        m_warrior->m_statistics = std::move(statistics);
        g_MagicSemantic = &m_engine;
        Projectiles().Clear();
    }
    void TearDown() override
    {
        // Spells are released while g_MagicSemantic still points at m_engine. The global is
        // cleared afterwards, since the engine dies with the fixture.
        m_engine.ReleaseAll();
        Projectiles().Clear();
        g_MagicSemantic = nullptr;
        g_MagicVisualManager = m_previousVisuals;
        PlayerWorldTest::TearDown();
    }
    // A promoted agent with monster statistics four cells east of the
    // warrior.
    CNpc& AddOrc()
    {
        auto owned = std::make_unique<CNpc>();
        // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
        // reference stays good after AddAgent.
        CNpc& orc = *owned;
        m_manager.AddAgent(std::move(owned));
        orc.m_name = "Orc";
        auto statistics = std::make_unique<CMonsterStatistics>();
        statistics->Hp = statistics->MaxHitpoints = 50;
        orc.m_statistics = std::move(statistics);
        orc.m_statistics->Backreference = orc.Index;
        orc.SetPosition(kColumn + 6, kRow + 2, 0);
        return orc;
    }

    CPartyMember* m_warrior = nullptr;
    CMagicVisualManager* m_previousVisuals = nullptr;
    CMagicSemantic m_engine;
    CHookSnapshot m_hooks;
};

TEST_F(AttackSpellWiringTest, ThePrayerEndsWhenItsBoomerangIsBackInTheThrowersHand)
{
    CNpc& orc = AddOrc();
    CSpellRequest request(88);
    request.Type() = kPrayerType;
    request.SourceId() = m_warrior->Index;
    request.TargetId() = orc.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    request.Level() = 10;
    m_warrior->m_magic->state |= 1;
    CSpellInstance* prayer = m_engine.CastSpell(request);
    ASSERT_NE(prayer, nullptr);
    int32_t thrownAt = 0, backAt = 0, pulses = 0;
    // The limit of 400 turns a prayer that never ends into a failed check below instead of an
    // endless loop.
    while (prayer->active && pulses < 400) {
        UpdateProjectiles();
        UpdateSpellEngine();
        // Counted before the scan, so the first update is 1 and 0 in thrownAt or backAt can mean
        // "not seen yet".
        ++pulses;
        for (int32_t slot = 0; slot < Projectiles().Count(); ++slot) {
            const CProjectile* p = Projectiles().At(slot);
            if (p && p->launcherKind == kLauncherBoomerang && !thrownAt)
                thrownAt = pulses;
            if (p && p->launcherKind == kLauncherBoomerangBack && !backAt)
                backAt = pulses;
        }
        // One update after the return flight is first seen: if backAt is 20, this checks at 21.
        if (backAt && pulses == backAt + 1) {
            EXPECT_TRUE(prayer->active) << "the boomerang is still on its way back";
            EXPECT_TRUE(m_warrior->m_magic->IsBusy());
        }
    }
    EXPECT_EQ(thrownAt, 11) << "the shot in the eleventh update";
    EXPECT_GT(backAt, thrownAt) << "the boomerang turned back";
    EXPECT_FALSE(prayer->active) << "the prayer ended with the boomerang";
    EXPECT_FALSE(m_warrior->m_magic->IsBusy());
}

} // namespace
