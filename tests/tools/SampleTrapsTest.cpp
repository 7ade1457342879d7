/*
 * Writes the sample's traps and trap regions, loads both and checks the lever, the poison trap and
 * the pit with the region that fires it. The regions must be loaded first and stand in the global
 * region sets while the traps are read, because the trigger's region number is later used as an
 * index into that same set.
 */
#include "support/TestSupport.h"

#include "tools/datawriters/SampleTraps.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SampleTrapsTest, TheSampleTreeHasALeverTrapAPoisonTrapAndAPit)
{
    TempDir dir;
    std::filesystem::create_directories("tree/dat");
    ASSERT_TRUE(WriteSampleTraps("tree"));
    CRegionSet regions(kRegionTraps);
    regions.Load("tree\\dat\\region.006");
    CRegionSet* previous = g_RegionSets[kRegionTraps];
    g_RegionSets[kRegionTraps] = &regions;
    CTrapManager traps;
    traps.Load("tree\\dat\\traps.dat");
    // Put back before the next ASSERT: a failing one leaves the test at once, and the global would
    // go on pointing at a local set.
    g_RegionSets[kRegionTraps] = previous;
    ASSERT_EQ(traps.Count(), kSampleTrapCount);
    const CTrap& lever = *traps.Trap(0);
    EXPECT_EQ(lever.flags, kTrapLever);
    EXPECT_EQ(lever.frameCount, 2);
    ASSERT_EQ(lever.effects.size(), 2u);
    EXPECT_EQ(lever.effects[1]->kind, kTrapDoorEffect);
    EXPECT_EQ(lever.IsHarmless(), 1);
    const CTrap& poison = *traps.Trap(1);
    ASSERT_EQ(poison.effects.size(), 1u);
    EXPECT_EQ(poison.effects[0]->level, 30);
    EXPECT_EQ(poison.IsHarmless(), 0);
    // The pit: one frame of melee damage, fired by its region.
    const CTrap& pit = *traps.Trap(kSamplePitTrap);
    EXPECT_EQ(pit.frameCount, 1);
    ASSERT_EQ(pit.effects.size(), 1u);
    // The kind is settled before the cast below, which checks nothing itself.
    ASSERT_EQ(pit.effects[0]->kind, kTrapDamageEffect);
    const auto& damage = static_cast<const CTrapDamageEffect&>(*pit.effects[0]);
    EXPECT_EQ(damage.damageType, kTrapMelee);
    EXPECT_EQ(damage.value, kSamplePitDamage);
    // The only trigger belongs to the pit, so no region fires the lever or the poison trap.
    ASSERT_EQ(traps.Triggers().size(), 1u);
    EXPECT_EQ(traps.Triggers()[0].trap, kSamplePitTrap);
    const int32_t region = traps.Triggers()[0].region;
    EXPECT_EQ(regions.At(region).name, kSamplePitRegion);
    const int32_t map = regions.At(region).map;
    EXPECT_TRUE(regions.Contains(region, kSamplePitX, kSamplePitY, map));
    // Two half widths east of the middle is one half width beyond the pit's edge.
    EXPECT_FALSE(regions.Contains(region, kSamplePitX + 2 * kSamplePitHalf, kSamplePitY, map));
    EXPECT_TRUE(Boxes().shown.empty());
}
