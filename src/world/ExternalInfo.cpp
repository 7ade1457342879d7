/*
 * Keeps per-object data as fixed-size records in one open binary file, addressed by record index,
 * and manages which indices are free. Reads go through ReadExternalRecord or load the whole file
 * at once, and single-record writes end in WriteRecordAt, which fills gaps and flushes. Free
 * indices sit in a list in memory, read from a second file on opening and written back only
 * through SaveFreeList; AllocExternalInfo takes from it before growing the record file. A store
 * can also be written as a delta against a base file, from which a free function rebuilds both
 * files. OpenExternalInfo comes first, as the record methods work on the file it opens.
 */
#include "world/ObjectStore.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSeams.h"

#include <algorithm>
#include <cstring>

namespace {

// Semantic 23 belongs to object types only; it never stays in a record.
void DropCanCarry(ObjectSemantics& semantics)
{
    // A mask of -1 is passed over, so it stays exactly -1.
    if (semantics.mask != -1)
        RemoveObjectSemantic(semantics, kSemCanCarry);
}

// The casts keep only the low 16 bits: an x of 65536 is stored as 0 and a parent of -1 as 65535.
// Range checks are left to the caller.
ExternalObjectInfo MakeRecord(const ObjectSemantics& semantics, int32_t x, int32_t y, int32_t height, int32_t parent)
{
    ExternalObjectInfo record;
    record.semantics = semantics;
    record.x = uint16_t(x);
    record.y = uint16_t(y);
    record.height = int16_t(height);
    record.parent = uint16_t(parent);
    return record;
}

// Leaves the file position behind the data read; a caller that needs the old position must restore
// it. A null file gives an empty result.
std::vector<uint8_t> ReadWholeFile(FILE* file)
{
    std::vector<uint8_t> bytes;
    if (!file)
        return bytes;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size <= 0)
        return bytes;
    bytes.resize(size_t(size));
    // Shrinks to what was really read, so a short read leaves no zero bytes at the end that could
    // pass for records.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

// A file that can't be opened gives the same empty result as an empty one.
std::vector<uint8_t> ReadWholeFile(const char* name)
{
    FILE* file = GameFopen(name, "rb");
    std::vector<uint8_t> bytes = ReadWholeFile(file);
    if (file)
        std::fclose(file);
    return bytes;
}

} // namespace

void CObjectStore::OpenExternalInfo(const char* fileName, const char* freeListFile)
{
    if (m_external)
        std::fclose(m_external);
    m_externalName = fileName ? fileName : "";
    m_freeListName = freeListFile ? freeListFile : "";
    // This mode reads and writes an existing file but does not create one, so a missing file ends
    // in the error below.
    m_external = GameFopen(m_externalName.c_str(), "rb+");
    if (!m_external)
        FatalError("Can't open %s", m_externalName.c_str());
    // Emptied before the read because ReadExtFree creates a missing list file from the list in
    // memory; otherwise entries of the previously opened store would be written into it.
    m_freeList.clear();
    ReadExtFree(m_freeListName.c_str());
}

void CObjectStore::CloseExternalInfo()
{
    if (m_external)
        std::fclose(m_external);
    // Methods here test for null to see that no file is open. The free list stays in memory and is
    // not saved by closing.
    m_external = nullptr;
}

int32_t CObjectStore::GetExternalCount()
{
    if (!m_external)
        return 0;
    std::fseek(m_external, 0, SEEK_END);
    // The division ignores an incomplete record at the end: with 28-byte records, 60 bytes count
    // as 2. The call leaves the file position at the end.
    return int32_t(std::ftell(m_external) / kExternalRecordSize);
}

// On failure the caller still gets a defined value, a free record. WriteExternalInfo and
// GetExternalMask rely on this, since they do not look at the result.
bool CObjectStore::ReadExternalRecord(int32_t index, ExternalObjectInfo* record)
{
    uint8_t bytes[kExternalRecordSize];
    if (index < 0 || !m_external || std::fseek(m_external, long(index) * kExternalRecordSize, SEEK_SET) != 0 ||
        std::fread(bytes, kExternalRecordSize, 1, m_external) != 1) {
        *record = FreeExternalRecord();
        return false;
    }
    *record = ReadExternalRecordBytes(bytes);
    DropCanCarry(record->semantics);
    return true;
}

// Stops at the first failure: that slot holds a free record and those after it are untouched.
bool CObjectStore::ReadExternalRecords(int32_t first, int32_t count, ExternalObjectInfo* records)
{
    for (int32_t i = 0; i < count; ++i)
        if (!ReadExternalRecord(first + i, &records[i]))
            return false;
    return true;
}

