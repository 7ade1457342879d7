// The world lock: a content editor, who owns the world, locks it (a copy of
// the world file and "lock\lock.cfg" with date, time and user); a world
// editor later writes a track file of his changes against that copy; the
// content editor's next start merges it. The role passwords only keep the
// two roles apart by convenience: they protect nothing.
#pragma once

#include <cstdint>
#include <string>

constexpr char kLockFile[] = "lock\\lock.cfg";
constexpr char kLockWorldCopy[] = "lock\\world.lck";
constexpr char kTrackFile[] = "lock\\world.log";
constexpr char kLockBackup[] = "lock\\backup.sav";
constexpr char kLockTag[] = "V1.0 23-1-2001";
// Lines "world editor password $" and "content editor password $".
constexpr char kLockSettingsFile[] = "lock\\passwords.cfg";

enum : int32_t { kRoleNone = 0, kRoleWorldEditor = 1, kRoleContentEditor = 2 };

// The role passwords: settings, with these defaults.
struct TWorldLockSettings {
    std::string worldEditorPassword = "world";
    std::string contentEditorPassword = "content";
};

// "MM/DD/YY" and "HH:MM:SS" of a local time.
void FormatLockDate(int year, int month, int day, char* text, int size);
void FormatLockTime(int hour, int minute, int second, char* text, int size);

class CWorldLock {
public:
    CWorldLock() = default;

    // The start-up check; false stops the program.
    bool Run(int32_t role, const char* user);
    // Copies the world file and writes the lock file with the current date
    // and time.
    void Lock(const char* user);
    // Reads the password settings file over the defaults when it exists.
    void LoadSettings(const char* fileName = kLockSettingsFile);

    int32_t State() const { return m_state; }
    int32_t Synchronize() const { return m_synchronize; }
    TWorldLockSettings& Settings() { return m_settings; }

private:
    struct TLockInfo {
        bool present = false;
        bool locked = false;
        std::string date;
        std::string time;
        std::string user;
    };
    TLockInfo ReadLockFile() const;
    bool RunContentEditor(const TLockInfo& lock, const char* user);
    void RunWorldEditor(const TLockInfo& lock);

    int32_t m_state = 0;
    int32_t m_synchronize = 0;
    TWorldLockSettings m_settings;
};

extern CWorldLock g_WorldLock;
