/*
 * Hooks the projectile list into the fight, clothing and save code through one install call, and
 * passes the update and the drawing on to the list.
 */
#include "shell/ProjectileWiring.h"

#include "agents/ClothingVisualizer.h"
#include "agents/FightSeams.h"
#include "spells/ProjectileLaunch.h"
#include "spells/ProjectileManager.h"
#include "shell/SaveManager.h"

namespace {

void SaveProjectilesBlock(TSaveStream& stream)
{
    Projectiles().Save(stream);
}

void LoadProjectilesBlock(TSaveStream& stream)
{
    Projectiles().Load(stream);
}

} // namespace

// Goes through ProjectilesIfMade, so with no list yet the update does nothing; the drawing below
// tests the same way.
void UpdateProjectiles()
{
    if (CProjectileManager* list = ProjectilesIfMade())
        list->UpdateAll();
}

void DrawProjectiles()
{
    if (CProjectileManager* list = ProjectilesIfMade())
        list->DrawAll();
}

void InstallProjectileWiring()
{
    g_FightSeams.launchProjectile = LaunchFightShot;
    g_ClothingSeams.launcherKind = LauncherKindOfItem;
    SetSaveBlockHandlers(kBlockProjectiles, {SaveProjectilesBlock, LoadProjectilesBlock, CProjectileManager::Check});
}
