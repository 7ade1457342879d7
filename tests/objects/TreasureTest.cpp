/*
 * Feeds treasure lists and table files to the treasure manager and checks what is read, which
 * failures are shown, what is generated and what the binary cache keeps. Tests write their files
 * below dat/treasure, load them, and then compare a text dump of the tables or generate into an
 * inventory, a plain list or a world and look at the resulting types and amounts. Random outcomes
 * are repeated and collected in sets or held to bounds. The fixture works on global managers and
 * tables, which TearDown clears or puts back.
 */
#include "support/HookSupport.h"
#include "InventoryTestSupport.h"
#include "ItemStatisticTestSupport.h"

#include "core/RandomTable.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemGenerator.h"
#include "objects/ItemLinkManager.h"
#include "objects/TreasureManager.h"
#include "sound/SoundManager.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The image lines of the test files name these numbers: "image 3" is gold. With eight types set
// up, "image 999" names none.
constexpr int32_t kTreasureArrow = 1;
constexpr int32_t kTreasureSword = 2;
constexpr int32_t kTreasureGold = 3;
constexpr int32_t kTreasureGem = 4;
constexpr int32_t kTreasureBlade = 5;
constexpr int32_t kTreasureTestTypes = 8;

class TreasureTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        std::filesystem::create_directories("dat/treasure");
        // Kept so that TearDown can put it back after the test's own manager is gone.
        m_previousObjects = g_ObjectManager;
        StartTypes();
        m_treasure.Clear();
        // Tests compare the shown boxes by index and count, so the list has to start empty.
        Boxes().shown.clear();
        // A fixed seed gives the same draws on every run, so the tests that collect random
        // outcomes are repeatable.
        SeedRand(7);
    }
    // The types, the lists and the game's object manager over them.
    void StartTypes()
    {
        TypeSetup gold;
        // The default count tells the two ways of generating apart: a drop of 2 gold in the world
        // becomes 2 × 3 = 6, while in an inventory it stays 2.
        gold.defaults = Semantics({{kSemCount, 3}});
        TypeSetup blade;
        // The item class is what lets a blade take an item statistic when its link is resolved.
        blade.defaults = Semantics({{kSemItemClass, 0}, {kSemSlot, 1}});
        Start(kTreasureTestTypes, {{kTreasureGold, gold}, {kTreasureBlade, blade}});
        // The world test runs this a second time, so the global has to follow m_objects here and
        // not in SetUp alone.
        g_ObjectManager = m_objects.get();
    }
    void TearDown() override
    {
        g_CellManager = nullptr;
        g_ObjectManager = m_previousObjects;
        g_ItemLinkManager.Clear();
        g_ItemGenerator.Clear();
        g_GeneratedItemCount = 0;
        GetItemStatisticTable().Clear();
        InventoryTest::TearDown();
    }

    // Reads one table "Test" from the lines.
    int32_t ReadTable(const std::string& lines)
    {
        // Earlier tables are thrown away, so an index or reference from a previous call must not
        // be used after this one.
        m_treasure.Clear();
        WriteTextFile("dat/treasure/test.txt", lines);
        WriteTextFile("dat/treasure/list.dat", "treasure id Test file dat\\treasure\\test.txt\n");
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(m_treasure.LoadList(kTreasureListFile));
        return m_treasure.FindTable("Test");
    }
    // Makes "Short sword" known both as a link and as a statistic. Run it before reading a table
    // with a named image line, since a name without a statistic is refused while the table is
    // read.
    void LoadBladeLinks()
    {
        std::filesystem::create_directories("itemstat");
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Short sword\" handle 0\n");
        WriteTextFile("itemstat/itemstat.txt", std::string(kItemSections) +
                                                   "begin item name \"Short sword\" numdice 1 maxshape 10 "
                                                   "currentshape 10 itemlevel 20 end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
    }
    // Amounts by object type in a fresh inventory after one generation.
    std::map<int32_t, int32_t> Generated(int32_t table, bool magical, bool limited, int32_t level = 0)
    {
        // The count before the generation is the index of the inventory about to be made, so both
        // the generation and the lookup below use it.
        const int32_t index = List(2).GetCount();
        m_treasure.Generate(table, level, 2, index, magical, -1, limited);
        HeldInventory inventory(List(2), index);
        std::map<int32_t, int32_t> amounts;
        for (int32_t n = 0; n < inventory->EntryCount(); ++n)
            amounts[inventory->Item(n).objectType] += inventory->Item(n).GetAmount();
        return amounts;
    }
    static int32_t Total(const std::map<int32_t, int32_t>& amounts)
    {
        int32_t total = 0;
        for (const auto& [type, amount] : amounts)
            total += amount;
        return total;
    }

    CTreasureManager m_treasure;
    CObjectManager* m_previousObjects = nullptr;
};

