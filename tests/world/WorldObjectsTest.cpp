/*
 * Tests how world objects are stored, found, shown and changed. An object is two packed words,
 * held in a slot of its tile or, when the tile has no deleted slot to reuse, in an overflow list
 * whose slots carry bit 31; its semantics sit in a separate external record. Most tests write a
 * world file, start the managers, store the records in the order the entries number them and then
 * open the world. CenterOn turns the entries around the view into live instances. Calls into the
 * game's other engines go through replaceable seams, recorded here as strings.
 */
#include "support/HookSupport.h"
#include "WorldTestSupport.h"

#include "core/Config.h"
#include "core/IndMemMan.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "world/ObjectInstance.h"
#include "world/WorldSeams.h"

#include <string>
#include <vector>

namespace {

using WorldObjectsTest = WorldTest;

// Installs seams for one test and restores the previous ones.
class SeamScope {
public:
    // ReplaceHooks returns the seams it displaced. Nested scopes therefore undo each other in
    // reverse order, back to the seams in force before the test.
    explicit SeamScope(const TWorldSeams& seams) : m_previous(ReplaceHooks(g_WorldSeams, seams)) {}
    ~SeamScope() { ReplaceHooks(g_WorldSeams, m_previous); }

private:
    TWorldSeams m_previous;
};

// The calls the seams received, together with what they shall do to the object: moveBy is added to
// its x, while newParent and valueSet leave it alone at -1, so that 0 stays usable as a type or
// value.
struct SeamLog {
    std::vector<std::string> calls;
    int32_t moveBy = 0;
    int32_t newParent = -1;
    int32_t valueSet = -1;
};
// Global, so that seam lambdas without captures can reach it.
SeamLog g_seamLog;

// Alters just the live instance. Writing the change back to the tile entry, the record and the
// cells is the world's work, and that is what the tests check afterwards.
CObjectInstance* MoveOrChange(CObjectInstance* instance)
{
    instance->x += g_seamLog.moveBy;
    if (g_seamLog.newParent >= 0)
        instance->parent = g_seamLog.newParent;
    if (g_seamLog.valueSet >= 0)
        SetObjectSemantic(instance->semantics, kSemValue, g_seamLog.valueSet);
    return instance;
}

TWorldSeams RecordingWorldSeams()
{
    // Starts a fresh log, so moveBy, newParent and valueSet have to be set after this call or they
    // are lost.
    g_seamLog = SeamLog{};
    TWorldSeams seams;
    seams.useAndTransform = [](int32_t x, int32_t y, CObjectInstance* instance, int32_t actor, int32_t place,
                               void*) {
        g_seamLog.calls.push_back("use " + std::to_string(x) + "," + std::to_string(y) + " by " +
                                  std::to_string(actor) + " place " + std::to_string(place));
        return MoveOrChange(instance);
    };
    seams.breakObject = [](CObjectInstance* instance) {
        g_seamLog.calls.push_back("break");
        return MoveOrChange(instance);
    };
    seams.cancelTargeting = [] { g_seamLog.calls.push_back("cancel targeting"); };
    seams.setStoryObject = [](int32_t index, int32_t add, int32_t id) {
        g_seamLog.calls.push_back("story " + std::to_string(index) + " " + std::to_string(add) + " " +
                                  std::to_string(id));
    };
    seams.refreshInstances = [] { g_seamLog.calls.push_back("refresh"); };
    return seams;
}

// The live instance at world (x, y), or null.
CObjectInstance* LiveAt(CObjectManager& objects, const CWorld& world, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < objects.InstanceCount(); ++i) {
        CObjectInstance* instance = objects.Instance(i);
        // Instances hold positions relative to the view's origin, so the origin is added before
        // comparing with world coordinates.
        if (world.ViewOriginX() + instance->x == x && world.ViewOriginY() + instance->y == y)
            return instance;
    }
    return nullptr;
}

} // namespace

// Word a holds x in bits 0 to 5, y in bits 6 to 11 and the external index above them; word b holds
// the height in bits 0 to 9, the type in bits 10 to 23 and the flags from bit 24. Positions are
// reduced to the place in the tile, also below zero: 70 becomes 6, -10 becomes 54 and -65 becomes
// 63. Heights are held to 0..1023, so 1500 is stored as 1023 and -5 as 0.
TEST(TileEntryTest, InstancesAreEncodedWithoutSpillingIntoNeighbouringFields)
{
    struct Case {
        int32_t originX, originY, x, y, height, parent, external;
        int32_t mask;
        bool deleted;
        uint32_t a, b;
    };
    // Six of these seven semantics have a bit in the flag byte: 0x01 + 0x04 + 0x08 + 0x10 + 0x40 +
    // 0x80 = 0xDD. The light semantic has none and must leave no trace in the entry. The deleted
    // mark is 0x20, so a deleted movable object has 0x28.
    const int32_t allFlags = 1 << kSemWalkThrough | 1 << kSemInside | 1 << kSemMove | 1 << kSemPlayerBlock |
                             1 << kSemBroken | 1 << kSemInvisible | 1 << kSemLight;
    const Case cases[] = {
        {0, 0, 70, 130, 5, 3, 9, 0, false, 6 | 2 << 6 | 9 << 12, 5 | 3 << 10},
        {64, 64, -10, -10, 0, 1, 0, 0, false, 54 | 54 << 6, 1 << 10},
        {0, 0, 10, 20, 1500, 2, 1, 0, false, 10 | 20 << 6 | 1 << 12, 1023 | 2 << 10},
        {0, 0, 10, 20, -5, 2, 1, 0, false, 10 | 20 << 6 | 1 << 12, 2 << 10},
        {0, 0, -1, -65, 0, 16383, 0xFFFFF, 0, false, 63 | 63 << 6 | 0xFFFFFu << 12, 16383u << 10},
        {0, 0, 0, 0, 0, 0, 0, allFlags, false, 0, 0xDDu << 24},
        {0, 0, 0, 0, 0, 0, 0, 1 << kSemMove, true, 0, 0x28u << 24},
    };
    for (const Case& c : cases) {
        CObjectInstance instance;
        instance.x = c.x;
        instance.y = c.y;
        instance.height = int16_t(c.height);
        instance.parent = c.parent;
        instance.externalIndex = c.external;
        instance.semantics.mask = c.mask;
        // Filled with ones, so that a bit the encoder fails to overwrite shows up in the
        // comparison.
        uint32_t a = 0xFFFFFFFF;
        uint32_t b = 0xFFFFFFFF;
        EXPECT_EQ(EncodeTileObject(c.originX, c.originY, &instance, &a, &b, c.deleted), c.a) << c.x << "," << c.y;
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b) << c.height << " " << c.mask;
    }
    CObjectInstance tooLarge;
    // The type field has 14 bits, so 16383 is the largest type that fits. A larger one is fatal,
    // because its top bit would land in the flags.
    tooLarge.parent = 16384;
    uint32_t a = 0;
    uint32_t b = 0;
    EXPECT_EQ(CatchFatal([&] { EncodeTileObject(0, 0, &tooLarge, &a, &b, false); }).text,
              "Object type 16384 does not fit a tile entry");
}

