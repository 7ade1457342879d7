/*
 * Keeps items of varying length in a data file and one fixed-size record per item in an index
 * file; four bytes of the record give the item's offset. No length is stored: an item ends where
 * the next one starts, or at the end of the data, so offsets must never fall and a change of
 * length moves all later offsets. Open measures both files, and the other methods work from those
 * sizes. FetchRecord and StoreRecord hide whether the index is in memory; changes made there reach
 * the disk through Flush, which Close calls. Callers pass in the error codes, so the result tells
 * which step failed.
 */
#include "core/Binchunk.h"
#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/RecordFile.h"
#include "core/ReplacementFile.h"
#include "platform/win32/GamePath.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Rewrites of the data file go through a temporary file of this name.
constexpr const char* kChunkTempName = "chunk.tmp";
constexpr int32_t kChunkWholeFileLimit = 4194304;
constexpr int32_t kChunkSize = 65536;

// Gives 0 when the size cannot be found or exceeds 2147483647, the largest offset a record can
// hold.
int32_t FileSize(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long size = std::ftell(file);
    return size > 0 && size <= INT32_MAX ? int32_t(size) : 0;
}

// A plus sign makes even a mode that starts with r writable: rb is read-only, rb+ is not.
bool ReadOnlyMode(const std::string& mode)
{
    return !mode.empty() && mode[0] == 'r' && mode.find('+') == std::string::npos;
}

} // namespace

TIndexFile::TIndexFile(const char* dataPath, const char* indexPath, int32_t recordSize, int32_t offsetPosition,
                       int32_t indexInMemory)
    : m_dataPath(dataPath ? dataPath : ""), m_indexPath(indexPath ? indexPath : ""), m_recordSize(recordSize),
      m_offsetPosition(offsetPosition), m_indexInMemory(indexInMemory ? 1 : 0)
{
}

TIndexFile::TIndexFile(int32_t recordSize, int32_t offsetPosition)
    : m_recordSize(recordSize), m_offsetPosition(offsetPosition)
{
}

TIndexFile::~TIndexFile()
{
    TIndexFile::Close();
    // When the flush inside Close fails, the index memory is still there, so it is released here.
    DropIndex();
}

// The bytes are read as little-endian whatever the host's order. Open has checked that all four
// lie inside the record.
int32_t TIndexFile::GetOffset(const void* record) const
{
    return GetLE32(static_cast<const uint8_t*>(record) + m_offsetPosition);
}

void TIndexFile::SetOffset(void* record, int32_t offset) const
{
    PutLE32(static_cast<uint8_t*>(record) + m_offsetPosition, offset);
}

// A buffer passed in by the caller is used as it is and must hold size bytes. A null pointer is
// replaced by a new block, which then belongs to the caller; size 0 still allocates one byte.
void* TIndexFile::BufferFor(void** address, int32_t size)
{
    if (!*address)
        *address = MEM_ALLOC(size_t(size > 0 ? size : 1));
    return *address;
}

const char* TIndexFile::GetDataName()
{
    return m_dataPath.c_str();
}

const char* TIndexFile::GetIndexName()
{
    return m_indexPath.c_str();
}

int32_t TIndexFile::GetDataSize()
{
    return m_dataSize;
}

int32_t TIndexFile::GetIndexSize()
{
    return m_indexSize;
}

// The division drops an incomplete record at the end: 50 bytes of 16-byte records count as 3.
int32_t TIndexFile::Count()
{
    return m_recordSize > 0 ? m_indexSize / m_recordSize : 0;
}

// An empty index counts as loaded although m_memoryIndex stays null. On failure nothing is kept,
// so the caller must not leave the in-memory mode on.
bool TIndexFile::LoadIndex()
{
    DropIndex();
    m_memoryCount = Count();
    size_t bytes = size_t(m_memoryCount) * size_t(m_recordSize);
    if (bytes == 0)
        return true;
    if (!m_indexFile)
        return false;
    m_memoryIndex = static_cast<unsigned char*>(MEM_ALLOC(bytes));
    if (!m_memoryIndex || std::fseek(m_indexFile, 0, SEEK_SET) != 0 ||
        std::fread(m_memoryIndex, 1, bytes, m_indexFile) != bytes) {
        DropIndex();
        return false;
    }
    return true;
}