// Writes the tables as text: w is the total weight, r the range of rolls, m the magical passes. A
// group shows its weight mark, which is the running total up to and including it, or -1 for a
// fixed group. A choice with a name is written as type=name. Two managers hold the same tables, as
// far as these tests care, when their dumps are equal.
std::string Dump(const CTreasureManager& treasure)
{
    std::ostringstream out;
    for (int32_t t = 0; t < treasure.GetTableCount(); ++t) {
        const CTreasureTable& table = *treasure.GetTable(t);
        out << table.name << " w" << table.totalWeight << " r" << table.minCount << "-" << table.maxCount << " m"
            << table.magicalPasses << "\n";
        for (const auto& group : table.groups) {
            out << " group " << group->GetWeightMark() << " die " << group->dieSize << "\n";
            for (const auto& entry : group->entries) {
                out << "  sub " << entry->threshold << " " << entry->minAmount << "-" << entry->maxAmount << ":";
                for (const TTreasureChoice& choice : entry->choices)
                    out << " " << choice.objectType << (choice.named ? "=" + choice.name : "");
                out << "\n";
            }
        }
    }
    return out.str();
}

TEST_F(TreasureTest, TablesAreReadWithIncludesAndRescaling)
{
    // Included below with a rescale of 500 per thousand, so the weight 7 becomes 3 (3.5 cut down).
    // Its range and magical lines must not replace those of the including file.
    WriteTextFile("dat/treasure/more.txt", "table extra,7\nsub x,0,min 1,max 1\nimage 2\nrange 9,9\nmagical 7\n");
    // The last sub line stands after the include, yet it has to join the group "fixed" of this
    // file and not the included group "extra".
    WriteTextFile("dat/treasure/orc.txt", "range 2,5\nmagical 2\n"
                                          "table common,10\ndie size 10\n"
                                          "sub arrows,0,min 1,max 3\nimage 1\n"
                                          "sub swords,5,min 1,max 1\nimage 2\nimage 4\n"
                                          "table fixed,-1\nsub gold,-1,min 5,max 5\nimage 3\n"
                                          "rescale 500 include dat\\treasure\\more.txt\n"
                                          "image 999\nimage 2,Nothing\n"
                                          "sub late,8,min 2,max 2\nimage 4\n");
    // The file gone.txt is not written: its table stays in the list without groups and with the
    // range 1-1, and loading still succeeds.
    WriteTextFile("dat/treasure/list.dat", "treasure id Orc file dat\\treasure\\orc.txt\n"
                                           "treasure id Gone file dat\\treasure\\gone.txt\n");
    ASSERT_TRUE(m_treasure.LoadList(kTreasureListFile));
    // The marks add up as 10 for "common", nothing for the fixed group and 10 + 3 = 13 for the
    // included one. Groups without a die size line get 20, and the two refused image lines leave
    // gold as the only choice of its entry.
    EXPECT_EQ(Dump(m_treasure), "Orc w13 r2-5 m2\n"
                                " group 10 die 10\n"
                                "  sub 0 1-3: 1\n"
                                "  sub 5 1-1: 2 4\n"
                                " group -1 die 20\n"
                                "  sub -1 5-5: 3\n"
                                "  sub 8 2-2: 4\n"
                                " group 13 die 20\n"
                                "  sub 0 1-1: 2\n"
                                "Gone w0 r1-1 m0\n");
    // Table names are found whatever their case.
    EXPECT_EQ(m_treasure.FindTable("oRc"), 0);
    EXPECT_EQ(m_treasure.FindTable("Elf"), -1);
    const std::vector<std::string> expected = {
        "Failure parsing image 999 (File dat\\treasure\\orc.txt)",
        "Failure parsing image 2,Nothing - object without itemstats being forced to have itemstats(File "
        "dat\\treasure\\orc.txt)",
        "Cannot find treasure file dat\\treasure\\gone.txt ",
    };
    ASSERT_EQ(Boxes().shown.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_NE(Boxes().shown[n].text.find(expected[n]), std::string::npos) << Boxes().shown[n].text;
    // A list file that is missing makes the load fail, unlike a missing table file.
    EXPECT_FALSE(m_treasure.LoadList("dat\\treasure\\none.dat"));
}

TEST_F(TreasureTest, AFileThatIncludesItselfStops)
{
    // Each reading of the file adds one group before it includes itself again. With a limit of 4,
    // the file would be read at depths 2, 3 and 4 and leave 3 groups.
    const int32_t table = ReadTable("table a,1\ninclude dat\\treasure\\test.txt\n");
    // The list and the table's own file are the first two of the nesting.
    EXPECT_EQ(m_treasure.GetTable(table)->groups.size(), size_t(kMaxTreasureFileDepth - 1));
    // Only the include that goes too deep is reported; the readings around it end normally.
    EXPECT_EQ(Boxes().shown.size(), 1u);
}

TEST_F(TreasureTest, AListThatNamesItselfStops)
{
    WriteTextFile("dat/treasure/list.dat", "treasure id Again file dat\\treasure\\list.dat\n");
    EXPECT_TRUE(m_treasure.LoadList(kTreasureListFile));
    // Here each reading adds a table before it opens that table's file, so the list's own reading
    // counts as well and the number of tables equals the limit.
    EXPECT_EQ(m_treasure.GetTableCount(), kMaxTreasureFileDepth);
    EXPECT_EQ(Boxes().shown.size(), 1u);
}

TEST_F(TreasureTest, GroupRollsPickByThreshold)
{
    // Die size 1: the roll is the level itself.
    const int32_t table = ReadTable("table t,1\ndie size 1\n"
                                    "sub a,0,min 1,max 1\nimage 1\nsub b,10,min 1,max 1\nimage 2\n"
                                    "sub c,20,min 1,max 1\nimage 3\nsub d,30,min 1,max 1\nimage 4\n");
    // Points into the manager's table, so it holds only until the tables are read again.
    const CTreasureGroup& group = *m_treasure.GetTable(table)->groups[0];
    struct Case {
        int32_t level;
        std::set<int32_t> types;
    };
    const Case cases[] = {
        {-5, {}}, {5, {kTreasureArrow}}, {15, {kTreasureArrow, kTreasureSword}}, {35, {kTreasureGold, kTreasureGem}},
        // The run of equal thresholds reaches down to the entry before it.
        {25, {kTreasureArrow, kTreasureSword, kTreasureGold}},
    };
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        // Sixty rolls make it very unlikely that one of at most three possible types never turns
        // up.
        for (int n = 0; n < 60; ++n) {
            TTreasureRoll roll;
            // Roll returns false when no entry is reached, as for level -5 below the lowest
            // threshold 0; the expected set is then empty.
            if (group.Roll(c.level, &roll))
                seen.insert(roll.objectType);
        }
        EXPECT_EQ(seen, c.types) << c.level;
    }
}

