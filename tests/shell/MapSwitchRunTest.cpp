// A map switch in the running program: the game file "two" holds two maps;
// a click walks the hero into the sample's pit two tiles west of its start,
// whose trap hurts it and drops it to map 1; Ctrl+F5 saves as "m1". The saved hero
// stands on map 1 at the landing; every shown frame (the loading frames of
// the switch, then map 1 round the hero with its own roof) is compared with
// the hashes kept in golden/. Another run goes there and back: saved and
// loaded on map 1, the hero walks into the pit's place there, the way up,
// and comes back to map 0 beside the pit.
#include "SavedTraps.h"
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr const char* kSwitchGoldenFile = "mapswitch_frames.txt";
// The hero's start; the view is centred on it.
constexpr int32_t kSwitchHeroX = 22 * 64, kSwitchHeroY = 22 * 64 + 16;
constexpr int32_t kSwitchClickX = playback::kCentreX + kSamplePitX - kSwitchHeroX;
constexpr int32_t kSwitchClickY = playback::kCentreY + kSamplePitY - kSwitchHeroY;
constexpr int kSwitchAimFrame = 3;
constexpr int kSwitchClickFrame = 6;
constexpr int kSwitchSave = 52;
constexpr int kSwitchFrames = kSwitchSave + 12;

TMouseState SwitchMouse(int frame)
{
    if (frame < kSwitchAimFrame)
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    if (frame == kSwitchClickFrame)
        return playback::ClickAt(kSwitchClickX, kSwitchClickY);
    return playback::RestingAt(kSwitchClickX, kSwitchClickY);
}

// Whether the sample roof's picture shows with its corner at screen (x, y):
// on three rows its grey chimney is greener than the slope on both sides,
// and right of the tree before it the dark ridge is darker than the slopes
// above and below.
bool ShowsSampleRoof(const RgbPicture& picture, int32_t x, int32_t y)
{
    auto channel = [&](int32_t px, int32_t py, int c) {
        px += x;
        py += y;
        if (px < 0 || py < 0 || uint32_t(px) >= picture.width || uint32_t(py) >= picture.height)
            return -1000;
        return int(picture.rgb[(size_t(py) * picture.width + size_t(px)) * 3 + size_t(c)]);
    };
    for (int32_t row : {20, 30, 40})
        if (channel(120, row, 1) - channel(60, row, 1) <= 20 || channel(120, row, 1) - channel(20, row, 1) <= 20)
            return false;
    for (int32_t column : {90, 140, 150})
        if (channel(column, 63, 0) + 20 >= channel(column, 56, 0) || channel(column, 63, 0) + 20 >= channel(column, 70, 0))
            return false;
    return true;
}

// The colour at (40, 40): the sky of the loading picture, or grass.
std::array<int, 3> TopLeftOf(const RgbPicture& picture)
{
    constexpr size_t kAt = (40 * 800 + 40) * 3;
    if (picture.width != 800 || picture.rgb.size() < kAt + 3)
        return {-1, -1, -1};
    return {picture.rgb[kAt], picture.rgb[kAt + 1], picture.rgb[kAt + 2]};
}

// The floor below and left of the centred hero, clear of the cursor, the
// roofs and the butterflies: the same pixels in both pictures.
bool SameFloorBesideTheHero(const RgbPicture& a, const RgbPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.width != 800)
        return false;
    for (size_t y = playback::kCentreY + 40; y < playback::kCentreY + 100; ++y)
        for (size_t x = (playback::kCentreX - 190) * 3; x < (playback::kCentreX - 70) * 3; ++x)
            if (a.rgb[y * a.width * 3 + x] != b.rgb[y * b.width * 3 + x])
                return false;
    return true;
}

// The game "two" played from its start: the click into the pit, then the
// save "m1", whose hero is read back.
void PlayIntoThePit(const std::string& folder, playback::TSavedHero& hero)
{
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kSwitchSave, "m1");
    playback::WritePlayback("switch.rec", kSwitchFrames, SwitchMouse, keys);
    const ProgramResult result =
        playback::RunPlayback(folder, "switch.rec", std::string("game ") + kSampleMapSwitchGame + "\n");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(playback::ReadSavedHero("savegames/m1/data.000", hero));
}

