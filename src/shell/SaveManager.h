// The save manager: the whole running game written into one save-game
// folder and read back. "data.000" holds the tagged blocks of the
// subsystems in a fixed order; "quickinfo.000" is the preview the slot
// screen shows. A save is written into a folder beside the slot and put in
// its place only when every file is whole; a load checks every block of
// "data.000" against scratch objects before anything of the running game
// changes, so a damaged save is refused and the game goes on.
#pragma once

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

// The files other subsystems keep in the folder (shot, world and map files,
// inventories, items, dialogs, story, teleporters, notes, quest log). Each
// returns false when it failed; unset: nothing.
struct TSaveFolderSeams {
    bool (*writeFiles)(const char* folder) = nullptr;
    // Checks that the folder has what readFiles needs; false refuses the load.
    bool (*checkFiles)(const char* folder) = nullptr;
    bool (*readFiles)(const char* folder) = nullptr;
    // Fills the picture area of the quick-info record (save-game picture).
    void (*capturePicture)(uint16_t* pixels, int32_t width, int32_t height) = nullptr;
    // Shows why a save or a load was refused; unset: a warning box.
    void (*report)(const char* text) = nullptr;
    // Subsystem files and later load steps: the files the subsystems write
    // themselves after "data.000"; their check (empty when whole, else the
    // refusal naming the file); the load's steps between blocks 18 and 19,
    // its "Interface reset" before the skills block, the start of play and
    // the steps after "Finished loading".
    bool (*writeOwnFiles)(const char* folder) = nullptr;
    std::string (*checkOwnFiles)(const char* folder) = nullptr;
    bool (*loadMiddle)(const char* folder) = nullptr;
    void (*interfaceReset)() = nullptr;
    void (*startPlaying)() = nullptr;
    void (*finishLoad)() = nullptr;
    // Load plates: the load's first step closes the plates and rebuilds the
    // plate manager with the quick-slot plate.
    void (*resetPlates)() = nullptr;
};
TSaveFolderSeams SetSaveFolderSeams(const TSaveFolderSeams& seams);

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
    // Replaces the running game by the saved one; false, with the running
    // game untouched, when the save is damaged or missing.
    static bool Load(const char* folder, const char* workFolder);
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