TEST_F(TreasureTest, FixedGroupsAreNeverPickedButAlwaysGiven)
{
    // In the fixed group only the entry with threshold -1 is given: the gem at 0 never appears.
    // The single roll of "range 1,1" always goes to the arrows, the only group with a weight.
    const int32_t table = ReadTable("range 1,1\n"
                                    "table fixed,-1\nsub gold,-1,min 2,max 2\nimage 3\nsub gem,0,min 1,max 1\nimage 4\n"
                                    "table arrows,5\nsub a,0,min 1,max 1\nimage 1\n");
    for (int n = 0; n < 20; ++n) {
        const auto amounts = Generated(table, false, false);
        // Gold's default count 3 is not applied in an inventory.
        EXPECT_EQ(amounts, (std::map<int32_t, int32_t>{{kTreasureArrow, 1}, {kTreasureGold, 2}}));
    }
}

TEST_F(TreasureTest, CountsPassesAndTheLimitedFlag)
{
    std::set<int32_t> totals;
    // One arrow per roll, and a threshold of 0 that level 0 always reaches, so the total is the
    // number of rolls itself.
    const int32_t ranged = ReadTable("range 2,5\ntable t,1\nsub a,0,min 1,max 1\nimage 1\n");
    for (int n = 0; n < 40; ++n)
        totals.insert(Total(Generated(ranged, false, false)));
    EXPECT_EQ(totals, (std::set<int32_t>{2, 3, 4, 5}));

    const int32_t none = ReadTable("range 0,0\ntable t,1\nsub a,0,min 1,max 1\nimage 1\n");
    EXPECT_EQ(Total(Generated(none, false, false)), 0);
    // A magical generation makes one item even when the range gives no rolls.
    EXPECT_EQ(Total(Generated(none, true, false)), 1);

    // Two magical passes: a named roll each, retried with plain rolls when
    // no choice has a name. Half the rolls miss (threshold 10, die 20).
    const int32_t magical = ReadTable("range 1,1\nmagical 2\ntable t,1\nsub a,10,min 1,max 1\nimage 1\n");
    for (int n = 0; n < 10; ++n) {
        const int32_t total = Total(Generated(magical, false, false));
        EXPECT_GE(total, 2);
        EXPECT_LE(total, 3);
    }
    // Limited: no fixed items, no passes, at most 3 to 5 items.
    const int32_t limited =
        ReadTable("range 10,10\nmagical 2\ntable f,-1\nsub g,-1,min 1,max 1\nimage 3\ntable t,1\n"
                  "sub a,0,min 1,max 1\nimage 1\n");
    totals.clear();
    for (int n = 0; n < 30; ++n) {
        const auto amounts = Generated(limited, false, true);
        EXPECT_EQ(amounts.count(kTreasureGold), 0u);
        totals.insert(Total(amounts));
    }
    EXPECT_EQ(totals, (std::set<int32_t>{3, 4, 5}));
}

