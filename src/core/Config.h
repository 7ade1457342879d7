// The start-up settings: one record read from the main configuration file and
// then from "config.kel" over it, one key per line.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

constexpr int kConfigKeyCount = 66;
// The key "game $".
constexpr int kConfigKeyGame = 3;

class CConfig {
public:
    CConfig();
    ~CConfig();
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

    // 0 when the file cannot be opened, 1 otherwise.
    int Read(const char* fileName);
    int ParseLine(const char* line);
    void MarkKey(int key);
    bool IsKeyMarked(int key) const;
    // Writes "config.kel" (or the file named); 0 when it cannot be created.
    int Write(const char* fileName = "config.kel") const;
    // The file a key was last read from; null when no file set it.
    const char* KeySource(int key) const;

    // Texts are owned by the record (malloc'd, freed with MemFree).
    char* installPath = nullptr;
    char* programName = nullptr;
    char* programPath = nullptr;
    char* gameName = nullptr;
    uint8_t mapMode = 0;
    char* mapGenMap = nullptr;
    char* mapGenKey = nullptr;
    int32_t macroMode = 0; // 0 none, 1 record, 2 play
    char* macroFile = nullptr;
    int32_t rgb565 = 1;
    int32_t debug = 0;
    int32_t lineOfSight = 1;
    int32_t sound = 3;
    int32_t convertEol = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t gameRate = 24;
    int32_t pathfindingPower = 0;
    int32_t multiplayer = 0;
    int32_t connection = 0;
    char* session = nullptr;
    int32_t maxPlayers = 1;
    int32_t server = 1;
    int32_t guaranteedMessaging = 0;
    int32_t updateSpeed = 100;
    int32_t strongDebug = 0;
    int32_t memoryLimit = -1;
    int32_t directMove = 0;
    int32_t directInput = 1;
    int32_t smooth = 1;
    int32_t explain = 1;
    int32_t role = 0;
    char* user = nullptr;
    int32_t renderDebug = 0;
    int32_t zTunnel = 1;
    int32_t monsterGenerationLevel = 5;
    float contrast = 1.0f;
    int32_t exhibition = 1;
    int32_t noDecompress = 0;
    int32_t noFog = 0;
    int32_t warnings = 1;
    int32_t eggEditing = 0;
    int32_t mapMerge = 0;
    int32_t eggMerge = 0;
    int32_t imagesCompressed = 0;
    int32_t compileStart = 0;
    int32_t flatFiles = 0;
    int32_t memoryLogStartup = 0;
    int32_t memoryLogGame = 0;
    int32_t startupLogo = 1;
    int32_t resolutionSwitch = 1;
    int32_t generateAllEggs = 0;
    int32_t fogSpeed = 0;
    int32_t mergeInventories = 0;
    int32_t commitToDisk = 0;
    int32_t startThrough = -1;
    bool voiceComments = true;
    char* quickStart = nullptr;
    char* quickSave = nullptr;
    bool use8BitFont = false;
    char* dictionary = nullptr;
    int32_t language = 0; // 0 default folder, 1 english, 2 german, 3 french
    std::set<int32_t> keysSeen;

private:
    std::map<int, std::string> m_keySources;
    const char* m_reading = nullptr;
};

extern CConfig* g_Config;

// Whether the running configuration asks for strong debug output.
bool StrongDebugOn();

// The pattern of key `key` (0 to 65), as matched against a line.
const char* ConfigKeyPattern(int key);
