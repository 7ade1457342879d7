// The treasure manager: reads the treasure tables from their text files,
// keeps them, writes and reads them as one binary cache, and rolls them
// into inventories, into the world around a point, or into a list.
#pragma once

#include "objects/TreasureTable.h"
#include "world/ObjectSemantics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr char kTreasureListFile[] = "dat\\treasure\\list.dat";
constexpr char kTreasureCacheFile[] = "dat\\treasure.cmp";
constexpr char kTreasureCacheTag[] = "Keltaron Treasure tables V1.0";
constexpr int32_t kTreasureLineSize = 1024;
// Files read from files nest at most this deep (the list counts).
constexpr int32_t kMaxTreasureFileDepth = 16;
// The cell flags a dropped item's cell must be free of.
constexpr int32_t kTreasureCellMask = 19;
constexpr int32_t kTreasureDropSoundVariant = 5;

// A record of GenerateFromList.
struct TTreasureItem {
    int32_t objectType = 0;
    ObjectSemantics semantics{};
};

class CTreasureManager {
public:
    CTreasureManager() = default;
    CTreasureManager(const CTreasureManager&) = delete;
    CTreasureManager& operator=(const CTreasureManager&) = delete;

    // Reads the list with the rescale factor 1000; false when it cannot be opened.
    bool LoadList(const char* path);
    // Applies one statement of a list or table file.
    bool ParseFile(const char* line);
    // Reads a file into the current table; false when it cannot be opened.
    bool ParseTextFile(const char* path);
    // A new table of that name, made current, and its file read into it.
    int32_t AddTableFromFile(const char* name, const char* path);
    bool SaveCache(const char* path) const;
    // False when the file cannot be opened or is damaged (the tables are then
    // empty); a wrong tag ends the program.
    bool LoadCache(const char* path);
    void Clear();

    // Index of the table of that name in any letter case, -1 none.
    int32_t FindTable(const char* name) const;
    int32_t GetTableCount() const { return int32_t(m_tables.size()); }
    const CTreasureTable* GetTable(int32_t index) const;

    // Rolls the table into inventory (list, index).
    void Generate(int32_t table, int32_t level, int32_t list, int32_t index, bool magical, int32_t owner,
                  bool limited);
    // Generate at the threat level of the point.
    void GenerateAt(int32_t table, int32_t x, int32_t y, int32_t list, int32_t index, bool magical,
                    int32_t owner);
    // Rolls the table and drops the items into the world around x, y.
    void GenerateForAgent(int32_t table, int32_t level, int32_t x, int32_t y, bool magical, int32_t owner);
    // Rolls the table into records; the count of records made.
    int32_t GenerateFromList(int32_t table, int32_t level, bool magical, std::vector<TTreasureItem>& items);

    // The table-level rolls by table index.
    bool Roll(int32_t table, int32_t level, TTreasureRoll* result) const;
    bool RollNamed(int32_t table, int32_t level, TTreasureRoll* result) const;
    int32_t NextFixed(int32_t table, int32_t group, int32_t& position, TTreasureRoll* result) const;

private:
    struct Reader {
        int32_t table = -1;
        CTreasureGroup* group = nullptr;
        CTreasureEntry* entry = nullptr;
        int32_t rescale = 1000;
        std::string fileName;
        bool included = false;
    };
    // What a kind of generation puts into an item record.
    struct ItemRules {
        bool markGenerated;
        bool scaleByDefaultCount;
        bool owner;
        bool functionParameter;
    };
    // The random rolls of a generation with its magical passes and retries;
    // `make` takes each roll with whether it is fixed and magical.
    template <typename Make>
    void RollPasses(const CTreasureTable& table, int32_t level, bool magical, bool limited, Make make);
    template <typename Make>
    void FixedPass(const CTreasureTable& table, bool magical, Make make);
    bool ReadFile(const char* path);
    void Include(const char* path, int32_t rescale);
    void AddChoice(const char* line, int32_t objectType, const char* name);
    CTreasureTable* CurrentTable() const;
    // The item record of a roll: defaults, owner, item class and statistic.
    bool BuildItem(const TTreasureRoll& roll, int32_t level, bool magical, int32_t owner, int32_t tableIndex,
                   bool fixed, const ItemRules& rules, TTreasureItem* item) const;

    std::vector<std::unique_ptr<CTreasureTable>> m_tables;
    Reader m_reader;
    int32_t m_fileDepth = 0;
};

extern CTreasureManager g_TreasureManager;

// The loader's step: the list into g_TreasureManager, with "Warning - no
// treasures loaded" when it cannot be read.
bool LoadTreasureTables();

// Sets semantic 0 of an item of function 10 or 31 from a draw.
void SetTreasureParameter(ObjectSemantics& semantics);
