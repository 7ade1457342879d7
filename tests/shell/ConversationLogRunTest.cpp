// The log of the conversations held, on the sample game as a player uses it:
// a click on the wanderer by the well opens its conversation, whose log
// button opens the log over it. The log's one button names itself under the
// pointer and a click on it closes the log; the log opened again closes with
// Escape; the conversation stays open behind it each time, and the number
// key 2 then takes leave. Every shown frame is compared with the hashes kept
// in golden/.
#include "WorldPlayback.h"

#include "platform/win32/WinUser.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleLayouts.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLogGoldenFile = "conversation_log_frames.txt";
constexpr int32_t kLogWandererX = 452, kLogWandererY = 335;
// The conversation plate (580 × 230) stands at the bottom centre; the
// middle of its log button, and of the log's one button.
constexpr int32_t kLogPlateX = (800 - 580) / 2, kLogPlateY = 600 - 230;
constexpr int32_t kLogButtonX = kLogPlateX + kSampleDialogLogX + 20;
constexpr int32_t kLogCloseX = kLogPlateX + kSampleDialogCloseX + 20;
constexpr int32_t kLogButtonsY = kLogPlateY + kSampleDialogButtonsY + 10;

constexpr int kLogTalk = 6;
constexpr int kLogOpen = 14;
constexpr int kLogClose = 26;
constexpr int kLogOpenAgain = 32;
constexpr int kLogEscape = 40;
constexpr int kLogLeave = 46;
constexpr int kLogFrames = 54;

// Plate buttons take the button going down in one frame and up in the next.
constexpr playback::TMouseStep kLogSteps[] = {
    {0, false, 600, 500},
    {3, false, kLogWandererX, kLogWandererY},
    {10, false, kLogButtonX, kLogButtonsY},
    {kLogOpen, true, kLogButtonX, kLogButtonsY},
    {kLogOpen + 1, false, kLogButtonX, kLogButtonsY},
    {kLogOpen + 3, false, kLogCloseX, kLogButtonsY},
    {kLogClose, true, kLogCloseX, kLogButtonsY},
    {kLogClose + 1, false, kLogCloseX, kLogButtonsY},
    {kLogOpenAgain - 2, false, kLogButtonX, kLogButtonsY},
    {kLogOpenAgain, true, kLogButtonX, kLogButtonsY},
    {kLogOpenAgain + 1, false, kLogButtonX, kLogButtonsY},
    {kLogOpenAgain + 3, false, 600, 500},
};

TMouseState LogMouse(int frame)
{
    if (frame == kLogTalk)
        return playback::ClickAt(kLogWandererX, kLogWandererY);
    return playback::StepMouse(kLogSteps, frame);
}

// The conversation's log button (the sample's red panel, plain or lit)
// shows: the conversation is in front, not the log.
bool LogButtonShows(const RgbPicture& picture)
{
    const uint32_t c = playback::PixelAt(picture, kLogButtonX, kLogButtonsY);
    return c == playback::Widened565(180, 40, 40) || c == playback::Widened565(240, 80, 80);
}

// The tooltip's box (76, 127, 229 as the screen's 5-6-5 pixels hold it)
// just right of a pointer at (x, y).
bool LogTooltipAt(const RgbPicture& picture, int32_t x, int32_t y)
{
    const uint32_t c = playback::PixelAt(picture, x + 22, y + 2);
    return (c >> 16) >= 70 && (c >> 16) < 80 && ((c >> 8) & 0xFF) >= 120 && ((c >> 8) & 0xFF) < 132 &&
           (c & 0xFF) >= 224;
}

} // namespace

TEST_F(ShellTest, TheConversationLogClosesWithItsButtonAndWithEscape)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("log.rec", kLogFrames, LogMouse,
                            {{kLogEscape, VK_ESCAPE, 0}, {kLogLeave, '2', 0}});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "log.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<RgbPicture> game = playback::GameFrames(files);
    ASSERT_GE(game.size(), size_t(kLogFrames));
    const size_t start = game.size() - size_t(kLogFrames);
    const auto at = [&](int frame) -> const RgbPicture& { return game[start + size_t(frame)]; };

    EXPECT_TRUE(LogButtonShows(at(kLogOpen - 2))) << "no conversation with the wanderer";
    EXPECT_FALSE(LogButtonShows(at(kLogOpen + 4))) << "the log button opened no log";
    bool named = false;
    for (int frame = kLogOpen + 4; frame < kLogClose; ++frame)
        named = named || LogTooltipAt(at(frame), kLogCloseX, kLogButtonsY);
    EXPECT_TRUE(named) << "no tooltip over the log's button";
    EXPECT_TRUE(LogButtonShows(at(kLogClose + 4))) << "the log's button left the log open";
    EXPECT_FALSE(LogButtonShows(at(kLogEscape - 2))) << "the log did not open again";
    EXPECT_TRUE(LogButtonShows(at(kLogEscape + 3))) << "Escape left the log open";
    EXPECT_FALSE(LogButtonShows(at(kLogFrames - 1))) << "the conversation did not end";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kLogGoldenFile);
}
