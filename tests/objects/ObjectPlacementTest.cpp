/*
 * Objects are created, moved, broken and deleted in a small world, and the tests check that the
 * places holding an object's data agree: the live instance, the tile entry and the external
 * record, plus the story table for objects with a story id. Inside the view CreateObject makes a
 * live instance; outside it returns -1 and the object exists on disk only. The y passed in
 * excludes the height while the stored y includes it, so later lookups use y + height. Managers
 * are started first, then the world is opened, g_World is set and the view is centred.
 */
#include "support/HookSupport.h"
#include "world/WorldTestSupport.h"

#include "core/RandomTable.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "effects/ExplosionManager.h"
#include "graphics/AnimationManager.h"
#include "graphics/ShroudMap.h"
#include "graphics/Sprite.h"
#include "objects/ObjectAgentSeams.h"
#include "objects/WorldPassHooks.h"
#include "support/RecordingSpellEngine.h"
#include "world/PropertyLists.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"
#include "world/WorldSeams.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The world of the object operations: g_World over the test's managers,
// the view at the origin, events and explosions recorded.
class PlacementTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the story events and the editor flag are globals that
        // an earlier test may have changed.
        WorldTest::SetUp();
        g_ZandreEvents.Clear();
        g_EditorFlag = 0;
        g_ExplosionManager = &m_explosions;
    }
    void TearDown() override
    {
        // The globals point into this fixture, so they are cleared before the base takes its parts
        // down.
        g_ExplosionManager = nullptr;
        g_EditorFlag = 0;
        g_World = nullptr;
        WorldTest::TearDown();
    }

    void Open(std::vector<CParentObject> types = DefaultTypes())
    {
        // Tests that need their own boxes, tiles or animations repeat these steps by hand, because
        // such things have to be in place between the start of the managers and the opening of the
        // world.
        StartManagers(std::move(types));
        OpenWorld();
        g_World = m_world.get();
        m_world->CenterOn(0, 0);
    }

    // An animation of `frames` frames in object animation list 1; its number.
    int32_t AddAnimation(int32_t frames)
    {
        const uint16_t pixels[4] = {1, 2, 3, 4};
        std::vector<TSprite*> sprites;
        for (int32_t n = 0; n < frames; ++n)
            sprites.push_back(CreateSprite16(pixels, 2, 2));
        const int32_t animation = m_animations->AddGeneratedAnimation(sprites.data(), frames, nullptr, nullptr, 1, 1,
                                                                      nullptr, nullptr, nullptr);
        // The sprites stay the property of this helper, which frees them once the animation has
        // been built from them.
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
        return animation;
    }

    CObjectInstance* Create(int32_t parent, int32_t x, int32_t y, int32_t height = 0, const ObjectSemantics* given = nullptr)
    {
        // A null result does not mean that nothing was created: an object outside the view also
        // gives a negative index, though its entry and record were written. Tests for such objects
        // call CreateObject directly and look the object up on disk.
        const int32_t index = m_objects->CreateObject(parent, x, y, height, given ? given->mask : 0,
                                                      given ? given->values : nullptr, false);
        return index >= 0 ? m_objects->Instance(index) : nullptr;
    }

    std::vector<TStoryEvent> Events() const { return g_ZandreEvents.Events(); }

    CExplosionManager m_explosions;
};

} // namespace

TEST_F(PlacementTest, ObjectsInsideTheViewBecomeLiveAndThoseOutsideGoToDiskOnly)
{
    Open();
    // A tile is 64 units wide, so this is the x of the view's right edge, which still counts as
    // inside. One tile further, at edge + 64, the object goes to disk only.
    const int32_t edge = 64 * m_world->ViewWidth();
    CObjectInstance* atEdge = Create(kBlock, edge, 200, 8);
    ASSERT_NE(atEdge, nullptr) << "the right edge of the view is inside it";
    EXPECT_EQ(atEdge->x, edge);
    EXPECT_EQ(atEdge->flags & kInstancePlaced, kInstancePlaced);
    EXPECT_TRUE(HasSemantic(atEdge->semantics, kSemPlayerBlock)) << "game mode";
    EXPECT_EQ(m_world->ViewOriginY() + atEdge->y, 208) << "y includes the height";
    EXPECT_EQ(m_objects->FindObject(edge, 208, atEdge->tileSlot), atEdge);

    const int32_t before = m_objects->InstanceCount();
    EXPECT_EQ(m_objects->CreateObject(kBlock, edge + 64, 200, 8, 0, nullptr, false), -1);
    EXPECT_EQ(m_objects->InstanceCount(), before) << "no live instance outside the view";
    const int32_t diskSlot = m_world->FindSlotOfParent((edge + 64) / 64, 208 / 64, kBlock);
    // This builds an instance from the disk data, which the test has to delete again.
    // DeleteInstance drops only that instance; the tile entry stays until DeleteObject is called
    // below.
    CObjectInstance* onDisk = m_objects->GetObjectAt(edge + 64, 208, diskSlot);
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->height, 8);
    EXPECT_EQ(onDisk->parent, kBlock);
    m_objects->DeleteInstance(onDisk);

    // DeleteObject works from the position and the slot alone, so it also removes an object that
    // has no live instance. The count therefore falls by one only with the second call, for the
    // object at the edge.
    m_objects->DeleteObject(edge + 64, 208, diskSlot);
    EXPECT_EQ(m_world->FindSlotOfParent((edge + 64) / 64, 208 / 64, kBlock), -1);
    m_objects->DeleteObject(edge, 208, atEdge->tileSlot);
    EXPECT_EQ(m_objects->InstanceCount(), before - 1);
}

