// Eggs: the spawn points monsters wait in while nobody is near. Each egg
// holds what is needed to make an agent of a class with its group and
// behaviour; the eggs near the view hatch every pulse, the story hatches
// and switches them by group and region, and the monster generator adds
// generated ones. The same 92-byte record is the eggs file's and the save
// block's.
#pragma once

#include <cstdint>
#include <cstdio>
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
