/*
 * Gives the explosion manager its answers about agents, cells, property lists and skills through
 * g_ExplosionHooks, and carries out the traps that the skills ask for through g_SkillAgentHooks. A
 * trap becomes an explosion object, a trail of bombs or a summoned agent, depending on its kind.
 * UpdateExplosions also passes the shaking on to the player's view, and DrawExplosions hands over
 * the view position. The "Explosions" block can be saved and loaded without an existing manager.
 */
#include "shell/ExplosionWiring.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "core/MessageManager.h"
#include "effects/ExplosionManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/Player.h"
#include "shell/SaveManager.h"
#include "spells/MagicSemantic.h"
#include "world/CellManager.h"
#include "world/MapManager.h"
#include "world/PropertyLists.h"
#include "world/World.h"

namespace {

constexpr int32_t kTrapDetectSkill = 35;
constexpr uint32_t kScorpionCellMask = 17;
constexpr const char* kScorpionClass = "Scorpion of death";

// A dead agent is still found, with its flag set, so the caller decides whether death matters. On
// false the output is left untouched.
bool ExplosionAgentOf(int32_t index, TExplosionAgent* out)
{
    const CAgent* agent = index >= 0 ? AgentAt(index) : nullptr;
    if (!agent)
        return false;
    out->index = index;
    out->x = agent->TrueX();
    out->y = agent->TrueY();
    out->height = agent->Height;
    out->dead = (agent->StateFlags & SF_Dead) != 0;
    return true;
}

// The party member using the skills.
CAgent* TrapLayer()
{
    const int32_t current = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    return current >= 0 ? AgentAt(current) : nullptr;
}

void SpawnScorpion(CAgent& hero, int32_t hitpoints)
{
    const int32_t classIndex = g_AgentManager ? g_AgentManager->FindClass(kScorpionClass) : -1;
    if (classIndex < 0 || !g_MessageManager)
        return;
    int32_t x = hero.TrueX(), y = hero.TrueY();
    // The search starts at the hero's own position, which also remains the spawning point when
    // there is no cell manager.
    if (g_CellManager)
        g_CellManager->FindFreeCell(&x, &y, kScorpionCellMask, x, y, 1);
    const int32_t map = g_MapManager.GetCurrentMap();
    CAgent* scorpion = AgentAt(g_MessageManager->SpawnAgent(classIndex, x, y, -1, -1, -1, -1, map, false));
    if (!scorpion)
        return;
    // The scorpion takes the hero's side and remembers the hero as its summoner.
    scorpion->m_alignment = hero.m_alignment;
    scorpion->ClassValues.SummonedBy = hero.Index;
    if (CStatistics* stats = scorpion->m_statistics.get()) {
        // All three values are set alike, so it starts at full health whatever its class would
        // have given it.
        stats->MaxHitpoints = hitpoints;
        stats->Hp = hitpoints;
        stats->BaseHp = hitpoints;
    }
}

// Does nothing without a current party member. Kind 3 summons and is handled first because it
// needs no explosion manager; kind 1 lays a mine where the hero stands, kind 2 lays trail bombs
// towards the mouse, and other kinds are ignored.
void PlaceTrap(int32_t kind, int32_t damage, int32_t level, int32_t count, int32_t hitpoints)
{
    CAgent* hero = TrapLayer();
    if (!hero)
        return;
    if (kind == 3) {
        SpawnScorpion(*hero, hitpoints);
        return;
    }
    if (!g_ExplosionManager)
        return;
    if (kind == 1) {
        g_ExplosionManager->CreateExplosion(hero->m_alignment, hero->TrueX(), hero->TrueY(), hero->Height,
                                            kExplosionKindSpiderMine, damage, 0, level, hero->Index);
    } else if (kind == 2 && g_Player) {
        const int32_t x = g_Player->ViewX() + g_Player->m_frameMouseX;
        // The hero's height is added, so the point is taken as lying at that height: view 500,
        // mouse 200 and height 40 give 740.
        const int32_t y = g_Player->ViewY() + g_Player->m_frameMouseY + hero->Height;
        g_ExplosionManager->LayTrailBombs(hero->Index, x, y, hero->Height, count, damage, level);
    }
}

void InstallExplosionHooks()
{
    TExplosionHooks& h = g_ExplosionHooks;
    // The cursor is a position in the slot list, not an agent's index: with the list 4, 9 and
    // cursor 1 the call gives agent 9 and leaves the cursor at 2. A negative cursor ends the walk
    // at once.
    h.nextAgent = [](int32_t* cursor, TExplosionAgent* out) {
        if (!g_AgentManager)
            return false;
        const std::vector<int32_t>& active = g_AgentManager->SlotList();
        while (*cursor >= 0 && size_t(*cursor) < active.size()) {
            if (ExplosionAgentOf(active[size_t((*cursor)++)], out))
                return true;
        }
        return false;
    };
    h.findAgent = ExplosionAgentOf;
    h.agentAlignment = [](int32_t index) {
        const CAgent* agent = AgentAt(index);
        return agent ? agent->m_alignment : -1;
    };
    h.isHostile = [](int32_t alignment, int32_t index) {
        const CAgent* agent = AgentAt(index);
        return agent && g_AlignmentManager && g_AlignmentManager->IsHostileById(alignment, agent->m_alignment);
    };
    h.hitByEffect = [](int32_t victim, int32_t attacker, int32_t damage, int32_t type) {
        // A negative attacker stands for none and is passed on as null.
        if (CAgent* agent = AgentAt(victim))
            AgentHitByEffect(*agent, attacker >= 0 ? AgentAt(attacker) : nullptr, damage, type, 0, 1);
    };
    h.hitAgentsInRadius = [](int32_t attacker, int32_t x, int32_t y, int32_t radius, int32_t damage, int32_t type) {
        if (g_AgentManager)
            g_AgentManager->HitAgentsInRadius(attacker, x, y, radius, damage, type, 0, 1);
    };
    h.poison = [](int32_t index, int32_t level, int32_t damage, int32_t attacker) {
        if (CAgent* agent = AgentAt(index))
            agent->Poison(level, damage, attacker);
    };
    h.hasSpellOfType = [](int32_t index, int32_t type) {
        return g_MagicSemantic && g_MagicSemantic->FindSpellOnTarget(index, type, 0) >= 0;
    };
    h.groundHeight = [](int32_t x, int32_t y) {
        const int32_t u = CellU(x, y), v = CellV(y);
        if (!g_CellManager || !ValidCell(u, v))
            return 0;
        const CellRecord& cell = g_CellManager->CellAt(u, v);
        // Cell heights count in steps of 4, and the surface is added only where it can be walked
        // on: floor 10 and surface 3 give 52 with the flag and 40 without. Outside the cells the
        // ground is 0.
        return (cell.flags & kCellWalkOn) ? 4 * (int32_t(cell.floorHeight) + int32_t(cell.surfaceHeight))
                                          : 4 * int32_t(cell.floorHeight);
    };
    h.cellBlocked = [](int32_t x, int32_t y) {
        const int32_t u = CellU(x, y), v = CellV(y);
        // A place outside the cells counts as not blocked, whereas canStep below refuses a step
        // from there.
        return g_CellManager && ValidCell(u, v) && (g_CellManager->CellAt(u, v).flags & kCellBlocked) != 0;
    };
    h.canStep = [](int32_t column, int32_t row, int32_t direction, uint32_t mask) {
        return g_CellManager && ValidCell(column, row) && g_CellManager->CanStep(column, row, direction, mask) != 0;
    };
    h.propertyValue = [](const char* list, int32_t index, int32_t* value) {
        int32_t count = 0;
        const CPropertyList* found = g_PropertyLists.FindList(list);
        const int32_t* values = found ? g_PropertyLists.GetPropertyList(list, &count) : nullptr;
        // The index is checked against the list's length, and the value is written only on
        // success; an unknown list leaves the pointer null and fails here too.
        if (!values || index < 0 || index >= count)
            return false;
        *value = values[index];
        return true;
    };
    // Mines of a side that is not hostile to the current member are seen without any skill, as are
    // all mines when there is no such member. A hostile mine of level 3 needs the detecting skill
    // learnt at level 3 or higher.
    h.seesMine = [](int32_t alignment, int32_t level) {
        const CAgent* hero = TrapLayer();
        if (!hero || !g_AlignmentManager || !g_AlignmentManager->IsHostileById(alignment, hero->m_alignment))
            return true;
        const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kTrapDetectSkill) : nullptr;
        return skill && skill->level >= level;
    };
    h.alignmentName = [](int32_t alignment) { return AlignmentNameOfId(alignment); };
    h.findAlignment = [](const char* name) { return AlignmentIdOfName(name); };
}

