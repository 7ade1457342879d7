/*
 * Checks the life of monster eggs: they are added, hatch into agents near a point, by group or by
 * region, and are saved, loaded, deleted or armed again. Hatching clears an egg's active flag and
 * takes it out of the index, while the record stays in the list, so egg numbers hold until a
 * deletion closes the gap. The fixture supplies an empty world, one story region and a config
 * whose generation level decides which eggs may hatch. These are reached through globals, which is
 * why TearDown puts them back.
 */
#include "AgentFixture.h"
#include "TestParty.h"

#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/EggPulse.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/SaveStream.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <algorithm>

namespace {

class EggManagerTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        // A world of one map, without cells: the eggs' map -1 is the view's
        // and every point is free.
        g_MapManager = CMapManager();
        // Level 1 lets the manual eggs of these tests hatch. SettingsAndDisabledEggs shows that 0
        // holds back generated eggs and 4 holds back manual ones.
        m_config.monsterGenerationLevel = 1;
        g_Config = &m_config;
        // Story region 0 is everything left of x = 5000 on map -1.
        const double left[] = {-1, -1, 4999, -1, 4999, 70000, -1, 70000};
        ASSERT_EQ(m_story.AddRegion(left, 4, 0, 0, -1), 0);
        // The global slot will point at a member of this fixture, so the old pointer is kept for
        // TearDown to restore before m_story is destroyed.
        m_old = g_RegionSets[kRegionStory];
        g_RegionSets[kRegionStory] = &m_story;
        m_class = AddMonsterClass();
    }
    void TearDown() override
    {
        g_RegionSets[kRegionStory] = m_old;
        g_Config = nullptr;
        AgentFixture::TearDown();
    }

    int32_t Add(int32_t x, int32_t y, int32_t group = -1, bool generated = false)
    {
        return m_eggs.AddEgg(x, y, m_class, group, -1, -1, -1, generated);
    }
    // Goes by the active flag alone; it does not check that an agent came out of the egg.
    bool Hatched(int32_t egg) const { return !(m_eggs.Egg(egg).flags & kEggActive); }

    CConfig m_config;
    CEggManager m_eggs;
    CRegionSet m_story{kRegionStory};
    CRegionSet* m_old = nullptr;
    int32_t m_class = 0;
};

TEST_F(EggManagerTest, ThePulseHatchesEggsNearTheViewOnlyWhileThePartyHasAMember)
{
    g_EggManager = &m_eggs;
    TTestParty party;
    // The stub answers -1 for every point, so the pulse finds no monster region here. The previous
    // lookup is kept and put back at the end of the test.
    const TMonsterRegionAt oldLookup = SetMonsterRegionLookup([](int32_t, int32_t, int32_t) { return -1; });
    const int32_t nearEgg = Add(10100, 20000);
    // 5000 units from the pulse's point, against 100 for the near egg.
    const int32_t farEgg = Add(15000, 20000);
    RunEggPulse(10000, 20000);
    EXPECT_FALSE(Hatched(nearEgg)) << "no party member, no hatching";
    party.SetCurrent(m_manager.AddAgent("Hero", m_class));
    // The hero is a listed agent: the pulse's respawn pass leaves it.
    m_manager.ListAgentCount = m_manager.Count();
    RunEggPulse(10000, 20000);
    EXPECT_TRUE(Hatched(nearEgg));
    EXPECT_FALSE(Hatched(farEgg));

    SetMonsterRegionLookup(oldLookup);
    g_EggManager = nullptr;
}

TEST_F(EggManagerTest, BuryCollectsByTheOctagonalEstimate)
{
    const int32_t cx = 10000;
    const int32_t cy = 20000;
    const struct {
        int32_t dx, dy;
        bool collected;
    } cases[] = {{987, 0, true}, {988, 0, false}, {1024, 0, false}, {700, 700, true}, {0, -987, true}};
    // The list starts empty, so case i becomes egg i, which the loop below relies on. The pair
    // 700, 700 lies about 990 away in a straight line, farther than 988 along an axis, yet it is
    // collected: the estimate is not the true distance.
    for (const auto& c : cases)
        Add(cx + c.dx, cy + c.dy);
    m_eggs.BuryEggs(cx, cy, kBuryRadius);
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
        // Comparing with 1 also catches an egg that was collected twice.
        const bool collected = std::count(m_eggs.Collected().begin(), m_eggs.Collected().end(), i) == 1;
        EXPECT_EQ(collected, cases[i].collected) << i;
        EXPECT_EQ(Hatched(i), cases[i].collected) << i;
    }
    // The hatched agents know their eggs.
    const CAgent* agent = nullptr;
    for (int32_t i = 0; i < m_manager.Count(); ++i)
        if (m_manager.GetAgent(i) && m_manager.GetAgent(i)->SourceEgg == 0)
            agent = m_manager.GetAgent(i);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->SourceEgg, 0);
    EXPECT_TRUE(agent->StateFlags & SF_EggSpawned);
    EXPECT_EQ(agent->X, cx + 987);
}

