// The writer of world files: the row offset table, each row's tile offset
// table and tile records, and the version at the end. Every write is
// checked; a failed one is fatal and names the file.
#pragma once

#include "world/TileRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CWorldFileWriter {
public:
    // Creates the file; "Can't open %s" when it cannot be. Without `fatal`
    // a failed open or write is only remembered (Failed) and the rest of
    // the writes are skipped.
    explicit CWorldFileWriter(const char* path, bool fatal = true);
    ~CWorldFileWriter();
    CWorldFileWriter(const CWorldFileWriter&) = delete;
    CWorldFileWriter& operator=(const CWorldFileWriter&) = delete;

    // The next row's 512 tiles. A tile offset is 16 bits: the entries that
    // would put a later tile of the row past offset 65535 are taken out of
    // their tile, and the live ones among them appended to `overflow` (they
    // are dropped when it is null).
    void WriteRow(const TileRecord* tiles, std::vector<TOverflowObject>* overflow);
    // Writes the row offset table and the version and closes the file;
    // false when anything failed.
    bool Finish();
    bool Failed() const { return m_failed; }
    int32_t RowsWritten() const { return int32_t(m_rowOffsets.size()); }

private:
    void Write(const uint8_t* bytes, size_t size);

    void Fail();

    FILE* m_file;
    std::string m_path;
    bool m_fatal;
    bool m_failed = false;
    int64_t m_position = 0;
    std::vector<int32_t> m_rowOffsets;
    std::vector<uint8_t> m_row;
};

// An empty world: every tile with floor 0, cover -1 and no objects.
void WriteEmptyWorldFile(const char* path);
