/*
 * Exercises the item link manager against small data files that are written to disk for each test.
 * Handles from the link text are stored in an object's kSemItemClass, the manager turns them into
 * a derived statistic, and the slot of that statistic goes back into kSemItemStatistic. The tests
 * follow this path through loading, random rolls, slot reuse, generated kinds, the cache file and
 * the object seams. The manager, generator, translator, counter and seams are globals, so the
 * fixture resets them around every test. Expected numbers depend on the random seed and on the
 * order in which statistics are created.
 */
#include "support/HookSupport.h"
#include "ItemStatisticTestSupport.h"

#include "core/GlobalVars.h"
#include "core/PackBuilder.h"
#include "core/RandomTable.h"
#include "core/Translator.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemGenerator.h"
#include "objects/ItemLinkManager.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSeams.h"
#include "world/ObjectSemantics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The two items differ on purpose. The sword's item level of 60000 exceeds the 50000 the tests
// expect back, and its maximum shape of 10 lets the shape be rolled. Leather has a level below the
// cap, no armour class and a maximum shape of 3, so its values come through unchanged. Many
// expectations below are computed from these numbers.
const std::string kLinkStatistics =
    std::string(kItemSections) +
    "begin charm name \"Ward\" \"Cure\" end charm\n"
    "begin charm name \"Sharp\" \"Fire ball\" \"Sword\" end charm\n"
    "begin charm name \"Chop\" \"Axe\" \"Shield\" end charm\n"
    "begin item name \"Short sword\" numdice 1 armorclass 2 maxshape 10 currentshape 10 itemlevel 60000 "
    "identificationlevel 3 charm \"Sharp\" charmlevel 1 end item\n"
    "begin item name \"Leather\" maxshape 3 currentshape 2 identificationlevel 4 itemlevel 25 "
    "charm \"Ward\" charmlevel 2 end item\n";

// Item handles 0 to 2 serve as item classes throughout the tests. "Missing" has no entry in the
// statistics text, which gives a link without a prototype. Charm handles 5 and 9 differ from their
// positions 0 and 1, so mixing up position and id shows. The stone line must count neither as an
// item nor as a charm.
const char kLinkLines[] = "set link item \"Short sword\" handle 0\n"
                      "set link item \"Leather\" handle 1\n"
                      "set link item \"Missing\" handle 2\n"
                      "set link charm \"Ward\" handle 5\n"
                      "set link charm \"Sharp\" handle 9\n"
                      "set link stone \"Rock\" handle 3\n";

// Shared between CountRecompute and the cache test; SetUp sets it back to 0 so that counts don't
// carry over from one test to the next.
int g_recomputed = 0;

// Takes the place of the recomputePartyEquipment seam in the cache test, where it shows that a
// save triggers the recomputation once.
void CountRecompute()
{
    ++g_recomputed;
}

// Gives each test a manager loaded from kLinkLines and kLinkStatistics, with a known random seed.
// Tests that replace seams, open the pack or fill the translator can leave them so, because
// TearDown undoes all three.
class ItemLinkManagerTest : public ItemTableTest {
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        // Saved before a test can replace any hook; TearDown puts this copy back.
        m_seams = g_ObjectSeams;
        g_ItemLinkManager.Clear();
        g_ItemGenerator.Clear();
        g_GeneratedItemCount = 0;
        g_recomputed = 0;
        // Both folders must exist before files go into them: the link files are written here, and
        // the cache tests save into "dynamic". CacheFiles shows that saving into a folder that
        // doesn't exist fails.
        std::filesystem::create_directories("itemstat");
        std::filesystem::create_directories("dynamic");
        WriteTextFile("itemstat/itemlink.dat", kLinkLines);
        WriteTextFile("itemstat/itemstat.txt", kLinkStatistics);
        // A failure here is fatal in SetUp, so googletest skips the test body instead of running
        // it on an empty manager.
        ASSERT_TRUE(Links().Load(kItemLinksFile, kItemStatisticsFile));
        // Seeded last, so the first statistic a test creates uses the first draws of the sequence,
        // 41 and 18467, on which StatisticsOfItems relies.
        SeedRand(1);
    }
    void TearDown() override
    {
        // LinksFromTheGlobalPack leaves the pack open, so it is closed here.
        CloseGlobalPack();
        g_ItemLinkManager.Clear();
        g_ItemGenerator.Clear();
        g_GeneratedItemCount = 0;
        g_Translator.Clear();
        ReplaceHooks(g_ObjectSeams, m_seams);
        ItemTableTest::TearDown();
    }

    static CItemLinkManager& Links() { return g_ItemLinkManager; }

    // Builds an object whose item class is a link handle from kLinkLines. The optional equipment
    // slot matters because the shape is rolled only for objects that have one.
    static ObjectSemantics Item(int32_t itemClass, bool slot = false)
    {
        ObjectSemantics item{};
        SetObjectSemantic(item, kSemItemClass, itemClass);
        if (slot)
            SetObjectSemantic(item, kSemSlot, 3);
        return item;
    }

    TObjectSeams m_seams;
};

} // namespace

