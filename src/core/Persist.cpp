/*
 * Holds records under four integer keys in a vector of slots and carries the kept ones between
 * runs in one little-endian file; the rest is geometry on linked points. Lookups by key are a
 * linear search over the used slots. GetPersist creates the single shared store and reads the
 * file. Changes reach the disk only through Save, which also empties the store, while
 * DeletePersist drops it without writing. PointInPolygon and GetPointListBounds share nothing with
 * the store.
 */
#include "core/Persist.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kPersistFile = "persist.dat";

CPersist* g_Persist = nullptr;

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// Reads the file's int32 values in little-endian order and keeps count of the
// bytes still ahead, so no length field can send a read past the end.
class TPersistReader {
public:
    explicit TPersistReader(FILE* file) : m_file(file)
    {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            long size = std::ftell(file);
            m_left = size > 0 ? int64_t(size) : 0;
        }
        std::fseek(file, 0, SEEK_SET);
    }

    bool ReadInt32(int32_t& value)
    {
        uint8_t bytes[4];
        if (!ReadBytes(bytes, sizeof bytes))
            return false;
        value = GetLE32(bytes);
        return true;
    }

    bool ReadBytes(void* buffer, int64_t size)
    {
        if (size < 0 || size > m_left)
            return false;
        // fread returns 0 for a zero size, which would look like a failure, so an empty read skips
        // it.
        if (size && std::fread(buffer, size_t(size), 1, m_file) != 1)
            return false;
        m_left -= size;
        return true;
    }

    bool HasBytes(int64_t size) const { return size >= 0 && size <= m_left; }

private:
    FILE* m_file;
    int64_t m_left = 0;
};

} // namespace

void CPersist::Read()
{
    Clear();
    FilePtr file(GameFopen(kPersistFile, "rb"), std::fclose);
    if (!file)
        return;
    TPersistReader in(file.get());
    int32_t wanted = 0;
    if (!in.ReadInt32(wanted))
        return;

    // Entries are gathered first so a count that the file cannot hold never
    // sizes the arrays.
    std::vector<Slot> read;
    for (int32_t i = 0; i < wanted; ++i) {
        Slot slot;
        slot.used = 1;
        slot.keep = 1;
        bool whole = true;
        for (int32_t& key : slot.key)
            whole = whole && in.ReadInt32(key);
        whole = whole && in.ReadInt32(slot.size) && in.HasBytes(slot.size);
        if (whole) {
            slot.data.resize(size_t(slot.size));
            whole = in.ReadBytes(slot.data.data(), slot.size);
        }
        int32_t length = 0;
        whole = whole && in.ReadInt32(length) && length >= 0;
        if (whole && length > 0) {
            // Widened before the 1 for the terminator is added, since the largest int32 length
            // would overflow.
            whole = in.HasBytes(int64_t(length) + 1);
            if (whole) {
                std::string text(size_t(length) + 1, '\0');
                whole = in.ReadBytes(text.data(), int64_t(length) + 1);
                // The stored terminator is not trusted.
                text.resize(std::strlen(text.c_str()));
                slot.text = std::move(text);
            }
        }
        // An entry's place follows from the lengths before it, so nothing after a broken one can
        // be located.
        if (!whole) {
            DebugPrint("Persist: %s damaged, %d of %d entries read", kPersistFile, int(read.size()), wanted);
            break;
        }
        read.push_back(std::move(slot));
    }

    int32_t entries = int32_t(read.size());
    m_slots = std::move(read);
    // Goes to the next multiple of 16 with at least one slot free: 0 entries give 16, 15 give 16,
    // 16 give 32.
    m_slots.resize(size_t((entries / kGrowth + 1) * kGrowth));
    m_count = entries;
}

