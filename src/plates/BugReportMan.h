// Bug reports filed from inside the game. Each report is a folder
// "bugreports\<id>" holding "info.txt" (key and value pairs) and, when asked
// for, copies of the compiled story, a save folder and the screenshot. The
// id is a random 48-bit number in twelve hex digits, "_" and the time in hex.
// Only names of hex digits and "_" are read or deleted as report folders.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CObjectInstance;

// What the reports ask of the running game; the shell fills them in.
struct TBugReportHooks {
    static constexpr char kHookTable[] = "bug reports";
    // The folder under "savegames\" of the game being played; empty when
    // none was saved or loaded.
    KEL_HOOK(currentSaveFolder, std::string());
    // The view's centre in world units and the hero's map; false when no
    // game shows (the report then has no place).
    KEL_HOOK(reportPlace, bool(int32_t* x, int32_t* y, int32_t* map));
    // The picture (a 24-bit Targa) of the game a menu was opened over; empty
    // when the screen shows no menu over a game.
    KEL_HOOK(gameShot, std::string());
};
extern TBugReportHooks g_BugReportHooks;

// The object a report is about.
struct CReportObjectRef {
    int32_t typeIndex = -1;
    std::string storyName;

    // The instance's type, and its story name when it carries semantic 8.
    static CReportObjectRef FromInstance(const CObjectInstance* instance);
    // The object type's name; null without a type.
    const char* GetTypeName() const;
};

constexpr int kReportIdHexDigits = 12;
constexpr char kBugReportFolder[] = "bugreports";

// A name a report folder may have: hex digits and "_" only, not empty.
bool IsValidReportId(const std::string& id);
// Twelve upper-case hex digits of the six bytes, "_", then the time's hex
// digits from the highest down, trailing zero digits left out ("0" for 0).
std::string MakeReportId(const uint8_t bytes[6], uint64_t time);
// A fresh id from six random bytes and the current time; false when no
// random bytes could be had.
bool GenerateReportId(std::string& id);
// Braces and the escape character preceded by the escape character.
std::string EscapeReportText(const std::string& text);

class CBugReport {
public:
    std::string id;
    std::string title;
    std::string description;
    std::string reporter;
    std::string version;
    int32_t state = 1;
    int32_t x = -1;
    int32_t y = -1;
    int32_t map = -1;
    CReportObjectRef object;
    // Not stored: the folder under "savegames\" and the picture path
    // without ".jpg" to copy.
    std::string saveGameSource;
    std::string screenshotSource;
    bool saveGameIncluded = false;
    bool screenshotIncluded = false;
    // The folder the report was read from; empty for a new one.
    std::string loadedFrom;

    // Reads "bugreports\<folder>\info.txt"; false for a missing file, a key
    // outside the known ones or a folder name that is no report id.
    bool Load(const std::string& folder);
    // Makes the folder, copies what is asked (never over existing copies)
    // unless skipped, and writes info.txt; false when info.txt could not be
    // written or the id is no report id.
    bool Save(bool skipCopies);
    void SetVersion(const char* text) { version = text ? text : ""; }
    // "bugreports\<id>".
    std::string Folder() const;
};

class BugReportMan {
public:
    // Forgets every report and lists the report folders again.
    bool ScanReports();
    // A new report, saved with its copies and appended; its index, or -1
    // (with a notice on plate layer 1) when no id could be made.
    int NewReport(int32_t x, int32_t y, int32_t map, const char* reporter, const char* title,
                  const char* description);
    int NewReport(const char* reporter, const char* title, const char* description);
    int GetCount() const { return int(m_reports.size()); }
    CBugReport* GetReport(int index) const;
    // Removes the report's folder tree (the folder it was read from, else
    // its id); false for a name that is no report id.
    bool DeleteReport(const CBugReport& report);

private:
    std::vector<std::unique_ptr<CBugReport>> m_reports;
};

extern BugReportMan g_BugReportMan;

// Replaces where the random bytes of new ids come from (tests); null puts
// the system's source back. Returns the previous one.
using TReportRandom = bool (*)(uint8_t bytes[6]);
TReportRandom SetReportRandomSource(TReportRandom source);
