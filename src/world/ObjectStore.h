// The object store: the object types ("parents") of "static\objects.000",
// the live object instances of the loaded view, and the external-info file
// of the current map with its free list. The world holds its objects here;
// the object manager above builds placement, use and motion on it.
#pragma once

#include "core/Hook.h"
#include "world/ExternalObjectInfo.h"
#include "world/ObjectInstance.h"
#include "world/ParentObject.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CAnimationManager;
class CCubeManager;
class CImageManager;
class CSoundInstance;

constexpr char kParentsFile[] = "static\\objects.000";
constexpr char kExternalInfoFile[] = "dynamic\\objects.000";
constexpr char kExternalFreeFile[] = "dynamic\\extfree.000";
constexpr char kParentsExportFile[] = "export\\export.txt";
constexpr char kParentsImportFile[] = "export\\import.txt";

// The header line of the object-type export.
extern const char kParentsExportHeader[];

class CObjectStore {
public:
    // Loads the parents (padded to the image count of object image list 0),
    // opens the external-info file "rb+" (made empty when missing) and reads
    // its free list. The cube and animation managers may be null: the
    // anchors are then 0 and the animations go unchecked. Destroy the
    // store before the managers it was given.
    CObjectStore(const char* parentsFile, CImageManager* images, CCubeManager* cubes, CAnimationManager* animations,
                 const char* externalFile = kExternalInfoFile, const char* freeListFile = kExternalFreeFile);
    virtual ~CObjectStore();
    CObjectStore(const CObjectStore&) = delete;
    CObjectStore& operator=(const CObjectStore&) = delete;

    // --- Object types ---
    // Reads the types, then applies "export\import.txt" when there is one
    // (removed once applied; a refused file stays to be mended) and writes
    // the types to "export\export.txt" (nothing when it cannot be made).
    void LoadParents();
    // Writes every type record in index order to a temporary file that then
    // replaces the file, which thus ends after the last record; false (the
    // old file kept) when it cannot be made or written whole.
    bool WriteParents(const char* path) const;
    // WriteParents over the file the types came from, with a warning when
    // it fails.
    bool SaveParents();
    int32_t ParentCount() const { return int32_t(m_parents.size()); }
    CParentObject& Parent(int32_t index) { return m_parents[size_t(index)]; }
    const CParentObject& Parent(int32_t index) const { return m_parents[size_t(index)]; }
    // The type's sound instance of sound key (0, index, 0), or null.
    CSoundInstance* ParentSound(int32_t index) const { return m_parentSounds[size_t(index)]; }

    // One CSV row of the export.
    void ExportParents(FILE* file, int32_t index) const;
    // The header and a row per parent; false when the file cannot be made.
    bool ExportParentsFile(const char* fileName) const;
    // Applies rows in the export's layout and saves the parents. The whole
    // file is checked first: a bad line is refused with its number and
    // nothing changes. False when missing or refused.
    bool ImportParents(const char* fileName);
    // The world editor's item list: "Item #", "Icon Normal #", ... applied
    // to the parents, which are then saved; false when the list is missing
    // or the parents could not be saved.
    bool ImportList(const char* fileName);

    // --- Live instances ---
    // A new instance of the type with a live cube and the type's defaults;
    // the caller places it. The pointer stays valid until the instance is
    // deleted; its index changes when earlier instances go.
    CObjectInstance* NewInstance(int32_t parent);
    void DeleteInstance(CObjectInstance* instance);
    void ClearInstances();
    int32_t InstanceCount() const { return int32_t(m_instances.size()); }
    CObjectInstance* Instance(int32_t index) const { return m_instances[size_t(index)].get(); }
    // Re-reads the record of every instance whose type has semantics 11 and 12.
    void RereadLightObjects();