// Checks the lookups in both directions, by name and by handle. A link without a prototype still
// counts and keeps its handle, but brings up one warning and yields no statistic.
TEST_F(ItemLinkManagerTest, LinksOfTheFile)
{
    EXPECT_EQ(Links().LinkCount(), 3);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Warning : Itemlink Missing has no match in itemstat\nProceed ?");
    EXPECT_TRUE(Links().HasLink(2));
    EXPECT_FALSE(Links().HasLink(3));
    // Link names are compared without regard to case; an unknown name, or one of another kind such
    // as the stone, gives -1.
    EXPECT_EQ(Links().FindLink("LEATHER"), 1);
    EXPECT_EQ(Links().FindLink("Rock"), -1);
    EXPECT_EQ(Links().CharmLinkCount(), 2);
    EXPECT_STREQ(Links().CharmLinkName(1), "Sharp");
    EXPECT_EQ(Links().CharmLinkId(0), 5);
    EXPECT_EQ(Links().CharmLinkId(2), -1);
    EXPECT_EQ(Links().CharmLinkIdByName("sharp"), 9);
    EXPECT_EQ(Links().CharmLinkIdByName("Leather"), -1);
    // NameOfId takes the id by reference: a known id stays as it is, while an unknown one is
    // overwritten with -1 and the name becomes "error".
    int32_t id = 9;
    EXPECT_STREQ(Links().NameOfId(id), "Sharp");
    EXPECT_EQ(id, 9);
    id = 6;
    EXPECT_STREQ(Links().NameOfId(id), "error");
    EXPECT_EQ(id, -1);
    CItemStatistic* fresh = Links().StatisticOfLink(1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->prototype->name, "Leather");
    EXPECT_EQ(Links().StatisticOfLink(2), nullptr);

    // A missing file of either kind fails the load; a text that does not
    // parse ends the program.
    CItemLinkManager other;
    EXPECT_FALSE(other.Load("itemstat\\none.dat", kItemStatisticsFile));
    EXPECT_FALSE(other.Load(kItemLinksFile, "itemstat\\none.txt"));
    WriteTextFile("itemstat/bad.txt", "begin enemies");
    EXPECT_EQ(CatchFatal([&] { other.Load(kItemLinksFile, "itemstat\\bad.txt"); }).text,
              "Unknown error parsing itemstat.txt");
}

// Loads the same two files from a pack instead of from the folder, with the same resulting counts.
TEST_F(ItemLinkManagerTest, LinksFromTheGlobalPack)
{
    std::filesystem::create_directories("dat");
    TPackBuilder builder;
    ASSERT_EQ(builder.AddFile("itemstat\\itemlink.dat"), 1);
    ASSERT_EQ(builder.AddFile("itemstat\\itemstat.txt"), 1);
    ASSERT_EQ(builder.Build("dat/global.cmp", 0, nullptr, 1), 1);
    // With the loose files gone, the load below can succeed only through the pack.
    std::filesystem::remove_all("itemstat");
    OpenGlobalPack();
    // SetUp has already filled the table from the loose files. Without this, finding "Leather" at
    // the end would prove nothing about the packed text.
    GetItemStatisticTable().Clear();
    CItemLinkManager packed;
    ASSERT_TRUE(packed.Load(kItemLinksFile, kItemStatisticsFile));
    EXPECT_EQ(packed.LinkCount(), 3);
    EXPECT_EQ(packed.CharmLinkCount(), 2);
    EXPECT_NE(GetItemStatisticTable().Find("Leather"), nullptr);
}

