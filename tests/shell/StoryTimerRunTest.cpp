// The sample story's timer in the running program on the sample tree: a
// click addresses the sentry, the story starts its timer, the game is saved
// as "t1" while the timer runs; then the timer runs out, the hero muses in
// the monologue plate and the view pans over the house; the game is saved
// as "t2". The first save's timers block holds the running timer, the
// second's story counted one ring. A second run walks the hero off during
// the pan and brings the view back with a click on the ground. Every shown
// frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// While the timer runs the hero walks off to the right of the house; after
// the pan, which ends over the house, a click on the ground up to the right
// walks the hero on and brings the view back to it.
constexpr int kPanAwayX = 560;
constexpr int kPanAwayY = 420;
constexpr int kPanAwayClick = 60;
constexpr int kPanGroundX = 600;
constexpr int kPanGroundY = 200;
constexpr int kPanGroundClick = 230;
constexpr int kPanWalkFrames = 40;
constexpr int kPanFrames = kPanGroundClick + kPanWalkFrames + 20;
// Frames in which the game itself draws from the table random generator
// (the villagers' own steps).
const std::vector<int> kPanGameDraws = {70, 219};

TMouseState PanMouse(int frame)
{
    if (frame >= kSentryAimFrame && frame < kSentryClickFrame)
        return playback::RestingAt(kSentryX, kSentryY);
    if (frame == kSentryClickFrame)
        return playback::ClickAt(kSentryX, kSentryY);
    if (frame == kPanAwayClick)
        return playback::ClickAt(kPanAwayX, kPanAwayY);
    if (frame == kPanGroundClick)
        return playback::ClickAt(kPanGroundX, kPanGroundY);
    if (frame > kPanGroundClick)
        return playback::RestingAt(kPanGroundX, kPanGroundY);
    return frame > kPanAwayClick ? playback::RestingAt(kPanAwayX, kPanAwayY)
                                 : playback::RestingAt(playback::kCentreX, playback::kCentreY);
}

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

// The pan leaves the view over the house and stops following the hero, as
// a camera does, while the hero walks off; the player's click on the ground
// brings it back: the frames after the walk show the hero in the middle.
TEST_F(ShellTest, AfterTheSentrysCameraPanAGroundClickBringsTheViewBackToTheHero)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("pan.rec", kPanFrames, PanMouse, {}, kPanGameDraws);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "pan.rec", "line of sight off\n", "pan.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("pan.err");

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> hud = playback::FramesShowing(files, playback::ShowsHud);
    const std::vector<bool> hero = playback::FramesShowing(files, playback::ShowsHeroInTheMiddle);
    const auto first = std::find(hud.begin(), hud.end(), true);
    ASSERT_NE(first, hud.end()) << "the game never shows";
    const size_t start = size_t(first - hud.begin());
    EXPECT_GE(hud.size(), start + kPanFrames) << "the playback ran out of step";
    EXPECT_FALSE(start + kPanGroundClick < hero.size() && hero[start + kPanGroundClick])
        << "the pan left the view on the hero";
    for (size_t i = start + kPanGroundClick + kPanWalkFrames; i < std::min(hero.size(), start + kPanFrames); ++i)
        EXPECT_TRUE(hero[i]) << "game frame " << i - start << " shows no hero in the middle of the view";

    playback::ExpectGoldenFrames(HashFrameFiles(files), "story_pan_back_frames.txt");
}

} // namespace
