// Object use over a real world, object manager, cells and traps: a lever
// steps its trap, doors change the cells they stand on, and uses transform
// and remove world objects.
#include "ObjectUseTestSupport.h"
#include "world/WorldTestSupport.h"

#include "core/ShellState.h"
#include "graphics/AnimationManager.h"
#include "graphics/Sprite.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kHero = 4;
constexpr int32_t kWorldKeyType = kLamp;

class ObjectUseWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_services.agents[kHero] = TestAgent{};
    }
    void TearDown() override
    {
        g_EditorFlag = 0;
        DestroyInventoryManagers();
        g_CellManager = nullptr;
        g_ObjectManager = nullptr;
        g_World = nullptr;
        WorldTest::TearDown();
    }

    // Types over an object animation of `frames` frames (0: none).
    void Open(int32_t frames)
    {
        StartManagers();
        if (frames > 0) {
            const uint16_t pixels[4] = {1, 2, 3, 4};
            std::vector<TSprite*> sprites;
            for (int32_t n = 0; n < frames; ++n)
                sprites.push_back(CreateSprite16(pixels, 2, 2));
            m_objects->Parent(kBlock).animation = m_animations->AddGeneratedAnimation(
                sprites.data(), frames, nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr);
            for (TSprite*& sprite : sprites)
                FreeSprite(&sprite);
        }
        OpenWorld();
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        g_CellManager = m_cells.get();
        m_world->CenterOn(0, 0);
    }

    CObjectInstance* Create(int32_t parent, int32_t x, int32_t y, const ObjectSemantics& semantics)
    {
        const int32_t index = m_objects->CreateObject(parent, x, y, 4, semantics.mask, semantics.values, false);
        return index >= 0 ? m_objects->Instance(index) : nullptr;
    }

    // The hero's use of a live object, as the world's use engine runs it.
    CObjectInstance* Use(CObjectInstance* object)
    {
        return m_objects->UseAndTransform(m_world->ViewOriginX() + object->x, m_world->ViewOriginY() + object->y,
                                          object, kHero, -1, false);
    }

    // A locked, shut door of key 7 (its animation gives it a closed picture)
    // at (2570, 2570), and the key in the hero's inventory.
    CObjectInstance* LockedDoor()
    {
        std::vector<CParentObject> types = DefaultTypes();
        types[kDoor].animation = 0;
        SetObjectSemantic(types[kDoor].defaults, kSemLocked, 0);
        StartManagers(types);
        OpenWorld();
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        g_CellManager = m_cells.get();
        m_world->CenterOn(0, 0);
        CreateInventoryManagers(m_objects.get());
        m_services.agents[kHero].inventory = 0;
        TInventory* own = g_InventoryManagers[0]->GetInventory(0);
        ObjectSemantics key{};
        SetObjectSemantic(key, kSemKey, 7);
        own->AddItem(20, 20, kWorldKeyType, key, -1, 0, true);
        ReleaseInventory(own, true);
        return Create(kDoor, 2570, 2570, m_objects->Parent(kDoor).defaults);
    }

    // The stamps counted on the cells around the world point.
    int32_t StampCounts(int32_t x, int32_t y) const
    {
        int32_t count = 0;
        for (int32_t v = CellV(y) - 8; v <= CellV(y) + 8; ++v)
            for (int32_t u = CellU(x, y) - 8; u <= CellU(x, y) + 8; ++u)
                count += (m_cells->CellAt(u, v).flags & kCellStampCountMask) >> 12;
        return count;
    }

    // Cells around the world point that carry any of the flags.
    int32_t FlaggedCells(int32_t x, int32_t y, uint16_t flags) const
    {
        int32_t count = 0;
        for (int32_t v = CellV(y) - 8; v <= CellV(y) + 8; ++v)
            for (int32_t u = CellU(x, y) - 8; u <= CellU(x, y) + 8; ++u)
                count += (m_cells->CellAt(u, v).flags & flags) ? 1 : 0;
        return count;
    }

    // Made before the objects, whose types take their sounds.
    UseWorld m_use{kDefaultTypes};
    RecordingUseServices m_services;
};

TEST_F(ObjectUseWorldTest, ALeverStepsItsTrapBackAndForth)
{
    Open(3);
    m_use.traps.ParseTrap("trap 0");
    m_use.traps.ParseTrap("3 frames");
    m_use.traps.ParseTrap("trap 1");
    m_use.traps.ParseTrap("3 frames");
    ASSERT_NE(m_use.traps.Trap(0), nullptr);
    ASSERT_EQ(m_use.traps.Trap(0)->frameCount, 3);
    ObjectSemantics lever{};
    SetObjectSemantic(lever, kSemLever, 0);
    CObjectInstance* handle = Create(kBlock, 2600, 2600, lever);
    ASSERT_NE(handle, nullptr);

    const int32_t frames[] = {1, 2, 1, 0, 1};
    // The direction turns when a step would leave the frames.
    const int32_t directions[] = {1, 1, -1, -1, 1};
    for (size_t n = 0; n < std::size(frames); ++n) {
        handle = Use(handle);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(m_use.traps.Trap(0)->frame, frames[n]) << n;
        EXPECT_EQ(m_use.traps.Trap(0)->direction, directions[n]) << n;
    }
    EXPECT_EQ(m_use.traps.Trap(1)->frame, 0) << "other traps stay";

    // A broken trap no longer moves.
    m_use.traps.Trap(0)->flags |= kTrapDisarmed;
    Use(handle);
    EXPECT_EQ(m_use.traps.Trap(0)->frame, 1);
}