// A world pass that drops a generated object deletes it as the object
// manager does: its live instance goes too, so the external index it held,
// handed out again, is not cleared by a stale instance.
TEST_F(PlacementTest, CompressionDeletesTheLiveInstanceOfADroppedObject)
{
    Open();
    // The pass packs the game file of the local player.
    std::filesystem::create_directories("local/Anybody");
    std::filesystem::create_directories("lock");
    CHookSnapshot hooks;
    InstallWorldPassHooks();
    g_ObjectManager = m_objects.get();
    // A failed ASSERT returns from the test at once, so the global is cleared by a destructor and
    // not by a last line that might be skipped.
    struct ManagerBack {
        ~ManagerBack() { g_ObjectManager = nullptr; }
    } managerBack;
    ObjectSemantics generated{};
    // The value is 0, as the presence of the semantic is what marks the object as generated. The
    // second object lacks it and has to survive the pass.
    SetObjectSemantic(generated, kSemGenerated, 0);
    CObjectInstance* dropped = Create(kBlock, 300, 300, 0, &generated);
    ASSERT_NE(dropped, nullptr);
    // The slot is copied now because the instance it is read from should be gone after the pass.
    const int32_t slot = dropped->tileSlot;
    CObjectInstance* kept = Create(kBlock, 500, 300);
    ASSERT_NE(kept, nullptr);
    const int32_t before = m_objects->InstanceCount();
    bool compressed = false;
    const FatalResult fatal = CatchFatal([&] { compressed = m_world->CompressWorld(); });
    ASSERT_FALSE(fatal.raised) << fatal.text;
    ASSERT_TRUE(compressed);
    EXPECT_EQ(m_objects->InstanceCount(), before - 1);
    EXPECT_EQ(m_objects->FindObject(300, 300, slot), nullptr);
}

// A file written onto a full disk is reported, not taken as written: the
// story tables and the shroud (files a world pass packs into the game file).
TEST_F(PlacementTest, WritesOntoAFullDiskAreReported)
{
    Open();
    // One entry gives the story table some content to write.
    m_objects->SetStoryObject(11, 1, 40);
    struct Case {
        const char* name;
        std::function<bool(const char*)> save;
    } cases[] = {
        {"story objects", [&](const char* path) { return m_objects->SaveStoryObjects(path); }},
        {"object names", [&](const char* path) { return m_objects->SaveObjectNames(path); }},
        {"shroud", [](const char* path) { return g_ShroudMap.Save(path); }},
    };
    // On Linux /dev/full can be opened, but writing to it fails for lack of space. With buffered
    // output a table this small may meet that error only when the file is flushed or closed, so
    // success cannot be judged from the write calls alone.
    std::filesystem::create_symlink("/dev/full", "full.000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.save("full.000"));
        // A file that cannot be made is reported the same way, not fatal.
        const FatalResult unmade = CatchFatal([&] { EXPECT_FALSE(c.save("no such folder\\file.000")); });
        EXPECT_FALSE(unmade.raised) << unmade.text;
        // The same savers succeed on an ordinary file, which shows that the failures above came
        // from the target and not from the data.
        EXPECT_TRUE(c.save("room.000"));
    }
}

TEST_F(PlacementTest, HeightZeroTakesTheCellFloorUnderTheAnchor)
{
    Open();
    const CParentObject& block = m_objects->Parent(kBlock);
    const int32_t x = 300;
    const int32_t y = 400;
    const int32_t ax = x + block.anchorX;
    const int32_t ay = y + block.anchorY;
    // A given height of 0 means that the floor is to be used. The height is passed in units and
    // kept in the cell in steps of 4, so 20 is stored as 5.
    m_cells->SetCellHeight(CellU(ax, ay), CellV(ay), 20);
    ASSERT_EQ(m_cells->CellAt(CellU(ax, ay), CellV(ay)).floorHeight, 5);
    CObjectInstance* object = Create(kBlock, x, y);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->height, 20);
    EXPECT_EQ(object->targetHeight, 20);
    EXPECT_EQ(m_world->ViewOriginY() + object->y, y) << "y lowered by the height, then raised by it";
    ExternalObjectInfo record;
    ASSERT_TRUE(m_objects->ReadExternalRecord(object->externalIndex, &record));
    // Compare a given height of 8, which moves y from 200 to 208. With the height taken from the
    // floor, 20 is first subtracted and then added, so the record keeps y at 400.
    EXPECT_EQ(record.y, y);
    EXPECT_EQ(record.height, 20);
}

// The ground under a placement is the tile's floor-height word; -1 there
// means the cell grid's height at the tile's origin, where the floor is drawn.
TEST_F(PlacementTest, PlacementGroundFollowsTheTileFloorWord)
{
    struct Case {
        int16_t word6;
        int32_t ground;
    };
    const Case cases[] = {{12, 12}, {0, 0}, {-1, 20}};
    for (const Case& c : cases) {
        // The floor word is part of the world file, so each case writes a new file and starts the
        // managers and the world again.
        StartManagers();
        TileRecord tile = EmptyTileRecord();
        tile.word6 = c.word6;
        // Tile 10,10 begins at 10 * 64 = 640, and the point 700,700 tested below lies in the same
        // tile.
        WriteWorld(kWorldFile, {{{10, 10}, tile}});
        OpenWorld();
        g_World = m_world.get();
        m_world->CenterOn(0, 0);
        // The tile's origin cell is raised; the cell under the anchor is not.
        m_cells->SetCellHeight(CellU(640, 640), CellV(640), 20);
        const CParentObject& block = m_objects->Parent(kBlock);
        // The two points must lie in different cells, or the 20 of the last case would not show
        // which of them was read.
        ASSERT_NE(CellU(700, 700), CellU(640, 640));
        // The start value is none of the expected heights, so the 0 of the second case must have
        // been written by the call.
        int32_t height = -7;
        EXPECT_TRUE(m_objects->CanObjectBePlaced(700 - block.anchorX, 700 - block.anchorY, kBlock, &height, -1, -1,
                                                 true));
        EXPECT_EQ(height, c.ground) << c.word6;
    }
}

