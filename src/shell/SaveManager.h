// The save manager: the whole running game written into one save-game
// folder and read back. "data.000" holds the tagged blocks of the
// subsystems in a fixed order; "quickinfo.000" is the preview the slot
// screen shows. A save is written into a folder beside the slot and put in
// its place only when every file is whole; a load checks every block of
// "data.000" against scratch objects before anything of the running game
// changes, so a damaged save is refused and the game goes on.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <string>

class TSaveStream;

constexpr char kSaveVersion[] = "V0.935 25-02-2002";
constexpr int kSaveBlockCount = 25;
constexpr int32_t kSavePictureWidth = 158;
constexpr int32_t kSavePictureHeight = 118;
constexpr int32_t kQuickInfoHeaderBytes = 204;
constexpr int32_t kQuickInfoBytes = kQuickInfoHeaderBytes + 2 * kSavePictureWidth * kSavePictureHeight;
static_assert(kQuickInfoBytes == 37492);
constexpr int32_t kQuickInfoTextBytes = 64;
constexpr char kDefaultSavePicture[] = "static\\back.tga";

// Block numbers (0-based) of the "data.000" stream, in their fixed order.
enum ESaveBlock : int {
    kBlockGlobalVars,
    kBlockAlignments,
    kBlockAgentVariables,
    kBlockAgentClasses,
    kBlockAgents,
    kBlockEggs,
    kBlockMonsterGen,
    kBlockParty,
    kBlockSkills,
    kBlockTime,
    kBlockGameclock,
    kBlockTraps,
    kBlockTimers,
    kBlockCounters,
    kBlockExplosions,
    kBlockDoorChestList,
    kBlockDialogLog,
    kBlockNoMagicZones,
    kBlockMagic,
    kBlockProjectiles,
    kBlockPainpoints,
    kBlockAnieffects,
    kBlockZandreobjects,
    kBlockZandrenames,
    kBlockPlayerInfo,
};

// The tag written before a block: its name and the save version.
const char* SaveBlockTag(int block);
// The 97-character banner at the start of "data.000".
const char* SaveBanner();

// What one block writes and reads. `check` reads the block into scratch
// objects only (the validation pass); unset, `load` is used with the
// subsystem's own global swapped for a scratch one where it has one, and
// a block without either is empty. Subsystems built later set their own.
struct TSaveBlockHandlers {
    void (*save)(TSaveStream& stream) = nullptr;
    void (*load)(TSaveStream& stream) = nullptr;
    void (*check)(TSaveStream& stream) = nullptr;
};
TSaveBlockHandlers SetSaveBlockHandlers(int block, const TSaveBlockHandlers& handlers);
const TSaveBlockHandlers& SaveBlockHandlers(int block);

// The box with a refusal of the save manager, shown in any configuration.
void SaveRefusalBox(const char* text);

// The save writes the files of the world, the inventories and items beside
// "data.000" and then the files the subsystems keep themselves
// (SaveFolderFiles.h, SaveLoadSteps.h); the load checks them all before
// anything changes and runs the subsystems' steps among the blocks. A
// refusal is shown through `report`.
struct TSaveFolderHooks {
    static constexpr char kHookTable[] = "save folder";
    // Shows why a save or a load was refused.
    THook<void(const char* text)> report{kHookTable, "report", SaveRefusalBox};
};
extern TSaveFolderHooks g_SaveFolderHooks;

// A slot name: 1 to 63 characters, no path separator, no "..", no control
// character, no ':'.
bool IsValidSaveSlotName(const char* name);
// "savegames\<slot>", or false for a name that is not valid.
bool SaveSlotFolder(const char* slot, std::string& folder);

class CSaveManager {
public:
    // Writes the game into `folder` (made when missing). False, with the
    // previous save kept, when any file could not be written whole.
    static bool Save(const char* folder, const char* workFolder, const char* picture);
    // The same behind the scenes: no progress shown and a failure only
    // warned about (a start set written at start-up).
    static bool SaveQuietly(const char* folder);
    // Replaces the running game by the saved one; false, with the running
    // game untouched, when the save is damaged or missing.
    static bool Load(const char* folder, const char* workFolder);
    // Whether Load would take the save; a refusal is reported as Load
    // reports it.
    static bool CanLoad(const char* folder);
    // Load of a save CanLoad has taken, without checking it again.
    static bool LoadChecked(const char* folder, const char* workFolder);
    static bool WriteQuickInfo(const char* folder);

    // The 37,492-byte quick-info record (made on first use).
    static uint8_t* QuickInfo();
    static uint16_t* Picture();
    // Why the last Save or Load failed.
    static const std::string& LastError();
    // 1 while a load runs.
    static int32_t loading;
    // Frees the record (program end and tests).
    static void Shutdown();
};

// The hero name (g_HeroName, AgentIconTable.h) goes with a save.
// Copies the name of the folder's "quickinfo.000" into g_HeroName; 0 when
// the file is missing or short.
int ReadQuickInfoName(const char* folder);