TEST(TileEntryTest, TheFlagByteSetsAndClearsItsSixSemantics)
{
    struct Case {
        uint8_t flags;
        int semantic;
    };
    const Case cases[] = {{0x01, kSemWalkThrough}, {0x04, kSemInside}, {0x08, kSemMove},
                          {0x10, kSemPlayerBlock}, {0x40, kSemBroken}, {0x80, kSemInvisible}};
    for (const Case& c : cases) {
        // The door semantic has no bit in the flag byte. It stands for the semantics that must
        // survive when the flags are applied.
        int32_t mask = 1 << kSemDoor;
        TileFlagsToSemanticMask(c.flags, mask);
        EXPECT_EQ(mask, 1 << kSemDoor | 1 << c.semantic) << int(c.flags);
        EXPECT_EQ(SemanticMaskToTileFlags(mask), c.flags);
        CObjectInstance instance;
        instance.semantics.mask = -1;
        // Passes the flags of the other five semantics to an instance that has them all, so just
        // the tested one must go. For 0x01 the byte is 0xDC: its complement 0xFE without the
        // deleted bit 0x20 and without 0x02.
        ApplyTileObjectFlags(uint8_t(~c.flags & ~kEntryDeleted & ~0x02), &instance);
        EXPECT_FALSE(HasSemantic(instance.semantics, c.semantic)) << int(c.flags);
        EXPECT_TRUE(HasSemantic(instance.semantics, kSemDoor));
    }
}

// The half flags split a tile along its diagonal by the sum of the offsets within it: 10 + 54 = 64
// still belongs to the first half, 11 + 54 = 65 to the second. Without kTileInside a half flag
// covers nothing. At y 32768, which is row 512, a point is covered even with no flags set.
TEST(TileEntryTest, PointsAreCoveredByHalfTiles)
{
    struct Case {
        uint8_t flags;
        int32_t x, y;
        bool covered;
    };
    const Case cases[] = {
        {0, 10, 32768, true},
        {0, 10, 10, false},
        {kTileInside, 10, 10, true},
        {kTileInside | kTileHalfCoveredFirst, 64 * 3 + 10, 64 * 5 + 54, true},
        {kTileInside | kTileHalfCoveredFirst, 64 * 3 + 11, 64 * 5 + 54, false},
        {kTileInside | kTileHalfCoveredSecond, 64 * 3 + 10, 64 * 5 + 54, false},
        {kTileInside | kTileHalfCoveredSecond, 64 * 3 + 11, 64 * 5 + 54, true},
        {kTileHalfCoveredFirst, 10, 54, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointCoveredByFlags(c.flags, c.x, c.y), c.covered) << int(c.flags) << " " << c.x << "," << c.y;
}

// Follows the choice of a slot through adding and removing. The world starts without external
// records, so the adds number them from 0: the lamp gets 0, the block 1, the first overflow object
// 2 and the door on the empty tile 3.
TEST_F(WorldObjectsTest, AddingReusesDeletedSlotsAndOverflowsWithoutThem)
{
    TileMap tiles;
    tiles[{30, 30}] = Tile({Entry(1, 1, 0, 0, kBlock), Entry(2, 2, 0, 0, kBlock, kEntryDeleted),
                            Entry(3, 3, 0, 0, kBlock, kEntryDeleted)});
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    // Taken before the adds. Neither the reused slots nor the overflow triples may make the world
    // file grow, as tiles lie in it one behind another.
    const int64_t size = std::filesystem::file_size("dynamic/world.000");

    // The lowest deleted slot first; the tile keeps its count.
    EXPECT_EQ(AddObject(kLamp, 30 * 64 + 5, 30 * 64 + 6, 12), 1);
    EXPECT_EQ(AddObject(kBlock, 30 * 64 + 7, 30 * 64 + 8), 2);
    TileRecord tile;
    world.ReadTile(30, 30, &tile);
    EXPECT_EQ(tile.count, 3);
    EXPECT_EQ(tile.entries[1].a, uint32_t(5 | 6 << 6 | 0 << 12));
    EXPECT_EQ(tile.entries[1].b, uint32_t(12 | kLamp << 10));
    EXPECT_EQ(EntryExternal(tile.entries[2].a), 1);

    // No deleted slot left, and an empty tile has none: overflow triples,
    // whose slots carry bit 31.
    const int32_t third = AddObject(kBlock, 30 * 64 + 9, 30 * 64 + 9);
    EXPECT_EQ(uint32_t(third), 0x80000000u);
    const int32_t elsewhere = AddObject(kDoor, 31 * 64, 30 * 64);
    EXPECT_EQ(uint32_t(elsewhere), 0x80000001u);
    ASSERT_EQ(world.GetOverflowCount(), 2);
    // A triple names its tile as row * 512 + column, here row 30 and column 31.
    EXPECT_EQ(world.GetOverflowList()[1].tile, 30 * 512 + 31);
    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(world.GetObjectEntry(30, 30, third, &a, &b));
    EXPECT_EQ(EntryExternal(a), 2);
    EXPECT_EQ(EntryX(a), 9);
    EXPECT_EQ(int64_t(std::filesystem::file_size("dynamic/world.000")), size);

    // Removing the overflow object frees its triple, which the next add to
    // any full tile takes.
    CObjectInstance* removed = world.MakeObjectInstance(30 * 64 + 9, 30 * 64 + 9, third, a, b);
    // UpdateObject takes the instance's x and y as an offset from the point it is given. Zeroing
    // them makes the removal refer to exactly that point.
    removed->x = removed->y = 0;
    world.UpdateObject(kUpdateRemove, 30 * 64 + 9, 30 * 64 + 9, removed, true);
    m_objects->DeleteInstance(removed);
    EXPECT_EQ(world.GetOverflowList()[0].tile, -1);
    EXPECT_FALSE(world.GetObjectEntry(30, 30, third, &a, &b));
    EXPECT_EQ(AddObject(kLamp, 100 * 64, 100 * 64), third);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 100 * 512 + 100);
    EXPECT_EQ(EntryExternal(world.GetOverflowList()[0].a), 2) << "the freed record too";

    // Removing a tile object marks its slot deleted and keeps its other bits.
    ASSERT_TRUE(world.GetObjectEntry(30, 30, 1, &a, &b));
    CObjectInstance* lamp = world.MakeObjectInstance(30 * 64 + 5, 30 * 64 + 6, 1, a, b);
    lamp->x = lamp->y = 0;
    world.UpdateObject(kUpdateRemove, 30 * 64 + 5, 30 * 64 + 6, lamp, false);
    m_objects->DeleteInstance(lamp);
    world.ReadTile(30, 30, &tile);
    // The height 12 and the type stay readable beneath the deleted mark. The slot is free for the
    // next add, which is the step placed below.
    EXPECT_EQ(tile.entries[1].b, uint32_t(12 | kLamp << 10 | kEntryDeleted << 24));
    EXPECT_EQ(EntryExternal(tile.entries[1].a), 0);
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_TRUE(IsFreeRecord(record));
    EXPECT_EQ(AddObject(kStep, 30 * 64 + 1, 30 * 64 + 2), 1);

    // A slot that is not there, or a free triple, has no entry.
    EXPECT_FALSE(world.GetObjectEntry(30, 30, 3, &a, &b));
    // Bit 31 selects the overflow list and the rest is the index in it; index 5 lies beyond the
    // two triples. A failed lookup also sets the word to zero.
    EXPECT_FALSE(world.GetObjectEntry(30, 30, int32_t(0x80000005u), &a, &b));
    EXPECT_EQ(a, 0u);
}

