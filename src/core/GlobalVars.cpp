/*
 * Fills the global variable set from text data files and answers skill values live instead of
 * storing them. A load function passes its path and a line handler to ReadFileWith, and the
 * handler matches each line against fixed patterns and adds names under a category. Numbered
 * categories share the m_counters array, so the order in which lines are read decides the numbers,
 * and the counters are saved along with the variables. Skill categories go through hooks to two
 * finder functions, which must be set before those views find anything. An open global pack is
 * handed to every line read.
 */
#include "core/GlobalVars.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/PackFile.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "core/TextLines.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr int kLineSize = 1024;

SkillLevelFinder g_skillLevelFinder = nullptr;
PropertyListFinder g_propertyListFinder = nullptr;

class SkillVariableHooks : public TVarsHooks {
public:
    void OnGet(const char* category, const char* name, int32_t* value) override
    {
        GetSkillVariable(category, name, value);
    }
    void OnSet(const char* category, const char* name, int32_t value) override
    {
        SetSkillVariable(category, name, value);
    }
};

SkillVariableHooks g_skillHooks;

// Indexed by the kCounter values, so the order here must match that enum. The strings are also the
// category keys the names are stored under.
const char* const kCategories[kGlobalCounterCount] = {"Monologues", "MonologueEvents", "Cameras", "CameraEvents",
                                                     "NpcScriptFrames"};

// The result points at the live level, so writing through it changes the skill itself. Null covers
// a finder not yet set, a null name and a skill the finder does not know.
int32_t* SkillLevelOf(const char* skill)
{
    return g_skillLevelFinder && skill ? g_skillLevelFinder(skill) : nullptr;
}

// The element of a property list at the skill's level index, or null when
// the skill, the list or that element is missing.
int32_t* PropertyElement(const char* skill, const char* list)
{
    int32_t* level = SkillLevelOf(skill);
    if (!level || !g_propertyListFinder || !list)
        return nullptr;
    int32_t count = 0;
    int32_t* values = g_propertyListFinder(list, &count);
    // Levels run in steps of 20, so level 45 gives index 2. Division truncates toward zero: levels
    // -19 to -1 still give index 0, while -20 gives -1 and is refused below.
    int32_t index = *level / 20;
    if (!values || index < 0 || index >= count)
        return nullptr;
    return values + index;
}

// The marker counts only at the very start of a line; one after a space still reaches the pattern
// matching.
bool IsSkipped(const char* line)
{
    return line[0] == 0 || (line[0] == '/' && line[1] == '/');
}

int32_t ParseInt(const char* token)
{
    long value = std::strtol(token, nullptr, 10);
    // Where long is 64 bits wide, a number beyond the int32 range is held at the nearest limit
    // instead of wrapping. Text without digits gives 0.
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Gives different spellings of one file the same string, so that IncludeFile can compare paths.
// The file need not exist, and if resolving fails the mapped path serves as it is.
std::string RealPath(const char* path)
{
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(MapGamePath(path), error);
    return error ? MapGamePath(path) : real.string();
}

// With "flat files" the global pack holds these files; one it lacks is
// read from the folder.
bool ReadLines(const char* path, const std::function<bool(char* line)>& handle)
{
    return ReadTextLines(g_GlobalPack, path, kLineSize, handle);
}

} // namespace

TGlobalVars g_GlobalVars;
TPackFile* g_GlobalPack = nullptr;

TGlobalVars::TGlobalVars()
{
    SetHooks(&g_skillHooks);
}

void TGlobalVars::Save()
{
    // The counters come first as raw int32 values, in enum order. Load reads them back in the same
    // order, so changing the number or order of counters changes the save layout.
    for (int32_t counter : m_counters)
        g_SaveStream.Write(&counter, sizeof counter);
    TVars::Save();
}

void TGlobalVars::Load()
{
    for (int32_t& counter : m_counters)
        if (g_SaveStream.Read(&counter, sizeof counter) != 1)
            FatalError("Damaged save file: no counters of the global variables");
    TVars::Load();
}

// Unlike AddNumbered, this does not look for an existing name: each call uses up a number.
int TGlobalVars::AddCameraEvent(const char* name)
{
    int number = m_counters[kCounterCameraEvents];
    Add(name, kCategories[kCounterCameraEvents], number);
    ++m_counters[kCounterCameraEvents];
    return number;
}