// A negative index or a closed file is ignored without an error. With 5 records in the file,
// writing index 8 first puts free records at 5, 6 and 7.
void CObjectStore::WriteRecordAt(int32_t index, const ExternalObjectInfo& record)
{
    if (index < 0 || !m_external)
        return;
    // A record past the end would leave a hole of zero records, which read
    // as objects of type 0: the gap is filled with free records.
    for (int32_t gap = GetExternalCount(); gap < index; ++gap)
        WriteBytesAt(gap, FreeExternalRecord());
    WriteBytesAt(index, record);
    // Others copy the file by name (saving, switching maps).
    if (std::fflush(m_external) != 0)
        FatalError("Can't write %s", m_externalName.c_str());
}

// Makes no checks and does not flush; WriteRecordAt ensures an open file and a valid index, and
// flushes once after the last write.
void CObjectStore::WriteBytesAt(int32_t index, const ExternalObjectInfo& record)
{
    uint8_t bytes[kExternalRecordSize];
    WriteExternalRecordBytes(record, bytes);
    if (std::fseek(m_external, long(index) * kExternalRecordSize, SEEK_SET) != 0 ||
        std::fwrite(bytes, kExternalRecordSize, 1, m_external) != 1)
        FatalError("Can't write %s", m_externalName.c_str());
}

// Semantic 23 is removed from the caller's own record too, not just from what is written.
void CObjectStore::WriteExternalRecord(int32_t index, ExternalObjectInfo* record)
{
    DropCanCarry(record->semantics);
    WriteRecordAt(index, *record);
}

// Takes over only the semantics; position, height and parent in the record are not passed on. On
// -1 the instance is unchanged.
int CObjectStore::ReadExternalInfo(CObjectInstance* instance)
{
    if (instance->externalIndex < 0)
        return -1;
    ExternalObjectInfo record;
    if (!ReadExternalRecord(instance->externalIndex, &record))
        return -1;
    instance->semantics = record.semantics;
    instance->flags |= kInstanceExternalRead;
    return 0;
}

int CObjectStore::WriteExternalInfo(CObjectInstance* instance)
{
    if (instance->externalIndex < 0)
        return -1;
    ExternalObjectInfo record;
    // The old record is read first so that its position, height and parent survive; only the
    // semantics are replaced.
    ReadExternalRecord(instance->externalIndex, &record);
    DropCanCarry(instance->semantics);
    record.semantics = instance->semantics;
    WriteRecordAt(instance->externalIndex, record);
    return 0;
}

// Replaces the whole record, whereas WriteExternalInfo keeps the stored position, height and
// parent.
void CObjectStore::StoreInstanceInfo(CObjectInstance* instance, int32_t x, int32_t y, int32_t height, int32_t parent)
{
    WriteRecordAt(instance->externalIndex, MakeRecord(instance->semantics, x, y, height, parent));
}

void CObjectStore::StoreExternalInfo(int32_t index, const ObjectSemantics& semantics, int32_t x, int32_t y,
                                     int32_t height, int32_t parent)
{
    if (index < 0)
        return;
    ExternalObjectInfo record = MakeRecord(semantics, x, y, height, parent);
    // Works on the copy in the record, because the caller's semantics are const.
    DropCanCarry(record.semantics);
    WriteRecordAt(index, record);
}

// Index -1 means no record and gives 0; another index that can't be read gives the mask of a free
// record.
int32_t CObjectStore::GetExternalMask(int32_t index)
{
    if (index == -1)
        return 0;
    ExternalObjectInfo record;
    ReadExternalRecord(index, &record);
    return record.semantics.mask;
}

// Gives for each whole record the mask GetExternalMask would return, but with one read of the file
// instead of a seek and a read per index.
std::vector<int32_t> CObjectStore::ReadExternalMasks()
{
    const std::vector<uint8_t> bytes = ReadWholeFile(m_external);
    std::vector<int32_t> masks(bytes.size() / kExternalRecordSize);
    for (size_t i = 0; i < masks.size(); ++i) {
        ExternalObjectInfo record = ReadExternalRecordBytes(&bytes[i * kExternalRecordSize]);
        DropCanCarry(record.semantics);
        masks[i] = record.semantics.mask;
    }
    return masks;
}

