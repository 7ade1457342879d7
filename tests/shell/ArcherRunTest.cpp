// An archer in the running program on the sample tree. West of the screen
// the game starts with, the sample's archer takes its post and its script
// has it shoot at the villager at the butts: its bow's launcher makes a
// plain arrow. The game is saved as "a0" at the start; a click far to the
// left walks the hero west until both are in view (an arrow hits only an
// agent that is drawn), and the game is saved as "a1". The target's hit
// points in the saves tell the arrows' blows; every shown frame is compared
// with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kArcherGoldenFile = "archer_frames.txt";
constexpr int kArcherFirstSave = 1;
constexpr int kArcherSecondSave = 95;
constexpr int kArcherFrames = kArcherSecondSave + 10;
// The hero walks south off the floor until the archer and its target are in
// view.
constexpr int kArcherClickFrame = 2;
constexpr int32_t kArcherClickX = 10;
constexpr int32_t kArcherClickY = 300;

// The statistics behind the record of the saved agent of that name.
bool ReadSavedTarget(const std::string& path, const std::string& name, CNpc& npc, CCharacterStatistics& statistics)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t record = playback::SavedNpcRecordAt(data, name);
    if (record == 0)
        return false;
    npc.ReadRecord(&data[record]);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fseek(file, long(record + size_t(kNpcRecordBytes)), SEEK_SET);
    TSaveStream stream;
    stream.SetFile(file);
    statistics.Load(stream);
    std::fclose(file);
    return true;
}

TEST_F(ShellTest, TheSampleArcherShootsItsTargetAndTheArrowHits)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kArcherFirstSave, "a0");
    playback::AddSaveKeys(keys, kArcherSecondSave, "a1");
    playback::WritePlayback("archer.rec", kArcherFrames, [](int frame) {
        if (frame == kArcherClickFrame)
            return playback::ClickAt(kArcherClickX, kArcherClickY);
        return playback::RestingAt(kArcherClickX, kArcherClickY);
    }, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "archer.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kArcherGoldenFile);

    CNpc before, after;
    CCharacterStatistics fresh, hit;
    ASSERT_TRUE(ReadSavedTarget("savegames/a0/data.000", kSampleArcherTargetName, before, fresh));
    EXPECT_TRUE(ReadSavedTarget("savegames/a1/data.000", kSampleArcherTargetName, after, hit));
    EXPECT_EQ(after.Index, kSampleArcherTargetIndex);
    EXPECT_EQ(fresh.Hp, fresh.MaxHitpoints) << "hit before the first save";
    EXPECT_LT(hit.Hp, fresh.Hp) << "no arrow hit the target";
    EXPECT_GT(hit.Hp, 0);
    CNpc archer;
    ASSERT_TRUE(playback::ReadSavedNpc("savegames/a1/data.000", kSampleArcherName, archer));
    EXPECT_EQ(archer.ClassValues.LauncherKind, kSampleArcherLauncher);
}

} // namespace