// Follows GetStatistic from objects that can't have a statistic to ones that can. The flag decides
// whether a missing statistic is created; once it exists, both settings return the same pointer. A
// refused creation leaves the object without kSemItemStatistic.
TEST_F(ItemLinkManagerTest, StatisticsOfItems)
{
    ObjectSemantics plain{};
    EXPECT_EQ(Links().GetStatistic(plain, true), nullptr);
    ObjectSemantics unlinked = Item(7);
    EXPECT_EQ(Links().GetStatistic(unlinked, true), nullptr);
    ObjectSemantics missing = Item(2);
    EXPECT_EQ(Links().GetStatistic(missing, true), nullptr);
    EXPECT_FALSE(HasSemantic(missing, kSemItemStatistic));

    ObjectSemantics sword = Item(0, true);
    EXPECT_EQ(Links().GetStatistic(sword, false), nullptr);
    CItemStatistic* statistic = Links().GetStatistic(sword, true);
    ASSERT_NE(statistic, nullptr);
    EXPECT_EQ(GetObjectSemantic(sword, kSemItemStatistic), 0);
    EXPECT_EQ(Links().GetStatistic(sword, true), statistic);
    EXPECT_EQ(Links().GetStatistic(sword, false), statistic);
    // Item level capped; armour class 2 + 41 % 9 - 4; shape 18467 % 10 + 1.
    EXPECT_EQ(statistic->itemLevel, 50000);
    // The capped level is also written to the object as its value, so both must agree.
    EXPECT_EQ(GetObjectSemantic(sword, kSemValue), 50000);
    EXPECT_EQ(statistic->armorClass, 3);
    EXPECT_EQ(statistic->currentShape, 8);

    ObjectSemantics leather = Item(1, true);
    CItemStatistic* armour = Links().GetStatistic(leather, true);
    EXPECT_EQ(GetObjectSemantic(leather, kSemItemStatistic), 1);
    // Leather's text gives no armour class, and the 0 stays 0 instead of being rolled like the
    // sword's 2.
    EXPECT_EQ(armour->armorClass, 0);
    EXPECT_EQ(armour->currentShape, 2) << "a maximum shape of 3 keeps the shape";
    EXPECT_EQ(GetObjectSemantic(leather, kSemValue), 25);

    // Only slots 0 and 1 are in use, so slot 2 is out of range. The result is null even with
    // creation allowed: a bad slot number isn't replaced by a new statistic.
    ObjectSemantics stray = Item(0);
    SetObjectSemantic(stray, kSemItemStatistic, 2);
    EXPECT_EQ(Links().GetStatistic(stray, true), nullptr);
    EXPECT_EQ(Links().DerivedStatisticAt(-1), nullptr);
}

// Runs many seeds to pin down the full range of the rolls. Armour class 2 + (0 to 8) - 4 spans -2
// to 6, yet nothing below 1 comes out; the shape roll spans 1 to 10, yet nothing below 3 comes
// out.
TEST_F(ItemLinkManagerTest, RandomnessOfNewStatistics)
{
    std::set<int32_t> classes;
    std::set<int32_t> shapes;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SeedRand(seed);
        ObjectSemantics sword = Item(0, true);
        const CItemStatistic* statistic = Links().GetStatistic(sword, true);
        EXPECT_GE(statistic->armorClass, 1);
        EXPECT_LE(statistic->armorClass, 6);
        classes.insert(statistic->armorClass);
        shapes.insert(statistic->currentShape);
        // Frees the slot and the registry entry again, so the passes don't pile up statistics.
        Links().DropDerivedStatistic(sword);
    }
    EXPECT_EQ(classes, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(shapes, (std::set<int32_t>{3, 4, 5, 6, 7, 8, 9, 10}));
    // Without an equipment slot the shape stays.
    ObjectSemantics loose = Item(0);
    EXPECT_EQ(Links().GetStatistic(loose, true)->currentShape, 10);
}