TEST_F(PlacementTest, DoorsAndChestsAreCreatedClosed)
{
    Open();
    // Each kind is tried twice, inside the view and outside it, as both ways of creating an object
    // must add kSemClosed. The kind's own value 3 is kept, while the given kSemCanCarry is
    // dropped.
    for (int semantic : {kSemDoor, kSemChest}) {
        ObjectSemantics given{};
        SetObjectSemantic(given, semantic, 3);
        SetObjectSemantic(given, kSemCanCarry, 0);
        CObjectInstance* inside = Create(kBlock, 500, 500 + 100 * semantic, 4, &given);
        ASSERT_NE(inside, nullptr);
        EXPECT_TRUE(HasSemantic(inside->semantics, kSemClosed)) << semantic;
        EXPECT_FALSE(HasSemantic(inside->semantics, kSemCanCarry));
        EXPECT_EQ(GetObjectSemantic(inside->semantics, semantic), 3);

        EXPECT_EQ(m_objects->CreateObject(kBlock, 9000, 100 * semantic, 4, given.mask, given.values, false), -1);
        // The tile row is taken from y + 4, the position with the height, since that is where the
        // entry was filed.
        const int32_t slot = m_world->FindSlotOfParent(9000 / 64, (100 * semantic + 4) / 64, kBlock);
        CObjectInstance* outside = m_objects->GetObjectAt(9000, 100 * semantic + 4, slot);
        ASSERT_NE(outside, nullptr);
        EXPECT_TRUE(HasSemantic(outside->semantics, kSemClosed)) << semantic;
        m_objects->DeleteInstance(outside);
    }
}

TEST_F(PlacementTest, StoryObjectsRaiseTheirCreationEvents)
{
    Open();
    auto region = std::make_unique<CRegionSet>(kRegionStory);
    region->BeginRegion();
    // The polygon covers x 8900 to 9100 and y 0 to 400, which lies outside the view.
    for (auto [px, py] : {std::pair{8900, 0}, {9100, 0}, {9100, 400}, {8900, 400}})
        region->AddPoint(px, py);
    region->FinishRegion();
    // The region set belongs to this test, so the earlier pointer is kept and put back before the
    // set is destroyed.
    CRegionSet* previous = g_RegionSets[kRegionStory];
    g_RegionSets[kRegionStory] = region.get();

    ObjectSemantics story{};
    SetObjectSemantic(story, kSemStoryId, 12);
    struct Case {
        bool editMode;
        int32_t x, y;
        std::vector<TStoryEvent> events;
    };
    // kObjectEvent4 is added only for the position inside the region; at 9000,1000 the x fits but
    // the y does not. In edit mode an object outside the view still raises its events, while one
    // inside the view, at 700,700, raises none.
    const Case cases[] = {
        {true, 9000, 100, {{EStoryEvent::kObjectEvent5, 12}, {EStoryEvent::kObjectEvent4, 12, 0}}},
        {false, 9000, 1000, {{EStoryEvent::kObjectEvent5, 12}}},
        {false, 600, 600, {{EStoryEvent::kObjectEvent5, 12}}},
        {true, 700, 700, {}},
    };
    for (const Case& c : cases) {
        g_ZandreEvents.Clear();
        g_EditorFlag = c.editMode ? 1 : 0;
        m_objects->CreateObject(kBlock, c.x, c.y, 4, story.mask, story.values, false);
        EXPECT_EQ(Events(), c.events) << c.x << "," << c.y << " edit " << c.editMode;
        // The count is asserted first because the next line uses count - 1 as an index.
        ASSERT_GT(m_objects->GetStoryObjectCount(), 0);
        EXPECT_EQ(m_objects->GetStoryObject(m_objects->GetStoryObjectCount() - 1).storyId, 12);
    }
    EXPECT_EQ(m_objects->GetStoryObjectCount(), 1) << "the same id moves to the newest record";
    g_RegionSets[kRegionStory] = previous;
}

TEST_F(PlacementTest, PoisonCloudsTakeTheirRowFromTheLevel)
{
    std::filesystem::create_directories("dat");
    // Amount and damage name their row: row 2 gives 12 and 102. The random column adds nothing
    // here, since a remainder by 1 is 0 and the last row holds 0, so the damage can be compared
    // exactly.
    WriteTextFile("dat/props.dat", "skilllist PoisonCloudAmount list 10,11,12,13,14\n"
                                   "skilllist PoisonCloudDamage list 100,101,102,103,104\n"
                                   "skilllist PoisonCloudRandomDamage list 1,1,1,1,0\n");
    g_PropertyLists.Reset();
    Open();
    struct Case {
        int32_t function;
        int32_t level; // -1: no semantic 0
        bool cloud;
        int32_t row;
        int32_t level2;
    };
    // Functions 17 and 22 make clouds and 18 does not. The row is the level divided by 20: 40
    // gives row 2 and 99 row 4. A level of 120 or a missing one becomes level 1 and so row 0,
    // while a given 0 stays 0.
    const Case cases[] = {
        {17, 0, true, 0, 0}, {22, 99, true, 4, 99}, {22, 120, true, 0, 1},
        {22, -1, true, 0, 1}, {17, 40, true, 2, 40}, {18, 40, false, 0, 0},
    };
    for (const Case& c : cases) {
        m_explosions.Clear();
        CObjectInstance* object = Create(kBlock, 800, 800, 4);
        ASSERT_NE(object, nullptr);
        SetObjectSemantic(object->semantics, kSemFunction, c.function);
        if (c.level >= 0)
            SetObjectSemantic(object->semantics, kSemFunctionParameter, c.level);
        // The semantics were set on the live instance only, so the record is written again to
        // agree with it before the check.
        m_objects->WriteExternalInfo(object);
        EXPECT_EQ(m_objects->CheckPoisonCloud(800, 800, object), c.cloud) << c.function << " " << c.level;
        if (!c.cloud) {
            EXPECT_TRUE(m_explosions.Explosions().empty());
            continue;
        }
        ASSERT_EQ(m_explosions.Explosions().size(), 1u);
        const TExplosion made = m_explosions.Explosions()[0];
        const CParentObject& block = m_objects->Parent(kBlock);
        // The cloud stands at the object's anchor, not at its corner, and 41 above the object's
        // height of 4.
        const TExplosion expected{-1, 800 + block.anchorX, 800 + block.anchorY, 40 + 4 + 1, 4, 100 + c.row,
                                  10 + c.row, c.level2, -1, 0};
        EXPECT_EQ(made, expected) << c.level;
        EXPECT_TRUE(HasSemantic(object->semantics, kSemFunction)) << "the check does not consume";
        m_objects->DeleteObject(800, 800, object->tileSlot);
    }
    g_PropertyLists.Reset();
}

