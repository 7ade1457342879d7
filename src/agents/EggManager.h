// Eggs: the spawn points monsters wait in while nobody is near. Each egg
// holds what is needed to make an agent of a class with its group and
// behaviour; the eggs near the view hatch every pulse, the story hatches
// and switches them by group and region, and the monster generator adds
// generated ones. The same 92-byte record is the eggs file's and the save
// block's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TSaveStream;

constexpr int32_t kEggRecordBytes = 92;
constexpr int32_t kEggReservedBytes = 52;
constexpr int32_t kEggWorldWidth = 32768;
constexpr int32_t kEggWorldHeight = 65536;
constexpr int32_t kBuryRadius = 1024;
constexpr char kEggsFile[] = "dat\\eggs.000";

enum : uint32_t {
    kEggActive = 1,
    kEggDisabled = 2,
    kEggGenerated = 4,
    kEggMarksAgent = 8,
};

struct TEgg {
    int32_t x = 0;
    int32_t y = 0;
    int32_t classIndex = 0;
    uint32_t flags = 0;
    int32_t group = -1;
    int32_t behaviour = -1;
    int32_t behaviourParam = -1;
    int32_t behaviourAlt = -1;
    int32_t position = 0;
    int32_t map = -1;
    uint8_t reserved[kEggReservedBytes] = {};
};

// Balancing statistics of the monster regions (editors only).
constexpr char kStatsFolder[] = "stats";
constexpr char kStatsRegionList[] = "stats\\regionlist.txt";
constexpr char kStatsTotals[] = "stats\\totals.txt";

// The party level that a running experience stands for: the real root of
// A^3 - A = 0.003 x, truncated.
int32_t EquivalentPartyLevel(int64_t experience);
// An egg's experience against a party of that level: e plus
// (level - party)^2 e / 288, taken off when the party is above the level;
// never below 0.
int64_t BalancedExperience(int32_t classLevel, int32_t partyLevel, int64_t experience);
// A monster's experience at its class level with the class's gain percentage.
int64_t EggExperience(int32_t classLevel, int32_t gain);

struct TEggClassTally {
    int32_t classIndex = 0;
    int32_t frequency = 0;
    int64_t experience = 0;
};
struct TEggTreasureLine {
    std::string name;
    int64_t value = 0;
};
// What the eggs of one monster region are worth.
struct TRegionStatistics {
    int32_t generatedCount = 0;
    int32_t manualCount = 0;
    int64_t generatedExperience = 0;
    int64_t manualExperience = 0;
    int64_t gold = 0;
    // Classes in the order their first egg was met.
    std::vector<TEggClassTally> classes;
    std::vector<TEggTreasureLine> treasure;
};

void WriteEggRecord(uint8_t* out, const TEgg& egg);
void ReadEggRecord(const uint8_t* in, TEgg& egg);

class CEggManager {
public:
    // Buckets one screen wide and high, one plane per map.
    explicit CEggManager(int32_t bucketWidth = 1024, int32_t bucketHeight = 768, int32_t mapCount = 1);

    bool Load(const char* fileName, bool dropGenerated, bool markActive);
    // 1 when the table was read; a damaged file leaves the table as it was.
    int Read(FILE* file, bool dropGenerated, bool markActive);
    bool Write(FILE* file) const;
    bool Save(const char* fileName) const;
    // The save block (count and records); a damaged block stops the program
    // before the table changes.
    void SaveBlock(TSaveStream& stream) const;
    void LoadBlock(TSaveStream& stream);

    int32_t AddEgg(int32_t x, int32_t y, int32_t classIndex, int32_t group, int32_t behaviour, int32_t param,
                   int32_t alt, bool generated);
    void DeleteEgg(int32_t position, bool rebuild);
    void RebuildIndex();
    void DeleteGeneratedEggs();
    void DeleteGeneratedEggsInRegion(int32_t monsterRegion);

    void BuryEggs(int32_t cx, int32_t cy, int32_t radius);
    void SpawnEggGroup(int32_t group, int32_t alignment);
    void EnableEggs(int32_t group, bool disable);
    void EnableEggsInRegion(bool disable, int32_t storyRegion);
    void SpawnEggsInRegion(int32_t storyRegion);
    int32_t DeactivateEggsInRegion(int32_t storyRegion);
    void ReArmEgg(int32_t position, int32_t x, int32_t y, int32_t map);

    // The eggs inside the monster region; with a running experience each
    // egg's experience is balanced against the party level it stands for
    // and added to it.
    TRegionStatistics ComputeRegionStatistics(int32_t monsterRegion, int64_t* runningExperience) const;
    // "stats\<region>.txt"; false when it could not be written.
    bool WriteRegionStatistics(int32_t monsterRegion) const;
    // Every region of the region list (or every monster region) and the
    // totals file.
    bool WriteAllStatistics() const;

    int32_t CountEggsWithId(int32_t group) const;
    int32_t GetHighestEggId() const;
    void SetEggValue(int32_t group, int32_t behaviour);
    int32_t GetEggValue(int32_t group) const;

    int32_t Count() const { return int32_t(m_eggs.size()); }
    const TEgg& Egg(int32_t position) const { return m_eggs[size_t(position)]; }
    TEgg& Egg(int32_t position) { return m_eggs[size_t(position)]; }
    // The eggs the last BuryEggs collected, in order.
    const std::vector<int32_t>& Collected() const { return m_collected; }
    // Eggs in buckets (tests).
    int32_t IndexedCount() const;

private:
    int32_t Bucket(int32_t x, int32_t y, int32_t map) const;
    void AddToIndex(int32_t position);
    void RemoveFromIndex(int32_t position);
    // Hatches one egg; `moveToFreeCell` false spawns at the egg's point when
    // no free cell is found. The agent index, or -1.
    int32_t Hatch(int32_t position, bool spawnWithoutCell);
    bool AdmittedBySetting(const TEgg& egg, bool nearView) const;

    std::vector<TEgg> m_eggs;
    std::vector<std::vector<int32_t>> m_buckets;
    std::vector<int32_t> m_collected;
    int32_t m_bucketWidth;
    int32_t m_bucketHeight;
    int32_t m_columns;
    int32_t m_rows;
    int32_t m_mapCount;
};

extern CEggManager* g_EggManager;
