// The editor's treasure settings, kept in "editor\treasure_info.dat": per
// treasure region a treasure frequency and a treasure table, and the object
// types that may hold treasure (the candidates). One table serves the
// editor; it is made on first use and kept until the editor shell goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char kTreasureInfoFile[] = "editor\\treasure_info.dat";

struct TTreasureRegionEntry {
    std::string name;
    int32_t frequency = 0;
    std::string table;
};

// Whether a name or table can be written as a quoted word that the reader
// takes back unchanged: no quote, no control character, and not starting
// with a digit or '-' (the reader would take it for a number).
bool TreasureWordFits(const std::string& text);

class CTreasureInfo {
public:
    CTreasureInfo() = default;
    // Empty, then loaded from the path.
    explicit CTreasureInfo(const char* path);

    // Both lists are emptied first; a file that cannot be opened is told
    // ("Could not read file %s") and gives false.
    bool Load(const char* path);
    // False, with nothing written, when the file cannot be made or an entry
    // holds a name or table the reader could not take back; the old file
    // stays whole until the new one is complete.
    bool Save(const char* path) const;

    bool IsCandidate(int32_t type) const;
    // Removes the first occurrence, or appends the type.
    void ToggleCandidate(int32_t type);
    // The table of the first entry of that name (any case), else null.
    const char* GetRegionTable(const char* name) const;

    std::vector<TTreasureRegionEntry>& Regions() { return m_regions; }
    const std::vector<TTreasureRegionEntry>& Regions() const { return m_regions; }
    const std::vector<int32_t>& Candidates() const { return m_candidates; }

private:
    std::vector<TTreasureRegionEntry> m_regions;
    std::vector<int32_t> m_candidates;
};

// The editor's one treasure info; null until first used.
extern CTreasureInfo* g_TreasureInfo;
// Makes it from "editor\treasure_info.dat" when there is none.
CTreasureInfo& UseTreasureInfo();
// The editor shell deletes it when it goes.
void FreeTreasureInfo();
