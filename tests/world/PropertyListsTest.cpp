/*
 * Runs the property-list reader on small files and checks which lines count, when the file is
 * read, how includes nest and what callers get for missing lists. The first request by name loads
 * dat/props.dat; other files come in through Load or include lines. Warnings collect in Boxes, so
 * the cases also check what raises one and what stays silent.
 */
#include "world/PropertyLists.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// For a missing list GetPropertyList returns zeros, not null, and leaves the count alone. The -1
// exposes that, so a missing list gives an empty vector here, just as an empty one does.
std::vector<int32_t> PropertyValues(CPropertyLists& lists, const char* name)
{
    int32_t count = -1;
    int32_t* values = lists.GetPropertyList(name, &count);
    if (!values || count < 0)
        return {};
    return std::vector<int32_t>(values, values + count);
}

class PropertyListsTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory("dat"); }
    TempDir dir;
    CPropertyLists lists;
};

} // namespace

TEST_F(PropertyListsTest, LinesOfTheFile)
{
    // The first entry has no list yet and is dropped, as are 2.5 and many, which are not whole
    // numbers. Bands also takes the entries after its five values. Four and Six fail because a
    // skilllist needs exactly five, and the second seven is a repeat whose 70 is not added.
    WriteTextFile("dat/props.dat",
                  "// tuning\r\n"
                  "entry 1\r\n"
                  "LIST Seven\r\n"
                  "ENTRY 7\r\n"
                  "skilllist Bands list 1,2,3,4,5\r\n"
                  "entry 6\r\n"
                  "entry -7\r\n"
                  "entry 2.5\r\n"
                  "entry many\r\n"
                  "skilllist Four list 1,2,3,4\r\n"
                  "skilllist Six list 1,2,3,4,5,6\r\n"
                  "list seven\r\n"
                  "entry 70\r\n");
    EXPECT_EQ(PropertyValues(lists, "sEVEN"), std::vector<int32_t>{7});
    EXPECT_EQ(PropertyValues(lists, "Bands"), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, -7}));
    EXPECT_TRUE(Boxes().shown.empty());
    // Lists that did not parse are missing: zeros for any level, the count untouched.
    for (const char* name : {"Four", "Six"}) {
        int32_t count = 99;
        const int32_t* values = lists.GetPropertyList(name, &count);
        ASSERT_NE(values, nullptr);
        for (int level = 0; level < 100; level += 20)
            EXPECT_EQ(values[level / 20], 0) << name << " " << level;
        EXPECT_EQ(count, 99);
    }
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_EQ(Boxes().shown[0].text, "Cannot find property list Four\nProceed ?");
}

TEST_F(PropertyListsTest, TheFileIsReadOnFirstRequestAndOnlyOnce)
{
    EXPECT_EQ(PropertyValues(lists, "A"), std::vector<int32_t>{});
    EXPECT_FALSE(lists.IsLoaded()) << "a missing file is tried again later";
    WriteTextFile("dat/props.dat", "list A\nentry 1\n");
    EXPECT_EQ(PropertyValues(lists, "A"), std::vector<int32_t>{1});
    EXPECT_TRUE(lists.IsLoaded());
    WriteTextFile("dat/props.dat", "list A\nentry 2\n");
    EXPECT_EQ(PropertyValues(lists, "A"), std::vector<int32_t>{1});
    lists.Reset();
    EXPECT_EQ(PropertyValues(lists, "A"), std::vector<int32_t>{2});
}

