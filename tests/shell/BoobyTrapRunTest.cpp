// The booby-trap skill as a player uses it on the sample tree: the sample
// game with the skill learnt (as the research plate would leave it) is saved
// and loaded through the load window; the player opens the inventory (I) and
// clicks the spider mine's trap kit beside the book, which arms the skill
// (its kit shows in the HUD's armed slot), closes the inventory and
// right-clicks the empty ground: the kit is used up and a spider mine of the
// hero's side lies at the hero's feet. The game is saved with the mine in
// the explosion table. Every shown frame is compared with the hashes kept
// in golden/.
#include "ArmedSpellRun.h"
#include "rules/Skill.h"
#include "tools/datawriters/SampleBoobyTrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBoobyGoldenFile = "booby_trap_frames.txt";
constexpr int32_t kBoobySkillId = 36;
// The loaded game shows from about frame 28.
constexpr int kBoobyInventoryKey = 40;
constexpr int kBoobyTabClick = 44;
constexpr int kBoobyKitClick = 48;
constexpr int kBoobyCloseKey = 52;
constexpr int kBoobyGroundClick = 56;
constexpr int kBoobySave = 76;
constexpr int kBoobyFrames = kBoobySave + 14;
// The inventory window at (100, 100): the tab of the book's category, and
// the kit on its page (from (30, 60)).
constexpr int32_t kBoobyTabX = 100 + 20 + 4 * 44 + 20;
constexpr int32_t kBoobyTabY = 100 + 12 + 10;
constexpr int32_t kBoobyKitScreenX = 100 + 30 + kSampleTrapKitX + 8;
constexpr int32_t kBoobyKitScreenY = 100 + 60 + kSampleTrapKitY + 8;
// Empty ground south-east of the hero, above the HUD.
constexpr int32_t kBoobyGroundX = 560;
constexpr int32_t kBoobyGroundY = 440;

TMouseState BoobyMouse(int frame)
{
    if (frame == kBoobyTabClick)
        return playback::ClickAt(kBoobyTabX, kBoobyTabY);
    if (frame == kBoobyKitClick)
        return playback::ClickAt(kBoobyKitScreenX, kBoobyKitScreenY);
    TMouseState mouse = playback::RestingAt(frame < kBoobyTabClick ? playback::kCentreX
                                            : frame <= kBoobyCloseKey ? kBoobyKitScreenX
                                                                     : kBoobyGroundX,
                                            frame < kBoobyTabClick ? playback::kCentreY
                                            : frame <= kBoobyCloseKey ? kBoobyKitScreenY
                                                                     : kBoobyGroundY);
    mouse.rightClick = frame == kBoobyGroundClick ? 1 : 0;
    return mouse;
}

// Where the saved record of the sample's booby-trap skill starts: its name
// follows the record as a save-stream string.
size_t SavedBoobySkill(const Bytes& data)
{
    const size_t length = std::strlen(kSampleBoobyTrapName) + 1;
    Bytes marker(4 + length, 0);
    marker[0] = uint8_t(length);
    std::memcpy(marker.data() + 4, kSampleBoobyTrapName, length);
    const auto at = std::search(data.begin(), data.end(), marker.begin(), marker.end());
    const size_t name = size_t(at - data.begin());
    return at == data.end() || name < size_t(kSkillRecordSize) ? 0 : name - size_t(kSkillRecordSize);
}

TEST_F(ShellTest, ATrapKitArmsTheBoobyTrapAndARightClickLaysASpiderMine)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleBoobyTrap("."));
    ProgramResult result =
        playback::PlayRestingAndSave(m_dir.Path(), "first.rec", armed::kFirstFrames, armed::kFirstSave, "m1");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    ASSERT_EQ(result.exitCode, 0);

    // The skill learnt at level 0.
    const std::string first = "savegames/m1/data.000";
    Bytes saved = ReadBinaryFile(first);
    const size_t skill = SavedBoobySkill(saved);
    ASSERT_GT(skill, 0u) << "the save holds the booby trap";
    ASSERT_EQ(Int32At(saved, skill + 44), kBoobySkillId);
    EXPECT_EQ(Int32At(saved, skill + 48), 0) << "learnt before";
    PutLE32(&saved[skill + 48], 1);
    PutLE32(&saved[skill + 28], 0);
    armed::WriteBytes(first, saved);
    EXPECT_EQ(armed::SavedExplosionSlots(saved), std::make_pair(0, 0)) << "no explosion before";

    // I opens the inventory.
    WriteTextFile("keylist.txt", "-11\t-\t-\ti\n");
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    keys.push_back({kBoobyInventoryKey, 'I', 0});
    keys.push_back({kBoobyCloseKey, 'I', 0});
    playback::AddSaveKeys(keys, kBoobySave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("trap.rec", kBoobyFrames, BoobyMouse, keys);
    result = playback::RunPlayback(m_dir.Path(), "trap.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const Bytes after = ReadBinaryFile("savegames/m2/data.000");
    EXPECT_EQ(armed::SavedExplosionSlots(after).second, 1) << "one spider mine laid";
    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kBoobyFrames));
    EXPECT_NE(made[made.size() - kBoobyFrames + kBoobyGroundClick - 1].second,
              made[made.size() - kBoobyFrames + kBoobyGroundClick + 4].second);
    playback::ExpectGoldenFrames(made, kBoobyGoldenFile);
}

} // namespace
