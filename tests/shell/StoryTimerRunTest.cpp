// The sample story's timer in the running program on the sample tree: a
// click addresses the sentry, the story starts its timer, the game is saved
// as "t1" while the timer runs; then the timer runs out, the hero muses in
// the monologue plate and the view pans over the house; the game is saved
// as "t2". The first save's timers block holds the running timer, the
// second's story counted one ring. Every shown frame is compared with the
// hashes kept in golden/.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sentry by the gate, where the frames show it before the click (the
// hover text names it).
constexpr int kSentryX = 300;
constexpr int kSentryY = 182;
constexpr int kSentryAimFrame = 3;
constexpr int kSentryClickFrame = 6;
constexpr int kTimerSaveFrame = 8;
constexpr int kRingSaveFrame = 64;
constexpr int kTimerFrames = 80;

constexpr char kTimersTag[] = "TimersV0.935 25-02-2002";

// The timers block of a save: the slot count, then the first slot's ticks
// and name; false when the block is not there.
bool ReadFirstTimer(const Bytes& data, int32_t& slots, int32_t& ticks, std::string& name)
{
    const std::string tag(kTimersTag, sizeof kTimersTag);
    const auto at = std::search(data.begin(), data.end(), tag.begin(), tag.end());
    if (at == data.end())
        return false;
    size_t offset = size_t(at - data.begin()) + tag.size();
    if (offset + 12 > data.size())
        return false;
    slots = Int32At(data, offset);
    ticks = Int32At(data, offset + 4);
    const int32_t length = Int32At(data, offset + 8);
    if (length <= 0 || offset + 12 + size_t(length) > data.size())
        return false;
    name.assign(reinterpret_cast<const char*>(data.data()) + offset + 12, size_t(length - 1));
    return true;
}

TEST_F(ShellTest, TheSentrysTimerRunsOutIntoAMonologueAndACameraPan)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kTimerSaveFrame, "t1");
    playback::AddSaveKeys(keys, kRingSaveFrame, "t2");
    playback::WritePlayback(
        "timer.rec", kTimerFrames,
        [](int frame) {
            if (frame == kSentryClickFrame)
                return playback::ClickAt(kSentryX, kSentryY);
            return frame >= kSentryAimFrame ? playback::RestingAt(kSentryX, kSentryY)
                                            : playback::RestingAt(playback::kCentreX, playback::kCentreY);
        },
        keys);
    // The house's wall stands between the hero and the sentry: with line of
    // sight on, the click would find nobody there.
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "timer.rec", "line of sight off\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    int32_t slots = 0, ticks = 0;
    std::string name;
    ASSERT_TRUE(ReadFirstTimer(ReadBinaryFile("savegames/t1/data.000"), slots, ticks, name));
    EXPECT_EQ(slots, 32);
    EXPECT_EQ(name, kSampleStoryBell);
    EXPECT_GE(ticks, 0) << "the timer still runs in the first save";
    EXPECT_LE(ticks, kSampleStoryBellTicks);
    ASSERT_TRUE(ReadFirstTimer(ReadBinaryFile("savegames/t2/data.000"), slots, ticks, name));
    EXPECT_EQ(ticks, -1) << "the slot is free once the timer ran out";
    EXPECT_EQ(name, kSampleStoryBell) << "a free slot keeps its name";

    CZandre engine;
    ASSERT_TRUE(engine.Compile("storyeditor\\nostory.kel", "r"));
    ASSERT_TRUE(engine.Load("savegames/t1/story.000"));
    EXPECT_EQ(engine.Global(kSampleStoryBells)->value, 0);
    ASSERT_TRUE(engine.Load("savegames/t2/story.000"));
    EXPECT_EQ(engine.Global(kSampleStoryBells)->value, 1) << "the timer rang once";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), "story_timer_frames.txt");
}

} // namespace
