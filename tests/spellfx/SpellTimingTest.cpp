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

// A record cut short (by the end of the text or by a "#" inside it) still
// counts, its missing numbers taken as 0 for the levels and the default
// durations; a "#" written against a record's last number ends the number
// and starts a comment. A word that is not a number stops the reading.
TEST_F(SpellTimingTest, RecordsAreReadAsTheTextHoldsThem)
{
    const CSpellTiming first{1, 0, 9, 1, 1, 1, 1};
    struct Case {
        const char* text;
        std::vector<CSpellTiming> timings;
        const char* warning; // null: none
    } cases[] = {
        {"1 0 9 1 1 1 1# the first\n2 0 9 5 5 5 5\n", {first, {2, 0, 9, 5, 5, 5, 5}}, nullptr},
        {"1 0 9 1 1 1 1\n2 0 9 1 # 1 1 1\n3 0 9 2 2 2 2\n",
         {first, {2, 0, 9, 1, 16, 64, 16}, {3, 0, 9, 2, 2, 2, 2}},
         "dat\\magic.dat: record cut short (line 2)"},
        {"1 0 9 1 1 1 1\n2 0 9\n", {first, {2, 0, 9, 16, 16, 64, 16}}, "dat\\magic.dat: record cut short (line 2)"},
        // Line breaks carry no meaning inside a record.
        {"1 0 9 1 1 1 1\n4\n5", {first, {4, 5, 0, 16, 16, 64, 16}}, "dat\\magic.dat: record cut short (line 2)"},
        {"1 0 9 1 1 1 1\n\n3 0 9 x 1 1 1\n2 0 9 1 1 1 1\n", {first}, "dat\\magic.dat: expected a number (line 3)"},
        {"1 0 9 1 1 1 1\n7x\n", {first}, "dat\\magic.dat: expected a number (line 2)"},
        {"1 0 9 1 1 1 1 2 0 9 1 1 1 99999999999\n", {first}, "dat\\magic.dat: expected a number (line 1)"},
        {"-1 +2 9 -1 1 1 1\n", {{-1, 2, 9, -1, 1, 1, 1}}, nullptr},
    };
    for (const Case& c : cases) {
        Boxes().shown.clear();
        const auto timings = CMagicVisualManager::ParseTimingText(c.text, kSpellTimingText);
        EXPECT_EQ(CMagicVisualManager::TimingBytes(timings), CMagicVisualManager::TimingBytes(c.timings)) << c.text;
        const auto texts = ShownBoxTexts(true);
        if (!c.warning) {
            EXPECT_TRUE(texts.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.text;
        EXPECT_NE(texts[0].find(c.warning), std::string::npos) << texts[0];
    }
}

// The last record of the text cut short still times its spell: the table
// the program compiles holds it.
TEST_F(SpellTimingTest, ACutShortLastRecordIsCompiledAndLookedUp)
{
    WriteTextFile("dat/magic.dat", "5 0 50 1 2 3 4\n6 0 50 7");
    CMagicVisualManager manager;
    EXPECT_EQ(Lookup(manager, 6, 10), (TPhases{7, 16, 64, 16}));
    std::filesystem::remove("dat/magic.dat");
    CMagicVisualManager compiled;
    EXPECT_EQ(Lookup(compiled, 6, 10), (TPhases{7, 16, 64, 16}));
}

TEST_F(SpellTimingTest, AMissingTextGivesAnEmptyCompiledTable)
{
    CMagicVisualManager manager;
    EXPECT_TRUE(manager.Timings().empty());
    EXPECT_EQ(ReadWholeFile("dat/magic.cmp"), std::string(4, '\0'));
    EXPECT_EQ(Lookup(manager, 0, 0), (TPhases{16, 16, 64, 16}));
}

// "dat\magic.cmp" is read as its count and that many records: bytes after
// them are not looked at; a file cut short keeps the whole records it has,
// with a warning naming it.
TEST_F(SpellTimingTest, TheCompiledFileKeepsWhatItHolds)
{
    const auto file = [](int32_t count, int32_t records, size_t extra) {
        Bytes bytes;
        AppendInt32(bytes, count);
        for (int32_t r = 0; r < records; ++r)
            for (int32_t v : {r, 0, 10, 1, 2, 3, 4})
                AppendInt32(bytes, v);
        bytes.insert(bytes.end(), extra, uint8_t(0xAB));
        return bytes;
    };
    struct Case {
        Bytes bytes;
        size_t kept;
        const char* warning; // null: none
    } cases[] = {
        {file(2, 2, 5), 2, nullptr},
        {file(0, 0, 9), 0, nullptr},
        {file(3, 1, 0), 1, "dat\\magic.cmp: cut short after 1 of 3 records"},
        {file(2, 1, 27), 1, "dat\\magic.cmp: cut short after 1 of 2 records"},
        {file(-1, 1, 0), 0, "dat\\magic.cmp: damaged (32 bytes), no spell timings"},
        {Bytes{1, 0}, 0, "dat\\magic.cmp: damaged (2 bytes), no spell timings"},
    };
    for (const Case& c : cases) {
        Boxes().shown.clear();
        WriteBinaryFile("dat/magic.cmp", c.bytes);
        CMagicVisualManager manager;
        ASSERT_EQ(manager.Timings().size(), c.kept) << c.bytes.size();
        for (size_t r = 0; r < c.kept; ++r)
            EXPECT_EQ(Lookup(manager, int32_t(r), 5), (TPhases{1, 2, 3, 4})) << r;
        const auto texts = ShownBoxTexts(true);
        if (!c.warning) {
            EXPECT_TRUE(texts.empty()) << c.bytes.size();
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.bytes.size();
        EXPECT_NE(texts[0].find(c.warning), std::string::npos) << texts[0];
    }
}

} // namespace
