#include "platform/win32/Win32.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Win32, BoxWithoutDisplayGivesItsDefaultAnswer)
{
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

TEST(Win32, ClocksMoveForward)
{
    LARGE_INTEGER frequency{}, first{}, second{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    QueryPerformanceCounter(&first);
    DWORD before = timeGetTime();
    QueryPerformanceCounter(&second);
    EXPECT_GE(second.QuadPart, first.QuadPart);
    EXPECT_LE(DWORD(timeGetTime() - before), 1000u);
}

TEST(Win32, CursorCounterAndCurrentFolder)
{
    int start = ShowCursor(TRUE);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);

    TempDir dir;
    char folder[4096];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    EXPECT_EQ(std::string(folder, length), dir.Path());
    char tiny[4];
    EXPECT_GT(GetCurrentDirectoryA(sizeof tiny, tiny), sizeof tiny);
}
