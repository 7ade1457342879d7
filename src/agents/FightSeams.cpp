/*
 * Passes the fight code's hits, casts, mines and sounds on to the agents' harm and magic, to the
 * managers and to the hook table. Attackers arrive as indices and are looked up here, while
 * victims and casters come as references. Launched shots are also recorded in a list shared by all
 * callers until it is cleared.
 */
#include "agents/FightSeams.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentMagic.h"
#include "core/MessageManager.h"
#include "core/Server.h"
#include "core/SpellRequest.h"
#include "effects/ExplosionManager.h"
#include "objects/ObjectManager.h"

TFightSeams g_FightSeams;

namespace {

std::deque<TFightProjectile> g_fightLaunchedShots;

} // namespace

const std::deque<TFightProjectile>& LaunchedShots()
{
    return g_fightLaunchedShots;
}

void ClearLaunchedShots()
{
    g_fightLaunchedShots.clear();
}


namespace FightAct {

void HitByAgent(CAgent& victim, int32_t attacker, int32_t damage, int32_t flag)
{
    AgentHitByAgent(victim, AgentAt(attacker), damage, flag);
}

void HitByEffect(CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag, int32_t extra)
{
    AgentHitByEffect(victim, AgentAt(attacker), damage, effect, effectFlag, extra);
}

bool CastSpell(CAgent& caster, int32_t spell, const TFightCastTarget& target)
{
    if (!caster.m_magic)
        return false;
    // The component is tied to this caster before the cast starts, so the spell is cast in its
    // name.
    caster.m_magic->SetOwner(&caster);
    CCastTarget descriptor;
    // Any kind other than 2 is an agent target. The fields below are filled for both kinds, with
    // the map travelling in value and the variant in extra.
    descriptor.flags = target.kind == 2 ? kCastTargetPoint : kCastTargetAgent;
    descriptor.x = target.x;
    descriptor.y = target.y;
    descriptor.value = target.map;
    descriptor.agent = target.agent;
    descriptor.extra = target.variant;
    return caster.m_magic->CastSpell(spell, &descriptor, -1, 0) != 0;
}

bool IsCasting(const CAgent& agent)
{
    return agent.m_magic && agent.m_magic->IsBusy() != 0;
}

bool SpellOnTarget(const CAgent& agent, int32_t spellType)
{
    // Index 0 is a valid find, hence the test against 0 and not for truth. Without the hook no
    // spell is ever found.
    return g_SpellEngineHooks.findSpellOnTarget && g_SpellEngineHooks.findSpellOnTarget(spellType, agent.Index) >= 0;
}

// With a hook set, the flag is left entirely to it; the fallback clears just this one bit and
// keeps the other extra flags.
void CancelInvisibility(CAgent& agent)
{
    if (g_FightSeams.cancelInvisibility)
        g_FightSeams.cancelInvisibility(agent);
    else
        agent.ExtraFlags &= ~uint32_t(XF_Invisible);
}

void CancelShadows(CAgent& agent)
{
    if (g_FightSeams.cancelShadows)
        g_FightSeams.cancelShadows(agent);
    else
        agent.ExtraFlags &= ~uint32_t(XF_InShadows);
}

void LaunchProjectile(const TFightProjectile& projectile)
{
    // Each call adds one shot, so testing for equality is enough to hold the limit: shot 33 pushes
    // out shot 1.
    if (g_fightLaunchedShots.size() == kLaunchedShotsKept)
        g_fightLaunchedShots.pop_front();
    g_fightLaunchedShots.push_back(projectile);
    g_FightSeams.launchProjectile(projectile);
}

void CreateMine(int32_t x, int32_t y, int32_t z, int32_t alignment, int32_t damage, int32_t level, int32_t owner)
{
    if (g_ExplosionManager)
        g_ExplosionManager->CreateExplosion(alignment, x, y, z, kSpiderMineExplosion, damage, 0, level, owner);
}

// At the listener, as the swing is the member's own.
void PlayObjectSound(int32_t object, int32_t kind)
{
    // A negative object, such as an empty hand, makes no sound.
    if (g_ObjectManager && object >= 0)
        g_ObjectManager->PlayObjectSound(object, -1, -1, kind, true);
}

// The game always runs as the server; without one and with a message layer
// this instance would be a client, which leaves the fights to the server.
bool IsClient()
{
    return !g_Server && g_MessageManager;
}

bool InputLocked()
{
    // Without the hook the input counts as unlocked.
    return g_FightSeams.inputLocked && g_FightSeams.inputLocked();
}

} // namespace FightAct
