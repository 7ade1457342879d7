// The merchant window on the sample game as a player uses it: a click on the
// wanderer by the well opens its conversation, whose trade button names
// itself under the pointer and opens the window. The wanderer keeps its
// small chest in its box beside the hero's worn amulet, both pictures at one
// height: a click on the chest offers the chest alone, which alone glows
// under the pointer; a click on the amulet offers it. The amulet is worth
// more than the chest, so Accept asks "You give more than you get. Trade
// anyway?"; a click on the question's Ok hands the offer to the story, which
// finishes the trade, and the number key 2 takes leave. The game is saved
// and the save loaded: the save and the inventories written at the end hold
// the bartered chest with the hero and the amulet with the wanderer. The
// hero's total shows above its box. Every shown frame is compared with the
// hashes kept in golden/.
#include "WorldPlayback.h"

#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleItems.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kTradeGoldenFile = "trade_frames.txt";
// The wanderer by the well at the start, and the conversation's trade
// button.
constexpr int32_t kTradeWandererX = 452, kTradeWandererY = 335;
constexpr int32_t kTradeButtonX = 140, kTradeButtonY = 570;
// The window (450 × 380) is centred: its boxes' left edges, their tops,
// and the control 4 pixels down in each box, 100 wide.
constexpr int32_t kTradeLeft = (800 - 450) / 2, kTradeTop = (600 - 380) / 2;
constexpr int32_t kTradeBoxX[4] = {kTradeLeft + 13, kTradeLeft + 121, kTradeLeft + 229, kTradeLeft + 337};
constexpr int32_t kTradeBoxY[4] = {kTradeTop + 105 + 4, kTradeTop + 76 + 4, kTradeTop + 76 + 4, kTradeTop + 105 + 4};
// The wanderer's chest (32 × 22) in its kept box 4 and the hero's amulet
// (20 × 26) in its kept box 1: their first rows share their height.
constexpr int32_t kTradeChestX = kTradeBoxX[3] + 50, kTradeChestY = kTradeBoxY[3] + 11;
constexpr int32_t kTradeAmuletX = kTradeBoxX[0] + 50, kTradeAmuletY = kTradeBoxY[0] + 13;
constexpr int32_t kTradeAcceptX = kTradeLeft + 200, kTradeAcceptY = kTradeTop + 350;
// The question's Ok, the first of its two buttons, in the box centred on the
// screen.
constexpr int32_t kTradeOkX = 366, kTradeOkY = 312;

constexpr int kTradeTalk = 6;
constexpr int kTradeOpen = 18;
constexpr int kTradeChestClick = 26;
constexpr int kTradeAmuletClick = 34;
constexpr int kTradeAccept = 42;
constexpr int kTradeOk = 52;
constexpr int kTradeLeave = 62;
constexpr int kTradeSave = 68;
constexpr int kTradeLoad = 84;
constexpr int kTradeFrames = 104;

struct TTradeStep {
    int frame;
    bool down;
    int32_t x, y;
};
// Plate buttons and boxes take the button going down in one frame and up in
// the next; the world takes a click within one frame.
constexpr TTradeStep kTradeSteps[] = {
    {0, false, 600, 500},
    {3, false, kTradeWandererX, kTradeWandererY},
    {10, false, kTradeButtonX, kTradeButtonY},
    {kTradeOpen, true, kTradeButtonX, kTradeButtonY},
    {kTradeOpen + 1, false, kTradeButtonX, kTradeButtonY},
    {kTradeChestClick - 4, false, kTradeChestX, kTradeChestY},
    {kTradeChestClick, true, kTradeChestX, kTradeChestY},
    {kTradeChestClick + 1, false, kTradeChestX, kTradeChestY},
    {kTradeAmuletClick - 2, false, kTradeAmuletX, kTradeAmuletY},
    {kTradeAmuletClick, true, kTradeAmuletX, kTradeAmuletY},
    {kTradeAmuletClick + 1, false, kTradeAmuletX, kTradeAmuletY},
    {kTradeAccept - 2, false, kTradeAcceptX, kTradeAcceptY},
    {kTradeAccept, true, kTradeAcceptX, kTradeAcceptY},
    {kTradeAccept + 1, false, kTradeAcceptX, kTradeAcceptY},
    {kTradeOk - 4, false, kTradeOkX, kTradeOkY},
    {kTradeOk, true, kTradeOkX, kTradeOkY},
    {kTradeOk + 1, false, kTradeOkX, kTradeOkY},
    {kTradeOk + 3, false, 600, 500},
};

