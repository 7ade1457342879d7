// The hero's death in the running program on the sample tree. A first run
// walks the hero west to the sample's archer, who shoots at the villager at
// the butts, and saves as "d0"; the save is then left with the hero and the
// target at their last hit point, as a longer stay would leave them. A
// second run loads it: the archer's arrow kills its target, it turns on the
// hero, whose line reads hostile, and its next arrow kills the hero. The
// story tells of the fall in the monologue plate long enough to be read, a
// save asked for then makes nothing, and the story ends the game into the
// main menu, where RESUME and SAVE are grey and NEW and LOAD lit. LOAD, the
// save picked from the list, OK and the question's Ok take the player back
// to "d0", where the hero stands
// alive; that game is saved as "d1". Every shown frame is compared with the
// hashes kept in golden/.
#include "WorldPlayback.h"
#include "story/Zandre.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleStory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kDeathGoldenFile = "hero_death_frames.txt";
// The first run: the archer run's click far to the left and its save.
constexpr int kDeathWalkFrame = 2;
constexpr int32_t kDeathWalkX = 10, kDeathWalkY = 300;
// A click just below the hero stops its walk before the save: a loaded
// save would walk it on to the far cell.
constexpr int kDeathStopFrame = 85;
constexpr int32_t kDeathStopX = playback::kCentreX, kDeathStopY = playback::kCentreY + 24;
constexpr int kDeathFirstSave = 95;
constexpr int kDeathFirstFrames = kDeathFirstSave + 10;
constexpr int32_t kDeathHitPointsLeft = 1;
// The second run: the load, the save tried while the hero lies dead, the
// menu's LOAD and the last save.
constexpr int kDeathLoadKey = 4;
constexpr int kDeathDeadSave = 65;
constexpr int kDeathMenuLoad = 186;
// The wanderer by the well takes its first step of its own in this frame
// after the load, drawing from the table random generator once.
constexpr int kDeathWandererDraw = 83;
// The fall is told for four seconds at least (24 frames a second).
constexpr int kDeathReadingFrames = 4 * 24;
// In the load window the save is picked from the list and OK pressed.
constexpr int kDeathListPick = kDeathMenuLoad + 14;
constexpr int kDeathOkPress = kDeathListPick + 12;
constexpr int kDeathAnswer = kDeathOkPress + 12;
constexpr int kDeathLastSave = kDeathAnswer + 20;
constexpr int kDeathFrames = kDeathLastSave + 12;
// The menu's LOAD entry.
constexpr int32_t kDeathLoadEntryX = 400, kDeathLoadEntryY = 342;
// The load window's first listed save, its OK button and the question's Ok.
constexpr int32_t kDeathListX = 134, kDeathListY = 219;
constexpr int32_t kDeathOkX = 180, kDeathOkY = 457;
constexpr int32_t kDeathAnswerX = 355, kDeathAnswerY = 312;
constexpr uint32_t kDeathMenuBorder = 0xAD8E42;

// The menu's entries take a press in one frame and the release in the next.
constexpr playback::TMouseStep kDeathSteps[] = {
    {0, false, playback::kCentreX, playback::kCentreY + 150},
    {kDeathMenuLoad - 4, false, kDeathLoadEntryX, kDeathLoadEntryY},
    {kDeathMenuLoad, true, kDeathLoadEntryX, kDeathLoadEntryY},
    {kDeathMenuLoad + 1, false, kDeathLoadEntryX, kDeathLoadEntryY},
    {kDeathListPick - 6, false, kDeathListX, kDeathListY},
    {kDeathListPick, true, kDeathListX, kDeathListY},
    {kDeathListPick + 1, false, kDeathListX, kDeathListY},
    {kDeathOkPress - 6, false, kDeathOkX, kDeathOkY},
    {kDeathOkPress, true, kDeathOkX, kDeathOkY},
    {kDeathOkPress + 1, false, kDeathOkX, kDeathOkY},
    {kDeathAnswer - 6, false, kDeathAnswerX, kDeathAnswerY},
    {kDeathAnswer, true, kDeathAnswerX, kDeathAnswerY},
    {kDeathAnswer + 1, false, kDeathAnswerX, kDeathAnswerY},
    {kDeathAnswer + 6, false, playback::kCentreX, playback::kCentreY + 150},
};

TMouseState DeathMouse(int frame)
{
    return playback::StepMouse(kDeathSteps, frame);
}

// The hit points of the statistics saved at `statisticsAt` set to
// `hitPoints`: read and written back in place.
template <class Statistics>
bool SetSavedHitPoints(const std::string& path, size_t statisticsAt, int32_t hitPoints)
{
    Statistics statistics;
    FILE* file = statisticsAt != 0 ? std::fopen(path.c_str(), "rb+") : nullptr;
    if (!file)
        return false;
    std::fseek(file, long(statisticsAt), SEEK_SET);
    TSaveStream reader;
    reader.SetFile(file);
    statistics.Load(reader);
    const long end = std::ftell(file);
    statistics.Hp = hitPoints;
    std::fseek(file, long(statisticsAt), SEEK_SET);
    TSaveStream writer;
    writer.SetFile(file);
    statistics.Save(writer);
    const bool same = std::ftell(file) == end;
    return std::fclose(file) == 0 && same;
}