// A freed slot goes to the next new statistic, and the others keep their slots and pointers. The
// second item is created first, so it holds slot 0 and the first item holds slot 1.
TEST_F(ItemLinkManagerTest, DroppedSlotsAreReused)
{
    ObjectSemantics first = Item(0);
    ObjectSemantics second = Item(1);
    CItemStatistic* kept = Links().GetStatistic(second, true);
    Links().GetStatistic(first, true);
    ASSERT_EQ(GetObjectSemantic(first, kSemItemStatistic), 1);
    const int32_t registered = int32_t(GetItemStatisticTable().Registry().size());

    Links().DropDerivedStatistic(first);
    EXPECT_FALSE(HasSemantic(first, kSemItemStatistic));
    EXPECT_EQ(Links().DerivedStatisticAt(1), nullptr);
    EXPECT_EQ(int32_t(GetItemStatisticTable().Registry().size()), registered - 1);
    ObjectSemantics third = Item(0);
    Links().GetStatistic(third, true);
    EXPECT_EQ(GetObjectSemantic(third, kSemItemStatistic), 1);
    // Still 2, because the third item took over slot 1 instead of adding a slot.
    EXPECT_EQ(Links().DerivedCount(), 2);
    EXPECT_EQ(Links().GetStatistic(second, false), kept);
    // Dropping an item without a statistic, or twice, changes nothing.
    Links().DropDerivedStatistic(first);
    ObjectSemantics none = Item(1);
    Links().DropDerivedStatistic(none);
    EXPECT_EQ(Links().DerivedCount(), 2);
}

// Fills slots 0 to 65535, checks that one more item is refused without being marked, then frees a
// slot in the middle and sees the refused item receive exactly that one.
TEST_F(ItemLinkManagerTest, SemanticTwentyHoldsAtMost65536Statistics)
{
    std::vector<ObjectSemantics> items;
    for (int32_t n = 0; n < kMaxDerivedStatistics; ++n) {
        items.push_back(Item(1));
        ASSERT_NE(Links().GetStatistic(items.back(), true), nullptr) << n;
    }
    EXPECT_EQ(GetObjectSemantic(items.back(), kSemItemStatistic), 65535);
    ObjectSemantics one = Item(1);
    EXPECT_EQ(Links().GetStatistic(one, true), nullptr);
    EXPECT_FALSE(HasSemantic(one, kSemItemStatistic));
    EXPECT_EQ(int32_t(GetItemStatisticTable().Registry().size()), kMaxDerivedStatistics);
    Links().DropDerivedStatistic(items[300]);
    ASSERT_NE(Links().GetStatistic(one, true), nullptr);
    EXPECT_EQ(GetObjectSemantic(one, kSemItemStatistic), 300);
}