// The last argument of AddObject and UpdateObject asks for stamping the cells. Two blocks on the
// same cell, one added with it and one without, therefore leave a stamp count of 1.
TEST_F(WorldObjectsTest, RewritingMovesOverflowObjectsAndStampsOnlyWhenAsked)
{
    CWorld& world = OpenWorld();
    const int32_t x = 50 * 64 + 10;
    const int32_t y = 50 * 64 + 10;
    const int32_t cell = CellIndexAt(x, y);
    const int32_t slot = AddObject(kBlock, x, y, 0, true);
    EXPECT_EQ(StampCount(m_cells->Cell(cell).flags), 1);
    AddObject(kBlock, x, y, 0, false);
    EXPECT_EQ(StampCount(m_cells->Cell(cell).flags), 1);

    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(world.GetObjectEntry(50, 50, slot, &a, &b));
    CObjectInstance* block = world.MakeObjectInstance(x, y, slot, a, b);
    // The offset carries the object into another tile: 50 * 64 + 10 + 193 = 3403, and 3403 / 64
    // gives column 53. The overflow triple just changes its tile number, so the object keeps its
    // slot.
    block->x = 64 * 3 + 1;
    block->y = 0;
    block->height = 9;
    world.UpdateObject(kUpdateRewrite, x, y, block, true);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 50 * 512 + 53);
    EXPECT_EQ(EntryHeight(world.GetOverflowList()[0].b), 9);
    EXPECT_EQ(StampCount(m_cells->Cell(cell).flags), 1) << "a rewrite never touches the cells";
    m_objects->DeleteInstance(block);

    // An object outside the world is refused.
    CObjectInstance* outside = m_objects->NewInstance(kBlock);
    // The refusal comes before a record is allocated, so the external index is still -1 and
    // nothing has to be given back.
    outside->x = -5;
    world.UpdateObject(kUpdateAdd, 0, 0, outside, true);
    EXPECT_EQ(outside->externalIndex, -1);
    EXPECT_NE(BoxTexts().back().find("Object outside the world at -5,0"), std::string::npos);
    m_objects->DeleteInstance(outside);
}

