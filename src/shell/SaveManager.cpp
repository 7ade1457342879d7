/*
 * Writes a running game into a save folder and reads it back, with data.000 as one stream of
 * tagged blocks and the other files written and read around it. A table holds save, load and check
 * functions for the blocks, and writing, validating and loading walk it in the same order. Saving
 * builds a temporary folder and then renames it into the slot's place. Loading first runs the
 * whole stream against scratch objects, so damage is refused while the running game is still
 * intact, and only then reads into the real managers. Both passes share g_SaveStream, which is
 * pointed at the open file and put back afterwards.
 */
#include "shell/SaveManager.h"

#include "rules/Statistics.h"

#include "gui/AgentIconTable.h"
#include "agents/AgentManager.h"
#include "agents/AgentSave.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "agents/AlignmentManager.h"
#include "behaviour/AgentGroup.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/GlobalVars.h"
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "core/SavedGameName.h"
#include "graphics/VorskedBinding.h"
#include "menus/DialogLogMan.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32Files.h"
#include "core/GameClock.h"
#include "shell/GameSaving.h"
#include "shell/LoadingScreen.h"
#include "shell/SaveFolderFiles.h"
#include "shell/SaveLoadSteps.h"
#include "shell/Player.h"
#include "spells/MagicSemantic.h"
#include "core/TimeOfDay.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"
#include "world/GameFile.h"
#include "world/World.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

// Set to 1 for the whole of LoadChecked and cleared as its last act, so the steps that finish a
// load still see it set.
int32_t CSaveManager::loading = 0;
TSaveFolderHooks g_SaveFolderHooks;

