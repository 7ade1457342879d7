/*
 * Checks the global list of attractors: how they take slots, are found by distance and run out.
 * Constructing one enters it in the list and deleting it frees its slot, which is why plain new
 * expressions are enough here.
 */
#include "agents/Attractor.h"

#include <gtest/gtest.h>

namespace {

// The list is global: every test starts from an empty one.
class AttractorTest : public testing::Test {
protected:
    void SetUp() override { CAttractor::FreeAll(); }
    void TearDown() override { CAttractor::FreeAll(); }
};

} // namespace

TEST_F(AttractorTest, FoundInSlotOrderWithinTheRadius)
{
    auto* far = new CAttractor(1000, 0, 0, 10);
    auto* left = new CAttractor(-100, 0, 5, 10);
    auto* right = new CAttractor(100, 0, 900, 10);
    EXPECT_EQ(left->Slot, 1);
    // Both lie 100 away, estimated as 103, which fits into 104. The third coordinate, 5 against
    // 900, does not count.
    EXPECT_EQ(CAttractor::FindNear(0, 0, 0, 104), left) << "same distance: the lower slot";
    EXPECT_EQ(CAttractor::FindNear(0, 0, 0, 102), nullptr) << "octagonal 100 + 3 + 0";
    EXPECT_EQ(CAttractor::FindNear(1000, 0, -50, 0), far);
    delete left;
    EXPECT_EQ(CAttractor::FindNear(0, 0, 0, 104), right);
    auto* next = new CAttractor(0, 0, 0, 10);
    EXPECT_EQ(next->Slot, 1) << "the freed slot is taken again";
    EXPECT_EQ(CAttractor::Slots().size(), 16u);
    // Three are alive, in slots 0 to 2; fourteen more make 17, one too many for 16 slots.
    for (int i = 0; i < 14; ++i)
        new CAttractor(0, 0, 0, 10);
    EXPECT_EQ(CAttractor::Slots().size(), 32u) << "grows by 16";
}

TEST_F(AttractorTest, AgeWithTicks)
{
    auto* hit = new CAttractor(0, 0, 0, 8 * 24);
    auto* forever = new CAttractor(0, 0, 0, 0);
    // 191 ticks leave 1 of 192. The next tick deletes the attractor, so its pointer must not be
    // used after that.
    for (int tick = 1; tick < 192; ++tick)
        CAttractor::TickAll();
    EXPECT_EQ(hit->TicksLeft, 1);
    CAttractor::TickAll();
    EXPECT_EQ(CAttractor::Slots()[0], nullptr) << "gone after 192 pulses";
    EXPECT_EQ(CAttractor::Slots()[1], forever) << "a lifetime of 0 never ends by itself";
    EXPECT_EQ(forever->TicksLeft, 0) << "and is not counted on";
    auto* negative = new CAttractor(0, 0, 0, -5);
    CAttractor::TickAll();
    EXPECT_EQ(negative->TicksLeft, -5);
    EXPECT_EQ(CAttractor::Slots()[negative->Slot], negative);
    EXPECT_EQ(CAttractor::Slots().size(), 16u) << "the list does not shrink";
}
