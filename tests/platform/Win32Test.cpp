/*
 * Checks message boxes, the wrapping of their text, the clocks, the cursor counter and the
 * current-folder call. The box test swaps out a process-wide hook and sets an environment
 * variable, and puts both back before it compares anything. The other tests compare returned
 * values with each other or with limits, since clock readings and the starting cursor count differ
 * from run to run.
 */
#include "platform/win32/Win32.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(Win32, BoxWithoutDisplayGivesItsDefaultAnswer)
{
    // Setting a hook returns the one it replaces. It is kept and put back below, so later tests
    // find the hook they had.
    MessageBoxHook hook = SetMessageBoxHook(nullptr);
    setenv("KEL_MESSAGE_BOXES", "stderr", 1);
    testing::internal::CaptureStderr();
    int yesNo = MessageBoxA(nullptr, "Proceed ?", "Question", MB_YESNO);
    int ok = MessageBoxA(nullptr, "Done", nullptr, MB_OK);
    std::string said = testing::internal::GetCapturedStderr();
    unsetenv("KEL_MESSAGE_BOXES");
    SetMessageBoxHook(hook);

    EXPECT_EQ(yesNo, IDYES);
    EXPECT_EQ(ok, IDOK);
    EXPECT_NE(said.find("[Question] Proceed ?"), std::string::npos);
    EXPECT_NE(said.find("Done"), std::string::npos);
}

// A box's text is broken into lines that fit a screen: at blanks, a word
// longer than a line in pieces, the text's own line breaks kept.
TEST(Win32, BoxTextIsWrappedToFitTheScreen)
{
    const std::string refusal = "The saved game \"f1\" cannot be loaded: it is damaged.\n(savegames\\f1\\data.000, "
                                "block Agents: character statistics of 280 bytes at offset 11477, but only 2 "
                                "bytes follow)";
    // 153 characters without a blank, so the wrapper has no choice but to cut inside the word.
    const std::string path = "C:\\" + std::string(150, 'x');
    const struct {
        const char* name;
        std::string text;
        size_t lines;
    } cases[] = {
        {"a short text", "Done", 1},
        {"a damaged save", refusal, 3},
        {"a word longer than a line", path, 3},
        {"empty", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wrapped = WrapMessageBoxText(c.text.c_str());
        // Starts with one line, so that empty text counts as one line and text with two breaks
        // counts as three.
        std::vector<std::string> lines(1);
        for (char ch : wrapped) {
            if (ch == '\n')
                lines.emplace_back();
            else
                lines.back() += ch;
        }
        EXPECT_EQ(lines.size(), c.lines) << wrapped;
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), size_t(kMessageBoxColumns)) << line;
        // Nothing is lost: the breaks stand where blanks stood, or inside a
        // long word.
        std::string joined;
        for (const std::string& line : lines)
            joined += line;
        std::string unbroken;
        for (char ch : c.text)
            if (ch != ' ' && ch != '\n')
                unbroken += ch;
        // Blanks are dropped on both sides: a break may replace a blank, but a cut inside a long
        // word replaces nothing. What remains must match character for character.
        std::string kept;
        for (char ch : joined)
            if (ch != ' ')
                kept += ch;
        EXPECT_EQ(kept, unbroken);
    }
    // The refusal's first line names the save.
    EXPECT_EQ(WrapMessageBoxText(refusal.c_str()).rfind("The saved game \"f1\" cannot be loaded", 0), 0u);
}

TEST(Win32, ClocksMoveForward)
{
    LARGE_INTEGER frequency{}, first{}, second{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    QueryPerformanceCounter(&first);
    DWORD before = timeGetTime();
    QueryPerformanceCounter(&second);
    EXPECT_GE(second.QuadPart, first.QuadPart);
    // The subtraction is unsigned, so the difference stays right even if the millisecond counter
    // wraps to 0 between the readings.
    EXPECT_LE(DWORD(timeGetTime() - before), 1000u);
}

TEST(Win32, CursorCounterAndCurrentFolder)
{
    int start = ShowCursor(TRUE);
    // The call returns the counter after the change, so a show followed by a hide gives one less
    // and leaves the counter as it was found.
    EXPECT_EQ(ShowCursor(FALSE), start - 1);

    TempDir dir;
    char folder[4096];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    EXPECT_EQ(std::string(folder, length), dir.Path());
    char tiny[4];
    // When the buffer is too small the result is the size needed, hence more than 4; on success it
    // is the length without the terminator, as used above.
    EXPECT_GT(GetCurrentDirectoryA(sizeof tiny, tiny), sizeof tiny);
}
