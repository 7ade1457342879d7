// The freeze's ice visual and the panic whirls: how many crystals fly, how
// they fade, when sparkles rise and what they draw, and which twist each
// frame of the vortex shows.
#include "ScriptVisualFixture.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "effects/EffectProcessor.h"
#include "effects/FreezeImageEffect.h"
#include "graphics/GlowSprites.h"
#include "graphics/ImageFilter.h"
#include "graphics/Sprite.h"
#include "spellfx/IceMagic.h"
#include "spellfx/PanicVortex.h"
#include "spellfx/SimpleIceMagic.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Each test gets one target 100 units from the source and phases of 4, 6, 60 and 10 frames. The
// execute phase therefore starts at frame 4 + 6 = 10 and ends at frame 10 + 60 = 70. Many of the
// expected numbers below are worked out from these, so a change here moves them too.
class HoldVisualsTest : public ScriptVisualFixture {
protected:
    HoldVisualsTest()
        : ScriptVisualFixture("magic/freeze.mgc", "name \"Freeze Source\" x := 1;\nname \"Freeze Target\" x := 2;\n")
    {
        m_instance.cast = 4;
        m_instance.connect = 6;
        m_instance.execute = 60;
        m_instance.after = 10;
        m_instance.source.x = 0;
        m_instance.source.z = 0;
        CSpellTarget target;
        target.picture = m_picture;
        target.height = 40;
        target.x = 100;
        m_instance.targets = {target};
        // These scripts do nothing but set a variable, so what the panic tests find drawn comes
        // from the visual's own code and not from a script.
        WriteTextFile("magic/panic.mgc", "name \"Panic Source\" x := 1;\nname \"Panic Target\" x := 2;\n");
        WriteTextFile("magic/panicapp.mgc",
                      "name \"Panic Reappearance Source\" x := 1;\nname \"Panic Reappearance Target\" x := 2;\n");
    }
    // The instance is set before the visual is added, because tests read values that depend on it,
    // such as the crystal count, right after this call. The manager then holds the visual: tests
    // take it off with RemoveSpell or ClearAll and do not delete it.
    template <typename T>
    T* Started(T* visual)
    {
        visual->instance = &m_instance;
        m_manager.AddSpell(visual, 0, true);
        return visual;
    }
    // Moves forward only: a frame already reached ticks nothing. The result of Tick is ignored, so
    // f has to be a frame the visual still reaches.
    template <typename T>
    static void TickTo(T& visual, int32_t f)
    {
        while (visual.phaseCounter < f)
            visual.Tick();
    }
};

// Offsets of 60 and 80 make a ground distance of 100, and 100 * 0.24 = 24 is even already, so that
// case and the straight 100 agree. The last case shows that a connect phase of no length leaves
// the count alone.
TEST_F(HoldVisualsTest, TheCrystalCountFollowsTheGroundDistanceAndIsEven)
{
    struct Case {
        int32_t dx, dz, connect;
        int32_t crystals;
    };
    // 0.24 a unit: 4 units make none, 5 make one, which becomes two.
    for (const Case c : {Case{0, 0, 6, 0}, Case{4, 0, 6, 0}, Case{5, 0, 6, 2}, Case{60, 80, 6, 24},
                         Case{100, 0, 6, 24}, Case{100, 0, 0, 0}}) {
        SCOPED_TRACE(c.dx);
        m_instance.targets[0].x = c.dx;
        m_instance.targets[0].z = c.dz;
        m_instance.connect = c.connect;
        // Every case starts from the same random sequence and so repeats from run to run. The
        // variant is still checked by its range, not by one value.
        SeedRand(3);
        CIceMagic* ice = Started(new CIceMagic);
        EXPECT_EQ(ice->CrystalCount(), c.crystals);
        EXPECT_GE(ice->blockVariant, 0);
        EXPECT_LE(ice->blockVariant, 2);
        m_manager.RemoveSpell(ice);
    }
}

