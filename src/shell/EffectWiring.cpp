/*
 * Connects the effect lists to the cubes, agents, view and renderer through two tables of
 * functions, g_EffectWorld and g_PainAgents, and gives the save manager the handlers of two
 * blocks. The hooks look up the global managers at each call, so the tables may be filled before
 * those managers exist. The remaining functions are thin steps for the pulse and the frame: they
 * pass the player's view where a list needs it. FindWorldCentre has to run before DrawSpriteAnims
 * in a frame, as it leaves the centre in a shared variable.
 */
#include "shell/EffectWiring.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "effects/AnimEffects.h"
#include "effects/BloodSpotList.h"
#include "effects/EffectWorld.h"
#include "effects/PainPoints.h"
#include "effects/SpriteAnimList.h"
#include "graphics/DrawCommands.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "shell/Player.h"
#include "shell/SaveManager.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/ProjectileLaunch.h"
#include "world/CubeManager.h"
#include "world/World.h"

namespace {

// Accepts 0 up to LiveCount() - 1. The -1 that addCube answers without a cube manager fails here,
// so freeCube, placeCube and cubeShape can be given it and do nothing or answer null.
bool ValidCube(int32_t cube)
{
    return g_CubeManager && cube >= 0 && cube < g_CubeManager->LiveCount();
}

// A promoted agent with a visualizer and a cube; null otherwise.
CNpc* EffectNpc(int32_t index, const TLiveCube** cube)
{
    CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent || !agent->IsPromoted())
        return nullptr;
    // The cast relies on the IsPromoted() test above and must stay behind it.
    auto* npc = static_cast<CNpc*>(agent);
    // The cube is written only after this last test, so a caller may read it only when the result
    // is not null.
    if (!npc->m_visualizer || !ValidCube(npc->m_visualizer->cube))
        return nullptr;
    *cube = &g_CubeManager->Cube(npc->m_visualizer->cube);
    return npc;
}

// Each hook that asks a manager has an answer for when it is absent: -1 or null for a cube, 0 for
// a position, false for a question.
void InstallEffectWorld()
{
    g_EffectWorld.addCube = [](int32_t image, int32_t list) {
        return g_CubeManager ? g_CubeManager->AddCube(image, list) : -1;
    };
    g_EffectWorld.freeCube = [](int32_t cube) {
        if (ValidCube(cube))
            g_CubeManager->FreeCube(cube);
    };
    g_EffectWorld.cubeShape = [](int32_t cube) -> TCubeRecord* {
        return ValidCube(cube) ? &g_CubeManager->Cube(cube) : nullptr;
    };
    g_EffectWorld.listCube = [](int32_t list, int32_t image) {
        return g_CubeManager ? g_CubeManager->ListCube(list, image) : nullptr;
    };
    g_EffectWorld.placeCube = [](int32_t cube, int32_t x, int32_t y, int32_t z) {
        if (!ValidCube(cube))
            return;
        TLiveCube& live = g_CubeManager->Cube(cube);
        live.x = x;
        live.y = y;
        live.z = z;
        live.base = int16_t(z);
    };
    // The two position hooks are easy to confuse: worldCentre answers with the world's ViewOriginX
    // and ViewOriginY, while viewOrigin answers with the player's view position.
    g_EffectWorld.worldCentre = [](int32_t* x, int32_t* y) {
        *x = g_World ? g_World->ViewOriginX() : 0;
        *y = g_World ? g_World->ViewOriginY() : 0;
    };
    g_EffectWorld.viewOrigin = [](int32_t* x, int32_t* y) {
        *x = g_Player ? g_Player->ViewX() : 0;
        *y = g_Player ? g_Player->ViewY() : 0;
    };
    g_EffectWorld.tileCovered = [](int32_t x, int32_t y) { return g_World && g_World->IsTileCovered(x, y); };
    g_EffectWorld.drawDirect = [](const TEffectDirectDraw& draw) {
        // A draw with alpha goes straight to the renderer and ends here; its world points, covered
        // flag and intensity are not used. The others go through a sort node and the sprite
        // sorter.
        if (draw.alpha) {
            if (g_VorskedRenderer)
                g_VorskedRenderer->DrawEffectSprite(draw.sprite, draw.x, draw.y, draw.depth, draw.id, 0, 0, 255,
                                                    0xFFFFFF);
            return;
        }
        CSortSprite node;
        // Init comes before the fields are filled, so that it cannot overwrite them.
        node.Init();
        node.m_ownSprite = const_cast<TSprite*>(draw.sprite);
        node.m_x = draw.x;
        node.m_y = draw.y;
        node.m_renderValue1 = draw.z;
        node.m_renderValue4 = draw.covered;
        node.m_opacity = draw.intensity;
        node.m_cacheId = draw.id;
        node.m_sortFlags = kSortOwnBox;
        node.m_ownDrawFlags = draw.cubeKind;
        for (int i = 0; i < 3; ++i) {
            node.m_world1[i] = draw.world1[i];
            node.m_world2[i] = draw.world2[i];
        }
        node.Draw(g_SpriteSorter, draw.depth);
    };
    g_EffectWorld.launchProjectile = [](int32_t kind, int32_t value, int32_t flag, const int32_t point[3]) {
        TProjectileLaunch launch;
        launch.launcherKind = kind;
        launch.spare = value;
        launch.forcedFlag = flag;
        // Source and target are the same point: the launch carries a place but no direction.
        for (int i = 0; i < 3; ++i)
            launch.source[i] = launch.target[i] = point[i];
        LaunchProjectile(launch);
    };
    g_EffectWorld.spawnOutline = [](int32_t x, int32_t y, int32_t z, const TImageRecord* image) {
        SpawnOutlinePattern(x, y, z, image, 198, 2, 1, 5, 0);
    };
    // The point is in map coordinates, at half the cube's extent above the agent's height. The
    // half is taken in floating point: height 10 and extent 5 give 12.5. False leaves the point
    // untouched.
    g_EffectWorld.agentPoint = [](int32_t agent, float point[3]) {
        const TLiveCube* cube = nullptr;
        const CNpc* npc = EffectNpc(agent, &cube);
        if (!npc)
            return false;
        point[0] = float(npc->TrueX());
        point[1] = float(npc->TrueY());
        point[2] = float(npc->Height) + float(cube->extent) / 2.0f;
        return true;
    };
}

