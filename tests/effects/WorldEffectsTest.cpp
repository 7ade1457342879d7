// The day and night colouring, the weather's rain level and drops, and the
// scripted cameras, each with the world behind recording hooks.
#include "core/GlobalVars.h"
#include "core/Hook.h"
#include "core/StoryEvents.h"
#include "core/TimeOfDay.h"
#include "effects/CameraList.h"
#include "effects/Twilight.h"
#include "effects/Weather.h"
#include "effects/WorldEffectsHooks.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"
#include "sound/SoundManager.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/NullRenderer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace world_effects_test {

// The light operations the colouring and the storms send.
struct LightCall {
    char what; // 'c' colour, 'l' level, 'f' flash
    int32_t mode;
    float values[3];
};

// Takes over g_VorskedRenderer for its own lifetime and puts the previous renderer back on
// destruction, so recorders must end in the reverse order of their creation. Copying is deleted
// because a copy's destructor would write to the global pointer a second time.
class LightRecorder : public NullRenderer {
public:
    LightRecorder() : m_previous(g_VorskedRenderer) { g_VorskedRenderer = this; }
    ~LightRecorder() { g_VorskedRenderer = m_previous; }
    LightRecorder(const LightRecorder&) = delete;
    LightRecorder& operator=(const LightRecorder&) = delete;

    void SetLightColour(int32_t mode, float red, float green, float blue) override
    {
        calls.push_back({'c', mode, {red, green, blue}});
    }
    // A level has one number, kept in values[0]; the mode and the other two values are filled with
    // zero.
    void SetLightLevel(float level) override { calls.push_back({'l', 0, {level, 0, 0}}); }
    void Flash(float red, float green, float blue) override { calls.push_back({'f', 0, {red, green, blue}}); }

    int Count(char what) const
    {
        int n = 0;
        for (const LightCall& call : calls)
            n += call.what == what;
        return n;
    }
    // Searches from the newest call backwards and gives null when there is none of that kind, so
    // tests assert on the pointer before they read it. The pointer refers into calls and goes
    // stale when another call is recorded or the vector is cleared.
    const LightCall* Last(char what) const
    {
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->what == what)
                return &*call;
        return nullptr;
    }

    std::vector<LightCall> calls;

private:
    VorskedRenderer* m_previous;
};

// Ticks in one hour for these tests. Times are written as hour times kHour, so 8 o'clock is 23040
// and half past eight in the evening is 20 * kHour + 1440.
constexpr int32_t kHour = 2880;

// A gradient whose red byte is the index's low byte, so a colour names its index.
void WriteIndexGradient(const char* name)
{
    std::filesystem::create_directories("static");
    std::vector<uint8_t> pixels(3 * kTwilightGradientSize);
    for (int i = 0; i < kTwilightGradientSize; ++i) {
        pixels[3 * size_t(i)] = 7;
        pixels[3 * size_t(i) + 1] = 100;
        // The third byte of a pixel is the red one, as Targa stores blue, green, red. Index 319
        // gives 319 & 255 = 63 and index 478 gives 222, which the colour checks expect back
        // divided by 256.
        pixels[3 * size_t(i) + 2] = uint8_t(i & 255);
    }
    // A fatal assertion in a helper returns from the helper only; the calling test is marked as
    // failed but runs on.
    ASSERT_EQ(WriteTarga(pixels.data(), kTwilightGradientSize, 1, name), 1);
}

// The windows the time of day gives with (2880, 120, 120).
void SetGameWindows(CTwilight& twilight)
{
    // A morning window from 8 to 9 and an evening one from 20 to 21, each with the inverse of its
    // length beside it. The 121 steps are the 120 of the time of day plus one.
    const float hourInverse = 1.0f / float(kHour), stepsInverse = 1.0f / 121.0f;
    twilight.SetWindows(8 * kHour, 9 * kHour, hourInverse, 20 * kHour, 21 * kHour, hourInverse, 121, stepsInverse,
                        121, stepsInverse);
}

