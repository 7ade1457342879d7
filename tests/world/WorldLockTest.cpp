/*
 * Runs the world lock's start-up dialogue with scripted password prompts and message box answers,
 * and checks the files it leaves behind. The fixture lays out a small world file and a saved game;
 * a test may then add a lock file and a track file, queue its answers and call Run with a role and
 * a user name. Run's result, the synchronise flag, the boxes shown and the files in the lock
 * folder tell which path was taken. Answers must be queued before Run, which takes them as it
 * asks.
 */
#include "support/TestSupport.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"
#include "world/WorldFileWriter.h"
#include "world/WorldLock.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class WorldLockTest : public testing::Test {
protected:
    // The box and prompt queues are shared by the tests, so leftovers of an earlier test would
    // answer the questions of this one; they are emptied here.
    void SetUp() override
    {
        std::filesystem::create_directories("lock");
        std::filesystem::create_directories("dynamic");
        std::filesystem::create_directories("local/Anybody");
        WriteTextFile("dynamic/world.000", "world bytes");
        WriteTextFile("local/Anybody/game.sav", "game bytes");
        Boxes().shown.clear();
        Boxes().answers.clear();
        PromptAnswers().clear();
    }
    void TearDown() override { PromptAnswers().clear(); }

    // A lock file as the lock writes it.
    static void WriteLockFile(int32_t locked)
    {
        // The layout is four strings, the tag, date, time and user, followed by the locked flag as
        // four little-endian bytes. The order matters, since the reader has no field names to go
        // by.
        FILE* file = GameFopen(kLockFile, "wb");
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        stream.WriteString(kLockTag);
        stream.WriteString("03/07/02");
        stream.WriteString("09:05:03");
        stream.WriteString("anna");
        uint8_t flag[4];
        PutLE32(flag, locked);
        stream.Write(flag, 4);
        std::fclose(file);
    }

    // Shortens each box to its caption and the first 20 characters of its text, for the message of
    // a failed box count.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const ShownBox& box : Boxes().shown)
            captions.push_back(box.caption + ": " + box.text.substr(0, 20));
        return captions;
    }

    TempDir m_dir;
};

// Role 2 takes the content password and role 1 the world password, both without regard to case;
// roles 0 and 5 pass without a prompt. Answering No lets Run succeed when there is no lock file,
// but makes it fail when the file is there and unlocked. Synchronize becomes 1 just for a locked
// world with a track file and the answer Yes.
TEST_F(WorldLockTest, RolesWithScriptedAnswers)
{
    struct Case {
        const char* name;
        int32_t role;
        const char* password;  // null: no prompt answer
        int lockFile;          // -1 none, else the locked flag
        bool trackFile;
        std::vector<int> answers;
        bool result;
        int32_t synchronize;
        size_t boxes;
    };
    const Case cases[] = {
        {"no role", 0, nullptr, -1, false, {}, true, 0, 0},
        {"unknown role", 5, nullptr, -1, false, {}, true, 0, 0},
        {"wrong password", 2, "nope", -1, false, {}, false, 0, 0},
        {"content, nothing, No", 2, "CONTENT", -1, false, {IDNO}, true, 0, 1},
        {"content, unlocked file, No", 2, "content", 0, false, {IDNO}, false, 0, 1},
        {"content, locked, no track", 2, "content", 1, false, {}, true, 0, 0},
        {"content, locked, track, Yes", 2, "content", 1, true, {IDYES, IDOK}, true, 1, 2},
        {"content, locked, track, No", 2, "content", 1, true, {IDNO}, true, 0, 1},
        {"world editor, no lock", 1, "World", -1, false, {IDOK}, true, 0, 1},
        {"world editor, locked, No", 1, "world", 1, false, {IDNO}, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so files left by the previous case would change the path of
        // this one. Removing a file that does not exist is no error.
        std::filesystem::remove("lock/lock.cfg");
        std::filesystem::remove("lock/world.log");
        std::filesystem::remove("lock/backup.sav");
        if (c.lockFile >= 0)
            WriteLockFile(c.lockFile);
        if (c.trackFile)
            WriteTextFile("lock/world.log", "track");
        Boxes().shown.clear();
        Boxes().answers.assign(c.answers.begin(), c.answers.end());
        PromptAnswers().clear();
        if (c.password)
            PromptAnswers().push_back(c.password);
        // A new lock for each case, so that the synchronise flag of an earlier run is not carried
        // over.
        CWorldLock lock;
        EXPECT_EQ(lock.Run(c.role, "bert"), c.result);
        EXPECT_EQ(lock.Synchronize(), c.synchronize);
        EXPECT_EQ(Boxes().shown.size(), c.boxes) << testing::PrintToString(Captions());
    }
}

// The caption is put together from the strings in the lock file, so it names anna, who holds the
// lock, and not bert, who is asking. The backup must equal the saved game laid out by SetUp.
TEST_F(WorldLockTest, TheLockCaptionAndBackupOfASynchronisation)
{
    WriteLockFile(1);
    WriteTextFile("lock/world.log", "track");
    Boxes().answers = {IDYES, IDOK};
    PromptAnswers().push_back("content");
    CWorldLock lock;
    ASSERT_TRUE(lock.Run(kRoleContentEditor, "bert"));
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown[0].caption, "World locked by anna on 03/07/02 - 09:05:03");
    EXPECT_EQ(ReadWholeFile("lock/backup.sav"), "game bytes");
}