// CreateStatistic makes a generated kind only in some cases: with 0 as its third argument, or -1
// as its fourth, the item gets its ordinary prototype. A generated kind is named "__G" plus the
// counter and takes its display text from the object class entry, here 12.
TEST_F(ItemLinkManagerTest, RandomItemsAreGenerated)
{
    g_Translator.groups.push_back(std::make_unique<TTextGroup>());
    g_Translator.groups.back()->id = kTextGroupObjectClasses;
    g_Translator.groups.back()->AddEntry(12, "Rusty sword", nullptr);
    ObjectSemantics plain = Item(1);
    CItemStatistic* ordinary = Links().CreateStatistic(plain, 5, 0, 3, 12, true);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(ordinary->prototype->name, "Leather");
    ObjectSemantics unowned = Item(1);
    EXPECT_EQ(Links().CreateStatistic(unowned, 5, 2, -1, 12, true)->prototype->name, "Leather");

    ObjectSemantics sword = Item(0);
    CItemStatistic* random = Links().CreateStatistic(sword, 5, 2, 3, 12, true);
    ASSERT_NE(random, nullptr);
    const CItemPrototype* generated = random->prototype;
    EXPECT_EQ(generated->name, "__G0");
    EXPECT_EQ(generated->displayText, "Rusty sword");
    // The third argument ends up as the rarity of the base prototype "Short sword", which is
    // looked up here, not of the generated one.
    EXPECT_EQ(GetItemStatisticTable().Find("Short sword")->rarity, 2);
    EXPECT_EQ(random->identificationLevel, 3 + 2);
    EXPECT_EQ(DumpRefs(random->permanentCharms), "(Sharp 1 0)");
    // The two Leather items above took slots 0 and 1.
    EXPECT_EQ(GetObjectSemantic(sword, kSemItemStatistic), 2);
    EXPECT_EQ(GetObjectSemantic(sword, kSemValue), 50000);
    // An object that already has a statistic gets the same one back; nothing new is generated.
    EXPECT_EQ(Links().CreateStatistic(sword, 5, 2, 3, 12, true), random);
    // The base statistic is gone again: the registry holds the three items.
    EXPECT_EQ(GetItemStatisticTable().Registry().size(), 3u);

    ObjectSemantics missing = Item(2);
    // Generating from a link without a prototype ends the program, whereas GetStatistic returns
    // null for the same handle. A handle without a link, or no item class at all, only gives null.
    EXPECT_EQ(CatchFatal([&] { Links().CreateStatistic(missing, 5, 2, 3, 12, true); }).text,
              "Unknown item prototype Missing");
    ObjectSemantics beyond = Item(3);
    EXPECT_EQ(Links().CreateStatistic(beyond, 5, 2, 3, 12, true), nullptr);
    ObjectSemantics nothing{};
    EXPECT_EQ(Links().CreateStatistic(nothing, 5, 2, 3, 12, true), nullptr);
}