namespace {

// CheckBanner compares the full text, so changing a single character here makes the existing saves
// unloadable.
constexpr char kBanner[] = "Keltaron saved game - written by the Keltaron engine, all rights to its maker"
                           " - V0.935 25-02-2002";
static_assert(sizeof kBanner - 1 == 97);

// The order is the order of the blocks in the file and has to agree with the kBlock indices used
// for g_handlers. Each name is also the first part of the tag that is checked on load, so renaming
// or moving one breaks existing saves.
constexpr const char* kBlockNames[kSaveBlockCount] = {
    "GlobalVars",    "Alignmentmanager", "AgentVariables", "AgentClasses", "Agents",        "Eggs",
    "MonsterGen",    "Party",            "Skills",         "Time",         "Gameclock",     "Traps",
    "Timers",        "Counters",         "Explosions",     "DoorChestList", "DialogLog",    "NoMagicZones",
    "Magic",         "Projectiles",      "Painpoints",     "Anieffects",   "Zandreobjects", "Zandrenames",
    "\xA8PlayerInfo",
};

// Progress texts for the first twelve blocks only. The loops compare the block number with the
// size of this table, so later blocks show no step.
constexpr const char* kSaveSteps[] = {
    "Global vars saving",   "Alignment saving", "Agent variables saving", "Agent classes saving",
    "Agents saving",        "Eggs saving",      "Monstergen saving",      "Party manager saving",
    "Skills saving",        "Time saving",      "Gameclock saving",       "Traps saving",
};

constexpr const char* kLoadSteps[] = {
    "Global load", "Alignment load", "Agent variables load", "Agent class load", "Agent load",  "Egg load",
    "Monstergen load", "Partymanager load", "Skill load", "Time load", "Clock load", "Traps load",
};

// Block name followed by kSaveVersion, filled in by MakeHandlers. A save from another save version
// therefore fails at its tags.
std::string g_tags[kSaveBlockCount];
TSaveBlockHandlers g_handlers[kSaveBlockCount];
// Keeps MakeHandlers from running twice, which would throw away handlers installed through
// SetSaveBlockHandlers.
bool g_handlersMade = false;
std::unique_ptr<uint8_t[]> g_quickInfo;
// Text of the last refusal. Save and CanLoad empty it at their start and Report fills it, so it is
// empty after either succeeds.
std::string g_lastError;
// A save written behind the scenes: no progress, no box.
bool g_quiet = false;

// Adds a separator only when the folder is not empty and does not already end in one:
// "savegames\a" and "data.000" give "savegames\a\data.000", while an empty folder gives plain
// "data.000".
std::string Join(const char* folder, const char* name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + name;
}

// The path goes through MapGamePath first because stat needs the host's form of it. A missing path
// and a path that is a plain file both give false.
bool FolderExists(const std::string& path)
{
    struct stat info {};
    return stat(MapGamePath(path.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return stat(MapGamePath(path.c_str()).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool RenamePath(const std::string& from, const std::string& to)
{
    return std::rename(MapGamePath(from.c_str()).c_str(), MapGamePath(to.c_str()).c_str()) == 0;
}

// The text is kept for LastError in both modes. It is passed on as an argument of "%s", so a
// percent sign in a folder name is not taken for a format.
void Report(const std::string& text)
{
    g_lastError = text;
    if (g_quiet)
        Warning("%s", text.c_str());
    else
        g_SaveFolderHooks.report(text.c_str());
}

void Step(const char* text)
{
    if (IsLoadingScreenOpen())
        LoadingStep(text);
}

// Save and load progress: the loading screen is opened unless a caller (the
// compiled start) has one open, and closed again only when opened here.
constexpr int kSaveProgressSteps = 18;
constexpr int kLoadProgressSteps = 22;

// Remembers whether this object opened the screen, so a screen that belongs to the caller stays
// open. The destructor closes it on the early returns of a failed save.
class TSaveManagerProgress {
public:
    TSaveManagerProgress(int steps, const char* background) : m_opened(!g_quiet && !IsLoadingScreenOpen())
    {
        if (m_opened)
            OpenLoadingScreen(nullptr, steps, background);
    }
    ~TSaveManagerProgress() { Close(); }
    TSaveManagerProgress(const TSaveManagerProgress&) = delete;
    TSaveManagerProgress& operator=(const TSaveManagerProgress&) = delete;
    // May be called more than once: the flag is cleared, so the destructor does not close a screen
    // that someone opened after an explicit Close.
    void Close()
    {
        if (m_opened)
            CloseLoadingScreen();
        m_opened = false;
    }

private:
    bool m_opened;
};

// Numbers go out in little-endian order whatever the machine, and ReadInt is its counterpart.
void WriteInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// A short read ends in FatalError. While validating, RunRefusingFatal turns that into the text of
// the refusal; in the real load nothing here catches it.
int32_t ReadInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: %s cut short", what);
    return GetLE32(bytes);
}

// ---- the blocks built so far

// The statistics boost counter written before the agents; boosts are not
// kept yet, so it is always 0.

void SaveGlobalVarsBlock(TSaveStream&) { g_GlobalVars.Save(); }
void LoadGlobalVarsBlock(TSaveStream&) { g_GlobalVars.Load(); }
// The global variables are not among the things TScratchGame swaps, so validation needs this
// function to read them into a local object.
void CheckGlobalVarsBlock(TSaveStream&)
{
    TGlobalVars scratch;
    scratch.Load();
}

// Without a manager a fresh one writes the block, so the stream keeps its layout. The load side
// likewise reads into a temporary one, which leaves the stream at the next tag. The other blocks
// with a fallback object follow the same pattern.
void SaveAlignmentsBlock(TSaveStream& stream)
{
    if (g_AlignmentManager)
        g_AlignmentManager->Save(stream);
    else
        CAlignmentManager().Save(stream);
}

void LoadAlignmentsBlock(TSaveStream& stream)
{
    if (g_AlignmentManager)
        g_AlignmentManager->Load(stream);
    else
        CAlignmentManager().Load(stream);
}

void SaveAgentVariablesBlock(TSaveStream&)
{
    if (g_AgentManager)
        g_AgentManager->Variables.Save();
    else
        CAgentVariables().Save();
}

void LoadAgentVariablesBlock(TSaveStream&)
{
    if (g_AgentManager)
        g_AgentManager->Variables.Load();
    else
        CAgentVariables().Load();
}

void SaveClassesBlock(TSaveStream& stream)
{
    if (g_AgentManager)
        g_AgentManager->SaveClasses(stream);
    else
        CAgentManager().SaveClasses(stream);
}

void LoadClassesBlock(TSaveStream& stream)
{
    if (g_AgentManager)
        g_AgentManager->LoadClasses(stream);
    else
        CAgentManager().LoadClasses(stream);
}

// The boost counter goes before the agents, and LoadAgentsBlock has to read it in that place. The
// marks object lives until the function returns, so it covers the whole writing of the agents.
void SaveAgentsBlock(TSaveStream& stream)
{
    CStatistics::SaveBoostCounter(stream);
    // The flags of the spells the save drops are not written.
    const TDroppedSpellMarks dropped(g_MagicSemantic);
    if (g_AgentManager)
        g_AgentManager->SaveAgents(stream);
    else
        CAgentManager().SaveAgents(stream);
}

// Loading overwrites the global boost counter, which is why TScratchGame keeps a copy of it while
// validating.
void LoadAgentsBlock(TSaveStream& stream)
{
    CStatistics::LoadBoostCounter(stream);
    if (g_AgentManager)
        g_AgentManager->LoadAgents(stream);
    else
        CAgentManager().LoadAgents(stream);
}

void SaveEggsBlock(TSaveStream& stream)
{
    if (g_EggManager)
        g_EggManager->SaveBlock(stream);
    else
        CEggManager().SaveBlock(stream);
}

void LoadEggsBlock(TSaveStream& stream)
{
    if (g_EggManager)
        g_EggManager->LoadBlock(stream);
    else
        CEggManager().LoadBlock(stream);
}

void SaveMonsterGenBlock(TSaveStream& stream) { g_MonsterGenerator.Save(stream); }
void LoadMonsterGenBlock(TSaveStream& stream) { g_MonsterGenerator.Load(stream); }
// g_MonsterGenerator is an object and not a pointer that could be swapped, so the check reads into
// a generator of its own.
void CheckMonsterGenBlock(TSaveStream& stream)
{
    CMonsterGenerator scratch;
    scratch.Load(stream);
}

void SaveTimeBlock(TSaveStream& stream)
{
    if (g_TimeOfDay)
        g_TimeOfDay->Save(stream);
    else
        CTimeOfDay().Save(stream);
}

// With no clock of the day present the scratch one takes the bytes, so a short block is still
// noticed and the next tag is still found.
void LoadTimeBlock(TSaveStream& stream)
{
    CTimeOfDay scratch;
    if (!(g_TimeOfDay ? g_TimeOfDay : &scratch)->Load(stream))
        FatalError("Damaged save file: the time of day cut short");
}

void SaveClockBlock(TSaveStream& stream)
{
    if (g_GameClock)
        g_GameClock->Save(stream);
    else
        CGameClock().Save(stream);
}

void LoadClockBlock(TSaveStream& stream)
{
    CGameClock scratch;
    if (!(g_GameClock ? g_GameClock : &scratch)->Load(stream))
        FatalError("Damaged save file: the game clock cut short");
}

void SaveTrapsBlock(TSaveStream&)
{
    if (g_TrapManager)
        g_TrapManager->SaveState();
    else
        CTrapManager().SaveState();
}

void LoadTrapsBlock(TSaveStream&)
{
    if (g_TrapManager)
        g_TrapManager->LoadState();
    else
        CTrapManager().LoadState();
}

// Bytes between the read position and the end of the file. When either cannot be learned the
// answer is 0, which makes a count check refuse every count above zero.
int64_t RemainingBytes(FILE* file)
{
    struct stat info {};
    const long at = std::ftell(file);
    if (at < 0 || fstat(fileno(file), &info) != 0)
        return 0;
    return int64_t(info.st_size) - at;
}

// A size of zero counts as read, since a read of nothing need not report one whole item.
void ReadChecked(TSaveStream& stream, void* buffer, size_t size, const char* what)
{
    if (size && stream.Read(buffer, size) != 1)
        FatalError("Damaged save file: %s cut short", what);
}

// The trap block walked without a manager: every count is held against the
// bytes that follow and every effect kind must be known.
void CheckTrapsBlock(TSaveStream& stream)
{
    // A trap has nine int32 fields, 36 bytes. This is the least a trap can take, as its effects
    // follow it in the stream.
    constexpr int32_t kTrapBytes = 9 * 4;
    int32_t header[6];
    for (int32_t& value : header)
        value = ReadInt(stream, "the trap header");
    // The product is formed in 64 bits so a huge count cannot wrap round to a small one. With 100
    // bytes left, 2 traps (72 bytes) pass and 3 (108 bytes) are refused.
    if (header[0] < 0 || int64_t(header[0]) * kTrapBytes > RemainingBytes(stream.GetFile()))
        FatalError("Damaged save file: %d traps", header[0]);
    for (int32_t n = 0; n < header[0]; ++n) {
        int32_t trap[9];
        for (int32_t& value : trap)
            value = ReadInt(stream, "a trap");
        // The fourth field is the number of effects that follow. Each takes at least the 4 bytes
        // of its kind, so this bound stops an absurd count before the loop starts.
        if (trap[3] < 0 || int64_t(trap[3]) * 4 > RemainingBytes(stream.GetFile()))
            FatalError("Damaged save file: trap %d has %d effects", n, trap[3]);
        for (int32_t e = 0; e < trap[3]; ++e) {
            const int32_t kind = ReadInt(stream, "a trap effect");
            // The effect is made only to learn whether the kind is known and how many fields it
            // has; without that the walk could not find the next effect.
            const std::unique_ptr<CTrapEffect> effect = MakeTrapEffect(kind);
            if (!effect)
                FatalError("Unknown trap effect kind %d in saved game", kind);
            // Room for 16 fixed bytes and up to eight 4-byte fields. An effect with 2 fields reads
            // 16 + 8 = 24 bytes; one with 9 would need 52 and is refused, as the buffer holds 48.
            // A new effect kind with more fields needs a larger buffer here.
            uint8_t fields[16 + 4 * 8];
            const size_t size = size_t(16 + 4 * effect->FieldCount());
            if (size > sizeof fields)
                FatalError("Damaged save file: trap effect kind %d", kind);
            ReadChecked(stream, fields, size, "a trap effect");
        }
    }
    if (header[4] < 0)
        FatalError("Damaged save file: %d trap triggers", header[4]);
    // The triggers are read only to move past their 8-byte records. The array comes back through
    // the pointer and has to be released with MemFree.
    void* triggers = nullptr;
    stream.ReadArray(&triggers, header[4], 8);
    if (triggers)
        MemFree(triggers);
}

// Without a world a count of 0 is written, which CheckObjectStatesBlock reads as an empty list.
void SaveObjectStatesBlock(TSaveStream& stream)
{
    if (g_World)
        g_World->SaveState();
    else
        WriteInt(stream, 0);
}

// Walks a count and that many 2-byte states without needing a world. It also serves as the load
// when there is no world.
void CheckObjectStatesBlock(TSaveStream& stream)
{
    const int32_t count = ReadInt(stream, "the object states");
    if (count < 0)
        FatalError("Damaged save file: %d object states", count);
    void* block = nullptr;
    stream.ReadArray(&block, count, 2);
    if (block)
        MemFree(block);
}

void LoadObjectStatesBlock(TSaveStream& stream)
{
    if (g_World)
        g_World->LoadState();
    else
        CheckObjectStatesBlock(stream);
}

// The marks of the story regions: the no-magic zones.
void SaveNoMagicZonesBlock(TSaveStream&)
{
    if (CRegionSet* regions = g_RegionSets[kRegionStory])
        regions->SaveMarks();
    else
        CRegionSet().SaveMarks();
}

// Reads the marks into a temporary region set, so the zones of the running game keep theirs.
void CheckNoMagicZonesBlock(TSaveStream&)
{
    CRegionSet().LoadMarks();
}

void LoadNoMagicZonesBlock(TSaveStream& stream)
{
    if (CRegionSet* regions = g_RegionSets[kRegionStory])
        regions->LoadMarks();
    else
        CheckNoMagicZonesBlock(stream);
}

void SaveDialogLogBlock(TSaveStream& stream)
{
    g_DialogLogMan.Save(stream);
}

// The log is a global object that is not swapped while validating, hence the temporary one here.
void CheckDialogLogBlock(TSaveStream& stream)
{
    if (!CDialogLogMan().Load(stream))
        FatalError("Damaged save file: the dialogue log cut short");
}

void LoadDialogLogBlock(TSaveStream& stream)
{
    if (!g_DialogLogMan.Load(stream))
        FatalError("Damaged save file: the dialogue log cut short");
}

// The story-object table (count, 8-byte entries, the next story id) and the
// object names (count, 36-byte entries) of the object manager.
constexpr size_t kSavedStoryObjectBytes = 8;
constexpr size_t kSavedObjectNameBytes = 36;

// The two zeros stand for an empty table and the next story id, the same two parts
// CheckStoryObjectsBlock expects. Leaving out the second would shift everything after it by 4
// bytes.
void SaveStoryObjectsBlock(TSaveStream& stream)
{
    if (g_ObjectManager) {
        g_ObjectManager->WriteStoryObjects(stream.GetFile());
        return;
    }
    WriteInt(stream, 0);
    WriteInt(stream, 0);
}

// Walks a block of `count` records of `size` bytes, its count checked
// against the bytes that are left.
void SkipSavedRecords(TSaveStream& stream, const char* what, size_t size)
{
    const int32_t count = ReadInt(stream, what);
    // Both factors are widened to 64 bits before they are multiplied. For object names of 36 bytes
    // a count of 3 needs 108 bytes to be left in the file.
    if (count < 0 || int64_t(count) * int64_t(size) > RemainingBytes(stream.GetFile()))
        FatalError("Damaged save file: %d %s", count, what);
    void* records = nullptr;
    stream.ReadArray(&records, count, size);
    if (records)
        MemFree(records);
}

// The next story id follows the records and has to be read too, or the tag check of the next block
// would start 4 bytes early.
void CheckStoryObjectsBlock(TSaveStream& stream)
{
    SkipSavedRecords(stream, "story objects", kSavedStoryObjectBytes);
    ReadInt(stream, "the next story id");
}

void LoadStoryObjectsBlock(TSaveStream& stream)
{
    if (g_ObjectManager)
        g_ObjectManager->ReadStoryObjects(stream.GetFile());
    else
        CheckStoryObjectsBlock(stream);
}

void SaveObjectNamesBlock(TSaveStream& stream)
{
    if (g_ObjectManager)
        g_ObjectManager->WriteObjectNames(stream.GetFile());
    else
        WriteInt(stream, 0);
}

void CheckObjectNamesBlock(TSaveStream& stream)
{
    SkipSavedRecords(stream, "object names", kSavedObjectNameBytes);
}

void LoadObjectNamesBlock(TSaveStream& stream)
{
    if (g_ObjectManager)
        g_ObjectManager->ReadObjectNames(stream.GetFile());
    else
        CheckObjectNamesBlock(stream);
}

// The player record: the player controller's four int32, kept here while
// there is no controller (tools and tests).
int32_t g_playerInfo[4] = {};

void SavePlayerInfoBlock(TSaveStream& stream)
{
    if (g_Player) {
        g_Player->Save(stream);
        return;
    }
    for (int32_t value : g_playerInfo)
        WriteInt(stream, value);
}

void CheckPlayerInfoBlock(TSaveStream& stream)
{
    for (int i = 0; i < 4; ++i)
        ReadInt(stream, "the player record");
}

// The four values are read into a local array first, so a record that is cut short leaves
// g_playerInfo as it was.
void LoadPlayerInfoBlock(TSaveStream& stream)
{
    if (g_Player) {
        if (!g_Player->Load(stream))
            FatalError("Damaged save file: the player record cut short");
        return;
    }
    int32_t values[4];
    for (int32_t& value : values)
        value = ReadInt(stream, "the player record");
    std::memcpy(g_playerInfo, values, sizeof values);
}

// Each entry lists save, load and check. Where check is nullptr, validation runs the load function
// itself, so such a load may only write to what TScratchGame swaps or restores. A block with no
// entry here is a bare tag until SetSaveBlockHandlers gives it functions.
void MakeHandlers()
{
    if (g_handlersMade)
        return;
    g_handlersMade = true;
    for (int i = 0; i < kSaveBlockCount; ++i)
        g_tags[i] = std::string(kBlockNames[i]) + kSaveVersion;
    g_handlers[kBlockGlobalVars] = {SaveGlobalVarsBlock, LoadGlobalVarsBlock, CheckGlobalVarsBlock};
    g_handlers[kBlockAlignments] = {SaveAlignmentsBlock, LoadAlignmentsBlock, nullptr};
    g_handlers[kBlockAgentVariables] = {SaveAgentVariablesBlock, LoadAgentVariablesBlock, nullptr};
    g_handlers[kBlockAgentClasses] = {SaveClassesBlock, LoadClassesBlock, nullptr};
    g_handlers[kBlockAgents] = {SaveAgentsBlock, LoadAgentsBlock, nullptr};
    g_handlers[kBlockEggs] = {SaveEggsBlock, LoadEggsBlock, nullptr};
    g_handlers[kBlockMonsterGen] = {SaveMonsterGenBlock, LoadMonsterGenBlock, CheckMonsterGenBlock};
    g_handlers[kBlockTime] = {SaveTimeBlock, LoadTimeBlock, nullptr};
    g_handlers[kBlockGameclock] = {SaveClockBlock, LoadClockBlock, nullptr};
    g_handlers[kBlockTraps] = {SaveTrapsBlock, LoadTrapsBlock, CheckTrapsBlock};
    g_handlers[kBlockDoorChestList] = {SaveObjectStatesBlock, LoadObjectStatesBlock, CheckObjectStatesBlock};
    g_handlers[kBlockDialogLog] = {SaveDialogLogBlock, LoadDialogLogBlock, CheckDialogLogBlock};
    g_handlers[kBlockNoMagicZones] = {SaveNoMagicZonesBlock, LoadNoMagicZonesBlock, CheckNoMagicZonesBlock};
    g_handlers[kBlockZandreobjects] = {SaveStoryObjectsBlock, LoadStoryObjectsBlock, CheckStoryObjectsBlock};
    g_handlers[kBlockZandrenames] = {SaveObjectNamesBlock, LoadObjectNamesBlock, CheckObjectNamesBlock};
    g_handlers[kBlockPlayerInfo] = {SavePlayerInfoBlock, LoadPlayerInfoBlock, CheckPlayerInfoBlock};
}

// The running game's managers swapped for empty ones while the validation
// pass reads into them. The loaded agents rejoin scratch groups and get no
// visualizers: nothing of the running game is touched.
class TScratchGame {
public:
    // The initializer list copies the game's pointers before the body replaces them. Managers that
    // are not swapped here, such as those of traps, objects and the player, rely on the check
    // functions of their blocks instead. A new block without a check function needs its manager
    // added here and in the destructor.
    TScratchGame()
        : m_agents(g_AgentManager), m_alignments(g_AlignmentManager), m_time(g_TimeOfDay), m_clock(g_GameClock),
          m_eggs(g_EggManager), m_world(g_World), m_groups(g_AgentGroupTable),
          m_boost(g_BoostCounter)
    {
        std::memcpy(m_player, g_playerInfo, sizeof m_player);
        g_AgentGroupTable = &m_scratchGroups;
        // Has to be off before any agent is read, or the validation pass would make visualizers
        // for agents that are thrown away.
        m_scratchAgents.VisualsOnLoad = false;
        g_AgentManager = &m_scratchAgents;
        g_AlignmentManager = &m_scratchAlignments;
        g_TimeOfDay = &m_scratchTime;
        g_GameClock = &m_scratchClock;
        g_EggManager = &m_scratchEggs;
        // With no world, object states are only walked and not applied.
        g_World = nullptr;
    }
    // The globals are put back in the body, which runs before the scratch members are destroyed,
    // so none of them is left pointing at a dead object.
    ~TScratchGame()
    {
        g_AgentManager = m_agents;
        g_AlignmentManager = m_alignments;
        g_TimeOfDay = m_time;
        g_GameClock = m_clock;
        g_EggManager = m_eggs;
        g_World = m_world;
        g_AgentGroupTable = m_groups;
        g_BoostCounter = m_boost;
        std::memcpy(g_playerInfo, m_player, sizeof m_player);
    }
    TScratchGame(const TScratchGame&) = delete;
    TScratchGame& operator=(const TScratchGame&) = delete;

private:
    CAgentManager* m_agents;
    CAlignmentManager* m_alignments;
    CTimeOfDay* m_time;
    CGameClock* m_clock;
    CEggManager* m_eggs;
    CWorld* m_world;
    CAgentGroupTable* m_groups;
    int32_t m_boost;
    int32_t m_player[4];
    CAgentManager m_scratchAgents;
    CAlignmentManager m_scratchAlignments;
    CTimeOfDay m_scratchTime;
    CGameClock m_scratchClock;
    CEggManager m_scratchEggs;
    CAgentGroupTable m_scratchGroups;
};

// Owns the FILE and closes it on every way out. The destructor drops the result of Close, so a
// writer has to call Close itself to learn whether its data arrived.
class TOpenFile {
public:
    TOpenFile(const std::string& path, const char* mode) : m_file(GameFopen(path.c_str(), mode)) {}
    ~TOpenFile() { Close(); }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    FILE* Get() const { return m_file; }
    // False when anything written did not reach the file.
    bool Close()
    {
        // A file that did not open, or is already closed, counts as a failure.
        if (!m_file)
            return false;
        // The error flag has to be read before fclose, after which the FILE may not be touched.
        // fclose can fail on its own when the last buffered bytes cannot be written.
        const bool ok = !std::ferror(m_file);
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok && closed;
    }

private:
    FILE* m_file;
};

void CheckBanner(TSaveStream& stream)
{
    char* found = nullptr;
    stream.ReadString(&found);
    const bool ok = found && std::strcmp(found, kBanner) == 0;
    // Freed before the test below, since FatalError does not come back to this function.
    if (found)
        MemFree(found);
    if (!ok)
        FatalError("Bad Version : the banner is not that of %s", kSaveVersion);
}

// Lays out the banner, the difficulty and then a tag and a body for each block. MakeHandlers must
// have run, or the tags would be written empty.
bool WriteDataFile(const std::string& path)
{
    TOpenFile file(path, "wb");
    if (!file.Get())
        return false;
    const FILE* previous = g_SaveStream.GetFile();
    // The shared stream itself is redirected because several handlers ignore the stream passed to
    // them.
    g_SaveStream.SetFile(file.Get());
    g_SaveStream.WriteString(kBanner);
    // Without an agent manager the middle value 1 is written, which lies in the range 0 to 2 that
    // ValidateDataFile accepts.
    WriteInt(g_SaveStream, g_AgentManager ? g_AgentManager->Difficulty() : 1);
    for (int block = 0; block < kSaveBlockCount; ++block) {
        if (block < int(std::size(kSaveSteps)))
            Step(kSaveSteps[block]);
        // The tag is written even for a block without a save function, because both reading passes
        // check every tag.
        g_SaveStream.WriteString(g_tags[block].c_str());
        if (g_handlers[block].save)
            g_handlers[block].save(g_SaveStream);
    }
    // Put back before the file is closed, so the shared stream does not keep a closed FILE.
    g_SaveStream.SetFile(const_cast<FILE*>(previous));
    return file.Close();
}

// Reads the whole stream into scratch objects; the text of the first
// damage, or empty when the stream is whole.
std::string ValidateDataFile(const std::string& path)
{
    TOpenFile file(path, "rb");
    if (!file.Get())
        return "the file cannot be opened";
    // The former file is remembered and set again at the end, so validating does not disturb
    // whoever was using the shared stream.
    FILE* previous = g_SaveStream.GetFile();
    g_SaveStream.SetFile(file.Get());
    std::string where = "banner";
    std::string damage;
    {
        // Lives only inside this block, so the running game is back in place before the function
        // returns its text.
        TScratchGame scratch;
        // The scratch agents' recomputes must not reach the game's skills.
        CSkillBonusHold skillsUntouched;
        // Runs the walk with FatalError turned into a false result and a text in damage. The
        // variable where is moved along during the walk and tells afterwards how far it got.
        const bool whole = RunRefusingFatal([&] {
            CheckBanner(g_SaveStream);
            where = "difficulty";
            const int32_t difficulty = ReadInt(g_SaveStream, "the difficulty");
            if (difficulty < 0 || difficulty > 2)
                FatalError("Damaged save file: difficulty %d", difficulty);
            // The last block's name starts with a byte outside plain ASCII; adding 1 to the
            // pointer keeps it out of the message, while the tag itself retains it.
            for (int block = 0; block < kSaveBlockCount; ++block) {
                where = kBlockNames[block] + (block == kBlockPlayerInfo ? 1 : 0);
                // Besides checking the version, the tag shows whether the previous block consumed
                // exactly its own bytes.
                g_SaveStream.CheckTag(g_tags[block].c_str());
                const TSaveBlockHandlers& h = g_handlers[block];
                if (h.check)
                    h.check(g_SaveStream);
                else if (h.load)
                    h.load(g_SaveStream);
            }
            where = "end";
            // One more byte is asked for after the last block. Getting it means that the file is
            // longer than its blocks account for.
            char extra;
            if (std::fread(&extra, 1, 1, file.Get()) == 1)
                FatalError("Damaged save file: bytes after the last block");
        }, damage);
        // A short time block gives "block Time: Damaged save file: the time of day cut short",
        // from which DamageDetails later removes the middle phrase.
        if (!whole)
            damage = "block " + where + ": " + damage;
    }
    g_SaveStream.SetFile(previous);
    return damage;
}

// Fills only the header: the hero's name at 4, the picture's width and height at 68 and 72, the
// version tag at 76 and the save version at 140. The picture behind the header is left as the
// caller drew it.
void FillQuickInfoHeader()
{
    uint8_t* info = CSaveManager::QuickInfo();
    PutLE32(info, 0);
    std::memset(info + 4, 0, kQuickInfoTextBytes);
    std::snprintf(reinterpret_cast<char*>(info + 4), kQuickInfoTextBytes, "%s", g_HeroName);
    PutLE32(info + 68, kSavePictureWidth);
    PutLE32(info + 72, kSavePictureHeight);
    // Clears both version fields at once, so a shorter text leaves no remains of a longer one in
    // the file.
    std::memset(info + 76, 0, 2 * kQuickInfoTextBytes);
    std::snprintf(reinterpret_cast<char*>(info + 76), kQuickInfoTextBytes, "%s", GetVersionTag().c_str());
    std::snprintf(reinterpret_cast<char*>(info + 140), kQuickInfoTextBytes, "%s", kSaveVersion);
}

bool WriteQuickInfoFile(const std::string& path)
{
    FillQuickInfoHeader();
    TOpenFile file(path, "wb");
    if (!file.Get())
        return false;
    std::fwrite(CSaveManager::QuickInfo(), size_t(kQuickInfoBytes), 1, file.Get());
    return file.Close();
}

// Common way out of a failed save: the half-written folder goes, the text is reported, and the
// result is false so callers can return it directly.
bool Fail(const std::string& temporary, const std::string& text)
{
    if (FolderExists(temporary))
        DeleteTree(temporary.c_str());
    Report(text);
    return false;
}

// A refused load as a player reads it: the save's name and what is wrong
// first, then the file and the details.
std::string LoadRefusal(const char* requested, const char* why, const std::string& details)
{
    std::string name = requested ? requested : "";
    // Only the last part of the path is shown: "savegames\slot1" becomes "slot1". A null request
    // gives an empty name.
    if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos)
        name.erase(0, slash + 1);
    return "The saved game \"" + name + "\" cannot be loaded: " + why + ".\n(" + details + ")";
}

// A check's damage without the words the refusal already says.
std::string DamageDetails(std::string damage)
{
    static const std::string kSaid = "Damaged save file: ";
    // The search resumes where the phrase was cut out, so repeated phrases are all removed.
    for (size_t at = damage.find(kSaid); at != std::string::npos; at = damage.find(kSaid, at))
        damage.erase(at, kSaid.size());
    return damage;
}

// The folder a save's files are read from: a save whose final rename was
// cut short is found in the folder's ".old" copy.
std::string SavedFolder(const char* folder)
{
    const std::string old = std::string(folder) + ".old";
    // The copy is used only when the slot has no data.000 and the copy has one. In all other cases
    // the requested folder is returned, so a refusal names what was asked for.
    if (!FileExists(Join(folder, "data.000")) && FileExists(Join(old.c_str(), "data.000")))
        return old;
    return folder;
}

} // namespace

// Gives null for a block out of range. The pointer belongs to g_tags, which is filled once and not
// changed afterwards.
const char* SaveBlockTag(int block)
{
    MakeHandlers();
    return block >= 0 && block < kSaveBlockCount ? g_tags[block].c_str() : nullptr;
}

const char* SaveBanner()
{
    return kBanner;
}

// Returns the former handlers so that a caller can put them back later. A block out of range
// changes nothing and gives an empty set.
TSaveBlockHandlers SetSaveBlockHandlers(int block, const TSaveBlockHandlers& handlers)
{
    MakeHandlers();
    if (block < 0 || block >= kSaveBlockCount)
        return {};
    const TSaveBlockHandlers old = g_handlers[block];
    g_handlers[block] = handlers;
    return old;
}

const TSaveBlockHandlers& SaveBlockHandlers(int block)
{
    MakeHandlers();
    // A block out of range yields the handlers of block 0, as a reference has to refer to
    // something; the caller cannot tell this from a valid answer.
    return g_handlers[block < 0 || block >= kSaveBlockCount ? 0 : block];
}

void SaveRefusalBox(const char* text)
{
    InformationBox("%s", text);
}

bool IsValidSaveSlotName(const char* name)
{
    // The name must leave room for its closing zero within kQuickInfoTextBytes.
    if (!name || !*name || std::strlen(name) >= size_t(kQuickInfoTextBytes))
        return false;
    // Together with the separators refused below, this keeps a slot inside the savegames folder.
    // It also refuses harmless names such as "a..b".
    if (std::strstr(name, ".."))
        return false;
    for (const char* c = name; *c; ++c) {
        // Without the unsigned type, letters above 0x7F could be negative, fall below 0x20 and be
        // refused as control characters.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':')
            return false;
    }
    return true;
}

// For "slot1" the folder becomes "savegames\slot1". When the name is refused, the caller's string
// is left unchanged.
bool SaveSlotFolder(const char* slot, std::string& folder)
{
    if (!IsValidSaveSlotName(slot))
        return false;
    folder = std::string("savegames\\") + slot;
    return true;
}

// Made zeroed on first use and kept until Shutdown. The picture size is set at once, so the buffer
// describes its picture even before a save fills in the header. The buffer stays owned here.
uint8_t* CSaveManager::QuickInfo()
{
    if (!g_quickInfo) {
        g_quickInfo = std::make_unique<uint8_t[]>(size_t(kQuickInfoBytes));
        std::memset(g_quickInfo.get(), 0, size_t(kQuickInfoBytes));
        PutLE32(g_quickInfo.get() + 68, kSavePictureWidth);
        PutLE32(g_quickInfo.get() + 72, kSavePictureHeight);
    }
    return g_quickInfo.get();
}

// Points into the QuickInfo buffer just behind the header, so it becomes invalid with Shutdown.
uint16_t* CSaveManager::Picture()
{
    return reinterpret_cast<uint16_t*>(QuickInfo() + kQuickInfoHeaderBytes);
}

const std::string& CSaveManager::LastError()
{
    return g_lastError;
}

void CSaveManager::Shutdown()
{
    g_quickInfo.reset();
}

bool CSaveManager::WriteQuickInfo(const char* folder)
{
    return WriteQuickInfoFile(Join(folder, "quickinfo.000"));
}

// All files are first written to a ".tmp" folder beside the slot. Until the renames at the end a
// failure costs only that folder, and the save already in the slot stays as it was.
bool CSaveManager::Save(const char* folder, const char* workFolder, const char* picture)
{
    (void)workFolder;
    MakeHandlers();
    g_lastError.clear();
    const std::string temporary = std::string(folder) + ".tmp";
    const std::string old = std::string(folder) + ".old";
    // A ".tmp" folder can remain from a save that was interrupted; its files must not mix with the
    // new ones.
    if (FolderExists(temporary) && !DeleteTree(temporary.c_str()))
        return Fail(temporary, "Can't save " + std::string(folder) + ": " + temporary + " cannot be removed");
    if (!CreateDirectoryA(temporary.c_str(), nullptr))
        return Fail(temporary, "Can't save " + std::string(folder) + ": " + temporary + " cannot be made");

    const char* shot = picture ? picture : kDefaultSavePicture;
    TSaveManagerProgress progress(kSaveProgressSteps, shot);
    // A picture that does not exist is simply left out, but one that exists and cannot be copied
    // ends the save.
    if (FileExists(shot) && !CopyFileA(shot, Join(temporary.c_str(), "shot.xxx").c_str(), FALSE))
        return Fail(temporary, "Can't save: error copying " + std::string(shot));
    if (!WriteSaveFolderFiles(temporary.c_str()))
        return Fail(temporary, "Can't save " + std::string(folder) + ": the world and inventory files");
    if (!WriteDataFile(Join(temporary.c_str(), "data.000")))
        return Fail(temporary, "Can't save " + std::string(folder) + ": data.000 cannot be written");
    if (!WriteOwnSaveFiles(temporary.c_str()))
        return Fail(temporary, "Can't save " + std::string(folder) + ": the subsystems' own files");
    // The game the save belongs to; without it the save loads into any game,
    // as the saves written before it did.
    if (!WriteSavedGameName(temporary.c_str(), GameExtension()))
        Warning("%s not written: the save does not name its game", Join(folder, kSavedGameNameFile).c_str());
    if (!WriteQuickInfoFile(Join(temporary.c_str(), "quickinfo.000")))
        return Fail(temporary, "Can't save " + std::string(folder) + ": quickinfo.000 cannot be written");

    // Every file is whole: the new folder takes the slot's place.
    if (FolderExists(old))
        DeleteTree(old.c_str());
    // For a slot S the steps are S to S.old, S.tmp to S, then S.old deleted. If the program stops
    // between the two renames, SavedFolder finds the save in S.old. A slot saved for the first
    // time has nothing to move aside.
    const bool hadSave = FolderExists(folder);
    if (hadSave && !RenamePath(folder, old))
        return Fail(temporary, "Can't save " + std::string(folder) + ": the old save cannot be moved");
    // When the new folder cannot be moved in, the former save is renamed back before the failure
    // is reported.
    if (!RenamePath(temporary, folder)) {
        if (hadSave)
            RenamePath(old, folder);
        return Fail(temporary, "Can't save " + std::string(folder) + ": the new save cannot be moved in");
    }
    if (hadSave)
        DeleteTree(old.c_str());
    Step("Finished");
    progress.Close();
    if (g_VorskedTextureCache)
        g_VorskedTextureCache->ReleaseAll();
    ResumeClockPausedBySave();
    return true;
}

// With g_quiet set, Save opens no loading screen and sends failures to Warning instead of the
// report hook. Both settings are undone after Save whatever its result, so later saves show their
// progress again.
bool CSaveManager::SaveQuietly(const char* folder)
{
    g_quiet = true;
    HoldLoadingSteps(true);
    const bool saved = Save(folder, "dynamic", nullptr);
    HoldLoadingSteps(false);
    g_quiet = false;
    return saved;
}

// Goes through every condition for a load without changing the running game, and stops at the
// first refusal. The order runs from a missing file, through the game's name, to the contents of
// data.000 and the files beside it.
bool CSaveManager::CanLoad(const char* requested)
{
    MakeHandlers();
    g_lastError.clear();
    const std::string folder = SavedFolder(requested);
    const std::string data = Join(folder.c_str(), "data.000");
    if (!FileExists(data)) {
        Report(LoadRefusal(requested, "its file is missing", data));
        return false;
    }
    // A save of another game is refused by name; a damaged name costs only
    // the name.
    std::string savedGame;
    // Only a name that was read and differs refuses the save. A damaged one gives a warning, and a
    // save that holds no name goes on to the other checks.
    const TSavedGameNameState kept = ReadSavedGameName(folder.c_str(), savedGame);
    if (kept == TSavedGameNameState::Damaged)
        Warning("%s is damaged: the save's game is not known", Join(folder.c_str(), kSavedGameNameFile).c_str());
    if (kept == TSavedGameNameState::Read && !IsSameGameName(savedGame, GameExtension())) {
        Report("Can't load " + folder + ": it is a save of the game \"" + savedGame + "\", not of the game \"" +
               GameExtension() + "\"");
        return false;
    }
    const std::string damage = ValidateDataFile(data);
    if (!damage.empty()) {
        Report(LoadRefusal(requested, "it is damaged", data + ", " + DamageDetails(damage)));
        return false;
    }
    if (!CheckSaveFolderFiles(folder.c_str())) {
        Report(LoadRefusal(requested, "files of the save are missing or damaged", folder));
        return false;
    }
    if (const std::string refusal = CheckOwnSaveFiles(folder.c_str()); !refusal.empty()) {
        Report(LoadRefusal(requested, "a file of the save is missing or damaged", refusal));
        return false;
    }
    return true;
}

// Nothing of the running game is replaced unless the check passes.
bool CSaveManager::Load(const char* requested, const char* workFolder)
{
    return CanLoad(requested) && LoadChecked(requested, workFolder);
}

// Expects CanLoad to have accepted the same folder. From here on the running game is overwritten
// piece by piece, so a failure is a FatalError and not a refusal; the only value returned is true.
bool CSaveManager::LoadChecked(const char* requested, const char* workFolder)
{
    (void)workFolder;
    const std::string folder = SavedFolder(requested);
    const std::string data = Join(folder.c_str(), "data.000");
    loading = 1;
    ResetPlatesForLoad();
    TSaveManagerProgress progress(kLoadProgressSteps, Join(folder.c_str(), "shot.xxx").c_str());
    if (!ReadSaveFolderFiles(folder.c_str()))
        FatalError("Can't load %s", folder.c_str());
    TOpenFile file(data, "rb");
    FILE* previous = g_SaveStream.GetFile();
    g_SaveStream.SetFile(file.Get());
    CheckBanner(g_SaveStream);
    const int32_t difficulty = ReadInt(g_SaveStream, "the difficulty");
    // The difficulty stands before the first block and is set before any agent is read.
    if (g_AgentManager)
        g_AgentManager->SetDifficulty(difficulty);
    // The agents come before the skills they were saved with: their
    // equipment recomputes keep off the skill set until it is loaded, then
    // run again against it.
    std::optional<CSkillBonusHold> skillsPending;
    // The hold starts at the Agents block and lasts through Skills, so the eggs, monster generator
    // and party blocks in between are also read under it.
    for (int block = 0; block < kSaveBlockCount; ++block) {
        // The interface is reset after the party block and before the skills are read.
        if (block == kBlockSkills)
            ResetInterfaceForLoad();
        if (block < int(std::size(kLoadSteps)))
            Step(kLoadSteps[block]);
        g_SaveStream.CheckTag(g_tags[block].c_str());
        if (block == kBlockAgents)
            skillsPending.emplace();
        if (g_handlers[block].load)
            g_handlers[block].load(g_SaveStream);
        // The hold has to end before the recompute, which would otherwise still keep off the skill
        // set that has just been loaded.
        if (block == kBlockSkills) {
            skillsPending.reset();
            RecomputeAgentsPartyEquipment();
        }
        // The other files are read between blocks 18 and 19.
        if (block == kBlockNoMagicZones && !RunLoadMiddleSteps(folder.c_str()))
            FatalError("Can't load %s", folder.c_str());
        // "Assembling misc." is the last step shown.
        if (block == kBlockNoMagicZones)
            progress.Close();
    }
    g_SaveStream.SetFile(previous);
    file.Close();
    // The result is not used: if quickinfo.000 cannot be read whole, g_HeroName keeps its present
    // text and the load goes on.
    ReadQuickInfoName(folder.c_str());
    StartLoadedGame();
    // A screen opened by this function was closed after the no-magic zones, so this step appears
    // only on a screen the caller has open.
    Step("Finished loading");
    FinishLoadedGame();
    loading = 0;
    return true;
}

// Gives 1 when the name was taken over and 0 when the file is missing or shorter than
// kQuickInfoBytes, in which case g_HeroName is untouched.
int ReadQuickInfoName(const char* folder)
{
    TOpenFile file(Join(folder, "quickinfo.000"), "rb");
    if (!file.Get())
        return 0;
    // A buffer of its own, so reading a name does not overwrite the picture and header held by
    // QuickInfo.
    std::vector<uint8_t> info(static_cast<size_t>(kQuickInfoBytes));
    if (std::fread(info.data(), info.size(), 1, file.Get()) != 1)
        return 0;
    // The field and the name buffer are the same size; the name ends in it.
    std::memcpy(g_HeroName, info.data() + 4, sizeof g_HeroName);
    // Closes the name even when the file's field is filled to its last byte.
    g_HeroName[sizeof g_HeroName - 1] = 0;
    return 1;
}
