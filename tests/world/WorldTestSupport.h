// The world tests' fixture: a working folder with object types and their
// cubes written by the game's writers, the image, animation, cube, object
// and cell managers, the quick-object grid, and a world file written by the
// world's own writer.
#pragma once

#include "objects/ObjectTestSupport.h"

#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

inline TileObjectEntry Entry(int32_t x, int32_t y, int32_t external, int32_t height, int32_t parent,
                             uint8_t flags = 0)
{
    return {uint32_t(x) | uint32_t(y) << 6 | uint32_t(external) << 12,
            uint32_t(height) | uint32_t(parent) << 10 | uint32_t(flags) << 24};
}

inline TileRecord Tile(std::vector<TileObjectEntry> entries, int16_t floor = 0)
{
    TileRecord tile = EmptyTileRecord();
    tile.floor = floor;
    tile.count = uint8_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        tile.entries[i] = entries[i];
    return tile;
}

using TileMap = std::map<std::pair<int32_t, int32_t>, TileRecord>;

// A world whose tiles are empty but those given (by column, row); the
// entries that do not fit a row go to `overflow`.
inline void WriteWorld(const char* path, const TileMap& tiles, std::vector<TOverflowObject>* overflow = nullptr)
{
    CWorldFileWriter writer(path);
    std::vector<TileRecord> row(kWorldColumns);
    for (int32_t r = 0; r < kWorldRows; ++r) {
        std::fill(row.begin(), row.end(), EmptyTileRecord());
        for (auto it = tiles.lower_bound({-1, r}); it != tiles.end(); ++it)
            if (it->first.second == r)
                row[size_t(it->first.first)] = it->second;
        writer.WriteRow(row.data(), overflow);
    }
    writer.Finish();
}

// Types: 0 a block, 1 a closed door of key 7, 2 a walk-on step, 3 a lamp,
// 4 a barrel that can be walked through; each with its box.
enum : int32_t { kBlock, kDoor, kStep, kLamp, kWalkThrough, kDefaultTypes };

inline std::vector<CParentObject> DefaultTypes()
{
    std::vector<CParentObject> types;
    for (int32_t n = 0; n < kDefaultTypes; ++n)
        types.push_back(NewParentRecord(n));
    SetObjectSemantic(types[kDoor].defaults, kSemDoor, 7);
    SetObjectSemantic(types[kDoor].defaults, kSemClosed, 0);
    types[kStep].flags = kSbWalkOn;
    SetObjectSemantic(types[kStep].defaults, kSemWalkThrough, 0);
    SetObjectSemantic(types[kLamp].defaults, kSemLight, 0);
    SetObjectSemantic(types[kWalkThrough].defaults, kSemWalkThrough, 0);
    return types;
}

inline std::vector<TCubeRecord> DefaultBoxes()
{
    return {MakeCubeRecord(0, 0, 32, 32, 40), MakeCubeRecord(0, 0, 64, 16, 80), MakeCubeRecord(0, 0, 64, 64, 20), MakeCubeRecord(0, 0, 16, 16, 60), MakeCubeRecord(0, 0, 32, 32, 30)};
}

class WorldTest : public ObjectWorldTest {
protected:
    void TearDown() override { StopWorld(); }

    // The managers over these types; tile image list 2 holds `tileImages`
    // pictures and animation list 1 `animationCount` animations.
    void StartManagers(std::vector<CParentObject> types = DefaultTypes(),
                       const std::vector<TCubeRecord>& boxes = DefaultBoxes(), int32_t animationCount = 2,
                       int32_t tileImages = 4)
    {
        StopWorld();
        WriteParents(types);
        ASSERT_TRUE(WriteCubeListFile("static\\imagelists\\collide.0", boxes));
        m_images = ImagesWithCounts({int32_t(types.size()), 0, tileImages});
        m_images->SetShortSlots(kTileImageList, 1);
        m_animations = AnimationsInList1(m_images.get(), animationCount);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(), m_animations.get());
        m_cells = std::make_unique<CCellManager>(m_cubes.get(), m_objects.get());
        m_grid.Init(64, 64);
        m_grid.SetSources(m_objects.get(), m_cells.get(), nullptr);
    }

    TWorldManagers Managers()
    {
        TWorldManagers managers;
        managers.cells = m_cells.get();
        managers.objects = m_objects.get();
        managers.images = m_images.get();
        managers.animations = m_animations.get();
        managers.quickGrid = &m_grid;
        return managers;
    }

    // The world over the file (an empty world is written when missing).
    CWorld& OpenWorld(const char* fileName = kWorldFile)
    {
        if (!m_objects)
            StartManagers();
        if (!GameFileExists(fileName))
            WriteEmptyWorldFile(fileName);
        m_world.reset();
        m_world = std::make_unique<CWorld>(fileName, 64, 64, Managers());
        m_grid.SetSources(m_objects.get(), m_cells.get(), m_world.get());
        return *m_world;
    }

    // A new object of the type added at world (x, y) with its record.
    int32_t AddObject(int32_t parent, int32_t x, int32_t y, int32_t height = 0, bool stamp = true)
    {
        CObjectInstance* instance = m_objects->NewInstance(parent);
        instance->x = x;
        instance->y = y;
        instance->height = int16_t(height);
        m_world->UpdateObject(kUpdateAdd, 0, 0, instance, stamp);
        m_objects->StoreInstanceInfo(instance, x, y, height, parent);
        const int32_t slot = instance->tileSlot;
        m_objects->DeleteInstance(instance);
        return slot;
    }

    void StopWorld()
    {
        m_world.reset();
        m_grid.SetSources(nullptr, nullptr, nullptr);
        m_grid.Init(0, 0);
        m_cells.reset();
        Stop();
    }

    std::unique_ptr<CCellManager> m_cells;
    CQuickObjectGrid m_grid;
    std::unique_ptr<CWorld> m_world;
};
