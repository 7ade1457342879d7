// Named points of the world: x and y in world pixels and the map they lie
// on (-1: no particular map). A location without a name is a free slot.
//
// File ("location.000" story, ".001" traps, ".002" generation points):
// "Keltaron LocationsV1.0" and its zero, int32 tag length, the type tag,
// int32 count, then per location int32 x, y, map, name length N (with its
// zero; 0 = no name) and N name bytes. Two older forms are read and
// rewritten at once in this form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum : int32_t {
    kLocationStory = 0,
    kLocationTraps = 1,
    kLocationGeneration = 2,
};

struct TLocation {
    int32_t x = 0;
    int32_t y = 0;
    bool named = false;
    std::string name;
    int32_t map = -1;
};

class CLocationList {
public:
    // Reads the file; a file that cannot be opened warns "Error reading %s".
    CLocationList(int32_t type, const char* path);

    void Read();
    void ReadOldFormat();
    // The current form with every map set to -1.
    void Write();
    // The current form with the maps as they are, then the symbol file
    // "{path}.txt", each through a temporary file; false when either could
    // not be written (a file not written stays as it was).
    bool Save();
    void ExportSymbols(FILE* file) const;

    int32_t Add(int32_t x, int32_t y, const char* name);
    void ClearName(int32_t n);
    // Nothing for an index outside the list.
    void SetPosition(int32_t n, int32_t x, int32_t y);
    void SetName(int32_t n, const char* name);
    int32_t Find(const char* name) const;
    void GetScreenPosition(int32_t& x, int32_t& y, int32_t viewX, int32_t viewY, int32_t n) const;
    void DrawNames(int32_t viewX, int32_t viewY) const;
    void NumberNames();

    int32_t Count() const { return int32_t(m_locations.size()); }
    const TLocation& At(int32_t n) const { return m_locations[size_t(n)]; }
    int32_t Type() const { return m_type; }
    const char* FilePath() const { return m_path.c_str(); }

private:
    bool WriteFile(bool withMaps);
    // False (the list emptied) when the file ends before the records do.
    bool ReadCurrent(FILE* file);
    bool ReadSecond(FILE* file);
    bool ReadFirst(FILE* file);
    // A location read outside the world is moved to its edge, with a
    // warning naming the file and the location.
    void MoveIntoWorld();

    std::string m_path;
    std::vector<TLocation> m_locations;
    int32_t m_type;
};

// The three lists of the run (story, traps, generation points), made by the loader.
extern CLocationList* g_LocationLists[3];
// Makes the list of the type from "location.00{type}" of the map manager's
// location folder.
void LoadLocationList(int32_t type);
void FreeLocationLists();
// The story header declares the story locations of the loaded list.
void InstallLocationStoryExport();