TMouseState TradeMouse(int frame)
{
    if (frame == kTradeTalk)
        return playback::ClickAt(kTradeWandererX, kTradeWandererY);
    return playback::StepMouse(kTradeSteps, frame);
}

// The save window's dark middle, the screen's corner black round it.
bool ShowsSaveWindow(const RgbPicture& picture)
{
    return playback::PixelAt(picture, 400, 300) == playback::Widened565(24, 24, 32) &&
           playback::PixelAt(picture, 100, 100) == 0;
}

// The question's red Cancel button, right of its Ok (which lights up under
// the pointer).
bool ShowsQuestion(const RgbPicture& picture)
{
    return playback::PixelAt(picture, kTradeOkX + 51, kTradeOkY - 7) == playback::Widened565(120, 40, 40);
}

// A box's total (GUI font 21) in its line above the box.
bool ShowsTotal(const RgbPicture& picture, int box)
{
    const uint32_t background = playback::PixelAt(picture, kTradeLeft + 4, kTradeTop + 60);
    const int32_t left = kTradeBoxX[box] + 30, top = kTradeBoxY[box] - 4 - 24;
    int32_t other = 0;
    for (int32_t y = top; y < top + 14; ++y)
        for (int32_t x = left; x < left + 40; ++x)
            other += playback::PixelAt(picture, x, y) != background;
    return other > 6 && other < 200;
}

// Whether a box's first row shows a picture holding the colour.
bool BoxShows(const RgbPicture& picture, int box, uint32_t colour)
{
    for (int32_t y = kTradeBoxY[box]; y < kTradeBoxY[box] + 30; ++y)
        for (int32_t x = kTradeBoxX[box] + 30; x < kTradeBoxX[box] + 70; ++x)
            if (playback::PixelAt(picture, x, y) == colour)
                return true;
    return false;
}

// The tooltip's box (76, 127, 229 as the screen's 5-6-5 pixels hold it)
// just right of a pointer at (x, y).
bool ShowsTooltipAt(const RgbPicture& picture, int32_t x, int32_t y)
{
    const uint32_t c = playback::PixelAt(picture, x + 22, y + 2);
    return (c >> 16) >= 70 && (c >> 16) < 80 && ((c >> 8) & 0xFF) >= 120 && ((c >> 8) & 0xFF) < 132 &&
           (c & 0xFF) >= 224;
}

bool IsAmulet(const TInventoryItem& item)
{
    return HasSemantic(item.semantics, kSemItemStatistic) &&
           GetObjectSemantic(item.semantics, kSemItemStatistic) == kSampleAmuletStatistic;
}

} // namespace

