// The block cache behind the image and animation lists: blocks asked for by
// an integer key, loaded on demand by the owner's loader, counted by
// reference and kept loaded after their last release until their slot is
// needed again or the owner flushes them. A slot number stays valid while
// its holder keeps its reference.
#pragma once

#include "core/Array.h"
#include "core/GameClock.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

// One slot of the cache.
struct TIndMemEntry {
    int32_t references;
    int32_t key;
    // 0 while held; the clock of the last release while loaded and unheld;
    // -1 for an empty slot; 1 after FreeAllBlocks. Compared as unsigned.
    int32_t releaseTime;
    void* data;
    int32_t loaded;
    // What the loader returned (the block's size in bytes).
    int32_t size;
};

class TIndMemMan : public TArray {
public:
    // Every callback receives the owner's user data last.
    // Loads the block of a key, stores its pointer, returns its size in bytes.
    using Loader = int32_t (*)(int32_t key, void** data, void* user);
    // Releases what the owner attached to a block; the cache then MemFrees it.
    using Freer = void (*)(void* data, void* user);
    // Loads the keys first..last and stores their pointers from `firstData`
    // on, one every `stride` bytes (sizeof(TIndMemEntry) when they land in
    // the table itself); returns the total size.
    using RangeLoader = int32_t (*)(int32_t firstKey, int32_t lastKey, int32_t stride, void** firstData, void* user);
    // Where a range loader puts the data of the run's key firstKey + i.
    static void StoreRunData(void** firstData, int32_t stride, int32_t i, void* data)
    {
        std::memcpy(reinterpret_cast<char*>(firstData) + size_t(i) * size_t(stride), &data, sizeof data);
    }
    // Told of every slot a batch delivers.
    using BlockCallback = void (*)(int32_t slot, void* user);
    // The millisecond clock that stamps release times; the played clock
    // (ClockNow) unless a test sets its own.
    using Clock = DWORD (*)();

    // Keys below `fixedKeys` always live in the slot of their own number.
    TIndMemMan(int32_t initialEntries, int32_t growthStep, Loader loader, Freer freer, int32_t fixedKeys);
    ~TIndMemMan();
    TIndMemMan(const TIndMemMan&) = delete;
    TIndMemMan& operator=(const TIndMemMan&) = delete;

    // Slot holding the key's block with one more reference, or -1 when the
    // table cannot grow.
    int32_t RequestBlock(int32_t key);
    // Drops a reference: remaining references; -1 (slot outside) or -2 (no
    // references) with a warning. The last release keeps the block loaded,
    // or frees it at once with freeNow.
    int32_t DeAllocBlock(int32_t slot, int32_t freeNow);

    // Batches: keys queued between BeginRequests and ExecuteRequests are
    // loaded in runs of consecutive keys, one range-loader call per run.
    bool BeginRequests(int32_t queueSize, BlockCallback callback);
    // Serves a present key at once (its slot) or queues it (-1); the slot
    // lands in *slotVariable, an int16 when 16-bit slots are set, else int32.
    int32_t QueueRequest(void* slotVariable, int32_t key);
    // 0 without an open batch, else 1.
    int32_t ExecuteRequests(RangeLoader rangeLoader);

    // Frees every loaded block that nobody holds; their slots become empty.
    void FlushReleased();
    // Frees every loaded block, held or not, and resets every slot.
    void FreeAllBlocks();
    bool AnyBlockInUse() const;
    // First slot from `from` on that is unheld, not loaded and not stamped 0.
    int32_t FindReusableSlot(int32_t from) const;
    // Whether some slot holds the key's block or keeps it loaded (constant
    // time: the cache counts the slots of every present key).
    bool KeyPresent(int32_t key) const;
    // Table bytes = slots × entry size; data bytes = sizes of the slots that
    // hold data. Any output may be null. Returns the table bytes.
    int32_t GetMemoryUse(int32_t* entries, int32_t* dataBytes, int32_t* tableBytes, int32_t* total) const;

    // The slot's entry, or null outside the table; valid until the table grows.
    TIndMemEntry* Entry(int32_t slot) const;
    // The loaded block of a slot, or null.
    void* GetBlock(int32_t slot) const;

    void SetUserData(void* user) { m_user = user; }
    void* UserData() const { return m_user; }
    void SetShortSlots(int32_t shortSlots) { m_shortSlots = shortSlots; }
    int32_t ShortSlots() const { return m_shortSlots; }
    void SetClock(Clock clock) { m_clock = clock ? clock : ClockNow; }
    int32_t HighWaterMark() const { return m_highWater; }
    int32_t FixedKeyCount() const { return m_fixedKeys; }
    int32_t GrowthStep() const { return m_growthStep; }
    bool BatchActive() const { return m_batchActive != 0; }

private:
    struct Request {
        int32_t key;
        void* slotVariable;
    };

    TIndMemEntry& SlotEntry(int32_t slot) const { return static_cast<TIndMemEntry*>(Data())[slot]; }
    bool IsFixed(int32_t key) const { return uint32_t(key) < uint32_t(m_fixedKeys); }
    // Adds `step` empty slots; false when the table cannot grow.
    bool Grow();
    // Slot whose block of `key` is held or still loaded, or -1.
    int32_t FindPresent(int32_t key) const;
    // Adds a reference to a held slot or revives a released one.
    void Take(int32_t slot);
    void Load(int32_t slot, int32_t key);
    // Frees a slot's block (freer, MemFree) without touching its other fields.
    void FreeBlock(TIndMemEntry& entry);
    void MarkEmpty(TIndMemEntry& entry);
    void Deliver(void* slotVariable, int32_t slot);
    // Around every change of a slot's key, references or loaded flag: the
    // slot leaves the count of its key, then joins the count of its new one.
    void Unmark(const TIndMemEntry& entry);
    void Mark(const TIndMemEntry& entry);
    void NoteUsed(int32_t slot);
    int32_t NextEmptySlot(int32_t from) const;

    int32_t m_shortSlots = 0;
    Loader m_loader;
    int32_t m_growthStep;
    int32_t m_highWater = 0;
    Freer m_freer;
    TArray m_queue;
    BlockCallback m_blockCallback = nullptr;
    int32_t m_queued = 0;
    int32_t m_fixedKeys;
    std::vector<int32_t> m_fixedMap;
    // Slots per present key (held or loaded); absent keys have no entry.
    std::unordered_map<int32_t, int32_t> m_presentSlots;
    void* m_user = nullptr;
    int32_t m_batchActive = 0;
    Clock m_clock = ClockNow;
};