TEST(TwilightTest, TheTimeOfDayPicksStateIndexAndLevel)
{
    TempDir dir;
    WriteIndexGradient("static\\gradsmal.tga");
    struct Case {
        int32_t time;
        int32_t state;
        int32_t index;
        int32_t mode;
        float level;
    };
    // Both ends of a window belong to the transition: 9 o'clock exactly still has index 319, and
    // one tick later it is day. Halfway through the evening the level is 1 - 1440 / 2880 = 0.5.
    // Three o'clock shows that the hours before the morning window count as night too.
    const Case cases[] = {
        {8 * kHour, CTwilight::kTransition, 0, 1, 0.0f},
        {9 * kHour, CTwilight::kTransition, 319, 1, 1.0f},
        {9 * kHour + 1, CTwilight::kDay, 320, 0, 1.0f},
        {20 * kHour + 1440, CTwilight::kTransition, 478, 1, 0.5f},
        {21 * kHour + 1, CTwilight::kNight, 0, 2, 0.0f},
        {3 * kHour, CTwilight::kNight, 0, 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A new recorder for each case keeps Last from finding a call of the case before. It
        // stands before the twilight object so that it is installed when that one is built and is
        // still there when that one is destroyed.
        LightRecorder renderer;
        CTwilight twilight(kTwilightGradientFile);
        SetGameWindows(twilight);
        twilight.SetTime(c.time, 0);
        EXPECT_EQ(twilight.State(), c.state);
        EXPECT_EQ(twilight.LastIndex(), c.index);
        ASSERT_NE(renderer.Last('c'), nullptr);
        EXPECT_EQ(renderer.Last('c')->mode, c.mode);
        ASSERT_NE(renderer.Last('l'), nullptr);
        EXPECT_FLOAT_EQ(renderer.Last('l')->values[0], c.level);
        // Mode 1 is the transition, where the red value must be that of the gradient pixel: index
        // 478 gives 222 / 256. Day and night are checked by mode and level alone.
        if (c.mode == 1) {
            EXPECT_FLOAT_EQ(renderer.Last('c')->values[0], float(c.index & 255) / 256.0f)
                << "the colour comes from the gradient at the index";
        }
    }
}

TEST(TwilightTest, UnchangedOutcomesAreNotSentAgainUnlessForced)
{
    TempDir dir;
    WriteIndexGradient("static\\gradsmal.tga");
    LightRecorder renderer;
    CTwilight twilight(kTwilightGradientFile);
    SetGameWindows(twilight);

    twilight.SetTime(20 * kHour + 1440, 0);
    twilight.SetTime(20 * kHour + 1440, 0);
    EXPECT_EQ(renderer.Count('c'), 1) << "the colour once";
    EXPECT_EQ(renderer.Count('l'), 2) << "the level every call of a transition";

    // Starts the counts again, so that the numbers below belong to the daytime calls only.
    renderer.calls.clear();
    twilight.SetTime(12 * kHour, 0);
    twilight.SetTime(12 * kHour + 5, 0);
    // The two noon times differ by 5 ticks but have the same outcome, so only the first call sends
    // a colour.
    EXPECT_EQ(renderer.Count('c'), 1);
    // The renderer was reset: a forced call sends full daylight again.
    twilight.SetTime(12 * kHour, 1);
    ASSERT_EQ(renderer.Count('c'), 2);
    EXPECT_EQ(renderer.Last('c')->mode, 0);
    EXPECT_FLOAT_EQ(renderer.Last('l')->values[0], 1.0f);
}

TEST(TwilightTest, AMissingGradientIsFatalAndAShortOneLeavesBlack)
{
    TempDir dir;
    // The object is built inside the lambda because the constructor itself raises the fatal error.
    const FatalResult missing = CatchFatal([] { CTwilight twilight(kTwilightGradientFile); });
    EXPECT_TRUE(missing.raised);
    EXPECT_EQ(missing.text, "CTwilight : static\\gradsmal.tga file not found");

    // Header and two pixels only.
    std::filesystem::create_directories("static");
    // 18 header bytes and two pixels of three bytes, all with the value 200. Since every byte is
    // the same, the check on pixel 1 does not depend on the order of the channels.
    std::vector<unsigned char> bytes(18 + 6, 200);
    WriteBinaryFile("static/gradsmal.tga", bytes);
    CTwilight twilight(kTwilightGradientFile);
    // Pixel 1 is the last one the file holds and reads as 200 / 256. From pixel 2 on there is no
    // data, and the entries must be zero rather than left undefined.
    EXPECT_FLOAT_EQ(twilight.Red()[1], 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(twilight.Red()[2], 0.0f);
    EXPECT_FLOAT_EQ(twilight.Blue()[639], 0.0f);
}

// ---- Weather

class WeatherTest : public ::testing::Test {
protected:
    // The weather works on globals, so the fixture saves the time of day, puts its own object in
    // place and zeroes the rain. A test therefore starts dry whatever ran before it.
    WeatherTest() : m_previousTime(g_TimeOfDay)
    {
        m_time.m_ticksPerHour = kHour;
        g_TimeOfDay = &m_time;
        g_RainLevel = 0;
        g_RainDropCount = 0;
    }
    ~WeatherTest() override
    {
        // The global must stop pointing at m_time before that member is destroyed; the destructor
        // body runs ahead of the members' destructors, so this is early enough.
        g_TimeOfDay = m_previousTime;
        g_RainLevel = 0;
        g_RainDropCount = 0;
    }

    CHookSnapshot m_hooks;
    CTimeOfDay m_time;
    CTimeOfDay* m_previousTime;
};

TEST_F(WeatherTest, TheDropCountFallsWithTheDistanceToTheView)
{
    // Offsets along x whose octagonal distances are 0, 4096, 8191 and 8192.
    struct Case {
        int32_t kind;
        int32_t offset;
        int32_t drops;
        int32_t level;
    };
    // The count falls from 100 at distance 0 to 50 at 4096, half of the 8192 range. At 8191 one
    // drop is still left, and at 8192 there is neither drop nor level. Kind 1 starts from 400
    // instead of 100.
    const Case cases[] = {
        {0, 0, 100, 1}, {0, 3943, 50, 1}, {0, 7884, 1, 1}, {0, 7885, 0, 0}, {1, 0, 400, 1}, {1, 9000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " offset " << c.offset);
        CWeather weather;
        weather.StartEmitter(c.kind, 10000, 10000);
        CWeatherEmitter* emitter = weather.Emitter(c.kind);
        // Without drift the emitter stays at 10000, so the distance depends on the offset alone.
        // One tick of movement could otherwise push the case at 7884 over the edge of the range.
        emitter->driftX = emitter->driftY = 0;
        emitter->viewX = 10000 + c.offset;
        emitter->viewY = 10000;
        // The emitter is updated directly and not through CWeather::Update, so the drops come on
        // the first tick without the climb of the rain level.
        emitter->Update();
        EXPECT_EQ(g_RainDropCount, c.drops);
        EXPECT_EQ(g_RainLevel, c.level);
        // The results are globals and the fixture resets them only between tests, so each case has
        // to clear them for the next.
        g_RainDropCount = 0;
        g_RainLevel = 0;
    }
}

TEST_F(WeatherTest, TheDistanceIsOctagonal)
{
    EXPECT_EQ(WeatherDistance(0, 0), 0);
    // 3943 + 3943 / 32 + 3943 / 128 in whole numbers is 3943 + 123 + 30 = 4096. In the same way
    // 7885 + 246 + 61 = 8192, the first distance out of range.
    EXPECT_EQ(WeatherDistance(3943, 0), 4096);
    EXPECT_EQ(WeatherDistance(7885, 0), 8192);
    EXPECT_EQ(WeatherDistance(-4096, 0), WeatherDistance(0, 4096));
    // The first three terms are the longer side with its 32nd and 128th part. The other four are a
    // quarter, an eighth, a 64th and a 128th of the shorter side. The sum is 184, where the true
    // distance would be about 181.
    EXPECT_EQ(WeatherDistance(128, 128), 128 + 4 + 1 + 32 + 16 + 2 + 1);
}

TEST_F(WeatherTest, TheRainLevelClimbsToTheCapBeforeItRains)
{
    CWeather weather;
    weather.StartEmitter(0, 5000, 5000);
    // Entry i holds the values after tick i + 1, so levels[60] belongs to the 61st tick.
    std::vector<int32_t> levels, drops;
    for (int tick = 1; tick <= 63; ++tick) {
        weather.Update(5000, 5000);
        levels.push_back(g_RainLevel);
        drops.push_back(g_RainDropCount);
    }
    // The level starts at 1 and gains 24 a tick, so tick n gives 1 + 24 * (n - 1). At tick 61 that
    // is 1441, just above the cap of 1440. The next tick sets it back to 1440 and lets the drops
    // begin.
    EXPECT_EQ(levels[0], 1);
    EXPECT_EQ(levels[1], 25);
    EXPECT_EQ(levels[2], 49);
    EXPECT_EQ(levels[60], 1441) << "the 61st tick passes the cap";
    EXPECT_EQ(drops[60], 0) << "and it does not rain yet";
    EXPECT_EQ(levels[61], 1440);
    EXPECT_EQ(drops[61], 100) << "the 62nd tick brings the drops";
    EXPECT_EQ(levels[62], 1440);
    for (int tick = 0; tick < 61; ++tick)
        EXPECT_EQ(drops[size_t(tick)], 0) << tick;

    // The view leaves every emitter's range: all stops in the same tick.
    weather.Update(5000 + 20000, 5000);
    // An offset of 20000 is far beyond the range of 8192. The level falls to 0 at once instead of
    // sinking step by step, so a return to the rain has to climb from the start again.
    EXPECT_EQ(g_RainLevel, 0);
    EXPECT_EQ(g_RainDropCount, 0);
    // -1 stands for no rain loop held.
    EXPECT_EQ(weather.RainChannel(), -1);
}

// A rain loop whose sound waits for its start delay is asked for once and
// remembered while it waits; leaving the rain stops it, queued or playing.
TEST_F(WeatherTest, ARainLoopThatWaitsForItsDelayIsAskedForOnce)
{
    TempDir dir;
    // The test clock is set before it is installed as the time source, so the sound system sees
    // the chosen start time from its first reading.
    TSoundClock::Now() = 1000;
    SetClockTimeSource(TSoundClock::Read, TSoundClock::Wait);
    ASSERT_TRUE(WriteTestWav("rain.wav", 100, 1000));
    TSoundFileRecord loop;
    loop.k0 = 50;
    loop.subKey = 1;
    loop.loop = true;
    loop.startDelay = 5;
    loop.variants.push_back({"rain.wav", 10.0f, 0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(WriteDefinitionFile({loop}));
    // Held by pointer so that the manager can be destroyed at a chosen point below, before the
    // audio system is closed.
    auto sounds = std::make_unique<KelSoundManager>();
    sounds->LoadConfig();
    ASSERT_TRUE(sounds->Init(0));
    g_SoundManager = sounds.get();
    // Counts the rain loop's entries in the request list. Stopped loops stay in that list, so the
    // number is a running total: it reads 2 at the end although nothing plays.
    const auto rainLoopRequests = [&] {
        int requests = 0;
        for (const KelSoundRequest& request : sounds->Requests())
            requests += request.key[0] == 50 && request.variant == 1 ? 1 : 0;
        return requests;
    };
    {
        // The inner scope ends the weather while the sound manager it uses still exists.
        CWeather weather;
        weather.StartEmitter(0, 5000, 5000);
        // 62 ticks climb to the cap; 23 more under the rain.
        for (int tick = 1; tick <= 85; ++tick) {
            weather.Update(5000, 5000);
            // The sound manager is updated once per weather tick, so that a waiting loop has its
            // chance to start. The weather must recognise the waiting loop as its own on these
            // ticks instead of asking again.
            sounds->Update();
        }
        EXPECT_EQ(g_RainDropCount, 100);
        EXPECT_EQ(rainLoopRequests(), 1) << "one loop, however long it waited";
        EXPECT_EQ(g_AudioSystem.Mixer().PlayingCount(), 1);

        // Out of the rain the loop stops; back under it one loop starts
        // again, and leaving while it still waits drops it.
        weather.Update(5000 + 20000, 5000);
        EXPECT_EQ(weather.RainChannel(), -1);
        EXPECT_EQ(g_AudioSystem.Mixer().PlayingCount(), 0);
        // The climb starts from zero again, so the rain returns on the 62nd tick and the loop is
        // asked for then. Stopping at 63 leaves it in the delayed queue.
        for (int tick = 1; tick <= 63; ++tick) {
            weather.Update(5000, 5000);
            sounds->Update();
        }
        EXPECT_EQ(rainLoopRequests(), 2);
        EXPECT_FALSE(sounds->DelayedQueue()->entries.empty()) << "the second loop still waits";
        weather.Update(5000 + 20000, 5000);
        // These updates give a loop left in the queue by mistake the opportunity to start, which
        // the playing count would show.
        for (int tick = 0; tick < 10; ++tick)
            sounds->Update();
        EXPECT_EQ(g_AudioSystem.Mixer().PlayingCount(), 0) << "the waiting loop never starts";
        EXPECT_EQ(rainLoopRequests(), 2);
    }
    // The order matters: the global pointer is cleared before its object goes, the manager is
    // destroyed while the audio system is still open, and the normal clock comes back last.
    g_SoundManager = nullptr;
    sounds.reset();
    g_AudioSystem.Close();
    SetClockTimeSource(nullptr, nullptr);
}

TEST_F(WeatherTest, EmittersStartStoppedAndDriftAndWrapWhileRunning)
{
    CWeather weather;
    EXPECT_FALSE(weather.EmitterRunning(0));
    EXPECT_FALSE(weather.EmitterRunning(1));
    EXPECT_FALSE(weather.EmitterRunning(2));
    // Kept for an exact comparison: a stopped emitter must not move by even the smallest step.
    const float x = weather.Emitter(0)->x;
    weather.Update(0, 0);
    EXPECT_EQ(weather.Emitter(0)->x, x) << "a stopped emitter stays";

    weather.StartEmitter(1, 32767, 100);
    EXPECT_TRUE(weather.EmitterRunning(1));
    CWeatherEmitter* storm = weather.Emitter(1);
    for (int i = 0; i < 10; ++i)
        storm->Update();
    // Ten updates move the storm by 2.0 on each axis, 0.2 a tick. x passes 32768 and comes out at
    // 1, while y goes from 100 to 102 without wrapping. The tolerance takes up the rounding of ten
    // float additions.
    EXPECT_NEAR(storm->x, 32767 + 2.0f - 32768, 0.01f) << "past 32768 it wraps";
    EXPECT_NEAR(storm->y, 102.0f, 0.01f);
    weather.StopEmitter(1);
    EXPECT_FALSE(weather.EmitterRunning(1));
}

TEST_F(WeatherTest, StoppingTheStormDropsAWaitingStrikeWithoutThunder)
{
    LightRecorder renderer;
    CWeather weather;
    weather.StartEmitter(1, 3000, 3000);
    auto* storm = static_cast<CStormEmitter*>(weather.Emitter(1));
    // The strike is built by hand and given to the emitter, so the test need not wait for the
    // storm to make one. A flash counter of 0 is the frame that flashes, and the delay of 5 keeps
    // the strike alive afterwards.
    auto strike = std::make_unique<CLightningStrike>(nullptr);
    strike->flashCounter = 0;
    strike->delay = 5;
    storm->thunder = std::move(strike);
    storm->viewX = 3000;
    storm->viewY = 3000;
    weather.Draw();
    ASSERT_EQ(renderer.Count('f'), 1) << "the frame of counter 0 flashes";
    const float v = renderer.Last('f')->values[0];
    // The brightness may be any of three strengths, so the test accepts each of them and no other
    // value.
    EXPECT_TRUE(std::fabs(v - 0.1f) < 1e-6f || std::fabs(v - 0.2f) < 1e-6f || std::fabs(v - 0.3f) < 1e-6f) << v;

    weather.StopEmitter(1);
    // The waiting strike is looked for only after the next update, not straight after StopEmitter.
    weather.Update(3000, 3000);
    EXPECT_EQ(storm->thunder, nullptr);
}

TEST_F(WeatherTest, AStrikeCountsItsFlashThenItsDelay)
{
    // A strike counter of n lasts n + 1 ticks, because the tick at 0 counts as well: 2 for the
    // flash and 2 for the delay make four. The rumble below differs, as its counter of 2 lasts
    // exactly two ticks.
    CLightningStrike strike(nullptr);
    strike.flashCounter = 1;
    strike.delay = 1;
    // Flash 1, 0, then delay 1, 0: four ticks, then it ends.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(strike.Update(), 1) << i;
    EXPECT_EQ(strike.Update(), 0);

    CThunderRumble rumble(nullptr);
    rumble.counter = 2;
    EXPECT_EQ(rumble.Update(), 1);
    EXPECT_EQ(rumble.Update(), 1);
    EXPECT_EQ(rumble.Update(), 0);
}

TEST_F(WeatherTest, DropsMoveByTheirLayerAndWrapAtTheScreen)
{
    // The screen size is global. It is saved here and put back at the end, as the fixture looks
    // after the time and the rain only.
    const int width = g_ScreenWidth, height = g_ScreenHeight;
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    // Each layer has its own step per update: (20, 40) for layer 0, (16, 32) for layer 1 and (10,
    // 20) for layer 2. The first drop is placed so that its step crosses both edges of the 640 by
    // 480 screen.
    g_RainDrops[0][0] = {630, 470};
    g_RainDrops[1][0] = {0, 0};
    g_RainDrops[2][0] = {5, 5};
    g_RainDrops[0][150] = {1, 1};
    // A negative count is taken as 0, so the update that follows must leave every drop alone.
    SetRainDropCount(-5);
    EXPECT_EQ(g_RainDropCount, 0);
    UpdateRain();
    EXPECT_EQ(g_RainDrops[0][0].x, 630) << "no drops, nothing moves";
    SetRainDropCount(100);
    UpdateRain();
    // Wrapping subtracts the screen size rather than setting the drop to 0, so the overshoot of 10
    // and 30 pixels is kept.
    EXPECT_EQ(g_RainDrops[0][0].x, 650 - 640);
    EXPECT_EQ(g_RainDrops[0][0].y, 510 - 480);
    EXPECT_EQ(g_RainDrops[1][0].x, 16);
    EXPECT_EQ(g_RainDrops[1][0].y, 32);
    EXPECT_EQ(g_RainDrops[2][0].x, 15);
    EXPECT_EQ(g_RainDrops[2][0].y, 25);
    EXPECT_EQ(g_RainDrops[0][150].x, 1) << "only the first 100 move";
    // The count may exceed what a layer holds. The update has to stop at the end of the layer, or
    // it would write past the array.
    SetRainDropCount(400);
    UpdateRain();
    EXPECT_EQ(g_RainDrops[0][150].x, 21) << "400 asked, all 200 move";
    g_RainDropCount = 0;
    g_ScreenWidth = width;
    g_ScreenHeight = height;
}

// Drops drawn at their screen points, with their flags.
class DropRecorder : public LightRecorder {
public:
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t, int32_t,
                    int32_t) override
    {
        drawn.push_back({x, y, depth, flags});
    }
    struct Drawn {
        int32_t x, y, depth, flags;
    };
    std::vector<Drawn> drawn;
};

TEST_F(WeatherTest, DropsOverARoofedTileAreNotDrawn)
{
    DropRecorder renderer;
    // A roof covers the map points with y from 1000 on.
    g_WorldEffectsHooks.tileCovered = [](int32_t, int32_t y) { return y >= 1000; };
    for (auto& layer : g_RainDrops)
        for (int i = 0; i < kRainDropsPerLayer; ++i)
            layer[i] = {i, 0};
    // With the view at y 200 and the 180 pixels added, a drop at 619 tests map y 999 and is drawn,
    // while 620 tests 1000 and is hidden. The drop at 700 gives 1080 and is hidden as well.
    g_RainDrops[0][1] = {1, 700};
    g_RainDrops[2][0] = {0, 619};
    g_RainDrops[2][1] = {1, 620};
    SetRainDropCount(2);
    DrawRainDrops(nullptr, 100, 200);
    // Layer C first (its 0x200000 draw), then B and A; the drop at y 620
    // of C and at 700 of A lie over the roof 180 pixels below them.
    ASSERT_EQ(renderer.drawn.size(), 4u);
    EXPECT_EQ(renderer.drawn[0].y, 619);
    EXPECT_EQ(renderer.drawn[0].flags, 0x200000);
    EXPECT_EQ(renderer.drawn[0].depth, kRainDepth);
    EXPECT_EQ(renderer.drawn[1].flags, 512);
    EXPECT_EQ(renderer.drawn[3].x, 0);
    EXPECT_EQ(renderer.drawn[3].flags, 512);
    g_RainDropCount = 0;
}

// ---- Cameras

class CameraTest : public ::testing::Test {
protected:
    CameraTest()
    {
        m_width = g_ScreenWidth;
        m_height = g_ScreenHeight;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        s_view[0] = s_view[1] = 0;
        // Any value other than -1 will do, so that a test can see the leader being taken away when
        // a movement starts.
        s_leader = 7;
        // The hooks read and write static members, which a lambda can use without capturing
        // anything. Reading the origin gives back what setView last stored, so a movement
        // continues from where the view really is.
        g_WorldEffectsHooks.viewOrigin = [](int32_t* x, int32_t* y) {
            *x = s_view[0];
            *y = s_view[1];
            return true;
        };
        g_WorldEffectsHooks.setView = [](int32_t x, int32_t y) {
            s_view[0] = x;
            s_view[1] = y;
        };
        g_WorldEffectsHooks.selectLeader = [](int32_t agent) { s_leader = agent; };
        // Knows a single place. For any other name it returns false and leaves the outputs
        // untouched, like a location the map does not have.
        g_WorldEffectsHooks.findLocation = [](const char* name, int32_t* x, int32_t* y) {
            if (std::string(name) != "Well")
                return false;
            *x = 2000;
            *y = 1500;
            return true;
        };
        // Writes a point for every agent but returns true for agent 3 only, so code that ignored
        // the result would still move the view and be caught.
        g_WorldEffectsHooks.agentMapPoint = [](int32_t agent, int32_t* x, int32_t* y) {
            *x = 400 + agent;
            *y = 300;
            return agent == 3;
        };
        g_ZandreEvents.Clear();
        std::filesystem::create_directories(m_dir.Path() + "/dat");
    }
    ~CameraTest() override
    {
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
        g_ZandreEvents.Clear();
    }

    // Runs ticks until the movement ends; the views after each tick.
    static std::vector<std::pair<int32_t, int32_t>> Run(CCameraList& list, int ticks)
    {
        // Entry i is the view after update i + 1. The loop makes the given number of updates even
        // when the movement ends sooner; the view then simply repeats.
        std::vector<std::pair<int32_t, int32_t>> views;
        for (int i = 0; i < ticks; ++i) {
            list.Update();
            views.emplace_back(s_view[0], s_view[1]);
        }
        return views;
    }

    static inline int32_t s_view[2];
    static inline int32_t s_leader;
    TempDir m_dir;
    CHookSnapshot m_hooks;
    int m_width, m_height;
};

TEST_F(CameraTest, TheFileGivesMovementsAndStepsAndWarnsOfBadLines)
{
    g_GlobalVars.Add("Splash", "CameraEvents", 5);
    WriteTextFile("dat/camera.dat", "// a comment\n"
                                    "\n"
                                    "pan around\n"
                                    "new movement One\n"
                                    "new step\n"
                                    "position 100 50\n"
                                    "speed 10\n"
                                    "delay 3\n"
                                    "multiplier 2\n"
                                    "text \"Over the hills\"\n"
                                    "event Splash\n"
                                    "new step\n"
                                    "to location Well\n"
                                    "to location Nowhere\n"
                                    "event Unknown\n"
                                    "new movement Two\n");
    Boxes().shown.clear();
    CCameraList list(kCameraFile);
    ASSERT_EQ(list.Count(), 2);
    const TCameraMovement& one = list.Movement(0);
    ASSERT_EQ(one.steps.size(), 2u);
    const TCameraStep& first = one.steps[0];
    EXPECT_EQ(first.targetX, 100);
    EXPECT_EQ(first.targetY, 50);
    EXPECT_EQ(first.speed, 10);
    EXPECT_EQ(first.delay, 3);
    EXPECT_EQ(first.multiplier, 2);
    ASSERT_TRUE(first.text);
    EXPECT_EQ(*first.text, "Over the hills");
    EXPECT_EQ(first.event, 5);
    const TCameraStep& second = one.steps[1];
    // Half of the 640 by 480 screen is taken off, so the place lies in the middle: 1680 and 1260.
    // The unknown location on the next line of the file leaves this target as it is.
    EXPECT_EQ(second.targetX, 2000 - 320) << "a location is centred";
    EXPECT_EQ(second.targetY, 1500 - 240);
    // A step starts with -1 for speed and event. The unknown event name leaves the event at that
    // value.
    EXPECT_EQ(second.speed, -1);
    EXPECT_EQ(second.event, -1);
    EXPECT_FALSE(second.text);
    EXPECT_EQ(list.Movement(1).index, 1);
    EXPECT_TRUE(list.Movement(1).steps.empty());
    const std::vector<std::string> texts = ShownBoxTexts(true);
    // Only the line that cannot be read gives a box; the unknown location and the unknown event
    // pass without one.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Line 3 - Syntax error in cameras: pan around");

    CCameraList missing("dat\\none.dat");
    EXPECT_EQ(missing.Count(), 0);
}

TEST_F(CameraTest, StepsArriveAtTheirSpeed)
{
    // One movement for each way of travelling: a number of ticks as speed, a speed of 0 with a
    // multiplier as the rate, and a target too far away to travel to.
    WriteTextFile("dat/camera.dat", "new movement Timed\nnew step\nposition 100 50\nspeed 10\n"
                                    "new movement Rate\nnew step\nposition 100 0\nspeed 0\nmultiplier 4\n"
                                    "new movement Far\nnew step\nposition 3000 0\nspeed 10\n");
    CCameraList list(kCameraFile);
    ASSERT_EQ(list.Count(), 3);

    list.StartMovement(0);
    EXPECT_EQ(s_leader, -1) << "the view follows no agent";
    EXPECT_TRUE(list.IsRunning());
    auto views = Run(list, 12);
    // Each tick shows the position the steps so far reached, then steps on.
    EXPECT_EQ(views[0], std::make_pair(0, 0));
    // Speed 10 splits the way of (100, 50) into ten parts of (10, 5).
    EXPECT_EQ(views[1], std::make_pair(10, 5));
    EXPECT_EQ(views[8], std::make_pair(80, 40));
    EXPECT_EQ(views[9], std::make_pair(100, 50)) << "the 10th addition arrives";
    EXPECT_FALSE(list.IsRunning()) << "and the movement ends a tick later";
    EXPECT_EQ(views[11], std::make_pair(100, 50));

    // A movement starts from the present view, so it has to be put back to the origin before the
    // next one.
    s_view[0] = s_view[1] = 0;
    list.StartMovement(1);
    views = Run(list, 3);
    // With speed 0 the step is the unit direction times the multiplier, here (1, 0) * 4 on each
    // tick.
    EXPECT_EQ(views[1], std::make_pair(4, 0));
    EXPECT_EQ(views[2], std::make_pair(8, 0));

    s_view[0] = s_view[1] = 0;
    list.StartMovement(2);
    views = Run(list, 1);
    EXPECT_EQ(views[0], std::make_pair(3000, 0)) << "far targets are reached at once";

    list.StartMovement(7);
    EXPECT_EQ(list.Running(), 2) << "an index beyond the list is ignored";
}

TEST_F(CameraTest, AStoryMovementWaitsRaisesItsEventAndGoes)
{
    g_GlobalVars.Add("Arrived", "CameraEvents", 9);
    WriteTextFile("dat/camera.dat", "new movement Kept\nnew step\nposition 0 0\n");
    CCameraList list(kCameraFile);
    // The point (400, 300) centred on the screen is 400 - 320 = 80 and 300 - 240 = 60. The view is
    // thus already at the target, and only the delay and the arrival remain.
    s_view[0] = 80;
    s_view[1] = 60;
    list.AddMovementAt(400, 300, 9, 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Movement(1).temporary, 1);
    const TCameraStep* step = list.RunningStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->targetX, 80);
    EXPECT_EQ(step->targetY, 60);
    EXPECT_EQ(step->delay, 1);

    // Already centred: the one-tick delay, then the arrival.
    auto views = Run(list, 2);
    ASSERT_EQ(g_ZandreEvents.Events().size(), 1u);
    EXPECT_EQ(g_ZandreEvents.Events()[0].kind, EStoryEvent::kCameraEvent);
    EXPECT_EQ(g_ZandreEvents.Events()[0].text, "Arrived");
    EXPECT_TRUE(list.IsRunning());
    Run(list, 1);
    EXPECT_FALSE(list.IsRunning());
    EXPECT_EQ(list.Count(), 1) << "the story's movement is removed";

    // To an agent: the agent's point centred, a unit step a tick.
    list.AddMovement(3, -1, 0);
    ASSERT_NE(list.RunningStep(), nullptr);
    EXPECT_EQ(list.RunningStep()->targetX, 403 - 320);
    EXPECT_EQ(list.RunningStep()->speed, 0);
    // The hook returns false for agent 4, so nothing is added. The two counted are the movement
    // from the file and the one to agent 3.
    list.AddMovement(4, -1, 0);
    EXPECT_EQ(list.Count(), 2) << "no movement to an agent that is not there";

    // A multiplier of -1 jumps.
    list.AddMovementAt(1000, 1000, -1, -1);
    EXPECT_EQ(list.RunningStep()->speed, -1);
}

TEST_F(CameraTest, AnArrivalWhoseEventHasNoNameWarnsAndStillTellsTheStory)
{
    WriteTextFile("dat/camera.dat", "new movement Kept\nnew step\nposition 0 0\n");
    CCameraList list(kCameraFile);
    s_view[0] = 80;
    s_view[1] = 60;
    Boxes().shown.clear();
    // No camera event has the number 4711. The story is still told, with an empty text, so a
    // missing name cannot leave it waiting for the arrival.
    list.AddMovementAt(400, 300, 4711, 0);
    Run(list, 2);
    ASSERT_EQ(g_ZandreEvents.Events().size(), 1u);
    EXPECT_EQ(g_ZandreEvents.Events()[0].kind, EStoryEvent::kCameraEvent);
    EXPECT_EQ(g_ZandreEvents.Events()[0].text, "");
    EXPECT_EQ(ShownBoxTexts(true), std::vector<std::string>{"Unknown camera event 4711 "});
}

} // namespace world_effects_test
