// The game's use services over a real world, object manager and traps: a
// lever steps its trap, and uses transform and remove world objects.
#include "support/HookSupport.h"
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Attractor.h"
#include "shell/AgentUseServices.h"
#include "graphics/AnimationManager.h"
#include "graphics/Sprite.h"
#include "world/TrapManager.h"
#include "world/WorldSeams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AgentUseServicesWorldTest : public WorldTest {
protected:
    // The base set-up comes first; the globals for the world and its objects are filled later, in
    // Open, because those do not exist yet.
    void SetUp() override
    {
        WorldTest::SetUp();
        g_AgentManager = &m_agents;
        InstallAgentUseServices();
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        m_hero = m_agents.AddAgent(std::move(member));
        g_TrapManager = &m_traps;
    }
    // Clears the globals before the base class takes its world down and before the managers held
    // here are destroyed.
    void TearDown() override
    {
        // A use that makes a noise leaves an attractor in the global list.
        CAttractor::FreeAll();
        g_TrapManager = nullptr;
        g_ObjectManager = nullptr;
        g_AgentManager = nullptr;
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
            // The sprites belong to this function and are freed once the animation has been made
            // from them.
            for (TSprite*& sprite : sprites)
                FreeSprite(&sprite);
        }
        OpenWorld();
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        m_world->CenterOn(0, 0);
    }

    // Creates the object at height 4 from world coordinates and returns null when the manager
    // gives no index.
    CObjectInstance* Create(int32_t parent, int32_t x, int32_t y, const ObjectSemantics& semantics)
    {
        const int32_t index = m_objects->CreateObject(parent, x, y, 4, semantics.mask, semantics.values, false);
        return index >= 0 ? m_objects->Instance(index) : nullptr;
    }

    // The hero's use of a live object, as the world's use engine runs it.
    CObjectInstance* Use(CObjectInstance* object)
    {
        // An object's x and y are relative to the view origin, while the use wants world
        // coordinates, so the origin is added back.
        return m_objects->UseAndTransform(m_world->ViewOriginX() + object->x, m_world->ViewOriginY() + object->y,
                                          object, m_hero, -1, false);
    }

    CAgentManager m_agents;
    CHookSnapshot m_hooks;
    CAgentUseServices m_services;
    CTrapManager m_traps;
    int32_t m_hero = -1;
};

TEST_F(AgentUseServicesWorldTest, ALeverStepsItsTrapBackAndForth)
{
    Open(3);
    // Definitions are read line by line, and a frame count belongs to the trap opened by the line
    // before it.
    m_traps.ParseTrap("trap 0");
    m_traps.ParseTrap("3 frames");
    m_traps.ParseTrap("trap 1");
    m_traps.ParseTrap("3 frames");
    ASSERT_NE(m_traps.Trap(0), nullptr);
    ASSERT_EQ(m_traps.Trap(0)->frameCount, 3);
    ObjectSemantics lever{};
    // The lever's value is the number of the trap it moves, here trap 0.
    SetObjectSemantic(lever, kSemLever, 0);
    CObjectInstance* handle = Create(kBlock, 2600, 2600, lever);
    ASSERT_NE(handle, nullptr);

    // Three frames are 0 to 2. From 2 a step on would give 3, so the direction turns and the frame
    // becomes 1; from 0 a step back would give -1, so it turns again.
    const int32_t frames[] = {1, 2, 1, 0, 1};
    // The direction turns when a step would leave the frames.
    const int32_t directions[] = {1, 1, -1, -1, 1};
    for (size_t n = 0; n < std::size(frames); ++n) {
        // A use may put another instance in the object's place or remove it, so go on with the
        // returned pointer, not the old one.
        handle = Use(handle);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(m_traps.Trap(0)->frame, frames[n]) << n;
        EXPECT_EQ(m_traps.Trap(0)->direction, directions[n]) << n;
    }
    EXPECT_EQ(m_traps.Trap(1)->frame, 0) << "other traps stay";

    // A broken trap no longer moves.
    m_traps.Trap(0)->flags |= kTrapDisarmed;
    Use(handle);
    // The frame was 1 after the fifth use; a working trap would now stand at 2.
    EXPECT_EQ(m_traps.Trap(0)->frame, 1);
}

TEST_F(AgentUseServicesWorldTest, UsesTransformAndRemoveWorldObjects)
{
    Open(0);
    ObjectSemantics transforms{};
    // The value names the type the object turns into.
    SetObjectSemantic(transforms, kSemTransforms, kLamp);
    CObjectInstance* block = Create(kBlock, 1500, 1500, transforms);
    ASSERT_NE(block, nullptr);
    // Taken with the block already in the world, so an equal count later means one instance left
    // for the one that came.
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
    // Read before the use, since the object is gone afterwards and its pointer must not be
    // followed.
    const int32_t slot = gone->tileSlot;
    // Objects are filed by the tile under their y plus height: 1800 + 4 = 1804, and both 1800 / 64
    // and 1804 / 64 give tile 28.
    ASSERT_EQ(m_world->FindSlotOfParent(1800 / 64, 1804 / 64, kBlock), slot);
    EXPECT_EQ(Use(gone), nullptr);
    EXPECT_EQ(m_objects->InstanceCount(), count);
    EXPECT_EQ(m_world->FindSlotOfParent(1800 / 64, 1804 / 64, kBlock), -1) << "the tile entry is gone";

    // A dropped object becomes a live one with the creation effect to come.
    int32_t x = 2000, y = 2000, height = 0;
    // The place is passed by pointer, so the search can change all three values; the drop must use
    // them as they come back.
    ASSERT_TRUE(m_services.FindPlaceForObject(&x, &y, &height, kStep));
    m_services.DropObject(x, y - height, height, kStep, m_objects->Parent(kStep).defaults, true, true);
    ASSERT_EQ(m_objects->InstanceCount(), count + 1);
    // The new instance is appended, so its index is the count from before the drop.
    CObjectInstance* dropped = m_objects->Instance(count);
    EXPECT_EQ(dropped->parent, kStep);
    EXPECT_EQ(dropped->effectCountdown, 255);
}

} // namespace
