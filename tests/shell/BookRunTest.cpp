// The sample's book in the running program: the player presses I (the
// inventory's key), opens the page of the book's category and clicks the
// book; its use opens the book's text in the book window, centred above
// the screen's middle. Every shown frame is compared with the hashes kept in
// golden/.
#include "WorldPlayback.h"

#include "support/SampleTree.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kBookGoldenFile = "book_frames.txt";
constexpr int kBookFrames = 30;
constexpr int kBookKeyFrame = 2;
constexpr int kBookTabClick = 4;
constexpr int kBookClick = 8;
// The inventory window at (100, 100): the tab of category 0 and the book on
// the page at (30, 60), clicked inside its 32 × 40 picture.
constexpr int32_t kBookTabX = 100 + 20 + 4 * 44 + 20;
constexpr int32_t kBookTabY = 100 + 12 + 10;
// The sample's book lies at (40, 120) of the page.
constexpr int32_t kBookX = 100 + 30 + 40 + 16;
constexpr int32_t kBookY = 100 + 60 + 120 + 20;
// The book window, 314 × 340, at ((800 − 314) / 2, (600 − 420) / 2).
constexpr int32_t kBookWindowX = (800 - 314) / 2;
constexpr int32_t kBookWindowY = (600 - 420) / 2;

TMouseState BookMouse(int frame)
{
    if (frame == kBookTabClick)
        return playback::ClickAt(kBookTabX, kBookTabY);
    if (frame == kBookClick)
        return playback::ClickAt(kBookX, kBookY);
    if (frame > kBookClick)
        return playback::RestingAt(700, 60);
    return playback::RestingAt(frame < kBookTabClick ? 600 : kBookX, frame < kBookTabClick ? 500 : kBookY);
}

// The book window's paper (200, 180, 140) right of its text.
bool ShowsBook(const RgbPicture& picture)
{
    const size_t at = (size_t(kBookWindowY + 200) * picture.width + kBookWindowX + 302) * 3;
    return picture.rgb[at] >= 192 && picture.rgb[at + 1] >= 172 && picture.rgb[at + 1] < 188 &&
           picture.rgb[at + 2] >= 132 && picture.rgb[at + 2] < 148;
}

} // namespace

TEST_F(ShellTest, ClickingTheHerosBookInTheInventoryOpensItsText)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    // The player's own key list binds I to the inventory (event 10).
    WriteTextFile("keylist.txt", "-11\t-\t-\ti\n");
    playback::WritePlayback("book.rec", kBookFrames, BookMouse, {{kBookKeyFrame, 'I', 0}});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "book.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> shown = playback::FramesShowing(files, ShowsBook);
    ASSERT_GE(shown.size(), size_t(kBookFrames));
    const size_t start = shown.size() - size_t(kBookFrames);
    EXPECT_FALSE(shown[start + kBookClick - 1]);
    EXPECT_TRUE(shown.back()) << "the click opens the book";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kBookGoldenFile);
}
