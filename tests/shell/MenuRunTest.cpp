// The menus in the running program on the sample tree, started as a player
// starts it (no start-through hero): the main menu over its background; NEW
// opens the new-hero screen, where a click chooses the first type's figure,
// the name field is cleared and typed into, the difficulty goes up, the next
// portrait is chosen and START makes the hero behind the loading screen; the
// hero walks, Ctrl+F5 saves "m1" through the load/save plate, Ctrl+F6 lists
// it, a click shows its details and picture and Enter loads it, Escape opens the main menu again and
// QUIT, confirmed with Enter, ends the program before the recording runs
// out. The save holds the typed name, the chosen difficulty and portrait and
// the hero off its start; every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "core/ByteOrder.h"
#include "menus/CharacterSelection.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SampleMonster.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kMenuGoldenFile = "menu_frames.txt";
constexpr int kMenuBackspace = 8;
constexpr int kMenuEscapeKey = 27;

// Where the mouse is in a frame, and whether the left button is down.
struct TMenuStep {
    int frame;
    bool down;
    int32_t x, y;
};
// Menu entries and buttons react to the button going down and up in two
// frames; the game's walk takes a click within one frame. The game looks
// under the pointer of the frame before, so the pointer rests on the walk's
// goal first, down-left of the hero, away from the wanderer by its side
// (a click there would address it).
constexpr int32_t kMenuWalkX = playback::kCentreX - 64, kMenuWalkY = playback::kCentreY + 32;
constexpr TMenuStep kMenuSteps[] = {
    {0, false, 400, 296},  {2, true, 400, 296},   {3, false, 400, 296},  // NEW
    {5, false, 157, 200},  {6, true, 157, 200},   {7, false, 157, 200},  // the first type
    {8, true, 450, 510},   {9, false, 450, 510},                          // into the name field
    {18, false, 473, 552}, {19, true, 473, 552},  {20, false, 473, 552}, // difficulty up
    {21, false, 440, 432}, {22, true, 440, 432},  {23, false, 440, 432}, // next portrait
    {24, false, 747, 555}, {25, true, 747, 555},  {26, false, 747, 555}, // START
    {27, false, kMenuWalkX, kMenuWalkY},
    {56, false, 134, 215}, {57, true, 134, 215},  {58, false, 134, 215}, // the listed "m1"
    {75, false, 400, 536}, {76, true, 400, 536},  {77, false, 400, 536}, // QUIT
};
constexpr int kMenuWalkFrame = 31;
constexpr int kMenuFrames = 93;
// The first type's second portrait.
constexpr int16_t kMenuPortrait = 1052;

TMouseState MenuMouse(int frame)
{
    if (frame == kMenuWalkFrame)
        return playback::ClickAt(kMenuWalkX, kMenuWalkY);
    return playback::StepMouse(kMenuSteps, frame);
}

// The load/save window ("LoadSavePlate" of "disc.bmg", centred) with a
// saved game in its list and the chosen game's picture beside it.
bool ShowsLoadSaveWithASave(const RgbPicture& picture)
{
    const int w = int(picture.width), h = int(picture.height);
    const int left = (w - 580) / 2, top = (h - 374) / 2;
    const auto at = [&](int x, int y) {
        const uint8_t* p = &picture.rgb[(size_t(top + y) * size_t(w) + size_t(left + x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const uint32_t edge = at(0, 0), inside = at(3, 3);
    if (edge == inside || at(579, 0) != edge || at(0, 373) != edge || at(579, 373) != edge)
        return false;
    const auto inked = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != inside)
                    return true;
        return false;
    };
    return inked(kSampleLoadSaveListX, kSampleLoadSaveListY, kSampleLoadSaveListX + 60, kSampleLoadSaveListY + 14) &&
           inked(402, 20, 562, 140);
}

std::vector<playback::TPlaybackKey> MenuKeys()
{
    std::vector<playback::TPlaybackKey> keys;
    // The field holds "Hero": cleared, then "arn" typed.
    for (int frame : {10, 11, 12, 13})
        keys.push_back({frame, kMenuBackspace, 0});
    keys.push_back({14, 'A', 0});
    keys.push_back({15, 'R', 0});
    keys.push_back({16, 'N', 0});
    playback::AddSaveKeys(keys, 43, "m1");
    // Loading over the running game asks first.
    keys.push_back({55, playback::kF6, playback::kCtrl});
    keys.push_back({60, playback::kEnter, 0});
    keys.push_back({63, playback::kEnter, 0});
    keys.push_back({71, kMenuEscapeKey, 0});
    keys.push_back({80, playback::kEnter, 0});
    return keys;
}

TEST_F(ShellTest, TheMainMenuStartsANewHeroWhoSavesLoadsAndQuitsThroughTheMenu)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("menu.rec", kMenuFrames, MenuMouse, MenuKeys());
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file menu.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str(), 240);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const Bytes info = ReadBinaryFile("savegames/m1/quickinfo.000");
    ASSERT_EQ(info.size(), size_t(kQuickInfoBytes)) << "no save through the load/save plate";
    EXPECT_STREQ(reinterpret_cast<const char*>(info.data() + 4), "arn") << "the typed name";
    // The banner, then the difficulty: raised once from 0 on the screen.
    const Bytes data = ReadBinaryFile("savegames/m1/data.000");
    ASSERT_GE(data.size(), 8u);
    const size_t banner = size_t(Int32At(data, 0));
    ASSERT_LE(banner + 8, data.size());
    EXPECT_EQ(Int32At(data, 4 + banner), 1);
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/m1/data.000", hero));
    EXPECT_GT(hero.statistics.Level, 0);
    // The hit points and stamina the new-hero screen showed for the first
    // type (stamina × 6 for a warrior) are the hero's.
    const int32_t stamina = HeroStartValues(0).stamina;
    EXPECT_EQ(hero.statistics.BaseStamina, stamina);
    EXPECT_EQ(hero.statistics.MaxStamina, stamina);
    EXPECT_EQ(hero.statistics.MaxHitpoints, stamina * 6);
    // The story made the wolf hostile to the hero at the start: its line
    // reads "Hostile".
    CAgent wolf;
    ASSERT_TRUE(playback::ReadSavedAgent("savegames/m1/data.000", kSampleMonsterName, wolf)) << "no saved wolf";
    EXPECT_GE(wolf.ClassValues.Attitude, -50);
    EXPECT_LT(wolf.ClassValues.Attitude, -25);
    EXPECT_EQ(hero.agent.ClassValues.ImageIndices[0], kMenuPortrait) << "the chosen portrait";
    // The click walked the hero off the centre of the "Hero start" cell.
    const int32_t startX = kSampleFloorColumn * 64 + 2 * 64, startY = kSampleFloorRow * 64 + 2 * 64 + kCellUnits / 2;
    EXPECT_NE(std::pair(hero.agent.CellX(), hero.agent.CellY()), std::pair(CellU(startX, startY), CellV(startY)))
        << "the walk click did not walk the hero";

    // Loading lists "m1" in the window and shows its picture.
    const std::vector<bool> shown = playback::FramesShowing(SortedFrameFiles("frames"), ShowsLoadSaveWithASave);
    EXPECT_NE(std::find(shown.begin(), shown.end(), true), shown.end()) << "no frame shows the saved game listed";

    // The recording runs on past the confirmed QUIT: the frames kept say
    // where the program ended.
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kMenuGoldenFile);
}

} // namespace