    // --- External records ---
    void OpenExternalInfo(const char* fileName, const char* freeListFile);
    // The world closes the file with its map.
    void CloseExternalInfo();
    // -1 without an external index, else 0.
    int ReadExternalInfo(CObjectInstance* instance);
    int WriteExternalInfo(CObjectInstance* instance);
    void StoreInstanceInfo(CObjectInstance* instance, int32_t x, int32_t y, int32_t height, int32_t parent);
    void StoreExternalInfo(int32_t index, const ObjectSemantics& semantics, int32_t x, int32_t y, int32_t height,
                           int32_t parent);
    // False, with a free record in *record, for an index outside the file.
    bool ReadExternalRecord(int32_t index, ExternalObjectInfo* record);
    // Semantic 23 is removed from the caller's record too.
    void WriteExternalRecord(int32_t index, ExternalObjectInfo* record);
    int32_t GetExternalMask(int32_t index);
    // GetExternalMask of every record, in one read of the file.
    std::vector<int32_t> ReadExternalMasks();
    int32_t GetExternalCount();
    bool ReadExternalRecords(int32_t first, int32_t count, ExternalObjectInfo* records);
    // A free record's index (list entries naming no free record inside the
    // file are dropped), or the record count: a new record at the end, which
    // the caller writes before it allocates again.
    int32_t AllocExternalInfo();
    void FreeExternalInfo(int32_t index);
    void ClearExternalRecord(int32_t index);
    void SaveFreeList(const char* fileName) const;
    void ReadExtFree(const char* fileName);
    const std::vector<int32_t>& FreeList() const { return m_freeList; }
    // Copies the whole external-info file.
    // A copy of the whole records file; false when it could not be written whole.
    bool SaveExternalInfo(const char* fileName);
    // Start-up repair of the free list against the records.
    void CheckExternalInfo();
    // The records that differ from the base copy (and those beyond it), then
    // the free list.
    void WriteDelta(const char* baseFileName, FILE* out);
    void ZapExternalInfo();
    // Tool conversion of 20-byte records (semantics only) into 28-byte ones;
    // closes the external-info file.
    void ConvertExternalInfo(const char* outputFileName);

    CImageManager* Images() const { return m_images; }
    CCubeManager* Cubes() const { return m_cubes; }
    CAnimationManager* Animations() const { return m_animations; }
    const std::string& ExternalFileName() const { return m_externalName; }
    const std::string& FreeListFileName() const { return m_freeListName; }

private:
    void ComputeAnchor(int32_t index);
    void ReleaseInstance(CObjectInstance& instance);
    void ReleaseParentSounds();
    void OpenOrMakeExternalInfo();
    // Writes the record, filling any gap before it with free records.
    void WriteRecordAt(int32_t index, const ExternalObjectInfo& record);
    void WriteBytesAt(int32_t index, const ExternalObjectInfo& record);
    void AddToFreeList(int32_t index);

    std::string m_parentsName;
    std::vector<CParentObject> m_parents;
    std::vector<CSoundInstance*> m_parentSounds;
    std::vector<std::unique_ptr<CObjectInstance>> m_instances;
    FILE* m_external = nullptr;
    std::string m_externalName;
    std::string m_freeListName;
    std::vector<int32_t> m_freeList;
    CImageManager* m_images;
    CCubeManager* m_cubes;
    CAnimationManager* m_animations;
};

// The free-list file: int32 count, then the entries (-1 an empty place).
bool WriteExternalFreeList(const char* fileName, const std::vector<int32_t>& list);

// Writes objects.new and extfree.new in the current folder from the base
// file and an external-record delta (the whole rest of a delta file).
void CreateExternalObjectInfoFromDelta(const char* baseFileName, const uint8_t* delta, size_t size);

// Which store is the game's: the object manager, made above the world.
struct TObjectStoreHooks {
    static constexpr char kHookTable[] = "object store";
    // The game's object store, null while there is none.
    KEL_HOOK(gameStore, CObjectStore*());
};
extern TObjectStoreHooks g_ObjectStoreHooks;
