#include "InventoryTestSupport.h"
#include "ObjectUseTestSupport.h"

#include "core/RandomTable.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/AnimationManager.h"
#include "graphics/Sprite.h"
#include "objects/TreasureManager.h"
#include "world/PathFinder.h"

#include "support/EffectLists.h"
#include <gtest/gtest.h>

namespace {

constexpr int32_t kActor = 4;
constexpr int32_t kKeyType = 2;
constexpr int32_t kDoorType = 3;
constexpr int32_t kPlainType = 5;
constexpr int32_t kLeverType = 6;
constexpr int32_t kTreasureType = 8;
constexpr int32_t kUseTestTypes = 12;
// The key's picture is the only one of its size.
constexpr int32_t kKeyWidth = 6;
constexpr int32_t kKeyHeight = 4;
// A glow frame is the picture widened by its outline on both sides.
constexpr int32_t kGlowMargin = 8;
constexpr int32_t kGlowEffectFlags = 0x3;
constexpr int32_t kLockedAnimation = 38;
constexpr int32_t kLockedList = 2;

// Spent keys really leave the actor's inventory, as the message does.
class KeyRemovingServices : public RecordingUseServices {
public:
    void SendRemoveFromInventory(int32_t inventoryId, int32_t entry) override
    {
        RecordingUseServices::SendRemoveFromInventory(inventoryId, entry);
        HeldInventory inventory(*g_InventoryManagers[uint32_t(inventoryId) >> 30], inventoryId & 0x3FFFFFFF);
        inventory->RemoveItem(entry);
        inventory->Write();
    }
};

class ObjectUseTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        std::filesystem::create_directories("dat");
        Boxes().shown.clear();
        TypeSetup animated;
        animated.animation = 0;
        TypeSetup key;
        key.width = kKeyWidth;
        key.height = kKeyHeight;
        Start(kUseTestTypes, {{kDoorType, animated}, {kKeyType, key}});
        m_services.agents[kActor] = TestAgent{};
        m_services.agents[kActor].inventory = 0;
        LoadTreasure();
    }
    void TearDown() override
    {
        g_ObjectManager = nullptr;
        g_TreasureManager.Clear();
        InventoryTest::TearDown();
    }

    // Tables 0 to 5 give one item of type 1. Table 6 gives one item of the
    // treasure type from level 2 on, and a second one unless it is rolled
    // as magical.
    static void LoadTreasure()
    {
        std::filesystem::create_directories("dat/treasure");
        WriteTextFile("dat/treasure/plain.txt", "range 1,1\ntable t,1\nsub a,0,min 1,max 1\nimage 1\n");
        WriteTextFile("dat/treasure/sixth.txt", "range 1,1\nmagical 1\ntable t,1\ndie size 1\n"
                                                "sub a,2,min 1,max 1\nimage " +
                                                    std::to_string(kTreasureType) + "\n");
        std::string list;
        for (int n = 0; n < 6; ++n)
            list += "treasure id Plain" + std::to_string(n) + " file dat\\treasure\\plain.txt\n";
        list += "treasure id Sixth file dat\\treasure\\sixth.txt\n";
        WriteTextFile("dat/treasure/list.dat", list);
        g_TreasureManager.Clear();
        ASSERT_TRUE(g_TreasureManager.LoadList(kTreasureListFile));
        ASSERT_EQ(g_TreasureManager.GetTableCount(), 7);
    }

    // Items in container n (inventory list 1), stacks counted by amount.
    int32_t ContainerItems(int32_t n)
    {
        HeldInventory inventory(List(kContainerList), n);
        int32_t items = 0;
        for (int32_t entry = 0; entry < inventory->EntryCount(); ++entry)
            items += inventory->Item(entry).GetAmount();
        return items;
    }

    // The width of the first frame of an effect's animation.
    int32_t FirstFrameWidth(const CAnimEffect* effect)
    {
        const int32_t slot = m_animations->RequestAnimation(effect->m_animation, effect->m_list, 0);
        const TAnimationRecord* record = m_animations->GetAnimation(slot, effect->m_list);
        const int32_t width = record && record->frameCount > 0 ? record->frames[0].width : -1;
        m_animations->ReleaseAnimation(slot, effect->m_list, 0);
        return width;
    }

    CObjectInstance* Object(int32_t type, std::initializer_list<std::pair<int, int>> values)
    {
        CObjectInstance* object = m_objects->NewInstance(type);
        object->semantics = Semantics(values);
        return object;
    }

    void GiveKey(int32_t key)
    {
        HeldInventory inventory(List(0), 0);
        inventory->AddItem(20, 20, kKeyType, Semantics({{kSemKey, key}}), -1, 0, true);
        inventory->Write();
    }

    int32_t OwnEntries()
    {
        HeldInventory inventory(List(0), 0);
        return inventory->EntryCount();
    }

    CObjectInstance* Use(CObjectInstance* object, int32_t actor = kActor, int32_t place = -1,
                         bool transformOnly = false)
    {
        return m_objects->UseAndTransform(100, 200, object, actor, place, transformOnly);
    }

    // A lever type whose animation has `frames` frames (none for 0).
    void LeverFrames(int32_t frames)
    {
        if (frames == 0) {
            m_objects->Parent(kLeverType).animation = -1;
            return;
        }
        std::vector<TSprite*> sprites;
        const uint16_t pixels[4] = {1, 2, 3, 4};
        for (int32_t n = 0; n < frames; ++n)
            sprites.push_back(CreateSprite16(pixels, 2, 2));
        m_objects->Parent(kLeverType).animation = m_animations->AddGeneratedAnimation(
            sprites.data(), frames, nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr);
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
    }

    // The trap events raised, one a firing of a test trap's frame.
    size_t TrapEvents() const
    {
        size_t count = 0;
        for (const TStoryEvent& event : m_services.Events())
            count += event.kind == EStoryEvent::kTrapEvent ? 1 : 0;
        return count;
    }

    // Made before the objects, whose types take their sounds.
    UseWorld m_world{kUseTestTypes};
    KeyRemovingServices m_services;
};