void TIndexFile::DropIndex()
{
    MemFree(m_memoryIndex);
    m_memoryIndex = nullptr;
    m_memoryCount = 0;
}

int32_t TIndexFile::Open(const char* mode)
{
    // The offset must fit in the record: with 16-byte records it can start at byte 12 at the
    // latest.
    if (m_dataPath.empty() || !mode || m_recordSize < 4 || m_offsetPosition < 0 ||
        m_offsetPosition > m_recordSize - 4)
        return -1;
    Close();
    m_dataFile = GameFopen(m_dataPath.c_str(), mode);
    if (!m_dataFile)
        return -1;
    m_indexFile = GameFopen(m_indexPath.c_str(), mode);
    if (!m_indexFile) {
        std::fclose(m_dataFile);
        m_dataFile = nullptr;
        return -2;
    }
    m_mode = mode;
    m_dataSize = FileSize(m_dataFile);
    m_indexSize = FileSize(m_indexFile);
    // Measuring left both files at their end; sequential reads start at the first item.
    std::rewind(m_dataFile);
    std::rewind(m_indexFile);
    if (m_indexInMemory && !LoadIndex()) {
        // The index memory is gone after a failed load, so the flag has to go too, or FetchRecord
        // would copy from null. Both files stay open and records come from the index file.
        m_indexInMemory = 0;
        return -3;
    }
    return 0;
}

void TIndexFile::Close()
{
    // Flush needs the open files, so it comes before they are closed. A successful Flush(0) also
    // leaves the in-memory mode, and a later Open then works from the file. The result of the
    // flush is not passed on.
    if (IsOpen() && m_indexInMemory)
        Flush(0);
    if (m_dataFile)
        std::fclose(m_dataFile);
    if (m_indexFile)
        std::fclose(m_indexFile);
    m_dataFile = nullptr;
    m_indexFile = nullptr;
}

// A negative index gives the seek code and one past the end the read code, in both modes, so
// callers need not know where the index lives.
int32_t TIndexFile::FetchRecord(int32_t index, void* record, int32_t seekCode, int32_t readCode)
{
    if (index < 0)
        return seekCode;
    if (index >= Count())
        return readCode;
    if (m_indexInMemory) {
        std::memcpy(record, m_memoryIndex + size_t(index) * size_t(m_recordSize), size_t(m_recordSize));
        return 0;
    }
    if (!m_indexFile || std::fseek(m_indexFile, long(index) * m_recordSize, SEEK_SET) != 0)
        return seekCode;
    if (std::fread(record, size_t(m_recordSize), 1, m_indexFile) != 1)
        return readCode;
    return 0;
}

int32_t TIndexFile::StoreRecord(int32_t index, const void* record, int32_t seekCode, int32_t writeCode)
{
    if (m_indexInMemory) {
        // An index equal to the count appends, growing the memory by one record. When the
        // reallocation fails, the old index stays in use unchanged.
        if (index == m_memoryCount) {
            size_t bytes = size_t(m_memoryCount + 1) * size_t(m_recordSize);
            auto* grown = static_cast<unsigned char*>(MEM_REALLOC(m_memoryIndex, bytes));
            if (!grown)
                return writeCode;
            m_memoryIndex = grown;
            ++m_memoryCount;
        }
        if (index < 0 || index >= m_memoryCount)
            return seekCode;
        std::memcpy(m_memoryIndex + size_t(index) * size_t(m_recordSize), record, size_t(m_recordSize));
        return 0;
    }
    // In file mode the record is flushed at once. Seeking to the index one past the last record
    // and writing there extends the file.
    if (index < 0 || !m_indexFile || std::fseek(m_indexFile, long(index) * m_recordSize, SEEK_SET) != 0)
        return seekCode;
    if (std::fwrite(record, size_t(m_recordSize), 1, m_indexFile) != 1 || std::fflush(m_indexFile) != 0)
        return writeCode;
    return 0;
}

// With offsets 0, 100 and 250 and 400 bytes of data, item 1 ends at 250 and item 2, the last, at
// 400.
int32_t TIndexFile::ItemEnd(int32_t index, int32_t* end, int32_t seekCode, int32_t readCode)
{
    if (index == Count() - 1) {
        *end = m_dataSize;
        return 0;
    }
    std::vector<unsigned char> next(static_cast<size_t>(m_recordSize));
    int32_t result = FetchRecord(index + 1, next.data(), seekCode, readCode);
    if (result == 0)
        *end = GetOffset(next.data());
    return result;
}

