// The smoke trail: the entries it writes while its projectile flies, its
// puffs' ageing, the entries it empties after the flight, and its record.
#include "ProjectileFixture.h"

#include "core/SaveStream.h"
#include "spells/TrailVisuals.h"

#include <cstdint>
#include <cstdio>

namespace {

using TrailVisualsTest = ProjectileFixture;

// A bare instance with one target, made without the engine. An `execute` of -1 stands for a
// projectile still in flight, and 32 is the length of the after phase that follows. A trail keeps
// a pointer to the instance, so the tests declare this before the trail and it outlives it.
struct TTrailInstance {
    TTrailInstance()
    {
        instance.targets.resize(1);
        instance.execute = -1;
        instance.after = 32;
    }
    CSpellInstance instance;
};

// An entry counts as written as long as its frame is not the emptied mark; no other field is
// looked at.
bool Written(const CEffectSmokeTrail::TPuff& puff)
{
    return puff.frame != CEffectSmokeTrail::kEmptied;
}

// Tick n writes entries 2n - 1 and 2n, both modulo 14. Tick 0 has only entry 0, and tick 7 writes
// 13 and 14 % 14 = 0, where the ring closes.
TEST_F(TrailVisualsTest, InModeOneATrailOfFourteenWritesTwoEntriesATickAndWrapsAfterSeven)
{
    TTrailInstance flight;
    CEffectSmokeTrail trail(50, 2, 14, 0, 0, 0, 1, 1);
    trail.instance = &flight.instance;
    trail.Tick();
    for (int32_t entry = 0; entry < 14; ++entry)
        EXPECT_EQ(Written(trail.puffs[size_t(entry)]), entry == 0) << "tick 0 writes entry 0 alone";
    const int32_t expected[][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 0}};
    for (const auto& pair : expected) {
        // Emptying all the puffs before each tick means that whatever is written afterwards was
        // written by that tick alone.
        for (auto& puff : trail.puffs)
            puff.frame = CEffectSmokeTrail::kEmptied;
        trail.Tick();
        for (int32_t entry = 0; entry < 14; ++entry)
            EXPECT_EQ(Written(trail.puffs[size_t(entry)]), entry == pair[0] || entry == pair[1])
                << entry << " at tick " << trail.ticks - 1;
    }
}

TEST_F(TrailVisualsTest, APuffInModeOneNeverAgesAwayAndTheEndEmptiesTwoEntriesATick)
{
    TTrailInstance flight;
    CEffectSmokeTrail trail(50, 2, 14, 0, 0, 0, 1, 1);
    trail.instance = &flight.instance;
    // These ticks write entry 0, then 1 and 2, then 3 and 4, so entry 1 holds a puff from here on.
    for (int i = 0; i < 3; ++i)
        trail.Tick();
    ASSERT_GE(trail.puffs[1].frame, 0);
    flight.instance.targets[0].x = 64;
    // Each round starts puff 1 at frame 0 and asks that one tick does not empty it. Forty rounds
    // pass over the whole ring more than five times.
    for (int i = 0; i < 40; ++i) {
        trail.puffs[1].frame = 0;
        trail.Tick();
        ASSERT_GE(trail.puffs[1].frame, 0) << "held at the last frame";
        trail.puffs[1].frame = CEffectSmokeTrail::kEmptied;
    }
    // Any value but -1 ends the flight in this test. The after phase is still 32, so the trail has
    // time left to empty its entries.
    flight.instance.execute = 0;
    flight.instance.cast = flight.instance.connect = 0;
    // Read before the tick, because the entries depend on the count at its start. After 3 + 40
    // ticks it is 43, which gives 85 % 14 = 1 and 86 % 14 = 2: the pair that the flight would have
    // written next is emptied instead.
    const int32_t before = trail.ticks;
    trail.Tick();
    const int32_t a = (2 * before - 1) % 14, b = 2 * before % 14;
    EXPECT_EQ(trail.puffs[size_t(a)].frame, CEffectSmokeTrail::kEmptied);
    EXPECT_EQ(trail.puffs[size_t(b)].frame, CEffectSmokeTrail::kEmptied);
}

// Starting from 31, one tick brings the counter to the 32 of the after phase and returns 1. While
// `execute` is -1 the tick returns 0.
TEST_F(TrailVisualsTest, ATrailFinishesOnceItsFrameCounterReachesTheAfterPhase)
{
    TTrailInstance flight;
    CEffectSmokeTrail trail(50, 2, 14, 0, 0, 0, 1, 0);
    trail.instance = &flight.instance;
    EXPECT_EQ(trail.Tick(), 0) << "flying: execute is -1";
    flight.instance.execute = 0;
    trail.frameCounter = 31;
    EXPECT_EQ(trail.Tick(), 1);
}

