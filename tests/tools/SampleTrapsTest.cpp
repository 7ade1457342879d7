#include "support/TestSupport.h"

#include "tools/datawriters/SampleTraps.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SampleTrapsTest, TheSampleTreeHasALeverTrapAndAPoisonTrap)
{
    TempDir dir;
    std::filesystem::create_directories("tree/dat");
    ASSERT_TRUE(WriteSampleTraps("tree"));
    CTrapManager traps;
    traps.Load("tree\\dat\\traps.dat");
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
    EXPECT_TRUE(Boxes().shown.empty());
}
