// A door in the running program on the sample tree: the hero stands in the
// house before the door; a click on the door opens it, a click on the
// ground beyond it walks the hero through, and Ctrl+F5 saves as "o1"; a
// click on the open door closes it again and the game is saved as "o2".
// The saved hero tells where it stands; a world opened over each save's
// files shows the door's cells in the walk grid; every shown frame is
// compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kDoorGoldenFile = "door_frames.txt";
// The hero's start, and the view centred on it.
constexpr int32_t kDoorHeroX = 22 * 64, kDoorHeroY = 22 * 64 + 16;
constexpr int32_t kDoorViewX = kDoorHeroX - playback::kCentreX;
constexpr int32_t kDoorViewY = kDoorHeroY - playback::kCentreY;
// On the closed door's panel, clear of the hero's figure.
constexpr int32_t kDoorPanelX = kSampleDoorX + 52 - kDoorViewX, kDoorPanelY = kSampleDoorY + 20 - kDoorViewY;
// Free ground beyond the door, where the open door leaves no picture; the
// hero's goal cell.
constexpr int32_t kDoorGoalX = kSampleDoorX + 36, kDoorGoalY = kSampleDoorY + 8;
// The open door's panel at its hinge, seen from the goal cell's centre.
constexpr int32_t kDoorGoalCellY = kDoorGoalY / 32 * 32 + 16;
constexpr int32_t kDoorHingeX = kSampleDoorX + 4 - kDoorViewX;
constexpr int32_t kDoorHingeY = kSampleDoorY + 36 - (kDoorViewY + kDoorGoalCellY - kDoorHeroY);

struct TDoorStep {
    int frame;
    bool click;
    int32_t x, y;
};
// What lies under the cursor is looked up in the frame drawn before: the
// cursor rests on each target before the click.
constexpr TDoorStep kDoorSteps[] = {
    {0, false, playback::kCentreX, playback::kCentreY},
    {3, false, kDoorPanelX, kDoorPanelY},
    {5, true, kDoorPanelX, kDoorPanelY},
    {10, false, kDoorGoalX - kDoorViewX, kDoorGoalY - kDoorViewY},
    {12, true, kDoorGoalX - kDoorViewX, kDoorGoalY - kDoorViewY},
    {13, false, playback::kCentreX, playback::kCentreY},
    {44, false, kDoorHingeX, kDoorHingeY},
    {46, true, kDoorHingeX, kDoorHingeY},
    {47, false, playback::kCentreX, playback::kCentreY},
};
constexpr int kDoorOpenSave = 32;
constexpr int kDoorClosedSave = 50;
constexpr int kDoorFrames = kDoorClosedSave + 10;

TMouseState DoorMouse(int frame)
{
    const TDoorStep* step = &kDoorSteps[0];
    for (const TDoorStep& s : kDoorSteps)
        if (s.frame <= frame)
            step = &s;
    if (step->click && step->frame == frame)
        return playback::ClickAt(step->x, step->y);
    return playback::RestingAt(step->x, step->y);
}

// The door's record in a save's objects: whether it is closed.
std::optional<bool> SavedDoorClosed(const char* save)
{
    const auto doors = playback::RecordsOfType(
        playback::ReadSavedObjects(std::string("savegames/") + save + "/objects.x0"), kSampleDoorType);
    if (doors.size() != 1)
        return std::nullopt;
    return HasSemantic(doors[0].semantics, kSemClosed);
}

// The walk grid of a saved map: the save's world and object records take
// the place of the tree's working files, and a world opened over them
// stamps its objects into a fresh grid. The door's footprint cells that
// carry the closed-door flag, and the footprint's size.
std::pair<int32_t, int32_t> ClosedDoorCellsInSavedWorld(const char* save)
{
    const std::string folder = std::string("savegames/") + save + "/";
    for (const auto& [from, to] : {std::pair{"world.x0", "dynamic/world.000"}, {"objects.x0", "dynamic/objects.000"},
                                   {"extfree.x0", "dynamic/extfree.000"}})
        std::filesystem::copy_file(folder + from, to, std::filesystem::copy_options::overwrite_existing);
    TSampleWorldManagers sample;
    CWorld world(kWorldFile, 64, 64, sample.World());
    world.CenterOn(kSampleDoorX, kSampleDoorY);
    const CellFootprint cells = FootprintCells(SampleDoorCube(), kSampleDoorX, kSampleDoorY);
    int32_t closed = 0, all = 0;
    for (int32_t v = cells.v0; v <= cells.v1; ++v)
        for (int32_t u = cells.u0; u <= cells.u1; ++u) {
            ++all;
            closed += (sample.cells->CellAt(u, v).flags & kCellClosedDoor) != 0;
        }
    return {closed, all};
}

TEST_F(ShellTest, ADoorOpensForTheHeroToWalkThroughAndClosesAgain)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kDoorOpenSave, "o1");
    playback::AddSaveKeys(keys, kDoorClosedSave, "o2");
    playback::WritePlayback("door.rec", kDoorFrames, DoorMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "door.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Open, and the hero beyond it: on the goal cell, past the door's row.
    EXPECT_EQ(SavedDoorClosed("o1"), std::optional<bool>(false));
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/o1/data.000", hero));
    EXPECT_EQ(hero.agent.CellX(), CellU(kDoorGoalX, kDoorGoalY)) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_EQ(hero.agent.CellY(), CellV(kDoorGoalY)) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_LT(hero.agent.CellY(), kSampleDoorCellRow);
    const auto [openClosed, footprint] = ClosedDoorCellsInSavedWorld("o1");
    ASSERT_GT(footprint, 0);
    EXPECT_EQ(openClosed, 0) << "the open door's cells are passable";

    // Closed again: its cells carry the closed-door flag that stops those
    // who do not open doors.
    EXPECT_EQ(SavedDoorClosed("o2"), std::optional<bool>(true));
    EXPECT_EQ(ClosedDoorCellsInSavedWorld("o2").first, footprint);

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kDoorFrames));
    playback::ExpectGoldenFrames(made, kDoorGoldenFile);
}

} // namespace