TEST_F(ShellTest, ATeleportTrapSwitchesTheHeroToTheSecondMap)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::TSavedHero hero;
    PlayIntoThePit(m_dir.Path(), hero);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(hero.agent.CurrentMap, 1);
    EXPECT_EQ(hero.agent.CellX(), CellU(kSampleMapSwitchLandingX, kSampleMapSwitchLandingY))
        << hero.agent.TrueX() << "," << hero.agent.TrueY();
    EXPECT_EQ(hero.agent.CellY(), CellV(kSampleMapSwitchLandingY)) << hero.agent.TrueX() << "," << hero.agent.TrueY();
    // The save keeps both maps, the current one among them.
    EXPECT_TRUE(std::filesystem::exists("savegames/m1/world.x1"));

    // The last frame shows map 1's roof beside the hero.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    ASSERT_FALSE(files.empty());
    const RgbPicture last = ReadPng(files.back().string());
    ASSERT_FALSE(last.rgb.empty());
    const int32_t viewX = hero.agent.TrueX() - playback::kCentreX, viewY = hero.agent.TrueY() - playback::kCentreY;
    EXPECT_TRUE(ShowsSampleRoof(last, kSampleMapSwitchRoofX - viewX, kSampleMapSwitchRoofY - viewY));

    // After the switch's loading screen the new map shows as it is: no
    // frame lays the loading picture over it. The top left of the screen is
    // the loading picture's sky (as in the first frame, the start-up loading
    // screen) or grass of a map, and after the last sky it stays grass.
    const RgbPicture startup = ReadPng(files.front().string());
    ASSERT_FALSE(startup.rgb.empty());
    const std::array<int, 3> sky = TopLeftOf(startup);
    size_t lastSky = 0;
    for (size_t i = 1; i < files.size(); ++i)
        if (TopLeftOf(ReadPng(files[i].string())) == sky)
            lastSky = i;
    ASSERT_GT(lastSky + 1, size_t(kSwitchClickFrame)) << "the switch shows the loading screen";
    ASSERT_LT(lastSky + 1, files.size());
    // Its first frame already follows the hero on map 1: the floor below
    // and left of the hero stands where the last frame shows it (the roofs
    // may still be fading in, the hero having just left the house's cover).
    EXPECT_TRUE(SameFloorBesideTheHero(ReadPng(files[lastSky + 1].string()), last)) << files[lastSky + 1];
    for (size_t i = lastSky + 1; i < files.size(); ++i) {
        const std::array<int, 3> at = TopLeftOf(ReadPng(files[i].string()));
        EXPECT_TRUE(at[1] > at[0] + 20 && at[1] > at[2] + 20)
            << files[i] << ": " << at[0] << "," << at[1] << "," << at[2];
    }

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kSwitchFrames));
    playback::ExpectGoldenFrames(made, kSwitchGoldenFile);
}

// There and back, as a player who pauses before each click: the pointer
// rests on the pit longer than it takes to reveal a trap, and the click
// still walks the hero in (a trap that switches maps is neither revealed
// nor disarmed by the pointer); saved as "d1" and loaded on map 1, then the
// pointer rests as long on the pit's place there (the view centred on the
// landing), and the click takes the hero up; saved as "d2" back on map 0.
// Both switches show the loading screen.
constexpr const char* kRoundTripGoldenFile = "mapswitch_back_frames.txt";
// Longer than the 20 pulses that reveal a trap under the pointer.
constexpr int kRoundTripPause = 25;
constexpr int kRoundTripClickDown = kSwitchAimFrame + kRoundTripPause;
constexpr int kRoundTripSave = kRoundTripClickDown + 46;
constexpr int kRoundTripLoad = kRoundTripSave + 12;
// The load runs at the start of frame kRoundTripLoad + 9.
constexpr int kRoundTripAimUp = kRoundTripLoad + 12;
constexpr int kRoundTripClickUp = kRoundTripAimUp + kRoundTripPause;
constexpr int kRoundTripBackSave = kRoundTripClickUp + 70;
constexpr int kRoundTripFrames = kRoundTripBackSave + 12;
// The hero's point on the landing's cell, where the loaded view is centred.
constexpr int32_t kLandingHeroX =
    ((kSampleMapSwitchLandingX + kSampleMapSwitchLandingY) / 32 - kSampleMapSwitchLandingY / 32) * 32;
constexpr int32_t kLandingHeroY = kSampleMapSwitchLandingY / 32 * 32 + 16;
constexpr int32_t kWayUpClickX = playback::kCentreX + kSamplePitX - kLandingHeroX;
constexpr int32_t kWayUpClickY = playback::kCentreY + kSamplePitY - kLandingHeroY;

TMouseState RoundTripMouse(int frame)
{
    if (frame >= kRoundTripAimUp)
        return frame == kRoundTripClickUp ? playback::ClickAt(kWayUpClickX, kWayUpClickY)
                                          : playback::RestingAt(kWayUpClickX, kWayUpClickY);
    if (frame < kSwitchAimFrame)
        return playback::RestingAt(playback::kCentreX, playback::kCentreY);
    return frame == kRoundTripClickDown ? playback::ClickAt(kSwitchClickX, kSwitchClickY)
                                        : playback::RestingAt(kSwitchClickX, kSwitchClickY);
}