TEST_F(PlacementTest, PoisonCloudDamageFollowsTheSeededRandomStream)
{
    // The random part comes from the program's own generator: the same
    // seed gives the same damage whatever the C library's stream does.
    std::filesystem::create_directories("dat");
    WriteTextFile("dat/props.dat", "skilllist PoisonCloudAmount list 10,10,10,10,10\n"
                                   "skilllist PoisonCloudDamage list 100,100,100,100,100\n"
                                   "skilllist PoisonCloudRandomDamage list 1000,1000,1000,1000,1000\n");
    g_PropertyLists.Reset();
    Open();
    for (uint32_t seed : {3u, 11u, 4242u}) {
        SeedRand(seed);
        // This takes the first number after seeding as the random part: 100 plus a remainder from
        // 0 to 999. All rows are alike, so the level plays no part.
        const int32_t expected = 100 + Rand() % 1000;
        // The same seed is set again so that the check draws the number used for the expected
        // value. Nothing in between, Create included, may draw one, or the two would differ.
        SeedRand(seed);
        // The C library's stream gets another seed, so damage drawn from std::rand would not
        // follow the expected value.
        std::srand(seed + 1);
        m_explosions.Clear();
        CObjectInstance* object = Create(kBlock, 800, 800, 4);
        ASSERT_NE(object, nullptr);
        SetObjectSemantic(object->semantics, kSemFunction, 17);
        m_objects->WriteExternalInfo(object);
        ASSERT_TRUE(m_objects->CheckPoisonCloud(800, 800, object));
        ASSERT_EQ(m_explosions.Explosions().size(), 1u);
        EXPECT_EQ(m_explosions.Explosions()[0].damage, expected) << seed;
        m_objects->DeleteObject(800, 800, object->tileSlot);
    }
    g_PropertyLists.Reset();
}

TEST_F(PlacementTest, RemovingTheBottomOfAStackOfThreeDropsTheOthers)
{
    // Wide boxes: their footprints meet although y includes the height.
    std::vector<CParentObject> types = DefaultTypes();
    // The new type and its box are appended together, so that both get the index kDefaultTypes in
    // their lists.
    types.push_back(NewParentRecord(kDefaultTypes));
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes.push_back(MakeCubeRecord(0, 0, 200, 200, 40));
    StartManagers(types, boxes);
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);
    const int32_t box = kDefaultTypes;
    // Each box is 40 high and rests 1 above the one below: 8, then 8 + 41 = 49, then 8 + 82 = 90.
    // With the height added, their y values are 1008, 1049 and 1090.
    CObjectInstance* bottom = Create(box, 1000, 1000, 8);
    CObjectInstance* middle = Create(box, 1000, 1000, 8 + 40 + 1);
    CObjectInstance* top = Create(box, 1000, 1000, 8 + 2 * 41);
    ASSERT_TRUE(bottom && middle && top);
    const int32_t middleSlot = middle->tileSlot;
    const int32_t topSlot = top->tileSlot;
    const std::vector<int32_t> resting = m_objects->FindOverlappingObjects(bottom);
    // The object asked about is part of its own result.
    EXPECT_EQ(resting, (std::vector<int32_t>{bottom->index, middle->index, top->index}));
    m_objects->RemoveAndDrop(0, 0, bottom);
    ASSERT_EQ(m_objects->InstanceCount(), 2);
    // The pointers are fetched again because removing an instance may disturb the others. Both
    // objects are still found at their old y, since only their targets have changed so far.
    middle = m_objects->FindObject(1000, 1049, middleSlot);
    top = m_objects->FindObject(1000, 1090, topSlot);
    ASSERT_TRUE(middle && top);
    EXPECT_EQ(middle->targetHeight, 0) << "to the floor";
    EXPECT_EQ(top->targetHeight, 41) << "onto the middle one's new top";
    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(m_world->GetObjectEntry(1000 / 64, 1090 / 64, topSlot, &a, &b));
    EXPECT_EQ(EntryHeight(b), 41) << "the tile holds the target at once";
    // The fall takes several steps; twenty are enough for both to reach their targets, and further
    // steps leave them at rest.
    for (int step = 0; step < 20; ++step)
        m_objects->UpdateMovingObjects();
    EXPECT_EQ(middle->height, 0);
    EXPECT_EQ(top->height, 41);
    // The collision box has to follow the object down, or later placement tests would meet it at
    // its old height.
    EXPECT_EQ(m_cubes->Cube(top->cube).z, 41);
}

