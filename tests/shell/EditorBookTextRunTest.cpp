// A book's text edited in the running program on the sample tree as a
// world builder clicks it, started with "-editor" and driven by recorded
// input: keypad 5 selects the object editor and P opens the property dialog;
// on its "More" page the function becomes 10 (a book), and the Parameter
// pick button opens the book lookup. The first book is chosen and Edit opens
// its text in the text panel; a click past the end of its first line puts
// the caret on the line's last character (the full stop), a word is typed
// before it, and the panel's OK closes it. Cancel closes the dialog
// unstored; File, "Save" writes the world with the books, and its message's
// Ok closes. The written books text is read back, and a new game then shows
// the edited text when the hero reads that book. Every shown frame is
// compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kBookRunGoldenFile = "editor_book_text_frames.txt";
constexpr const char* kBookReadGoldenFile = "editor_book_text_read_frames.txt";
constexpr int kBookRunFrames = 70;
constexpr int kBookRunNumpad5 = 0x65;

// Over the map, away from every window.
constexpr int32_t kBookRunRestX = 700, kBookRunRestY = 560;
// The property dialog at the editor windows' default place: its "More"
// tab, the function's field, the Parameter pick button and Cancel.
constexpr int32_t kBookRunMoreX = 370, kBookRunTabY = 74;
constexpr int32_t kBookRunFunctionX = 262, kBookRunFunctionY = 130;
constexpr int32_t kBookRunParameterX = 576, kBookRunParameterY = 196;
constexpr int32_t kBookRunCancelX = 580, kBookRunCancelY = 392;
// The book lookup at (50, 50): its first entry and Edit.
constexpr int32_t kBookRunEntryX = 120, kBookRunEntryY = 72;
constexpr int32_t kBookRunEditX = 190, kBookRunEditY = 370;
// The text panel at the editor windows' place: past the end of the first
// line, and its OK.
constexpr int32_t kBookRunLineEndX = 480, kBookRunLineEndY = 86;
constexpr int32_t kBookRunPanelOkX = 488, kBookRunPanelOkY = 381;
// The command bar's "File" and its "Save", and the message's Ok in the
// middle of the screen.
constexpr int32_t kBookRunFileX = 10, kBookRunFileY = 6;
constexpr int32_t kBookRunSaveX = 25, kBookRunSaveY = 21;
constexpr int32_t kBookRunOkX = 418, kBookRunOkY = 332;

constexpr playback::TMouseStep kBookRunSteps[] = {
    {0, false, kBookRunRestX, kBookRunRestY},
    {12, true, kBookRunMoreX, kBookRunTabY},
    {16, true, kBookRunFunctionX, kBookRunFunctionY},
    {22, true, kBookRunParameterX, kBookRunParameterY},
    {26, true, kBookRunEntryX, kBookRunEntryY},
    {30, true, kBookRunEditX, kBookRunEditY},
    {34, true, kBookRunLineEndX, kBookRunLineEndY},
    {42, true, kBookRunPanelOkX, kBookRunPanelOkY},
    {46, true, kBookRunCancelX, kBookRunCancelY},
    {48, false, kBookRunRestX, kBookRunRestY},
    {50, true, kBookRunFileX, kBookRunFileY},
    {52, true, kBookRunSaveX, kBookRunSaveY},
    {56, false, kBookRunRestX, kBookRunRestY},
    {60, true, kBookRunOkX, kBookRunOkY},
    {62, false, kBookRunRestX, kBookRunRestY},
};

// The game: I opens the inventory at (100, 100), a click on the tab of
// category 0 and one on the hero's book, which opens the first of the books.
constexpr int kBookReadFrames = 30;
constexpr int32_t kBookReadTabX = 100 + 20 + 4 * 44 + 20, kBookReadTabY = 100 + 12 + 10;
constexpr int32_t kBookReadX = 100 + 30 + 40 + 16, kBookReadY = 100 + 60 + 120 + 20;

TMouseState BookReadMouse(int frame)
{
    if (frame == 4)
        return playback::ClickAt(kBookReadTabX, kBookReadTabY);
    if (frame == 8)
        return playback::ClickAt(kBookReadX, kBookReadY);
    return playback::RestingAt(frame > 8 ? 700 : kBookReadX, frame > 8 ? 60 : kBookReadY);
}

TMouseState BookRunMouse(int frame)
{
    return playback::StepMouse(kBookRunSteps, frame);
}

TEST_F(ShellTest, ABooksTextEditedInItsPanelIsSavedWithTheWorldAndReadInTheGame)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{4, kBookRunNumpad5, 0}, {8, 'P', 0}, {18, '1', 0}, {19, '0', 0}};
    playback::AddTypedName(keys, 36, "NEW");
    playback::WritePlayback("editor.rec", kBookRunFrames, BookRunMouse, keys);
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    const std::string books = ReadWholeFile("dat/books.txt");
    EXPECT_NE(books.find("Welcome to the sample worldnew.\n"), std::string::npos) << books;
    EXPECT_NE(books.find("A note: barrels can be moved."), std::string::npos) << "the second book stays";
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kBookRunGoldenFile);

    // A new game on the saved world: the hero's book shows the edited text.
    std::filesystem::remove_all("frames");
    WriteTextFile("keylist.txt", "-11\t-\t-\ti\n");
    playback::WritePlayback("book.rec", kBookReadFrames, BookReadMouse, {{2, 'I', 0}});
    const ProgramResult game = playback::RunPlayback(m_dir.Path(), "book.rec");
    ASSERT_TRUE(game.exited) << "the game did not end by itself";
    EXPECT_EQ(game.exitCode, 0);
    const FrameHashList read = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_FALSE(read.empty());
    // The book run's last frame shows the sample's text: the game shows
    // another one.
    const FrameHashList unedited = ReadFrameHashes(std::string(KEL_GOLDEN_DIR) + "/book_frames.txt");
    ASSERT_FALSE(unedited.empty());
    EXPECT_NE(read.back().second, unedited.back().second) << "the edited text, not the sample's";
    playback::ExpectGoldenFrames(read, kBookReadGoldenFile);
}

} // namespace