TEST_F(TrailVisualsTest, ATrailRecordReadsBackWhole)
{
    TempDir dir;
    TTrailInstance flight;
    CEffectSmokeTrail trail(268, 2, 14, 0, 0x200000, 0xff8f2f, 3, 0);
    trail.instance = &flight.instance;
    for (int i = 0; i < 5; ++i)
        trail.Tick();
    FILE* file = std::fopen("trail.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    trail.Save(stream);
    // The test opens and closes the file itself. It must be closed before its size is read, or
    // buffered bytes could be missing.
    std::fclose(file);
    // The record is 4 + 20 + 280 + 28 = 332 bytes; the 280 are five words for each of the 14
    // puffs.
    EXPECT_EQ(ReadWholeFile("trail.bin").size(), size_t(4 + 5 * 4 + 5 * 14 * 4 + 7 * 4));
    CEffectSmokeTrail loaded;
    file = std::fopen("trail.bin", "rb");
    stream.SetFile(file);
    loaded.Load(stream);
    std::fclose(file);
    EXPECT_EQ(loaded.ticks, 5);
    EXPECT_EQ(loaded.colour, 0xff8f2f);
    EXPECT_EQ(loaded.period, 3);
    ASSERT_EQ(loaded.puffs.size(), 14u);
    EXPECT_EQ(loaded.puffs[4].frame, trail.puffs[4].frame);
}

// The largest tick count a record may carry keeps the entries in range as
// the trail ticks on: the doubled count does not overflow.
TEST_F(TrailVisualsTest, ATrailLoadedWithTheLargestTickCountWritesItsEntriesInRange)
{
    TempDir dir;
    TTrailInstance flight;
    CEffectSmokeTrail trail(50, 2, 14, 0, 0, 0, 1, 1);
    // Doubled, this count is 2147483646 and still fits a 32-bit integer; the next count,
    // 1073741824, no longer does when doubled.
    trail.ticks = INT32_MAX / 2;
    FILE* file = std::fopen("trail.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    trail.Save(stream);
    std::fclose(file);
    CEffectSmokeTrail loaded;
    file = std::fopen("trail.bin", "rb");
    stream.SetFile(file);
    loaded.Load(stream);
    std::fclose(file);
    ASSERT_EQ(loaded.ticks, INT32_MAX / 2);
    // The loaded trail is given its instance by hand before it ticks.
    loaded.instance = &flight.instance;
    loaded.Tick();
    for (auto& puff : loaded.puffs)
        puff.frame = CEffectSmokeTrail::kEmptied;
    // This tick starts at 1073741824, which leaves 1 when divided by 7, so the pair is the same as
    // at tick 1: entries 1 and 2.
    loaded.Tick();
    for (int32_t entry = 0; entry < 14; ++entry)
        EXPECT_EQ(Written(loaded.puffs[size_t(entry)]), entry == 1 || entry == 2) << entry;
}

// Saved values far out: the midpoint puff lies halfway between the saved
// point and the target, and a first frame past any animation is refused.
TEST_F(TrailVisualsTest, ATrailLoadedWithFarOutValuesStaysInRange)
{
    TempDir dir;
    TTrailInstance flight;
    flight.instance.targets[0].x = 101;
    // Saves one trail and loads it into another. A fatal error of the load is caught and returned,
    // so the file is closed in that case too.
    auto roundTrip = [](CEffectSmokeTrail& trail, CEffectSmokeTrail& loaded) {
        FILE* file = std::fopen("trail.bin", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        trail.Save(stream);
        std::fclose(file);
        file = std::fopen("trail.bin", "rb");
        stream.SetFile(file);
        const FatalResult fatal = CatchFatal([&] { loaded.Load(stream); });
        std::fclose(file);
        return fatal;
    };
    CEffectSmokeTrail far(50, 2, 14, 0, 0, 0, 1, 1);
    far.previous[0] = INT32_MAX;
    // At count 1 the next tick writes a pair, and its first entry, 1, is the midpoint puff. Count
    // 0 would write entry 0 alone.
    far.ticks = 1;
    CEffectSmokeTrail loaded;
    ASSERT_FALSE(roundTrip(far, loaded).raised);
    loaded.instance = &flight.instance;
    loaded.Tick();
    // The sum of 2147483647 and 101 needs 64 bits; its half is 1073741874. The bounds below leave
    // a few units on each side of it.
    const int64_t middle = (int64_t(INT32_MAX) + 101) / 2;
    EXPECT_GE(loaded.puffs[1].x, middle - 3);
    EXPECT_LE(loaded.puffs[1].x, middle + 4);
    // The fourth argument is the first frame. Saving takes the value as it is; it is the load that
    // refuses it.
    CEffectSmokeTrail wild(50, 2, 14, INT32_MAX, 0, 0, 1, 1);
    CEffectSmokeTrail refused;
    const FatalResult fatal = roundTrip(wild, refused);
    EXPECT_TRUE(fatal.raised);
    EXPECT_NE(fatal.text.find("first frame"), std::string::npos) << fatal.text;
}

} // namespace