TEST_F(EggManagerTest, SettingsAndDisabledEggs)
{
    const int32_t manual = Add(100, 100);
    const int32_t generated = Add(120, 100, -1, true);
    m_config.monsterGenerationLevel = 0;
    m_eggs.BuryEggs(100, 100, kBuryRadius);
    EXPECT_TRUE(Hatched(manual));
    EXPECT_FALSE(Hatched(generated));

    const int32_t manual2 = Add(300, 300);
    m_config.monsterGenerationLevel = 4;
    m_eggs.BuryEggs(300, 300, kBuryRadius);
    EXPECT_FALSE(Hatched(manual2));
    // Left over from the first half: at 120, 100 it is still within reach of 300, 300, so only the
    // setting had kept it back.
    EXPECT_TRUE(Hatched(generated));

    // A disabled egg hatches neither near the view nor by group, but by region.
    m_config.monsterGenerationLevel = 1;
    const int32_t disabled = Add(500, 500, 7);
    // Despite the name, passing true switches the group off, as the two attempts below show.
    m_eggs.EnableEggs(7, true);
    m_eggs.BuryEggs(500, 500, kBuryRadius);
    m_eggs.SpawnEggGroup(7, -1);
    EXPECT_FALSE(Hatched(disabled));
    // Region 0 spans x up to 4999, so it contains the egg at 500, 500.
    m_eggs.SpawnEggsInRegion(0);
    EXPECT_TRUE(Hatched(disabled));
}

TEST_F(EggManagerTest, AGroupSpawnedWithAnAlignmentGivesItsMonstersThatAlignment)
{
    const int32_t first = Add(1000, 1000, 4);
    const int32_t second = Add(1200, 1000, 4);
    const int32_t other = Add(1400, 1000, 5);
    const int32_t before = m_manager.Count();
    m_eggs.SpawnEggGroup(4, 3);
    EXPECT_TRUE(Hatched(first));
    EXPECT_TRUE(Hatched(second));
    EXPECT_FALSE(Hatched(other));
    ASSERT_EQ(m_manager.Count(), before + 2);
    // New agents are added at the end of the list, so those from the old count onwards are the two
    // hatched here.
    for (int32_t i = before; i < m_manager.Count(); ++i)
        EXPECT_EQ(m_manager.GetAgent(i)->m_alignment, 3);
}

TEST_F(EggManagerTest, AGroupHatchesTogetherOnAnyMap)
{
    const int32_t near = Add(1000, 1000, 3);
    const int32_t far = Add(30000, 60000, 3);
    // Another map and a distance of 29000 in x rule out hatching by nearness; only the shared
    // group 3 can reach this egg.
    m_eggs.Egg(far).map = 4;
    const int32_t other = Add(31000, 60000, 5);
    m_eggs.BuryEggs(1000, 1000, kBuryRadius);
    EXPECT_TRUE(Hatched(near));
    EXPECT_TRUE(Hatched(far));
    EXPECT_FALSE(Hatched(other));
    // The id in these two calls is the group number, not the egg's place in the list. Hatched eggs
    // still count, hence 2 for group 3.
    EXPECT_EQ(m_eggs.GetHighestEggId(), 5);
    EXPECT_EQ(m_eggs.CountEggsWithId(3), 2);
}