// The raw calls take the two packed words in place of an instance. An add keeps the position and
// word b but swaps the record number for a new one, so that two objects never share a record; a
// rewrite stores both words exactly as they are given.
TEST_F(WorldObjectsTest, RawEntriesAreAddedRemovedAndRewritten)
{
    TileMap tiles;
    tiles[{60, 60}] = Tile({Entry(1, 1, 0, 0, kBlock, kEntryDeleted)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    // The first record allocated is number 0, which is why the add below must come out with record
    // 1.
    const int32_t record = m_objects->AllocExternalInfo();
    m_objects->StoreExternalInfo(record, m_objects->Parent(kBlock).defaults, 0, 0, 0, kBlock);
    CWorld& world = OpenWorld();
    const int32_t x = 60 * 64 + 3;
    const int32_t y = 60 * 64 + 4;
    const TileObjectEntry raw = Entry(3, 4, record, 7, kBlock);

    world.UpdateObjectRaw(kUpdateAdd, x, y, raw.a, raw.b, 0, true);
    TileRecord tile;
    world.ReadTile(60, 60, &tile);
    EXPECT_EQ(tile.entries[0].a & 0xFFF, raw.a & 0xFFF) << "the low 12 bits are kept";
    EXPECT_EQ(EntryExternal(tile.entries[0].a), 1) << "a new record";
    EXPECT_EQ(tile.entries[0].b, raw.b);
    EXPECT_EQ(StampCount(m_cells->Cell(CellIndexAt(x, y)).flags), 1) << "stamped with the record's semantics";
    world.UpdateObjectRaw(kUpdateAdd, x, y, raw.a, raw.b, 0, false);
    ASSERT_EQ(world.GetOverflowCount(), 1);

    // For an overflow slot the point decides the tile: one tile to the right turns column 60 into
    // 61. The two words are arbitrary patterns that must arrive unchanged.
    world.UpdateObjectRaw(kUpdateRewrite, x + 64, y, 0x111, 0x222, int32_t(0x80000000u), false);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 60 * 512 + 61);
    EXPECT_EQ(world.GetOverflowList()[0].a, 0x111u);
    // The caller writes the new record.
    m_objects->StoreExternalInfo(1, m_objects->Parent(kBlock).defaults, x, y, 7, kBlock);
    // Takes back the stamp the first add placed, bringing the count from 1 to 0, and puts record 1
    // at the end of the free list.
    world.UpdateObjectRaw(kUpdateRemove, x, y, tile.entries[0].a, raw.b, 0, true);
    world.ReadTile(60, 60, &tile);
    EXPECT_TRUE(EntryDeleted(tile.entries[0].b));
    EXPECT_EQ(StampCount(m_cells->Cell(CellIndexAt(x, y)).flags), 0);
    EXPECT_EQ(m_objects->FreeList().back(), 1);
}

// Both searches look through the tile's own slots and then find the overflow object too.
// FindSlotOfExternal takes world units, while FindSlotOfParent takes the tile's column and row.
// The deleted block shares record 4 with the lamp in slot 1, so a search that did not look at the
// deleted mark would answer 0.
TEST_F(WorldObjectsTest, SlotsAreFoundByExternalIndexAndByType)
{
    TileMap tiles;
    tiles[{5, 6}] =
        Tile({Entry(1, 1, 4, 0, kBlock, kEntryDeleted), Entry(1, 1, 4, 0, kLamp), Entry(2, 2, 5, 0, kDoor)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    for (int32_t i = 0; i < 6; ++i)
        m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kDoor).defaults, 0, 0, 0, 0);
    CWorld& world = OpenWorld();
    // The search compares just the number in the entry, so index 9 works here although only
    // records 0 to 5 were allocated.
    world.AddOverflowEntry(5 * 64, 6 * 64, Entry(0, 0, 9, 0, kStep).a, Entry(0, 0, 9, 0, kStep).b);
    const int32_t x = 5 * 64 + 20;
    const int32_t y = 6 * 64 + 20;
    EXPECT_EQ(world.FindSlotOfExternal(x, y, 4), 1) << "deleted slots are skipped";
    EXPECT_EQ(world.FindSlotOfExternal(x, y, 5), 2);
    EXPECT_EQ(world.FindSlotOfExternal(x, y, 9), int32_t(0x80000000u));
    EXPECT_EQ(world.FindSlotOfExternal(x, y, 6), -1);
    EXPECT_EQ(world.FindSlotOfParent(5, 6, kDoor), 2);
    EXPECT_EQ(world.FindSlotOfParent(5, 6, kStep), int32_t(0x80000000u));
    EXPECT_EQ(world.FindSlotOfParent(5, 6, kBlock), -1);
    EXPECT_EQ(world.GetEntryMask(x, y, 2), m_objects->Parent(kDoor).defaults.mask);
    // A slot that is not there yields an empty mask, not an error.
    EXPECT_EQ(world.GetEntryMask(x, y, 3), 0);
}

// Six objects become live: the blocks of (1, 1) and (79, 79), the lamp and door of (3, 2), the
// step of (6, 6) and the overflow lamp at (80, 80). Left out are the deleted lamp, the tile object
// in column 80 and the overflow lamp in column 81.
TEST_F(WorldObjectsTest, CenteringPopulatesTheWindowAndMovingReadsOnlyNewRows)
{
    std::vector<CParentObject> types = DefaultTypes();
    types[kLamp].animation = 1;
    TileMap tiles;
    tiles[{1, 1}] = Tile({Entry(10, 20, 0, 5, kBlock), Entry(3, 3, 1, 0, kLamp, kEntryDeleted)}, 2);
    tiles[{3, 2}] = Tile({Entry(0, 0, 1, 0, kLamp), Entry(4, 4, 2, 0, kDoor)}, -1);
    tiles[{79, 79}] = Tile({Entry(0, 0, 3, 0, kBlock)}, 3);
    tiles[{80, 10}] = Tile({Entry(0, 0, 4, 0, kBlock)});
    tiles[{6, 6}] = Tile({Entry(0, 0, 5, 0, kStep)});
    tiles[{6, 6}].flags = kTileReadExternal | kTileFloorZero;
    tiles[{6, 6}].floor = 3;
    tiles[{6, 6}].cover = 1;
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers(types);
    ObjectSemantics marked = m_objects->Parent(kBlock).defaults;
    // The value 55 is a marker that the types' defaults lack. An instance that carries it must
    // have been filled from its external record, one without it from its type.
    SetObjectSemantic(marked, kSemValue, 55);
    for (int32_t i = 0; i < 5; ++i)
        m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), marked, 0, 0, 0, 0);
    ObjectSemantics markedStep = m_objects->Parent(kStep).defaults;
    SetObjectSemantic(markedStep, kSemValue, 55);
    // Record 5 belongs to the step. It starts from the step's own defaults, so the walk-through
    // flag checked on its cube below is not lost when the record replaces them.
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), markedStep, 0, 0, 0, 0);
    CWorld& world = OpenWorld();
    // Overflow objects one column and one row beyond the window count too.
    world.AddOverflowEntry(80 * 64, 80 * 64, Entry(1, 1, 0, 0, kLamp).a, Entry(1, 1, 0, 0, kLamp).b);
    world.AddOverflowEntry(81 * 64, 5 * 64, Entry(1, 1, 0, 0, kLamp).a, Entry(1, 1, 0, 0, kLamp).b);
    SeamScope seams(RecordingWorldSeams());

    // The view starts on a whole tile, 100 / 64 = 1, so its origin is 64. The window would begin
    // 16 tiles before it, at -15, and is held at 0.
    world.CenterOn(100, 100);
    EXPECT_EQ(world.ViewOriginX(), 64);
    EXPECT_EQ(world.ViewOriginY(), 64);
    EXPECT_EQ(world.WindowX(), 0);
    EXPECT_EQ(world.WindowY(), 0);
    EXPECT_EQ(world.ViewTileX(), 1);
    EXPECT_EQ(world.ViewTileY(), 1);
    EXPECT_EQ(world.WindowWidth(), 80);
    EXPECT_EQ(world.WindowHeight(), 80);
    EXPECT_EQ(g_seamLog.calls, std::vector<std::string>{"refresh"});
    ASSERT_EQ(m_objects->InstanceCount(), 6);

    const CObjectInstance* block = LiveAt(*m_objects, world, 64 + 10, 64 + 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->x, 10);
    EXPECT_EQ(block->y, 20);
    EXPECT_EQ(block->height, 5);
    EXPECT_EQ(block->targetHeight, 5);
    EXPECT_EQ(block->tileSlot, 0);
    EXPECT_EQ(block->externalIndex, 0);
    EXPECT_FALSE(HasSemantic(block->semantics, kSemValue)) << "an ordinary object keeps its type's defaults";
    ASSERT_NE(block->imageBlock, -1);
    // imageBlock is a slot of the image cache, not a picture number; the entry's key gives the
    // picture, here equal to the type.
    EXPECT_EQ(m_images->GetCache(kObjectImageList)->Entry(block->imageBlock)->key, kBlock);
    const TLiveCube& cube = m_cubes->Cube(block->cube);
    EXPECT_EQ(cube.x, 10 + 16);
    EXPECT_EQ(cube.y, 20 - 16);
    EXPECT_EQ(cube.z, 5);
    EXPECT_EQ(cube.base, 5);
    EXPECT_TRUE(cube.flags & kCubeLookThrough);
    EXPECT_FALSE(cube.flags & kCubeWalkThrough);

    const CObjectInstance* lamp = LiveAt(*m_objects, world, 3 * 64, 2 * 64);
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(lamp->animation, -1);
    EXPECT_EQ(m_animations->GetCache(kObjectAnimationList)->Entry(lamp->animation)->key, 1);
    const CObjectInstance* door = LiveAt(*m_objects, world, 3 * 64 + 4, 2 * 64 + 4);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(HasSemantic(door->semantics, kSemValue)) << "a door's record is read";
    const CObjectInstance* step = LiveAt(*m_objects, world, 6 * 64, 6 * 64);
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(HasSemantic(step->semantics, kSemValue)) << "the tile asks for its records";
    EXPECT_TRUE(m_cubes->Cube(step->cube).flags & kCubeWalkThrough);
    EXPECT_NE(LiveAt(*m_objects, world, 80 * 64 + 1, 80 * 64 + 1), nullptr);
    EXPECT_EQ(LiveAt(*m_objects, world, 80 * 64, 10 * 64), nullptr) << "a tile beyond the window";
    EXPECT_EQ(LiveAt(*m_objects, world, 81 * 64 + 1, 5 * 64 + 1), nullptr);
    EXPECT_GT(m_grid.ListLength(), 0);

    // Floors and covers hold image-cache slots: image 0 for none and for
    // flag 0x01.
    TIndMemMan& tileCache = *m_images->GetCache(kTileImageList);
    struct TileCase {
        int32_t column, row;
        int32_t floor, cover;
    };
    const TileCase tileCases[] = {{1, 1, 2, -1}, {3, 2, 0, -1}, {6, 6, 0, 1}, {79, 79, 3, -1}};
    for (const TileCase& c : tileCases) {
        // Window tiles are stored row by row, 80 to a row. As this window starts at tile (0, 0),
        // the world's column and row can be used directly.
        const TileRecord& shown = world.WindowTile(c.row * 80 + c.column);
        EXPECT_EQ(tileCache.Entry(shown.floor)->key, c.floor) << c.column;
        if (c.cover == -1)
            EXPECT_EQ(shown.cover, -1);
        else
            EXPECT_EQ(tileCache.Entry(shown.cover)->key, c.cover);
    }
    const int32_t floorSlot = world.WindowTile(0).floor;
    // The window has 6400 tiles and each holds one reference to its floor picture. All but (1, 1)
    // with picture 2 and (79, 79) with picture 3 show picture 0, which leaves 6398.
    EXPECT_EQ(tileCache.Entry(floorSlot)->references, 80 * 80 - 2);

    // Moving the view down by 149 tiles reads only the rows the cache lacks.
    const int64_t read = world.CacheRowsRead();
    EXPECT_EQ(read, 192);
    // The window now spans rows 134 to 213 and the cache rows 38 to 229. Rows 38 to 191 were
    // already held, so just 192 to 229 are read, 38 rows.
    world.CenterOn(100, 150 * 64);
    EXPECT_EQ(world.FirstCachedRow(), 38);
    EXPECT_EQ(world.CacheRowsRead(), read + 38);
    EXPECT_EQ(m_objects->InstanceCount(), 0);
    EXPECT_EQ(tileCache.Entry(floorSlot)->references, 80 * 80) << "the old window's images were released";
    // One tile further the window ends at row 214, still inside the cached rows, so nothing is
    // read.
    world.CenterOn(100, 151 * 64);
    EXPECT_EQ(world.CacheRowsRead(), read + 38);
    // Gives back the references of the last window. Without this the pictures would stay held
    // although nothing shows them.
    world.ReleaseWindow();
    EXPECT_EQ(tileCache.Entry(floorSlot)->references, 0);
    EXPECT_FALSE(m_grid.HasList());
}