TEST_F(PropertyListsTest, IncludesReadFurtherFiles)
{
    WriteTextFile("dat/props.dat", "list A\nentry 1\ninclude dat\\more.dat\nentry 3\n");
    WriteTextFile("dat/more.dat", "list B\nentry 2\n");
    // The list opened in an included file stays current after it ends: entry 3 follows the
    // include, so it lands in B, not in A.
    EXPECT_EQ(PropertyValues(lists, "A"), std::vector<int32_t>{1});
    EXPECT_EQ(PropertyValues(lists, "B"), (std::vector<int32_t>{2, 3}));

    CPropertyLists missing;
    WriteTextFile("broken.dat", "include nothere.dat\n");
    // A missing include is fatal, whereas a missing dat/props.dat only leaves the lists unloaded.
    FatalResult result = CatchFatal([&] { missing.Load("broken.dat"); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Can't open nothere.dat");

    // A file that includes itself stops at the include depth.
    CPropertyLists looping;
    WriteTextFile("loop.dat", "list L\nentry 1\ninclude loop.dat\n");
    looping.Load("loop.dat");
    int32_t count = 0;
    looping.GetPropertyList("L", &count);
    // Each nested read meets list L again as a repeat and drops its entry, so the count stays 1.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Boxes().shown.back().text, "Too many nested include files: loop.dat not read\nProceed ?");

    // One that includes itself three times stops after 256 files in all,
    // said once, instead of reading itself 3^15 times.
    Boxes().shown.clear();
    CPropertyLists branching;
    WriteTextFile("branch.dat", "list L\nentry 1\ninclude branch.dat\ninclude branch.dat\ninclude branch.dat\n");
    branching.Load("branch.dat");
    branching.GetPropertyList("L", &count);
    EXPECT_EQ(count, 1);
    const std::vector<std::string> shown = ShownBoxTexts(true);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Too many include files: branch.dat not read"), 1);
    // Each file read has three include lines, so 256 files can raise at most 768 nesting warnings,
    // plus the single one for the file limit.
    EXPECT_LT(shown.size(), 1000u) << "the nested-include warnings are bounded by the files read";
}

TEST_F(PropertyListsTest, CallersIndexByLevelOverTwentyAndTheFirstListOfANameWins)
{
    // TWICE and the included healthpotion repeat earlier names in another case; their values
    // neither replace nor extend the first list.
    WriteTextFile("dat/props.dat", "skilllist HealthPotion list 10,20,30,40,50\n"
                                   "list Twice\n"
                                   "entry 1\n"
                                   "skilllist TWICE list 9,9,9,9,9\n"
                                   "include dat\\later.dat\n");
    WriteTextFile("dat/later.dat", "list healthpotion\nentry 99\n");
    struct Case {
        int level;
        int32_t value;
    };
    // Five values cover levels 0 to 99 in bands of 20: 79 / 20 = 3 gives 40, 80 / 20 = 4 gives 50.
    const Case cases[] = {{0, 10}, {19, 10}, {20, 20}, {39, 20}, {40, 30}, {60, 40}, {79, 40}, {80, 50}, {99, 50}};
    int32_t count = 0;
    const int32_t* potion = lists.GetPropertyList("healthPOTION", &count);
    ASSERT_EQ(count, 5);
    for (const Case& c : cases)
        EXPECT_EQ(potion[c.level / 20], c.value) << c.level;
    EXPECT_EQ(PropertyValues(lists, "twice"), std::vector<int32_t>{1});
    EXPECT_EQ(lists.FindList("TWICE")->values, std::vector<int32_t>{1});
    // FindList answers a missing name with null and no warning, unlike GetPropertyList, so the
    // boxes stay empty.
    EXPECT_EQ(lists.FindList("Nowhere"), nullptr);
    EXPECT_TRUE(Boxes().shown.empty());
}

// One reader for callers that index by level: 0 outside the list, for an
// empty list and for a missing one (which warns).
TEST_F(PropertyListsTest, ValuesPastEitherEndOfAListAreZero)
{
    WriteTextFile("dat/props.dat", "list Two\nentry 7\nentry 8\nlist Empty\n");
    struct Case {
        const char* list;
        int32_t index;
        int32_t value;
    } cases[] = {{"Two", 0, 7}, {"two", 1, 8},   {"Two", 2, 0},   {"Two", 4, 0},
                 {"Two", -1, 0}, {"Empty", 0, 0}, {"Nowhere", 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lists.ValueAt(c.list, c.index), c.value) << c.list << " " << c.index;
    // Only the missing list warns; an index past either end and the empty list stay silent. These
    // texts lack the "Proceed ?" line that the entries of Boxes carry.
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Cannot find property list Nowhere"});
}
