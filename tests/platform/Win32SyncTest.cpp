/*
 * Checks the semaphore, wait and clock calls of the Win32 layer against a real folder and the real
 * clock. The semaphore tests share a fixture that points XDG_RUNTIME_DIR at a folder of their own,
 * where the lock files appear. The wait test works on the process-wide message queue, so it resets
 * the window system before it starts and again before the sleep check.
 */
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/WinUser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The semaphores of a test live in the test's own folder.
class SemaphoreTest : public testing::Test {
protected:
    TempDir m_dir;
    // Built from m_dir's path, so it must stay declared after m_dir.
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", m_dir.Path().c_str()};
};

} // namespace

TEST_F(SemaphoreTest, NamedSemaphoreIsHeldOnce)
{
    HANDLE first = CreateSemaphoreA(nullptr, 0, 1, "V0.935a");
    ASSERT_NE(first, nullptr);
    // Creation gives a handle whether or not the name is taken; the error code alone tells them
    // apart, so read it before another call.
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);

    HANDLE second = CreateSemaphoreA(nullptr, 0, 1, "V0.935a");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(second));

    // Another name is another semaphore.
    HANDLE other = CreateSemaphoreA(nullptr, 0, 1, "V0.936a");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(other));

    // Closing the holder frees the name.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE again = CreateSemaphoreA(nullptr, 0, 1, "V0.935a");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(SemaphoreTest, NamesCannotLeaveTheRuntimeFolder)
{
    HANDLE handle = CreateSemaphoreA(nullptr, 0, 1, "../../escape/x");
    ASSERT_NE(handle, nullptr);
    // Slashes turn into underscores while the dots stay, so the name remains one file directly in
    // the folder.
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() + "/kel-.._.._escape_x.lock"));
    EXPECT_TRUE(CloseHandle(handle));
}

TEST(Win32Waits, MessageWaitEndsOnAMessageOrTheTime)
{
    ResetWindowSystem();
    const DWORD start = timeGetTime();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(timeGetTime() - start, 30u);
    PostMessageA(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0);
    // Returns at once because the wait above left the posted message in the queue; on an empty
    // queue it would block.
    EXPECT_TRUE(WaitMessage());
    ResetWindowSystem();
    const DWORD before = timeGetTime();
    Sleep(20);
    EXPECT_GE(timeGetTime() - before, 20u);
    EXPECT_GE(_setmaxstdio(256), 256);
}
