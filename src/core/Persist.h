// Small records kept across runs in "persist.dat" (window and plate positions
// and the like, under four keys of the caller's choosing), and the shared
// point-in-polygon test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CPersist {
public:
    // Slots are added this many at a time.
    static constexpr int32_t kGrowth = 16;

    CPersist() = default;

    // Reads "persist.dat" from the working folder into an empty store. A
    // missing file leaves the store empty; a damaged one keeps the entries
    // before the damage.
    void Read();

    // Replaces any entry of the same four keys. Only entries stored with a
    // non-zero `keep` reach the file. `text` may be null.
    void Set(int32_t key0, int32_t key1, int32_t key2, int32_t key3, const void* data, int32_t size, int32_t keep,
             const char* text);
    // Copies the entry's data into `buffer` and returns its size; a missing
    // key leaves the buffer alone (callers fill in their defaults first).
    int GetData(int32_t key0, int32_t key1, int32_t key2, int32_t key3, void* buffer) const;
    // The data size, or -1 when the key is missing.
    int32_t GetSize(int32_t key0, int32_t key1, int32_t key2, int32_t key3) const;
    // -1 and a null `out` when the key is missing. Otherwise `out` gets a copy
    // of the text (MemAlloc, the caller frees it; null when the entry has no
    // text) and the result is the copy's size with its terminating zero.
    int GetText(int32_t key0, int32_t key1, int32_t key2, int32_t key3, char** out) const;
    int Find(int32_t key0, int32_t key1, int32_t key2, int32_t key3) const;
    void Remove(int32_t key0, int32_t key1, int32_t key2, int32_t key3);
    void RemoveAt(int slot);

    // Writes the kept entries to "persist.dat" and empties the store, also
    // when the file cannot be created.
    void Save();

    // Used slots that carry the keep flag.
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return int32_t(m_slots.size()); }

private:
    struct Slot {
        int32_t key[4] = {};
        int32_t size = 0;
        std::vector<uint8_t> data; // empty for a negative size
        std::optional<std::string> text;
        int32_t keep = 0;
        int32_t used = 0;
    };

    void Free(Slot& slot);
    void Clear();

    std::vector<Slot> m_slots; // the capacity is its size
    int32_t m_count = 0;
};

// The store, made and read from the file on the first call.
CPersist* GetPersist();
// Destroys the store, so the next GetPersist reads the file again.
void DeletePersist();

// One point of a closed outline; the last point links back to the first.
struct TRingPoint {
    double x;
    double y;
    TRingPoint* next;
};

// 0 when (x, y) lies inside the outline through `first`, 1 when outside. Any
// point of the ring may be given as `first`; a null ring has no inside.
int PointInPolygon(const TRingPoint* first, double x, double y);

// The integer bounding box of the points from `first` round the ring (or to
// the end of a chain), each coordinate cut toward zero within the int32
// range. False for no points, the outputs left as they were.
bool GetPointListBounds(const TRingPoint* first, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY);