TEST_F(ObjectUseTest, KeyOpensLockedDoorAndIsSpent)
{
    GiveKey(7);
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 7}, {kSemLocked, 0}, {kSemClosed, 0}, {kSemStoryId, 33}});
    ASSERT_EQ(Use(door), door);
    EXPECT_FALSE(HasSemantic(door->semantics, kSemLocked));
    EXPECT_FALSE(HasSemantic(door->semantics, kSemClosed));
    EXPECT_TRUE(door->flags & kInstanceChanged);
    EXPECT_EQ(OwnEntries(), 0);
    // The key's picture glows over the lock: a glow of the key's own picture.
    ASSERT_EQ(LiveAnimEffects().size(), 1u);
    const CAnimEffect* glow = LiveAnimEffects()[0];
    EXPECT_EQ(glow->m_flags, kGlowEffectFlags);
    EXPECT_EQ(MadeAt(*glow)[0], 100 + m_objects->Parent(kDoorType).anchorX);
    EXPECT_EQ(MadeAt(*glow)[1], 200 + m_objects->Parent(kDoorType).anchorY);
    EXPECT_EQ(FirstFrameWidth(glow), kKeyWidth + kGlowMargin);
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{26}));
    EXPECT_EQ(m_world.Sounds(), (std::vector<std::vector<int32_t>>{{kDoorType, 3}, {kDoorType, 0}}));
    EXPECT_EQ(m_services.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kObjectEvent1, 33, kActor},
                                                             {EStoryEvent::kObjectEvent8, 33, 0},
                                                             {EStoryEvent::kObjectEvent3, 33, 0}}));
    // A party member leaves an attractor for 8 times the game rate.
    EXPECT_EQ(m_services.attractors, (std::vector<int32_t>{80}));
}