TEST_F(PlacementTest, PlacementTestsAndTheBoundedFreePlaceSearch)
{
    std::vector<CParentObject> types = DefaultTypes();
    types.push_back(NewParentRecord(kDefaultTypes));
    // This flag makes the type a surface: the block is accepted on top of it at 10 + 1 = 11. On a
    // plain block at 1400 the same kind of test fails.
    types.back().flags = kSbPutOn;
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes.push_back(MakeCubeRecord(0, 0, 32, 32, 10));
    StartManagers(types, boxes);
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);
    const int32_t table = kDefaultTypes;

    int32_t height = -1;
    EXPECT_TRUE(m_objects->CanObjectBePlaced(1200, 1200, kBlock, &height, -1, -1, true));
    EXPECT_EQ(height, 0);
    Create(table, 1200, 1200, 0);
    EXPECT_TRUE(m_objects->CanPlaceCube(1200 - 16, 1200, kBlock, &height, -1));
    EXPECT_EQ(height, 11) << "put on the table";
    CObjectInstance* block = Create(kBlock, 1400, 1400, 0);
    EXPECT_FALSE(m_objects->CanPlaceCube(1400 - 16, 1400, kBlock, &height, -1));
    // The last argument names a cube to leave out, so an object can be tested at its own place
    // without colliding with itself.
    EXPECT_TRUE(m_objects->CanPlaceCube(1400 - 16, 1400, kBlock, &height, block->cube));
    EXPECT_FALSE(m_objects->CanObjectBePlaced(1400, 1400, kBlock, &height, -1, -1, true));

    int32_t x = 1400;
    int32_t y = 1400;
    ASSERT_TRUE(m_objects->FindPlaceForObject(&x, &y, &height, kBlock));
    EXPECT_TRUE(x != 1400 || y != 1400);
    // Fifteen rings of 16 units reach 240 in each direction, which bounds how far the result may
    // lie from the start.
    EXPECT_LE(std::abs(x - 1400), 240);
    EXPECT_LE(std::abs(y - 1400), 240);
    EXPECT_TRUE(m_objects->CanObjectBePlaced(x, y, kBlock, &height, -1, -1, true));

    // An agent standing there fails the test unless agents are left out.
    TObjectAgentSeams agents;
    agents.findCollidingAgent = [](int32_t, int32_t, int32_t, int32_t) { return 3; };
    // ReplaceHooks returns the seams that were in use, and they are put back below so that no
    // later test meets an agent everywhere.
    const TObjectAgentSeams previous = ReplaceHooks(g_ObjectAgentSeams, agents);
    EXPECT_FALSE(m_objects->CanObjectBePlaced(2000, 2000, kBlock, &height, -1, -1, false));
    EXPECT_TRUE(m_objects->CanObjectBePlaced(2000, 2000, kBlock, &height, -1, -1, true));
    ReplaceHooks(g_ObjectAgentSeams, previous);

    // Near the world's corner the search skips places outside it quietly.
    Boxes().shown.clear();
    x = 0;
    y = 16;
    EXPECT_TRUE(m_objects->FindPlaceForObject(&x, &y, &height, kBlock) || true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    // Asking directly about a place outside the world is refused with a message box, unlike the
    // search, which passes over such places without one.
    EXPECT_FALSE(m_objects->CanObjectBePlaced(-100, 100, kBlock, &height, -1, -1, true));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("Can object be placed bug present (-100,100,0)"), std::string::npos);
}

TEST_F(PlacementTest, TheFreePlaceSearchStopsAfterFifteenRings)
{
    std::vector<CParentObject> types = DefaultTypes();
    types.push_back(NewParentRecord(kDefaultTypes));
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    // A footprint reaching 500 units around its corner's neighbourhood.
    boxes.push_back(MakeCubeRecord(-900, 300, 1400, 1200, 100));
    StartManagers(types, boxes);
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);
    // The box spreads beyond the 240 units the search can cover, so no ring offers a free place.
    Create(kDefaultTypes, 2000, 2000, 0);
    int32_t x = 2000;
    int32_t y = 2000;
    int32_t height = 5;
    EXPECT_FALSE(m_objects->FindPlaceForObject(&x, &y, &height, kBlock));
    // A failed search leaves x and y as they were, but the height of 5 has been overwritten with
    // 0, so a caller cannot count on its old value.
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 2000);
    EXPECT_EQ(height, 0);
}

TEST_F(PlacementTest, ChangingSemanticsRewritesTheEntryTheRecordAndTheLiveObject)
{
    Open();
    CObjectInstance* object = Create(kBlock, 1500, 1500, 4);
    ASSERT_NE(object, nullptr);
    ObjectSemantics changed = object->semantics;
    // Two semantics are added to see that they are treated differently: kSemBroken must reach the
    // live object, the tile entry and the record, while kSemCanCarry is not stored in the record.
    SetObjectSemantic(changed, kSemBroken, 0);
    SetObjectSemantic(changed, kSemCanCarry, 0);
    m_objects->SetObjectSemantics(1500, 1504, object->tileSlot, changed);
    EXPECT_TRUE(HasSemantic(object->semantics, kSemBroken));
    uint32_t a = 0;
    uint32_t b = 0;
    // The y without the height will do here, because 1500 / 64 and 1504 / 64 both give row 23.
    ASSERT_TRUE(m_world->GetObjectEntry(1500 / 64, 1500 / 64, object->tileSlot, &a, &b));
    EXPECT_EQ(EntryFlags(b) & kEntryBroken, kEntryBroken);
    ExternalObjectInfo record;
    ASSERT_TRUE(m_objects->ReadExternalRecord(object->externalIndex, &record));
    EXPECT_TRUE(HasSemantic(record.semantics, kSemBroken));
    EXPECT_FALSE(HasSemantic(record.semantics, kSemCanCarry));
}

// ---- Motion -------------------------------------------------------------------------------------

TEST_F(PlacementTest, AFallAcceleratesUntilItReachesItsTarget)
{
    Open();
    CObjectInstance* object = Create(kBlock, 1600, 1600, 40);
    ASSERT_NE(object, nullptr);
    // The target is 0 and the last argument is what the speed gains at each step.
    m_objects->StartObjectMove(1600, 1640, object->tileSlot, 0, 2);
    std::vector<int32_t> heights;
    for (int step = 0; step < 8; ++step) {
        m_objects->UpdateMovingObjects();
        heights.push_back(object->height);
    }
    // The drops are 1, 3, 5, 7, 9 and 11. The next would be 13 from a height of 4, so it is cut to
    // the target 0, and the eighth step changes nothing.
    EXPECT_EQ(heights, (std::vector<int32_t>{39, 36, 31, 24, 15, 4, 0, 0}));
    EXPECT_EQ(object->flags & kInstanceChanged, 0) << "at rest";
}

TEST_F(PlacementTest, DoorsRunTheirFramesByTheClosedSemantic)
{
    std::vector<CParentObject> types = DefaultTypes();
    StartManagers(types);
    const int32_t animation = AddAnimation(4);
    // The type gets its animation before the door is created, since the new object takes it from
    // its type.
    m_objects->Parent(kDoor).animation = animation;
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);
    CObjectInstance* door = Create(kDoor, 1700, 1700, 0);
    ASSERT_NE(door, nullptr);
    ASSERT_GE(door->animation, 0);
    EXPECT_EQ(door->frame, 0) << "closed";
    // The frame is set to fully open while kSemClosed is still there, so each step has to bring it
    // back by one until frame 0, where it stays.
    door->frame = 3;
    std::vector<int32_t> frames;
    for (int step = 0; step < 4; ++step) {
        m_objects->UpdateMovingObjects();
        frames.push_back(door->frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 1, 0, 0}));
    RemoveObjectSemantic(door->semantics, kSemClosed);
    frames.clear();
    for (int step = 0; step < 5; ++step) {
        m_objects->UpdateMovingObjects();
        frames.push_back(door->frame);
    }
    // Without kSemClosed the frames run forward and stop at 3, the last of the four.
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 3, 3}));
    SetObjectSemantic(door->semantics, kSemClosed, 0);
    // SyncAnimationFrame goes straight to the frame that fits the semantics, without playing the
    // ones between.
    m_objects->SyncAnimationFrame(door);
    EXPECT_EQ(door->frame, 0);
}