// The world is 512 tiles wide and 1024 high, and a point beyond it is pulled back to the nearest
// edge tile. The window begins 16 tiles before the view, so view tile 20 gives 4. At the far
// corner it is cut short: columns 495 to 511 are 17.
TEST_F(WorldObjectsTest, TheViewStaysInsideTheWorldAndItsWindow)
{
    CWorld& world = OpenWorld();
    struct Case {
        int32_t x, y;
        int32_t originX, originY, windowX, windowY, windowWidth, windowHeight;
    };
    const Case cases[] = {
        {-500, -10, 0, 0, 0, 0, 80, 80},
        {20 * 64, 20 * 64, 20 * 64, 20 * 64, 4, 4, 80, 80},
        {32767, 65535, 511 * 64, 1023 * 64, 495, 1007, 17, 17},
        {40000, 70000, 511 * 64, 1023 * 64, 495, 1007, 17, 17},
    };
    for (const Case& c : cases) {
        world.CenterOn(c.x, c.y);
        EXPECT_EQ(world.ViewOriginX(), c.originX) << c.x;
        EXPECT_EQ(world.ViewOriginY(), c.originY) << c.x;
        EXPECT_EQ(world.WindowX(), c.windowX);
        EXPECT_EQ(world.WindowY(), c.windowY);
        EXPECT_EQ(world.WindowWidth(), c.windowWidth);
        EXPECT_EQ(world.WindowHeight(), c.windowHeight);
    }
    // At the bottom right the window holds only the last tile of the view.
    EXPECT_NE(world.TileAt(511 * 64, 1023 * 64), nullptr);
    EXPECT_EQ(world.TileAt(511 * 64 + 64, 1023 * 64), nullptr);
    EXPECT_EQ(world.TileAt(511 * 64, 1023 * 64 + 64), nullptr);
    // The offset from the view's origin is -1, and integer division rounds -1 / 64 towards zero.
    // The point one unit to the left therefore still falls in the view's first tile.
    EXPECT_EQ(world.TileAt(511 * 64 - 1, 1023 * 64), world.TileAt(511 * 64, 1023 * 64)) << "truncating";
}