void CPersist::Set(int32_t key0, int32_t key1, int32_t key2, int32_t key3, const void* data, int32_t size,
                   int32_t keep, const char* text)
{
    // Removing first lets Free take the old entry out of m_count, so replacing a kept entry does
    // not count it twice.
    int existing = Find(key0, key1, key2, key3);
    if (existing >= 0)
        RemoveAt(existing);

    size_t slotIndex = 0;
    while (slotIndex < m_slots.size() && m_slots[slotIndex].used)
        ++slotIndex;
    // Growing may move the slots, so the reference below is taken only afterwards.
    if (slotIndex == m_slots.size())
        m_slots.resize(m_slots.size() + kGrowth);

    Slot& slot = m_slots[slotIndex];
    slot.key[0] = key0;
    slot.key[1] = key1;
    slot.key[2] = key2;
    slot.key[3] = key3;
    slot.size = size;
    // A negative size carries no data; it is reported and left out when saving.
    if (size > 0) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        slot.data.assign(bytes, bytes + size);
    }
    if (text)
        slot.text = std::string(text);
    slot.keep = keep;
    slot.used = 1;
    if (keep)
        ++m_count;
}

// No buffer size is passed, so the caller must provide at least GetSize bytes. A missing key and a
// null buffer give 0, the same as an entry without data.
int CPersist::GetData(int32_t key0, int32_t key1, int32_t key2, int32_t key3, void* buffer) const
{
    if (!buffer)
        return 0;
    int found = Find(key0, key1, key2, key3);
    if (found < 0)
        return 0;
    const Slot& slot = m_slots[size_t(found)];
    if (!slot.data.empty())
        std::memcpy(buffer, slot.data.data(), slot.data.size());
    return slot.size;
}

int32_t CPersist::GetSize(int32_t key0, int32_t key1, int32_t key2, int32_t key3) const
{
    int found = Find(key0, key1, key2, key3);
    return found < 0 ? -1 : m_slots[size_t(found)].size;
}

int CPersist::GetText(int32_t key0, int32_t key1, int32_t key2, int32_t key3, char** out) const
{
    *out = nullptr;
    int found = Find(key0, key1, key2, key3);
    if (found < 0)
        return -1;
    const std::optional<std::string>& text = m_slots[size_t(found)].text;
    if (!text)
        return 0;
    size_t size = text->size() + 1;
    char* copy = static_cast<char*>(MEM_ALLOC(size));
    std::memcpy(copy, text->c_str(), size);
    *out = copy;
    return int(size);
}

int CPersist::Find(int32_t key0, int32_t key1, int32_t key2, int32_t key3) const
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots[i];
        if (slot.used && slot.key[0] == key0 && slot.key[1] == key1 && slot.key[2] == key2 && slot.key[3] == key3)
            return int(i);
    }
    return -1;
}

void CPersist::Remove(int32_t key0, int32_t key1, int32_t key2, int32_t key3)
{
    int found = Find(key0, key1, key2, key3);
    if (found >= 0)
        RemoveAt(found);
}

void CPersist::RemoveAt(int slot)
{
    if (slot < 0 || size_t(slot) >= m_slots.size() || !m_slots[size_t(slot)].used)
        return;
    Free(m_slots[size_t(slot)]);
}

// The keep flag must be read before the slot is overwritten. The slot stays in the vector as a
// free one, so the indices of the others do not shift and Set can reuse it.
void CPersist::Free(Slot& slot)
{
    if (slot.keep)
        --m_count;
    slot = Slot{};
}

void CPersist::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}