void TGlobalVars::AddNumbered(const char* name, const char* category, int counter, const char* duplicateMessage)
{
    int32_t existing = 0;
    // A duplicate keeps its first number and uses none up. With names A, B, A, C from a counter at
    // 0, C gets 2.
    if (GetValue(name, category, &existing)) {
        Warning(duplicateMessage, name);
        return;
    }
    Add(name, category, m_counters[counter]++);
}

int TGlobalVars::ReadFileWith(const char* path, LineHandler handler)
{
    m_openFiles.push_back(RealPath(path));
    // A handler that meets an include line comes back into this function, so the path must be on
    // the stack before reading and taken off after it. A handler result of 0 ends the reading.
    bool opened = ReadLines(path, [&](char* line) { return (this->*handler)(line) != 0; });
    m_openFiles.pop_back();
    return opened ? 1 : 0;
}

int TGlobalVars::IncludeFile(const char* path, LineHandler handler)
{
    // The outermost file counts too: at 16 open files the next include is refused, which allows 15
    // nested includes below the first file.
    if (int(m_openFiles.size()) > kMaxLineFileIncludes) {
        Warning("Too many nested include files: %s not read", path);
        return 1;
    }
    std::string real = RealPath(path);
    // Only files still open are compared, so a file may be included twice in succession. Every
    // outcome here returns 1, so the including file reads on.
    if (std::find(m_openFiles.begin(), m_openFiles.end(), real) != m_openFiles.end()) {
        Warning("File %s includes itself: not read again", path);
        return 1;
    }
    ReadFileWith(path, handler);
    return 1;
}

int TGlobalVars::ReadMonologueLine(char* line)
{
    if (IsSkipped(line))
        return 1;
    auto words = std::make_unique<TParseSentence>(line, nullptr, true);
    if (words->Match("new message $"))
        AddNumbered(words->tokens[2], kCategories[kCounterMonologues], kCounterMonologues,
                    "Monologue names must be unique !!! (%s)");
    if (words->Match("set event $"))
        AddNumbered(words->tokens[2], kCategories[kCounterMonologueEvents], kCounterMonologueEvents,
                    "Monologue event names must be unique !!! (%s)");
    if (words->Match("include $"))
        IncludeFile(words->tokens[1], &TGlobalVars::ReadMonologueLine);
    return 1;
}

int TGlobalVars::ReadCameraLine(char* line)
{
    if (IsSkipped(line))
        return 1;
    auto words = std::make_unique<TParseSentence>(line, nullptr, true);
    if (words->Match("new movement $"))
        AddNumbered(words->tokens[2], kCategories[kCounterCameras], kCounterCameras,
                    "Camera movement names must be unique !!! (%s)");
    if (words->Match("event $"))
        AddNumbered(words->tokens[1], kCategories[kCounterCameraEvents], kCounterCameraEvents,
                    "Camera event names must be unique !!! (%s)");
    return 1;
}

int TGlobalVars::ReadScriptFrameLine(char* line)
{
    if (IsSkipped(line))
        return 1;
    auto words = std::make_unique<TParseSentence>(line, nullptr, true);
    if (words->Match("script frame $"))
        AddNumbered(words->tokens[2], kCategories[kCounterScriptFrames], kCounterScriptFrames,
                    "Script frame name must be unique !!! (%s)");
    if (words->Match("include $"))
        IncludeFile(words->tokens[1], &TGlobalVars::ReadScriptFrameLine);
    return 1;
}

int TGlobalVars::ReadGlobalVarLine(char* line)
{
    if (IsSkipped(line))
        return 1;
    auto words = std::make_unique<TParseSentence>(line, nullptr, true);
    // The category comes before the name in the file, the reverse of Add's arguments: "var A,B,5"
    // stores 5 under name B in category A.
    if (words->Match("var $,$,#"))
        Add(words->tokens[2], words->tokens[1], ParseInt(words->tokens[3]));
    return 1;
}

int TGlobalVars::LoadGlobalFile(const char* path)
{
    return ReadFileWith(path, &TGlobalVars::ReadGlobalVarLine);
}

