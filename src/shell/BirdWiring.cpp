/*
 * Supplies the birds with map, animation, ground and cube lookups through hooks, and runs the one
 * bird manager through its load, update, draw and free steps. The update and draw steps need both
 * the manager and the player, and do nothing without them.
 */
#include "shell/BirdWiring.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/CharIndex.h"
#include "effects/BirdManager.h"
#include "graphics/VorskedBinding.h"
#include "shell/Player.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/MapManager.h"
#include "world/World.h"

namespace {

int32_t BirdGroundHeight(int32_t mapX, int32_t mapY)
{
    // A missing cell manager and a point without a cell both end as -1, which gives ground height
    // 0.
    const int32_t cell = g_CellManager ? CellIndexAt(mapX, mapY) : -1;
    if (cell < 0)
        return 0;
    const CellRecord& record = g_CellManager->Cell(cell);
    // The two stored heights are added and scaled by four: 10 and 5 give 60.
    return 4 * (int32_t(record.surfaceHeight) + int32_t(record.floorHeight));
}

int32_t BirdWalkAnimation(const char* character)
{
    if (!g_CharIndex)
        return -1;
    const int32_t row = g_CharIndex->FindCharacter(character);
    // A failed lookup passes -1 on, so the later lookup is never asked with a bad row or column.
    const int32_t column = row >= 0 ? g_CharIndex->FindAnimation(row, "walk") : -1;
    return column >= 0 ? g_CharIndex->GetFirstAnimation(row, column) : -1;
}

bool ViewAgentCovered()
{
    const CAgent* agent =
        g_Player && g_AgentManager ? g_AgentManager->GetAgent(g_Player->m_followedAgent) : nullptr;
    return agent && g_World && g_World->IsPointCovered(agent->TrueX(), agent->TrueY());
}

} // namespace

void InstallBirdWiring()
{
    // A world of one map keeps its birds as map 0.
    g_BirdHooks.currentMap = [] { return g_MapManager.IsMultiMap() ? g_MapManager.GetCurrentMap() : 0; };
    g_BirdHooks.hasCharacterIndex = [] { return g_CharIndex != nullptr; };
    g_BirdHooks.walkAnimation = BirdWalkAnimation;
    g_BirdHooks.groundHeight = BirdGroundHeight;
    g_BirdHooks.viewAgentCovered = ViewAgentCovered;
    g_BirdHooks.addCube = [](int32_t image, int32_t list) {
        const int32_t cube = g_CubeManager ? g_CubeManager->AddCube(image, list) : -1;
        // The flags are added to those the cube already has, and only when a cube was really made;
        // -1 must not be used as an index.
        if (cube >= 0)
            g_CubeManager->Cube(cube).flags |= int16_t(kCubeWalkThrough | kCubeLookThrough);
        return cube;
    };
    g_MapManagerSeams.setBirdsMap = [](int32_t map) {
        if (g_BirdManager)
            g_BirdManager->SetMap(map);
    };
}

void CreateBirdManager()
{
    if (!g_BirdManager)
        g_BirdManager = new CBirdManager;
    // Runs on every call, also when the manager already existed.
    g_BirdManager->Load(kBirdFile);
}

void UpdateBirds()
{
    // The middle of the screen in world points: a view at 1000 on a screen 800 wide gives 1400.
    if (g_BirdManager && g_Player)
        g_BirdManager->Update(g_Player->ViewX() + g_ScreenWidth / 2, g_Player->ViewY() + g_ScreenHeight / 2);
}

void DrawBirds()
{
    if (!g_BirdManager || !g_Player)
        return;
    const int32_t viewX = g_Player->ViewX(), viewY = g_Player->ViewY();
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0, originY = g_World ? g_World->ViewOriginY() : 0;
    // The last pair is the view relative to the world's view origin: view 500 and origin 480 give
    // 20. Without a world both pairs are equal.
    g_BirdManager->Draw(viewX, viewY, viewX - originX, viewY - originY);
}

void FreeBirdManager()
{
    delete g_BirdManager;
    // The null makes later update and draw steps do nothing and lets the manager be created anew.
    g_BirdManager = nullptr;
}