// The save left as a longer stay under the arrows would leave it: the
// hero and the archer's target at their last hit point.
bool WoundSavedHeroAndTarget(const std::string& path)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t hero = playback::FirstSavedAgent(data);
    const size_t target = playback::SavedNpcRecordAt(data, kSampleArcherTargetName);
    return hero != 0 && target != 0 &&
           SetSavedHitPoints<CCharacterStatistics>(path, hero + 4 + size_t(kPartyRecordBytes), kDeathHitPointsLeft) &&
           SetSavedHitPoints<CCharacterStatistics>(path, target + size_t(kNpcRecordBytes), 1);
}

// The monologue plate's dark panel where the HUD never reaches, above the
// bar: the fall is told.
bool ShowsMonologuePlate(const RgbPicture& picture)
{
    int32_t count = 0;
    for (int32_t y = 400; y < 480; y += 4)
        for (int32_t x = 150; x < 600; x += 4)
            count += playback::PixelAt(picture, uint32_t(x), uint32_t(y)) == playback::Widened565(40, 34, 28);
    return count > 1000;
}

// The main menu's frame: its gold border at the left edge.
bool ShowsMenuFrame(const RgbPicture& picture)
{
    return playback::PixelAt(picture, 4, 300) == kDeathMenuBorder;
}

} // namespace

TEST_F(ShellTest, TheArchersArrowsKillTheHeroAndTheGameEndsIntoTheMenuFromWhichItLoads)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> first;
    playback::AddSaveKeys(first, kDeathFirstSave, "d0");
    playback::WritePlayback("walk.rec", kDeathFirstFrames, [](int frame) {
        if (frame == kDeathWalkFrame)
            return playback::ClickAt(kDeathWalkX, kDeathWalkY);
        if (frame == kDeathStopFrame)
            return playback::ClickAt(kDeathStopX, kDeathStopY);
        if (frame >= kDeathStopFrame - 4)
            return playback::RestingAt(kDeathStopX, kDeathStopY);
        return playback::RestingAt(kDeathWalkX, kDeathWalkY);
    }, first);
    const ProgramResult walk = playback::RunPlayback(m_dir.Path(), "walk.rec", "", "walk.err");
    ASSERT_TRUE(walk.exited) << "the program did not end by itself";
    ASSERT_EQ(walk.exitCode, 0) << ReadWholeFile("walk.err");
    ASSERT_TRUE(WoundSavedHeroAndTarget("savegames/d0/data.000")) << "no save at the archer";
    std::filesystem::remove_all("frames");

    std::vector<playback::TPlaybackKey> keys;
    playback::AddLoadKeys(keys, kDeathLoadKey, "d0");
    playback::AddSaveKeys(keys, kDeathDeadSave, "dead");
    playback::AddSaveKeys(keys, kDeathLastSave, "d1");
    playback::WritePlayback("death.rec", kDeathFrames, DeathMouse, keys, {kDeathWandererDraw});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "death.rec", "", "death.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("death.err");

    // No save of the dead hero; the loaded game's hero lives.
    EXPECT_FALSE(std::filesystem::exists("savegames/dead")) << "the dead hero was saved";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/d1/data.000", hero)) << "no save after the load";
    EXPECT_EQ(hero.statistics.Hp, kDeathHitPointsLeft);
    EXPECT_FALSE(hero.agent.StateFlags & (SF_Dying | SF_Dead));
    // The archer's line reads hostile.
    CNpc archer;
    ASSERT_TRUE(playback::ReadSavedNpc("savegames/d1/data.000", kSampleArcherName, archer));
    EXPECT_LT(archer.ClassValues.Attitude, -25);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> hud = playback::FramesShowing(files, playback::ShowsHud);
    const std::vector<bool> told = playback::FramesShowing(files, ShowsMonologuePlate);
    const std::vector<bool> menu = playback::FramesShowing(files, ShowsMenuFrame);
    const auto toldAt = std::find(told.begin(), told.end(), true);
    ASSERT_NE(toldAt, told.end()) << "the fall is not told";
    const auto menuAt = std::find(menu.begin(), menu.end(), true);
    ASSERT_NE(menuAt, menu.end()) << "the menu never opens";
    EXPECT_LT(toldAt - told.begin(), menuAt - menu.begin()) << "the menu comes before the message";
    // The message stays until the menu opens, long enough to be read.
    const auto toldUntilMenu = told.begin() + (menuAt - menu.begin());
    EXPECT_EQ(std::find(toldAt, toldUntilMenu, false), toldUntilMenu) << "the message goes before the menu opens";
    EXPECT_GE(toldUntilMenu - toldAt, kDeathReadingFrames) << "the message shows too short a time to be read";
    EXPECT_TRUE(hud.back()) << "the loaded game does not show";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kDeathGoldenFile);
}
