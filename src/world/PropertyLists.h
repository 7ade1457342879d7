// Named lists of tuning values from "dat\props.dat", indexed by a skill or
// item level divided by 20.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr char kPropertyListsFile[] = "dat\\props.dat";

class CPropertyList {
public:
    explicit CPropertyList(const char* name) : name(name ? name : "") {}
    // Returns the new count.
    int32_t Add(int32_t value);

    std::string name;
    std::vector<int32_t> values;
};

class CPropertyLists {
public:
    CPropertyLists() = default;
    // Loads the named file, as Load does.
    explicit CPropertyLists(const char* fileName);

    // The values of the first list of that name (any letter case), loading
    // "dat\props.dat" first when nothing is loaded. A missing list gives the
    // warning "Cannot find property list %s" and zeros enough for any index
    // by level / 20 (the count is left as it was); callers never write them.
    // The values stay where they are for as long as the table lives.
    int32_t* GetPropertyList(const char* name, int32_t* count = nullptr);
    // Value `index` of the first list of that name; 0 past either end of the
    // list and for a missing list (which warns as above).
    int32_t ValueAt(const char* name, int32_t index);
    CPropertyList* FindList(const char* name);
    // Empties the table and reads the file unless a file is loaded already.
    void Load(const char* fileName);
    // Reads one more file; a file that cannot be opened is fatal.
    void AppendFile(const char* fileName);
    int ParseLine(const char* line);
    // Empties the table and forgets that a file was loaded.
    void Reset();
    bool IsLoaded() const { return m_loaded; }

private:
    bool ReadFile(const char* fileName);
    CPropertyList* Lookup(const char* name) const;

    std::vector<std::unique_ptr<CPropertyList>> m_lists;
    CPropertyList* m_current = nullptr;
    bool m_loaded = false;
    int m_includeDepth = 0;
    // Files included since the outermost file began.
    int m_includeCount = 0;
};

extern CPropertyLists g_PropertyLists;

// Lets the global variables' skill views reach g_PropertyLists.
void InstallPropertyListSource();
