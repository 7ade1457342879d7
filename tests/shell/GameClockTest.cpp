/*
 * Checks how elapsed time becomes game ticks, how the pulse carries them out, and how the clock
 * pauses, saves and follows a played recording. Time comes from a fake timer that the tests move
 * by hand. A server update or a direct advance turns it into due ticks in the clock's record, and
 * GamePulse then works on that record, so the update has to come before the pulse. To see which
 * steps a pulse runs, the tests swap the step actions for probes that write to one shared log. The
 * clock and server are globals, so a test that deletes one stores a new object or null in its
 * place.
 */
#include "core/SaveStream.h"
#include "shell/GamePulse.h"
#include "shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

// Which pulse steps ran, by name, while the probes are installed.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> ran;
    return ran;
}

// Has to cover the tick steps and the message steps together, because one StepProbes numbers both
// lists in a single run.
constexpr size_t kProbes = 40;
const char* g_probeNames[kProbes] = {};

// A step's action is a plain function pointer and can carry no data, so the probe's number is a
// template argument. The name is looked up when the probe runs, from the slot that Install filled.
template <size_t N>
void Probe()
{
    Ran().push_back(g_probeNames[N]);
}

// Expands the index pack into one Probe instance per number, so entry 5 of the array logs
// g_probeNames[5].
template <size_t... I>
std::array<void (*)(), kProbes> MakeProbes(std::index_sequence<I...>)
{
    return {&Probe<I>...};
}

const std::array<void (*)(), kProbes> g_probes = MakeProbes(std::make_index_sequence<kProbes>{});

// Replaces the actions of the pulse's steps by probes that log their names;
// the old actions come back at the end.
class StepProbes {
public:
    StepProbes()
    {
        // The log outlives the probes, so it is emptied here; entries of an earlier case would
        // otherwise be counted again.
        Ran().clear();
        Install(PulseTickSteps());
        Install(PulseMessageSteps());
    }
    ~StepProbes()
    {
        // Puts back the actions saved by Install, even where a test has since replaced a probe by
        // an action of its own.
        for (auto& [step, run] : m_saved)
            step->run = run;
    }
    // A copy would write the real actions back when it is destroyed, while the original still
    // expects its probes in place.
    StepProbes(const StepProbes&) = delete;
    StepProbes& operator=(const StepProbes&) = delete;

private:
    void Install(std::span<TPulseStep> steps)
    {
        for (TPulseStep& step : steps) {
            m_saved.push_back({&step, step.run});
            g_probeNames[m_count] = step.name;
            // Name and probe share one number, and the count runs on from the first list to the
            // second, so no two steps get the same probe.
            step.run = g_probes[m_count++];
        }
    }

    std::vector<std::pair<TPulseStep*, void (*)()>> m_saved;
    size_t m_count = 0;
};

size_t CountRan(const char* name)
{
    size_t count = 0;
    for (const std::string& ran : Ran())
        count += ran == name;
    return count;
}

class ClockTest : public ShellTest {
protected:
    void SetUp() override
    {
        g_TickPeriod = 41;
        g_GameClock = new CGameClock;
        g_Server = new CServer;
    }
};

// The clock takes its motion check as a plain function, so the tests steer the answer through this
// flag.
bool g_moving = false;
bool Moving()
{
    return g_moving;
}

} // namespace

TEST_F(ClockTest, DueTicksAndTheOneTickPulse)
{
    struct Case {
        const char* name;
        DWORD elapsed;
        bool moving;
        uint32_t gameTicks;
        DWORD waited;
        size_t ticksRun;
    } cases[] = {
        {"100 ms: two ticks due, 18 ms lost, one carried out", 100, false, 2, 0, 1},
        {"41 ms: one tick", 41, false, 1, 0, 1},
        {"a fast frame, nothing moving: no tick", 10, false, 0, 0, 0},
        {"a fast frame while walking waits 31 ms", 10, true, 1, 31, 1},
        {"a long frame while walking does not wait", 90, true, 2, 0, 1},
    };
    SetClockMotionCheck(Moving);
    for (const Case& c : cases) {
        delete g_GameClock;
        FakeTimer::Now() = 5000;
        FakeTimer::Waited() = 0;
        // Made after the time is set to 5000 and before the elapsed time is added, so the clock
        // counts from 5000. With 100 ms elapsed, 100 / 41 gives two ticks and the remaining 18 ms
        // are dropped.
        g_GameClock = new CGameClock;
        g_moving = c.moving;
        FakeTimer::Now() += c.elapsed;
        StepProbes probes;
        g_Server->Update();
        const TGameClockRecord& record = g_GameClock->Record();
        EXPECT_EQ(record.gameTicks, c.gameTicks) << c.name;
        EXPECT_EQ(FakeTimer::Waited(), c.waited) << c.name;
        // The remainder of the period is dropped, not carried over.
        EXPECT_EQ(record.lastAccountingTime, c.gameTicks ? FakeTimer::Now() : 5000u) << c.name;
        GamePulse(g_GameClock);
        EXPECT_EQ(CountRan("Script clock"), c.ticksRun) << c.name;
        // The processed count catches up with all due ticks although the steps run once: after 100
        // ms both counts are 2 and the script clock has run one time.
        EXPECT_EQ(record.processedTicks, record.gameTicks) << c.name;
        EXPECT_EQ(CountRan("Send messages"), 1u) << c.name;
        EXPECT_EQ(CountRan("Receive messages"), 1u) << c.name;
        // With the server there, a frame without a tick updates no tooltip.
        EXPECT_EQ(CountRan("Extended tooltip update"), 0u) << c.name;
    }
}