int32_t CObjectStore::AllocExternalInfo()
{
    // The list is read again at every map switch and load, unchecked: an
    // entry that names no free record inside the file is dropped here, so
    // that no object's record is overwritten and no gap of records is
    // written up to a far index.
    const int32_t count = GetExternalCount();
    for (int32_t& entry : m_freeList) {
        if (entry == -1)
            continue;
        const int32_t index = entry;
        // The slot is emptied before the check, so the entry is used up whether it proves good or
        // not. With 10 records and the list {-1, 7, 3}, where 7 is in use and 3 is free, the call
        // returns 3 and leaves three empty slots.
        entry = -1;
        ExternalObjectInfo record;
        if (index >= 0 && index < count && ReadExternalRecord(index, &record) && IsFreeRecord(record))
            return index;
        DebugPrint("Redundant entry in eol at %d", index);
    }
    // Reserved at once, so that a second allocation before the caller writes
    // cannot hand out the same record.
    const int32_t index = GetExternalCount();
    WriteRecordAt(index, FreeExternalRecord());
    return index;
}

// Reuses an emptied slot (-1) before growing the list. An index of -1 passes the duplicate test
// and at most adds an empty slot.
void CObjectStore::AddToFreeList(int32_t index)
{
    // The same record twice on the list would be handed to two objects.
    if (index != -1 && std::find(m_freeList.begin(), m_freeList.end(), index) != m_freeList.end())
        return;
    auto empty = std::find(m_freeList.begin(), m_freeList.end(), -1);
    if (empty != m_freeList.end())
        *empty = index;
    else
        m_freeList.push_back(index);
}

// Both steps are needed: AllocExternalInfo finds the index through the list, but hands it out only
// if the record itself reads as free.
void CObjectStore::FreeExternalInfo(int32_t index)
{
    AddToFreeList(index);
    if (index != -1)
        ClearExternalRecord(index);
}

void CObjectStore::ClearExternalRecord(int32_t index)
{
    if (index < 0)
        return;
    // The hook is optional and runs before the overwrite, while the record still holds its old
    // content.
    if (g_ObjectSeams.dropStoryObject)
        g_ObjectSeams.dropStoryObject(index);
    WriteRecordAt(index, FreeExternalRecord());
}

bool WriteExternalFreeList(const char* fileName, const std::vector<int32_t>& list)
{
    FILE* file = GameFopen(fileName, "wb");
    if (!file)
        return false;
    // The count covers empty slots as well, so entries of -1 are written and read back like the
    // others.
    bool ok = WriteLE32(file, int32_t(list.size()));
    for (int32_t entry : list)
        ok = ok && WriteLE32(file, entry);
    // The close comes first in the condition so that it runs even after a failed write; buffered
    // data may also fail only at this point.
    return std::fclose(file) == 0 && ok;
}

void CObjectStore::SaveFreeList(const char* fileName) const
{
    if (!WriteExternalFreeList(fileName, m_freeList))
        FatalError("Error creating %s", fileName);
}

void CObjectStore::ReadExtFree(const char* fileName)
{
    FILE* file = GameFopen(fileName, "rb");
    if (!file) {
        // A missing list file is created from the current list and then reopened, so a new store
        // starts with a readable file.
        SaveFreeList(fileName);
        file = GameFopen(fileName, "rb");
        if (!file)
            FatalError("Error reading %s", fileName);
    }
    m_freeList.clear();
    // A damaged list keeps the entries that are whole; the start-up check
    // drops those that name no free record.
    int32_t count = 0;
    int32_t entry = 0;
    if (ReadLE32(file, count)) {
        // The count is limited to the entries present: a count of 100 with 12 bytes left reads 3.
        // A negative count stays negative and the loop does not run.
        count = int32_t(std::min<int64_t>(count, BytesLeftInFile(file) / 4));
        for (int32_t i = 0; i < count && ReadLE32(file, entry); ++i)
            m_freeList.push_back(entry);
    }
    std::fclose(file);
}

bool CObjectStore::SaveExternalInfo(const char* fileName)
{
    // ReadWholeFile moves the position of the shared handle, so it is noted here and restored
    // after the read.
    const long position = m_external ? std::ftell(m_external) : 0;
    const std::vector<uint8_t> bytes = ReadWholeFile(m_external);
    if (m_external)
        std::fseek(m_external, position, SEEK_SET);
    FILE* out = GameFopen(fileName, "wb");
    if (!out)
        return false;
    // Empty data is handled apart because fwrite returns 0 for a size of 0, which would look like
    // a failure. With no file open, an empty file is written and counts as success.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, out) == 1;
    return std::fclose(out) == 0 && ok;
}

