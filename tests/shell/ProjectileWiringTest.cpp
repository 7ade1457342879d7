// The projectiles as the game's wiring installs them: the fight code's shot
// flies, the pulse moves it, and the save writes and reads the list.
#include "shell/ShellTestSupport.h"

#include "agents/FightSeams.h"
#include "core/SaveStream.h"
#include "spells/ProjectileManager.h"
#include "shell/GameWiring.h"
#include "shell/ProjectileWiring.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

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
    shot.launcherKind = 0;
    shot.fromX = 1000;
    shot.fromY = 2000;
    shot.toX = 1200;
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
    shot.launcherKind = 6;
    shot.toX = 300;
    FightAct::LaunchProjectile(shot);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    FILE* file = std::fopen("block.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    handlers.save(stream);
    std::fclose(file);
    Projectiles().Clear();
    file = std::fopen("block.bin", "rb");
    stream.SetFile(file);
    handlers.check(stream);
    EXPECT_EQ(Projectiles().Count(), 0) << "the check reads into a scratch list";
    std::rewind(file);
    handlers.load(stream);
    std::fclose(file);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    EXPECT_EQ(Projectiles().At(0)->TypeName(), "Splitting Arrow");
}

} // namespace