TEST_F(EggManagerTest, FileAndSaveBlockKeepEveryByte)
{
    Add(10, 10, 1);
    Add(20, 20, -1, true);
    Add(30, 30);
    // Marks a reserved byte, to show that saving copies bytes the manager need not understand.
    m_eggs.Egg(2).reserved[51] = 0xAB;
    m_eggs.BuryEggs(10, 10, 100);
    ASSERT_TRUE(Hatched(0));
    ASSERT_TRUE(m_eggs.Save("eggs.000"));
    // The file is a four-byte count followed by 92 bytes for each egg.
    ASSERT_EQ(ReadBinaryFile("eggs.000").size(), 4u + 3 * 92);

    // The save block keeps hatched eggs hatched.
    FILE* file = std::fopen("block.sav", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    m_eggs.SaveBlock(stream);
    std::fclose(file);
    CEggManager loaded;
    file = std::fopen("block.sav", "rb");
    stream.SetFile(file);
    loaded.LoadBlock(stream);
    std::fclose(file);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_TRUE(!(loaded.Egg(0).flags & kEggActive));
    EXPECT_EQ(loaded.Egg(2).reserved[51], 0xAB);

    // The eggs file with drop generated: generated gone, the rest active,
    // maps -1 in single-map mode.
    CEggManager fresh;
    // Egg 1 was generated and is dropped, so the egg at x = 30 moves from place 2 to place 1 and
    // its position must be renumbered to match.
    ASSERT_TRUE(fresh.Load("eggs.000", true, true));
    ASSERT_EQ(fresh.Count(), 2);
    EXPECT_EQ(fresh.Egg(1).x, 30);
    EXPECT_EQ(fresh.Egg(1).position, 1);
    EXPECT_TRUE(fresh.Egg(0).flags & kEggActive);
    EXPECT_EQ(fresh.Egg(0).map, -1);
    EXPECT_EQ(fresh.IndexedCount(), 2);
}

TEST_F(EggManagerTest, DamagedInputIsRefused)
{
    Add(10, 10);
    // The count says five eggs but only three bytes follow. A refused load must leave the present
    // egg in the list.
    WriteBinaryFile("short.000", Bytes{5, 0, 0, 0, 1, 2, 3});
    EXPECT_FALSE(m_eggs.Load("short.000", false, false));
    EXPECT_EQ(m_eggs.Count(), 1);
    EXPECT_FALSE(m_eggs.Load("missing.000", false, false));
    // A group number past any group table (an egg's group sizes the table).
    Bytes farGroup(4 + kEggRecordBytes);
    farGroup[0] = 1;
    // The group is stored 16 bytes into the record, after the four-byte count. 0x7FFFFFFF is
    // 2147483647, the number quoted in the fatal text below.
    PutLE32(&farGroup[4 + 16], 0x7FFFFFFF);
    WriteBinaryFile("group.000", farGroup);
    EXPECT_FALSE(m_eggs.Load("group.000", false, false));
    EXPECT_EQ(m_eggs.Count(), 1);

    // Read as little-endian, this count is 268435455 with no records behind it. LoadBlock reports
    // bad input as a fatal error, where Load returns false.
    WriteBinaryFile("block.sav", Bytes{0xFF, 0xFF, 0xFF, 0x0F});
    FILE* file = std::fopen("block.sav", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    EXPECT_TRUE(CatchFatal([&] { m_eggs.LoadBlock(stream); }).raised);
    std::fclose(file);
    EXPECT_EQ(m_eggs.Count(), 1);

    WriteBinaryFile("block.sav", farGroup);
    file = std::fopen("block.sav", "rb");
    stream.SetFile(file);
    const auto fatal = CatchFatal([&] { m_eggs.LoadBlock(stream); });
    std::fclose(file);
    EXPECT_TRUE(fatal.raised);
    EXPECT_NE(fatal.text.find("egg 0 has group 2147483647"), std::string::npos) << fatal.text;
}

TEST_F(EggManagerTest, DeleteAndReArm)
{
    Add(10, 10);
    Add(2000, 2000, -1, true);
    Add(4000, 4000);
    // There is no egg 7, so the call must change nothing.
    m_eggs.DeleteEgg(7, true);
    EXPECT_EQ(m_eggs.Count(), 3);
    m_eggs.DeleteGeneratedEggs();
    ASSERT_EQ(m_eggs.Count(), 2);
    EXPECT_EQ(m_eggs.Egg(1).position, 1);
    EXPECT_EQ(m_eggs.Egg(1).x, 4000);

    m_eggs.BuryEggs(4000, 4000, 10);
    ASSERT_TRUE(Hatched(1));
    EXPECT_EQ(m_eggs.IndexedCount(), 1);
    // Arming again also moves the egg and returns it to the index; with a radius of 10, the next
    // search finds it only at the new place.
    m_eggs.ReArmEgg(1, 4100, 4200, -1);
    EXPECT_FALSE(Hatched(1));
    EXPECT_EQ(m_eggs.IndexedCount(), 2);
    m_eggs.BuryEggs(4100, 4200, 10);
    EXPECT_TRUE(Hatched(1));
    // Both eggs lie in the region, but egg 1 has already hatched, so only egg 0 is counted.
    EXPECT_EQ(m_eggs.DeactivateEggsInRegion(0), 1);
    EXPECT_EQ(m_eggs.IndexedCount(), 0);
}

} // namespace