void InstallPainAgents()
{
    // Steps through the agents, one for each call, with the caller's cursor as the only state. The
    // cursor moves on before the agent is tested, so skipped agents are not met again: from cursor
    // 3, with agent 3 dead and 4 usable, the call gives agent 4 and leaves the cursor at 5.
    g_PainAgents.nextAgent = [](int32_t* cursor, TEffectAgent* out) {
        if (!g_AgentManager)
            return false;
        while (*cursor < g_AgentManager->Count()) {
            const int32_t index = (*cursor)++;
            const TLiveCube* cube = nullptr;
            const CNpc* npc = EffectNpc(index, &cube);
            if (!npc || (npc->StateFlags & SF_Dead))
                continue;
            out->index = index;
            out->x = npc->TrueX();
            out->y = npc->TrueY();
            out->z = npc->Height + cube->extent / 2;
            // Converts the three values in place, so all of them must be set first; agentPoint, in
            // contrast, leaves its point unconverted.
            MapToWorld(out->x, out->y, out->z);
            out->a = cube->length;
            out->b = cube->extent;
            out->c = cube->width;
            out->peaceful = (npc->StateFlags & SF_Peaceful) != 0;
            return true;
        }
        return false;
    };
    // The question is put from the given alignment towards the agent's, and a missing agent counts
    // as not hostile.
    g_PainAgents.isHostile = [](int32_t alignment, int32_t agent) {
        const CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
        return a && g_AlignmentManager && g_AlignmentManager->IsHostileById(alignment, a->m_alignment);
    };
    g_PainAgents.hitByAgent = [](int32_t victim, int32_t source, int32_t amount) {
        if (CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(victim) : nullptr)
            AgentHitByAgent(*a, g_AgentManager->GetAgent(source), amount, 1);
    };
    g_PainAgents.hitByEffect = [](int32_t victim, int32_t source, int32_t amount, int32_t type) {
        if (CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(victim) : nullptr)
            AgentHitByEffect(*a, g_AgentManager->GetAgent(source), amount, type, 0, 0);
    };
    g_PainAgents.flee = [](int32_t agent) {
        if (CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr)
            AgentAct::Flee(*a, 3);
    };
    // Poison and freeze pass over agents that are not promoted; the hits and the flight above make
    // no such test.
    g_PainAgents.poison = [](int32_t agent) {
        if (CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr; a && a->IsPromoted())
            a->Poison(99, 1, -1);
    };
    g_PainAgents.freeze = [](int32_t agent) {
        if (CAgent* a = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr; a && a->IsPromoted())
            a->Freeze(20, 1, -1);
    };
    g_PainAgents.alignmentName = [](int32_t alignment) { return AlignmentNameOfId(alignment); };
    g_PainAgents.findAlignment = [](const char* name) { return AlignmentIdOfName(name); };
}