TEST_F(TreasureTest, GeneratedItemsAreMarkedOwnedAndGetTheirParameter)
{
    // An amount of 4 is expected as one entry with count 4, not as four entries.
    const int32_t table = ReadTable("range 1,1\ntable t,1\nsub a,0,min 4,max 4\nimage 1\n");
    const int32_t index = List(2).GetCount();
    // The 9 is the value that must come back as kSemProperty.
    m_treasure.Generate(table, 0, 2, index, false, 9, false);
    HeldInventory inventory(List(2), index);
    ASSERT_EQ(inventory->EntryCount(), 1);
    const ObjectSemantics& semantics = inventory->Item(0).semantics;
    EXPECT_TRUE(HasSemantic(semantics, kSemGenerated));
    EXPECT_EQ(GetObjectSemantic(semantics, kSemCount), 4);
    EXPECT_EQ(GetObjectSemantic(semantics, kSemProperty), 9);
    EXPECT_LT(inventory->Item(0).x, 100);

    ObjectSemantics withFunction = Semantics({{kSemFunction, 31}});
    SetTreasureParameter(withFunction);
    const int32_t parameter = GetObjectSemantic(withFunction, kSemFunctionParameter);
    // The search stops before index 99, which holds the end mark -1 and is no parameter.
    EXPECT_NE(std::find(TreasureParameterList, TreasureParameterList + 99, parameter), TreasureParameterList + 99);
    ObjectSemantics other = Semantics({{kSemFunction, 11}});
    SetTreasureParameter(other);
    EXPECT_FALSE(HasSemantic(other, kSemFunctionParameter));
}

