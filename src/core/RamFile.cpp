/*
 * Keeps a record file's index and data as two heap blocks and serves reads and writes from them.
 * Locate turns record numbers into a checked byte range of the data; ReadRange copies from that
 * range, and Write uses it to replace an existing item. The byte counts say how much of each block
 * is in use and the capacities how much it can hold, so a count must not pass its capacity.
 * TBufferedRamFile fills the blocks from a file pair through Adopt, works on them with the
 * inherited methods and writes both out whole through TReplacementFile.
 */
#include "core/Error.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "core/ReplacementFile.h"
#include "platform/win32/GamePath.h"

#include <climits>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------- TRamFile

TRamFile::TRamFile(int32_t recordSize, int32_t offsetPosition) : TIndexFile(recordSize, offsetPosition)
{
}

TRamFile::~TRamFile()
{
    FreeParts();
}

void TRamFile::FreeParts()
{
    MemFree(m_index);
    MemFree(m_data);
    m_index = nullptr;
    m_data = nullptr;
    m_indexBytes = 0;
    m_dataBytes = 0;
    m_dataCapacity = 0;
    m_indexCapacity = 0;
}

// Takes ownership of both blocks, so the caller must not free them afterwards. The blocks held
// before are freed first, and a null block counts as size 0 whatever size is passed.
void TRamFile::Adopt(unsigned char* index, int32_t indexSize, unsigned char* data, int32_t dataSize)
{
    FreeParts();
    m_index = index;
    m_indexBytes = index ? indexSize : 0;
    m_data = data;
    m_dataBytes = data ? dataSize : 0;
    // The capacity starts equal to the size, so the first write that needs more room reallocates.
    m_dataCapacity = m_dataBytes;
    m_indexCapacity = m_indexBytes;
}

// The blocks and their capacities stay, so items written after this reuse the memory already held.
int32_t TRamFile::Open(const char*)
{
    m_indexBytes = 0;
    m_dataBytes = 0;
    return 0;
}

const char* TRamFile::GetDataName()
{
    return "";
}

const char* TRamFile::GetIndexName()
{
    return "";
}

void TRamFile::Close()
{
    FreeParts();
}

int32_t TRamFile::Count()
{
    // A record size of 0 or less gives no records instead of a division by zero.
    return RecordSize() > 0 ? m_indexBytes / RecordSize() : 0;
}

int32_t TRamFile::Flush(int32_t)
{
    return 0;
}

int32_t TRamFile::GetDataSize()
{
    return m_dataBytes;
}

int32_t TRamFile::GetIndexSize()
{
    return m_indexBytes;
}

int32_t TRamFile::Locate(int32_t first, int32_t count, int32_t* offset, int32_t* length)
{
    if (!m_index || count < 1)
        return -1;
    int32_t records = Count();
    // Comparing with records - first, rather than adding first and count, cannot overflow for a
    // huge count.
    if (first < 0 || first >= records || count > records - first)
        return -3;
    int32_t start = GetOffset(m_index + size_t(first) * size_t(RecordSize()));
    int32_t last = first + count - 1;
    // With offsets 0, 10 and 25 and 40 data bytes, first 1 and count 1 give 10 to 25, length 15;
    // first 1 and count 2 reach the last record, so the end is 40 and the length 30.
    int32_t end = last == records - 1 ? m_dataBytes : GetOffset(m_index + size_t(last + 1) * size_t(RecordSize()));
    // Offsets come from stored records and may be damaged; the copies in ReadRange and Write rely
    // on this check to stay inside the data block.
    if (start < 0 || end < start || end > m_dataBytes) {
        Warning("Fatal error in TRamFile.");
        return -7;
    }
    *offset = start;
    *length = end - start;
    return 0;
}

int32_t TRamFile::ReadRange(int32_t first, int32_t count, void** records, void** data)
{
    int32_t offset = 0;
    int32_t length = 0;
    // Checked before a buffer is allocated, so a bad range leaves the caller's pointers as they
    // were.
    int32_t result = Locate(first, count, &offset, &length);
    if (result != 0)
        return result;
    size_t recordBytes = size_t(count) * size_t(RecordSize());
    // Remembers whether the record buffer is made here: if the data buffer then fails, that one is
    // freed again, while a buffer supplied by the caller is left alone.
    bool ownRecords = records && !*records;
    if (records) {
        if (!BufferFor(records, int32_t(recordBytes)))
            return -8;
        std::memcpy(*records, m_index + size_t(first) * size_t(RecordSize()), recordBytes);
    }
    // When the items are empty, the data pointer is not touched, so a null one stays null and the
    // result is 0.
    if (length > 0 && data) {
        if (!BufferFor(data, length)) {
            if (ownRecords) {
                MemFree(*records);
                *records = nullptr;
            }
            return -8;
        }
        std::memcpy(*data, m_data + offset, size_t(length));
    }
    return length;
}