TEST_F(ObjectUseWorldTest, ADoorTakesItsCellsAlongWhenItOpensAndCloses)
{
    // Outside play objects carry no player-block mark: the cells show the
    // door's own state.
    g_EditorFlag = 1;
    CObjectInstance* door = LockedDoor();
    ASSERT_NE(door, nullptr);
    ASSERT_GT(FlaggedCells(2570, 2570, kCellClosedDoor), 0);
    ASSERT_GT(FlaggedCells(2570, 2570, kCellBlocked), 0);

    // Unlocked and opened: the footprint of the locked, shut door goes and
    // the open door's takes its place.
    door = Use(door);
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(HasSemantic(door->semantics, kSemLocked));
    EXPECT_FALSE(HasSemantic(door->semantics, kSemClosed));
    EXPECT_EQ(FlaggedCells(2570, 2570, kCellClosedDoor | kCellBlocked), 0);

    // Closed again: a closed door, no longer locked.
    door = Use(door);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(HasSemantic(door->semantics, kSemClosed));
    EXPECT_GT(FlaggedCells(2570, 2570, kCellClosedDoor), 0);
    EXPECT_EQ(FlaggedCells(2570, 2570, kCellBlocked), 0);
    g_EditorFlag = 0;
}

TEST_F(ObjectUseWorldTest, InPlayADoorsFootprintStaysStampedOnce)
{
    CObjectInstance* door = LockedDoor();
    ASSERT_NE(door, nullptr);
    const int32_t stamps = StampCounts(2570, 2570);
    const int32_t blocking = FlaggedCells(2570, 2570, kCellBlocksPlayer);
    ASSERT_GT(stamps, 0);
    ASSERT_GT(blocking, 0);
    for (int n = 0; n < 3; ++n) {
        door = Use(door);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(StampCounts(2570, 2570), stamps) << n;
        EXPECT_EQ(FlaggedCells(2570, 2570, kCellBlocksPlayer), blocking) << n;
    }
    EXPECT_FALSE(HasSemantic(door->semantics, kSemClosed));
}

TEST_F(ObjectUseWorldTest, UsesTransformAndRemoveWorldObjects)
{
    Open(0);
    ObjectSemantics transforms{};
    SetObjectSemantic(transforms, kSemTransforms, kLamp);
    CObjectInstance* block = Create(kBlock, 1500, 1500, transforms);
    ASSERT_NE(block, nullptr);
    const int32_t count = m_objects->InstanceCount();
    CObjectInstance* lamp = Use(block);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->parent, kLamp);
    EXPECT_EQ(m_objects->InstanceCount(), count) << "the block's instance made way for the lamp's";
    EXPECT_EQ(m_world->ViewOriginX() + lamp->x, 1500);
    EXPECT_EQ(lamp->height, 4);

    ObjectSemantics disappears{};
    SetObjectSemantic(disappears, kSemDisappears, 0);
    CObjectInstance* gone = Create(kBlock, 1800, 1800, disappears);
    ASSERT_NE(gone, nullptr);
    const int32_t slot = gone->tileSlot;
    ASSERT_EQ(m_world->FindSlotOfParent(1800 / 64, 1804 / 64, kBlock), slot);
    EXPECT_EQ(Use(gone), nullptr);
    EXPECT_EQ(m_objects->InstanceCount(), count);
    EXPECT_EQ(m_world->FindSlotOfParent(1800 / 64, 1804 / 64, kBlock), -1) << "the tile entry is gone";

    // A dropped object becomes a live one with the creation effect to come.
    int32_t x = 2000, y = 2000, height = 0;
    ASSERT_TRUE(m_objects->FindPlaceForObject(&x, &y, &height, kStep));
    m_objects->DropObject(x, y - height, height, kStep, m_objects->Parent(kStep).defaults, true, true);
    ASSERT_EQ(m_objects->InstanceCount(), count + 1);
    CObjectInstance* dropped = m_objects->Instance(count);
    EXPECT_EQ(dropped->parent, kStep);
    EXPECT_EQ(dropped->effectCountdown, 255);
}

TEST_F(ObjectUseWorldTest, ADisappearingObjectOutsideTheLiveWindowLeavesItsTile)
{
    Open(0);
    ObjectSemantics disappears{};
    SetObjectSemantic(disappears, kSemDisappears, 0);
    // Beyond the live window the object stands on disk only.
    EXPECT_EQ(Create(kBlock, 6000, 6000, disappears), nullptr);
    const int32_t slot = m_world->FindSlotOfParent(6000 / 64, 6004 / 64, kBlock);
    ASSERT_NE(slot, -1);
    // The world's use of the entry: a temporary instance of it, used where
    // it lies by the game's use engine.
    CHookSnapshot hooks;
    InstallObjectWorldSeams();
    m_world->UseObject(kHero, 6000, 6004, slot, nullptr);
    EXPECT_EQ(m_world->FindSlotOfParent(6000 / 64, 6004 / 64, kBlock), -1) << "the tile entry is gone";
}

} // namespace