// Saves a mix of states, changes them, and loads them back: an identified item, an added charm,
// two generated kinds and a free slot. Statistics are compared through their dumps and registry
// ids, as saving and loading rebuild them and old pointers can't be relied on.
TEST_F(ItemLinkManagerTest, TheCacheKeepsIdsFlagsCharmsAndGeneratedKinds)
{
    TObjectSeams seams = g_ObjectSeams;
    seams.recomputePartyEquipment = CountRecompute;
    ReplaceHooks(g_ObjectSeams, seams);

    std::vector<ObjectSemantics> items = {Item(0, true), Item(1), Item(0), Item(1), Item(0)};
    Links().GetStatistic(items[0], true)->identified = 1;
    Links().GetStatistic(items[1], true)->AddCharmByName("Sharp", 4, 1);
    Links().CreateStatistic(items[2], 3, 1, 0, 0, true)->identified = 1;
    Links().GetStatistic(items[3], true);
    Links().CreateStatistic(items[4], 3, 3, 0, 0, true);
    Links().DropDerivedStatistic(items[3]);
    // Only two kinds were generated, so a counter of 10 can be told apart from one recounted from
    // the kinds.
    g_GeneratedItemCount = 10;

    std::vector<std::string> before;
    std::vector<int32_t> ids;
    for (int32_t slot = 0; slot < Links().DerivedCount(); ++slot) {
        const CItemStatistic* statistic = Links().DerivedStatisticAt(slot);
        before.push_back(statistic ? DumpStatistic(*statistic) : "free");
        ids.push_back(statistic ? GetItemStatisticTable().IdOf(statistic) : 0);
    }
    // Generating uses two ids, one for the temporary base statistic and one for the result. So
    // items 0 and 1 get ids 1 and 2, item 2 gets 4 after its base took 3, item 3 gets 5, and item
    // 4 gets 7 after its base took 6. Dropping item 3 leaves a 0 in its place.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 4, 0, 7}));
    ASSERT_TRUE(Links().SaveStatistics(kItemStatisticsCacheFile));
    EXPECT_EQ(g_recomputed, 1);
    const Bytes cache = ReadBinaryFile("dynamic/items.000");
    // The file starts with the mark -100, the generated counter and the number of slots, four
    // bytes each. The ids follow from offset 12, free slots included.
    EXPECT_EQ(Int32At(cache, 0), -100);
    EXPECT_EQ(Int32At(cache, 4), 10);
    EXPECT_EQ(Int32At(cache, 8), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Int32At(cache, 12 + 4 * size_t(i)), ids[size_t(i)]);

    // Saving rebuilt every statistic under its id.
    for (int32_t slot = 0; slot < Links().DerivedCount(); ++slot) {
        const CItemStatistic* statistic = Links().DerivedStatisticAt(slot);
        EXPECT_EQ(statistic ? DumpStatistic(*statistic) : "free", before[size_t(slot)]) << slot;
    }

    // A later game changed everything; loading brings the saved state back.
    Links().DropDerivedStatistic(items[0]);
    Links().DropDerivedStatistic(items[2]);
    ObjectSemantics later = Item(0);
    Links().CreateStatistic(later, 3, 2, 0, 0, true);
    // Moved away from the saved 10, so that only the file can bring that number back.
    g_GeneratedItemCount = 12;
    ASSERT_TRUE(Links().LoadStatistics(kItemStatisticsCacheFile));
    EXPECT_EQ(g_GeneratedItemCount, 10);
    ASSERT_EQ(Links().DerivedCount(), 5);
    for (int32_t slot = 0; slot < Links().DerivedCount(); ++slot) {
        const CItemStatistic* statistic = Links().DerivedStatisticAt(slot);
        EXPECT_EQ(statistic ? DumpStatistic(*statistic) : "free", before[size_t(slot)]) << slot;
        EXPECT_EQ(statistic ? GetItemStatisticTable().IdOf(statistic) : 0, ids[size_t(slot)]) << slot;
    }
    EXPECT_EQ(GetItemStatisticTable().Find("__G0")->generated, 1);
    // This test adds no text group, so the generated kind has no display text.
    EXPECT_EQ(GetItemStatisticTable().Find("__G0")->displayText, "");
    EXPECT_NE(GetItemStatisticTable().Find("__G1"), nullptr);
    EXPECT_EQ(GetItemStatisticTable().Find("__G2"), nullptr);
    // The next kind is numbered from the stored counter, in the free slot.
    ObjectSemantics next = Item(0);
    EXPECT_EQ(Links().CreateStatistic(next, 3, 1, 0, 0, true)->prototype->name, "__G10");
    EXPECT_EQ(GetObjectSemantic(next, kSemItemStatistic), 3);
}

