// A book's text edited in the running program on the sample tree, started
// with "-editor" and driven by recorded input: keypad 5 selects the object
// editor and P opens the property dialog; on its "More" page the function
// becomes 10 (a book), and the Parameter pick button opens the book lookup.
// The second book is chosen and Edit opens its text in the text panel; a
// click past the end of its first line puts the caret on the line's last
// character (the full stop), a word is typed before it, and a right click
// closes the panel, which writes the text back. Cancel closes the dialog
// unstored; S and Ok write the books. The written books text is read back;
// every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kBookRunGoldenFile = "editor_book_text_frames.txt";
constexpr int kBookRunFrames = 64;
constexpr int kBookRunNumpad5 = 0x65;

// Over the map, away from every window.
constexpr int32_t kBookRunRestX = 700, kBookRunRestY = 560;
// The property dialog at the editor windows' default place: its "More"
// tab, the function's field, the Parameter pick button and Cancel.
constexpr int32_t kBookRunMoreX = 370, kBookRunTabY = 74;
constexpr int32_t kBookRunFunctionX = 262, kBookRunFunctionY = 130;
constexpr int32_t kBookRunParameterX = 576, kBookRunParameterY = 196;
constexpr int32_t kBookRunCancelX = 580, kBookRunCancelY = 392;
// The book lookup at (50, 50): its second entry and Edit.
constexpr int32_t kBookRunEntryX = 120, kBookRunEntryY = 90;
constexpr int32_t kBookRunEditX = 190, kBookRunEditY = 370;
// The text panel at the editor windows' place: past the end of the first
// line, and its backdrop below the text, where a right click closes it.
constexpr int32_t kBookRunLineEndX = 480, kBookRunLineEndY = 86;
constexpr int32_t kBookRunPanelX = 200, kBookRunPanelY = 385;
// The question's Ok in the middle of the screen.
constexpr int32_t kBookRunOkX = 386, kBookRunOkY = 332;

constexpr playback::TMouseStep kBookRunSteps[] = {
    {0, false, kBookRunRestX, kBookRunRestY},
    {12, true, kBookRunMoreX, kBookRunTabY},
    {16, true, kBookRunFunctionX, kBookRunFunctionY},
    {22, true, kBookRunParameterX, kBookRunParameterY},
    {26, true, kBookRunEntryX, kBookRunEntryY},
    {30, true, kBookRunEditX, kBookRunEditY},
    {34, true, kBookRunLineEndX, kBookRunLineEndY},
    {42, false, kBookRunPanelX, kBookRunPanelY, true}, {43, false, kBookRunPanelX, kBookRunPanelY},
    {46, true, kBookRunCancelX, kBookRunCancelY},
    {48, false, kBookRunRestX, kBookRunRestY},
    {54, true, kBookRunOkX, kBookRunOkY},
    {56, false, kBookRunRestX, kBookRunRestY},
};

TMouseState BookRunMouse(int frame)
{
    return playback::StepMouse(kBookRunSteps, frame);
}

TEST_F(ShellTest, ABooksTextEditedInItsPanelIsWrittenWithTheBooks)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{4, kBookRunNumpad5, 0}, {8, 'P', 0}, {18, '1', 0}, {19, '0', 0}};
    playback::AddTypedName(keys, 36, "NEW");
    keys.push_back({50, 'S', 0});
    playback::WritePlayback("editor.rec", kBookRunFrames, BookRunMouse, keys);
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    const std::string books = ReadWholeFile("dat/books.txt");
    EXPECT_NE(books.find("[bookentry] 1 0\nA note: barrels can be movednew.\n"), std::string::npos) << books;
    EXPECT_NE(books.find("Welcome to the sample world."), std::string::npos) << "the first book stays";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kBookRunGoldenFile);
}

} // namespace