// A length of 0 writes nothing, but the offset is still checked by the seek.
int32_t TIndexFile::WriteData(int32_t offset, const void* data, int32_t length, int32_t seekCode, int32_t writeCode)
{
    if (offset < 0 || std::fseek(m_dataFile, offset, SEEK_SET) != 0)
        return seekCode;
    if (length > 0 &&
        (std::fwrite(data, 1, size_t(length), m_dataFile) != size_t(length) || std::fflush(m_dataFile) != 0))
        return writeCode;
    return 0;
}

// Serves Read, ReadNext and ReadRange. The span runs from the first item's offset to the last
// item's end, so several items arrive in one read. The result is its length in bytes; for 0 the
// data pointer is left alone. Either output may be null when it is not wanted.
int32_t TIndexFile::ReadItem(int32_t first, void** records, void** data, bool seekData, int32_t count)
{
    if (!IsOpen() || count < 1)
        return -1;
    if (first < 0)
        return -2;
    // Subtracting avoids the overflow that first + count could run into, and a first past the end
    // is refused as well, since count is at least 1.
    if (count > Count() - first)
        return -3;
    // Remembers who allocated: on failure only a block made here is freed, and a caller's buffer
    // stays.
    bool ownRecords = records && !*records;
    std::vector<unsigned char> scratch;
    unsigned char* recordBytes;
    if (records) {
        recordBytes = static_cast<unsigned char*>(BufferFor(records, count * m_recordSize));
        if (!recordBytes)
            return -3;
    } else {
        scratch.resize(size_t(count) * size_t(m_recordSize));
        recordBytes = scratch.data();
    }
    auto fail = [&](int32_t code) {
        if (ownRecords) {
            MemFree(*records);
            *records = nullptr;
        }
        return code;
    };

    for (int32_t i = 0; i < count; ++i) {
        int32_t result = FetchRecord(first + i, recordBytes + size_t(i) * size_t(m_recordSize), -2, -3);
        if (result != 0)
            return fail(result);
    }
    int32_t offset = GetOffset(recordBytes);
    int32_t end = 0;
    int32_t result = ItemEnd(first + count - 1, &end, -5, -6);
    if (result != 0)
        return fail(result);
    // Offsets come from the file: the item must lie inside the data before
    // anything is allocated or read.
    if (offset < 0 || offset > m_dataSize)
        return fail(-4);
    if (end < offset || end > m_dataSize)
        return fail(-7);
    int32_t length = end - offset;
    // Without a seek the item is taken from where the data file stands, and its offset serves only
    // to find the length. ReadNext calls must therefore follow the order of the items.
    if (seekData) {
        if (std::fseek(m_dataFile, offset, SEEK_SET) != 0)
            return fail(-4);
    } else {
        long at = std::ftell(m_dataFile);
        // The current position can differ from the offset, so the length is checked against what
        // is left from there.
        if (at < 0 || at > m_dataSize || length > m_dataSize - at)
            return fail(-7);
    }
    if (length == 0)
        return 0;
    if (!data) {
        // Skips the item, so that the next sequential read starts at the following one.
        if (std::fseek(m_dataFile, length, SEEK_CUR) != 0)
            return fail(-7);
        return length;
    }
    bool ownData = !*data;
    void* buffer = BufferFor(data, length);
    if (!buffer)
        return fail(-8);
    if (std::fread(buffer, 1, size_t(length), m_dataFile) != size_t(length)) {
        if (ownData) {
            MemFree(*data);
            *data = nullptr;
        }
        return fail(-7);
    }
    return length;
}

int32_t TIndexFile::Read(int32_t index, void** record, void** data)
{
    return ReadItem(index, record, data, true, 1);
}

int32_t TIndexFile::ReadNext(int32_t index, void** record, void** data)
{
    return ReadItem(index, record, data, false, 1);
}

int32_t TIndexFile::ReadRange(int32_t first, int32_t count, void** records, void** data)
{
    return ReadItem(first, records, data, true, count);
}