TEST_F(ClockTest, PulseWithoutServerOrWhilePaused)
{
    struct Case {
        const char* name;
        bool server;
        bool paused;
        uint32_t due;
        std::vector<std::string> ran;
    } cases[] = {
        {"no server, no tick", false, false, 0, {"Send messages", "Receive messages", "Extended tooltip update"}},
        {"paused", true, true, 3, {"Send messages", "Extended tooltip update", "Plates update"}},
        {"paused without server", false, true, 0, {"Send messages", "Extended tooltip update", "Plates update"}},
    };
    for (const Case& c : cases) {
        if (!c.server) {
            delete g_Server;
            g_Server = nullptr;
        } else if (!g_Server) {
            g_Server = new CServer;
        }
        // Clears the counts and the pause left by the case before; the pause has to be set after
        // this.
        g_GameClock->Record() = TGameClockRecord{};
        g_GameClock->Record().gameTicks = c.due;
        if (c.paused)
            g_GameClock->Pause();
        StepProbes probes;
        GamePulse(g_GameClock);
        EXPECT_EQ(Ran(), c.ran) << c.name;
        // Ticks due during a pause stay due: with 3 waiting, none is marked as processed.
        EXPECT_EQ(g_GameClock->Record().processedTicks, 0u) << c.name;
    }
}

TEST_F(ClockTest, TickStepsRunInOrderAndAPauseStopsOnlyTheGameFlow)
{
    std::vector<std::string> order;
    for (const TPulseStep& step : PulseTickSteps())
        order.push_back(step.name);
    {
        StepProbes probes;
        g_GameClock->Record().gameTicks = 1;
        GamePulse(g_GameClock);
        std::vector<std::string> expected = {"Send messages", "Receive messages"};
        expected.insert(expected.end(), order.begin(), order.end());
        EXPECT_EQ(Ran(), expected);
    }
    // A plate pauses the clock in the middle of the tick.
    StepProbes probes;
    for (TPulseStep& step : PulseTickSteps()) {
        // The replacement logs its own name, since it takes the place of the probe that would have
        // done so. It has no captures, which lets it convert to the step's function pointer.
        if (std::strcmp(step.name, "Plates") == 0)
            step.run = [] {
                Ran().push_back("Plates");
                g_GameClock->Pause();
            };
    }
    // The first pulse processed tick 1, so a count of 2 leaves one tick due.
    g_GameClock->Record().gameTicks = 2;
    GamePulse(g_GameClock);
    EXPECT_EQ(CountRan("Game flow"), 0u);
    EXPECT_EQ(CountRan("Time of day"), 1u);
    EXPECT_EQ(CountRan("Sprite animations"), 1u);
    EXPECT_EQ(CountRan("Script clock"), 1u);
}

TEST_F(ClockTest, ResumingAfterALongPauseGivesNoBurst)
{
    FakeTimer::Now() += 41;
    g_Server->Update();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 1u);
    g_GameClock->Pause();
    // At 41 ms a tick, these 60000 ms would come to 1463 ticks if the pause were counted.
    FakeTimer::Now() += 60000;
    g_Server->Update();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 1u) << "a paused clock adds nothing";
    g_GameClock->Resume();
    g_Server->Update();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 1u);
    // Counted from the resume, 45 ms give one tick and the 4 ms left over are dropped.
    FakeTimer::Now() += 45;
    g_Server->Update();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 2u);
    // Without a server the clock does not advance at all.
    delete g_Server;
    g_Server = nullptr;
    FakeTimer::Now() += 500;
    // Called on the clock directly, as there is no server left to update.
    g_GameClock->Advance();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 2u);
}

TEST_F(ClockTest, AnimationTicksAtMostOncePerCall)
{
    struct Step {
        DWORD advance;
        uint32_t animationTicks;
    } steps[] = {{0, 0}, {40, 0}, {1, 1}, {500, 2}, {0, 2}, {41, 3}};
    for (const Step& step : steps) {
        FakeTimer::Now() += step.advance;
        EXPECT_EQ(g_GameClock->TickAnimation(), FakeTimer::Now());
        EXPECT_EQ(g_GameClock->Record().animationTicks, step.animationTicks);
    }
}

TEST_F(ClockTest, SetTicksAndThePauseKey)
{
    FakeTimer::Now() += 300;
    g_GameClock->Record().processedTicks = 4;
    // Moves the due count and restarts both times, but leaves the processed count at 4.
    g_GameClock->SetTicks(9);
    EXPECT_EQ(g_GameClock->Record().gameTicks, 9u);
    EXPECT_EQ(g_GameClock->Record().processedTicks, 4u);
    EXPECT_EQ(g_GameClock->Record().startTime, FakeTimer::Now());
    EXPECT_EQ(g_GameClock->Record().lastAccountingTime, FakeTimer::Now());
    TogglePause();
    EXPECT_TRUE(g_GameClock->IsPaused());
    TogglePause();
    EXPECT_FALSE(g_GameClock->IsPaused());
}