void CPersist::Save()
{
    FilePtr file(GameFopen(kPersistFile, "wb"), std::fclose);
    if (!file) {
        Clear();
        return;
    }
    // Negative sizes are dropped in a pass of their own because the count is written ahead of the
    // entries and must match how many follow.
    for (Slot& slot : m_slots) {
        if (slot.used && slot.keep && slot.size < 0) {
            Warning("Persist: DataSize = %d, skipping", slot.size);
            slot.keep = 0;
            --m_count;
        }
    }
    WriteLE32(file.get(), m_count);
    for (const Slot& slot : m_slots) {
        if (!slot.used || !slot.keep)
            continue;
        // The layout Read expects is four keys, size, data, text length, then the text with its
        // terminator. With 8 data bytes and the text "ab" that is 16 + 4 + 8 + 4 + 3 = 35 bytes.
        for (int32_t key : slot.key)
            WriteLE32(file.get(), key);
        WriteLE32(file.get(), slot.size);
        if (!slot.data.empty())
            std::fwrite(slot.data.data(), slot.data.size(), 1, file.get());
        if (slot.text && !slot.text->empty()) {
            WriteLE32(file.get(), int32_t(slot.text->size()));
            std::fwrite(slot.text->c_str(), slot.text->size() + 1, 1, file.get());
        } else {
            WriteLE32(file.get(), 0);
        }
    }
    Clear();
}

CPersist* GetPersist()
{
    if (!g_Persist) {
        g_Persist = new CPersist;
        g_Persist->Read();
    }
    return g_Persist;
}

void DeletePersist()
{
    delete g_Persist;
    g_Persist = nullptr;
}

namespace {

// Numbers the quarters round the point so that neighbours differ by 1, with 3 and 0 also adjacent.
// A vertex with equal y falls in 2 or 3, one with equal x in 1 or 2.
int Quadrant(const TRingPoint& vertex, double x, double y)
{
    if (vertex.y > y)
        return vertex.x > x ? 0 : 1;
    return vertex.x > x ? 3 : 2;
}

} // namespace

int PointInPolygon(const TRingPoint* first, double x, double y)
{
    if (!first)
        return 1;
    // Winding count in quarter turns: a simple ring around the point sums to
    // +4 or -4, one that winds twice to ±8, which counts as outside.
    int16_t sum = 0;
    // The ring must be closed, as a null next would be followed. For the point (5, 5) in the
    // square (0, 0), (10, 0), (10, 10), (0, 10) the quadrants are 2, 3, 0, 1 and each step adds 1,
    // so the sum is 4.
    const TRingPoint* a = first;
    do {
        const TRingPoint* b = a->next;
        int change = Quadrant(*b, x, y) - Quadrant(*a, x, y);
        if (change == 3) {
            change = -1;
        } else if (change == -3) {
            change = 1;
        } else if (change == 2 || change == -2) {
            // A diagonal jump passes the point on one side or the other; the
            // two ends lie on opposite sides of y, so a.y != b.y.
            double crossing = b->x - (a->x - b->x) / (a->y - b->y) * (b->y - y);
            // From (10, 10) to (0, 0) past the point (2, 5) the quadrant goes from 0 to 2, a
            // change of +2. The edge crosses y = 5 at x = 5, to the right of the point, so it went
            // by way of quadrant 3 and counts as -2.
            if (crossing > x)
                change = -change;
        }
        sum = int16_t(sum + change);
        a = b;
    } while (a != first);
    return sum == 4 || sum == -4 ? 0 : 1;
}

namespace {

// Cut toward zero; a value beyond an int32 (or no number) is held at its
// bound (0).
int32_t TruncatedCoordinate(double value)
{
    // Tested first, since NaN fails both comparisons below and casting it to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(value);
}

} // namespace

bool GetPointListBounds(const TRingPoint* first, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY)
{
    if (!first)
        return false;
    // Coordinates are cut before they are compared: x values of -0.5 and 3.9 give the bounds 0 and
    // 3.
    int32_t lowX = TruncatedCoordinate(first->x), lowY = TruncatedCoordinate(first->y);
    int32_t highX = lowX, highY = lowY;
    for (const TRingPoint* point = first->next; point && point != first; point = point->next) {
        const int32_t x = TruncatedCoordinate(point->x);
        const int32_t y = TruncatedCoordinate(point->y);
        lowX = std::min(lowX, x);
        lowY = std::min(lowY, y);
        highX = std::max(highX, x);
        highY = std::max(highY, y);
    }
    *minX = lowX;
    *minY = lowY;
    *maxX = highX;
    *maxY = highY;
    return true;
}
