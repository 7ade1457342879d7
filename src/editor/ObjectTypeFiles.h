// The editor's files of object-type data: "static\objects.000" written
// whole from the types in memory, the export list "editor\export_list.000"
// (the types chosen for export, int32 each, ascending, no header) and the
// table "export\export.txt" of the listed types. Every file is written to
// a temporary file that replaces the old one only when it is complete.
#pragma once

#include <cstdint>
#include <set>

class CObjectStore;

constexpr char kExportListFile[] = "editor\\export_list.000";
constexpr char kCouldNotOpenExport[] = "Could not open export file!";

// The header of the editor's table: Id, the 19 fields, the 25 flags and the
// 18 semantic pairs (81 columns).
extern const char kPropertyExportHeader[];

// Asked before "static\objects.000" is rewritten.
constexpr char kRewriteObjectTypesQuestion[] = "Sure you want to rewrite static\\objects.000?";
constexpr char kObjectTypesNotSaved[] = "Failure saving static\\objects.000 - changes NOT saved!";

// "static\objects.000" rewritten whole from the types in memory
// (`CObjectStore::WriteParents`); a failure is told (kObjectTypesNotSaved)
// and gives false, the old file kept.
bool SaveObjectTypes(const CObjectStore& store);

class CExportList {
public:
    // Empties the list and reads the file's int32 values, keeping those of
    // 0 or more; a missing file leaves the list as it was (false).
    bool Load(const char* path);
    // False when the file cannot be made or written whole.
    bool Save(const char* path) const;

    void Add(int32_t type);
    void Remove(int32_t type);
    bool Contains(int32_t type) const { return m_types.count(type) != 0; }
    void Clear() { m_types.clear(); }
    int32_t Count() const { return int32_t(m_types.size()); }
    // Ascending.
    const std::set<int32_t>& Types() const { return m_types; }

private:
    std::set<int32_t> m_types;
};

// The header and a row per listed type (types the store lacks are passed
// over). A file that cannot be made is told with "Could not open export
// file!"; false then, and when it could not be written whole.
bool ExportProperties(const CObjectStore& store, const CExportList& list, const char* path);