// Where a point lies in the view, its tile comes from the window; elsewhere the covered state is
// read from the file and the picture is -1. A covered point shows the cover, an uncovered one the
// floor: at 10 + 54 = 64 the cover 3, one unit further right the floor 2.
TEST_F(WorldObjectsTest, TilesUnderAPointComeFromTheViewOrTheFile)
{
    TileMap tiles;
    TileRecord inside = Tile({}, 2);
    inside.cover = 3;
    inside.flags = kTileInside | kTileHalfCoveredFirst;
    tiles[{10, 10}] = inside;
    tiles[{12, 10}] = Tile({}, 1);
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    EXPECT_EQ(world.TileAt(640, 640), nullptr) << "no window yet";
    world.CenterOn(8 * 64, 8 * 64);
    struct Case {
        int32_t x, y;
        bool tileCovered, pointCovered;
        int32_t picture;
    };
    // Column 72 is 64 tiles right of view tile 8 and already has no picture. At y 33000, row 515,
    // a point counts as covered although its tile sets no flags.
    const Case cases[] = {
        {640 + 10, 640 + 54, true, true, 3},
        {640 + 11, 640 + 54, true, false, 2},
        {12 * 64, 640, false, false, 1},
        {8 * 64 - 1, 640, false, false, 0},
        {72 * 64, 640, false, false, -1},
        {640, 33000, true, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.IsTileCovered(c.x, c.y), c.tileCovered) << c.x << "," << c.y;
        EXPECT_EQ(world.IsPointCovered(c.x, c.y), c.pointCovered) << c.x << "," << c.y;
        EXPECT_EQ(world.WindowTileIndexAt(c.x, c.y), c.picture) << c.x << "," << c.y;
    }
    EXPECT_EQ(world.TileAt(640, 640)->flags, kTileInside | kTileHalfCoveredFirst);
}

TEST_F(WorldObjectsTest, DoorsAndObjectsAreFoundOverTheCellOfAPoint)
{
    // A door of tile (40, 40) and, three tiles up and left, a lamp whose box
    // reaches far; a locked door; an overflow lamp.
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes[kLamp] = MakeCubeRecord(0, 0, 300, 32, 60);
    TileMap tiles;
    tiles[{40, 40}] = Tile({Entry(10, 10, 0, 0, kDoor), Entry(40, 40, 1, 0, kDoor)});
    tiles[{37, 40}] = Tile({Entry(0, 0, 2, 0, kLamp)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers(DefaultTypes(), boxes);
    ObjectSemantics locked = m_objects->Parent(kDoor).defaults;
    // A lock value of 0 still locks the door: what counts is that the semantic is present, not its
    // value.
    SetObjectSemantic(locked, kSemLocked, 0);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kDoor).defaults, 0, 0, 0, 0);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), locked, 0, 0, 0, 0);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kLamp).defaults, 0, 0, 0, 0);
    // The overflow lamp's record is number 3, after the two doors and the tile's lamp. The entry
    // below has to carry this number, as the search reads the object's semantics through it.
    const int32_t overflowLamp = m_objects->AllocExternalInfo();
    m_objects->StoreExternalInfo(overflowLamp, m_objects->Parent(kLamp).defaults, 0, 0, 0, 0);
    CWorld& world = OpenWorld();
    world.AddOverflowEntry(50 * 64, 50 * 64, Entry(0, 0, overflowLamp, 0, kLamp).a, Entry(0, 0, 0, 0, kLamp).b);

    int32_t x = 0;
    int32_t y = 0;
    int32_t slot = -1;
    // The open door's footprint: u from (2570 + 2570) / 32 to +2, v 80.
    ASSERT_TRUE(world.FindObjectAt(40 * 64 + 12, 40 * 64 + 10, &x, &y, &slot));
    EXPECT_EQ(x, 40 * 64 + 10);
    EXPECT_EQ(y, 40 * 64 + 10);
    EXPECT_EQ(slot, 0);
    // The footprint seen from a tile to the right and below still finds it.
    ASSERT_TRUE(world.FindObjectAt(40 * 64 + 70, 40 * 64 + 10, &x, &y, &slot));
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(world.FindObjectAt(40 * 64 + 40, 40 * 64 + 40, &x, &y, &slot)) << "the locked door";
    EXPECT_FALSE(world.FindObjectAt(40 * 64 + 10, 40 * 64 + 60, &x, &y, &slot));

    const int32_t light = 1 << kSemLight;
    // The last argument is a mask of the semantics wanted. The door on the same tile gives no
    // light, so the answer is the lamp in column 37, whose box reaches this cell from three
    // columns away.
    ASSERT_TRUE(world.FindObjectNearCell(40 * 64 + 50, 40 * 64, &x, &y, &slot, light));
    EXPECT_EQ(x, 37 * 64);
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(world.FindObjectNearCell(40 * 64 + 50, 40 * 64, &x, &y, &slot, 1 << kSemLever));
    ASSERT_TRUE(world.FindObjectNearCell(50 * 64 + 40, 50 * 64, &x, &y, &slot, light));
    EXPECT_EQ(x, 50 * 64) << "an overflow object answers its tile's origin";
    EXPECT_EQ(y, 50 * 64);
    EXPECT_EQ(uint32_t(slot), 0x80000000u);
    // A point outside the world finds nothing and reads no tile.
    EXPECT_FALSE(world.FindObjectAt(-1, 10, &x, &y, &slot));
}

