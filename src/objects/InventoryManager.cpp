/*
 * Keeps the inventories of one list in an index file and a data file, and shares each loaded
 * inventory among its holders by reference count. GetInventory loads or shares an object, and
 * ReleaseInventory must follow for each call; DropReference tells when the last holder is gone.
 * The passes over a whole list go through ForEachInventory, which pairs the two calls. The lists
 * sit side by side in g_InventoryManagers, since an item in one can name an inventory of the
 * container list as its contents. That link is a plain index, with the owner kept in a table
 * beside the loaded objects.
 */
#include "objects/InventoryManager.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/RecordFile.h"
#include "objects/Inventory.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSeams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char* const kInventoryListNames[kInventoryListCount] = {
    "dynamic\\invent",
    "dynamic\\oinvent",
    "dynamic\\minvent",
};

// Entries are null before creation and after destruction, so code that reaches for the container
// list tests it first.
TInventoryManager* g_InventoryManagers[kInventoryListCount] = {};

bool WriteInventoryMaster(const char* path, const std::vector<std::string>& recordFiles)
{
    std::vector<FILE*> members;
    std::vector<const char*> names;
    bool opened = !recordFiles.empty();
    for (const std::string& file : recordFiles) {
        members.push_back(GameFopen(file.c_str(), "rb"));
        names.push_back(file.c_str());
        // A failed open does not end the loop. The null is kept in the list, no archive is
        // written, and the members that did open are still closed below.
        opened = opened && members.back();
    }
    if (opened)
        WriteArchive(path, members.data(), names.data(), int(members.size()), nullptr, 0);
    for (FILE* file : members)
        if (file)
            std::fclose(file);
    return opened && GameFileExists(path);
}

std::vector<std::string> InventoryRecordFiles(const char* const* baseNames, int32_t count)
{
    std::vector<std::string> files;
    // Each base name gives its index file first and then its data file, so three lists make six
    // paths.
    for (int32_t list = 0; list < count; ++list)
        for (const char* format : {kInventoryIndexFormat, kInventoryDataFormat}) {
            char path[512];
            std::snprintf(path, sizeof path, format, baseNames[list]);
            files.push_back(path);
        }
    return files;
}

InventoryIndexRecord ReadInventoryIndexRecord(const uint8_t* bytes)
{
    InventoryIndexRecord record;
    record.dataOffset = GetLE32(bytes);
    record.entryCount = GetLE32(bytes + 4);
    record.free = GetLE32(bytes + 8);
    std::memcpy(record.name, bytes + 12, kInventoryNameSize);
    // A name that fills its whole field in the file has no terminator, so the last byte is forced
    // to zero.
    record.name[kInventoryNameSize - 1] = '\0';
    return record;
}

void WriteInventoryIndexRecord(const InventoryIndexRecord& record, uint8_t* bytes)
{
    PutLE32(bytes, record.dataOffset);
    PutLE32(bytes + 4, record.entryCount);
    PutLE32(bytes + 8, record.free);
    // Clearing the field first leaves no stray bytes behind a short name, and the copy stops one
    // byte early so that the final zero stays.
    std::memset(bytes + 12, 0, kInventoryNameSize);
    std::memcpy(bytes + 12, record.name, strnlen(record.name, kInventoryNameSize - 1));
}

TInventoryManager::TInventoryManager(CObjectManager* objects, const char* baseName, int32_t list)
    : m_objects(objects), m_list(list)
{
    char dataPath[512];
    char indexPath[512];
    std::snprintf(dataPath, sizeof dataPath, kInventoryDataFormat, baseName);
    std::snprintf(indexPath, sizeof indexPath, kInventoryIndexFormat, baseName);
    m_file = std::make_unique<TBufferedRamFile>(dataPath, indexPath, kInventoryIndexRecordSize, 0);
    // The files must be open before the count is taken, because both tables are sized from it. No
    // inventory is loaded yet.
    OpenFiles();
    const int32_t count = GetCount();
    m_loaded.assign(size_t(count), Loaded{});
    m_owners.assign(size_t(count), InventoryRef{});
    DebugPrint("Initializing inventory list %d with %d entries", m_list, count);
}

