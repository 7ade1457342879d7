// The projectiles as the game's wiring installs them: the fight code's shot
// flies, the pulse moves it, and the save writes and reads the list.
#include "shell/ShellTestSupport.h"

#include "agents/FightSeams.h"
#include "core/SaveStream.h"
#include "effects/AnimEffects.h"
#include "objects/ObjectUseServices.h"
#include "spells/ArrowHits.h"
#include "support/ManagerTestSupport.h"
#include "spells/ProjectileManager.h"
#include "shell/GameWiring.h"
#include "shell/ProjectileWiring.h"
#include "shell/SaveManager.h"

#include "support/EffectLists.h"
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The projectile list is global, so it is emptied before and after each test; a shot left by one
// test would upset the next one's counts. The wiring goes in first, since it is what connects the
// fight code's launch to that list.
class ProjectileWiringTest : public ShellTest {
protected:
    ProjectileWiringTest()
    {
        InstallGameWiring();
        Projectiles().Clear();
    }
    ~ProjectileWiringTest() override
    {
        Projectiles().Clear();
        ClearLaunchedShots();
    }
};

TEST_F(ProjectileWiringTest, AFightShotFliesAsABasicArrowAndThePulseMovesIt)
{
    TFightProjectile shot;
    shot.shooter = 4;
    shot.alignment = -1;
    shot.damage = 9;
    // Kind 0 selects the plain arrow, as the type name checked below shows.
    shot.launcherKind = 0;
    shot.fromX = 1000;
    shot.fromY = 2000;
    shot.toX = 1200;
    // The target has the same y as the start and a larger x, so the whole of each step shows up in
    // x.
    shot.toY = 2000;
    shot.direction = 3;
    FightAct::LaunchProjectile(shot);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    CProjectile* arrow = Projectiles().At(0);
    EXPECT_EQ(arrow->TypeName(), "Basic Arrow");
    EXPECT_EQ(arrow->shooter, 4);
    EXPECT_EQ(arrow->damage, 9);
    EXPECT_EQ(arrow->forcedFlag, 0);
    EXPECT_FALSE(arrow->onHit.Empty());
    const float x = arrow->position[0];
    UpdateProjectiles();
    // One pulse leaves 31 pulses of life and moves the arrow 32 units towards its target.
    EXPECT_EQ(arrow->life, 31);
    EXPECT_FLOAT_EQ(arrow->position[0], x + 32.0f);
}

TEST_F(ProjectileWiringTest, TheSaveBlockWritesAndReadsTheList)
{
    TempDir dir;
    const TSaveBlockHandlers& handlers = SaveBlockHandlers(kBlockProjectiles);
    ASSERT_NE(handlers.save, nullptr);
    ASSERT_NE(handlers.load, nullptr);
    ASSERT_NE(handlers.check, nullptr);
    TFightProjectile shot;
    // A kind other than 0, so the type name at the end proves that the kind of projectile survives
    // the round trip and is not just a default.
    shot.launcherKind = 6;
    shot.toX = 300;
    FightAct::LaunchProjectile(shot);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    FILE* file = std::fopen("block.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    handlers.save(stream);
    std::fclose(file);
    // Emptied so that whatever is found later can only have come from the file.
    Projectiles().Clear();
    file = std::fopen("block.bin", "rb");
    stream.SetFile(file);
    handlers.check(stream);
    EXPECT_EQ(Projectiles().Count(), 0) << "the check reads into a scratch list";
    // The check has read through the block, so the load must start again from its beginning.
    std::rewind(file);
    handlers.load(stream);
    std::fclose(file);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    EXPECT_EQ(Projectiles().At(0)->TypeName(), "Splitting Arrow");
}

// The fight code's shots go through the launchers: the kind picks the
// projectile, its special hit and its launch rules.
TEST_F(ProjectileWiringTest, AFightShotOfASpecialKindCarriesItsLaunchersHit)
{
    // Three kinds are told apart by their own hit function. Kind 20 keeps the ordinary one and
    // differs by its damage kind, 8, so both fields are compared for every case.
    struct Case {
        int32_t kind;
        const char* type;
        TProjectileFunction onHit;
        int32_t damageKind;
    } cases[] = {{18, "Poison Arrow", PoisonArrowHit, 0},
                 {19, "Explosive Arrow", ExplosiveArrowHit, 0},
                 {20, "Frost Arrow", CProjectile::HitTarget, 8},
                 {21, "Boomerang", BoomerangHit, 0}};
    for (const Case& c : cases) {
        // Leaves this case's shot alone in the list, at index 0.
        Projectiles().Clear();
        TFightProjectile shot;
        shot.shooter = 2;
        shot.damage = 5;
        shot.launcherKind = c.kind;
        shot.fromX = 1000;
        shot.fromY = 2000;
        shot.toX = 1200;
        shot.toY = 2000;
        FightAct::LaunchProjectile(shot);
        ASSERT_EQ(Projectiles().LiveCount(), 1) << c.type;
        const CProjectile& p = *Projectiles().At(0);
        EXPECT_EQ(p.TypeName(), c.type);
        EXPECT_EQ(p.onHit.function, c.onHit) << c.type;
        EXPECT_EQ(p.damageKind, c.damageKind) << c.type;
        EXPECT_EQ(p.damage, 5) << c.type;
    }
}

// An identified item's outline: the wiring lays effects of animation 198
// along the edges of the type's picture.
TEST_F(ProjectileWiringTest, AnIdentifiedItemsOutlineLaysEffectsAlongItsPicture)
{
    // A single list with a single picture: type 0 has one to outline, while type 5, used first,
    // has none and must lay no effects.
    std::unique_ptr<CImageManager> images = ImagesWithCounts({1});
    // The test's images are freed when it ends, so the global pointer is put back before then.
    CImageManager* previous = g_ImageManager;
    g_ImageManager = images.get();
    CAnimEffectList::Clear();
    g_ObjectUseHooks.spawnOutline(5, 1000, 2000, 0);
    EXPECT_TRUE(LiveAnimEffects().empty()) << "a type without a picture";
    g_ObjectUseHooks.spawnOutline(0, 1000, 2000, 0);
    ASSERT_FALSE(LiveAnimEffects().empty());
    for (const CAnimEffect* effect : LiveAnimEffects()) {
        EXPECT_EQ(effect->m_animation, 198);
        EXPECT_EQ(effect->m_list, 2);
        EXPECT_EQ(MadeAt(*effect)[1] % 2, 0) << "every second row";
        // The effects follow the picture's edges, so their x may differ slightly from the 1000
        // passed in.
        EXPECT_NEAR(MadeAt(*effect)[0], 1000, 2);
    }
    // The effect list is global as well, so it is emptied for the tests that follow.
    CAnimEffectList::Clear();
    g_ImageManager = previous;
}

} // namespace
