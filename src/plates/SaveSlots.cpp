/*
 * Reads and writes the small header files of the numbered slots and keeps a record once it has
 * been read. Lookups go through Read, which hands out the kept record or parses the file into a
 * new one; GetRecord and NextUsed build on it. Write clears the slot's file and record first and
 * does not keep what it writes, so the next lookup parses the new file. The CSaveSlots object owns
 * the kept records, and pointers to them end with Forget, Delete, Write, Reread or FreeSaveSlots.
 */
#include "plates/SaveSlots.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "platform/win32/GamePath.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Longer header texts are no slot's.
constexpr int32_t kSlotTextLimit = 4096;
constexpr uint16_t kSlotThumbnailGrey = 0x0D0D;
constexpr uint16_t kSlotThumbnailWhite = 0xFFFF;

CSaveSlots* g_saveSlots = nullptr;

bool ReadSlotText(FILE* file, std::string& text)
{
    int32_t length = 0;
    // A stored length is at least 1 because it counts the terminator. It is checked against the
    // limit and the rest of the file before the buffer is allocated, so a damaged length cannot
    // ask for a huge block.
    if (!ReadLE32(file, length) || length <= 0 || length > kSlotTextLimit || int64_t(length) > BytesLeftInFile(file))
        return false;
    std::vector<char> bytes(static_cast<size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    // The text ends at its first zero; the length counts the terminator.
    text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
    return true;
}

bool WriteSlotText(FILE* file, const std::string& text)
{
    // "Keltaron" is stored as length 9 and nine bytes. The limit includes the terminator, so 4095
    // characters still fit and 4096 fail.
    const size_t length = text.size() + 1;
    return length <= size_t(kSlotTextLimit) && WriteLE32(file, int32_t(length)) &&
           std::fwrite(text.c_str(), 1, length, file) == length;
}

bool ReadSlotRecord(FILE* file, TSaveSlotRecord& record)
{
    int32_t value1 = 0;
    int32_t value2 = 0;
    if (!ReadLE32(file, value1) || !ReadLE32(file, value2) || !ReadSlotText(file, record.text1) ||
        !ReadSlotText(file, record.text2))
        return false;
    record.value1 = uint32_t(value1);
    record.value2 = uint32_t(value2);
    for (int32_t& field : record.date)
        if (!ReadLE32(file, field))
            return false;
    // The thumbnail comes last, which leaves the file position just behind the header.
    record.thumbnail = ReadSprite(file);
    return record.thumbnail != nullptr;
}

bool WriteSlotRecord(FILE* file, const TSaveSlotRecord& record)
{
    if (!WriteLE32(file, int32_t(record.value1)) || !WriteLE32(file, int32_t(record.value2)) ||
        !WriteSlotText(file, record.text1) || !WriteSlotText(file, record.text2))
        return false;
    for (const int32_t field : record.date)
        if (!WriteLE32(file, field))
            return false;
    // A record without a thumbnail cannot be written, as reading would refuse it too.
    return record.thumbnail && WriteSprite(file, record.thumbnail);
}

bool IsSlot(int slot)
{
    return slot >= 0 && slot < kSaveSlotCount;
}

} // namespace

TSaveSlotRecord::~TSaveSlotRecord()
{
    if (thumbnail)
        FreeSprite(&thumbnail);
}

CSaveSlots::~CSaveSlots()
{
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        Forget(slot);
}

const char* CSaveSlots::FileName(int slot)
{
    // The returned text lives in m_name, so the next call for another slot overwrites it.
    m_name = "save" + std::to_string(slot) + ".keltaron";
    return m_name.c_str();
}

FILE* CSaveSlots::Read(int slot, TSaveSlotRecord** record)
{
    if (record)
        *record = nullptr;
    if (!IsSlot(slot))
        return nullptr;
    if (m_records[slot]) {
        if (record)
            *record = m_records[slot];
        return nullptr;
    }
    FILE* file = GameFopen(FileName(slot), "rb");
    if (!file)
        return nullptr;
    // The record is kept only after a full read; on failure it is freed with whatever was already
    // filled in, and the next call tries the file again.
    auto read = std::make_unique<TSaveSlotRecord>();
    if (!ReadSlotRecord(file, *read)) {
        std::fclose(file);
        return nullptr;
    }
    m_records[slot] = read.release();
    if (record)
        *record = m_records[slot];
    return file;
}

TSaveSlotRecord* CSaveSlots::GetRecord(int slot)
{
    TSaveSlotRecord* record = nullptr;
    if (FILE* file = Read(slot, &record))
        std::fclose(file);
    return record;
}

TSaveSlotRecord* CSaveSlots::NextUsed(int* slot)
{
    // With *slot at 3 the search starts at 4, with 9 it ends at once. When nothing is found *slot
    // stays as it was, so callers must test the returned pointer.
    for (int n = *slot < 0 ? 0 : *slot + 1; n < kSaveSlotCount; ++n)
        if (TSaveSlotRecord* record = GetRecord(n)) {
            *slot = n;
            return record;
        }
    return nullptr;
}

FILE* CSaveSlots::Write(int slot, const TSaveSlotRecord& record)
{
    if (!IsSlot(slot))
        return nullptr;
    // This frees the kept record, so the record passed in must not be the one kept for this slot.
    Delete(slot);
    FILE* file = GameFopen(FileName(slot), "wb");
    if (!file)
        return nullptr;
    if (!WriteSlotRecord(file, record)) {
        // Closed before the removal, since Windows normally refuses to delete an open file; no
        // half-written header stays behind.
        std::fclose(file);
        GameRemove(FileName(slot));
        return nullptr;
    }
    return file;
}

void CSaveSlots::Delete(int slot)
{
    if (!IsSlot(slot))
        return;
    GameRemove(FileName(slot));
    Forget(slot);
}

FILE* CSaveSlots::Reread(int slot)
{
    FILE* file = Read(slot, nullptr);
    Forget(slot);
    return file;
}

void CSaveSlots::Forget(int slot)
{
    if (!IsSlot(slot))
        return;
    delete m_records[slot];
    m_records[slot] = nullptr;
}

CSaveSlots* SaveSlots()
{
    if (!g_saveSlots)
        g_saveSlots = new CSaveSlots;
    return g_saveSlots;
}

void FreeSaveSlots()
{
    delete g_saveSlots;
    g_saveSlots = nullptr;
}

TSprite* MakePlaceholderThumbnail()
{
    const int side = kSaveSlotThumbnailSide;
    std::vector<uint16_t> pixels(size_t(side) * size_t(side), kSlotThumbnailGrey);
    // Row 0 gets white at columns 0 and 49, row 24 at 24 and 25; with an even side the two
    // diagonals never share a pixel.
    for (int i = 0; i < side; ++i) {
        pixels[size_t(i) * size_t(side) + size_t(i)] = kSlotThumbnailWhite;
        pixels[size_t(i) * size_t(side) + size_t(side - 1 - i)] = kSlotThumbnailWhite;
    }
    return MakeRectSprite(pixels.data(), side, side, 0);
}
