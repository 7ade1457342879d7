// The monster generator: fills the monster regions with generated eggs,
// from the groups and regions of "dat\monstergen.dat". Generation is
// deterministic: its own random generator starts from seed 1 before each
// region, so it never disturbs the game's other random numbers, and every
// loop of it has a budget.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEggManager;
class TSaveStream;

constexpr char kMonsterGenFile[] = "dat\\monstergen.dat";

// The generator's own random numbers: the classic 15-bit linear
// congruential sequence.
class TGeneratorRandom {
public:
    void Seed(uint32_t seed) { m_state = seed; }
    int32_t Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int32_t((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};

struct TMonsterChoice {
    int32_t id = 0;
    float probability = 0;
};

class CMonsterGroup {
public:
    // Places n eggs of the group from (x, y) on; the eggs placed.
    int32_t Generate(CEggManager& eggs, TGeneratorRandom& random, int32_t x, int32_t y, int32_t n) const;

    // 0 in a definition; a region's copy holds its probability there.
    float weight = 0;
    std::string name;
    std::vector<TMonsterChoice> classes;
    std::vector<TMonsterChoice> behaviours;
};

class CMonsterRegion {
public:
    int32_t region = -1;
    int32_t clusterFactor = 0;
    int32_t monsterAmount = 0;
    int32_t minDistance = 16;
    double powerBase = 2.0;
    std::vector<CMonsterGroup> groups;
    int32_t generated = 0;
    std::string name;
};

// What generation reads of the world: the monster region set, the
// generation locations, the cell grid, the agents' classes and the maps.
namespace MonsterGenWorld {
// Bounding box and map of a monster region; false when there is none.
bool RegionBox(int32_t region, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY, int32_t* map);
bool InRegion(int32_t region, int32_t x, int32_t y, int32_t map);
// Whether the world cell under the point carries any of the flags.
bool CellHasFlags(int32_t x, int32_t y, uint32_t mask);
// The used generation locations (x, y, map triples).
std::vector<int32_t> Locations();
// Moves the point to the nearest cell without the flags; false for none.
bool FindFreeCell(int32_t* x, int32_t* y, uint32_t mask);
int32_t FindRegion(const char* name);
int32_t FindClass(const char* name);
void SwitchMap(int32_t map);
} // namespace MonsterGenWorld

// The names of group kinds 0-4, as the generator's file and the world
// editor give them; the talking and patrol kinds have none.
inline constexpr const char* kGroupKindNames[] = {"Stupid", "Surround", "Lockup", "Ambush", "War"};
inline constexpr int32_t kNamedGroupKinds = int32_t(sizeof kGroupKindNames / sizeof kGroupKindNames[0]);

// The group kind of a name (case ignored), -1 for other names.
int32_t FindGroupBehaviour(const char* name);

class CMonsterGenerator {
public:
    // Keeps the file's line ends and decimal mark for the writer, and what
    // it read, so that an unchanged generator is told apart.
    void ReadFile(const char* fileName);
    void ParseLine(const char* line);
    // The file as Write writes it: the lines of the format in the read
    // file's line ends, the power base with its decimal mark.
    std::string Text() const;
    // Whether the groups or regions differ from what was read or last written.
    bool Changed() const;
    // Through a temporary file; false ("Couldn't write to %s" as a warning,
    // the old file kept) when it cannot be written.
    bool Write(const char* fileName);
    void Clear();

    // Every region of maps 0 to 4 generated anew.
    void GenerateAll(CEggManager& eggs);
    void GenerateForRegion(CEggManager& eggs, int32_t monsterRegion, bool force);
    // Generates one region record; false when it places nothing by its
    // settings (it is then not marked).
    bool GenerateRegion(CEggManager& eggs, CMonsterRegion& region);

    // The save block; a damaged block stops the program before anything
    // changes.
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);

    std::vector<CMonsterGroup> groups;
    std::vector<CMonsterRegion> regions;

private:
    int32_t FindGroup(const char* name) const;

    // Positions in the lists of the records the file's lines change, -1.
    int32_t m_currentGroup = -1;
    int32_t m_currentRegion = -1;
    std::string m_readText;
    bool m_crlf = false;
    bool m_decimalComma = false;
    TGeneratorRandom m_random;
};

extern CMonsterGenerator g_MonsterGenerator;