// An index outside the existing items, -1 for example, appends instead of failing. The last item
// has its own path because no later offsets depend on its length.
int32_t TIndexFile::Write(int32_t index, const void* record, const void* data, int32_t length)
{
    if (!IsOpen() || !record || length < 0 || (length > 0 && !data))
        return -1;
    int32_t count = Count();
    if (index < 0 || index >= count) {
        // Sizes stay within int32, as the reads expect them.
        if (int64_t(m_dataSize) + length > INT32_MAX || int64_t(m_indexSize) + m_recordSize > INT32_MAX)
            return -1;
        return Append(record, data, length);
    }
    if (index == count - 1)
        return RewriteLast(index, record, data, length);
    return RewriteEarlier(index, record, data, length);
}

int32_t TIndexFile::Append(const void* record, const void* data, int32_t length)
{
    // The offset is set in a copy, so the caller's record stays unchanged.
    std::vector<unsigned char> stored(static_cast<const unsigned char*>(record),
                                      static_cast<const unsigned char*>(record) + m_recordSize);
    SetOffset(stored.data(), m_dataSize);
    int32_t result = StoreRecord(Count(), stored.data(), -2, -3);
    if (result != 0)
        return result;
    m_indexSize += m_recordSize;
    // The record is already counted here. If the data write fails, it reads as an empty item,
    // because its offset equals the unchanged m_dataSize.
    result = WriteData(m_dataSize, data, length, -4, -5);
    if (result != 0)
        return result;
    m_dataSize += length;
    return 0;
}

int32_t TIndexFile::RewriteLast(int32_t index, const void* record, const void* data, int32_t length)
{
    std::vector<unsigned char> stored(static_cast<size_t>(m_recordSize));
    int32_t result = FetchRecord(index, stored.data(), -10, -8);
    if (result != 0)
        return result;
    int32_t offset = GetOffset(stored.data());
    if (offset < 0 || offset > m_dataSize)
        return -9;
    if (int64_t(offset) + length > INT32_MAX)
        return -1;
    Binchunk chunk(kChunkTempName, kChunkWholeFileLimit, kChunkSize);
    // The old item is cut off before the new one is written. If 60 bytes merely overwrote 100, the
    // 40 left over would count as part of the last item at the next Open. The file pointer goes in
    // by address because the rewrite may exchange it.
    if (!chunk.Remove(&m_dataFile, offset, m_dataSize - offset, m_dataPath.c_str()))
        return -9;
    // Set at once, so that a failure in a later step leaves an empty item and not one that reaches
    // past the data.
    m_dataSize = offset;
    std::memcpy(stored.data(), record, size_t(m_recordSize));
    SetOffset(stored.data(), offset);
    result = StoreRecord(index, stored.data(), -10, -11);
    if (result != 0)
        return result;
    result = WriteData(offset, data, length, -12, -13);
    if (result != 0)
        return result;
    m_dataSize = offset + length;
    return 0;
}

