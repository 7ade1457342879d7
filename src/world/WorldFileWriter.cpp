/*
 * Builds a world file front to back, leaving a zeroed row offset table at the start because a
 * row's position is known only once the rows before it are written. WriteRow has to be called once
 * per row, in order, and Finish then adds the version, seeks back and fills in the table. Output
 * goes through Write, which tracks the position and does nothing after a remembered failure, so a
 * caller can check once at the end.
 */
#include "world/WorldFileWriter.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "platform/win32/GamePath.h"

#include <algorithm>

namespace {

constexpr int32_t kMaxTileOffset = 0xFFFF;

} // namespace

CWorldFileWriter::CWorldFileWriter(const char* path, bool fatal)
    : m_file(GameFopen(path, "wb")), m_path(path), m_fatal(fatal)
{
    if (!m_file) {
        if (m_fatal)
            FatalError("Can't open %s", path);
        m_failed = true;
        return;
    }
    const std::vector<uint8_t> placeholder(kRowOffsetTableSize, 0);
    Write(placeholder.data(), placeholder.size());
}

CWorldFileWriter::~CWorldFileWriter()
{
    if (m_file)
        std::fclose(m_file);
}

void CWorldFileWriter::Fail()
{
    if (m_fatal)
        FatalError("Can't write %s", m_path.c_str());
    m_failed = true;
}

void CWorldFileWriter::Write(const uint8_t* bytes, size_t size)
{
    if (m_failed)
        return;
    if (size != 0 && std::fwrite(bytes, size, 1, m_file) != 1)
        Fail();
    m_position += int64_t(size);
}

void CWorldFileWriter::WriteRow(const TileRecord* tiles, std::vector<TOverflowObject>* overflow)
{
    const int32_t row = RowsWritten();
    // Row offsets are stored as signed 32-bit values, so a row can't start beyond INT32_MAX.
    if (row >= kWorldRows || m_position > INT32_MAX)
        Fail();
    if (m_failed)
        return;
    m_rowOffsets.push_back(int32_t(m_position));
    m_row.assign(kRowTableSize, 0);
    int32_t offset = 0;
    for (int32_t column = 0; column < kWorldColumns; ++column) {
        TileRecord tile = tiles[column];
        tile.count = std::min<uint8_t>(tile.count, kMaxTileObjects);
        if (column + 1 < kWorldColumns) {
            // Room for this tile's entries that leaves every later tile a
            // 16-bit offset.
            const int32_t room = kMaxTileOffset - offset - kTileHeaderSize * (kWorldColumns - column - 1);
            // In column 510 at offset 65400 the room is 65535 - 65400 - 16 = 119 bytes, so 14
            // entries of 8 bytes fit. The last tile then starts at 65400 + 16 + 112 = 65528; a
            // 15th entry would push it to 65536.
            const int32_t fits = std::max(room / kTileEntrySize, 0);
            for (int32_t i = fits; i < tile.count; ++i)
                if (overflow && !EntryDeleted(tile.entries[i].b))
                    overflow->push_back({row * kWorldColumns + column, tile.entries[i].a, tile.entries[i].b});
            tile.count = uint8_t(std::min<int32_t>(tile.count, fits));
        }
        PutLE16(&m_row[size_t(column) * 2], offset);
        const size_t at = m_row.size();
        m_row.resize(at + size_t(TileRecordSize(tile)));
        offset += WriteTileRecordBytes(tile, &m_row[at]);
    }
    Write(m_row.data(), m_row.size());
}

bool CWorldFileWriter::Finish()
{
    if (RowsWritten() != kWorldRows)
        Fail();
    if (m_failed)
        return false;
    uint8_t version[4];
    PutLE32(version, kWorldVersion);
    Write(version, sizeof version);
    std::vector<uint8_t> table(kRowOffsetTableSize);
    for (int32_t row = 0; row < kWorldRows; ++row)
        PutLE32(&table[size_t(row) * 4], m_rowOffsets[size_t(row)]);
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        Fail();
    Write(table.data(), table.size());
    FILE* file = m_file;
    // Cleared before fclose so that the destructor does not close the file a second time, even
    // when this close fails.
    m_file = nullptr;
    if (std::fclose(file) != 0)
        Fail();
    return !m_failed;
}

void WriteEmptyWorldFile(const char* path)
{
    CWorldFileWriter writer(path);
    const std::vector<TileRecord> row(kWorldColumns, EmptyTileRecord());
    for (int32_t r = 0; r < kWorldRows; ++r)
        writer.WriteRow(row.data(), nullptr);
    writer.Finish();
}
