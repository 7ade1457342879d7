// The hero's telekinesis as a player casts it on the sample tree: the
// sample game saved with the telekinesis armed and priced (as the skill bar
// and the spell skills would leave them), loaded through the load window.
// The player right-clicks the ground and the hero casts, arming the mouse:
// the spell's scripts circle sparks about the hero (the sample tree holds
// none of the effect animations of its particles, which draw nothing). A
// click on the house's door uses the armed telekinesis up and opens the
// door, and the spell ends. The game
// is saved after: the hero has paid the cost and the door is open. Every
// shown frame is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "tools/datawriters/SampleDoor.h"
#include "world/ObjectSemantics.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr const char* kTelekinesisGoldenFile = "telekinesis_frames.txt";
constexpr int32_t kTelekinesisType = 8;
constexpr int32_t kTelekinesisCost = 2;
// The view is centred on the hero's start; the door's panel lies north-west.
constexpr int32_t kTkHeroX = 22 * 64, kTkHeroY = 22 * 64 + 16;
constexpr int32_t kTkViewX = kTkHeroX - playback::kCentreX;
constexpr int32_t kTkViewY = kTkHeroY - playback::kCentreY;
constexpr int32_t kTkDoorX = kSampleDoorX + 52 - kTkViewX, kTkDoorY = kSampleDoorY + 20 - kTkViewY;
// On bare ground south-west of the house, where nothing is picked, above
// the HUD.
constexpr int32_t kTkGroundX = 300, kTkGroundY = 460;
constexpr int kTkCast = 18;
// What lies under the cursor is looked up in the frame drawn before: the
// cursor rests on the door a few frames before the click.
constexpr int kTkToDoor = kTkCast + 14;
constexpr int kTkUse = kTkToDoor + 3;
constexpr int kTkSave = kTkUse + 12;
constexpr int kTkFrames = kTkSave + 14;

TMouseState TelekinesisMouse(int frame)
{
    if (frame < kTkToDoor) {
        TMouseState mouse = playback::RestingAt(kTkGroundX, kTkGroundY);
        mouse.rightClick = frame == kTkCast ? 1 : 0;
        return mouse;
    }
    return frame == kTkUse ? playback::ClickAt(kTkDoorX, kTkDoorY) : playback::RestingAt(kTkDoorX, kTkDoorY);
}

// The door's record in a save's objects: whether it is closed.
std::optional<bool> TelekinesisDoorClosed(const char* save)
{
    const auto doors = playback::RecordsOfType(
        playback::ReadSavedObjects(std::string("savegames/") + save + "/objects.x0"), kSampleDoorType);
    if (doors.size() != 1)
        return std::nullopt;
    return HasSemantic(doors[0].semantics, kSemClosed);
}

TEST_F(ShellTest, TheHerosTelekinesisOpensTheDoorOnTheSampleWorld)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kTelekinesisType, kTelekinesisCost, before);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(TelekinesisDoorClosed("m1"), std::optional<bool>(true));
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kTkSave, "m2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("telekinesis.rec", kTkFrames, TelekinesisMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "telekinesis.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string second = "savegames/m2/data.000";
    playback::TSavedHero after;
    ASSERT_TRUE(playback::ReadSavedHero(second, after));
    EXPECT_EQ(after.statistics.Mana, before.statistics.Mana - kTelekinesisCost) << "the hero paid for the cast";
    EXPECT_EQ(TelekinesisDoorClosed("m2"), std::optional<bool>(false)) << "the click opened the door";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kTkFrames));
    playback::ExpectGoldenFrames(made, kTelekinesisGoldenFile);
}

} // namespace