TEST_F(WorldLockTest, LockingWritesTheCopyAndTheLockFile)
{
    Boxes().answers = {IDYES};
    PromptAnswers().push_back("content");
    CWorldLock lock;
    ASSERT_TRUE(lock.Run(kRoleContentEditor, "bert"));
    EXPECT_EQ(ReadWholeFile("lock/world.lck"), "world bytes");
    const Bytes bytes = ReadBinaryFile("lock/lock.cfg");
    ASSERT_GT(bytes.size(), 19u);
    // The length 15 includes the closing zero, which lets the tag be read from byte 4 as a C
    // string. The next string then starts at byte 4 + 15 = 19.
    EXPECT_EQ(Int32At(bytes, 0), 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), kLockTag);
    EXPECT_EQ(Int32At(bytes, bytes.size() - 4), 1);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("bert"), std::string::npos);
}

TEST_F(WorldLockTest, DateAndTimeStrings)
{
    char date[16];
    char time[16];
    FormatLockDate(2002, 3, 7, date, sizeof date);
    FormatLockTime(9, 5, 3, time, sizeof time);
    EXPECT_STREQ(date, "03/07/02");
    EXPECT_STREQ(time, "09:05:03");
}

// The built-in passwords hold until LoadSettings reads the file. After that the old one, world, is
// refused, and MAPLE matches maple.
TEST_F(WorldLockTest, PasswordsAreSettings)
{
    WriteTextFile("lock/passwords.cfg", "world editor password \"maple\"\ncontent editor password \"harbour\"\n");
    CWorldLock lock;
    EXPECT_EQ(lock.Settings().worldEditorPassword, "world");
    lock.LoadSettings();
    EXPECT_EQ(lock.Settings().worldEditorPassword, "maple");
    EXPECT_EQ(lock.Settings().contentEditorPassword, "harbour");
    PromptAnswers().push_back("world");
    EXPECT_FALSE(lock.Run(kRoleWorldEditor, "bert"));
    PromptAnswers().push_back("MAPLE");
    Boxes().answers = {IDOK};
    EXPECT_TRUE(lock.Run(kRoleWorldEditor, "bert"));
}

TEST_F(WorldLockTest, ABadTagIsFatal)
{
    FILE* file = GameFopen(kLockFile, "wb");
    TSaveStream stream;
    stream.SetFile(file);
    stream.WriteString("V0.9");
    for (const char* text : {"a", "b", "c"})
        stream.WriteString(text);
    // The file is complete apart from its tag, three strings and a flag included, so the fatal
    // error can come from the tag alone.
    const uint8_t flag[4] = {1, 0, 0, 0};
    stream.Write(flag, 4);
    std::fclose(file);
    PromptAnswers().push_back("content");
    CWorldLock lock;
    const FatalResult result = CatchFatal([&] { lock.Run(kRoleContentEditor, "bert"); });
    EXPECT_TRUE(result.raised);
    EXPECT_NE(result.text.find("Bad Version"), std::string::npos);
}

} // namespace