int32_t TRamFile::Read(int32_t index, void** record, void** data)
{
    return ReadRange(index, 1, record, data);
}

int32_t TRamFile::ReadNext(int32_t index, void** record, void** data)
{
    return ReadRange(index, 1, record, data);
}

// Blocks grow by half again so appending n records copies O(n) bytes.
static int32_t RamBlockCapacity(int32_t capacity, int32_t wanted)
{
    // Computed in 64 bits so that the growth cannot overflow. A capacity of 100 with 120 wanted
    // gives 150; with 400 wanted it gives 400. If half again would pass int32, exactly the wanted
    // size is taken.
    int64_t grown = int64_t(capacity) + capacity / 2;
    if (grown < wanted)
        grown = wanted;
    return grown > INT32_MAX ? wanted : int32_t(grown);
}

bool TRamFile::ReserveData(int32_t dataSize)
{
    if (dataSize <= m_dataCapacity)
        return true;
    int32_t capacity = RamBlockCapacity(m_dataCapacity, dataSize);
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(m_data, size_t(capacity)));
    // The old block stays in m_data with its capacity, so a failed growth loses no contents.
    if (!grown)
        return false;
    m_data = grown;
    m_dataCapacity = capacity;
    return true;
}

bool TRamFile::ReserveIndex(int32_t indexSize)
{
    if (indexSize <= m_indexCapacity)
        return true;
    int32_t capacity = RamBlockCapacity(m_indexCapacity, indexSize);
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(m_index, size_t(capacity)));
    if (!grown)
        return false;
    m_index = grown;
    m_indexCapacity = capacity;
    return true;
}

int32_t TRamFile::Write(int32_t index, const void* record, const void* data, int32_t length)
{
    int32_t recordSize = RecordSize();
    // The four offset bytes must lie inside the record: with 12-byte records the position may be 0
    // to 8.
    if (!record || length < 0 || (length > 0 && !data) || recordSize < 4 || OffsetPosition() < 0 ||
        OffsetPosition() > recordSize - 4)
        return -1;
    int32_t count = Count();

    if (index < 0 || index >= count) {
        // Sizes stay within int32, as the reads expect them.
        if (int64_t(m_dataBytes) + length > INT32_MAX || int64_t(m_indexBytes) + recordSize > INT32_MAX)
            return -1;
        // Both blocks get their room before a byte count changes, so running out of memory in
        // either leaves the stored items as they were.
        if (!ReserveData(m_dataBytes + length))
            return -8;
        if (!ReserveIndex(m_indexBytes + recordSize))
            return -8;
        unsigned char* stored = m_index + m_indexBytes;
        std::memcpy(stored, record, size_t(recordSize));
        // The new item starts at the old end of the data, whatever offset the caller's record
        // held.
        SetOffset(stored, m_dataBytes);
        if (length > 0)
            std::memcpy(m_data + m_dataBytes, data, size_t(length));
        m_indexBytes += recordSize;
        m_dataBytes += length;
        return 0;
    }

    int32_t offset = 0;
    int32_t oldLength = 0;
    int32_t result = Locate(index, 1, &offset, &oldLength);
    if (result != 0)
        return result;
    if (int64_t(m_dataBytes) - oldLength + length > INT32_MAX)
        return -1;
    int32_t difference = length - oldLength;
    // The following items move: each must lie after this one and inside the
    // data, so that its shifted offset does too.
    if (difference != 0) {
        for (int32_t i = index + 1; i < count; ++i) {
            const int32_t at = GetOffset(m_index + size_t(i) * size_t(recordSize));
            if (at < offset + oldLength || at > m_dataBytes)
                return -17;
        }
    }
    // Room is made before the tail moves, since a longer item pushes it past the old end. The
    // block may change its address here, which is why positions are kept as offsets and not as
    // pointers.
    if (!ReserveData(m_dataBytes + difference))
        return -8;
    // Item at offset 10, old length 15, new length 20, 40 data bytes: the difference is 5, the
    // tail of 15 bytes moves from 25 to 30, the data becomes 45 bytes and each following offset
    // rises by 5. The ranges can overlap, hence memmove.
    int32_t tail = m_dataBytes - offset - oldLength;
    if (difference != 0 && tail > 0)
        std::memmove(m_data + offset + length, m_data + offset + oldLength, size_t(tail));
    if (length > 0)
        std::memcpy(m_data + offset, data, size_t(length));
    m_dataBytes += difference;

    unsigned char* stored = m_index + size_t(index) * size_t(recordSize);
    // The copy overwrites the offset field with the caller's value, so SetOffset has to follow it.
    std::memcpy(stored, record, size_t(recordSize));
    SetOffset(stored, offset);
    if (difference != 0) {
        for (int32_t i = index + 1; i < count; ++i) {
            unsigned char* following = m_index + size_t(i) * size_t(recordSize);
            SetOffset(following, GetOffset(following) + difference);
        }
    }
    return 0;
}