int TGlobalVars::LoadMonologueFile(const char* path)
{
    return ReadFileWith(path, &TGlobalVars::ReadMonologueLine);
}

int TGlobalVars::LoadCameraFile(const char* path)
{
    return ReadFileWith(path, &TGlobalVars::ReadCameraLine);
}

int TGlobalVars::LoadNpcListFile(const char* path)
{
    return ReadFileWith(path, &TGlobalVars::ReadScriptFrameLine);
}

// Results are ignored, so a file that cannot be opened does not stop the others. Counters are not
// reset here; numbering continues from their current values.
void TGlobalVars::LoadAll()
{
    const char* monologues = MonologueListPath(g_Config ? g_Config->language : 0);
    if (monologues)
        LoadMonologueFile(monologues);
    LoadCameraFile("dat\\camera.dat");
    LoadNpcListFile("dat\\npclist.dat");
    LoadGlobalFile("dat\\global.dat");
}

int ReadLinesWith(void* context, const char* path, LineHandlerFn handler)
{
    // Checked before the file is touched, so a null handler gives the same 0 as a file that cannot
    // be opened.
    if (!handler)
        return 0;
    return ReadLines(path, [&](char* line) { return handler(line, context) != 0; }) ? 1 : 0;
}

const char* MonologueListPath(int32_t language)
{
    static const char* const kPaths[] = {
        "dat\\mono.dat",
        "dat\\monologues\\english\\mono.dat",
        "dat\\monologues\\german\\mono.dat",
        "dat\\monologues\\french\\mono.dat",
    };
    // The range must follow the number of paths above. LoadAll skips the monologues on null.
    if (language < 0 || language > 3)
        return nullptr;
    return kPaths[language];
}

// ---- Skill views

void SetSkillLevelFinder(SkillLevelFinder finder)
{
    g_skillLevelFinder = finder;
}

void SetPropertyListFinder(PropertyListFinder finder)
{
    g_propertyListFinder = finder;
}

// Any other category leaves the value untouched, as does a skill or list that is not found.
void GetSkillVariable(const char* category, const char* name, int32_t* value)
{
    if (!category || !value)
        return;
    if (strcasecmp(category, "SkillLevel") == 0)
        GetSkillLevel(name, value);
    else if (std::strncmp(category, "SP_", 3) == 0)
        GetSkillProperty(category + 3, name, value);
}

void SetSkillVariable(const char* category, const char* name, int32_t value)
{
    if (!category)
        return;
    if (strcasecmp(category, "SkillLevel") == 0)
        SetSkillLevel(name, value);
    else if (std::strncmp(category, "Sp_", 3) == 0)
        SetSkillProperty(category + 3, name, value);
}

void SetSkillLevel(const char* skill, int32_t index)
{
    // Multiplied in 64 bits so that a large index is clamped rather than overflowing. Index 3
    // stores 60. Writing back an index that was read drops the remainder: level 47 reads as 2 and
    // becomes 40.
    if (int32_t* level = SkillLevelOf(skill))
        *level = int32_t(std::clamp<int64_t>(int64_t(index) * 20, INT32_MIN, INT32_MAX));
}

void GetSkillLevel(const char* skill, int32_t* index)
{
    int32_t* level = SkillLevelOf(skill);
    if (level && index)
        *index = *level / 20;
}

void GetSkillProperty(const char* skill, const char* list, int32_t* value)
{
    int32_t* element = PropertyElement(skill, list);
    if (element && value)
        *value = *element;
}

void SetSkillProperty(const char* skill, const char* list, int32_t value)
{
    if (int32_t* element = PropertyElement(skill, list))
        *element = value;
}

// ---- The global pack

void OpenGlobalPack()
{
    // Frees a pack left from an earlier call, so opening again does not leak it.
    CloseGlobalPack();
    // The pointer stays even when the pack cannot be read: with "flat files"
    // the data is taken from the pack only.
    g_GlobalPack = new TPackFile;
    g_GlobalPack->Open("dat\\global.cmp");
}

void CloseGlobalPack()
{
    delete g_GlobalPack;
    // Cleared because readers pass this pointer on, and because a second close then deletes null,
    // which does nothing.
    g_GlobalPack = nullptr;
}
