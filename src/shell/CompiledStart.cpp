#include "shell/CompiledStart.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "objects/ItemGenerator.h"
#include "objects/TreasureManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "shell/EffectWiring.h"
#include "shell/LoadingOrder.h"
#include "shell/ProgramEntry.h"
#include "shell/SaveManager.h"
#include "spellfx/MagicVisualManager.h"
#include "story/DialogWrapper.h"
#include "story/Monologues.h"
#include "world/MapManager.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

// The start set's map files beside the working folder's.
constexpr const char* kCompiledStartSharedFiles[] = {"books.000", "zannames.000", "zanobjects.000"};

// Makes every folder of the path.
void MakeFolders(const char* path)
{
    std::string sofar;
    for (const char* c = path; *c; ++c) {
        if ((*c == '\\' || *c == '/') && !sofar.empty())
            CreateDirectoryA(sofar.c_str(), nullptr);
        sofar += *c;
    }
    CreateDirectoryA(sofar.c_str(), nullptr);
}

std::string CompiledStartName(const char* format, int32_t n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

int32_t CompiledStartMapCount()
{
    // The configuration's single-map flag is set and no key changes it.
    return 1;
}

bool CompiledStartFolderExists(const char* folder)
{
    struct stat info {};
    return stat(MapGamePath(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The map set a new game starts from: each map's height file and the shared
// books and story-object files, into the folder's "static".
bool WriteCompiledStartMapSet(const char* folder)
{
    const std::string target = std::string(folder) + "\\static";
    MakeFolders(target.c_str());
    bool ok = true;
    for (int32_t map = 0; map < CompiledStartMapCount(); ++map) {
        std::string height = g_MapManager.FileName(kMapHeight);
        if (g_MapManager.IsMultiMap() && !height.empty())
            height.back() = char('0' + map);
        if (GameFileExists(height.c_str()))
            ok = CopyFileA(height.c_str(), (target + CompiledStartName("\\height.x%d", map)).c_str(), FALSE) && ok;
    }
    for (const char* name : kCompiledStartSharedFiles) {
        const std::string source = std::string("dynamic\\") + name;
        if (GameFileExists(source.c_str()))
            ok = CopyFileA(source.c_str(), (target + "\\" + name).c_str(), FALSE) && ok;
    }
    return ok;
}

// A working file the start set supplies when it is missing.
void CopyMissingStartFile(const std::string& from, const std::string& to)
{
    if (GameFileExists(to.c_str()))
        return;
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
        FatalError("Can't copy %s to %s", from.c_str(), to.c_str());
}

// A set written by a single-map game keeps its agents on map -1, that
// game's one map; loaded, the set's game runs on map 0, where they belong.
void PutSingleMapAgentsOnCurrentMap()
{
    if (!g_AgentManager || !g_MapManager.IsMultiMap())
        return;
    const int32_t map = g_MapManager.GetCurrentMap();
    for (int32_t i = 0; i < g_AgentManager->Count(); ++i)
        if (CAgent* agent = g_AgentManager->GetAgent(i); agent && agent->CurrentMap == -1)
            agent->CurrentMap = map;
}

} // namespace

int WriteCompiledStart(const char* folder)
{
    MakeFolders(folder);
    bool ok = CSaveManager::Save(folder, "dynamic", kDefaultSavePicture);
    ok = g_TreasureManager.SaveCache(kTreasureCache) && ok;
    ok = WriteCompiledStartMapSet(folder) && ok;
    ok = WriteCompiledMonologues() && ok;
    if (g_MagicVisualManager)
        g_MagicVisualManager->WriteTimingTable();
    // The item generator writes the compiled file of the configured language.
    ok = g_ItemGenerator.SaveState() && ok;
    if (!ok)
        DebugPrint("The compiled start %s is not complete", folder);
    return ok ? 1 : 0;
}

void LoadCompiledStart(const char* folder)
{
    g_MapManager.SetMultiMap(1);
    g_MapManager.SetMapCount(CompiledStartMapCount());
    const std::string set = std::string(folder) + "\\static";
    for (int32_t map = 0; map < CompiledStartMapCount(); ++map)
        CopyMissingStartFile(set + CompiledStartName("\\height.x%d", map), CompiledStartName("dynamic\\height.x%d", map));
    for (const char* name : kCompiledStartSharedFiles)
        CopyMissingStartFile(set + "\\" + name, std::string("dynamic\\") + name);
    if (!CompiledStartFolderExists(folder))
        FatalError("Cannot switch to %s", folder);
    // The loaders open the saved maps; the save then replaces the game.
    for (int32_t map = 0; map < CompiledStartMapCount(); ++map)
        for (const char* base : {"world", "objects", "extfree", "shroud"}) {
            const std::string name = std::string(base) + CompiledStartName(".x%d", map);
            CopyFileOrDie((std::string(folder) + "\\" + name).c_str(), ("dynamic\\" + name).c_str(), false);
        }
    // The monologues come from their binary form.
    ReadMonologuesFromCompiled(true);
    LoadManagers();
    LoadGameData();
    ReadMonologuesFromCompiled(false);
    StartGame();
    CSaveManager::Load(folder, "dynamic");
    PutSingleMapAgentsOnCurrentMap();
    // The compiled item generator, else its text.
    if (!g_ItemGenerator.LoadState()) {
        g_ItemGenerator.Clear();
        g_ItemGenerator.Load("dat\\itemgen.txt");
    }
}

bool StartFromCompiledStart(const char* folder)
{
    // A refused start leaves the running game as it was, its effects too.
    if (!CSaveManager::CanLoad(folder))
        return false;
    // A new game starts on a clean world: nothing of the last game's
    // effects, the blood spots a save does not keep among them, stays.
    FreeWorldEffects();
    CreateSpriteAnimList();
    if (!CSaveManager::LoadChecked(folder, "dynamic"))
        return false;
    PutSingleMapAgentsOnCurrentMap();
    // A game begins: the hero is made on the new-hero screen.
    g_GameRunning = false;
    g_GameEnded = false;
    if (g_Config && g_Config->debug)
        RaiseGameEvent16();
    RaiseGameStartedEvent(1);
    ShroudNewGame();
    g_DialogWrapper.EnableVoice();
    return true;
}

namespace {
bool g_newGameStartWritten = false;
} // namespace

bool WriteNewGameStart()
{
    g_newGameStartWritten = CSaveManager::SaveQuietly(kNewGameStartFolder);
    return g_newGameStartWritten;
}

bool NewGameStartWritten()
{
    return g_newGameStartWritten;
}