TEST_F(ObjectUseTest, LockedChestWithoutKeyStaysShut)
{
    GiveKey(8);
    CObjectInstance* chest = Object(kDoorType, {{kSemChest, 7}, {kSemLocked, 0}, {kSemClosed, 0}, {kSemInventory, 3}});
    ASSERT_EQ(Use(chest), chest);
    EXPECT_TRUE(HasSemantic(chest->semantics, kSemLocked));
    EXPECT_TRUE(HasSemantic(chest->semantics, kSemClosed));
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{9}));
    // The locked animation plays over the chest.
    ASSERT_EQ(LiveAnimEffects().size(), 1u);
    const CAnimEffect* locked = LiveAnimEffects()[0];
    EXPECT_EQ(locked->m_animation, kLockedAnimation);
    EXPECT_EQ(locked->m_list, kLockedList);
    EXPECT_EQ(MadeAt(*locked)[0], 100 + m_objects->Parent(kDoorType).anchorX);
    EXPECT_EQ(OwnEntries(), 1);
    EXPECT_TRUE(m_services.openedWindows.empty());

    // A door says 8; an object outside the live window shows no animation.
    m_services.voices.clear();
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 7}, {kSemLocked, 0}, {kSemClosed, 0}});
    Use(door, kActor, 1);
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{8}));
    EXPECT_EQ(LiveAnimEffects().size(), 1u);
}

TEST_F(ObjectUseTest, LockedDoorWithoutActorOnlyRaisesItsEvent)
{
    GiveKey(7);
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 7}, {kSemLocked, 0}, {kSemClosed, 0}, {kSemStoryId, 5}});
    ASSERT_EQ(Use(door, -1), door);
    EXPECT_TRUE(HasSemantic(door->semantics, kSemLocked));
    EXPECT_TRUE(HasSemantic(door->semantics, kSemClosed));
    EXPECT_EQ(m_services.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kObjectEvent1, 5, 120}}));
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{0}));
    EXPECT_EQ(OwnEntries(), 1);
}

TEST_F(ObjectUseTest, DoorsOpenAndCloseOnlyWithAnAnimation)
{
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 1}});
    Use(door);
    EXPECT_TRUE(HasSemantic(door->semantics, kSemClosed));
    Use(door);
    EXPECT_FALSE(HasSemantic(door->semantics, kSemClosed));
    CObjectInstance* still = Object(kPlainType, {{kSemDoor, 1}});
    Use(still);
    EXPECT_FALSE(HasSemantic(still->semantics, kSemClosed));
    EXPECT_EQ(m_world.Sounds(), (std::vector<std::vector<int32_t>>{{kDoorType, 1}, {kDoorType, 0}, {kPlainType, 1}}));
}

TEST_F(ObjectUseTest, LeverStepsTheTrapStatesBackAndForth)
{
    struct Case {
        int32_t frames;
        int32_t states;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {3, 3, {1, 2, 1, 0, 1, 2}},
        {3, 1, {0, 0, 0}},
        {0, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames * 10 + c.states);
        LeverFrames(c.frames);
        CTrap& trap = m_world.AddTrap(9, c.states);
        g_ZandreEvents.Clear();
        m_world.ClearSounds();
        CObjectInstance* lever = Object(kLeverType, {{kSemLever, 9}});
        // Each use triggers the trap into the state it steps to.
        std::vector<int32_t> triggered;
        for (size_t n = 0; n < c.expected.size(); ++n) {
            Use(lever);
            triggered.push_back(trap.frame);
        }
        EXPECT_EQ(triggered, c.expected);
        EXPECT_EQ(TrapEvents(), c.expected.size());
        EXPECT_EQ(m_world.Sounds().size(), c.expected.size());
        m_objects->DeleteInstance(lever);
    }
}

TEST_F(ObjectUseTest, LeverWithoutTrapWarnsAndBrokenTrapStays)
{
    CObjectInstance* lever = Object(kLeverType, {{kSemLever, 4}});
    Use(lever);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("Undefined trap (4) toggled"), std::string::npos);
    EXPECT_TRUE(m_world.Sounds().empty());
    CTrap& trap = m_world.AddTrap(4, 3);
    trap.flags |= kTrapDisarmed;
    LeverFrames(3);
    Use(lever);
    // Not triggered: the trap stays in its state, fires nothing, and the
    // lever makes no sound.
    EXPECT_EQ(trap.frame, 0);
    EXPECT_EQ(trap.direction, 1);
    EXPECT_EQ(TrapEvents(), 0u);
    EXPECT_TRUE(m_world.Sounds().empty());
}

