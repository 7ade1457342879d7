// The spell timing table: its text form, the compiled file and the lookup.
#include "spellfx/MagicVisualManager.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleSpells.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct TPhases {
    int32_t cast, connect, execute, after;
    bool operator==(const TPhases&) const = default;
};

TPhases Lookup(const CMagicVisualManager& manager, int32_t type, int32_t level)
{
    TPhases p{};
    manager.GetSpellTiming(type, level, p.cast, p.connect, p.execute, p.after);
    return p;
}

class SpellTimingTest : public ::testing::Test {
protected:
    SpellTimingTest() { std::filesystem::create_directories("dat"); }
    TempDir m_dir;
};

TEST_F(SpellTimingTest, TheSampleTextCompilesToTheRecordsByteForByte)
{
    ASSERT_TRUE(WriteSampleSpells("."));
    CMagicVisualManager manager;
    ASSERT_EQ(manager.Timings().size(), SampleSpellTimings().size());
    // Count, then each record's seven int32 in order.
    Bytes expected;
    AppendInt32(expected, int32_t(SampleSpellTimings().size()));
    for (const CSpellTiming& t : SampleSpellTimings())
        for (int32_t v : {t.type, t.levelMinimum, t.levelMaximum, t.cast, t.connect, t.execute, t.after})
            AppendInt32(expected, v);
    const std::string written = ReadWholeFile("dat/magic.cmp");
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
    // A second manager reads the compiled file, not the text.
    std::filesystem::remove("dat/magic.dat");
    CMagicVisualManager again;
    EXPECT_EQ(CMagicVisualManager::TimingBytes(again.Timings()), expected);
}

TEST_F(SpellTimingTest, LookupTakesTheFirstRecordCoveringTheLevelElseTheDefaults)
{
    WriteTextFile("dat/magic.dat", "# two overlapping records\n"
                                   "5 0 50 1 2 3 4\n"
                                   "5 40 100 9 9 9 9\n"
                                   "7 10 10 1 1 1 1\n");
    CMagicVisualManager manager;
    struct Case {
        int32_t type, level;
        TPhases phases;
    } cases[] = {
        {5, 45, {1, 2, 3, 4}},     // the earlier record wins
        {5, 50, {9, 9, 9, 9}},     // its maximum is not covered
        {5, 0, {1, 2, 3, 4}},
        {7, 10, {16, 16, 64, 16}}, // an empty range never matches
        {22, 3, {16, 16, 64, 16}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lookup(manager, c.type, c.level), c.phases) << c.type << " " << c.level;
}

TEST_F(SpellTimingTest, ACommentCountsOnlyWhereARecordMayBegin)
{
    const auto timings = CMagicVisualManager::ParseTimingText("  # note\n1 2 3\n 4 5 6 7\n# next\n\t2 0 1 0 0 0 0", "t");
    ASSERT_EQ(timings.size(), 2u);
    EXPECT_EQ(timings[0].type, 1);
    EXPECT_EQ(timings[0].after, 7);
    EXPECT_EQ(timings[1].type, 2);
    EXPECT_TRUE(ShownBoxTexts().empty());
}

TEST_F(SpellTimingTest, ABadTableStopsWithAWarningNamingFileAndLine)
{
    struct Case {
        const char* text;
        size_t kept;
        const char* warning;
    } cases[] = {
        {"1 0 9 1 1 1 1\n2 0 9 1 # 1 1 1\n", 1, "dat\\magic.dat: expected a number (line 2)"},
        {"1 0 9 1 1 1 1\n\n3 0 9 x 1 1 1\n", 1, "dat\\magic.dat: expected a number (line 3)"},
        {"1 0 9 1 1 1 1\n2 0 9\n", 1, "dat\\magic.dat: record cut short (line 3)"},
    };
    for (const Case& c : cases) {
        Boxes().shown.clear();
        const auto timings = CMagicVisualManager::ParseTimingText(c.text, kSpellTimingText);
        EXPECT_EQ(timings.size(), c.kept) << c.text;
        const auto texts = ShownBoxTexts(true);
        ASSERT_EQ(texts.size(), 1u) << c.text;
        EXPECT_NE(texts[0].find(c.warning), std::string::npos) << texts[0];
    }
}

TEST_F(SpellTimingTest, AMissingTextGivesAnEmptyCompiledTable)
{
    CMagicVisualManager manager;
    EXPECT_TRUE(manager.Timings().empty());
    EXPECT_EQ(ReadWholeFile("dat/magic.cmp"), std::string(4, '\0'));
    EXPECT_EQ(Lookup(manager, 0, 0), (TPhases{16, 16, 64, 16}));
}

TEST_F(SpellTimingTest, ADamagedCompiledFileIsRefusedWithAWarning)
{
    Bytes bytes;
    AppendInt32(bytes, 3); // three records announced, one there
    for (int i = 0; i < 7; ++i)
        AppendInt32(bytes, i);
    WriteTextFile("dat/magic.cmp", std::string(bytes.begin(), bytes.end()));
    CMagicVisualManager manager;
    EXPECT_TRUE(manager.Timings().empty());
    ASSERT_EQ(ShownBoxTexts(true).size(), 1u);
    EXPECT_NE(ShownBoxTexts(true)[0].find("dat\\magic.cmp: damaged"), std::string::npos);
}

} // namespace
