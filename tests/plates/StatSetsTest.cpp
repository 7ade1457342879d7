// The party's stat-set table: entries by agent, points and the changed
// flag, limits, and the keys before and after.
#include "plates/StatSets.h"

#include <gtest/gtest.h>

namespace {

// The stat-set table is shared by the whole process, so the destructor empties it after each test.
// No test finds entries left by another, and each adds the keys it needs.
class StatSetsTest : public testing::Test {
protected:
    ~StatSetsTest() override { ClearStatSets(); }
};

} // namespace

TEST_F(StatSetsTest, AKeyWithoutAnEntryGivesNothingAndChangesNothing)
{
    // Key 4 is present so that a lookup which wrongly fell back to some other entry would show.
    // The gain for key 9 must not land on it.
    AddStatSet(4);
    EXPECT_EQ(FindStatSetUpgrades(9), nullptr);
    EXPECT_EQ(FindStatSetLimits(9), nullptr);
    EXPECT_EQ(GetStatSetPoints(9), 0);
    AddStatSetPoints(9, 5);
    EXPECT_EQ(GetStatSetPoints(4), 0);
    EXPECT_EQ(NextStatSetKey(9), -1);
    EXPECT_EQ(PrevStatSetKey(9), -1);
    EXPECT_EQ(StatSetUpgradesReachLimits(9), 0);
}

TEST_F(StatSetsTest, PointsSetTheChangedFlagUnlessAGainEndsAtZeroWithNothingPlaced)
{
    struct Case {
        int32_t startPoints;
        int32_t upgrade;
        int32_t n;
        int32_t points;
        int32_t changed;
    };
    const Case cases[] = {
        {0, 0, 10, 10, 1},  // a level gain
        {3, 0, -1, 2, 1},   // a point spent
        {-2, 0, 2, 0, 0},   // a gain back to zero with nothing placed
        {-2, 1, 2, 0, 1},   // the same with an upgrade pending
        {1, 0, -1, 0, 1},   // the last point spent
    };
    for (const Case& c : cases) {
        ClearStatSets();
        AddStatSet(0);
        // A non-zero start sets the changed flag by itself, so the clear that follows resets it
        // before the step under test. In the third case -2 + 2 ends at 0 with no upgrade and the
        // flag stays 0; in the last 1 - 1 also ends at 0, but a loss still sets it.
        AddStatSetPoints(0, c.startPoints);
        ClearStatSetUpgrades(0);
        FindStatSetUpgrades(0)[2] = c.upgrade;
        AddStatSetPoints(0, c.n);
        EXPECT_EQ(GetStatSetPoints(0), c.points) << c.startPoints << " + " << c.n;
        EXPECT_EQ(HasStatSetChanges(0), c.changed) << c.startPoints << " + " << c.n << " upgrade " << c.upgrade;
    }
}

TEST_F(StatSetsTest, ClearingUpgradesKeepsPointsAndLimits)
{
    AddStatSet(0);
    AddStatSetPoints(0, 10);
    for (int i = 0; i < kStatAttributeCount; ++i)
        FindStatSetLimits(0)[i] = 10;
    FindStatSetUpgrades(0)[kStatDexterity] = 3;
    ClearStatSetUpgrades(0);
    EXPECT_EQ(FindStatSetUpgrades(0)[kStatDexterity], 0);
    EXPECT_EQ(HasStatSetChanges(0), 0);
    EXPECT_EQ(GetStatSetPoints(0), 10);
    EXPECT_EQ(FindStatSetLimits(0)[kStatMaxStamina], 10);
    // The limits are 10 and the upgrades 0 here. Once each upgrade equals its limit the answer
    // turns to 1, so equality counts as reached.
    EXPECT_EQ(StatSetUpgradesReachLimits(0), 0);
    for (int i = 0; i < kStatAttributeCount; ++i)
        FindStatSetUpgrades(0)[i] = 10;
    EXPECT_EQ(StatSetUpgradesReachLimits(0), 1);
}

TEST_F(StatSetsTest, KeysFollowTheTableAndWrapAndARemovedEntryClosesTheGap)
{
    for (int32_t key : {0, 5, 7})
        AddStatSet(key);
    EXPECT_EQ(NextStatSetKey(0), 5);
    EXPECT_EQ(NextStatSetKey(7), 0);
    EXPECT_EQ(PrevStatSetKey(0), 7);
    AddStatSetPoints(7, 4);
    // The key 5 sits between 0 and 7, so 7 becomes the direct successor of 0 once it goes.
    RemoveStatSet(5);
    EXPECT_EQ(StatSetCount(), 2);
    EXPECT_EQ(NextStatSetKey(0), 7);
    EXPECT_EQ(GetStatSetPoints(7), 4) << "the entry after the gap keeps its values";
    ClearStatSets();
    EXPECT_EQ(StatSetCount(), 0);
    // An empty table answers -1, just as a table without the key does.
    EXPECT_EQ(NextStatSetKey(0), -1);
}
