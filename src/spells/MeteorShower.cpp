/*
 * Start walks the row table, places each meteor at a random point above the cast's source, arms it
 * with its row's damage and hands it to the projectile manager; the visual keeps no hold on the
 * meteors afterwards.
 */
#include "spells/MeteorShower.h"

#include "core/RandomTable.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/SpellInstance.h"
#include "spells/MagicSmokeWall.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"

namespace {

constexpr int32_t kShowerSpreadX = 400;
constexpr int32_t kShowerSpreadHeight = 150;
constexpr int32_t kShowerSpreadZ = 800;
constexpr int32_t kShowerGround = -999;

} // namespace

void CMeteorShower::Start(int32_t)
{
    if (!instance)
        return;
    const CSpellTarget& source = instance->source;
    for (const TMeteorShowerRow& row : kMeteorShowerRows) {
        for (int32_t i = 0; i < row.count; ++i) {
            const int32_t x = source.x + Rand() % kShowerSpreadX - kShowerSpreadX / 2;
            const int32_t y = source.y + kMeteorShowerRise + g_ScreenHeight + Rand() % kShowerSpreadHeight;
            const int32_t z = source.z + Rand() % kShowerSpreadZ - kShowerSpreadZ / 2;
            // The end point repeats x and z, so only the height changes on the way. A null result
            // skips that one meteor and the loop goes on.
            CProjectile* meteor = CreateProjectile(row.type, x, y, z, x, kShowerGround, z, 0);
            if (!meteor)
                continue;
            ArmAreaProjectile(*meteor, source, row.damage);
            Projectiles().Add(meteor);
        }
    }
}