// Both fade values fit 255 - 255 * n / 12 in whole numbers, with n the frames since the cast: n =
// 1 gives 255 - 21 = 234 and n = 11 gives 255 - 233 = 22.
TEST_F(HoldVisualsTest, CrystalsFadeOverTwelveFramesAfterTheCast)
{
    CIceMagic* ice = Started(new CIceMagic);
    EXPECT_EQ(ice->crystalFade, 0);
    TickTo(*ice, m_instance.cast + 1);
    EXPECT_EQ(ice->crystalFade, 234);
    TickTo(*ice, m_instance.cast + 11);
    EXPECT_EQ(ice->crystalFade, 22);
    TickTo(*ice, m_instance.cast + 20);
    EXPECT_EQ(ice->crystalFade, 22) << "held once the crystals are gone";
    // The tints climb by 4 in each of the three colour bytes, from 3 to 3 + 15 * 4 = 63, so no
    // byte carries into the next and every tint stays grey.
    EXPECT_EQ(g_IceGreyTints[0], 0x030303);
    EXPECT_EQ(g_IceGreyTints[15], 0x030303 + 15 * 0x040404);
}

// The sparkles of the execute phase, frame by frame: none without the
// hardware flag; with it five every 24 frames, rising two pixels a frame
// and darkening along the grey tints.
TEST_F(HoldVisualsTest, SparklesRiseEveryTwentyFourFramesOnlyWithTheHardwareFlag)
{
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware);
        g_ScriptRuntime.hardwareRenderer = hardware;
        CIceMagic* ice = Started(new CIceMagic);
        TickTo(*ice, 24);
        // The list's length counts slots, not living sparkles: five sparkles sit in eight slots,
        // and the draw below yields five effects.
        const size_t made = ice->sparkleTimer.size();
        EXPECT_EQ(made, hardware ? 8u : 0u) << "five take two growths of four";
        m_target.effects.clear();
        ice->DrawSparkles();
        ASSERT_EQ(m_target.effects.size(), hardware ? 5u : 0u);
        if (hardware) {
            const TRecordedEffect& first = m_target.effects[0];
            // Each sparkle draws under its own id, counted from 1000 above the visual's base, so
            // the five of one batch take 1000 to 1004.
            EXPECT_EQ(first.drawId, ice->spriteIdBase + 1000);
            EXPECT_EQ(m_target.effects[4].drawId, ice->spriteIdBase + 1004);
            EXPECT_EQ(first.depth, -10000);
            EXPECT_EQ(first.flags, 0x8000);
            EXPECT_EQ(first.colour, g_IceGreyTints[15]);
            // The height is copied out because `first` refers into the effects list, which is
            // cleared before the second draw.
            const int32_t y = first.y;
            ice->Tick();
            m_target.effects.clear();
            ice->DrawSparkles();
            ASSERT_EQ(m_target.effects.size(), 5u);
            EXPECT_EQ(m_target.effects[0].y, y - 2);
            EXPECT_EQ(m_target.effects[0].colour, g_IceGreyTints[14]);
            // Frame 40 lies between two batches: the first has lived its sixteen frames and the
            // next is not due until 48, so an empty draw is expected.
            TickTo(*ice, 24 + 16);
            m_target.effects.clear();
            ice->DrawSparkles();
            EXPECT_TRUE(m_target.effects.empty()) << "gone after sixteen frames";
            // The second batch of five fits the eight free slots. Added behind the first five it
            // would need ten, and so a third growth to twelve.
            TickTo(*ice, 48);
            EXPECT_EQ(ice->sparkleTimer.size(), 8u) << "free slots are used again";
        }
        m_manager.RemoveSpell(ice);
    }
}

TEST_F(HoldVisualsTest, AFreezeOnAnUnseenCharacterDrawsNothingButStillTicks)
{
    // The target now stands for a character by kind and id, and this test creates none with id
    // 4000.
    m_instance.targets[0].kind = kTargetKindNpc;
    m_instance.targets[0].id = 4000;
    g_ScriptRuntime.hardwareRenderer = true;
    CIceMagic* ice = Started(new CIceMagic);
    TickTo(*ice, 24);
    m_target.effects.clear();
    // The whole Execute is called here, not just DrawSparkles, so crystals and sparkles must both
    // stay away. The eight slots checked below show that the ticks went on making sparkles.
    ice->Execute();
    EXPECT_TRUE(m_target.effects.empty());
    EXPECT_EQ(ice->sparkleTimer.size(), 8u);
}

