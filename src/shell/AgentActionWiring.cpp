#include "shell/AgentActionWiring.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentFight.h"
#include "agents/AgentHarm.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "agents/FightSeams.h"
#include "agents/Visualizer.h"
#include "world/QuickObjectGrid.h"
#include "core/SpellRequest.h"
#include "world/CubeManager.h"
#include "world/World.h"

namespace {

// ---- movement seams through the visualizer

bool WiringVisualInView(const CNpc& npc)
{
    return npc.m_visualizer && npc.m_visualizer->Drawn();
}

void WiringRestartFrame(CNpc& npc)
{
    CVisualizer& v = *npc.m_visualizer;
    if (const TVisualAction* record = v.Action(npc.CurrentAction))
        v.frame = record->startFrame;
}

// An action marked as looping starts its animation anew when the agent
// comes to stand.
bool WiringActionRestarts(const CNpc& npc)
{
    const TVisualAction* record = npc.m_visualizer ? npc.m_visualizer->Action(npc.CurrentAction) : nullptr;
    return record && record->looping != 0;
}

void WiringClearAnimationBit(CNpc& npc)
{
    npc.m_visualizer->playFlags &= uint8_t(~kPlayBackwards);
}

void WiringMoveVisual(CNpc& npc, int32_t dx, int32_t dy)
{
    npc.m_visualizer->spriteX += dx;
    npc.m_visualizer->spriteY += dy;
}

// The agent's cube moved to the anchored point (x, y) meets a blocking
// object of the view or another promoted agent's cube.
bool WiringCubeCollides(const CNpc& npc, int32_t x, int32_t y)
{
    const CVisualizer* v = npc.m_visualizer.get();
    if (!v || !g_CubeManager || v->cube < 0 || v->cube >= g_CubeManager->LiveCount())
        return false;
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    TLiveCube& live = g_CubeManager->Cube(v->cube);
    const int32_t half = live.width / 2;
    const int32_t cubeX = x - npc.Mx - originX + v->cubeOffsetX + half;
    const int32_t cubeY = y - npc.My - half - originY + v->cubeOffsetY;
    if (g_QuickObjectGrid.HasList() && g_QuickObjectGrid.FindBlockingObject(v->cube, cubeX, cubeY, npc.Height, 0) >= 0)
        return true;
    if (!g_AgentManager)
        return false;
    const TLiveCube saved = live;
    live.x = cubeX;
    live.y = cubeY;
    bool hit = false;
    for (int32_t index : g_AgentManager->SlotList()) {
        const auto* other = dynamic_cast<const CNpc*>(g_AgentManager->GetAgent(index));
        if (!other || other == &npc || !other->m_visualizer || (other->StateFlags & (SF_Dying | SF_Dead)) ||
            (other->ExtraFlags & XF_Invisible) || other->CurrentMap != npc.CurrentMap)
            continue;
        if (other->m_visualizer->CubeOverlaps(v->cube)) {
            hit = true;
            break;
        }
    }
    live = saved;
    return hit;
}

} // namespace

void InstallAgentActionWiring()
{
    TAgentActions actions = g_AgentActions;
    actions.moveTo = [](CAgent& agent, int32_t u, int32_t v) { return agent.MoveTo(u, v) != 0; };
    // Fights started by scripts and behaviours.
    actions.startFight = [](CAgent& agent, int32_t target, int32_t mode) { agent.StartFight(target, mode); };
    g_AgentActions = actions;

    TMovementSeams movement = g_MovementSeams;
    // The visual side of the walk, and the fight's reach.
    movement.inView = WiringVisualInView;
    movement.restartFrame = WiringRestartFrame;
    movement.actionRestarts = WiringActionRestarts;
    movement.clearAnimationBit = WiringClearAnimationBit;
    movement.moveVisual = WiringMoveVisual;
    movement.cubeCollides = WiringCubeCollides;
    movement.targetInReach = [](const CAgent& agent, int32_t) {
        return agent.m_fight && agent.m_fight->agent == &agent && agent.m_fight->IsTargetInReach(0) != 0;
    };
    g_MovementSeams = movement;

    // Fights land their hits through harm and cast through the magic
    // component; harm answers an attack with the victim's fight.
    TFightSeams fight = g_FightSeams;
    fight.hitByAgent = [](CAgent& victim, int32_t attacker, int32_t damage, int32_t flag) {
        AgentHitByAgent(victim, AgentAt(attacker), damage, flag);
    };
    fight.hitByEffect = [](CAgent& victim, int32_t attacker, int32_t damage, int32_t effect, int32_t effectFlag,
                           int32_t extra) { AgentHitByEffect(victim, AgentAt(attacker), damage, effect, effectFlag, extra); };
    fight.castSpell = [](CAgent& caster, int32_t spell, const TFightCastTarget& target) {
        if (!caster.m_magic)
            return false;
        caster.m_magic->SetOwner(&caster);
        CCastTarget descriptor;
        descriptor.flags = target.kind == 2 ? kCastTargetPoint : kCastTargetAgent;
        descriptor.x = target.x;
        descriptor.y = target.y;
        descriptor.value = target.map;
        descriptor.agent = target.agent;
        descriptor.extra = target.variant;
        return caster.m_magic->CastSpell(spell, &descriptor, -1, 0) != 0;
    };
    g_FightSeams = fight;
}
