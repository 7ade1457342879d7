// The editor's scenery templates: outlines captured from the map with the
// objects and the terrain of the tiles inside them, grouped into named
// template types. One static store lives as long as the program; it is kept
// in "editor\templates.000" and can be imported from "editor\templates.dat".
#pragma once

#include "world/EditorPolygon.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One object of a template: its offset from the template origin, its height
// and its object type. 16 bytes on disk.
struct TemplateObject {
    int32_t x;
    int32_t y;
    int32_t height;
    int32_t type;
};
constexpr int32_t kTemplateObjectSize = 16;

// One terrain cell of a template: a tile relative to the origin tile and its
// terrain (-1 none; only the low byte is painted). 12 bytes on disk.
struct TemplateTerrainCell {
    int32_t tileX;
    int32_t tileY;
    int32_t terrain;
};
constexpr int32_t kTemplateTerrainCellSize = 12;

constexpr char kTemplateHeaderText[] = "Keltaron Editor Templates V2";
constexpr int32_t kTemplateHeaderSize = 32;
static_assert(sizeof kTemplateHeaderText <= kTemplateHeaderSize);
constexpr char kTemplateStoreFile[] = "editor\\templates.000";
constexpr char kTemplateTextFile[] = "editor\\templates.dat";
// The longest name the binary reader takes.
constexpr int32_t kMaxTemplateNameLength = 4096;

class CEditorTemplate {
public:
    std::vector<TemplateObject> objects;
    std::vector<TemplateTerrainCell> cells;
    // Vertices relative to the template origin.
    CEditorPolygon outline;
};

class CTemplateType {
public:
    std::vector<std::unique_ptr<CEditorTemplate>> templates;
    std::string name;
    // Index in the terrain table, -1 none.
    int32_t baseTerrain = -1;
};

// Distinct (column, row) pairs of the 32-unit cell grid.
class CCellFootprint {
public:
    CCellFootprint();
    void Clear() { m_count = 0; }
    void Insert(int32_t column, int32_t row);
    int32_t Count() const { return m_count; }
    // The cells under the type's collision cube standing at (x, y).
    void AddObject(int32_t x, int32_t y, int32_t type);

private:
    std::vector<int32_t> m_pairs;
    int32_t m_count = 0;
};

class CTemplateStore {
public:
    int32_t GetTypeCount() const { return int32_t(m_types.size()); }
    CTemplateType& GetType(int32_t n) { return *m_types[size_t(n)]; }
    const CTemplateType& GetType(int32_t n) const { return *m_types[size_t(n)]; }
    int32_t GetTemplateCount(int32_t type) const { return int32_t(GetType(type).templates.size()); }
    CEditorTemplate& GetTemplate(int32_t type, int32_t n) { return *GetType(type).templates[size_t(n)]; }
    const CEditorTemplate& GetTemplate(int32_t type, int32_t n) const { return *GetType(type).templates[size_t(n)]; }

    CTemplateType& AddType(const char* name);
    // A type of -1 means the last type; nothing happens without one.
    void AddTemplate(const CEditorPolygon& polygon, int32_t type);
    // To the last template of the type; nothing happens without one.
    void AddObject(int32_t x, int32_t y, int32_t height, int32_t objectType, int32_t type);
    void AddTerrainCell(int32_t tileX, int32_t tileY, int32_t terrain, int32_t type);
    void Clear() { m_types.clear(); }

    // Written to a temporary file that replaces the path when all of it
    // was written; false when it could not be.
    bool Save(const char* path) const;
    // Read into a new store that replaces this one only when the whole file
    // was read; on any failure this store stays as it was.
    bool Load(const char* path);
    bool ExportText(const char* path) const;
    bool ImportText(const char* path);

    void OptimizeType(int32_t type);
    // Moves the objects by the offset within 0..31 × 0..31 under which they
    // cover the fewest cells; the first best offset wins.
    void OptimizeTemplate(int32_t type, int32_t n);

private:
    CTemplateType* ResolveType(int32_t type);
    // `path` names the file in the message of a cut outline.
    bool ReadFrom(FILE* file, const char* path);

    std::vector<std::unique_ptr<CTemplateType>> m_types;
};

// The editor's one store.
extern CTemplateStore g_TemplateStore;

// Loads "editor\templates.000" when the terrain table exists; the editor
// data file's last step.
void InstallTemplateStoreLoader();