// Follows UseObject through its four outcomes: a move, a change in place, an object outside the
// window and an empty slot. The records are stored in entry order, with the story block as 0, the
// lamp as 1 and the far block as 2.
TEST_F(WorldObjectsTest, AUsedObjectIsWrittenBackInPlaceOrMoved)
{
    TileMap tiles;
    tiles[{10, 10}] = Tile({Entry(5, 5, 0, 0, kBlock), Entry(20, 20, 1, 0, kLamp)});
    tiles[{200, 200}] = Tile({Entry(5, 5, 2, 0, kBlock)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    ObjectSemantics story = m_objects->Parent(kBlock).defaults;
    SetObjectSemantic(story, kSemStoryId, 42);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), story, 10 * 64 + 5, 10 * 64 + 5, 0, kBlock);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kLamp).defaults, 0, 0, 0, kLamp);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kBlock).defaults, 0, 0, 0, kBlock);
    CWorld& world = OpenWorld();
    world.CenterOn(8 * 64, 8 * 64);
    SeamScope seams(RecordingWorldSeams());
    const int32_t x = 10 * 64 + 5;
    const int32_t y = 10 * 64 + 5;
    const int32_t cell = CellIndexAt(x, y);
    ASSERT_EQ(StampCount(m_cells->Cell(cell).flags), 1);

    // A live object moved into the next tile: its old entry goes, a new one
    // with a new record comes (overflow here), its story id follows it.
    g_seamLog.moveBy = 64;
    world.UseObject(3, x, y, 0, nullptr);
    // The place is -1 for an object that is live in the window, and 1 for the temporary instance
    // further down.
    EXPECT_EQ(g_seamLog.calls[0], "use 645,645 by 3 place -1");
    TileRecord tile;
    world.ReadTile(10, 10, &tile);
    EXPECT_TRUE(EntryDeleted(tile.entries[0].b));
    ASSERT_EQ(world.GetOverflowCount(), 1);
    EXPECT_EQ(world.GetOverflowList()[0].tile, 10 * 512 + 11);
    const int32_t moved = EntryExternal(world.GetOverflowList()[0].a);
    EXPECT_EQ(g_seamLog.calls.back(), "story " + std::to_string(moved) + " 1 42");
    ExternalObjectInfo record;
    ASSERT_TRUE(m_objects->ReadExternalRecord(moved, &record));
    EXPECT_EQ(record.x, x + 64);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemStoryId), 42);
    // The move takes the stamp from the old cell and sets it on the new one. Doing just one of the
    // two would leave an invisible obstacle or an object that can be walked through.
    EXPECT_EQ(StampCount(m_cells->Cell(cell).flags), 0);
    EXPECT_EQ(StampCount(m_cells->Cell(CellIndexAt(x + 64, y)).flags), 1);
    EXPECT_NE(LiveAt(*m_objects, world, x + 64, y), nullptr) << "a live object stays live";

    // The same tile: the entry and the record are rewritten, the cells left
    // to the use engine.
    g_seamLog = SeamLog{};
    g_seamLog.valueSet = 9;
    world.UseObject(0, 10 * 64 + 20, 10 * 64 + 20, 1, nullptr);
    ASSERT_TRUE(m_objects->ReadExternalRecord(1, &record));
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemValue), 9);
    // The record was stored with x 0, so 660 shows that the rewrite fills in the position along
    // with the changed semantics.
    EXPECT_EQ(record.x, 10 * 64 + 20);

    // An object outside the window is used through a temporary instance,
    // which goes again; a changed type is written without stamping.
    const int32_t instances = m_objects->InstanceCount();
    g_seamLog = SeamLog{};
    g_seamLog.newParent = kStep;
    world.UseObject(1, 200 * 64 + 5, 200 * 64 + 5, 0, nullptr);
    EXPECT_EQ(g_seamLog.calls[0], "use 12805,12805 by 1 place 1");
    world.ReadTile(200, 200, &tile);
    EXPECT_EQ(EntryParent(tile.entries[0].b), kStep);
    EXPECT_EQ(m_objects->InstanceCount(), instances);
    EXPECT_EQ(StampCount(m_cells->Cell(CellIndexAt(200 * 64 + 5, 200 * 64 + 5)).flags), 1);

    // Nothing there: the warning, then the use goes on with zero words.
    world.UseObject(1, 300 * 64, 300 * 64, 4, nullptr);
    EXPECT_NE(BoxTexts().back().find("U1:Tried to use non existing object !!!"), std::string::npos);
}

// ApplyObjectUse cancels targeting before it calls the break seam. Its point and slot are both
// input and output: x goes from 773 to 837, and the slot from 0 to the first overflow slot, so the
// caller can go on with the object at its new place.
TEST_F(WorldObjectsTest, BreakingAnObjectReportsItsNewPlace)
{
    TileMap tiles;
    tiles[{12, 12}] = Tile({Entry(5, 5, 0, 0, kBlock)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kBlock).defaults, 0, 0, 0, kBlock);
    CWorld& world = OpenWorld();
    SeamScope seams(RecordingWorldSeams());
    g_seamLog.moveBy = 64;
    int32_t x = 12 * 64 + 5;
    int32_t y = 12 * 64 + 5;
    int32_t slot = 0;
    world.ApplyObjectUse(&x, &y, &slot);
    EXPECT_EQ(g_seamLog.calls, (std::vector<std::string>{"cancel targeting", "break"}));
    EXPECT_EQ(x, 13 * 64 + 5);
    EXPECT_EQ(y, 12 * 64 + 5);
    EXPECT_EQ(uint32_t(slot), 0x80000000u);
    EXPECT_EQ(StampCount(m_cells->Cell(CellIndexAt(12 * 64 + 5, 12 * 64 + 5)).flags), 1) << "never stamped";

    TWorldSeams none;
    // Puts empty seams over the recording ones until the test ends. Without a break seam the call
    // must leave the caller's point as it was.
    SeamScope without(none);
    x = 13 * 64 + 5;
    world.ApplyObjectUse(&x, &y, &slot);
    EXPECT_EQ(x, 13 * 64 + 5) << "no break engine, nothing changes";
}