TEST_F(ClockTest, SaveBlockRoundTrip)
{
    TGameClockRecord& record = g_GameClock->Record();
    // The values are given by position, so they depend on the order of the record's fields.
    record = {11, 12, 41, 1, 100, 1000, 77, 5555, 200};
    FILE* file = std::fopen("clock.bin", "wb+");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    g_GameClock->Save(stream);
    ASSERT_EQ(std::ftell(file), kGameClockSaveBytes);
    // Besides going back to the start, this is the repositioning C requires between writing and
    // reading on one stream.
    std::rewind(file);
    // The first field little-endian at the start of the block.
    uint8_t first[4];
    ASSERT_EQ(std::fread(first, 1, 4, file), 4u);
    EXPECT_EQ(first[0], 11);
    EXPECT_EQ(first[1], 0);
    // The four bytes read above belong to the block, so Load has to start from the beginning
    // again.
    std::rewind(file);

    CGameClock loaded;
    loaded.Record().lastAnimationTime = 4242;
    FakeTimer::Now() = 9999;
    ASSERT_TRUE(loaded.Load(stream));
    const TGameClockRecord& got = loaded.Record();
    EXPECT_EQ(got.processedTicks, 11u);
    EXPECT_EQ(got.gameTicks, 12u);
    EXPECT_EQ(got.tickPeriod, 41u);
    EXPECT_EQ(got.paused, 1u);
    EXPECT_EQ(got.animationTicks, 77u);
    EXPECT_EQ(got.lastAnimationTime, 4242u) << "kept from before the load";
    EXPECT_EQ(got.startTime, 9999u);
    EXPECT_EQ(got.lastAccountingTime, 9999u);
    // A block cut short leaves the clock as it was.
    CGameClock untouched;
    const TGameClockRecord before = untouched.Record();
    // The first load has used up the block, so this one finds no data left to read.
    EXPECT_FALSE(untouched.Load(stream));
    EXPECT_EQ(std::memcmp(&before, &untouched.Record(), sizeof before), 0);
    std::fclose(file);
}

// However long the start-up took between the clock's last accounting and
// the first played frame, that frame brings one tick: the gap is real time
// and would make a recorded playback differ on a busy machine.
TEST_F(ClockTest, TheFirstPlayedFrameIgnoresTheStartUpTime)
{
    for (const DWORD startUp : {0u, 41u, 700u, 30000u}) {
        FakeTimer::Now() = 1000;
        delete g_GameClock;
        g_GameClock = new CGameClock;
        g_GameClock->TickAnimation();
        const uint32_t animationTicks = g_GameClock->Record().animationTicks;
        FakeTimer::Now() = 1000 + startUp;
        // Switches to played time before the server update. Counted as real time, 30000 ms of
        // start-up would give 731 ticks; with no start-up at all, the played step still brings its
        // one tick.
        StepPlaybackClock(true);
        g_Server->Update();
        g_GameClock->TickAnimation();
        EXPECT_EQ(g_GameClock->Record().gameTicks, 1u) << startUp << " ms of start-up";
        EXPECT_EQ(g_GameClock->Record().animationTicks, animationTicks + 1) << startUp << " ms of start-up";
        StepPlaybackClock(false);
        // Puts the fake timer back as the time source, so the next round starts from the time it
        // sets by hand.
        SetClockTimeSource(FakeTimer::Read, FakeTimer::Wait);
    }
}

TEST_F(ClockTest, PlayedBackFramesComeOneTickPeriodApart)
{
    FakeTimer::Now() = 5000;
    StepPlaybackClock(true);
    EXPECT_EQ(ClockNow(), 5041u);
    // However long a frame took to draw, the next played frame is one
    // period later, and the clock's waits pass played time, not real time.
    FakeTimer::Now() = 9000;
    StepPlaybackClock(true);
    EXPECT_EQ(ClockNow(), 5082u);
    FakeTimer::Waited() = 0;
    SetClockMotionCheck(Moving);
    g_moving = true;
    delete g_GameClock;
    // Made at played time 5082; the next step moves to 5123, exactly one period on, so one tick is
    // due and the motion check causes no real wait.
    g_GameClock = new CGameClock;
    StepPlaybackClock(true);
    g_Server->Update();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 1u);
    EXPECT_EQ(FakeTimer::Waited(), 0u);
    g_moving = false;
    SetClockMotionCheck(nullptr);
    // After the playback the timer runs on from the played time.
    StepPlaybackClock(false);
    const DWORD after = ClockNow();
    // The subtraction is unsigned, so a time before 5123 wraps to a huge value and fails too. The
    // one comparison checks both that time did not run backwards and that it did not leap ahead.
    EXPECT_LT(after - 5123u, 60000u);
    SetClockTimeSource(FakeTimer::Read, FakeTimer::Wait);
}
