/*
 * Gives the player controller free functions for its orders and keeps the one table of hooks that
 * some of them use. Walking, running, attacks, spells, traps and agent descriptions go straight to
 * the agent, trap and skill code. Story events, the information plate, monologue state and plate
 * closing go through the table. The hooks are looked up at call time, so replacing the table takes
 * effect on the next order.
 */
#include "shell/PlayerControllerSeams.h"

#include "agents/Agent.h"
#include "agents/AgentComponents.h"
#include "agents/AgentMagic.h"
#include "agents/AgentActions.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "world/TrapManager.h"

#include <cstdio>
#include <string>

namespace {

TPlayerControllerSeams g_playerControllerSeams;

} // namespace

const TPlayerControllerSeams& PlayerControllerSeams()
{
    return g_playerControllerSeams;
}

TPlayerControllerSeams SetPlayerControllerSeams(const TPlayerControllerSeams& seams)
{
    // Copied before the overwrite, so a caller can install its own hooks and later put the
    // returned ones back.
    const TPlayerControllerSeams previous = g_playerControllerSeams;
    g_playerControllerSeams = seams;
    return previous;
}

namespace PlayerOrder {

// For an agent outside the party, the point (320, 160) becomes cell (480 / 32, 160 / 32) = (15,
// 5).
int32_t WalkToPoint(CAgent& member, int32_t x, int32_t y)
{
    if (auto* partyMember = dynamic_cast<CPartyMember*>(&member))
        return partyMember->WalkToPoint(x, y);
    // Any other agent: a path to the point's cell.
    return AgentAct::MoveTo(member, (x + y) / 32, y / 32) ? 1 : 0;
}

void TryRun(CAgent& member, int32_t wanted)
{
    if (auto* partyMember = dynamic_cast<CPartyMember*>(&member))
        partyMember->TryRun(wanted);
}

void OrderAttack(CAgent& leader, int32_t target)
{
    AgentAct::StartFight(leader, target, 0);
}

int32_t ArmedSpell(const CAgent& leader)
{
    return leader.m_magic ? leader.m_magic->selectedSpell : -1;
}

void CastSpell(CAgent& leader, int32_t spellType, int32_t targetKind, int32_t target, int32_t x, int32_t y,
               int32_t map)
{
    if (!leader.m_magic)
        return;
    CCastTarget descriptor;
    descriptor.value = map;
    if (targetKind == kPlayerCastAtAgent) {
        descriptor.flags = kCastTargetAgent;
        descriptor.agent = target;
        // A cast at an agent uses x as the spell's extra parameter, not as a coordinate; y is
        // ignored.
        descriptor.extra = x;
    } else if (targetKind == kPlayerCastAtPoint) {
        descriptor.flags = kCastTargetPoint;
        descriptor.x = x;
        descriptor.y = y;
    }
    // Without a target the descriptor is dropped and null is passed, so the map is not handed over
    // either.
    leader.m_magic->CastSpell(spellType, targetKind == kPlayerCastNoTarget ? nullptr : &descriptor, -1, 0);
}

bool ActOnTraps(int32_t x, int32_t y, int32_t map)
{
    return g_TrapManager && g_TrapManager->HandleMouse(x, y, map, 1) != 0;
}

void NpcAddressed(int32_t leader, int32_t agent)
{
    if (g_playerControllerSeams.npcAddressed)
        g_playerControllerSeams.npcAddressed(leader, agent);
}

void ShowAgentInfo(const char* text, int32_t percent)
{
    if (g_playerControllerSeams.showAgentInfo)
        g_playerControllerSeams.showAgentInfo(text, percent);
}

bool MonologuePlaying()
{
    return g_playerControllerSeams.monologuePlaying();
}

bool DescribeAgent(int32_t agent, char* text, int32_t size)
{
    auto* skill = g_SkillSet ? dynamic_cast<CMonsterIdentificationSkill*>(
                                   g_SkillSet->FindLearntSkill(kSkillMonsterIdentification))
                             : nullptr;
    std::string description;
    // The size test comes before the skill is asked. On false the buffer is left untouched; on
    // true a long description is cut to size - 1 characters and terminated.
    if (!skill || size <= 0 || !skill->DescribeAgent(agent, &description))
        return false;
    std::snprintf(text, size_t(size), "%s", description.c_str());
    return true;
}

bool DialogPlateClosable(CPlate& plate)
{
    return g_playerControllerSeams.dialogPlateClosable(plate);
}

} // namespace PlayerOrder