TEST_F(ShellTest, ThePitDropsToTheSecondMapWhereItsPlaceLeadsBackAfterASaveAndALoad)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kRoundTripSave, "d1");
    playback::AddLoadKeys(keys, kRoundTripLoad, "d1");
    playback::AddSaveKeys(keys, kRoundTripBackSave, "d2");
    playback::WritePlayback("back.rec", kRoundTripFrames, RoundTripMouse, keys);
    const ProgramResult result = playback::RunPlayback(
        m_dir.Path(), "back.rec", std::string("game ") + kSampleMapSwitchGame + "\n", "back.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("back.err");

    playback::TSavedHero down, back;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/d1/data.000", down)) << "no save on map 1";
    ASSERT_TRUE(playback::ReadSavedHero("savegames/d2/data.000", back)) << "no save back on map 0";
    EXPECT_EQ(down.agent.CurrentMap, 1);
    EXPECT_EQ(down.agent.CellX(), CellU(kSampleMapSwitchLandingX, kSampleMapSwitchLandingY));
    EXPECT_EQ(down.agent.CellY(), CellV(kSampleMapSwitchLandingY));
    EXPECT_EQ(down.agent.TrueX(), kLandingHeroX);
    EXPECT_EQ(down.agent.TrueY(), kLandingHeroY);
    EXPECT_EQ(down.statistics.Hp, down.statistics.MaxHitpoints - kSamplePitDamage) << "the pit hurts";
    EXPECT_EQ(back.agent.CurrentMap, 0);
    EXPECT_EQ(back.agent.CellX(), CellU(kSampleMapSwitchReturnX, kSampleMapSwitchReturnY))
        << back.agent.TrueX() << "," << back.agent.TrueY();
    EXPECT_EQ(back.agent.CellY(), CellV(kSampleMapSwitchReturnY)) << back.agent.TrueX() << "," << back.agent.TrueY();
    EXPECT_EQ(back.statistics.Hp, down.statistics.Hp) << "the way up does not hurt";
    // Both traps are spent.
    CTrapManager traps;
    ASSERT_TRUE(ReadSavedTraps("savegames/d2/data.000", traps));
    ASSERT_NE(traps.Trap(kSamplePitTrap), nullptr);
    ASSERT_NE(traps.Trap(kSampleMapSwitchWayUpTrap), nullptr);
    EXPECT_TRUE(traps.Trap(kSamplePitTrap)->IsDisarmed());
    EXPECT_TRUE(traps.Trap(kSampleMapSwitchWayUpTrap)->IsDisarmed());

    // Each switch shows the loading picture's sky, and the last frame
    // shows map 0's grass round the hero.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    ASSERT_GE(files.size(), size_t(kRoundTripFrames));
    const std::array<int, 3> sky = TopLeftOf(ReadPng(files.front().string()));
    int switches = 0;
    bool inSky = true;
    for (size_t i = 1; i < files.size(); ++i) {
        const bool isSky = TopLeftOf(ReadPng(files[i].string())) == sky;
        switches += isSky && !inSky ? 1 : 0;
        inSky = isSky;
    }
    EXPECT_GE(switches, 2) << "the way down and the way up";
    EXPECT_FALSE(inSky);
    playback::ExpectGoldenFrames(HashFrameFiles(files), kRoundTripGoldenFile);
}

// The editor on the two-map game, started as a world builder starts it
// ("-editor two.kel"): keypad 1 and keypad 0 leave the start's module,
// and 'S', which saves a single map, refuses with the editor's message.
// The game file keeps both maps, byte for byte, and a game started on it
// then walks the hero into the pit and onto map 1 as above.
constexpr const char* kRefusedSaveGoldenFile = "editor_two_maps_save_frames.txt";
constexpr int kRefusedSaveFrames = 20;
constexpr int kTwoMapsNumpad0 = 0x60, kTwoMapsNumpad1 = 0x61;

TEST_F(ShellTest, SavingAMapOfTheTwoMapGameInTheEditorIsRefusedAndBothMapsStillPlay)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::string gameFile = std::string("local/Anybody/game.") + kSampleMapSwitchGame;
    const Bytes before = ReadBinaryFile(gameFile);
    ASSERT_FALSE(before.empty());
    playback::WritePlayback("save.rec", kRefusedSaveFrames, [](int) { return playback::RestingAt(700, 450); },
                            {{4, kTwoMapsNumpad1, 0}, {7, kTwoMapsNumpad0, 0}, {10, 'S', 0}});
    const ProgramResult edited =
        playback::RunEditorPlaybackWithFile(m_dir.Path(), "save.rec", kSampleMapSwitchConfiguration, "save.err");
    ASSERT_TRUE(edited.exited) << "the editor did not end by itself";
    EXPECT_EQ(edited.exitCode, 0) << ReadWholeFile("save.err");
    EXPECT_EQ(ReadBinaryFile(gameFile), before) << "the game of two maps is kept";
    const FrameHashList editorFrames = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(editorFrames.size(), size_t(kRefusedSaveFrames));
    playback::ExpectGoldenFrames(editorFrames, kRefusedSaveGoldenFile);
    std::filesystem::remove_all("frames");

    playback::TSavedHero hero;
    PlayIntoThePit(m_dir.Path(), hero);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(hero.agent.CurrentMap, 1);
    EXPECT_TRUE(std::filesystem::exists("savegames/m1/world.x1"));
}

} // namespace