// An item of the same length is overwritten in place. Any other length rewrites the data file and
// then shifts the offset of each later record.
int32_t TIndexFile::RewriteEarlier(int32_t index, const void* record, const void* data, int32_t length)
{
    std::vector<unsigned char> stored(static_cast<size_t>(m_recordSize));
    int32_t result = FetchRecord(index, stored.data(), -14, -16);
    if (result != 0)
        return result;
    int32_t offset = GetOffset(stored.data());
    int32_t end = 0;
    result = ItemEnd(index, &end, -14, -17);
    if (result != 0)
        return result;
    // The offsets come from the index: checked as the reads check them,
    // before anything is computed from them.
    if (offset < 0 || end < offset || end > m_dataSize)
        return -17;
    int32_t oldLength = end - offset;
    // The size after the change must stay within int32: 400 bytes in which an item of 150 becomes
    // 200 give 450.
    if (int64_t(m_dataSize) - oldLength + length > INT32_MAX)
        return -1;
    std::memcpy(stored.data(), record, size_t(m_recordSize));
    SetOffset(stored.data(), offset);

    if (length == oldLength) {
        result = StoreRecord(index, stored.data(), -18, -19);
        if (result != 0)
            return result;
        return WriteData(offset, data, length, -20, -21);
    }

    // The following items move: each must lie after this one and inside the
    // data, so that its shifted offset does too.
    std::vector<unsigned char> following(static_cast<size_t>(m_recordSize));
    // Checks all later records before the first write, so that a bad offset is refused while both
    // files are still unchanged.
    for (int32_t i = index + 1; i < Count(); ++i) {
        result = FetchRecord(i, following.data(), -29, -24);
        if (result != 0)
            return result;
        const int32_t at = GetOffset(following.data());
        if (at < end || at > m_dataSize)
            return -17;
    }

    // The data first, in one rewrite: when it fails, nothing has changed.
    Binchunk chunk(kChunkTempName, kChunkWholeFileLimit, kChunkSize);
    bool replaced = chunk.Replace(&m_dataFile, offset, oldLength, data, length, m_dataPath.c_str());
    if (!replaced && m_dataFile)
        return -27;
    // Without an open data file the rewrite went through but the file could
    // not be opened again: the index must still follow the new data.
    m_dataSize += length - oldLength;

    result = StoreRecord(index, stored.data(), -22, -23);
    if (result != 0)
        return result;
    // An item that grows from 150 to 200 gives 50, so a following offset of 250 becomes 300; a
    // shorter item gives a negative difference.
    int32_t difference = length - oldLength;
    for (int32_t i = index + 1; i < Count(); ++i) {
        result = FetchRecord(i, following.data(), -29, -24);
        if (result != 0)
            return result;
        SetOffset(following.data(), GetOffset(following.data()) + difference);
        result = StoreRecord(i, following.data(), -25, -26);
        if (result != 0)
            return result;
    }
    // At this point the index matches the new data either way; -28 only tells that the data file
    // is no longer open.
    return replaced ? 0 : -28;
}

// Writes an index held in memory to disk. A nonzero keep leaves it in memory, or loads it there if
// it was not; zero ends the in-memory mode.
int32_t TIndexFile::Flush(int32_t keep)
{
    if (!IsOpen())
        return -1;
    if (m_indexInMemory) {
        if (m_memoryCount == 0) {
            m_indexInMemory = 0;
            DropIndex();
        } else {
            // An index opened only for reading is never written back.
            if (!ReadOnlyMode(m_mode)) {
                TReplacementFile replacement;
                if (!replacement.Open(m_indexPath.c_str()))
                    return -20;
                size_t bytes = size_t(m_memoryCount) * size_t(m_recordSize);
                if (std::fwrite(m_memoryIndex, 1, bytes, replacement.File()) != bytes || !replacement.Commit())
                    return -2;
                if (m_indexFile)
                    std::fclose(m_indexFile);
                // Opened again so that later records go to the new index. The fixed mode matters:
                // with a mode such as wb+ this open would empty the file just written.
                m_indexFile = GameFopen(m_indexPath.c_str(), "rb+");
                if (!m_indexFile)
                    return -20;
                // The size now covers whole records only, so a partial record at the old file's
                // end is gone.
                m_indexSize = int32_t(bytes);
            }
            // Reached only after a successful write, so a failed one leaves the changes in memory.
            if (!keep) {
                m_indexInMemory = 0;
                DropIndex();
            }
        }
    }
    if (keep && !m_indexInMemory) {
        if (!LoadIndex())
            return -3;
        m_indexInMemory = 1;
    }
    return 0;
}

// A null *record receives a new block that the caller must free; after a failure it is null again.
int32_t TIndexFile::ReadRecord(int32_t index, void** record)
{
    if (!IsOpen() || !record || index < 0 || index >= Count())
        return -1;
    bool own = !*record;
    void* buffer = BufferFor(record, m_recordSize);
    if (!buffer)
        return -1;
    if (FetchRecord(index, buffer, -1, -1) != 0) {
        if (own) {
            MemFree(*record);
            *record = nullptr;
        }
        return -1;
    }
    return 0;
}

// Stores the record exactly as given. Unlike Write it does not set the offset, so the record must
// already carry the right one, for example from ReadRecord; another value would move the bounds of
// this item and of the one before it.
int32_t TIndexFile::WriteRecord(int32_t index, const void* record)
{
    if (!IsOpen() || !record || index < 0 || index >= Count())
        return -1;
    return StoreRecord(index, record, -1, -1);
}
