// The inventory tests' world: object types with pictures of chosen sizes,
// the object manager over them and the three inventory lists in a scratch
// folder, with seams that record what the inventories tell the party.
#pragma once

#include "support/HookSupport.h"
#include "ObjectTestSupport.h"

#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "world/CellManager.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

struct TypeSetup {
    int32_t width = 2;
    int32_t height = 2;
    int32_t objectClass = 0;
    int32_t weight = 0;
    ObjectSemantics defaults{};
    int32_t animation = -1; // of object animation list 1
};

inline ObjectSemantics Semantics(std::initializer_list<std::pair<int, int>> values)
{
    ObjectSemantics semantics{};
    for (const auto& [bit, value] : values)
        SetObjectSemantic(semantics, bit, value);
    return semantics;
}

// Quick-bar counts told through the seam, by key.
inline std::map<int32_t, int32_t>& QuickBarCounts()
{
    static std::map<int32_t, int32_t> counts;
    return counts;
}

class InventoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("static/imagelists");
        std::filesystem::create_directories("dynamic");
        WriteTextFile("dynamic/objects.000", "");
        QuickBarCounts().clear();
        m_previousSeams = ReplaceHooks(g_InventorySeams, TInventorySeams{});
    }
    void TearDown() override
    {
        Stop();
        ReplaceHooks(g_InventorySeams, m_previousSeams);
    }

    // Types 0 .. count - 1; those in `setups` as given, the others 2 × 2 of
    // class 0 without semantics.
    CObjectManager& StartObjects(int32_t count, const std::map<int32_t, TypeSetup>& setups)
    {
        Stop();
        std::vector<CParentObject> parents = DefaultParents(count);
        m_images = std::make_unique<CImageManager>("", "", kTestImageLists, 0xFFFFu, 0, 0);
        for (int32_t n = 0; n < count; ++n) {
            auto found = setups.find(n);
            const TypeSetup setup = found == setups.end() ? TypeSetup{} : found->second;
            parents[size_t(n)].objectClass = setup.objectClass;
            parents[size_t(n)].weight = setup.weight;
            parents[size_t(n)].defaults = setup.defaults;
            parents[size_t(n)].animation = setup.animation;
            std::vector<uint16_t> pixels(size_t(setup.width * setup.height), 1);
            TSprite* sprite = CreateSprite16(pixels.data(), setup.width, setup.height);
            m_images->AddImage(sprite, 0, nullptr, -1);
            FreeSprite(&sprite);
        }
        WriteParents(parents);
        m_animations = AnimationsInList1(m_images.get(), 1);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(),
                                                     m_animations.get());
        return *m_objects;
    }
    void StartLists() { CreateInventoryManagers(m_objects.get()); }
    void Start(int32_t count, const std::map<int32_t, TypeSetup>& setups = {})
    {
        StartObjects(count, setups);
        StartLists();
    }
    void StopLists() { DestroyInventoryManagers(); }
    void Stop()
    {
        StopLists();
        m_objects.reset();
        m_cubes.reset();
        m_animations.reset();
        m_images.reset();
    }
    TInventoryManager& List(int32_t list) { return *g_InventoryManagers[list]; }

    // Seams in which list-0 inventory n belongs to agent n + 100, a party
    // member, and the quick bar's counts are recorded.
    static void InstallPartySeams()
    {
        TInventorySeams seams;
        seams.findInventoryOwner = [](int32_t type, int32_t index) { return type == 0 ? index + 100 : -1; };
        seams.isPartyMember = [](int32_t agent) { return agent >= 100; };
        seams.setQuickBarCount = [](int32_t key, int32_t count) { QuickBarCounts()[key] = count; };
        ReplaceHooks(g_InventorySeams, seams);
    }

    TempDir m_dir;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CObjectManager> m_objects;
    TInventorySeams m_previousSeams;
};

// An empty world over the inventory tests' object types, with its cell grid,
// for the objects dropped into it. Its view stays at the corner: no tile
// pictures are loaded.
class InventoryWorld {
public:
    InventoryWorld(CCubeManager* cubes, CObjectManager* objects, CImageManager* images,
                   CAnimationManager* animations)
        : cells(cubes, objects)
    {
        WriteEmptyWorldFile(kWorldFile);
        m_grid.Init(64, 64);
        TWorldManagers managers;
        managers.cells = &cells;
        managers.objects = objects;
        managers.images = images;
        managers.animations = animations;
        managers.quickGrid = &m_grid;
        world = std::make_unique<CWorld>(kWorldFile, 64, 64, managers);
        m_grid.SetSources(objects, &cells, world.get());
        g_World = world.get();
    }
    ~InventoryWorld()
    {
        g_World = nullptr;
        world.reset();
        m_grid.SetSources(nullptr, nullptr, nullptr);
    }
    InventoryWorld(const InventoryWorld&) = delete;
    InventoryWorld& operator=(const InventoryWorld&) = delete;

    CCellManager cells;
    std::unique_ptr<CWorld> world;

private:
    CQuickObjectGrid m_grid;
};

// An inventory taken for a block and released (unchanged) at its end.
class HeldInventory {
public:
    HeldInventory(TInventoryManager& list, int32_t index) : m_inventory(list.GetInventory(index)) {}
    ~HeldInventory() { ReleaseInventory(m_inventory, false); }
    HeldInventory(const HeldInventory&) = delete;
    HeldInventory& operator=(const HeldInventory&) = delete;
    TInventory* operator->() const { return m_inventory; }
    TInventory& operator*() const { return *m_inventory; }

private:
    TInventory* m_inventory;
};