TEST_F(ObjectUseTest, FirstOpeningRollsTreasureOnlyOnTenPercent)
{
    // The treasure takes its item types from the game's object manager.
    g_ObjectManager = m_objects.get();
    int rolled = 0, skipped = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SeedRand(seed);
        const bool expected = Rand() % 100 < 10;
        SeedRand(seed);
        const int32_t before = ContainerItems(5);
        CObjectInstance* chest = Object(kDoorType, {{kSemChest, 1}, {kSemInventory, 5}, {kSemClosed, 0}});
        Use(chest);
        EXPECT_EQ(GetObjectSemantic(chest->semantics, kSemTreasure), 0);
        EXPECT_TRUE(HasSemantic(chest->semantics, kSemTreasure));
        EXPECT_TRUE(HasSemantic(chest->semantics, kSemGenerated));
        // Table 0 gives one item into the chest's container.
        EXPECT_EQ(ContainerItems(5) - before, expected ? 1 : 0);
        (expected ? rolled : skipped)++;
        m_objects->DeleteInstance(chest);
    }
    EXPECT_GT(rolled, 0);
    EXPECT_GT(skipped, 0);
    ASSERT_FALSE(m_services.openedWindows.empty());
    EXPECT_EQ(m_services.openedWindows.back(), "Internal InventoryPlate 100005");
}

TEST_F(ObjectUseTest, TreasureOfAContainerIsRolledOnce)
{
    g_ObjectManager = m_objects.get();
    // Open chest (no door semantics: step 8 leaves it as it is).
    CObjectInstance* chest =
        Object(kPlainType, {{kSemInventory, 2}, {kSemTreasure, 6}, {kSemFunction, 29}, {kSemProperty, 11}});
    Use(chest);
    Use(chest);
    // Table 6 rolled once into container 2 at the threat level (3), as
    // magical (function 29: one item, not two) and owned by the property's
    // agent (11).
    {
        HeldInventory rolled(List(kContainerList), 2);
        ASSERT_EQ(rolled->EntryCount(), 1);
        EXPECT_EQ(rolled->Item(0).GetAmount(), 1);
        EXPECT_EQ(rolled->Item(0).objectType, kTreasureType);
        EXPECT_EQ(GetObjectSemantic(rolled->Item(0).semantics, kSemProperty), 11);
    }
    // The same table at level 0 gives nothing; not magical, two items.
    g_TreasureManager.Generate(6, 0, kContainerList, 7, true, 11, false);
    EXPECT_EQ(ContainerItems(7), 0);
    g_TreasureManager.Generate(6, 3, kContainerList, 8, false, 11, false);
    EXPECT_EQ(ContainerItems(8), 2);

    // A story chest without a table gets none.
    CObjectInstance* story = Object(kPlainType, {{kSemInventory, 3}, {kSemStoryId, 2}});
    Use(story);
    EXPECT_FALSE(HasSemantic(story->semantics, kSemTreasure));
    EXPECT_EQ(ContainerItems(3), 0);

    // Without an actor the chest is marked but nothing is rolled.
    CObjectInstance* lonely = Object(kPlainType, {{kSemInventory, 4}, {kSemTreasure, 1}, {kSemWithUse, 0}});
    Use(lonely, -1);
    EXPECT_TRUE(HasSemantic(lonely->semantics, kSemGenerated));
    EXPECT_EQ(ContainerItems(4), 0);
}