void TInventoryManager::OpenFiles()
{
    if (m_file->Open("rb+") == 0)
        return;
    // Both files start again: an index without its data, or data without
    // its index, holds no inventory that could be read.
    for (const char* path : {m_file->GetDataName(), m_file->GetIndexName()}) {
        // Opening with "wb" also empties a file that exists, so the pair starts again in step.
        FILE* made = GameFopen(path, "wb");
        if (!made)
            FatalError("Can't create universal inventory");
        std::fclose(made);
    }
    const int32_t result = m_file->Open("rb+");
    if (result != 0)
        FatalError("Something very wrong with the inventory (%d)", result);
    // Record 0 goes to "Root". Contents indexes below 1 can therefore mean that a container has no
    // inventory yet.
    if (m_file->Count() == 0) {
        TInventory root(0, m_file.get(), "Root", nullptr);
        root.Write();
        m_file->Flush(1);
    }
}

// Holders may outlive the manager. Unwritten changes are saved while the file is still open, then
// each object is detached so that its later release touches neither the manager nor the file. The
// objects are not deleted here; that stays with their holders.
TInventoryManager::~TInventoryManager()
{
    for (Loaded& loaded : m_loaded)
        if (loaded.inventory) {
            if (loaded.inventory->HasUnwrittenChanges())
                loaded.inventory->Write();
            loaded.inventory->Detach();
        }
    m_file->Close();
}

void TInventoryManager::Flush()
{
    // Inventories go into the buffered file first; flushing before that would leave their changes
    // out.
    for (Loaded& loaded : m_loaded)
        if (loaded.inventory && loaded.inventory->HasUnwrittenChanges())
            loaded.inventory->Write();
    m_file->Flush(1);
}

int32_t TInventoryManager::GetCount() const
{
    // Freed records are included, because freeing only marks a record and does not take it out.
    return m_file->Count();
}

void TInventoryManager::GrowTables(int32_t count)
{
    // The tables only grow, so the reference counts and owners already in them survive.
    if (count > int32_t(m_loaded.size())) {
        m_loaded.resize(size_t(count));
        m_owners.resize(size_t(count));
    }
}

bool TInventoryManager::ReadIndexRecord(int32_t index, InventoryIndexRecord* record) const
{
    uint8_t bytes[kInventoryIndexRecordSize];
    void* buffer = bytes;
    // On failure the caller's record is left untouched, so its fields must not be used unless the
    // result is true.
    if (m_file->ReadRecord(index, &buffer) != 0)
        return false;
    *record = ReadInventoryIndexRecord(bytes);
    return true;
}

void TInventoryManager::WriteIndexRecord(int32_t index, const InventoryIndexRecord& record)
{
    uint8_t bytes[kInventoryIndexRecordSize];
    WriteInventoryIndexRecord(record, bytes);
    const int32_t result = m_file->WriteRecord(index, bytes);
    if (result != 0)
        FatalError("Failure writing inventory (%d)", result);
}

