// The terrain editor's tile accessories: decorations of several floor
// tiles (each with its picture, cover and the terrain painted under it)
// and objects, placed, placed again and removed as one piece. Read from the
// "accessories" section of "editor\editor.dat".
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CTerrainRules;
class CWorld;

struct AccessoryTile {
    int32_t x = 0;
    int32_t y = 0;
    int32_t terrain = 0;
    int32_t picture = 0;
    int32_t cover = -1;
};

// Offset in world units from the corner of the accessory's origin tile.
struct AccessoryObject {
    int32_t x = 0;
    int32_t y = 0;
    int32_t type = 0;
};

struct Accessory {
    std::optional<std::string> name;
    std::optional<std::string> group;
    int32_t sizeX = -1;
    int32_t sizeY = -1;
    std::vector<AccessoryTile> tiles;
    std::vector<AccessoryObject> objects;
    bool reflective = false;
};

// Offsets an accessory may give its tiles and objects: far beyond any real
// piece, and small enough that positions never overflow.
constexpr int32_t kMaxAccessoryOffset = 1 << 16;

class CAccessoryList {
public:
    // The terrain table its tiles are registered in and painted with; null:
    // the editor's (g_TerrainRules).
    explicit CAccessoryList(CTerrainRules* rules = nullptr) : m_rules(rules) {}

    // Reads the section from the line after its opening line up to
    // "endsection accessories" or the end of the file.
    void Load(FILE* file);

    Accessory* AddAccessory(const char* name);
    // Registers the tile's picture, and its cover, as accessory pictures.
    void AddTile(Accessory& accessory, int32_t x, int32_t y, int32_t picture, int32_t cover, int32_t terrain);
    void AddObject(Accessory& accessory, int32_t x, int32_t y, int32_t type);
    // Moves the tiles so that their smallest x and y become 0 (a minimum
    // that is 0 already stays).
    void RemoveOffset(Accessory& accessory);
    // A size not given is the extent of the tiles.
    void FinishAccessory(Accessory& accessory, bool removeOffset);

    int32_t GetCount() const { return int32_t(m_accessories.size()); }
    // Null out of range.
    const Accessory* GetAccessory(int32_t n) const;

    // Places accessory n with its origin at tile (x, y).
    void Place(int32_t x, int32_t y, int32_t n);
    // Places again the accessory one of whose tiles lies at tile (x, y).
    void PlaceAtCursor(int32_t x, int32_t y);
    // Removes the accessory one of whose tiles lies at tile (x, y).
    void RemoveAt(int32_t x, int32_t y);

    // The world worked on; null: the game's world.
    void SetWorld(CWorld* world) { m_world = world; }

private:
    struct TMatch {
        int32_t accessory;
        int32_t tile;
    };
    std::optional<TMatch> FindAt(int32_t x, int32_t y);
    CTerrainRules* Rules() const;
    CWorld* World() const;

    std::vector<Accessory> m_accessories;
    CTerrainRules* m_rules = nullptr;
    CWorld* m_world = nullptr;
};

// The editor's accessory list; created and deleted by the editor shell.
extern CAccessoryList* g_AccessoryList;
