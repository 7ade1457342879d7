// The player controller's tests with a world around the hero: the world
// tests' object types 0 to 4 with their boxes, cells and the quick grid.
#pragma once

#include "PlayerControllerFixture.h"
#include "../world/WorldTestSupport.h"

#include <filesystem>
#include <memory>
#include <vector>

// Builds a real world around the hero that the base fixture supplies, for tests that need objects
// and cells. StartWorld writes the data files first, then makes each manager from the ones before
// it. A test must call it itself, as there is no SetUp here. TearDown undoes this in reverse,
// since the managers hold plain pointers to each other.
class PlayerWorldTest : public PlayerControllerTest {
protected:
    void TearDown() override
    {
        g_World = nullptr;
        m_world.reset();
        // The grid is a plain member and outlives the world and cells, so its pointers to them are
        // dropped before the cells go.
        m_grid.SetSources(nullptr, nullptr, nullptr);
        m_grid.Init(0, 0);
        m_worldCells.reset();
        PlayerControllerTest::TearDown();
        // Kept until after the base's TearDown, because the object manager was built with raw
        // pointers to both.
        m_cubes.reset();
        m_animations.reset();
    }

    // The world; image list n holds imageCounts[n] pictures (list 0 the
    // object types', list 2 the tiles').
    void StartWorld(const std::vector<int32_t>& imageCounts = {int32_t(kDefaultTypes), 0, 4})
    {
        std::filesystem::create_directories("static/imagelists");
        std::filesystem::create_directories("dynamic");
        WriteTextFile("dynamic/objects.000", "");
        WriteParents(DefaultTypes());
        ASSERT_TRUE(WriteCubeListFile("static\\imagelists\\collide.0", DefaultBoxes()));
        m_images = ImagesWithCounts(imageCounts);
        m_images->SetShortSlots(kTileImageList, 1);
        m_animations = AnimationsInList1(m_images.get(), 2);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(), m_animations.get());
        g_ObjectManager = m_objects.get();
        m_worldCells = std::make_unique<CCellManager>(m_cubes.get(), m_objects.get());
        m_grid.Init(64, 64);
        WriteEmptyWorldFile(kWorldFile);
        TWorldManagers managers;
        managers.cells = m_worldCells.get();
        managers.objects = m_objects.get();
        managers.images = m_images.get();
        managers.animations = m_animations.get();
        managers.quickGrid = &m_grid;
        m_world = std::make_unique<CWorld>(kWorldFile, 64, 64, managers);
        // The world takes the grid in its constructor and the grid needs the finished world, so
        // this link can only be made afterwards.
        m_grid.SetSources(m_objects.get(), m_worldCells.get(), m_world.get());
        g_World = m_world.get();
        m_world->CenterOn(Hero().X, Hero().Y);
    }

    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CCellManager> m_worldCells;
    CQuickObjectGrid m_grid;
    std::unique_ptr<CWorld> m_world;
};