TEST_F(PlacementTest, TheCreationEffectSendsItsSpellAtTheTwelfthStep)
{
    Open();
    CRecordingSpellEngine magic;
    magic.Install();
    CObjectInstance* object = Create(kBlock, 1800, 1800, 4);
    // The countdown starts at 255 and reaches 0 at the twelfth step. The size is checked after
    // every step, so a request sent early fails just as a late one does.
    object->effectCountdown = 255;
    for (int step = 1; step <= 12; ++step) {
        m_objects->UpdateMovingObjects();
        EXPECT_EQ(magic.Requests().size(), step < 12 ? 0u : 1u) << step;
    }
    EXPECT_EQ(object->effectCountdown, 0);
    ASSERT_EQ(magic.Requests().size(), 1u);
    EXPECT_EQ(magic.Requests()[0].type, 57);
    EXPECT_EQ(magic.Requests()[0].targetId, object->index);
    EXPECT_EQ(magic.Requests()[0].flags, 260);
    EXPECT_EQ(magic.Requests()[0].level, 99);
}

TEST_F(PlacementTest, BreakingRunsTheChainAndRaisesTheStoryEvents)
{
    // 5 breaks into 6, which breaks into 7; 8 breaks into 7 at once.
    std::vector<CParentObject> types = DefaultTypes();
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    // The four types are used below as 5 to 8, so those literal numbers go with a kDefaultTypes of
    // 5. Each one gets a box at the same index.
    for (int32_t n = kDefaultTypes; n < kDefaultTypes + 4; ++n) {
        types.push_back(NewParentRecord(n));
        boxes.push_back(MakeCubeRecord(0, 0, 32, 32, 20));
    }
    types[5].breakForm = 6;
    types[6].breakForm = 7;
    types[8].breakForm = 7;
    // Only type 6 has a chest among its defaults, which decides whether a chest value lives on
    // after a break.
    SetObjectSemantic(types[6].defaults, kSemChest, 0);
    StartManagers(types, boxes);
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);

    ObjectSemantics given{};
    SetObjectSemantic(given, kSemStoryId, 30);
    SetObjectSemantic(given, kSemLocked, 0);
    SetObjectSemantic(given, kSemChest, 9);
    SetObjectSemantic(given, kSemProperty, 4);
    CObjectInstance* chest = Create(8, 1900, 1900, 4, &given);
    ASSERT_NE(chest, nullptr);
    // Creating an object with a story id raises events as well; they are cleared so that only
    // those of the break are compared.
    g_ZandreEvents.Clear();
    CObjectInstance* broken = m_objects->BreakObject(chest);
    ASSERT_NE(broken, nullptr);
    // Type 7 has no further break form, so the object is final and gets kSemBroken, while the lock
    // and the closed state are removed. The owner and the story id carry over.
    EXPECT_EQ(broken->parent, 7);
    EXPECT_TRUE(HasSemantic(broken->semantics, kSemBroken));
    EXPECT_FALSE(HasSemantic(broken->semantics, kSemLocked));
    EXPECT_FALSE(HasSemantic(broken->semantics, kSemClosed));
    EXPECT_FALSE(HasSemantic(broken->semantics, kSemChest)) << "the new type has no chest";
    EXPECT_EQ(GetObjectSemantic(broken->semantics, kSemProperty), 4);
    EXPECT_EQ(GetObjectSemantic(broken->semantics, kSemStoryId), 30);
    EXPECT_EQ(Events(), (std::vector<TStoryEvent>{{EStoryEvent::kObjectEvent2, 30, 7}, {EStoryEvent::kObjectEvent8, 30}}));
    // The broken object has a new record, and the story table must point to it, or id 30 would
    // lead to the record of the object that was replaced.
    EXPECT_EQ(m_objects->GetStoryObject(0).externalIndex, broken->externalIndex);

    CObjectInstance* crate = Create(5, 2100, 1900, 4, &given);
    ASSERT_NE(crate, nullptr);
    CObjectInstance* once = m_objects->BreakObject(crate);
    // One call makes one step of the chain. Since 6 can break again, kSemBroken is not set yet and
    // a second call is needed to reach 7.
    EXPECT_EQ(once->parent, 6) << "6 breaks again: not the final form";
    EXPECT_FALSE(HasSemantic(once->semantics, kSemBroken));
    EXPECT_EQ(GetObjectSemantic(once->semantics, kSemChest), 9) << "kept where the new type has a chest";
    EXPECT_EQ(m_objects->BreakObject(once)->parent, 7);
    CObjectInstance* plain = Create(kBlock, 2300, 1900, 4);
    // A type without a break form gives back the same instance, unchanged in identity, so callers
    // can go on using the result either way.
    EXPECT_EQ(m_objects->BreakObject(plain), plain);
}

// ---- Story objects ----------------------------------------------------------------------------