// Hands out the inventory with one more reference. An index at or past the count asks for a new
// one, which may land in a freed record, so callers must take the real index from the object and
// not from their argument.
TInventory* TInventoryManager::GetInventory(int32_t index)
{
    const int32_t count = GetCount();
    if (index < 0 || index > count + kMaxInventoryAppend) {
        Warning("Inventory %d of list %d is out of range", index, m_list);
        // Asking for the count itself means a new inventory, so a bad index ends up there too.
        index = count;
    }
    GrowTables(count);
    // An inventory in use is shared, so its holders see each other's changes and there are never
    // two copies to write back.
    if (index < count && m_loaded[size_t(index)].references > 0) {
        ++m_loaded[size_t(index)].references;
        return m_loaded[size_t(index)].inventory;
    }
    bool isNew = false;
    if (index >= count) {
        isNew = true;
        int32_t reused = -1;
        InventoryIndexRecord record;
        // A record marked free may still have a holder; taking it then would put a second object
        // on the same index.
        for (int32_t j = m_freeCursor; j < count && reused < 0; ++j)
            if (ReadIndexRecord(j, &record) && record.free != 0 && m_loaded[size_t(j)].references == 0)
                reused = j;
        if (reused >= 0) {
            record.free = 0;
            WriteIndexRecord(reused, record);
            index = reused;
            m_freeCursor = reused + 1;
        } else {
            GrowTables(index + 1);
            // Records are written without a gap: with 10 in the file and index 12 asked for, 10,
            // 11 and 12 are made. These temporary objects have no manager and take no reference.
            for (int32_t j = count; j <= index; ++j)
                TInventory(j, m_file.get(), nullptr, nullptr).Write();
        }
    }
    // Read after the choice above, since the index may have changed. A reused record still carries
    // its former name.
    InventoryIndexRecord record;
    const bool named = ReadIndexRecord(index, &record);
    auto* inventory = new TInventory(index, m_file.get(), named ? record.name : nullptr, this);
    m_loaded[size_t(index)] = Loaded{inventory, 1};
    if (isNew)
        inventory->Write();
    return inventory;
}

bool TInventoryManager::IsLoaded(int32_t index) const
{
    // The table can be shorter than the file's count, so both limits are checked before it is
    // indexed.
    return index >= 0 && index < GetCount() && index < int32_t(m_loaded.size()) &&
           m_loaded[size_t(index)].references > 0;
}

// Gives the caller its own copy of the name from the file, or null when the index is out of range
// or the record cannot be read.
std::unique_ptr<char[]> TInventoryManager::GetInventoryName(int32_t index) const
{
    InventoryIndexRecord record;
    if (index < 0 || index >= GetCount() || !ReadIndexRecord(index, &record))
        return nullptr;
    auto name = std::make_unique<char[]>(kInventoryNameSize);
    std::memcpy(name.get(), record.name, kInventoryNameSize);
    return name;
}

int32_t TInventoryManager::GetEntryCount(int32_t index) const
{
    // A loaded inventory may hold changes not yet in the file, so its own count comes before the
    // record's.
    if (IsLoaded(index))
        return m_loaded[size_t(index)].inventory->EntryCount();
    InventoryIndexRecord record;
    return index >= 0 && ReadIndexRecord(index, &record) ? record.entryCount : 0;
}

// Only looks: the record stays free and the cursor stays put. With no free record the result is
// the count, the index at which a new one would be appended.
int32_t TInventoryManager::FindFreeIndex() const
{
    const int32_t count = GetCount();
    InventoryIndexRecord record;
    for (int32_t j = std::max(m_freeCursor, 0); j < count; ++j)
        if (ReadIndexRecord(j, &record) && record.free != 0)
            return j;
    return count;
}

void TInventoryManager::FreeInventory(int32_t index)
{
    InventoryIndexRecord record;
    if (index < 0 || !ReadIndexRecord(index, &record))
        return;
    record.free = 1;
    WriteIndexRecord(index, record);
    // Searches start at the cursor, so it must move back for a lower index or the record would be
    // missed. With the cursor at 8, freeing 3 moves it to 3, while freeing 9 leaves it at 8.
    m_freeCursor = std::min(m_freeCursor, index);
}

// Appends an inventory even when freed records exist, and returns its index without loading it or
// taking a reference. The tables grow first, because SetContainerOwner ignores an index they do
// not cover.
int32_t TInventoryManager::CreateInventory()
{
    const int32_t count = GetCount();
    GrowTables(count + 1);
    TInventory(count, m_file.get(), "Dummy", nullptr).Write();
    return count;
}

InventoryRef TInventoryManager::ContainerOwner(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_owners.size()))
        return InventoryRef{};
    return m_owners[size_t(index)];
}

void TInventoryManager::SetContainerOwner(int32_t index, InventoryRef owner)
{
    if (index >= 0 && index < int32_t(m_owners.size()))
        m_owners[size_t(index)] = owner;
}