// Covers the file format at its edges: a cache without statistics, paths that can't be opened, a
// wrong mark and files cut short.
TEST_F(ItemLinkManagerTest, CacheFiles)
{
    ASSERT_TRUE(Links().SaveStatistics("dynamic\\empty.000"));
    const Bytes empty = ReadBinaryFile("dynamic/empty.000");
    // The first four bytes are -100 in little-endian order; the counter and the slot count that
    // follow are both 0.
    EXPECT_EQ(empty, (Bytes{0x9C, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Links().SaveStatistics("nowhere\\items.000"));
    EXPECT_FALSE(Links().LoadStatistics("dynamic\\none.000"));

    ObjectSemantics sword = Item(0);
    CItemStatistic* statistic = Links().GetStatistic(sword, true);
    ASSERT_TRUE(Links().SaveStatistics(kItemStatisticsCacheFile));
    Bytes cache = ReadBinaryFile("dynamic/items.000");
    // Another mark is refused and nothing changes.
    Bytes marked = cache;
    PutInt32(marked, 0, -99);
    WriteBinaryFile("dynamic/marked.000", marked);
    // Saving rebuilt the statistic, so the pointer is fetched again before it is used to show that
    // the refused load changed nothing.
    statistic = Links().GetStatistic(sword, false);
    EXPECT_FALSE(Links().LoadStatistics("dynamic\\marked.000"));
    EXPECT_EQ(Links().GetStatistic(sword, false), statistic);
    // A cut file is refused.
    for (size_t size : {size_t(6), size_t(14), cache.size() / 2, cache.size() - 1}) {
        WriteBinaryFile("dynamic/cut.000", Bytes(cache.begin(), cache.begin() + long(size)));
        EXPECT_FALSE(Links().LoadStatistics("dynamic\\cut.000")) << size;
    }
    EXPECT_TRUE(Links().LoadStatistics(kItemStatisticsCacheFile));
    EXPECT_NE(Links().GetStatistic(sword, false), nullptr);
}

// Each link gives one line with its number and name, then the translated name and description
// where the items group has them. An absent description, or a whole absent entry as for "Missing",
// shortens the line instead of leaving empty fields. The result is the number of lines.
TEST_F(ItemLinkManagerTest, ExportNames)
{
    g_Translator.groups.push_back(std::make_unique<TTextGroup>());
    TTextGroup& group = *g_Translator.groups.back();
    group.id = kTextGroupItems;
    group.AddEntry(0, "Short sword", "A short blade");
    group.AddEntry(1, "Leather", nullptr);
    FILE* file = GameFopen("names.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Links().ExportNames(file), 3);
    std::fclose(file);
    EXPECT_EQ(ReadWholeFile("names.txt"), "0,\"Short sword\",\"Short sword\",\"A short blade\"\n"
                                          "1,\"Leather\",\"Leather\"\n"
                                          "2,\"Missing\"\n");
}

// The kind of a statistic follows from its charms, permanent or removable, and the value follows
// from the kind. The charm at position 1 wins over the one at position 2, whichever list or order
// they stand in. No charm, or only the one at position 0, gives kind -1 and value 30.
TEST_F(ItemLinkManagerTest, WeaponKinds)
{
    const auto& charms = CharmList();
    struct Case {
        std::vector<CharmRef> permanent;
        std::vector<CharmRef> removable;
        int32_t kind;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {{}, {}, -1, 30},
        {{{charms[0], 0, 0}}, {}, -1, 30},
        {{{charms[1], 0, 0}}, {}, 72, 10},
        {{{charms[2], 0, 0}}, {}, 74, 15},
        {{}, {{charms[2], 0, 1}}, 74, 15},
        {{{charms[1], 0, 0}}, {{charms[2], 0, 1}}, 72, 10},
        {{{charms[2], 0, 0}, {charms[1], 0, 0}}, {}, 72, 10},
    };
    for (const Case& c : cases) {
        CItemStatistic statistic;
        statistic.permanentCharms = c.permanent;
        statistic.removableCharms = c.removable;
        EXPECT_EQ(GetItemKind(&statistic), c.kind);
        EXPECT_EQ(ItemKindToValue(&statistic), c.value);
    }
    EXPECT_EQ(GetItemKind(nullptr), -1);
}

// Installs the manager's functions into g_ObjectSeams and calls them as the object code would.
TEST_F(ItemLinkManagerTest, TheObjectCodeReachesItemValuesAndClasses)
{
    InstallItemLinkSeams();
    ObjectSemantics leather = Item(1, true);
    CItemStatistic* statistic = Links().GetStatistic(leather, true);
    statistic->identified = 1;
    TItemShape shape{};
    // The argument is the statistic's slot, not the item class: Leather has class 1, but its
    // statistic was the first created and sits in slot 0. Slot 1 is unused, so the later call
    // returns false.
    ASSERT_TRUE(g_ObjectSeams.itemShape(0, &shape));
    EXPECT_EQ(shape.identified, 1);
    EXPECT_EQ(shape.shape, 2);
    EXPECT_EQ(shape.maximumShape, 3);
    EXPECT_FALSE(g_ObjectSeams.itemShape(1, &shape));
    EXPECT_EQ(g_ObjectSeams.itemClassByName("short SWORD"), 0);
    EXPECT_EQ(g_ObjectSeams.itemClassByName("Axe"), -1);
}