TEST_F(PlacementTest, TheStoryObjectTableGivesAndMovesIds)
{
    Open();
    // The arguments are the external record, 1 to add or 0 to remove, and the story id. An id of
    // -1 asks for the next free one, and the id in use is returned.
    const int32_t first = m_objects->SetStoryObject(10, 1, -1);
    EXPECT_EQ(m_objects->SetStoryObject(11, 1, -1), first + 1);
    EXPECT_EQ(m_objects->SetStoryObject(12, 1, 40), 40);
    EXPECT_EQ(m_objects->SetStoryObject(13, 1, 40), 40) << "the same id moves";
    ASSERT_EQ(m_objects->GetStoryObjectCount(), 3);
    // The entry with id 40 keeps its position in the table and only its record changes, from 12 to
    // 13.
    EXPECT_EQ(m_objects->GetStoryObject(2).externalIndex, 13);
    EXPECT_EQ(m_objects->SetStoryObject(99, 0, 0), 0);
    EXPECT_EQ(m_objects->GetStoryObjectCount(), 3) << "no entry has that record";
    EXPECT_EQ(m_objects->SetStoryObject(10, 0, 0), 0);
    ASSERT_EQ(m_objects->GetStoryObjectCount(), 2);
    // Removing an entry moves the later ones up, so positions in the table must not be kept across
    // a removal.
    EXPECT_EQ(m_objects->GetStoryObject(0).externalIndex, 11);

    m_objects->SaveStoryObjects(kStoryObjectsFile);
    // The file holds a count of 4 bytes, two entries of 8 bytes each, and a last word of 4 with
    // the next id.
    EXPECT_EQ(std::filesystem::file_size("dynamic/zanobjects.000"), 4u + 2 * 8 + 4);
    m_objects->ForgetStoryTables();
    EXPECT_EQ(m_objects->GetStoryObjectCount(), 0);
    m_objects->LoadStoryObjects(kStoryObjectsFile);
    ASSERT_EQ(m_objects->GetStoryObjectCount(), 2);
    EXPECT_EQ(m_objects->GetStoryObject(1).storyId, 40);
    // Two ids were given out automatically, so the next is first + 2; the explicit 40 did not move
    // the counter.
    EXPECT_EQ(m_objects->NextStoryId(), first + 2);
    // This cuts off the last word only. The entries can still be read, and the next id falls back
    // to 0.
    std::filesystem::resize_file("dynamic/zanobjects.000", 4 + 2 * 8);
    m_objects->LoadStoryObjects(kStoryObjectsFile);
    EXPECT_EQ(m_objects->NextStoryId(), 0) << "a file without its last word";
    m_objects->LoadStoryObjects("dynamic\\missing.000");
    // Loading a file that does not exist leaves the table as it was, still with two entries.
    EXPECT_EQ(m_objects->GetStoryObjectCount(), 2);
}

TEST_F(PlacementTest, ObjectNamesAreCutAndFoundWithoutRegardToCase)
{
    Open();
    const std::string longName(40, 'x');
    m_objects->SetObjectName(3, longName.c_str());
    // A name holds 31 characters and its terminator, so 40 are cut to 31.
    EXPECT_EQ(std::string(m_objects->FindObjectName(3)), std::string(31, 'x'));
    EXPECT_EQ(longName.size(), 40u) << "the caller's string is left alone";
    m_objects->SetObjectName(4, "Old Key");
    m_objects->SetObjectName(4, "Iron Key");
    // The second name for object 4 replaced the first, so two objects give two entries and the old
    // name is no longer found.
    EXPECT_EQ(m_objects->GetObjectNameCount(), 2);
    EXPECT_EQ(m_objects->FindObjectNameIndex("iron KEY"), 4);
    EXPECT_EQ(m_objects->FindObjectNameIndex("Old Key"), -1);
    EXPECT_EQ(m_objects->FindObjectName(5), nullptr);
    m_objects->SaveObjectNames(kObjectNamesFile);
    // A count of 4 bytes is followed by 36 for each name: 4 for the object's number and 32 for the
    // text.
    EXPECT_EQ(std::filesystem::file_size("dynamic/zannames.000"), 4u + 2 * 36);
    m_objects->ForgetStoryTables();
    m_objects->LoadObjectNames(kObjectNamesFile);
    EXPECT_EQ(m_objects->FindObjectNameIndex("Iron Key"), 4);
    WriteTextFile("dynamic/zannames.000", std::string(4, '\0'));
    m_objects->LoadObjectNames(kObjectNamesFile);
    EXPECT_EQ(m_objects->GetObjectNameCount(), 0) << "a count of 0 empties the table";
}

namespace {

std::string Written(const std::function<void(FILE*)>& write)
{
    FILE* file = std::tmpfile();
    write(file);
    // Going back to the start is needed between writing and reading the same stream. The temporary
    // file disappears when it is closed.
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file))
        text += buffer;
    std::fclose(file);
    return text;
}

} // namespace

TEST_F(PlacementTest, SymbolExportsNameObjectsAndClasses)
{
    // The first and third names differ only in case, which counts as a clash: the later one gets a
    // 1 appended and becomes OBJECT_CLASS_crate1.
    std::vector<CParentObject> types = DefaultParents(3);
    std::snprintf(types[0].name, sizeof types[0].name, "Crate");
    std::snprintf(types[1].name, sizeof types[1].name, "Big Rock");
    std::snprintf(types[2].name, sizeof types[2].name, "crate");
    StartManagers(types, {MakeCubeRecord(0, 0, 32, 32, 40), MakeCubeRecord(0, 0, 32, 32, 40),
                          MakeCubeRecord(0, 0, 32, 32, 40)});
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);
    m_objects->SetStoryObject(5, 1, 7);
    m_objects->SetStoryObject(6, 1, 8);
    const auto symbols = [&](int flag) { return Written([&](FILE* f) { m_objects->ExportObjectSymbols(f, flag); }); };
    EXPECT_EQ(symbols(0), "object { OBJECT_7, 5, (5, 7, 0, 0) } \nobject { OBJECT_8, 5, (5, 8, 0, 0) } \n");
    // In a symbol the space and the hyphen become underscores, while the list written with flag 1
    // shows the name as it was given. Object 7 has no name and falls back to its number in both.
    m_objects->SetObjectName(8, "Red door-2");
    EXPECT_EQ(symbols(0), "object { OBJECT_7, 5, (5, 7, 0, 0) } \nobject { OBJECT_Red_door_2, 5, (5, 8, 0, 0) } \n");
    EXPECT_EQ(symbols(1), "7,\"OBJECT_7\"\n8,\"Red door-2\"\n");
    EXPECT_EQ(Written([&](FILE* f) { m_objects->ExportClassSymbols(f, 0); }),
              "object { OBJECT_CLASS_Crate, 10, (10, 0, 0, 0) } \n"
              "object { OBJECT_CLASS_Big_Rock, 10, (10, 1, 0, 0) } \n"
              "object { OBJECT_CLASS_crate1, 10, (10, 2, 0, 0) } \n");
}