// Makes records and free list agree in two passes: the first frees records that are unlisted or
// have an invalid parent, the second empties list entries that do not hold. It works on a copy of
// the records, which must follow each repair.
void CObjectStore::CheckExternalInfo()
{
    const int32_t count = GetExternalCount();
    std::vector<ExternalObjectInfo> records(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        ReadExternalRecord(i, &records[size_t(i)]);
    std::vector<bool> listed(records.size(), false);
    for (int32_t entry : m_freeList)
        if (entry >= 0 && entry < count)
            listed[size_t(entry)] = true;

    int32_t fixes = 0;
    int32_t redundant = 0;
    for (int32_t i = 0; i < count; ++i) {
        ExternalObjectInfo& record = records[size_t(i)];
        // A free record is in order when it is listed; an unlisted one falls through to be added,
        // as it would otherwise never be handed out again. A record in use is accepted if its
        // parent is below ParentCount().
        if (IsFreeRecord(record)) {
            if (listed[size_t(i)])
                continue;
        } else if (record.parent < ParentCount()) {
            continue;
        } else {
            DebugPrint("Corrupt entry in eol at %d", i);
        }
        FreeExternalInfo(i);
        // FreeExternalInfo changed the file; the copy has to match, or the second pass would throw
        // out the entry just added.
        record = FreeExternalRecord();
        listed[size_t(i)] = true;
        ++fixes;
    }

    // Entries must name free records inside the file, each once.
    std::vector<bool> seen(records.size(), false);
    for (int32_t& entry : m_freeList) {
        if (entry == -1)
            continue;
        const bool inside = entry >= 0 && entry < count;
        // With 10 records and record 4 free, the list {4, 4, 90} keeps its first entry and empties
        // the other two, giving 2 redundant entries.
        if (inside && IsFreeRecord(records[size_t(entry)]) && !seen[size_t(entry)]) {
            seen[size_t(entry)] = true;
            continue;
        }
        DebugPrint("Redundant entry in eol at %d", entry);
        entry = -1;
        ++fixes;
        ++redundant;
    }

    if (fixes == 0)
        return;
    Warning("Corrupted extfree.000 (%d entries) Auto fixed it.", fixes);
    if (redundant)
        Warning("Possible redundant entries = %d", redundant);
    // The repaired records were written as they were found; the list is saved once, and only if
    // something changed.
    SaveFreeList(m_freeListName.c_str());
}

// Compares raw record bytes with the base file. Records the base has beyond the current count need
// no entry, since the leading count already ends the rebuilt file before them.
void CObjectStore::WriteDelta(const char* baseFileName, FILE* out)
{
    const std::vector<uint8_t> current = ReadWholeFile(m_external);
    const std::vector<uint8_t> base = ReadWholeFile(baseFileName);
    const int32_t n = int32_t(current.size() / kExternalRecordSize);
    const int32_t m = int32_t(base.size() / kExternalRecordSize);
    // The record count, the number of changed records and each with its
    // index, then the free list: the count tells a reader where they end.
    std::vector<int32_t> changed;
    for (int32_t i = 0; i < n; ++i)
        if (i >= m || std::memcmp(current.data() + size_t(i) * kExternalRecordSize,
                                  base.data() + size_t(i) * kExternalRecordSize, kExternalRecordSize) != 0)
            changed.push_back(i);
    bool ok = WriteLE32(out, n) && WriteLE32(out, int32_t(changed.size()));
    for (int32_t i : changed)
        ok = ok && WriteLE32(out, i) &&
             std::fwrite(current.data() + size_t(i) * kExternalRecordSize, kExternalRecordSize, 1, out) == 1;
    ok = ok && WriteLE32(out, int32_t(m_freeList.size()));
    for (int32_t entry : m_freeList)
        ok = ok && WriteLE32(out, entry);
    if (!ok)
        FatalError("Can't write the object delta");
}

// Empties the record file but not the free list in memory. Old entries then lie beyond the record
// count, and AllocExternalInfo discards them.
void CObjectStore::ZapExternalInfo()
{
    if (m_external)
        std::fclose(m_external);
    m_external = GameFopen(m_externalName.c_str(), "wb+");
    if (!m_external)
        FatalError("Error zapping objects.000");
    Warning("Zapped objects.000");
}

// Widens a file of bare semantics records to full records. The store is left closed afterwards, so
// OpenExternalInfo must be called before records are used again.
void CObjectStore::ConvertExternalInfo(const char* outputFileName)
{
    const std::vector<uint8_t> old = ReadWholeFile(m_external);
    FILE* out = GameFopen(outputFileName, "wb");
    if (!out)
        FatalError("Error creating %s", outputFileName);
    bool ok = true;
    uint8_t bytes[kExternalRecordSize];
    for (size_t at = 0; at + kSemanticsRecordSize <= old.size() && ok; at += kSemanticsRecordSize) {
        std::memcpy(bytes, old.data() + at, kSemanticsRecordSize);
        // The old layout has nothing for the rest of the record; each of those bytes is set to
        // 0xFF.
        std::memset(bytes + kSemanticsRecordSize, 0xFF, kExternalRecordSize - kSemanticsRecordSize);
        ok = std::fwrite(bytes, kExternalRecordSize, 1, out) == 1;
    }
    if (std::fclose(out) != 0 || !ok)
        FatalError("Error creating %s", outputFileName);
    if (m_external)
        std::fclose(m_external);
    m_external = nullptr;
}

namespace {

// The delta's layout: the record count n, the number of changed records,
// each as {int32 index, 28-byte record} in rising index order below n, then
// the free list (int32 count and its entries) to the end.
struct DeltaLayout {
    // Byte offsets into the delta, one per changed record: the index lies at the offset and the
    // record 4 bytes after it.
    std::vector<size_t> entries;
    // The byte offset of the free list's count, not the number of free entries.
    size_t freeCount = 0;
};

// Checks the whole delta before output is created, so the rebuild can follow the offsets without
// testing bounds again.
bool ReadDeltaLayout(const uint8_t* delta, size_t size, int32_t records, DeltaLayout* layout)
{
    if (size < 8)
        return false;
    const int32_t changed = GetLE32(delta + 4);
    const size_t entrySize = 4 + kExternalRecordSize;
    // Dividing the space left avoids an overflow that multiplying the count could cause. With
    // 32-byte entries, a delta of 72 bytes can hold at most (72 - 8) / 32 = 2.
    if (changed < 0 || size_t(changed) > (size - 8) / entrySize)
        return false;
    int32_t previous = -1;
    for (int32_t i = 0; i < changed; ++i) {
        const size_t at = 8 + size_t(i) * entrySize;
        const int32_t index = GetLE32(delta + at);
        // Starting from -1, this rejects negative, repeated and falling indices. The rebuild needs
        // the rising order because it passes over the entries once.
        if (index <= previous || index >= records)
            return false;
        layout->entries.push_back(at);
        previous = index;
    }
    layout->freeCount = 8 + size_t(changed) * entrySize;
    if (size - layout->freeCount < 4)
        return false;
    const int32_t free = GetLE32(delta + layout->freeCount);
    // The list must fill the rest exactly; the remainder test is needed because the division alone
    // would accept 1 to 3 stray bytes.
    return free >= 0 && size_t(free) == (size - layout->freeCount - 4) / 4 &&
           (size - layout->freeCount - 4) % 4 == 0;
}

} // namespace

// Writes the results under new names, objects.new and extfree.new, and only reads the base file.
void CreateExternalObjectInfoFromDelta(const char* baseFileName, const uint8_t* delta, size_t size)
{
    const std::vector<uint8_t> base = ReadWholeFile(baseFileName);
    const int32_t m = int32_t(base.size() / kExternalRecordSize);
    const int32_t n = size >= 4 ? GetLE32(delta) : -1;
    DeltaLayout layout;
    if (n < 0 || !ReadDeltaLayout(delta, size, n, &layout))
        FatalError("Damaged object delta");

    FILE* out = GameFopen("objects.new", "wb");
    if (!out)
        FatalError("Error creating %s", "objects.new");
    size_t next = 0;
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        const uint8_t* record;
        // Merges two sorted sources. With n = 4, a base of 3 records and entries for 1 and 3, the
        // output is base 0, delta 1, base 2, delta 3. An index found in neither source is an
        // error.
        if (next < layout.entries.size() && GetLE32(delta + layout.entries[next]) == i) {
            record = delta + layout.entries[next] + 4;
            ++next;
        } else if (i < m) {
            record = base.data() + size_t(i) * kExternalRecordSize;
        } else {
            std::fclose(out);
            FatalError("Original file is too short in CreateExternalObjectInfoFromDelta !!!");
        }
        ok = std::fwrite(record, kExternalRecordSize, 1, out) == 1;
    }
    if (std::fclose(out) != 0 || !ok)
        FatalError("Error creating %s", "objects.new");

    FILE* freeOut = GameFopen("extfree.new", "wb");
    if (!freeOut)
        FatalError("Can't open extfree.new");
    // Count and entries are copied as they stand, since the delta stores them in the layout that
    // ReadExtFree expects. The layout check guarantees at least the 4 bytes of the count.
    const size_t freeBytes = size - layout.freeCount;
    ok = std::fwrite(delta + layout.freeCount, freeBytes, 1, freeOut) == 1;
    if (std::fclose(freeOut) != 0 || !ok)
        FatalError("Error creating %s", "extfree.new");
}
