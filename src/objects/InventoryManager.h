// An inventory list: the two record files of the list held in memory, the
// inventories handed out by index with reference counts, the container
// owners, and the bulk passes over all inventories of the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CObjectManager;
class TBufferedRamFile;
class TInventory;
struct TInventoryItem;

constexpr int32_t kInventoryListCount = 3;
// List 1 holds the contents of container items.
constexpr int32_t kContainerList = 1;
constexpr int32_t kInventoryIndexRecordSize = 28;
constexpr int32_t kInventoryNameSize = 16;
constexpr char kInventoryDataFormat[] = "%sb.000";
constexpr char kInventoryIndexFormat[] = "%si.000";
// Base names of the lists in single-map mode.
extern const char* const kInventoryListNames[kInventoryListCount];
// A request this far past the end of a list is taken for a damaged index.
constexpr int32_t kMaxInventoryAppend = 1024;

struct InventoryIndexRecord {
    int32_t dataOffset = 0;
    int32_t entryCount = 0;
    int32_t free = 0;
    char name[kInventoryNameSize] = {};
};

// The inventory master of the game file: the lists' record files archived
// under the names they are given (working-folder paths, as a start unpacks
// them); false when one cannot be opened or nothing was written.
bool WriteInventoryMaster(const char* path, const std::vector<std::string>& recordFiles);
// The record files of the lists of these base names, index before data.
std::vector<std::string> InventoryRecordFiles(const char* const* baseNames, int32_t count);

InventoryIndexRecord ReadInventoryIndexRecord(const uint8_t* bytes);
void WriteInventoryIndexRecord(const InventoryIndexRecord& record, uint8_t* bytes);

// The list number and index of an inventory; -1, -1 none.
struct InventoryRef {
    int32_t list = -1;
    int32_t index = -1;
};

inline int32_t MakeInventoryId(int32_t list, int32_t index)
{
    return int32_t(uint32_t(list) << 30 | (uint32_t(index) & 0x3FFFFFFFu));
}

class TInventoryManager {
public:
    // Opens the list files "rb+"; a missing one is created (the other is
    // kept) and a list without records gets "Root".
    TInventoryManager(CObjectManager* objects, const char* baseName, int32_t list);
    // Writes the list files back (with the unwritten changes of inventories
    // still loaded).
    ~TInventoryManager();
    TInventoryManager(const TInventoryManager&) = delete;
    TInventoryManager& operator=(const TInventoryManager&) = delete;

    // The inventory, loaded on first use; the caller ends every use with
    // TInventory::Release. An index at or past the end gives a new one.
    TInventory* GetInventory(int32_t index);
    bool IsLoaded(int32_t index) const;
    // A copy of the record's name, null at or past the end.
    std::unique_ptr<char[]> GetInventoryName(int32_t index) const;
    int32_t GetCount() const;
    int32_t GetEntryCount(int32_t index) const;
    int32_t FindFreeIndex() const;
    void FreeInventory(int32_t index);
    int32_t CreateInventory();
    void AssignContainerInventories();
    void StripItemSemantics();
    void RefreshItemSemantics();
    // Writes both list files, keeping the memory images.
    void Flush();

    int32_t ListNumber() const { return m_list; }
    CObjectManager* Objects() const { return m_objects; }
    TBufferedRamFile& RecordFile() const { return *m_file; }
    // Holder of the container inventory (list 1 only); none outside the list.
    InventoryRef ContainerOwner(int32_t index) const;
    void SetContainerOwner(int32_t index, InventoryRef owner);
    // Lowers the reference count: true when it reached 0 (the table lets go).
    bool DropReference(int32_t index);
    int32_t ReferenceCount(int32_t index) const;

private:
    struct Loaded {
        TInventory* inventory = nullptr;
        int32_t references = 0;
    };

    void OpenFiles();
    void GrowTables(int32_t count);
    bool ReadIndexRecord(int32_t index, InventoryIndexRecord* record) const;
    void WriteIndexRecord(int32_t index, const InventoryIndexRecord& record);
    // Every inventory of the list in turn, released with write-back when
    // the visit says so.
    template <typename Visit>
    void ForEachInventory(Visit visit);
    void RefreshEntry(TInventoryItem& item);

    std::vector<Loaded> m_loaded;
    std::unique_ptr<TBufferedRamFile> m_file;
    std::vector<InventoryRef> m_owners;
    CObjectManager* m_objects;
    int32_t m_freeCursor = 0;
    int32_t m_list;
};

// The three lists by list number; null when not made.
extern TInventoryManager* g_InventoryManagers[kInventoryListCount];

// Makes the three lists in the order 0, 1, 2 from the base names (the
// single-map names when null), and lets the object manager weigh containers.
void CreateInventoryManagers(CObjectManager* objects, const char* const* baseNames = nullptr);
// The object store weighs containers through the lists.
void InstallContainerWeight();
void DestroyInventoryManagers();