TEST_F(ObjectUseTest, ContainerOnScreenIsNotOpenedAgain)
{
    TInventory* shown = List(kContainerList).GetInventory(2);
    CObjectInstance* chest = Object(kPlainType, {{kSemInventory, 2}, {kSemTreasure, 6}});
    Use(chest);
    EXPECT_TRUE(m_services.openedWindows.empty());
    EXPECT_EQ(shown->EntryCount(), 0) << "no treasure is rolled";
    EXPECT_FALSE(HasSemantic(chest->semantics, kSemGenerated));
    // Closing the chest asks its window to close.
    SetObjectSemantic(chest->semantics, kSemClosed, 0);
    RemoveObjectSemantic(chest->semantics, kSemDoor);
    Use(chest);
    EXPECT_EQ(m_services.closedWindows, (std::vector<std::string>{"Internal InventoryPlate 100002"}));
    ReleaseInventory(shown, false);
}

TEST_F(ObjectUseTest, DisappearingAndTransformingWarnsAndKeepsTheTransformedObject)
{
    CObjectInstance* object = Object(kPlainType, {{kSemDisappears, 0}, {kSemTransforms, 7}});
    g_ObjectManager = m_objects.get();
    CObjectInstance* result = Use(object);
    g_ObjectManager = nullptr;
    // A world object is rebuilt as its new type in the old one's place.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parent, 7);
    EXPECT_EQ(m_objects->InstanceCount(), 1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("disappears and transforms at the same time"), std::string::npos);

    // A disappearing object of the world is gone (its tile entry goes too:
    // see the tests over a world).
    CObjectInstance* gone = Object(kPlainType, {{kSemDisappears, 0}});
    EXPECT_EQ(Use(gone, kActor, 1), nullptr);
}

TEST_F(ObjectUseTest, TransformOnlyLeavesTheDoorShut)
{
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 1}, {kSemClosed, 0}, {kSemStoryId, 4}});
    SetObjectSemantic(door->semantics, kSemTransforms, kPlainType);
    SetObjectSemantic(door->semantics, kSemWithUse, 0);
    g_ObjectManager = m_objects.get();
    CObjectInstance* result = Use(door, -1, -1, true);
    g_ObjectManager = nullptr;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->parent, kPlainType);
    EXPECT_EQ(GetObjectSemantic(result->semantics, kSemStoryId), 4);
    EXPECT_EQ(m_objects->InstanceCount(), 1);
    EXPECT_EQ(m_services.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kObjectEvent1, 4, 120},
                                                             {EStoryEvent::kObjectEvent2, 4, kPlainType}}));
    EXPECT_EQ(m_world.Sounds(), (std::vector<std::vector<int32_t>>{{kDoorType, 0}}));
}

TEST_F(ObjectUseTest, UseWithoutRuleSaysSoAndChangesNothing)
{
    m_services.agents[kActor].pending = TPendingUse{2, {0, 0, 0}};
    GiveKey(1);
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 9}, {kSemClosed, 0}, {kSemStoryId, 12}});
    ASSERT_EQ(Use(door), door);
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{20, 0}));
    EXPECT_EQ(m_services.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kObjectEvent1, 12, kActor}}));
    EXPECT_TRUE(HasSemantic(door->semantics, kSemClosed));
    EXPECT_EQ(m_services.agents[kActor].pending.mode, 0);
    EXPECT_EQ(m_objects->InstanceCount(), 1);
}

