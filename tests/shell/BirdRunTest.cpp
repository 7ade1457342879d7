// Birds over the sample world by day: the sample game saved once at
// midnight, its time of day then set to noon, and loaded through the load
// window. The butterflies by the hero's start flutter about their homes, the
// eagle crosses the view and the circling bird loops overhead. Every shown
// frame is compared with the hashes kept in golden/, and the same noon
// without the bird file looks otherwise.
#include "ArmedSpellRun.h"
#include "effects/BirdManager.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kBirdGoldenFile = "bird_frames.txt";
constexpr int kBirdFrames = 120;
// The time block: pulse count, remaining ticks, day, hour, ...
constexpr size_t kSavedHourOffset = 12;
constexpr int32_t kNoon = 12;

// The first run saves the sample game as m1.
void SaveBirdSampleGame(const std::string& folder)
{
    ASSERT_TRUE(WriteSampleDataTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, armed::kFirstSave, "m1");
    playback::WritePlayback("first.rec", armed::kFirstFrames, [](int) {
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    }, keys);
    ProgramResult result = playback::RunPlayback(folder, "first.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);
}

// The saved game's hour set; false when the time block is not found.
bool SetBirdGameHour(const std::string& path, int32_t hour)
{
    Bytes saved = ReadBinaryFile(path);
    const size_t time = armed::AfterTag(saved, std::string("Time") + kSaveVersion);
    if (time == 0 || time + kSavedHourOffset + 4 > saved.size())
        return false;
    PutLE32(&saved[time + kSavedHourOffset], hour);
    armed::WriteBytes(path, saved);
    return true;
}

FrameHashList RunBirdGame(const std::string& folder)
{
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    std::filesystem::remove_all("frames");
    playback::WritePlayback("birds.rec", kBirdFrames, [](int) {
        return playback::RestingAt(playback::kCentreX + 300, playback::kCentreY + 250);
    }, keys);
    ProgramResult result = playback::RunPlayback(folder, "birds.rec");
    EXPECT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    return HashFrameFiles(SortedFrameFiles("frames"));
}

TEST_F(ShellTest, BirdsAndButterfliesFlyOverTheSampleWorldByDay)
{
    SaveBirdSampleGame(m_dir.Path());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(SetBirdGameHour("savegames/m1/data.000", kNoon));
    const FrameHashList day = RunBirdGame(m_dir.Path());
    ASSERT_GE(day.size(), size_t(kBirdFrames));
    playback::ExpectGoldenFrames(day, kBirdGoldenFile);
    if (HasFatalFailure())
        return;
    // Without the birds the last frames of the noon look otherwise: the
    // butterflies stay in view all along.
    std::filesystem::remove("dat/birds.000");
    const FrameHashList empty = RunBirdGame(m_dir.Path());
    ASSERT_EQ(empty.size(), day.size());
    int differing = 0;
    for (size_t i = day.size() - 40; i < day.size(); ++i)
        differing += day[i].second != empty[i].second ? 1 : 0;
    EXPECT_EQ(differing, 40);
}

} // namespace