TEST_F(TreasureTest, ParameterDraws)
{
    EXPECT_EQ(TreasureParameterList[98], 190);
    EXPECT_EQ(TreasureParameterList[99], -1);
    EXPECT_EQ(TreasureParameterList[49], 139);
    EXPECT_EQ(TreasureParameterList[93], 183);
    // Roll n takes the entry n + 1: roll 48 gives entry 49, which is 139, and roll 97 gives entry
    // 98, which is 190. Roll 98 would land on the end mark, so from there on the result is 1.
    const int32_t cases[][2] = {{0, 4}, {97, 190}, {98, 1}, {999, 1}, {48, 139}};
    for (const auto& c : cases)
        EXPECT_EQ(TreasureParameterForRoll(c[0]), c[1]) << c[0];
}

TEST_F(TreasureTest, QualityByRollAndLevel)
{
    struct Case {
        int32_t r, level, slot;
        bool magical;
        int32_t quality;
    };
    // At level 10 in slot 2 the rows sit on the edges of the bands: 919 gives 0 and 920 gives 1,
    // 986 gives 5 and 987 falls back to 0. The highest rolls are therefore not the best. Slots 1,
    // 5 and 6 and the magical flag give 1 where slot 2 without the flag gives 0, and the flag also
    // gives 970 a 5, while 975 without it gives 3.
    const Case cases[] = {
        {500, 10, 2, false, 0}, {950, 10, 2, false, 1}, {500, 10, 2, true, 1},  {500, 10, 5, false, 1},
        {919, 10, 2, false, 0}, {920, 10, 2, false, 1}, {960, 10, 2, false, 2}, {975, 10, 2, false, 3},
        {980, 10, 2, false, 4}, {986, 10, 2, false, 5}, {987, 10, 2, false, 0}, {987, 10, 6, false, 1},
        {999, 0, 2, false, 0},  {999, 0, 1, false, 1},  {970, 10, 2, true, 5},  {999, 10, 2, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualityForRoll(c.r, c.level, c.slot, c.magical), c.quality)
            << c.r << " " << c.level << " " << c.slot << " " << c.magical;
}

TEST_F(TreasureTest, TheCacheRoundTrip)
{
    // The links come first, or the named choice below would be refused.
    LoadBladeLinks();
    // Covers the shapes a cache could lose: a threshold of -1 in a weighted group, an entry
    // without choices, a fixed group without entries and, through the unwritten b.txt, a table
    // without groups.
    WriteTextFile("dat/treasure/a.txt", "range 2,5\nmagical 1\ntable g,4\ndie size 12\n"
                                        "sub a,-1,min 1,max 2\nimage 1\nimage 5,\"Short sword\"\n"
                                        "sub b,3,min 0,max 0\ntable e,-1\n");
    WriteTextFile("dat/treasure/list.dat", "treasure id A file dat\\treasure\\a.txt\n"
                                           "treasure id B file dat\\treasure\\b.txt\n");
    ASSERT_TRUE(m_treasure.LoadList(kTreasureListFile));
    const std::string dump = Dump(m_treasure);
    // Without this check the comparison of the dumps could pass with the name missing from both.
    EXPECT_NE(dump.find("5=Short sword"), std::string::npos);
    ASSERT_TRUE(m_treasure.SaveCache(kTreasureCacheFile));
    CTreasureManager again;
    ASSERT_TRUE(again.LoadCache(kTreasureCacheFile));
    EXPECT_EQ(Dump(again), dump);

    const Bytes bytes = ReadBinaryFile("dat/treasure.cmp");
    // The file starts with the length of the tag, its closing zero included; the tag itself begins
    // at byte 4.
    EXPECT_EQ(Int32At(bytes, 0), int32_t(sizeof kTreasureCacheTag));
    // A cut file is refused and leaves no tables.
    WriteBinaryFile("dat/cut.cmp", Bytes(bytes.begin(), bytes.end() - 6));
    // This manager still holds the tables of the good load, so the count of 0 shows that a failed
    // load clears them.
    EXPECT_FALSE(again.LoadCache("dat\\cut.cmp"));
    EXPECT_EQ(again.GetTableCount(), 0);
    EXPECT_FALSE(again.LoadCache("dat\\missing.cmp"));
    // Another tag ends the program.
    Bytes other = bytes;
    // Changes the first character of the tag and leaves its length alone.
    other[4] = 'X';
    WriteBinaryFile("dat/other.cmp", other);
    const FatalResult fatal = CatchFatal([&] { again.LoadCache("dat\\other.cmp"); });
    EXPECT_NE(fatal.text.find("Bad Version"), std::string::npos);
}

TEST_F(TreasureTest, WeightsThatTakeTheTotalPastWhatAPickReachesAreRefused)
{
    // The total may reach 32768 but not pass it. After a with 30000, b would make 60000 and is
    // refused, as are c and d. A refused group adds nothing, so f still fits: 30000 + 2768 =
    // 32768. Of the negative weights -1 marks a fixed group, and -5 is refused.
    const int32_t table = ReadTable("table a,30000\nsub a,0,min 1,max 1\nimage 1\n"
                                    "table b,30000\nsub b,0,min 1,max 1\nimage 2\n"
                                    "table c,2000000000\ntable d,2000000000\ntable e,-5\ntable f,2768\n");
    EXPECT_EQ(Dump(m_treasure), "Test w32768 r1-1 m0\n"
                                " group 30000 die 20\n"
                                "  sub 0 1-1: 1\n"
                                " group 32768 die 20\n");
    // A refused group's lines have no group to join: its choices are refused too.
    const char* const refused[] = {"table b,30000", "image 2", "table c,2000000000",
                                   "table d,2000000000", "table e,-5"};
    ASSERT_EQ(Boxes().shown.size(), std::size(refused));
    for (size_t n = 0; n < std::size(refused); ++n)
        EXPECT_NE(Boxes().shown[n].text.find(std::string("Failure parsing ") + refused[n] + " (File "),
                  std::string::npos)
            << Boxes().shown[n].text;
    EXPECT_EQ(m_treasure.GetTable(table)->totalWeight, 32768);
}

TEST_F(TreasureTest, ACacheWhoseTotalDisagreesWithItsGroupsIsRefused)
{
    // The weights 4 + 3 make the total 7; the fixed group adds nothing to it.
    WriteTextFile("dat/treasure/a.txt", "table g,4\nsub a,0,min 1,max 1\nimage 1\ntable h,3\ntable e,-1\n");
    WriteTextFile("dat/treasure/list.dat", "treasure id A file dat\\treasure\\a.txt\n");
    ASSERT_TRUE(m_treasure.LoadList(kTreasureListFile));
    ASSERT_TRUE(m_treasure.SaveCache(kTreasureCacheFile));
    const Bytes bytes = ReadBinaryFile("dat/treasure.cmp");
    // The tag, the table count, one presence word, then the total.
    const size_t total = 4 + sizeof kTreasureCacheTag + 4 + 4;
    ASSERT_EQ(Int32At(bytes, total), 7);
    struct Case {
        int32_t total;
        // Writing 7 back shows that the patching itself does no harm. 6 and 8 miss the sum by one
        // on either side, and the others are negative or larger than a total may be.
        bool loads;
    } cases[] = {{7, true}, {0x7FFFFFFF, false}, {-3, false}, {6, false}, {8, false}, {40000, false}};
    for (const Case& c : cases) {
        Bytes changed = bytes;
        PutInt32(changed, total, c.total);
        WriteBinaryFile("dat/changed.cmp", changed);
        // A new manager each time, so a count of 0 or 1 comes from this load alone.
        CTreasureManager again;
        EXPECT_EQ(again.LoadCache("dat\\changed.cmp"), c.loads) << c.total;
        EXPECT_EQ(again.GetTableCount(), c.loads ? 1 : 0) << c.total;
    }
}

TEST_F(TreasureTest, NamedRollsWantAChoiceWithAName)
{
    LoadBladeLinks();
    // Three of the four choices have no name. A plain roll could return any of them, so twenty
    // blades in a row show that only named choices are considered.
    const int32_t table = ReadTable("range 0,0\ntable t,1\nsub a,0,min 1,max 1\nimage 1\nimage 2\nimage 4\n"
                                    "image 5,\"Short sword\"\n");
    for (int n = 0; n < 20; ++n) {
        TTreasureRoll roll;
        ASSERT_TRUE(m_treasure.RollNamed(table, 0, &roll));
        EXPECT_EQ(roll.objectType, kTreasureBlade);
        EXPECT_STREQ(roll.name, "Short sword");
    }
    // A magical generation of zero rolls still makes one, a named one,
    // with a statistic of its own.
    const int32_t index = List(2).GetCount();
    // The range is 0,0, so the one item found comes from the magical flag.
    m_treasure.Generate(table, 3, 2, index, true, -1, false);
    HeldInventory inventory(List(2), index);
    ASSERT_EQ(inventory->EntryCount(), 1);
    EXPECT_EQ(inventory->Item(0).objectType, kTreasureBlade);
    EXPECT_TRUE(HasSemantic(inventory->Item(0).semantics, kSemItemStatistic));
}

TEST_F(TreasureTest, ResolvingLinksGivesItemsTheirStatistics)
{
    LoadBladeLinks();
    TInventoryItem plain;
    plain.objectType = kTreasureBlade;
    // The carry value is there to be removed: resolving the link drops it and puts a statistic in
    // its place.
    plain.semantics = Semantics({{kSemItemClass, 0}, {kSemCanCarry, 5}});
    plain.ResolveLink(0);
    EXPECT_FALSE(HasSemantic(plain.semantics, kSemCanCarry));
    EXPECT_TRUE(HasSemantic(plain.semantics, kSemItemStatistic));

    // A random item: its function goes and its parameter gives the quality.
    TInventoryItem random;
    random.objectType = kTreasureBlade;
    random.semantics = Semantics({{kSemItemClass, 0}, {kSemFunction, 32}, {kSemFunctionParameter, 2}});
    random.ResolveLink(0);
    EXPECT_FALSE(HasSemantic(random.semantics, kSemFunction));
    EXPECT_FALSE(HasSemantic(random.semantics, kSemFunctionParameter));
    EXPECT_TRUE(HasSemantic(random.semantics, kSemItemStatistic));

    // Without an item class nothing more happens.
    TInventoryItem other;
    // The same function as above, but without an item class it has to stay.
    other.semantics = Semantics({{kSemFunction, 32}});
    other.ResolveLink(0);
    EXPECT_TRUE(HasSemantic(other.semantics, kSemFunction));
}

TEST_F(TreasureTest, DroppingIntoTheWorldAndRollingIntoAList)
{
    // Static, so that the lambda below can reach it without a capture. It is cleared at once
    // because it would keep its contents if the test ran twice in one process.
    static std::vector<std::vector<int32_t>> drops;
    drops.clear();
    // The sound manager is there before the types take their sounds.
    KelSoundManager sounds;
    sounds.StartSilent();
    // Each type gets a sound keyed by its own number, which lets the requests below tell which
    // object was dropped.
    for (int32_t n = 0; n < kTreasureTestTypes; ++n)
        sounds.DefineSound(0, n, 0);
    g_SoundManager = &sounds;
    // Takes the global back even when an ASSERT leaves the test early. It is declared after sounds
    // and so destroyed before it, and the pointer never outlives the manager.
    struct Unset {
        ~Unset() { g_SoundManager = nullptr; }
    } unset;
    // SetUp made the types before there was a sound manager, so they are made again to take their
    // sounds.
    StartTypes();
    // A world whose cells are the game's: the cell of (1000, 2000) is taken,
    // the floor around stands 8 high.
    auto world = std::make_unique<InventoryWorld>(m_cubes.get(), m_objects.get(), m_images.get(), m_animations.get());
    CCellManager& cells = world->cells;
    g_CellManager = &cells;
    // The raised floor gives the drops a height above 0, so that the subtraction from y can be
    // seen in the result.
    for (int32_t v = CellV(2000) - 6; v <= CellV(2000) + 6; ++v)
        for (int32_t u = CellU(1000, 2000) - 6; u <= CellU(1000, 2000) + 6; ++u)
            cells.SetCellHeight(u, v, 8);
    cells.CellAt(CellU(1000, 2000), CellV(2000)).flags |= kCellBlocked;
    TInventorySeams seams;
    seams.dropObject = [](int32_t x, int32_t y, int32_t height, int32_t type, const ObjectSemantics& semantics) {
        drops.push_back({x, y, height, type, ItemCount(semantics), HasSemantic(semantics, kSemGenerated) ? 1 : 0,
                         GetObjectSemantic(semantics, kSemProperty)});
    };
    ReplaceHooks(g_InventorySeams, seams);
    // The fixed gold and the one rolled arrow make two drops, with the fixed one first.
    const int32_t table = ReadTable("range 1,1\ntable f,-1\nsub g,-1,min 2,max 2\nimage 3\n"
                                    "table t,1\nsub a,0,min 1,max 1\nimage 1\n");
    m_treasure.GenerateForAgent(table, 0, 1000, 2000, false, 6);
    // The point moves to a free cell once at the start; each item sounds
    // there.
    int32_t x = 1000, y = 2000;
    // Repeats the search with the same arguments on the same cells to learn the expected point
    // instead of writing it down as a number.
    ASSERT_TRUE(cells.FindFreeCell(&x, &y, kTreasureCellMask, 1000, 2000, 1));
    ASSERT_NE(CellU(x, y) * 10000 + CellV(y), CellU(1000, 2000) * 10000 + CellV(2000));
    ASSERT_EQ(sounds.Requests().size(), 2u);
    for (const KelSoundRequest& request : sounds.Requests())
        EXPECT_EQ(request.variant, kTreasureDropSoundVariant);
    EXPECT_EQ(sounds.Requests()[0].key[1], kTreasureGold);
    EXPECT_EQ(sounds.Requests()[1].key[1], kTreasureArrow);
    // Gold: 2 × its default count 3; its anchor point moved to a free cell
    // again and to a place, the object standing at y minus the place's
    // height.
    int32_t placeX = x + m_objects->Parent(kTreasureGold).anchorX;
    int32_t placeY = y + m_objects->Parent(kTreasureGold).anchorY;
    ASSERT_TRUE(cells.FindFreeCell(&placeX, &placeY, kTreasureCellMask, x, y, 1));
    int32_t height = 0;
    ASSERT_TRUE(m_objects->FindPlaceForObject(&placeX, &placeY, &height, kTreasureGold));
    EXPECT_GT(height, 0) << "the cells' floor";
    ASSERT_EQ(drops.size(), 2u);
    // The last three values are the count 2 × 3 = 6, no generated mark, unlike an item made in an
    // inventory, and the property 6 passed to GenerateForAgent.
    EXPECT_EQ(drops[0], (std::vector<int32_t>{placeX, placeY - height, height, kTreasureGold, 6, 0, 6}));
    EXPECT_EQ(drops[1][3], kTreasureArrow);

    std::vector<TTreasureItem> items;
    EXPECT_EQ(m_treasure.GenerateFromList(table, 0, false, items), 2);
    EXPECT_EQ(items[0].objectType, kTreasureGold);
    // Generating into a list multiplies by the default count as a drop does, but no property is
    // handed over.
    EXPECT_EQ(ItemCount(items[0].semantics), 6);
    EXPECT_FALSE(HasSemantic(items[0].semantics, kSemProperty));
    EXPECT_EQ(items[1].objectType, kTreasureArrow);
    // The world goes before the objects, which give their sounds back.
    g_CellManager = nullptr;
    world.reset();
    Stop();
}

} // namespace