// True tells the caller that it held the last reference and must delete the object. Changes have
// to be written by then, since the next GetInventory reads the file again.
bool TInventoryManager::DropReference(int32_t index)
{
    if (index < 0 || index >= int32_t(m_loaded.size()))
        FatalError("Negative reference count in ~TInventory");
    Loaded& loaded = m_loaded[size_t(index)];
    if (--loaded.references < 0) {
        loaded.references = 0;
        FatalError("Negative reference count in ~TInventory");
    }
    if (loaded.references > 0)
        return false;
    loaded.inventory = nullptr;
    return true;
}

int32_t TInventoryManager::ReferenceCount(int32_t index) const
{
    return index >= 0 && index < int32_t(m_loaded.size()) ? m_loaded[size_t(index)].references : 0;
}

template <typename Visit>
void TInventoryManager::ForEachInventory(Visit visit)
{
    // The count is taken once, so inventories appended by a visit, such as new container contents,
    // are not visited in the same pass.
    const int32_t count = GetCount();
    for (int32_t index = 0; index < count; ++index) {
        TInventory* inventory = GetInventory(index);
        const bool changed = visit(*inventory);
        ReleaseInventory(inventory, changed);
    }
}

void TInventoryManager::AssignContainerInventories()
{
    TInventoryManager* containers = g_InventoryManagers[kContainerList];
    ForEachInventory([&](TInventory& inventory) {
        bool changed = false;
        // The index does not advance after a removal, because the next entry has moved into that
        // place and would be skipped.
        for (int32_t entry = 0; entry < inventory.EntryCount();) {
            TInventoryItem& item = inventory.Item(entry);
            // Generated items are dropped unless they are also marked as treasure.
            if (HasSemantic(item.semantics, kSemGenerated) && !HasSemantic(item.semantics, kSemTreasure)) {
                inventory.RemoveItem(entry);
                changed = true;
                continue;
            }
            // A contents index below 1 means none was assigned. The item gets an empty inventory
            // of the container list, and this inventory is recorded as its owner.
            if (containers && HasSemantic(item.semantics, kSemInventory) &&
                GetObjectSemantic(item.semantics, kSemInventory) < 1) {
                const int32_t contents = containers->CreateInventory();
                SetObjectSemantic(inventory.Item(entry).semantics, kSemInventory, contents);
                containers->SetContainerOwner(contents, {m_list, inventory.Index()});
                changed = true;
            }
            ++entry;
        }
        return changed;
    });
}

// Takes the generated and treasure marks off the items. AssignContainerInventories picks the items
// to drop by these marks, so it has to run before this pass.
void TInventoryManager::StripItemSemantics()
{
    ForEachInventory([](TInventory& inventory) {
        bool changed = false;
        for (int32_t entry = 0; entry < inventory.EntryCount(); ++entry) {
            ObjectSemantics& semantics = inventory.Item(entry).semantics;
            // Tested before the removal, since afterwards nothing would show that the entry had
            // changed.
            if (HasSemantic(semantics, kSemGenerated) || HasSemantic(semantics, kSemTreasure))
                changed = true;
            RemoveObjectSemantic(semantics, kSemGenerated);
            RemoveObjectSemantic(semantics, kSemTreasure);
        }
        return changed;
    });
}

