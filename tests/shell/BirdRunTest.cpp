// Butterflies over the sample world by day: in the game "two" the hero walks
// into the pit by its start and drops to map 1 (it is eleven in
// the morning), where two butterflies of each kind flutter about their
// homes beside the landing, a bird circles high above and an eagle flies
// across. Every shown frame is compared with the hashes
// kept in golden/, and the last frames of the same run without the bird
// file look otherwise.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleMapSwitch.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kBirdGoldenFile = "bird_frames.txt";
// The hero's start; the view is centred on it.
constexpr int32_t kBirdHeroX = 22 * 64, kBirdHeroY = 22 * 64 + 16;
constexpr int32_t kBirdPortalX = playback::kCentreX + kSamplePitX - kBirdHeroX;
constexpr int32_t kBirdPortalY = playback::kCentreY + kSamplePitY - kBirdHeroY;
constexpr int kBirdAimFrame = 3;
constexpr int kBirdClickFrame = 6;
constexpr int kBirdFrames = 110;

TMouseState BirdRunMouse(int frame)
{
    if (frame < kBirdAimFrame)
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    if (frame == kBirdClickFrame)
        return playback::ClickAt(kBirdPortalX, kBirdPortalY);
    return playback::RestingAt(kBirdPortalX, kBirdPortalY);
}

FrameHashList RunToTheSecondMap(const std::string& folder)
{
    std::filesystem::remove_all("frames");
    playback::WritePlayback("birds.rec", kBirdFrames, BirdRunMouse, {});
    const ProgramResult result =
        playback::RunPlayback(folder, "birds.rec", std::string("game ") + kSampleMapSwitchGame + "\n");
    EXPECT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    return HashFrameFiles(SortedFrameFiles("frames"));
}

TEST_F(ShellTest, ButterfliesFlutterByDayOnTheSecondSampleMap)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const FrameHashList birds = RunToTheSecondMap(m_dir.Path());
    ASSERT_GE(birds.size(), size_t(kBirdFrames));
    playback::ExpectGoldenFrames(birds, kBirdGoldenFile);
    if (HasFatalFailure())
        return;
    // Without the bird file the last frames on map 1 look otherwise.
    std::filesystem::remove("dat/birds.000");
    const FrameHashList none = RunToTheSecondMap(m_dir.Path());
    ASSERT_GE(none.size(), 20u);
    int differing = 0;
    for (size_t i = 1; i <= 20; ++i)
        differing += birds[birds.size() - i].second != none[none.size() - i].second ? 1 : 0;
    EXPECT_EQ(differing, 20);
}

} // namespace
