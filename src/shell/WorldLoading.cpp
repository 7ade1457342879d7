/*
 * Builds the objects of a loaded map in steps that depend on each other: the cell manager needs
 * the cubes and objects, the world needs the cell manager, and the grid, roofs and message
 * managers are then pointed at the results. Most steps create their object only if it is absent,
 * so repeating them keeps the existing one. FreeWorld first withdraws the shared pointers and then
 * deletes in roughly the reverse order.
 */
#include "shell/WorldLoading.h"

#include "core/Config.h"
#include "effects/EffectProcessor.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/ShroudMap.h"
#include "graphics/SpriteSorter.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "world/QuickObjectGrid.h"
#include "core/MessageManager.h"
#include "shell/BirdWiring.h"
#include "shell/PlayerView.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/MapManager.h"
#include "world/RoofManager.h"
#include "world/TileManager.h"
#include "world/World.h"

#include <cstring>

namespace {

constexpr int32_t kWorldViewTiles = 64;

} // namespace

void CreateTileManager()
{
    if (g_TileManager)
        return;
    // The image count of the tile list sets the number of tiles; without an image manager, or when
    // the list index is past its lists, the count is 0 and the manager is still created.
    const int32_t tiles = g_ImageManager && kTileImageList < g_ImageManager->ListCount()
                              ? g_ImageManager->GetImageCount(kTileImageList)
                              : 0;
    g_TileManager = new CTileManager(tiles, kTileDefinitionFile);
}

void CreateSpriteSorter()
{
    if (!g_SpriteSorter)
        g_SpriteSorter = new CSpriteSorter;
}

void CreateCellManager()
{
    // If the cubes or objects are missing nothing is created and nothing is reported; CreateWorld
    // then makes no world either, as it needs the cell manager.
    if (!g_CellManager && g_CubeManager && g_ObjectManager)
        g_CellManager = new CCellManager(g_CubeManager, g_ObjectManager);
}

// The world on the map manager's working files, its quick-object grid and
// the roofs.
void CreateWorld()
{
    if (!g_World && g_CellManager && g_ObjectManager) {
        TWorldManagers managers = GameWorldManagers();
        managers.heightFile = g_MapManager.FileName(kMapHeight);
        g_World = new CWorld(g_MapManager.FileName(kMapWorld), kWorldViewTiles, kWorldViewTiles, managers);
    }
    // From here on the steps run on every call, even when the world already existed or could not
    // be made; the grid may then be given a null world.
    g_QuickObjectGrid.Init(kWorldViewTiles, kWorldViewTiles);
    g_QuickObjectGrid.SetSources(g_ObjectManager, g_CellManager, g_World);
    if (!g_RoofManager)
        g_RoofManager = new CRoofManager;
    g_RoofManager->SetSources(g_ImageManager, g_SpriteSorter);
    // The quick start takes the roofs with their pictures cut already.
    if (g_Config && g_Config->quickStart && *g_Config->quickStart && !g_Config->compileStart)
        g_RoofManager->LoadBinary(kRoofPictureFile, kRoofBinaryFile);
    else
        g_RoofManager->Load(kRoofTextFile);
}

// The shroud of the map; the message managers get the world's managers.
void LoadShroud()
{
    g_ShroudMap.Load(g_MapManager.FileName(kMapShroud));
    for (CMessageManager* manager : {g_MessageInbox, g_MessageManager}) {
        if (manager)
            manager->SetManagers(g_World, g_ImageManager, g_CubeManager, g_ObjectManager, g_InventoryManagers[0]);
    }
}

// The image effects' results are textures of the render library too.
void CreateImageEffects()
{
    SetEffectTextureRelease(ReleaseSpriteTexture);
    CreateEffectProcessor();
}

void TickImageEffects()
{
    // Without a configuration the effects are ticked with 1, as if rgb565 were set.
    if (g_EffectProcessor)
        g_EffectProcessor->Tick(g_Config ? g_Config->rgb565 : 1);
}

void PlaceStartView()
{
    if (!g_PlayerView)
        g_PlayerView = new CPlayerView;
    g_PlayerView->SetView(kStartViewX, kStartViewY);
}

void FreeWorld()
{
    delete g_PlayerView;
    g_PlayerView = nullptr;
    // The message managers and the grid outlive the world, so their pointers are cleared before
    // the objects behind them are deleted. Each global is set to null after its delete, which lets
    // the creation steps build it anew.
    for (CMessageManager* manager : {g_MessageInbox, g_MessageManager}) {
        if (manager)
            manager->SetManagers(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    g_QuickObjectGrid.SetSources(nullptr, nullptr, nullptr);
    // The birds hold animations and live cubes.
    FreeBirdManager();
    delete g_EffectProcessor;
    g_EffectProcessor = nullptr;
    delete g_RoofManager;
    g_RoofManager = nullptr;
    delete g_World;
    g_World = nullptr;
    delete g_CellManager;
    g_CellManager = nullptr;
    delete g_SpriteSorter;
    g_SpriteSorter = nullptr;
    delete g_TileManager;
    g_TileManager = nullptr;
}