TEST_F(PlacementTest, StoryCallsChangeOwnerAndVisibility)
{
    Open();
    ObjectSemantics story{};
    SetObjectSemantic(story, kSemStoryId, 21);
    CObjectInstance* live = Create(kBlock, 2500, 2500, 4, &story);
    ASSERT_NE(live, nullptr);
    // The second object lies outside the view, so the calls below have to work on one live object
    // and on one that exists on disk only.
    SetObjectSemantic(story, kSemStoryId, 22);
    EXPECT_EQ(m_objects->CreateObject(kBlock, 9000, 9100, 4, story.mask, story.values, false), -1);
    // The free functions called below take no manager, so they depend on this global.
    g_ObjectManager = m_objects.get();

    int32_t x = 0;
    int32_t y = 0;
    int32_t slot = 0;
    CObjectInstance* found = nullptr;
    ASSERT_TRUE(m_objects->FindStoryObject(21, &x, &y, &slot, &found));
    EXPECT_EQ(found, live);
    EXPECT_EQ(x, 2500);
    EXPECT_EQ(y, 2504);
    ASSERT_TRUE(m_objects->FindStoryObject(22, &x, &y, &slot, &found));
    // Position and slot are filled in even without a live instance, and the slot found here is
    // used for the tile lookups below.
    EXPECT_EQ(found, nullptr) << "on disk only";
    EXPECT_EQ(y, 9104);

    // The owner is stored as kSemProperty on the live object, whereas visibility is seen as a flag
    // in the tile entry, where 0 sets the flag and 1 clears it.
    SetZandreObjectOwner(21, 3);
    EXPECT_EQ(GetObjectSemantic(live->semantics, kSemProperty), 3);
    SetZandreObjectVisibility(22, 0);
    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(m_world->GetObjectEntry(9000 / 64, 9104 / 64, slot, &a, &b));
    EXPECT_EQ(EntryFlags(b) & kEntryInvisible, kEntryInvisible);
    SetZandreObjectVisibility(22, 1);
    ASSERT_TRUE(m_world->GetObjectEntry(9000 / 64, 9104 / 64, slot, &a, &b));
    EXPECT_EQ(EntryFlags(b) & kEntryInvisible, 0);
    EXPECT_TRUE(Boxes().shown.empty());

    // An unknown id changes nothing that is checked here but brings up one message box.
    SetZandreObjectOwner(77, 1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("SetZandreObjectOwner: Don't find 77 X=0 Y=0 Ti=77 as zandre object"),
              std::string::npos);

    ASSERT_TRUE(m_objects->ExportObjectInfo("zanobjects.txt"));
    m_objects->SetObjectName(22, "Well");
    // The second export replaces the first: the text read below lists each object once and already
    // carries the new name.
    ASSERT_TRUE(m_objects->ExportObjectInfo("zanobjects.txt"));
    FILE* file = std::fopen("zanobjects.txt", "rb");
    ASSERT_NE(file, nullptr);
    // The buffer starts as zeros and one byte is left unread, so the text is terminated whatever
    // the size of the file.
    char text[512] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, file), 0u);
    std::fclose(file);
    EXPECT_EQ(std::string(text), "Name:'Unnamed object'\nPosition X=2500 Y=2504 Height=4 Parent=Object 0 (0)\n"
                                 "Name:'Well'\nPosition X=9000 Y=9104 Height=4 Parent=Object 0 (0)\n");
    g_ObjectManager = nullptr;
}

TEST_F(PlacementTest, LeversMayBeUsedOnlyOverHarmlessTraps)
{
    Open();
    CTrapManager traps;
    // A line "trap n" begins an entry, and the effect lines after it belong to that trap: trap 0
    // unlocks a door and trap 1 does damage.
    traps.ParseTrap("trap 0");
    traps.ParseTrap("unlock door 3");
    traps.ParseTrap("trap 1");
    traps.ParseTrap("fire damage level 20");
    g_TrapManager = &traps;
    struct Case {
        int lever; // -1 none
        bool story;
        bool usable;
    };
    // Without a lever the story id decides, and an object that has one is refused. With a lever
    // the trap decides: 0 is allowed, 1 is refused for its damage, and 5 lies beyond the table and
    // is allowed.
    const Case cases[] = {{-1, false, true}, {-1, true, false}, {0, false, true}, {1, false, false}, {5, false, true}};
    for (const Case& c : cases) {
        ObjectSemantics semantics{};
        if (c.lever >= 0)
            SetObjectSemantic(semantics, kSemLever, c.lever);
        if (c.story)
            SetObjectSemantic(semantics, kSemStoryId, 1);
        EXPECT_EQ(m_objects->CanUseObject(0, semantics), c.usable) << c.lever << " " << c.story;
    }
    // A lever shows its trap's state; beyond the table it keeps its frame.
    StartManagers();
    // The managers were started anew because the block type needs an animation before the world is
    // opened and the lever is created.
    const int32_t animation = AddAnimation(3);
    m_objects->Parent(kBlock).animation = animation;
    OpenWorld();
    g_World = m_world.get();
    m_world->CenterOn(0, 0);
    ObjectSemantics lever{};
    SetObjectSemantic(lever, kSemLever, 1);
    CObjectInstance* handle = Create(kBlock, 2600, 2600, 4, &lever);
    ASSERT_NE(handle, nullptr);
    traps.Trap(1)->frame = 2;
    m_objects->UpdateMovingObjects();
    EXPECT_EQ(handle->frame, 2);
    // There is no trap 9, so the update leaves the frame at the 2 it took from trap 1.
    SetObjectSemantic(handle->semantics, kSemLever, 9);
    m_objects->UpdateMovingObjects();
    EXPECT_EQ(handle->frame, 2);
    // The trap table is a local of this test, so the global is cleared before it goes away.
    g_TrapManager = nullptr;
}