// A lock state is a 16-bit word holding the key, with bit 0x8000 set once it is unlocked.
// LockByKey and UnlockByKey change the live door, its record and the cell at once and raise no
// event. Building the window applies the stored states again, and raises an event where that
// changes a door's record.
TEST_F(WorldObjectsTest, LockStatesLockAndUnlockDoorsAndTravelWithTheGame)
{
    TileMap tiles;
    tiles[{20, 20}] = Tile({Entry(8, 8, 0, 0, kDoor)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    ObjectSemantics door = m_objects->Parent(kDoor).defaults;
    SetObjectSemantic(door, kSemStoryId, 5);
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), door, 0, 0, 0, kDoor);
    CWorld& world = OpenWorld();
    world.CenterOn(16 * 64, 16 * 64);
    SeamScope seams(RecordingWorldSeams());
    const int32_t x = 20 * 64 + 8;
    const int32_t y = 20 * 64 + 8;
    const uint16_t cellFlags = m_cells->Cell(CellIndexAt(x, y)).flags;
    EXPECT_EQ(cellFlags, kCellClosedDoor);

    world.LockByKey(7);
    CObjectInstance* live = LiveAt(*m_objects, world, x, y);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(HasSemantic(live->semantics, kSemLocked));
    EXPECT_TRUE(HasSemantic(live->semantics, kSemClosed));
    EXPECT_EQ(m_cells->Cell(CellIndexAt(x, y)).flags, kCellClosedDoor | kCellBlocked | 1 << kCellStampCountShift);
    ExternalObjectInfo record;
    m_objects->ReadExternalRecord(0, &record);
    EXPECT_TRUE(HasSemantic(record.semantics, kSemLocked));
    EXPECT_EQ(world.LockStates(), std::vector<uint16_t>{7});
    EXPECT_TRUE(g_seamLog.calls.empty()) << "a single state raises no event";

    world.UnlockByKey(7);
    EXPECT_FALSE(HasSemantic(live->semantics, kSemLocked));
    EXPECT_EQ(m_cells->Cell(CellIndexAt(x, y)).flags, kCellClosedDoor);
    // Unlocking changes the word of key 7 in place and adds no second one, so there is one state
    // for a key. Key 9 is new and is appended behind it.
    EXPECT_EQ(world.LockStates(), std::vector<uint16_t>{7 | 0x8000});
    world.LockByKey(9);
    EXPECT_EQ(world.LockStates(), (std::vector<uint16_t>{7 | 0x8000, 9}));

    // The states travel with the game and apply when the window is built.
    FILE* file = GameFopen("state.sav", "wb+");
    g_SaveStream.SetFile(file);
    world.SaveState();
    // A count of four bytes, then two bytes for each of the two states, 8 bytes in all.
    EXPECT_EQ(std::ftell(file), 4 + 2 * 2);
    std::rewind(file);
    // Both states are turned round before loading, so the comparison below fails unless LoadState
    // replaces the list held in memory.
    world.UnlockByKey(9);
    world.LockByKey(7);
    world.LoadState();
    // The shared stream is taken off the file before the file is closed, so it does not keep a
    // dead handle.
    g_SaveStream.SetFile(nullptr);
    std::fclose(file);
    EXPECT_EQ(world.LockStates(), (std::vector<uint16_t>{7 | 0x8000, 9}));

    // Locking and unlocking a story object raise its story events.
    using Events = std::vector<TStoryEvent>;
    world.LockByKey(7);
    g_seamLog.calls.clear();
    g_ZandreEvents.Clear();
    world.CenterOn(16 * 64, 16 * 64);
    EXPECT_EQ(g_seamLog.calls, std::vector<std::string>{"refresh"}) << "already locked";
    EXPECT_EQ(g_ZandreEvents.Events(), Events{});
    // Puts the unlocked door back into record 0 while state 7 still says locked. The next window
    // build finds the difference, locks the door and raises event 7 with story id 5.
    m_objects->StoreExternalInfo(0, door, 0, 0, 0, kDoor);
    g_seamLog.calls.clear();
    world.CenterOn(16 * 64, 16 * 64);
    EXPECT_EQ(g_seamLog.calls, (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(g_ZandreEvents.Events(), (Events{{EStoryEvent::kObjectEvent7, 5}}));
    g_seamLog.calls.clear();
    g_ZandreEvents.Clear();
    // Unlocks the door's record together with the state, so the window build after it finds
    // nothing to change and raises no event.
    world.UnlockByKey(7);
    world.CenterOn(16 * 64, 16 * 64);
    EXPECT_EQ(g_seamLog.calls, (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(g_ZandreEvents.Events(), Events{});
    ObjectSemantics lockedDoor = door;
    SetObjectSemantic(lockedDoor, kSemLocked, 0);
    // The opposite difference: the record says locked and the state unlocked. Building the window
    // opens the door and raises event 8.
    m_objects->StoreExternalInfo(0, lockedDoor, 0, 0, 0, kDoor);
    g_seamLog.calls.clear();
    world.CenterOn(16 * 64, 16 * 64);
    EXPECT_EQ(g_seamLog.calls, (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(g_ZandreEvents.Events(), (Events{{EStoryEvent::kObjectEvent8, 5}}));
    // The event list is shared with other code, so it is left empty for the next test.
    g_ZandreEvents.Clear();
}

TEST_F(WorldObjectsTest, AnimationsOutsideTheListStopATileButNotAnOverflowObject)
{
    TileMap tiles;
    tiles[{3, 3}] = Tile({Entry(0, 0, 0, 0, kLamp)});
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    // Set after the managers have started and before the window is built, since the number is
    // checked when an instance is made for the lamp.
    m_objects->Parent(kLamp).animation = 9;
    EXPECT_EQ(CatchFatal([&] { world.CenterOn(0, 0); }).text,
              "Animation 9 not present in object animation list (objects.000 requested it)");
    // The fatal error broke off the building of the window. What was already taken is given back
    // before the next attempt.
    world.ReleaseWindow();

    // Removes the lamp from the tile, so that the overflow lamp is the one object asking for the
    // animation. It gets a warning box and stays live with its still picture, without an
    // animation.
    world.ClearTileRecord(3, 3);
    world.AddOverflowEntry(3 * 64, 3 * 64, Entry(0, 0, 0, 0, kLamp).a, Entry(0, 0, 0, 0, kLamp).b);
    world.CenterOn(0, 0);
    EXPECT_NE(BoxTexts().back().find("Out of bounds animation request"), std::string::npos);
    ASSERT_EQ(m_objects->InstanceCount(), 1);
    EXPECT_EQ(m_objects->Instance(0)->animation, -1);
    EXPECT_NE(m_objects->Instance(0)->imageBlock, -1);
}

// Leaving a window always drops its references, but whether an unused picture is also unloaded
// depends on the limit: with -1 it stays loaded, with 0 it is freed.
TEST_F(WorldObjectsTest, WithAMemoryLimitTheReleasedImagesAreFreed)
{
    TileMap tiles;
    tiles[{1, 1}] = Tile({}, 2);
    WriteWorld("dynamic\\world.000", tiles);
    CWorld& world = OpenWorld();
    CConfig* previous = g_Config;
    for (int32_t limit : {-1, 0}) {
        CConfig config;
        config.memoryLimit = limit;
        // The configuration lives for one pass of the loop, so the global pointer is set back
        // before the pass ends.
        g_Config = &config;
        world.CenterOn(0, 0);
        // Row 1, column 1 of a window that starts at tile (0, 0), the one tile with picture 2. The
        // slot is noted now, because the window no longer shows it after the move.
        const int32_t slot = world.WindowTile(1 * 80 + 1).floor;
        TIndMemMan& cache = *m_images->GetCache(kTileImageList);
        ASSERT_EQ(cache.Entry(slot)->key, 2);
        // Far enough for the new window, from column and row 284 on, to share no tile with the old
        // one.
        world.CenterOn(300 * 64, 300 * 64);
        g_Config = previous;
        // The picture of the first window's tile is no longer held.
        EXPECT_EQ(cache.Entry(slot)->references, 0);
        EXPECT_EQ(cache.Entry(slot)->loaded != 0, limit == -1) << limit;
        world.ReleaseWindow();
    }
}