int32_t TRamFile::ReadRecord(int32_t index, void** record)
{
    if (!m_index || !record || index < 0 || index >= Count())
        return -1;
    if (!BufferFor(record, RecordSize()))
        return -1;
    std::memcpy(*record, m_index + size_t(index) * size_t(RecordSize()), size_t(RecordSize()));
    return 0;
}

// Unlike Write, this stores the offset field just as the caller gives it, so a record being
// changed must keep the offset it was read with, or its item and the end of the one before it
// shift.
int32_t TRamFile::WriteRecord(int32_t index, const void* record)
{
    if (!m_index || !record || index < 0 || index >= Count())
        return -1;
    std::memcpy(m_index + size_t(index) * size_t(RecordSize()), record, size_t(RecordSize()));
    return 0;
}

// -------------------------------------------------------- TBufferedRamFile

namespace {

// Reads a whole open file into a new MemAlloc'd block (null when empty).
bool ReadWhole(FILE* file, unsigned char** bytes, int32_t* size)
{
    *bytes = nullptr;
    *size = 0;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    long length = std::ftell(file);
    if (length < 0 || length > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    if (length == 0)
        return true;
    *bytes = static_cast<unsigned char*>(MEM_ALLOC(size_t(length)));
    if (!*bytes || std::fread(*bytes, 1, size_t(length), file) != size_t(length)) {
        MemFree(*bytes);
        *bytes = nullptr;
        return false;
    }
    *size = int32_t(length);
    return true;
}

} // namespace

TBufferedRamFile::TBufferedRamFile(const char* dataPath, const char* indexPath, int32_t recordSize,
                                   int32_t offsetPosition)
    : TRamFile(recordSize, offsetPosition), m_dataPath(dataPath ? dataPath : ""),
      m_indexPath(indexPath ? indexPath : "")
{
}

TBufferedRamFile::~TBufferedRamFile()
{
    // This has to happen here: once the base destructor runs, the paths are gone and it can only
    // free the blocks.
    TBufferedRamFile::Close();
}

const char* TBufferedRamFile::GetDataName()
{
    return m_dataPath.c_str();
}

const char* TBufferedRamFile::GetIndexName()
{
    return m_indexPath.c_str();
}

int32_t TBufferedRamFile::Open(const char* mode)
{
    if (m_dataPath.empty() || !mode)
        return -1;
    FILE* dataFile = GameFopen(m_dataPath.c_str(), mode);
    if (!dataFile)
        return -1;
    FILE* indexFile = GameFopen(m_indexPath.c_str(), mode);
    if (!indexFile) {
        std::fclose(dataFile);
        return -2;
    }
    unsigned char* data = nullptr;
    unsigned char* index = nullptr;
    int32_t dataSize = 0;
    int32_t indexSize = 0;
    bool dataRead = ReadWhole(dataFile, &data, &dataSize);
    bool indexRead = ReadWhole(indexFile, &index, &indexSize);
    std::fclose(dataFile);
    std::fclose(indexFile);
    // One part may have been read although the other failed, so both are freed. Adopt has not run
    // yet, and contents loaded earlier stay in place.
    if (!dataRead || !indexRead) {
        MemFree(data);
        MemFree(index);
        return dataRead ? -2 : -1;
    }
    Adopt(index, indexSize, data, dataSize);
    // "rb" gives false, while "rb+", "r+b" and modes starting with another letter give true. Only
    // a true value lets WriteBack touch the files.
    m_writable = !(mode[0] == 'r' && !std::strchr(mode, '+'));
    return 0;
}

void TBufferedRamFile::WriteWhole(const std::string& path, const unsigned char* bytes, int32_t size)
{
    TReplacementFile replacement;
    bool ok = replacement.Open(path.c_str());
    // A size of 0 skips the write but still commits, which leaves an empty file.
    if (ok && size > 0)
        ok = std::fwrite(bytes, 1, size_t(size), replacement.File()) == size_t(size);
    if (ok)
        ok = replacement.Commit();
    if (!ok) {
        replacement.Abandon();
        // The program ends here; nothing is to be written again on the way out.
        m_writable = false;
        FatalError("Can't write %s", path.c_str());
    }
}

void TBufferedRamFile::WriteBack()
{
    // Without an index block nothing is written, so both files stay as they are.
    if (!m_writable || !IndexBytes())
        return;
    // The data first: an old index over new data still finds its items.
    WriteWhole(m_dataPath, DataBytes(), GetDataSize());
    WriteWhole(m_indexPath, IndexBytes(), GetIndexSize());
}

int32_t TBufferedRamFile::Flush(int32_t)
{
    WriteBack();
    return 0;
}

void TBufferedRamFile::Close()
{
    // Written before the blocks are freed. With the flag cleared afterwards, the Close from the
    // destructor writes nothing more.
    WriteBack();
    FreeParts();
    m_writable = false;
}