TEST_F(ObjectUseTest, UseWithRuleConsumesTheItemAndUsesTheTarget)
{
    WriteTextFile("dat/objects.dat", "use object 2 on object 3 with transform code 1 parameters 0,0,0,0\n"
                                     "start transform code 1\n"
                                     "with using object do\nobject disappears\nuse used object\n"
                                     "end transform code\n"
                                     "use object 2 on object 5 with transform code 2 parameters 0,0,0,0\n"
                                     "start transform code 2\n"
                                     "with used object do\nobject disappears\n"
                                     "end transform code\n");
    m_objects->LoadTransformations(kObjectsDataFile);
    m_services.agents[kActor].pending = TPendingUse{2, {0, 0, 0}};
    GiveKey(1);
    CObjectInstance* door = Object(kDoorType, {{kSemDoor, 9}, {kSemClosed, 0}, {kSemStoryId, 12}});
    ASSERT_EQ(Use(door), door);
    EXPECT_FALSE(HasSemantic(door->semantics, kSemClosed));
    EXPECT_EQ(m_services.removed, (std::vector<std::vector<int32_t>>{{0, 0, 0, -1}}));
    EXPECT_EQ(m_services.Events()[0], (TStoryEvent{EStoryEvent::kModule10Event1, kKeyType, kDoorType}));
    EXPECT_EQ(m_services.Events()[1], (TStoryEvent{EStoryEvent::kModule10Event2, kKeyType, 12}));
    EXPECT_EQ(m_objects->InstanceCount(), 1);

    // A consumed target in an inventory is gone.
    m_services.agents[kActor].pending = TPendingUse{2, {0, 0, 0}};
    CObjectInstance* target = Object(kPlainType, {});
    EXPECT_EQ(Use(target, kActor, 0), nullptr);
    EXPECT_EQ(m_objects->InstanceCount(), 1);
}

TEST_F(ObjectUseTest, BedRestsUnlessSomeoneElseOwnsIt)
{
    m_objects->Parent(kPlainType).flags |= kSbSleep;
    CObjectInstance* bed = Object(kPlainType, {});
    Use(bed);
    CObjectInstance* owned = Object(kPlainType, {{kSemProperty, 99}});
    Use(owned);
    EXPECT_EQ(m_services.rests, (std::vector<int32_t>{8}));
    EXPECT_EQ(m_services.said.size(), 1u);
}

TEST_F(ObjectUseTest, ReachIsMeasuredToTheFootprint)
{
    CObjectInstance* barrel = Object(kPlainType, {});
    TLiveCube& cube = m_cubes->Cube(barrel->cube);
    cube.x = 150;
    cube.y = 195;
    cube.length = 20;
    cube.width = 20;
    // The hero's own figure: a footprint of [90, 110] x [195, 205] round
    // the point (100, 200) it stands on.
    CObjectInstance* figure = Object(kPlainType, {});
    TLiveCube& own = m_cubes->Cube(figure->cube);
    own.x = 100;
    own.y = 195;
    own.length = 10;
    own.width = 20;
    // The barrel's footprint is [140, 170] x [195, 205]. A promoted actor
    // with a visual measures from the edge of its own footprint (110) to the
    // barrel's (140); without a visual, or without a cube, from its point.
    struct Case {
        const char* what;
        bool visualizer;
        bool withCube;
        int32_t nearest; // the smallest reach that reaches
    } cases[] = {
        {"from the edge of the actor's footprint", true, true, 30},
        {"an actor without a cube: from its point", true, false, 41},
        {"an actor without a visual: from its point", false, true, 41},
    };
    for (const Case& c : cases) {
        m_services.agents[kActor].visualizer = c.visualizer;
        m_services.agents[kActor].cube = c.withCube ? figure->cube : -1;
        EXPECT_TRUE(m_objects->CanReachObject(0, 0, kActor, barrel, c.nearest, true)) << c.what;
        EXPECT_FALSE(m_objects->CanReachObject(0, 0, kActor, barrel, c.nearest - 1, true)) << c.what;
    }
    m_services.agents[kActor].visualizer = true;
    m_services.agents[kActor].cube = -1;
    EXPECT_TRUE(m_objects->CanReachObject(0, 0, kActor, barrel, 41, false));
    // The window origin is taken off the actor's position.
    EXPECT_TRUE(m_objects->CanReachObject(-30, 0, kActor, barrel, 12, true));
    EXPECT_FALSE(m_objects->CanReachObject(0, 0, 77, barrel, 1000, true));
}

// The reach test's distance is the path finder's estimate.
TEST(ApproxDistanceTest, OctagonalEstimate)
{
    EXPECT_EQ(DistanceEstimate(100, 0), 103);
    EXPECT_EQ(DistanceEstimate(100, 100), 141);
    EXPECT_EQ(DistanceEstimate(-100, 0), 103);
    EXPECT_EQ(DistanceEstimate(0, 0), 0);
}

} // namespace
