// Record files: a data file of variable-length items stored back to back and
// an index file of fixed-size records, one per item, each holding among the
// owner's own fields the int32 offset of its item in the data file (at byte
// `offsetPosition` of the record, little-endian). Item i runs from its offset
// to the offset of record i + 1, the last one to the end of the data.
//
// TIndexFile works on the files on disk (optionally with the index held in
// memory), TRamFile keeps both parts in memory only, and TBufferedRamFile is
// a TRamFile loaded from a file pair and written back.
//
// Read buffers: when the pointer behind a buffer address is null, the read
// allocates the buffer with MemAlloc (R bytes for a record, the item's length
// for the data; none for an empty item) and stores it; the caller MemFrees it.
// Results are 0 or a length on success and negative codes per failing step.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class TIndexFile {
public:
    // Without a data path the object stays empty: every operation gives -1.
    TIndexFile(const char* dataPath, const char* indexPath, int32_t recordSize, int32_t offsetPosition,
               int32_t indexInMemory);
    virtual ~TIndexFile();
    TIndexFile(const TIndexFile&) = delete;
    TIndexFile& operator=(const TIndexFile&) = delete;

    // Opens the data and then the index file with a stdio mode: -1 data (or
    // no path), -2 index, -3 the in-memory index could not be read (the files
    // stay open and the index is used from the file).
    virtual int32_t Open(const char* mode);
    virtual const char* GetDataName();
    virtual const char* GetIndexName();
    // Writes a held index back and closes both files.
    virtual void Close();
    // Record i and its item: the item's length, or -1 not open, -2/-3 seek
    // and read of the record (also an index outside the records), -4 seek of
    // the item (also an offset outside the data), -5/-6 the next record, -7
    // read of the item (also an item that does not lie inside the data), -8
    // no memory. A damaged item allocates nothing.
    virtual int32_t Read(int32_t index, void** record, void** data);
    // As Read, reading the item from the data file's current position.
    virtual int32_t ReadNext(int32_t index, void** record, void** data);
    // Records first .. first + count - 1 and their items as one block: the
    // items' total length; -1 also for a count below 1.
    virtual int32_t ReadRange(int32_t first, int32_t count, void** records, void** data);
    // Stores the record (its offset field set by the file) and the item:
    // index outside the records appends; the last record is cut and
    // rewritten; an earlier one is overwritten in place when the length is
    // unchanged, else its bytes are replaced and the following offsets move.
    // Refused before anything changes: -1 a length that would take the data
    // past int32, -17 an item (or, when the length changes, a following
    // record's offset) that does not lie inside the data after it.
    virtual int32_t Write(int32_t index, const void* record, const void* data, int32_t length);
    virtual int32_t Count();
    // Writes the in-memory index to the index file; keep 0 then drops it,
    // keep 1 (also on a file whose index is not in memory) holds it.
    virtual int32_t Flush(int32_t keep);
    // Only the index record; -1 when not open or outside the records.
    virtual int32_t ReadRecord(int32_t index, void** record);
    virtual int32_t WriteRecord(int32_t index, const void* record);
    virtual int32_t GetDataSize();
    virtual int32_t GetIndexSize();

    int32_t RecordSize() const { return m_recordSize; }
    int32_t OffsetPosition() const { return m_offsetPosition; }
    bool IsOpen() const { return m_dataFile != nullptr; }
    bool IndexInMemory() const { return m_indexInMemory != 0; }

protected:
    // For the in-memory kinds: no files, no paths.
    TIndexFile(int32_t recordSize, int32_t offsetPosition);

    int32_t GetOffset(const void* record) const;
    void SetOffset(void* record, int32_t offset) const;
    // The caller's buffer, or a new one of `size` bytes stored behind it.
    static void* BufferFor(void** address, int32_t size);

