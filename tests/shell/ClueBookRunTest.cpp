// The clue book on the sample game as a player reaches it: the diary button
// opens the automap, whose bar's clue-book button opens the book at its
// quest page; its tabs turn to the text page and the known spells (the
// book's test lists have no tab), and the notes tab shows the note viewer,
// whose new-note button opens the editor; the typed note is saved, the
// book's close button goes back to the game, and a saved game holds the
// note in "mapflags.000".
// The frames before the note has a date, and those after the book closed,
// are compared with the hashes kept in golden/.
#include "WorldPlayback.h"

#include "menus/UserNotes.h"
#include "tools/datawriters/SampleClueBook.h"

#include "support/SampleTree.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kClueBookGoldenFile = "cluebook_frames.txt";
// The HUD's diary button on the 800 x 600 screen.
constexpr int kClueHudButtonsY = 600 - 101 + 56 + 16;
constexpr int kClueHudDiaryX = (800 - 660) / 2 + 18 + 52 * 10 + 16;
// The automap's bar at y 500; its clue-book button at (310, 40).
constexpr int kCbBookButtonX = 310 + 20;
constexpr int kCbBookButtonY = 500 + 40 + 10;
// The 640 x 480 book stands centred.
constexpr int kCbBookLeft = (800 - 640) / 2;
constexpr int kCbBookTop = (600 - 480) / 2;
// Tab n's button.
constexpr int ClueTabX(int n)
{
    return kCbBookLeft + kSampleClueTabX + n * kSampleClueTabPitch + 10;
}
constexpr int kCbTabY = kCbBookTop + kSampleClueTabY + 8;
constexpr int kCbNewNoteX = kCbBookLeft + kSampleCluePageX + 2 * kSampleNoteButtonPitch + 10;
constexpr int kCbNewNoteY = kCbBookTop + kSampleCluePageY + kSampleNoteButtonY + 8;
// The editor stands at (70, 90) in the book; its save button at (100, 250).
constexpr int kCbSaveNoteX = kCbBookLeft + 70 + 100 + 10;
constexpr int kCbSaveNoteY = kCbBookTop + 90 + kSampleEditorButtonY + 8;
constexpr int kCbCloseX = kCbBookLeft + kSampleClueCloseX + 8;
constexpr int kCbCloseY = kCbBookTop + kSampleClueCloseY + 8;

constexpr int kCbDiaryClick = 6;
constexpr int kCbBookClick = 14;
// The text page, the known spells, then the notes.
constexpr int kCbFirstTabClick = 20;
constexpr int kCbTabPitch = 4;
constexpr int kCbNotesClick = kCbFirstTabClick + 2 * kCbTabPitch;
constexpr int kCbNewNoteClick = kCbNotesClick + 6;
constexpr int kCbTypeFrame = kCbNewNoteClick + 6;
constexpr int kCbSaveClick = kCbTypeFrame + 8;
constexpr int kCbCloseClick = kCbSaveClick + 8;
constexpr int kCbSaveGameFrame = kCbCloseClick + 8;
constexpr int kClueBookFrames = kCbSaveGameFrame + 24;

// The book takes button changes: pressed in one frame, let go in the next.
TMouseState ClueBookMouse(int frame)
{
    const struct {
        int frame, x, y;
    } presses[] = {{kCbBookClick, kCbBookButtonX, kCbBookButtonY},
                   {kCbFirstTabClick, ClueTabX(1), kCbTabY},
                   {kCbFirstTabClick + kCbTabPitch, ClueTabX(2), kCbTabY},
                   {kCbNotesClick, ClueTabX(3), kCbTabY},
                   {kCbNewNoteClick, kCbNewNoteX, kCbNewNoteY},
                   {kCbSaveClick, kCbSaveNoteX, kCbSaveNoteY},
                   {kCbCloseClick, kCbCloseX, kCbCloseY}};
    if (frame == kCbDiaryClick)
        return playback::ClickAt(kClueHudDiaryX, kClueHudButtonsY);
    for (const auto& press : presses) {
        if (frame == press.frame)
            return playback::PressedAt(press.x, press.y);
        if (frame == press.frame + 1)
            return playback::RestingAt(press.x, press.y);
    }
    return playback::RestingAt(600, 400);
}

uint32_t ClueBookPixel(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const size_t at = (size_t(y) * picture.width + x) * 3;
    return uint32_t(picture.rgb[at]) << 16 | uint32_t(picture.rgb[at + 1]) << 8 | picture.rgb[at + 2];
}

// The book's background (0x18C3 in 5-6-5) fills its bottom left corner.
bool ShowsClueBook(const RgbPicture& picture)
{
    int background = 0, samples = 0;
    for (uint32_t x = kCbBookLeft + 4; x < kCbBookLeft + 40; x += 4, ++samples)
        background += ClueBookPixel(picture, x, kCbBookTop + 470) == 0x181818 ? 1 : 0;
    return background * 2 >= samples;
}

} // namespace

TEST_F(ShellTest, TheAutomapOpensTheClueBookWhoseNoteEditorSavesANote)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {
        {kCbTypeFrame, 'W', 0}, {kCbTypeFrame + 1, 'E', 0}, {kCbTypeFrame + 2, 'L', 0}, {kCbTypeFrame + 3, 'L', 0}};
    playback::AddSaveKeys(keys, kCbSaveGameFrame, "clue");
    playback::WritePlayback("cluebook.rec", kClueBookFrames, ClueBookMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "cluebook.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Which frames show the book; the saved game adds frames, so the book's
    // are found from its first one.
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    std::vector<size_t> bookFiles;
    for (size_t n = 0; n < files.size(); ++n) {
        const RgbPicture picture = ReadPng(files[n].string());
        if (picture.width == 800u && ShowsClueBook(picture))
            bookFiles.push_back(n);
    }
    ASSERT_FALSE(bookFiles.empty()) << "the automap's button opens the book";
    EXPECT_NEAR(double(bookFiles.size()), double(kCbCloseClick - kCbBookClick), 3.0)
        << "the book stays open until its close button";
    EXPECT_EQ(bookFiles.back() - bookFiles.front() + 1, bookFiles.size()) << "in one stretch";
    EXPECT_LT(bookFiles.back() + 10, files.size()) << "the game goes on after the book";

    CUserNotes saved;
    ASSERT_TRUE(saved.Load("savegames/clue/mapflags.000")) << "the game was saved with the notes";
    ASSERT_EQ(saved.Count(kClueNotes), 1);
    const TUserNote* note = saved.Note(kClueNotes, 0);
    ASSERT_NE(note->text, nullptr);
    EXPECT_EQ(*note->text, "well");
    ASSERT_NE(note->author, nullptr);

    // The saved note's header carries today's date: those frames are left out.
    const size_t dated = bookFiles.front() + size_t(kCbSaveClick - kCbBookClick) - 2;
    std::vector<std::filesystem::path> dateless(files.begin(), files.begin() + long(dated));
    dateless.insert(dateless.end(), files.begin() + long(bookFiles.back() + 1), files.end());
    playback::ExpectGoldenFrames(HashFrameFiles(dateless), kClueBookGoldenFile);
}
