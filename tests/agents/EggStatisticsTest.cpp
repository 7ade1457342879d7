/*
 * Checks the experience sums behind the egg statistics and the text files written from them. Plain
 * functions turn experience into a party level and balance an egg's experience against that level.
 * The fixture then lays six eggs over three named monster regions and compares the files in the
 * stats folder. A single region file shows plain experience, while the totals walk the regions in
 * order and balance each one against the level the party has gained so far, so the order of the
 * regions matters.
 */
#include "AgentFixture.h"

#include "agents/EggManager.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <cstdio>
#include <filesystem>

namespace {

TEST(EggBalanceTest, EquivalentLevelIsTheRealRootOfTheCubic)
{
    // A^3 - A = 0.003 x: A = 2 at x = 2000, 3 at 8000, 10 at 330000; no
    // experience stands for level 1 (where the square root is imaginary).
    const struct {
        // The values sit just beside the exact steps, where rounding of the root could tip the
        // level either way. For 100000 the right side is 300, between 6^3 - 6 = 210 and 7^3 - 7 =
        // 336, which gives 6.
        int64_t experience;
        int32_t level;
    } cases[] = {{0, 1},      {100, 1},    {1999, 1},   {2001, 2},       {7999, 2},
                 {8001, 3},   {100000, 6}, {330001, 10}, {1000000, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(EquivalentPartyLevel(c.experience), c.level) << c.experience;
}

TEST(EggBalanceTest, ExperienceIsBalancedAgainstThePartyLevel)
{
    EXPECT_EQ(EggExperience(5, 0), 470);
    // The second argument is a gain in percent: 470 x 1.2 = 564.
    EXPECT_EQ(EggExperience(5, 20), 564);
    EXPECT_EQ(EggExperience(2, 50), 228);
    EXPECT_EQ(EggExperience(1, 0), 50);
    const struct {
        int32_t classLevel, partyLevel;
        int64_t experience, balanced;
    } cases[] = {
        {5, 1, 470, 496}, // 16 x 470 / 288 = 26 more
        {5, 8, 470, 456}, // 9 x 470 / 288 = 14 less
        {5, 5, 470, 470},
        {1, 40, 50, 0},   // never below nothing
    };
    // The correction is the squared level difference times the experience over 288, cut to a whole
    // number: 9 x 470 / 288 is 14.7 and counts as 14. For level 1 against 40 it is 1521 x 50 / 288
    // = 264, more than the 50 there is, so the result stops at 0.
    for (const auto& c : cases)
        EXPECT_EQ(BalancedExperience(c.classLevel, c.partyLevel, c.experience), c.balanced)
            << c.classLevel << " against " << c.partyLevel;
}

class EggStatisticsTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        g_MapManager = CMapManager();
        m_old = g_RegionSets[kRegionMonster];
        g_RegionSets[kRegionMonster] = &m_regions;
        m_orc = AddMonsterClass("set level 5\n");
        m_manager.GetClass(m_orc)->name = "Orc";
        m_bat = AddMonsterClass("set level 2\nset gain 50\n");
        m_manager.GetClass(m_bat)->name = "Bat";
        // Three squares side by side on the one map.
        for (const char* name : {"Cave", "Hill", "Marsh"}) {
            // Count grows with each AddRegion, so the squares start at x = 0, 1000 and 2000, and
            // the region numbers follow the order of the names.
            const double x = 1000.0 * m_regions.Count();
            const double square[] = {x, 0, x + 999, 0, x + 999, 999, x, 999};
            const int32_t n = m_regions.AddRegion(square, 4, 0, 0, -1);
            m_regions.SetName(n, name);
        }
        // The cave: two manual orcs and a generated bat; one orc on the
        // hill, generated; a bat in the marsh; an orc outside every region.
        m_eggs.AddEgg(100, 100, m_orc, -1, -1, -1, -1, false);
        m_eggs.AddEgg(200, 100, m_orc, -1, -1, -1, -1, false);
        m_eggs.AddEgg(300, 100, m_bat, -1, -1, -1, -1, true);
        m_eggs.AddEgg(1100, 100, m_orc, -1, -1, -1, -1, true);
        m_eggs.AddEgg(2100, 100, m_bat, -1, -1, -1, -1, false);
        // At x = 5000 this orc is beyond the last square, which ends at 2999, so no total below
        // may include it.
        m_eggs.AddEgg(5000, 100, m_orc, -1, -1, -1, -1, false);
    }
    void TearDown() override
    {
        g_RegionSets[kRegionMonster] = m_old;
        AgentFixture::TearDown();
    }

    // Builds the expected line for one monster class. The clicks and hits come from
    // EstimateFightLength itself, so the comparison checks that the right party level was used and
    // the line is laid out correctly, not whether the estimate is good.
    std::string FightLine(int32_t classIndex, int32_t frequency, double percent, int32_t xp, int32_t level,
                          int32_t partyLevel)
    {
        int32_t clicks = 0, hits = 0;
        m_manager.GetClass(classIndex)->EstimateFightLength(partyLevel, &clicks, &hits);
        char line[256];
        std::snprintf(line, sizeof line,
                      "Monster %s - Frequency %d (%f %%)- Total xp =%d - Level=%d - Player clicks=%d - Hits on "
                      "player=%d\n",
                      m_manager.GetClass(classIndex)->name.c_str(), frequency, percent, xp, level, clicks, hits);
        return line;
    }

    CEggManager m_eggs;
    CRegionSet m_regions{kRegionMonster};
    CRegionSet* m_old = nullptr;
    int32_t m_orc = 0;
    int32_t m_bat = 0;
};

TEST_F(EggStatisticsTest, ARegionFileCountsItsEggsAndTheirExperience)
{
    // The folder must not exist beforehand, which shows that the writer creates it. The manual
    // orcs below give 2 x 470 = 940, without balancing, and the bat gives 228.
    ASSERT_FALSE(std::filesystem::exists("stats"));
    ASSERT_TRUE(m_eggs.WriteRegionStatistics(0));
    EXPECT_EQ(ReadWholeFile("stats/Cave.txt"), "Region : Cave\n"
                                                "Map : -1\n"
                                                "Amount of generated eggs: 1\n"
                                                "Amount of manual eggs: 2\n"
                                                "Total amount of eggs 3\n"
                                                "Total experience generated eggs: 228\n"
                                                "Total experience manual eggs: 940\n"
                                                "Total experience points: 1168\n"
                                                "Total gold value: 0\n");
    // No region, no file.
    EXPECT_FALSE(m_eggs.WriteRegionStatistics(7));
    // An unknown region number is reported only by the return value, without a message box.
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(EggStatisticsTest, ARegionNameCannotLeaveTheStatsFolder)
{
    // Both kinds of slash become underscores in the file name, so the dots no longer lead to a
    // parent folder. The text inside keeps the name unchanged.
    m_regions.SetName(1, "..\\..\\hill/top");
    ASSERT_TRUE(m_eggs.WriteRegionStatistics(1));
    EXPECT_TRUE(std::filesystem::exists("stats/.._.._hill_top.txt"));
    EXPECT_TRUE(ReadWholeFile("stats/.._.._hill_top.txt").starts_with("Region : ..\\..\\hill/top\nMap : -1\n"));
}

TEST_F(EggStatisticsTest, TheTotalsFollowTheRegionListAndCarryTheExperience)
{
    std::filesystem::create_directory("stats");
    // The list uses CRLF line ends, which must not become part of the names. Hill stands before
    // Cave although its region number is higher, so the totals must follow the list.
    WriteTextFile("stats/regionlist.txt", "Hill\r\nNowhere\r\nCave\r\n");
    // The missing name is reported but does not stop the run, and the regions that were found are
    // still written. The second box appears because Marsh is not listed.
    ASSERT_TRUE(m_eggs.WriteAllStatistics());
    ASSERT_EQ(Boxes().shown.size(), 2u);
    EXPECT_EQ(Boxes().shown[0].text, "Can't find region Nowhere from regionlist in monsterregions");
    EXPECT_EQ(Boxes().shown[1].text, "Warning : Regionlist in stats folder does not contain all monster regions\n"
                                     "Stats will only be generated for regions in regionlist");
    // The marsh is not in the list.
    EXPECT_TRUE(std::filesystem::exists("stats/Hill.txt"));
    EXPECT_TRUE(std::filesystem::exists("stats/Cave.txt"));
    EXPECT_FALSE(std::filesystem::exists("stats/Marsh.txt"));

    // The hill's orc meets a party of level 1 (no experience yet): 470 plus
    // 16 x 470 / 288 = 496; so do the cave's orcs (1488 is still level 1);
    // the bat (level 2) gets 228 plus 1 x 228 / 288 = 228.
    const std::string expected =
        "Amount of generated eggs: 2\n"
        "Amount of manual eggs: 2\n"
        "Total amount of eggs 4\n"
        "Total experience generated eggs: 724\n"
        "Total experience manual eggs: 992\n"
        "Total experience story: 572\n"
        "Total experience points: 2288\n"
        "Total gold : 0\n"
        "\nClass overview\nName,Frequency\nBat,1\nOrc,3\n"
        "\nObject overview\nName,Frequency,TotalValue\n"
        "\nRegion overview\n"
        "\nRegion : Hill\n"
        "Amount of generated eggs: 1\n"
        "Amount of manual eggs: 0\n"
        "Total amount of eggs 1\n"
        "Total experience generated eggs: 496\n"
        "Total experience manual eggs: 0\n"
        "Total experience points: 496\n"
        "Total gold value: 0\n"
        "Accumulated experience: 496\n"
        "Equivalent level: 1\n" +
        FightLine(m_orc, 1, 100.0, 496, 5, 1) +
        "Average necessary full health potions:0\n"
        "Accumulated full health potions:0\n"
        "Total gold value: 0\n"
        "Accumulated gold: 0\n"
        "Total accumulated gold we would have wanted at this point:0\n"
        "Actual Gold/Expected gold ratio:  0.00\n"
        "\nRegion : Cave\n"
        "Amount of generated eggs: 1\n"
        "Amount of manual eggs: 2\n"
        "Total amount of eggs 3\n"
        "Total experience generated eggs: 228\n"
        "Total experience manual eggs: 992\n"
        "Total experience points: 1220\n"
        "Total gold value: 0\n"
        "Accumulated experience: 1716\n"
        "Equivalent level: 1\n" +
        FightLine(m_orc, 2, 200.0 / 3, 992, 5, 1) + FightLine(m_bat, 1, 100.0 / 3, 228, 2, 1);
    // Generated experience is 496 + 228 = 724 and manual 2 x 496 = 992, together 1716. The story's
    // 572 is a third of that and brings the total to 2288, but the accumulated 1716 leaves it out.
    // Level 2 needs 2000, so the party is still at level 1 after the cave. Of the six eggs, the
    // marsh bat and the orc outside the regions are missing from the count of 4.
    const std::string totals = ReadWholeFile("stats/totals.txt");
    ASSERT_GE(totals.size(), expected.size());
    EXPECT_EQ(totals.substr(0, expected.size()), expected);
    // What follows the cave's fight lines is not compared word for word. The search starts behind
    // the expected text so that the hill's own potion line cannot satisfy it.
    EXPECT_NE(totals.find("Accumulated full health potions:", expected.size()), std::string::npos);
}

TEST_F(EggStatisticsTest, WithoutARegionListEveryRegionButTheMarkedOnesCounts)
{
    // Marks the hill, region 1, which leaves it out when there is no list. No warning is due,
    // since nothing was asked for by name.
    m_regions.Mark(1);
    ASSERT_TRUE(m_eggs.WriteAllStatistics());
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_TRUE(std::filesystem::exists("stats/Cave.txt"));
    EXPECT_FALSE(std::filesystem::exists("stats/Hill.txt"));
    EXPECT_TRUE(std::filesystem::exists("stats/Marsh.txt"));
    const std::string totals = ReadWholeFile("stats/totals.txt");
    // Three eggs in the cave and one in the marsh.
    EXPECT_NE(totals.find("Total amount of eggs 4\n"), std::string::npos) << totals;
    EXPECT_NE(totals.find("\nRegion : Cave\n"), std::string::npos);
    EXPECT_EQ(totals.find("\nRegion : Hill\n"), std::string::npos);
}

TEST_F(EggStatisticsTest, AFolderInTheWayStopsTheWriting)
{
    // A folder with the name of the first region's file makes opening that file fail.
    std::filesystem::create_directories("stats/Cave.txt");
    EXPECT_FALSE(m_eggs.WriteAllStatistics());
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Couldn't open stats\\Cave.txt for writing");
    // The totals must not appear after a failed region file, and the single box shows that the run
    // ended at the first failure.
    EXPECT_FALSE(std::filesystem::exists("stats/totals.txt"));
}

} // namespace
