/*
 * Decides at start-up whether the program may go on for the chosen role, and keeps the lock on the
 * world that the two editor roles share. Run asks for the role's password, reads the lock file
 * once and hands the result to the branch of that role. The content editor may lock the world or
 * ask for a synchronization, which is merely noted in m_synchronize for other code to query. The
 * world editor may write a track file from the current world file and the copy made by Lock.
 * LoadSettings has to run before Run if passwords from the settings file are to count.
 */
#include "world/WorldLock.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"
#include "world/GameFile.h"
#include "world/World.h"
#include "world/WorldPass.h"

#include <cstdio>
#include <cstring>
#include <ctime>

CWorldLock g_WorldLock;

namespace {

constexpr char kWorldEditor[] = "World editor";
constexpr char kContentEditor[] = "Content editor";

bool AskYes(const char* text, const char* caption)
{
    return MessageBoxA(nullptr, text, caption, MB_YESNO) == IDYES;
}

// ReadString hands back a buffer that is released here with MemFree. A null result becomes an
// empty string.
std::string ReadText(TSaveStream& stream)
{
    char* text = nullptr;
    stream.ReadString(&text);
    std::string result = text ? text : "";
    MemFree(text);
    return result;
}

// The whole lock file must be there: a cut one counts as not locked.
bool LockFileComplete(FILE* file)
{
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    long at = 0;
    // The four length-prefixed strings are the tag, date, time and user, in the order Lock writes
    // them. Only the lengths are followed; the text itself is skipped.
    for (int i = 0; i < 4; ++i) {
        uint8_t bytes[4];
        if (size - at < 4 || std::fseek(file, at, SEEK_SET) != 0 || std::fread(bytes, 4, 1, file) != 1)
            return false;
        const int32_t length = GetLE32(bytes);
        // The length is compared with the bytes left after its own four, so a corrupt length
        // cannot carry the position past the end.
        if (length < 0 || length > size - at - 4)
            return false;
        at += 4 + length;
    }
    std::fseek(file, 0, SEEK_SET);
    // Four bytes must remain for the flag. With four empty strings the position is 16, so the
    // shortest complete file has 20 bytes.
    return size - at >= 4;
}

} // namespace

// The remainders keep non-negative fields to two digits: year 2001, month 1, day 23 gives
// "01/23/01".
void FormatLockDate(int year, int month, int day, char* text, int size)
{
    std::snprintf(text, size_t(size), "%02d/%02d/%02d", month % 100, day % 100, year % 100);
}

void FormatLockTime(int hour, int minute, int second, char* text, int size)
{
    std::snprintf(text, size_t(size), "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
}

void CWorldLock::LoadSettings(const char* fileName)
{
    FILE* file = GameFopen(fileName, "r");
    // Without a settings file the passwords already held stay in force.
    if (!file)
        return;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "\r\n")] = 0;
        TParseSentence sentence(line, nullptr, true);
        // The tokens count from zero, so the value after the three fixed words is token 3.
        if (sentence.Match("world editor password $"))
            m_settings.worldEditorPassword = sentence.tokens[3];
        else if (sentence.Match("content editor password $"))
            m_settings.contentEditorPassword = sentence.tokens[3];
    }
    std::fclose(file);
}

// Tells three cases apart: no file, a file that holds no valid lock, and a locked world.
// RunContentEditor treats the first two differently when the user declines to lock.
CWorldLock::TLockInfo CWorldLock::ReadLockFile() const
{
    TLockInfo info;
    FILE* file = GameFopen(kLockFile, "rb");
    if (!file)
        return info;
    info.present = true;
    if (LockFileComplete(file)) {
        TSaveStream stream;
        stream.SetFile(file);
        stream.CheckTag(kLockTag);
        info.date = ReadText(stream);
        info.time = ReadText(stream);
        info.user = ReadText(stream);
        uint8_t flag[4] = {};
        stream.Read(flag, sizeof flag);
        info.locked = GetLE32(flag) != 0;
    }
    std::fclose(file);
    return info;
}

