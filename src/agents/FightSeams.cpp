#include "agents/FightSeams.h"

#include "agents/Agent.h"

namespace {

TFightSeams g_fightSeams;

} // namespace

const TFightSeams& FightSeams()
{
    return g_fightSeams;
}

void SetFightSeams(const TFightSeams& seams)
{
    g_fightSeams = seams;
}

namespace FightAct {

void HitByAgent(CAgent& victim, int32_t attacker, int32_t damage, int32_t flag)
{
    if (g_fightSeams.hitByAgent)
        g_fightSeams.hitByAgent(victim, attacker, damage, flag);
}

void HitByEffect(CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag, int32_t extra)
{
    if (g_fightSeams.hitByEffect)
        g_fightSeams.hitByEffect(victim, attacker, damage, effect, effectFlag, extra);
}

bool CastSpell(CAgent& caster, int32_t spell, const TFightCastTarget& target)
{
    return g_fightSeams.castSpell && g_fightSeams.castSpell(caster, spell, target);
}

bool IsCasting(const CAgent& agent)
{
    return g_fightSeams.isCasting && g_fightSeams.isCasting(agent);
}

bool SpellOnTarget(const CAgent& agent, int32_t spellType)
{
    return g_fightSeams.spellOnTarget && g_fightSeams.spellOnTarget(agent, spellType);
}

void CancelInvisibility(CAgent& agent)
{
    if (g_fightSeams.cancelInvisibility)
        g_fightSeams.cancelInvisibility(agent);
    else
        agent.ExtraFlags &= ~uint32_t(XF_Invisible);
}

void CancelShadows(CAgent& agent)
{
    if (g_fightSeams.cancelShadows)
        g_fightSeams.cancelShadows(agent);
    else
        agent.ExtraFlags &= ~uint32_t(XF_InShadows);
}

void LaunchProjectile(const TFightProjectile& projectile)
{
    if (g_fightSeams.launchProjectile)
        g_fightSeams.launchProjectile(projectile);
}

void CreateMine(int32_t x, int32_t y, int32_t z, int32_t alignment, int32_t damage, int32_t level, int32_t owner)
{
    if (g_fightSeams.createMine)
        g_fightSeams.createMine(x, y, z, alignment, damage, level, owner);
}

void PlayObjectSound(int32_t object, int32_t kind)
{
    if (g_fightSeams.playObjectSound)
        g_fightSeams.playObjectSound(object, kind);
}

bool IsClient()
{
    return g_fightSeams.isClient && g_fightSeams.isClient();
}

bool InputLocked()
{
    return g_fightSeams.inputLocked && g_fightSeams.inputLocked();
}

} // namespace FightAct
