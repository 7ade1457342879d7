// Explosions as the program wires them: the booby-trap skill's traps laid
// by the party's current member, and the view shaking while a blast goes on.
#include "PlayerControllerFixture.h"

#include "core/Hook.h"
#include "effects/ExplosionManager.h"
#include "rules/SkillHooks.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the installed game wiring against an explosion manager that the fixture owns and publishes
// through g_ExplosionManager. Traps are laid through the skill hook and read back from the
// manager, while the shake test advances the "Explosions" pulse step by hand and watches the
// player's flag.
constexpr int32_t kTrapAlignment = 3;

class ExplosionWiringTest : public PlayerControllerTest {
protected:
    void SetUp() override
    {
        PlayerControllerTest::SetUp();
        InstallGameWiring();
        g_ExplosionManager = &m_explosions;
        Hero().m_alignment = kTrapAlignment;
    }
    void TearDown() override
    {
        // The manager is a member of the fixture and dies with it, so the global pointer must be
        // cleared here or it would dangle.
        m_explosions.FreeAll();
        g_ExplosionManager = nullptr;
        PlayerControllerTest::TearDown();
    }

    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (const TExplosion& explosion : m_explosions.Explosions())
            kinds.push_back(explosion.kind);
        return kinds;
    }

    // Constructed before SetUp installs the wiring and destroyed after TearDown.
    CHookSnapshot m_wiredHooks;
    CExplosionManager m_explosions;
};

TEST_F(ExplosionWiringTest, ASpiderMineLiesAtTheHerosFeetOfTheHerosSide)
{
    g_SkillAgentHooks.placeTrap(1, 20, 2, 0, 0);
    const std::vector<TExplosion> laid = m_explosions.Explosions();
    ASSERT_EQ(laid.size(), 1u);
    // The hook's 20 and 2 arrive as damage and level; the owner is the hero's alignment, while the
    // source is the hero's index.
    const TExplosion expected{kTrapAlignment, Hero().TrueX(), Hero().TrueY(), Hero().Height,
                              kExplosionKindSpiderMine, 20, 0, 2, m_hero, 0};
    EXPECT_EQ(laid[0], expected);
}

TEST_F(ExplosionWiringTest, TrailBombsLeadFromTheHeroTowardsTheCursor)
{
    // The cursor 200 pixels right of the screen's middle.
    m_player.m_frameMouseX = g_ScreenWidth / 2 + 200;
    m_player.m_frameMouseY = g_ScreenHeight / 2;
    g_SkillAgentHooks.placeTrap(2, 9, 5, 4, 0);
    const std::vector<TExplosion> laid = m_explosions.Explosions();
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{3, 3, 3, 3})) << "the count ends the row";
    for (size_t i = 0; i < laid.size(); ++i) {
        EXPECT_EQ(laid[i].owner, kTrapAlignment);
        EXPECT_EQ(laid[i].source, m_hero);
        EXPECT_EQ(laid[i].damage, 9);
        EXPECT_EQ(laid[i].level, 5);
        // Each bomb has its own 32-pixel stretch with 4 pixels of slack: for i = 1 the offset from
        // the hero lies between 28 and 68.
        EXPECT_GT(laid[i].x, Hero().TrueX() + 32 * int32_t(i) - 4) << i;
        EXPECT_LT(laid[i].x, Hero().TrueX() + 32 * int32_t(i + 1) + 4) << i;
    }
}

TEST_F(ExplosionWiringTest, TheViewShakesOnlyWhileABlastGoesOn)
{
    const int32_t slot =
        m_explosions.CreateExplosion(-1, Hero().TrueX(), Hero().TrueY(), 0, kExplosionKindGasoline, 0, 0, 0, -1);
    m_explosions.SetTrigger(slot, 1);
    // Each call advances one pulse, so the three checks depend on this order.
    RunPulseTickStep("Explosions");
    EXPECT_FALSE(m_player.m_explosionShake) << "set off, its blast not begun";
    RunPulseTickStep("Explosions");
    EXPECT_TRUE(m_player.m_explosionShake);
    RunPulseTickStep("Explosions");
    EXPECT_FALSE(m_player.m_explosionShake) << "the blast is over";
}

} // namespace