void SaveExplosionsBlock(TSaveStream& stream)
{
    if (g_ExplosionManager) {
        g_ExplosionManager->Save(stream);
        return;
    }
    // An empty manager writes the block, so the save has it in the form that Load reads.
    CExplosionManager empty;
    empty.Save(stream);
}

void LoadExplosionsBlock(TSaveStream& stream)
{
    // Loading may come before anything else has made the manager.
    if (!g_ExplosionManager)
        g_ExplosionManager = new CExplosionManager;
    g_ExplosionManager->Load(stream);
}

} // namespace

void InstallExplosionWiring()
{
    InstallExplosionHooks();
    g_SkillAgentHooks.placeTrap = PlaceTrap;
    SetSaveBlockHandlers(kBlockExplosions, {SaveExplosionsBlock, LoadExplosionsBlock, CExplosionManager::Check});
}

void UpdateExplosions()
{
    // The update comes first, so the shake below follows the state after this step; without a
    // manager the shake is switched off.
    if (g_ExplosionManager)
        g_ExplosionManager->Update();
    // The view shakes while a blast goes on.
    if (g_Player)
        g_Player->m_explosionShake = g_ExplosionManager && g_ExplosionManager->Shaking();
}

void DrawExplosions()
{
    if (!g_ExplosionManager || !g_Player)
        return;
    const int32_t viewX = g_Player->ViewX(), viewY = g_Player->ViewY();
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0, originY = g_World ? g_World->ViewOriginY() : 0;
    // Passes the view twice, on the map and relative to the world's origin: a view at 1000 with
    // the origin at 900 gives 1000 and 100. Without a world the two are equal.
    g_ExplosionManager->Draw(viewX, viewY, viewX - originX, viewY - originY);
}
