// The game's one global set of named values: monologues, monologue events,
// camera movements, camera events and script frames numbered by name, and the
// global variables of the game data. Two kinds of category are live views of
// skill levels and property lists.
#pragma once

#include "core/Vars.h"

#include <cstdint>
#include <string>
#include <vector>

enum : int {
    kCounterMonologues = 0,
    kCounterMonologueEvents = 1,
    kCounterCameras = 2,
    kCounterCameraEvents = 3,
    kCounterScriptFrames = 4,
    kGlobalCounterCount = 5,
};

// Include lines stop at this depth, like the scanner's #include.
constexpr int kMaxLineFileIncludes = 15;

class TGlobalVars : public TVars {
public:
    TGlobalVars();

    void Save() override;
    void Load() override;

    // The four data files: the monologue list of the configured language,
    // "dat\camera.dat", "dat\npclist.dat" and "dat\global.dat". While the
    // global pack is open, these files and their includes come from it, and
    // from the folder when the pack lacks them.
    void LoadAll();
    // Adds a camera event under the next number and returns that number.
    int AddCameraEvent(const char* name);

    int LoadGlobalFile(const char* path);
    int LoadMonologueFile(const char* path);
    int LoadCameraFile(const char* path);
    int LoadNpcListFile(const char* path);

    int ReadGlobalVarLine(char* line);
    int ReadMonologueLine(char* line);
    int ReadCameraLine(char* line);
    int ReadScriptFrameLine(char* line);

    int32_t Counter(int which) const { return m_counters[which]; }

private:
    using LineHandler = int (TGlobalVars::*)(char* line);
    int ReadFileWith(const char* path, LineHandler handler);
    int IncludeFile(const char* path, LineHandler handler);
    void AddNumbered(const char* name, const char* category, int counter, const char* duplicateMessage);

    int32_t m_counters[kGlobalCounterCount] = {};
    // Real paths of the files being read, outermost first.
    std::vector<std::string> m_openFiles;
};

// Reads a text file line by line (1,024 bytes a line, the line end removed)
// into `handler` until it returns 0; 0 when the file cannot be opened.
using LineHandlerFn = int (*)(char* line, void* context);
int ReadLinesWith(void* context, const char* path, LineHandlerFn handler);

// The monologue list of a language, or null.
const char* MonologueListPath(int32_t language);

// Where the skill hooks find their data. The character rules give the level
// of a skill by name (an int32 in steps of 20, reached through the pointer),
// the objects the values of a property list by name. Null finds nothing.
using SkillLevelFinder = int32_t* (*)(const char* skill);
using PropertyListFinder = int32_t* (*)(const char* list, int32_t* count);
void SetSkillLevelFinder(SkillLevelFinder finder);
void SetPropertyListFinder(PropertyListFinder finder);

// The live views of the global set: "SkillLevel" (any case) is a skill's
// level index; a category "SP_<skill>" is read, and "Sp_<skill>" written, as
// the named property list's element at the skill's level index.
void GetSkillVariable(const char* category, const char* name, int32_t* value);
void SetSkillVariable(const char* category, const char* name, int32_t value);
// The same views by skill and list name; each does nothing when the skill or
// the list is missing.
void SetSkillLevel(const char* skill, int32_t index);
void GetSkillLevel(const char* skill, int32_t* index);
void GetSkillProperty(const char* skill, const char* list, int32_t* value);
void SetSkillProperty(const char* skill, const char* list, int32_t value);

class TPackFile;

// The global pack "dat\global.cmp", opened at start-up with "flat files";
// other readers take their data files from it while it is set.
void OpenGlobalPack();
void CloseGlobalPack();
extern TPackFile* g_GlobalPack;

extern TGlobalVars g_GlobalVars;