void SavePainPointsBlock(TSaveStream& stream)
{
    CPainPointList::Save(stream);
}

void LoadPainPointsBlock(TSaveStream& stream)
{
    CPainPointList::Load(stream);
}

void SaveAnimEffectsBlock(TSaveStream& stream)
{
    CAnimEffectList::Save(stream);
}

void LoadAnimEffectsBlock(TSaveStream& stream)
{
    CAnimEffectList::Load(stream);
}

int32_t ViewX()
{
    return g_Player ? g_Player->ViewX() : 0;
}

int32_t ViewY()
{
    return g_Player ? g_Player->ViewY() : 0;
}

} // namespace

// Has to run before a save is written or read with these two blocks, and before the effects need
// the agents or the world.
void InstallEffectWiring()
{
    InstallEffectWorld();
    InstallPainAgents();
    SetSaveBlockHandlers(kBlockPainpoints, {SavePainPointsBlock, LoadPainPointsBlock, CPainPointList::Check});
    SetSaveBlockHandlers(kBlockAnieffects, {SaveAnimEffectsBlock, LoadAnimEffectsBlock, CAnimEffectList::Check});
}

void UpdateAnimEffects()
{
    CAnimEffectList::Update();
}

void UpdatePainPoints()
{
    CPainPointList::Update();
}

void UpdateBloodSpots()
{
    CBloodSpotList::Update();
}

void DrawBloodSpots()
{
    CBloodSpotList::Draw(ViewX(), ViewY());
}

void DrawAnimEffectsBelow()
{
    CAnimEffectList::DrawBelow();
}

void DrawPainPoints()
{
    CPainPointList::Draw(ViewX(), ViewY());
}

void DrawAnimEffectsAbove()
{
    CAnimEffectList::DrawAbove();
}

// Deleting a null list is harmless, so this serves the first creation as well as a restart; a
// restart drops the running animations with the old list.
void CreateSpriteAnimList()
{
    delete g_SpriteAnimList;
    g_SpriteAnimList = new CSpriteAnimList;
}

void UpdateSpriteAnims()
{
    if (g_SpriteAnimList)
        g_SpriteAnimList->UpdateAll();
}

namespace {
// Carries the centre from FindWorldCentre to DrawSpriteAnims; it is the world's zero point until
// the first call.
float g_frameWorldCentre[3] = {0, 0, 0};
} // namespace

void FindWorldCentre()
{
    // The middle of the screen on the map at height 0: a view at 1000, 500 on an 800 by 600 screen
    // gives 1400, 800, which is then converted to world coordinates.
    int32_t x = ViewX() + g_ScreenWidth / 2, y = ViewY() + g_ScreenHeight / 2, z = 0;
    MapToWorld(x, y, z);
    g_frameWorldCentre[0] = float(x);
    g_frameWorldCentre[1] = float(y);
    g_frameWorldCentre[2] = float(z);
}

void DrawSpriteAnims()
{
    if (g_SpriteAnimList)
        g_SpriteAnimList->Draw(g_VorskedRenderer, g_SpriteSorter, g_frameWorldCentre[0], g_frameWorldCentre[1],
                               g_frameWorldCentre[2]);
}

void FreeWorldEffects()
{
    delete g_SpriteAnimList;
    // With the pointer null, a later UpdateSpriteAnims or DrawSpriteAnims does nothing instead of
    // using the deleted list.
    g_SpriteAnimList = nullptr;
    CAnimEffectList::Clear();
    CPainPointList::Clear();
    CBloodSpotList::FreeAll();
    g_FloatText.Clear();
}