// Rebuilds an entry's semantics from the defaults of its object type and carries over a chosen few
// of its own. Values in neither group are lost, among them an item statistic the defaults do not
// have. An entry of unknown type stays as it is.
void TInventoryManager::RefreshEntry(TInventoryItem& item)
{
    if (!m_objects || item.objectType < 0 || item.objectType >= m_objects->ParentCount())
        return;
    const ObjectSemantics& defaults = m_objects->Parent(item.objectType).defaults;
    const ObjectSemantics& old = item.semantics;
    ObjectSemantics rebuilt = defaults;
    // These four are kept only when the type still has them by default; the group after it is kept
    // even when the type does not.
    for (int bit : {kSemDoor, kSemChest, kSemLever, kSemKey})
        if (HasSemantic(defaults, bit) && HasSemantic(old, bit))
            SetObjectSemantic(rebuilt, bit, GetObjectSemantic(old, bit));
    for (int bit : {kSemCount, kSemStoryId, kSemFunction, kSemFunctionParameter, kSemValue, kSemItemClass,
                    kSemProperty})
        if (HasSemantic(old, bit))
            SetObjectSemantic(rebuilt, bit, GetObjectSemantic(old, bit));
    TInventoryManager* containers = g_InventoryManagers[kContainerList];
    int32_t contents = 0;
    if (HasSemantic(defaults, kSemInventory)) {
        contents = HasSemantic(old, kSemInventory) ? GetObjectSemantic(old, kSemInventory) : 0;
        // An existing contents index is kept, so the container does not lose its items; only one
        // below 1 gets a new inventory.
        if (contents < 1 && containers)
            contents = containers->CreateInventory();
        SetObjectSemantic(rebuilt, kSemInventory, contents);
    }
    // The old semantics are a reference to the item's own, so the values to keep had to be copied
    // before this call.
    if (HasSemantic(old, kSemItemClass) && HasSemantic(old, kSemItemStatistic))
        g_ItemLinkManager.DropDerivedStatistic(item.semantics);
    if (HasSemantic(defaults, kSemInventory) && containers && contents >= 1) {
        // The contents follow their container: they take its property value, or lose theirs when
        // it has none.
        const bool owned = HasSemantic(item.semantics, kSemProperty);
        const int owner = GetObjectSemantic(item.semantics, kSemProperty);
        TInventory* inside = containers->GetInventory(contents);
        for (int32_t entry = 0; entry < inside->EntryCount(); ++entry) {
            ObjectSemantics& semantics = inside->Item(entry).semantics;
            if (owned)
                SetObjectSemantic(semantics, kSemProperty, owner);
            else
                RemoveObjectSemantic(semantics, kSemProperty);
        }
        ReleaseInventory(inside, true);
    }
    // Replaced last, because the steps above still read the item's former values.
    item.semantics = rebuilt;
}

void TInventoryManager::RefreshItemSemantics()
{
    ForEachInventory([this](TInventory& inventory) {
        for (int32_t entry = 0; entry < inventory.EntryCount(); ++entry)
            RefreshEntry(inventory.Item(entry));
        // Rebuilding does not report whether anything differed, so each inventory counts as
        // changed and is written back.
        return true;
    });
}

namespace {

int32_t ContainerWeight(int32_t index)
{
    TInventoryManager* containers = g_InventoryManagers[kContainerList];
    // An index at the count or past it must stop here, because GetInventory would answer it by
    // creating an inventory.
    if (!containers || index < 0 || index >= containers->GetCount())
        return 0;
    TInventory* inventory = containers->GetInventory(index);
    const int32_t weight = inventory->GetTotalWeight();
    ReleaseInventory(inventory, false);
    return weight;
}

} // namespace

void CreateInventoryManagers(CObjectManager* objects, const char* const* baseNames)
{
    // The old managers go first, so that their changes are written and their files closed before
    // the same files are opened again.
    DestroyInventoryManagers();
    for (int32_t list = 0; list < kInventoryListCount; ++list)
        g_InventoryManagers[list] =
            new TInventoryManager(objects, baseNames ? baseNames[list] : kInventoryListNames[list], list);
    InstallContainerWeight();
}

void InstallContainerWeight()
{
    // The hook stays installed after the managers are destroyed; ContainerWeight then finds no
    // container list and returns 0.
    g_ObjectSeams.containerWeight = ContainerWeight;
}

void DestroyInventoryManagers()
{
    // Taken by reference so that the array slot itself becomes null. Slots already empty do no
    // harm, which lets CreateInventoryManagers call this the first time.
    for (TInventoryManager*& manager : g_InventoryManagers) {
        delete manager;
        manager = nullptr;
    }
}