TEST_F(ShellTest, TheTradeWindowMovesTheOneItemUnderThePointerAndTheStoryFinishesTheTrade)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{kTradeLeave, '2', 0}};
    playback::AddSaveKeys(keys, kTradeSave, "trade");
    playback::AddLoadKeys(keys, kTradeLoad, "trade");
    playback::WritePlayback("trade.rec", kTradeFrames, TradeMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "trade.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<RgbPicture> game = playback::GameFrames(files);
    // The load draws frames of its own: the run's frames are counted from
    // the save window, which opens the frame after Ctrl+F5.
    const auto saveWindow = std::find_if(game.begin(), game.end(), ShowsSaveWindow);
    ASSERT_NE(saveWindow, game.end()) << "no save window";
    ASSERT_GE(saveWindow - game.begin(), kTradeSave + 1);
    const size_t start = size_t(saveWindow - game.begin()) - size_t(kTradeSave + 1);
    const auto at = [&](int frame) -> const RgbPicture& { return game[start + size_t(frame)]; };

    // The conversation's trade button names itself under the pointer.
    bool named = false;
    for (int frame = 12; frame < kTradeOpen; ++frame)
        named = named || ShowsTooltipAt(at(frame), kTradeButtonX, kTradeButtonY);
    EXPECT_TRUE(named) << "no tooltip over the conversation's trade button";

    // The chest's brass lock and the amulet's blue stone.
    const uint32_t lock = playback::Widened565(230, 200, 60), stone = playback::Widened565(50, 90, 220);
    // Before the pointer comes to the chest, which then glows.
    const RgbPicture& before = at(kTradeChestClick - 5);
    EXPECT_TRUE(BoxShows(before, 3, lock)) << "the wanderer keeps its chest";
    EXPECT_TRUE(BoxShows(before, 0, stone)) << "the hero keeps its amulet";
    const RgbPicture& chestOffered = at(kTradeChestClick + 4);
    EXPECT_TRUE(BoxShows(chestOffered, 2, lock)) << "the click offers the chest";
    EXPECT_FALSE(BoxShows(chestOffered, 3, lock));
    EXPECT_TRUE(BoxShows(chestOffered, 0, stone)) << "the amulet at the chest's height stays where it was";
    EXPECT_FALSE(BoxShows(chestOffered, 1, stone));
    const RgbPicture& amuletOffered = at(kTradeAmuletClick + 4);
    EXPECT_TRUE(BoxShows(amuletOffered, 1, stone)) << "the second click offers the amulet";
    EXPECT_TRUE(BoxShows(amuletOffered, 2, lock)) << "and leaves the offered chest alone";
    for (int box = 0; box < 4; ++box)
        EXPECT_TRUE(ShowsTotal(amuletOffered, box)) << "box " << box << "'s total is hidden";

    // The hero gives more than it gets: Accept asks, and the trade waits for
    // the answer.
    EXPECT_FALSE(ShowsQuestion(at(kTradeAccept - 1)));
    for (int frame = kTradeAccept + 3; frame <= kTradeOk; ++frame) {
        EXPECT_TRUE(ShowsQuestion(at(frame))) << frame;
        EXPECT_TRUE(BoxShows(at(frame), 1, stone)) << frame;
    }
    EXPECT_FALSE(ShowsQuestion(at(kTradeOk + 4))) << "Ok answers the question";
    EXPECT_FALSE(BoxShows(at(kTradeOk + 4), 1, stone)) << "the trade window closes with the trade";

    // The story finished the trade: the chest came, the amulet went to the
    // wanderer.
    const std::vector<TInventoryItem> hero = playback::ItemsAtExit(kSampleHeroInventory);
    EXPECT_TRUE(std::any_of(hero.begin(), hero.end(),
                            [](const TInventoryItem& item) { return item.objectType == kSampleWandererWare; }))
        << "the hero holds no bartered chest";
    EXPECT_TRUE(std::none_of(hero.begin(), hero.end(), IsAmulet)) << "the hero kept its amulet";
    int32_t amulets = 0;
    for (int32_t index = 0; index < 8; ++index)
        if (index != kSampleHeroInventory) {
            const std::vector<TInventoryItem> others = playback::ItemsAtExit(index);
            amulets += int32_t(std::count_if(others.begin(), others.end(), IsAmulet));
        }
    EXPECT_EQ(amulets, 1) << "the amulet is not with the wanderer";
    // What the end holds is what the save kept and the load brought back.
    EXPECT_EQ(ReadBinaryFile("savegames/trade/inv.b0"), ReadBinaryFile("dynamic/inventb.000"));

    playback::ExpectGoldenFrames(HashFrameFiles(files), kTradeGoldenFile);
}
