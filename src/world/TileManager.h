// The footstep effects of the floor tile pictures, read from dat\tiles.dat:
// per tile a walking and a running effect of a character's visualizer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char kTileDefinitionFile[] = "dat\\tiles.dat";
constexpr int32_t kTileLineSize = 2048;

// Tile flag: the tile got a sound line.
constexpr int32_t kTileHasSound = 0x1;

struct TileSoundEntry {
    int32_t flags;
    int32_t walkEffect;
    int32_t runEffect;
};
static_assert(sizeof(TileSoundEntry) == 12);

class CTileManager {
public:
    // tileCount zeroed entries, then the file (a missing one gives no effects).
    CTileManager(int32_t tileCount, const char* path);
    ~CTileManager();
    CTileManager(const CTileManager&) = delete;
    CTileManager& operator=(const CTileManager&) = delete;

    void Load(const char* path);
    void ParseLine(const char* line);
    // -1 for no text; the number when the text is one (it converts to a
    // number other than 0 or begins with the digit 0); else the variable's
    // value, -1 when none has that name.
    int32_t GetVariable(const char* text) const;
    // See the file's "var" lines: a number is answered as it is, a defined
    // variable keeps its value; else appended, answering the new count.
    int32_t AddVariable(const char* name, int32_t value);

    int32_t TileCount() const { return int32_t(m_tiles.size()); }
    // Null outside the table.
    const TileSoundEntry* Tile(int32_t index) const;
    int32_t RangeFirst() const { return m_first; }
    int32_t RangeLast() const { return m_last; }

private:
    int32_t Clip(int32_t index) const;
    void SetEffects(const char* value, int32_t TileSoundEntry::*effect);

    std::vector<TileSoundEntry> m_tiles;
    std::vector<std::pair<std::string, int32_t>> m_variables;
    int32_t m_first = 0;
    // No tile is covered before the first range line.
    int32_t m_last = -1;
};

extern CTileManager* g_TileManager;