void CWorldLock::Lock(const char* user)
{
    // FALSE lets the copy replace one left by an earlier lock. It is taken before the lock file is
    // written, since the track file is later made against it.
    if (!CopyFileA(kWorldFile, kLockWorldCopy, FALSE))
        FatalError("Failed copying world file for locking");
    FILE* file = GameFopen(kLockFile, "wb");
    if (!file)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    char time[16];
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 0 become 2001 and 1.
    FormatLockDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date, sizeof date);
    FormatLockTime(local.tm_hour, local.tm_min, local.tm_sec, time, sizeof time);
    TSaveStream stream;
    stream.SetFile(file);
    stream.WriteString(kLockTag);
    stream.WriteString(date);
    stream.WriteString(time);
    stream.WriteString(user ? user : "");
    uint8_t flag[4];
    PutLE32(flag, 1);
    const bool written = stream.Write(flag, sizeof flag) == 1;
    // A lock file that was not written whole does not count as a lock.
    if (std::fclose(file) != 0 || !written)
        GameRemove(kLockFile);
}

// Role none passes without a password, and an unknown role passes after clearing m_state. A failed
// password stops either editor; after it, the world editor goes on whatever RunWorldEditor did.
bool CWorldLock::Run(int32_t role, const char* user)
{
    if (role == kRoleNone)
        return true;
    if (role != kRoleWorldEditor && role != kRoleContentEditor) {
        m_state = 0;
        return true;
    }
    const bool worldEditor = role == kRoleWorldEditor;
    if (!AskPassword(worldEditor ? "Role is world editor - enter password" : "Role is content editor - enter password",
                     worldEditor ? m_settings.worldEditorPassword.c_str() : m_settings.contentEditorPassword.c_str()))
        return false;
    const TLockInfo lock = ReadLockFile();
    if (worldEditor) {
        RunWorldEditor(lock);
        return true;
    }
    return RunContentEditor(lock, user);
}

bool CWorldLock::RunContentEditor(const TLockInfo& lock, const char* user)
{
    if (lock.locked) {
        // Without a track file there is nothing to merge, so the locked world opens without a
        // question.
        if (!GameFileExists(kTrackFile))
            return true;
        char caption[256];
        std::snprintf(caption, sizeof caption, "World locked by %s on %s - %s", lock.user.c_str(), lock.date.c_str(),
                      lock.time.c_str());
        if (AskYes("Do you wish to synchronize ?\n", caption)) {
            m_synchronize = 1;
            char game[256];
            std::snprintf(game, sizeof game, "local\\%s\\game.%s", GameUserName(), GameExtension());
            // The user's game file is copied aside before the synchronization that m_synchronize
            // asks for.
            CopyFileOrDie(game, kLockBackup, false);
            MessageBoxA(nullptr,
                        "The game engine will now perform the synchronization. This might take a while, so don't "
                        "panic. When the game starts up you can check if everything is ok, and then select to save "
                        "the world. If you do not save from within the editor, the results of the synchronization "
                        "will be discarded.",
                        kContentEditor, MB_OK);
        }
        return true;
    }
    if (AskYes("Do you wish to lock the world?\n", kContentEditor)) {
        Lock(user);
        return true;
    }
    // An unlocked lock file and a No: the content editor may not go on.
    return !lock.present;
}

void CWorldLock::RunWorldEditor(const TLockInfo& lock)
{
    if (!lock.locked) {
        MessageBoxA(nullptr,
                    "!!! YOUR WORLD HAS NOT BEEN LOCKED BY A CONTENT EDITOR !!! \n!!! BE ADVISED THAT ANY CHANGES "
                    "YOU MAKE WILL BE DISCARDED DURING SYNCHRONIZATION !!!",
                    kWorldEditor, MB_OK);
        return;
    }
    if (!AskYes("Do you wish to create the track file?\n", kWorldEditor))
        return;
    CWorld world(nullptr, 64, 64);
    if (!world.MakeTrackFile(kWorldFile, kLockWorldCopy, kTrackFile)) {
        MessageBoxA(nullptr, "Track file NOT written\n", kWorldEditor, MB_OK);
        return;
    }
    MessageBoxA(nullptr, "Track file ready\n", kWorldEditor, MB_OK);
}
