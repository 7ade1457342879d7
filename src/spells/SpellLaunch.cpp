/*
 * Works out where a spell's projectile starts and where it goes, and hands the shot to
 * LaunchProjectile. Both public functions do nothing unless the shooter exists and is promoted.
 * They turn the shooter before asking for its launch spot, because the spot is mirrored by facing.
 * Agents are placed in map coordinates, while the launch takes world points, so positions are
 * converted on the way.
 */
#include "spells/SpellLaunch.h"

#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "effects/MotionPath.h"
#include "spells/ProjectileLaunch.h"
#include "world/CubeManager.h"

namespace {

constexpr int32_t kLaunchSpotRaise = 64;
// The image points of the launch spot: party members', other agents'.
constexpr int32_t kMemberLaunchSpot = 2;
constexpr int32_t kAgentLaunchSpot = 4;
constexpr int32_t kFacingFromRight = 9;

const CVisualizer* SpellLaunchVisualizer(const CAgent& agent)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    // A result that isn't null has image data, so callers can use it without testing. The agent
    // still owns it.
    return npc && npc->m_visualizer && npc->m_visualizer->imageData ? npc->m_visualizer.get() : nullptr;
}

void SpellLaunchWorldPoint(const CAgent& agent, int32_t height, int32_t out[3])
{
    float point[3];
    MapToWorldPosition(agent.TrueX(), agent.TrueY(), height, point);
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t(point[i]);
}

// The shooter's world point, or its frame's launch spot when it shows one.
void SpellLaunchSpot(const CAgent& shooter, int32_t out[3])
{
    // Written first as the fallback, so the point is set even when the agent shows no frame.
    SpellLaunchWorldPoint(shooter, shooter.Height, out);
    const CVisualizer* v = SpellLaunchVisualizer(shooter);
    if (!v)
        return;
    const TImageRecord& frame = *v->imageData;
    const int32_t spot = (shooter.StateFlags & SF_PartyMember) ? kMemberLaunchSpot : kAgentLaunchSpot;
    // The points lie as x, y pairs, so spot 2 is at index 4 and spot 4 at index 8. Only x is
    // taken; the height comes from the fixed raise.
    int32_t ax = frame.points[spot * 2];
    // From this facing on, the spot is measured from the other edge: in a frame 60 wide, 20
    // becomes 40.
    if (v->targetFacing >= kFacingFromRight)
        ax = frame.width - ax;
    out[0] = v->spriteX + ax;
    out[1] = shooter.TrueY();
    out[2] = shooter.Height + kLaunchSpotRaise;
    MapToWorld(out[0], out[1], out[2]);
}

int32_t SpellLaunchFacing(const CAgent& agent)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    // An agent without a visualizer counts as facing 0.
    return npc && npc->m_visualizer ? npc->m_visualizer->targetFacing : 0;
}

void FireSpellShot(const CAgent& shooter, int32_t target, const int32_t from[3], const int32_t to[3], int32_t seventh,
          int32_t launcherKind, int32_t damage, int32_t damageKind)
{
    TProjectileLaunch launch;
    launch.shooter = shooter.Index;
    launch.forcedResult = target;
    launch.alignment = shooter.m_alignment;
    launch.damage = damage;
    launch.launcherKind = launcherKind;
    for (int i = 0; i < 3; ++i) {
        launch.source[i] = from[i];
        launch.target[i] = to[i];
    }
    launch.seventh = seventh;
    launch.damageKind = damageKind;
    LaunchProjectile(launch);
}

} // namespace

void LaunchSpellProjectileAtAgent(int32_t shooterIndex, int32_t targetIndex, int32_t launcherKind, int32_t damage,
                                  int32_t damageKind)
{
    CAgent* shooter = AgentAt(shooterIndex);
    const CAgent* target = AgentAt(targetIndex);
    if (!shooter || !target || !shooter->IsPromoted())
        return;
    int32_t seventh = 0;
    // The shooter turns only towards a promoted target; otherwise the seventh value stays 0.
    if (target->IsPromoted()) {
        shooter->FaceAgent(*target);
        seventh = SpellLaunchFacing(*shooter);
    }
    int32_t from[3], to[3];
    SpellLaunchSpot(*shooter, from);
    int32_t height = target->Height;
    if (const CVisualizer* v = SpellLaunchVisualizer(*target))
        if (v->cube >= 0 && g_CubeManager && v->cube < g_CubeManager->LiveCount())
            height += g_CubeManager->Cube(v->cube).extent / 2;
    SpellLaunchWorldPoint(*target, height, to);
    FireSpellShot(*shooter, targetIndex, from, to, seventh, launcherKind, damage, damageKind);
}

void LaunchSpellProjectileAtPoint(int32_t shooterIndex, int32_t x, int32_t y, int32_t z, int32_t launcherKind,
                                  int32_t damage, int32_t damageKind)
{
    CAgent* shooter = AgentAt(shooterIndex);
    if (!shooter || !shooter->IsPromoted())
        return;
    int32_t mx = x, my = y, h = z;
    // Converts in place, so it works on copies; x, y and z must stay world values for the launch
    // below.
    WorldToMap(mx, my, h);
    shooter->FacePoint(mx, my - h);
    int32_t from[3];
    SpellLaunchSpot(*shooter, from);
    const int32_t to[3] = {x, y, z};
    // No agent is aimed at, hence the -1. The facing is read after the turn above.
    FireSpellShot(*shooter, -1, from, to, SpellLaunchFacing(*shooter), launcherKind, damage, damageKind);
}
