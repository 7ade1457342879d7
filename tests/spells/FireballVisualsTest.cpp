// The fire visuals: flames shared among their animations, sparks that wait
// for the flight's end, saved records that name animations by their place,
// the light carrier's record, and the visuals a projectile carries.
#include "ProjectileFixture.h"

#include "core/ByteOrder.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "spells/FireballVisuals.h"
#include "spellfx/MagicVisualManager.h"

#include <cstdio>
#include <filesystem>

namespace {

using FireballVisualsTest = ProjectileFixture;

// Runs the callback against a stream on visual.bin and hands back the bytes it wrote, so a test
// can measure a record and patch it. ReadVisual uses the same file name, so the two overwrite each
// other's file.
template <typename Write>
Bytes VisualBytes(Write write)
{
    FILE* file = std::fopen("visual.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    write(stream);
    // Closed before the read back, since stdio may still hold the end of the record in its buffer.
    std::fclose(file);
    const std::string text = ReadWholeFile("visual.bin");
    return Bytes(text.begin(), text.end());
}

// The way back: puts the bytes, often patched by the test, into visual.bin and lets the callback
// load from them.
template <typename Read>
void ReadVisual(const Bytes& bytes, Read read)
{
    WriteTextFile("visual.bin", std::string(bytes.begin(), bytes.end()));
    FILE* file = std::fopen("visual.bin", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    read(stream);
    std::fclose(file);
}

TEST_F(FireballVisualsTest, ThreeFlamesOfTwoAnimationsShareThemAsZeroZeroOne)
{
    const int32_t ids[] = {46, 175};
    CFireBallSpell fire(3, 8, 2, ids, 2);
    ASSERT_EQ(fire.flames.size(), 3u);
    // Word 3 holds the animation's place counted from 1, so the places 0, 0, 1 read as 1, 1, 2.
    // That leaves 0 for a flame with no animation.
    EXPECT_EQ(fire.flames[0].words[3], 1);
    EXPECT_EQ(fire.flames[1].words[3], 1);
    EXPECT_EQ(fire.flames[2].words[3], 2);
    for (const TFlameRecord& flame : fire.flames) {
        EXPECT_LE(std::abs(flame.words[0]), 8);
        EXPECT_EQ(flame.words[4], 1);
    }
}

TEST_F(FireballVisualsTest, SparksWaitForThePictureAndTheEndOfTheFlight)
{
    const int32_t ids[] = {46};
    CFireBallExplosionSpell sparks(4, 8, 1, ids, 2, 0, kFlameDrawFlags);
    CSpellInstance instance;
    // The target has a position but no picture yet, and execute -1 means still in flight. The
    // three ticks below take away one obstacle at a time, so the sparks must start at the third
    // and not before.
    instance.targets.resize(1);
    instance.targets[0].x = 100;
    instance.execute = -1;
    sparks.instance = &instance;
    sparks.Tick();
    EXPECT_EQ(sparks.started, 0) << "flying";
    instance.execute = 0;
    sparks.Tick();
    EXPECT_EQ(sparks.started, 0) << "no picture";
    instance.targets[0].picture = ProjectilePixel();
    sparks.Tick();
    ASSERT_EQ(sparks.started, 1);
    for (const TFlameRecord& spark : sparks.sparks) {
        EXPECT_NEAR(spark.words[0], 100, 8);
        EXPECT_EQ(spark.words[6], 0) << "speed 0";
    }
}

TEST_F(FireballVisualsTest, SavedFlamesNameTheirAnimationByPlaceAndABadPlaceShowsNothing)
{
    TempDir dir;
    const int32_t ids[] = {46, 175};
    CFireBallSpell fire(3, 8, 2, ids, 2);
    fire.frameCounter = 5;
    Bytes bytes = VisualBytes([&](TSaveStream& s) { fire.Save(s); });
    ASSERT_EQ(bytes.size(), size_t(4 + 4 + 3 * 36 + 4 + 2 * 4 + 3 * 4 + 4 + 4));
    // Records are 36 bytes and begin at byte 8, so this is byte 92, word 3 of the third flame:
    // place 1 stored as 2.
    EXPECT_EQ(Int32At(bytes, 8 + 2 * 36 + 12), 2);
    // Byte 20 is word 3 of the first flame. With two animations 7 names none of them, so the load
    // must turn it into 0.
    PutLE32(&bytes[8 + 12], 7);
    CFireBallSpell loaded;
    ReadVisual(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(loaded.frameCounter, 5);
    EXPECT_EQ(loaded.ids, (std::vector<int32_t>{46, 175}));
    EXPECT_EQ(loaded.flames[0].words[3], 0);
    EXPECT_EQ(loaded.flames[2].words[3], 2);
}

// A saved spark or flame whose frame lies outside its animation is not
// shown; counting on from such a frame would overflow.
TEST_F(FireballVisualsTest, SavedFramesOutsideTheAnimationAreNotShown)
{
    TempDir dir;
    const int32_t ids[] = {46};
    CFireBallExplosionSpell sparks(3, 8, 1, ids, 2, 4, kFlameDrawFlags);
    CSpellInstance instance;
    instance.targets.resize(1);
    instance.targets[0].picture = ProjectilePixel();
    instance.execute = 0;
    instance.after = 100;
    sparks.instance = &instance;
    sparks.Tick();
    ASSERT_EQ(sparks.started, 1);
    Bytes bytes = VisualBytes([&](TSaveStream& s) { sparks.Save(s); });
    // One frame past the end, one below zero and one that fits the single frame. They go into word
    // 4 of each record, at bytes 24, 60 and 96.
    const int32_t frames[] = {INT32_MAX, -5, 1};
    for (int32_t j = 0; j < 3; ++j)
        PutLE32(&bytes[size_t(8 + 36 * j + 16)], frames[j]);
    CFireBallExplosionSpell loaded;
    loaded.instance = &instance;
    ReadVisual(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(loaded.sparks[0].words[4], 0);
    EXPECT_EQ(loaded.sparks[1].words[4], 0);
    EXPECT_EQ(loaded.sparks[2].words[4], 1) << "within its one frame";
    // A spark put to 0 stays there over a tick, unlike the flame below, which starts over at 1.
    loaded.Tick();
    EXPECT_EQ(loaded.sparks[0].words[4], 0);

    const int32_t flameIds[] = {46};
    CFireBallSpell fire(1, 8, 1, flameIds, 2);
    Bytes flame = VisualBytes([&](TSaveStream& s) { fire.Save(s); });
    PutLE32(&flame[8 + 16], INT32_MAX);
    CFireBallSpell back;
    back.instance = &instance;
    // The instance is shared with the sparks above, so it is put back in flight before the flame
    // ticks.
    instance.execute = -1;
    ReadVisual(flame, [&](TSaveStream& s) { back.Load(s); });
    EXPECT_EQ(back.flames[0].words[4], 0);
    back.Tick();
    EXPECT_EQ(back.flames[0].words[4], 1) << "shown again from its first frame";
}

TEST_F(FireballVisualsTest, ALightCarrierSavesItsNameAsLengthAndBytes)
{
    TempDir dir;
    CDummyLightSpell light("Dragon Fire Light");
    const Bytes bytes = VisualBytes([&](TSaveStream& s) { light.Save(s); });
    // The name is 17 bytes long and has no terminator, which makes 25 bytes in all with its length
    // at byte 4.
    ASSERT_EQ(bytes.size(), size_t(4 + 4 + 17));
    EXPECT_EQ(Int32At(bytes, 4), 17);
    CDummyLightSpell loaded;
    ReadVisual(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(loaded.name, "Dragon Fire Light");
}

TEST_F(FireballVisualsTest, AFrostArrowHandsItsSparksToTheManagerAndTakesThemAwayAtItsEnd)
{
    TempDir dir;
    std::filesystem::create_directories("dat");
    WriteTextFile("dat/magic.dat", "0 0 100 1 1 1 1\n");
    CMagicVisualManager manager;
    g_MagicVisualManager = &manager;
    CProjectile* arrow = CreateProjectile("Frost Arrow", 0, 100, 0, 500, 100, 0, 0);
    CMagicVisual* sparks = arrow->visuals[0];
    ASSERT_NE(sparks, nullptr);
    Projectiles().Add(arrow);
    EXPECT_TRUE(manager.Holds(sparks));
    EXPECT_EQ(arrow->instance.execute, -1);
    // The forced result ends the flight in the next update. The arrow is still read after that
    // update, so it has to stay alive until Clear.
    arrow->forcedFlag = 1;
    arrow->forcedResult = kHitGround;
    Projectiles().UpdateAll();
    EXPECT_EQ(arrow->instance.execute, 0) << "told to end with the flight";
    Projectiles().Clear();
    EXPECT_FALSE(manager.Holds(sparks));
    // Made but never started: the projectile deletes its own.
    delete CreateProjectile("Dragon Fire", 0, 100, 0, 500, 100, 0, 2 * 250000 + 1);
    // The manager is a local of this test, so the global must let go of it before it is destroyed.
    g_MagicVisualManager = nullptr;
}

} // namespace
