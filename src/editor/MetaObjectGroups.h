// What the meta-object reader files its NATURE and ATTACH definitions in:
// named groups of named meta indices, and the attachments (torches and the
// like) with the object type each hangs on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CObjectInstance;

class CObjectGroupList {
public:
    CObjectGroupList() = default;
    ~CObjectGroupList() { Clear(); }
    CObjectGroupList(const CObjectGroupList&) = delete;
    CObjectGroupList& operator=(const CObjectGroupList&) = delete;

    void Clear();
    int32_t GetCount() const { return int32_t(m_groups.size()); }
    // Null for a group without a name or outside the list.
    const char* GetName(int32_t g) const;
    int32_t GetEntryCount(int32_t g) const;
    const char* GetEntryName(int32_t g, int32_t e) const;
    // -1 outside the list.
    int32_t GetEntryValue(int32_t g, int32_t e) const;
    // The first entry (groups in order) holding the value; false when none.
    bool FindValue(int32_t value, int32_t* g, int32_t* e) const;

    // Copies the name (none for null); the new group's index.
    int32_t AddGroup(const char* name);
    // The new entry's index, -1 for a bad group.
    int32_t AddEntry(int32_t g, int32_t value, const char* name);
    // Without regard to case; null finds the first group without a name.
    int32_t FindGroup(const char* name) const;
    // Finds or appends the group, then appends the entry.
    int32_t Add(const char* groupName, int32_t value, const char* entryName);

private:
    struct TNamed {
        std::string text;
        bool present = false;
    };
    struct TEntry {
        TNamed name;
        int32_t value = -1;
    };
    struct TGroup {
        TNamed name;
        std::vector<TEntry> entries;
    };
    static TNamed MakeName(const char* text);
    const TEntry* Entry(int32_t g, int32_t e) const;

    std::vector<TGroup> m_groups;
};

struct TorchEntry {
    int32_t meta = -1;
    // The object type the attachment hangs on.
    int32_t placementType = -1;
    std::string name;
    bool hasName = false;
};

class CTorchList {
public:
    void Append(const TorchEntry& entry) { m_entries.push_back(entry); }
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    // Null without a name or outside the list.
    const char* GetName(int32_t n) const;
    int32_t GetMetaIndex(int32_t n) const;
    int32_t GetPlacementType(int32_t n) const;

    // Entry n's meta object is an ATTACH one hung on the instance's type;
    // the offsets are 0.
    bool CanAttach(int32_t n, const CObjectInstance* instance, int32_t* x, int32_t* y, int32_t* z) const;
    // The first entry named "torch" for the instance's type, or -1.
    int32_t FindTorchFor(const CObjectInstance* instance, int32_t* x, int32_t* y, int32_t* z) const;
    bool IsAttachment(const CObjectInstance* instance) const;
    // The entries for the instance's type after (before) n, wrapping round
    // to n itself (-1: all entries); -1 when n is past the list or none fits.
    int32_t NextFor(const CObjectInstance* instance, int32_t n) const;
    int32_t PreviousFor(const CObjectInstance* instance, int32_t n) const;

private:
    bool Fits(int32_t n, const CObjectInstance* instance) const;

    std::vector<TorchEntry> m_entries;
};

// The editor shell creates these, with the meta-object table.
extern CObjectGroupList* NatureGroups;
extern CObjectGroupList* NatureLocations;
extern CTorchList* TorchList;

// The torch list, both group lists and the meta-object table, each made
// when missing (the rule file's meta objects need all four).
void MakeMetaObjectTables();
// Deletes the four and clears their globals.
void DeleteMetaObjectTables();
