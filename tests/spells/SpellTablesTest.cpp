// The per-level tables: entry level / 20, and a missing list read as zeros
// after one warning.
#include "spells/SpellTables.h"
#include "support/TestSupport.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "tools/datawriters/SampleSpells.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Loads two small lists, one full and one with a single entry. The fetched tables are forgotten
// both before and after each test, because a table or a warning kept from another test would
// change what is found or counted here.
class SpellTablesTest : public ::testing::Test {
protected:
    SpellTablesTest()
    {
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("props.dat");
            writer.List("BlessBoostSize", {10, 20, 30, 40, 50});
            writer.List("ShortList", {7});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
    }
    ~SpellTablesTest() override
    {
        ForgetSpellTables();
        g_PropertyLists.Reset();
    }
    TempDir m_dir;
};

TEST_F(SpellTablesTest, TheEntryIsTheLevelOverTwenty)
{
    // The list was written as "BlessBoostSize", so finding it in lower case shows that names match
    // without regard to case.
    const SpellParameterTable& table = SpellTable("blessboostsize");
    ASSERT_FALSE(table.Missing());
    struct Case {
        // Whole-number division picks the entry: 79 / 20 is 3 and reads 40, while 80 / 20 is 4 and
        // reads 50. Level 150 would give 7 and is held at the last entry, and -3 reads the first.
        int32_t level, value;
    } cases[] = {{0, 10}, {19, 10}, {20, 20}, {79, 40}, {80, 50}, {99, 50}, {150, 50}, {-3, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(table.At(c.level), c.value) << c.level;
    // Level 99 asks for entry 4 of a list that has only entry 0, and the answer is 0, not the last
    // value, 7.
    EXPECT_EQ(SpellTable("ShortList").At(99), 0) << "past a short list's end";
}

TEST_F(SpellTablesTest, AMissingListWarnsOnceAndReadsAsZeros)
{
    Boxes().shown.clear();
    const SpellParameterTable& table = SpellTable("WizardEyeDuration");
    EXPECT_TRUE(table.Missing());
    EXPECT_EQ(table.At(60), 0);
    // The second fetch of the same missing name must add no box, so exactly one text is expected
    // below.
    SpellTable("WizardEyeDuration");
    const auto texts = ShownBoxTexts(true);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Cannot find property list WizardEyeDuration");
}

TEST_F(SpellTablesTest, TheStartupTablesAreFetchedInTheirOrder)
{
    int32_t count = 0;
    const char* const* names = StartupSpellTableNames(&count);
    ASSERT_EQ(count, 58);
    EXPECT_STREQ(names[0], "BlessBoostDuration");
    EXPECT_STREQ(names[count - 1], "LeadershipLevel");
    Boxes().shown.clear();
    FetchStartupSpellTables();
    // Of the 58 names only one is in the fixture's file, which leaves 57 warnings, one for each
    // missing table.
    EXPECT_EQ(ShownBoxTexts(true).size(), size_t(count - 1)) << "all but BlessBoostSize are missing";
}

// The sample tree holds every table the spells read, the start-up ones
// first in the order they are fetched, each read back band by band.
TEST(SampleSpellTablesTest, TheSampleHoldsEveryTableTheSpellsRead)
{
    TempDir dir;
    ForgetSpellTables();
    g_PropertyLists.Reset();
    std::filesystem::create_directories("dat");
    ASSERT_TRUE(WriteSampleSpellTables("."));
    g_PropertyLists.Load("dat/spellprops.dat");
    int32_t count = 0;
    const char* const* names = StartupSpellTableNames(&count);
    const std::vector<TSampleSpellTable>& tables = SampleSpellTables();
    // The sample must hold more than the start-up tables. Stopping here also keeps the loop below
    // from indexing past the end.
    ASSERT_GT(tables.size(), size_t(count));
    for (int32_t i = 0; i < count; ++i)
        EXPECT_STREQ(tables[size_t(i)].name, names[i]) << i;
    Boxes().shown.clear();
    for (const TSampleSpellTable& written : tables) {
        SCOPED_TRACE(written.name);
        const SpellParameterTable& table = SpellTable(written.name);
        ASSERT_FALSE(table.Missing());
        EXPECT_EQ(table.count, kSpellTableLevels);
        // Steps of 10 up to 90 visit each of the five bands twice, at its start and its middle: 40
        // and 50 both read band 2.
        for (int32_t level = 0; level < 100; level += 10)
            EXPECT_EQ(table.At(level), written.bands[size_t(level / 20)]) << level;
    }
    EXPECT_TRUE(ShownBoxTexts(true).empty());
    // This test has no fixture, so it clears the tables and lists itself, at the end as at the
    // start.
    ForgetSpellTables();
    g_PropertyLists.Reset();
}

} // namespace
