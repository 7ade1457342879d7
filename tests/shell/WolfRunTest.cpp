// The sample wolf in the running program on the sample tree: the hero runs
// out of the village towards it, north-east, on the held left button; the
// game is saved and loaded on the way, which keeps each stretch of play
// short of the villagers' first own random draw after a start or a load
// (a playback the test writes goes out of step there). After the load a
// second hold brings the hero a few cells short of the wolf, whose own
// figure comes on screen; the pointer resting on it shows its name and the
// line over it, "Hostile (-40)". The game is saved again: the wolf, promoted
// near the hero, keeps its hostile attitude and has not fought. Every shown
// frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleMonster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kWolfGoldenFile = "wolf_frames.txt";
// The hold's point, up to the right of the hero: towards the wolf.
constexpr int32_t kWolfHoldX = 600, kWolfHoldY = 100;
// The first hold, the save and the load, the second hold.
constexpr int kWolfFirstPress = 20;
constexpr int kWolfFirstHold = 38;
constexpr int kWolfFirstSave = kWolfFirstPress + kWolfFirstHold + 2;
constexpr int kWolfLoad = kWolfFirstSave + 10;
// The load runs at the start of frame kWolfLoad + 10.
constexpr int kWolfSecondPress = kWolfLoad + 13;
constexpr int kWolfSecondHold = 36;
constexpr int kWolfRelease = kWolfSecondPress + kWolfSecondHold;
constexpr int kWolfLastSave = kWolfRelease + 15;
constexpr int kWolfFrames = kWolfLastSave + 12;
// Where the hero stops (the second save holds it), the wolf 160 pixels
// east and north of it; the pointer rests on the wolf's body.
constexpr int32_t kWolfScreenX = playback::kCentreX + 160, kWolfScreenY = playback::kCentreY - 160;
constexpr int32_t kWolfPointerX = kWolfScreenX - 5, kWolfPointerY = kWolfScreenY - 12;
// A few cells away, beyond its sight, on screen.
constexpr int32_t kWolfNearest = 4 * 32, kWolfFarthest = 8 * 32;

TMouseState WolfMouse(int frame)
{
    for (const auto& [press, release] : {std::pair(kWolfFirstPress, kWolfFirstPress + kWolfFirstHold),
                                         std::pair(kWolfSecondPress, kWolfRelease)}) {
        if (frame == press) {
            TMouseState mouse = playback::RestingAt(kWolfHoldX, kWolfHoldY);
            mouse.leftDown = 1;
            mouse.leftDownX = kWolfHoldX;
            mouse.leftDownY = kWolfHoldY;
            return mouse;
        }
        if (frame > press && frame < release)
            return playback::DraggedTo(kWolfHoldX, kWolfHoldY, kWolfHoldX, kWolfHoldY);
        if (frame == release)
            return playback::ReleasedAt(kWolfHoldX, kWolfHoldY, kWolfHoldX, kWolfHoldY);
    }
    if (frame > kWolfRelease)
        return playback::RestingAt(kWolfPointerX, kWolfPointerY);
    return playback::RestingAt(kWolfHoldX, kWolfHoldY);
}

// The wolf's fur (120, 120, 125) standing where the hero stopped.
bool ShowsWolfFigure(const RgbPicture& picture)
{
    const uint32_t fur = playback::Widened565(120, 120, 125);
    int32_t count = 0;
    for (int32_t y = kWolfScreenY - 32; y < kWolfScreenY + 4; ++y)
        for (int32_t x = kWolfScreenX - 28; x < kWolfScreenX + 28; ++x)
            count += playback::PixelAt(picture, x, y) == fur;
    return count > 100;
}

// The pointed agent's information at the top of the screen: its hit point
// bar, and under the name the attitude line in the information colour.
bool ShowsAgentInformation(const RgbPicture& picture)
{
    const uint32_t bar = playback::Widened565(206, 28, 24);
    if (playback::PixelAt(picture, playback::kCentreX, 33) != bar)
        return false;
    int32_t count = 0;
    for (int32_t y = 92; y < 106; ++y)
        for (int32_t x = playback::kCentreX - 40; x < playback::kCentreX + 40; ++x)
            count += playback::PixelAt(picture, x, y) == 0x0000FFu;
    return count > 8;
}

} // namespace

TEST_F(ShellTest, TheHeroRunsToTheWolfWhoseLineReadsHostile)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, kWolfFirstSave, "w1");
    playback::AddLoadKeys(keys, kWolfLoad, "w1");
    playback::AddSaveKeys(keys, kWolfLastSave, "w2");
    playback::WritePlayback("wolf.rec", kWolfFrames, WolfMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "wolf.rec", "", "wolf.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("wolf.err");

    // The first stretch took the hero half the way; the second stopped it
    // a few cells short of the wolf, unhurt.
    playback::TSavedHero halfway, near;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w1/data.000", halfway)) << "no save on the way";
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w2/data.000", near)) << "no save beside the wolf";
    CNpc wolf;
    ASSERT_TRUE(playback::ReadSavedNpc("savegames/w2/data.000", kSampleMonsterName, wolf))
        << "the wolf is not promoted near the hero";
    const int32_t startDx = kSampleMonsterX - 22 * 64, halfwayDx = wolf.TrueX() - halfway.agent.TrueX();
    EXPECT_LT(halfwayDx, startDx * 3 / 4) << halfway.agent.TrueX() << "," << halfway.agent.TrueY();
    const int32_t dx = wolf.TrueX() - near.agent.TrueX(), dy = near.agent.TrueY() - wolf.TrueY();
    EXPECT_GE(dx, kWolfNearest);
    EXPECT_LE(dx, kWolfFarthest);
    EXPECT_GE(dy, kWolfNearest);
    EXPECT_LE(dy, kWolfFarthest);
    EXPECT_EQ(near.statistics.Hp, near.statistics.MaxHitpoints) << "the wolf fought";
    // Its attitude is the one the line names "Hostile".
    EXPECT_GE(wolf.ClassValues.Attitude, -50);
    EXPECT_LT(wolf.ClassValues.Attitude, -25);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> figure = playback::FramesShowing(files, ShowsWolfFigure);
    const std::vector<bool> information = playback::FramesShowing(files, ShowsAgentInformation);
    ASSERT_FALSE(information.empty());
    EXPECT_NE(std::find(figure.begin(), figure.end(), true), figure.end()) << "the wolf's figure never shows";
    EXPECT_GE(std::count(information.begin(), information.end(), true), 10)
        << "the pointer on the wolf shows no line";
    EXPECT_FALSE(information.front());
    EXPECT_TRUE(information.back()) << "the wolf's line is gone at the end";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kWolfGoldenFile);
}