private:
    int32_t ReadItem(int32_t index, void** record, void** data, bool seekData, int32_t count);
    int32_t FetchRecord(int32_t index, void* record, int32_t seekCode, int32_t readCode);
    int32_t StoreRecord(int32_t index, const void* record, int32_t seekCode, int32_t writeCode);
    // Offset where record index's item ends: the next record's offset or the data size.
    int32_t ItemEnd(int32_t index, int32_t* end, int32_t seekCode, int32_t readCode);
    int32_t WriteData(int32_t offset, const void* data, int32_t length, int32_t seekCode, int32_t writeCode);
    int32_t Append(const void* record, const void* data, int32_t length);
    int32_t RewriteLast(int32_t index, const void* record, const void* data, int32_t length);
    int32_t RewriteEarlier(int32_t index, const void* record, const void* data, int32_t length);
    bool LoadIndex();
    void DropIndex();

    std::string m_dataPath;
    std::string m_indexPath;
    int32_t m_recordSize = 0;
    int32_t m_offsetPosition = 0;
    FILE* m_dataFile = nullptr;
    FILE* m_indexFile = nullptr;
    std::string m_mode;
    int32_t m_dataSize = 0;
    int32_t m_indexSize = 0;
    int32_t m_indexInMemory = 0;
    int32_t m_memoryCount = 0;
    unsigned char* m_memoryIndex = nullptr;
};

class TRamFile : public TIndexFile {
public:
    // An empty in-memory file.
    TRamFile(int32_t recordSize, int32_t offsetPosition);
    ~TRamFile() override;

    // Only empties the file (both sizes 0).
    int32_t Open(const char* mode) override;
    const char* GetDataName() override;
    const char* GetIndexName() override;
    // Frees both parts.
    void Close() override;
    // -1 when nothing is held, -3 for an index outside the records, -7
    // after the warning "Fatal error in TRamFile." when the item would lie
    // outside the data.
    int32_t Read(int32_t index, void** record, void** data) override;
    int32_t ReadNext(int32_t index, void** record, void** data) override;
    int32_t ReadRange(int32_t first, int32_t count, void** records, void** data) override;
    // As TIndexFile::Write, in memory; -8 when memory runs out.
    int32_t Write(int32_t index, const void* record, const void* data, int32_t length) override;
    int32_t Count() override;
    // Nothing to write: 0.
    int32_t Flush(int32_t keep) override;
    int32_t ReadRecord(int32_t index, void** record) override;
    int32_t WriteRecord(int32_t index, const void* record) override;
    int32_t GetDataSize() override;
    int32_t GetIndexSize() override;

protected:
    // Replaces both parts by blocks taken over from the caller (MemAlloc'd).
    void Adopt(unsigned char* index, int32_t indexSize, unsigned char* data, int32_t dataSize);
    const unsigned char* IndexBytes() const { return m_index; }
    const unsigned char* DataBytes() const { return m_data; }
    void FreeParts();

private:
    // Checks records first .. first + count - 1 and their items: 0 with the
    // items' offset and total length, or a negative code.
    int32_t Locate(int32_t first, int32_t count, int32_t* offset, int32_t* length);
    // Makes room: the data block grows to at least `dataSize` bytes.
    bool ReserveData(int32_t dataSize);
    // The index block grows to at least `indexSize` bytes.
    bool ReserveIndex(int32_t indexSize);

    int32_t m_dataBytes = 0;
    int32_t m_indexBytes = 0;
    unsigned char* m_index = nullptr;
    unsigned char* m_data = nullptr;
    int32_t m_dataCapacity = 0;
    int32_t m_indexCapacity = 0;
};

class TBufferedRamFile : public TRamFile {
public:
    TBufferedRamFile(const char* dataPath, const char* indexPath, int32_t recordSize, int32_t offsetPosition);
    // Closes, which writes the files back unless they were opened only for reading.
    ~TBufferedRamFile() override;

    // Reads both files whole into memory and closes them: -1 data file (or
    // no path), -2 index file.
    int32_t Open(const char* mode) override;
    const char* GetDataName() override;
    const char* GetIndexName() override;
    // Writes back (as Flush) and frees both parts.
    void Close() override;
    // Writes both parts whole when an index is held and the files were not
    // opened only for reading; a file that cannot be written is fatal:
    // "Can't write %s". Each file is replaced only once fully written.
    int32_t Flush(int32_t keep) override;

private:
    void WriteBack();
    void WriteWhole(const std::string& path, const unsigned char* bytes, int32_t size);

    std::string m_dataPath;
    std::string m_indexPath;
    bool m_writable = false;
};