TEST_F(HoldVisualsTest, AFreezeVisualComesBackFromItsSavedState)
{
    m_instance.targets[0].x = 100;
    CIceMagic* ice = Started(new CIceMagic);
    // The flag has to be on before the ticks, or no sparkles would exist at frame 24 and the
    // comparison of their timers would compare empty lists.
    g_ScriptRuntime.hardwareRenderer = true;
    TickTo(*ice, 24);
    {
        FILE* file = std::fopen("ice.bin", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        ice->Save(stream);
        // The test opens and closes the file itself; the stream only works on it. Closing flushes
        // the record, so the reading below finds it whole.
        std::fclose(file);
    }
    // This visual is made to be filled from a record. The original is not ticked after its save,
    // so its fields still hold what was written and serve as the expected values.
    auto* loaded = new CIceMagic(false);
    loaded->instance = &m_instance;
    FILE* file = std::fopen("ice.bin", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    m_manager.LoadSpell(stream, loaded, &m_instance);
    std::fclose(file);
    EXPECT_EQ(loaded->crystalX, ice->crystalX);
    EXPECT_EQ(loaded->crystalY, ice->crystalY);
    EXPECT_EQ(loaded->crystalFrame, ice->crystalFrame);
    EXPECT_EQ(loaded->sparkleTimer, ice->sparkleTimer);
    EXPECT_EQ(loaded->crystalFade, ice->crystalFade);
    EXPECT_EQ(loaded->blockVariant, ice->blockVariant);
    EXPECT_EQ(loaded->phaseCounter, ice->phaseCounter);
}

// Both ice visuals freeze the target's picture from cast + connect (10) to
// the end of the execute phase (70), once; a freeze loaded in the middle
// attaches it again, caught up.
TEST_F(HoldVisualsTest, TheIcePictureCoversTheTargetThroughTheExecutePhase)
{
    CEffectProcessor processor;
    CEffectProcessor* previous = g_EffectProcessor;
    // The visuals attach their effects to the processor this global points at. A local one lets
    // the test count its nodes, and the previous one is put back at the end, before the local one
    // goes out of scope.
    g_EffectProcessor = &processor;
    CSpellTarget& target = m_instance.targets[0];
    target.code = kTargetCodeNpc;
    // The code and the three key numbers identify the target to the processor, so `frozen` has to
    // ask with the same 8, -1, -1 to find the effect.
    target.key[0] = 8;
    target.key[1] = target.key[2] = -1;
    auto frozen = [&] { return processor.Apply(m_picture, kTargetCodeNpc, 8, -1, -1); };

    CSimpleIceMagic* block = Started(new CSimpleIceMagic);
    CIceMagic* freeze = Started(new CIceMagic);
    struct Step {
        int32_t counter;
        bool held;
    };
    // The steps sit on both sides of each edge: 9 and 10 around the start, 69 and 70 around the
    // end. The block is driven by its frameCounter and the freeze by its phaseCounter.
    for (const Step& step : {Step{9, false}, Step{10, true}, Step{69, true}, Step{70, false}, Step{75, false}}) {
        while (block->frameCounter < step.counter)
            block->Tick();
        TickTo(*freeze, step.counter);
        EXPECT_EQ(block->effect.Get() != nullptr, step.held) << step.counter;
        EXPECT_EQ(freeze->effect.Get() != nullptr, step.held) << step.counter;
        if (step.counter == 10) {
            ASSERT_NE(dynamic_cast<CFreezeImageEffect*>(block->effect.Get()), nullptr);
            // The lifetime is the length of the execute phase, 70 - 10 = 60.
            EXPECT_EQ(block->effect.Get()->m_lifetime, 60);
            TSprite* shown = frozen();
            EXPECT_NE(shown, nullptr);
            EXPECT_NE(shown, m_picture);
        }
    }
    // The mark stays set although the effect went at frame 70, and the step at 75 has shown that
    // no second one is attached.
    EXPECT_TRUE(block->attached);
    // Drawn since the last tick, the block's effect goes at the next one;
    // the picture shows plain at once.
    const TSprite* after = frozen();
    EXPECT_TRUE(after == nullptr || after == m_picture) << "both taken off the target";
    processor.Tick(1);
    EXPECT_EQ(processor.NodeCount(), 0);

    auto* loaded = new CIceMagic(false);
    Started(loaded);
    // Setting the counter by hand stands for a load in mid-phase. The tick brings it to 30, so the
    // effect is 30 - 10 = 20 ticks old and has 70 - 30 = 40 left.
    loaded->phaseCounter = 29;
    loaded->Tick();
    auto* ice = dynamic_cast<CFreezeImageEffect*>(loaded->effect.Get());
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->Ticks(), 20) << "caught up from frame 10";
    EXPECT_EQ(ice->m_lifetime, 40);
    // The visuals are cleared while the local processor is still installed, as they may hold
    // effects attached to it.
    m_manager.ClearAll();
    g_EffectProcessor = previous;
}

// Saved sparkle positions at the ends of the range draw where the wrapped
// difference from the view scroll puts them; nothing overflows.
TEST_F(HoldVisualsTest, SavedSparklesAtTheEndsOfTheRangeDrawWithoutOverflow)
{
    g_ScriptRuntime.SetView(300, 200, 640, 480);
    CIceMagic* ice = Started(new CIceMagic);
    struct Case {
        int32_t x, y;
    };
    for (const Case c : {Case{INT32_MIN, INT32_MIN}, Case{INT32_MAX, INT32_MIN + 5}}) {
        // The three lists run in parallel, one index for each sparkle, so they are replaced
        // together. A timer of 16 is that of a sparkle just made.
        ice->sparkleX = {c.x};
        ice->sparkleY = {c.y};
        ice->sparkleTimer = {16};
        m_target.effects.clear();
        ice->DrawSparkles();
        ASSERT_EQ(m_target.effects.size(), 1u);
        const TSprite* disc = g_ScriptRuntime.Discs().Get(14);
        ASSERT_NE(disc, nullptr);
        // Signed overflow is undefined in C++, so the expected value is computed unsigned, where
        // it wraps: INT32_MIN - 300 becomes 2147483348. Half the disc's width is then taken off to
        // centre it.
        EXPECT_EQ(m_target.effects[0].x, int32_t(uint32_t(c.x) - 300u - uint32_t(disc->width / 2)));
        EXPECT_EQ(m_target.effects[0].y,
                  int32_t(uint32_t(c.y) + 32u - uint32_t(disc->height / 2) - 200u - 32u));
    }
}

// The output image of a vortex frame of the source picture.
std::vector<uint16_t> ExpectedVortex(const std::vector<uint16_t>& source, int32_t twist)
{
    // The image is twisted into `work` and its channels are then shifted into `out`. The source
    // must hold kVortexSide * kVortexSide pixels, because both buffers take their size from it.
    std::vector<uint16_t> work(source.size()), out(source.size());
    RenderVortexImage(source.data(), work.data(), kVortexSide, kVortexSide, twist);
    ShiftImageChannels(work.data(), out.data());
    return out;
}

TEST_F(HoldVisualsTest, ThePanicWhirlTwistsByTwoAFrameThroughItsExecutePhase)
{
    auto* panic = Started(new CPanicSpell);
    m_target.effects.clear();
    panic->Execute();
    ASSERT_FALSE(m_target.effects.empty()) << "the creature itself while casting";
    EXPECT_EQ(m_target.effects[0].sprite, m_picture);
    EXPECT_EQ(m_target.effects[0].flags, 256);
    EXPECT_EQ(m_target.effects[0].depth, 39);
    // This is frame 10, where the execute phase starts. The picture has been taken by then, but no
    // whirl sprite exists before the next tick.
    const int32_t a = m_instance.cast + m_instance.connect;
    TickTo(*panic, a);
    EXPECT_TRUE(panic->images.Taken());
    EXPECT_EQ(panic->x0, 62);
    EXPECT_EQ(panic->images.sprite, nullptr) << "no whirl before the execute phase";
    struct Case {
        int32_t f, twist;
    };
    // A tick renders the frame it starts from and then advances, so the twist is 2 * (f - a): ten
    // frames in, it is 20. After the first case the counter is already a + 1, and TickTo has
    // nothing to do for the second.
    for (const Case c : {Case{a, 0}, Case{a + 1, 2}, Case{a + 10, 20}}) {
        TickTo(*panic, c.f);
        panic->Tick();
        ASSERT_NE(panic->images.sprite, nullptr) << c.f;
        EXPECT_EQ(panic->images.output, ExpectedVortex(panic->images.source, c.twist)) << c.f;
    }
    m_target.effects.clear();
    panic->Execute();
    ASSERT_FALSE(m_target.effects.empty());
    EXPECT_EQ(m_target.effects[0].sprite, panic->images.sprite);
    TickTo(*panic, a + m_instance.execute + 1);
    EXPECT_EQ(panic->images.sprite, nullptr) << "released after the execute phase";
}

TEST_F(HoldVisualsTest, TheReappearanceUntwistsFromEightyAndThenShowsTheCreature)
{
    // The twist falls by two a frame from 80, as 80 - 2 * f: the first tick takes the picture, the
    // one from frame 1 shows 78, the one from frame 39 shows 2, and the one from frame 40 releases
    // the sprite.
    auto* back = Started(new CPanicReappearanceSpell);
    back->Tick();
    EXPECT_TRUE(back->images.Taken());
    back->Tick();
    EXPECT_EQ(back->images.output, ExpectedVortex(back->images.source, 80 - 2));
    TickTo(*back, 39);
    m_target.effects.clear();
    back->Execute();
    ASSERT_FALSE(m_target.effects.empty());
    EXPECT_EQ(m_target.effects[0].sprite, back->images.sprite);
    back->Tick();
    EXPECT_EQ(back->images.output, ExpectedVortex(back->images.source, 2));
    back->Tick();
    EXPECT_EQ(back->images.sprite, nullptr);
    m_target.effects.clear();
    back->Execute();
    ASSERT_FALSE(m_target.effects.empty());
    EXPECT_EQ(m_target.effects[0].sprite, m_picture) << "the creature again";
}

// A creature wider or taller than the whirl's image sits at a negative
// offset; its saved offsets load back, and only offsets no sprite can give
// stop the load.
TEST_F(HoldVisualsTest, APanicOnALargeCreatureLoadsBackItsOffsets)
{
    struct Case {
        int32_t width, height;
        int32_t x0, y0;
    };
    // Each offset is 64 less half the picture's size in whole numbers: 64 - 400 / 2 = -136, 64 -
    // 300 / 2 = -86, and 32767 / 2 rounds down to 16383.
    for (const Case c : {Case{4, 4, 62, 62}, Case{400, 300, -136, -86}, Case{32767, 2, 64 - 16383, 63}}) {
        SCOPED_TRACE(c.width);
        std::vector<uint16_t> pixels(size_t(c.width) * size_t(c.height), 0x7FFF);
        TSprite* large = CreateSprite16(pixels.data(), c.width, c.height);
        m_instance.targets[0].picture = large;
        auto* panic = Started(new CPanicSpell);
        TickTo(*panic, m_instance.cast + 1);
        ASSERT_TRUE(panic->images.Taken());
        EXPECT_EQ(panic->x0, c.x0);
        EXPECT_EQ(panic->y0, c.y0);
        {
            FILE* file = std::fopen("panic.bin", "wb");
            TSaveStream stream;
            stream.SetFile(file);
            panic->Save(stream);
            std::fclose(file);
        }
        auto* loaded = new CPanicSpell(false);
        loaded->instance = &m_instance;
        FILE* file = std::fopen("panic.bin", "rb");
        TSaveStream stream;
        stream.SetFile(file);
        // A fatal error during the load is caught and reported with its text as a failed check,
        // and the file is still closed afterwards.
        const FatalResult fatal = CatchFatal([&] { m_manager.LoadSpell(stream, loaded, &m_instance); });
        std::fclose(file);
        EXPECT_FALSE(fatal.raised) << fatal.text;
        EXPECT_EQ(loaded->x0, c.x0);
        EXPECT_EQ(loaded->y0, c.y0);
        // The order matters: the visuals go first and the instance gets its usual picture back, so
        // nothing refers to the large sprite when it is freed.
        m_manager.ClearAll();
        m_instance.targets[0].picture = m_picture;
        FreeSprite(&large);
    }
}

// A minimal dissolve for testing the base class: Start ignores its argument and only prepares, and
// Tick is the inherited one. It lives on the stack and is not given to the manager.
class HoldDissolve : public CSpriteDissolveMagic {
public:
    void Start(int32_t) override { Prepare(); }
    const char* GetClassName() const override { return "HoldDissolve"; }
};

TEST_F(HoldVisualsTest, TheDissolveEndsAfterExactlyThirtyTicks)
{
    HoldDissolve dissolve;
    dissolve.instance = &m_instance;
    dissolve.Start(0);
    EXPECT_EQ(dissolve.ox, 2 - 64);
    // The count starts at 1 because the tick that ends the loop is not counted in its body: 29
    // unfinished ticks and the finishing one make 30.
    int32_t ticks = 1;
    while (!dissolve.Tick())
        ++ticks;
    EXPECT_EQ(ticks, 30);
}

} // namespace
