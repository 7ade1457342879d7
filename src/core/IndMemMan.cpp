/*
 * Caches blocks in a table of slots: a key is matched to a slot, and the slot's reference count
 * decides whether its block must stay. RequestBlock loads one key at a time, while QueueRequest
 * collects absent keys so that ExecuteRequests can sort them and load them in runs; DeAllocBlock
 * gives references back. m_presentSlots has to follow the table, so Unmark runs before a slot
 * loses its key or block and Mark once it has its new state. References into the table last only
 * until it grows, so the methods pass slot numbers around.
 */
#include "core/IndMemMan.h"
#include "core/Error.h"
#include "core/Memory.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kEmpty = -1;
constexpr int32_t kQueueGrowth = 256;

// Compares keys as unsigned, so negative keys sort after positive ones; the run test in
// ExecuteRequests adds 1 in the same unsigned arithmetic. The key is the first field of Request,
// so the first four bytes of an element are enough.
int CompareRequestKeys(const void* a, const void* b)
{
    uint32_t left, right;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    return left < right ? -1 : left > right ? 1 : 0;
}

bool IsPresent(const TIndMemEntry& entry)
{
    return entry.references > 0 || entry.loaded;
}

} // namespace

TIndMemMan::TIndMemMan(int32_t initialEntries, int32_t growthStep, Loader loader, Freer freer, int32_t fixedKeys)
    : m_loader(loader), m_growthStep(growthStep > 0 ? growthStep : 1), m_freer(freer),
      m_fixedKeys(fixedKeys > 0 ? fixedKeys : 0)
{
    // Each fixed key needs a slot of its own: with initialEntries 10 and fixedKeys 16 the table
    // starts with 16 slots.
    int32_t entries = initialEntries > m_fixedKeys ? initialEntries : m_fixedKeys;
    Init(entries, int32_t(sizeof(TIndMemEntry)), 1);
    for (int32_t slot = 0; slot < Count(); ++slot)
        MarkEmpty(SlotEntry(slot));
    m_fixedMap.resize(size_t(m_fixedKeys));
    for (int32_t key = 0; key < m_fixedKeys; ++key) {
        SlotEntry(key).key = key;
        m_fixedMap[size_t(key)] = key;
    }
    m_highWater = m_fixedKeys;
}

TIndMemMan::~TIndMemMan()
{
    // Frees loaded blocks even while references remain. The freer still receives m_user here, so
    // the owner's data must outlive the cache.
    for (int32_t slot = 0; slot < Count(); ++slot)
        if (SlotEntry(slot).loaded)
            FreeBlock(SlotEntry(slot));
}

TIndMemEntry* TIndMemMan::Entry(int32_t slot) const
{
    return slot >= 0 && slot < Count() ? &SlotEntry(slot) : nullptr;
}

void* TIndMemMan::GetBlock(int32_t slot) const
{
    TIndMemEntry* entry = Entry(slot);
    return entry ? entry->data : nullptr;
}

// Must run while the entry still has its old key and flags, since both decide which count drops.
// The map entry is erased at zero because KeyPresent only tests whether it exists.
void TIndMemMan::Unmark(const TIndMemEntry& entry)
{
    if (!IsPresent(entry))
        return;
    auto found = m_presentSlots.find(entry.key);
    if (found != m_presentSlots.end() && --found->second == 0)
        m_presentSlots.erase(found);
}

void TIndMemMan::Mark(const TIndMemEntry& entry)
{
    if (IsPresent(entry))
        ++m_presentSlots[entry.key];
}

bool TIndMemMan::KeyPresent(int32_t key) const
{
    return m_presentSlots.count(key) != 0;
}

// The key stays as it was: lookups test references and loaded before they trust a key, so a stale
// one does no harm.
void TIndMemMan::MarkEmpty(TIndMemEntry& entry)
{
    entry.references = 0;
    entry.releaseTime = kEmpty;
    entry.data = nullptr;
    entry.loaded = 0;
    entry.size = 0;
}

void TIndMemMan::FreeBlock(TIndMemEntry& entry)
{
    if (entry.data) {
        if (m_freer)
            m_freer(entry.data, m_user);
        MemFree(entry.data);
    }
    // The loaded flag stays set here, so the null pointer is what keeps a second pass over the
    // slot from freeing the block again.
    entry.data = nullptr;
}

// The constructor makes the step at least 1, so after a success the slot numbered by the old count
// exists; RequestBlock and ExecuteRequests use it at once.
bool TIndMemMan::Grow()
{
    int32_t old = Count();
    if (!Resize(old + m_growthStep))
        return false;
    for (int32_t slot = old; slot < Count(); ++slot) {
        MarkEmpty(SlotEntry(slot));
        SlotEntry(slot).key = 0;
    }
    return true;
}

void TIndMemMan::NoteUsed(int32_t slot)
{
    if (slot + 1 > m_highWater)
        m_highWater = slot + 1;
}

// A fixed key costs one look in the map. Other keys need a scan, which starts at m_fixedKeys
// because the slots below hold fixed keys only.
int32_t TIndMemMan::FindPresent(int32_t key) const
{
    if (IsFixed(key)) {
        int32_t slot = m_fixedMap[size_t(key)];
        const TIndMemEntry& entry = SlotEntry(slot);
        return entry.references > 0 || entry.loaded ? slot : -1;
    }
    for (int32_t slot = m_fixedKeys; slot < Count(); ++slot) {
        const TIndMemEntry& entry = SlotEntry(slot);
        if ((entry.references > 0 || entry.loaded) && entry.key == key)
            return slot;
    }
    return -1;
}

// Expects a slot that is held or still loaded. A revived block gets stamp 0 again, which keeps the
// searches for a free slot away from it.
void TIndMemMan::Take(int32_t slot)
{
    TIndMemEntry& entry = SlotEntry(slot);
    Unmark(entry);
    if (entry.references > 0) {
        ++entry.references;
    } else {
        entry.releaseTime = 0;
        entry.references = 1;
        entry.loaded = 1;
    }
    Mark(entry);
}

void TIndMemMan::Load(int32_t slot, int32_t key)
{
    TIndMemEntry& entry = SlotEntry(slot);
    // The slot may still keep a released block under another key, so it leaves that key's count
    // before the key is overwritten.
    Unmark(entry);
    if (entry.loaded)
        FreeBlock(entry);
    entry.releaseTime = 0;
    // The slot is marked as held before the loader runs, so a loader that asks this cache for
    // other blocks cannot be given the same slot.
    entry.references = 1;
    entry.key = key;
    entry.loaded = 1;
    entry.data = nullptr;
    entry.size = 0;
    Mark(entry);
    if (!m_loader)
        return;
    void* data = nullptr;
    int32_t size = m_loader(key, &data, m_user);
    // The loader may have grown the table: find the entry again.
    SlotEntry(slot).data = data;
    SlotEntry(slot).size = size;
}

// The slot comes back with its reference even when the loader stored no data; GetBlock then gives
// null for it.
int32_t TIndMemMan::RequestBlock(int32_t key)
{
    if (IsFixed(key)) {
        int32_t slot = m_fixedMap[size_t(key)];
        if (SlotEntry(slot).references > 0 || SlotEntry(slot).loaded)
            Take(slot);
        else
            Load(slot, key);
        return slot;
    }

    // The candidate with the greatest release time wins: an empty slot (-1)
    // first, else the most recently released block.
    int32_t chosen = -1;
    uint32_t chosenTime = 0;
    // The scan goes on after a candidate is found, because a later slot may already hold the key.
    for (int32_t slot = m_fixedKeys; slot < Count(); ++slot) {
        const TIndMemEntry& entry = SlotEntry(slot);
        if (entry.references > 0) {
            if (entry.key == key) {
                Take(slot);
                return slot;
            }
            continue;
        }
        if (entry.loaded && entry.key == key) {
            Take(slot);
            return slot;
        }
        // As unsigned, -1 becomes 4294967295 and beats a real release time. Without an empty slot,
        // blocks released at 500 and 900 leave the one of 900 as the choice; on a tie the lower
        // slot stays.
        uint32_t time = uint32_t(entry.releaseTime);
        if (chosen < 0 || time > chosenTime) {
            chosen = slot;
            chosenTime = time;
        }
    }
    if (chosen < 0) {
        // All slots past the fixed range are held. The old count is the number of the first new
        // slot, so it is read before Grow changes it.
        chosen = Count();
        if (!Grow())
            return -1;
    }
    NoteUsed(chosen);
    Load(chosen, key);
    return chosen;
}

// With two references the first call returns 1 and changes nothing else; the second returns 0 and
// stamps the slot, whose block RequestBlock can then revive without loading.
int32_t TIndMemMan::DeAllocBlock(int32_t slot, int32_t freeNow)
{
    if (slot < 0 || slot >= Count()) {
        Warning("Out of bounds in DeAllocBlock()");
        return -1;
    }
    TIndMemEntry& entry = SlotEntry(slot);
    if (entry.references <= 0) {
        Warning("Forbidden call to DeAllocBlock()");
        return -2;
    }
    if (--entry.references > 0)
        return entry.references;
    entry.releaseTime = int32_t(m_clock());
    if (freeNow) {
        // The references are already 0 here, but loaded is still set, so Unmark still sees the
        // slot as present and drops its count. MarkEmpty has to come after it.
        Unmark(entry);
        FreeBlock(entry);
        MarkEmpty(entry);
    }
    return 0;
}

// A batch that is already open is left untouched. The queue size is only a starting capacity,
// since QueueRequest extends the queue when it is full.
bool TIndMemMan::BeginRequests(int32_t queueSize, BlockCallback callback)
{
    if (m_batchActive)
        return false;
    if (!m_queue.Init(queueSize > 0 ? queueSize : 0, int32_t(sizeof(Request)), 1))
        return false;
    m_queued = 0;
    m_blockCallback = callback;
    m_batchActive = 1;
    return true;
}

// A slot of -1 is stored in the variable too, so the requester sees the failure, but the callback
// hears only of real slots. The short form writes two bytes and leaves what follows the variable
// alone.
void TIndMemMan::Deliver(void* slotVariable, int32_t slot)
{
    if (slotVariable) {
        if (m_shortSlots) {
            int16_t value = int16_t(slot);
            std::memcpy(slotVariable, &value, sizeof value);
        } else {
            std::memcpy(slotVariable, &slot, sizeof slot);
        }
    }
    if (m_blockCallback && slot >= 0)
        m_blockCallback(slot, m_user);
}

// For an absent key the pointer itself is queued, so slotVariable must stay valid until
// ExecuteRequests writes through it. The result -1 stands for a queued key as well as for a
// failure.
int32_t TIndMemMan::QueueRequest(void* slotVariable, int32_t key)
{
    if (!m_batchActive) {
        Warning("Requestblock without init !!!");
        return -1;
    }
    int32_t slot = FindPresent(key);
    if (slot >= 0) {
        Take(slot);
        Deliver(slotVariable, slot);
        return slot;
    }
    if (m_queued >= m_queue.Count() && !m_queue.Resize(m_queue.Count() + kQueueGrowth))
        return -1;
    Request request{key, slotVariable};
    std::memcpy(m_queue.At(m_queued), &request, sizeof request);
    ++m_queued;
    return -1;
}

// Accepts only slots without a block. Unlike RequestBlock, a batch therefore does not push out
// released blocks but grows the table when no slot is empty.
int32_t TIndMemMan::NextEmptySlot(int32_t from) const
{
    for (int32_t slot = from < m_fixedKeys ? m_fixedKeys : from; slot < Count(); ++slot) {
        const TIndMemEntry& entry = SlotEntry(slot);
        if (entry.references == 0 && entry.releaseTime != 0 && !entry.loaded)
            return slot;
    }
    return -1;
}

// Works in two passes: first each run is loaded, with fixed keys going straight into the table,
// then the blocks of other keys get their slots. The sort brings equal and consecutive keys
// together, which both passes depend on.
int32_t TIndMemMan::ExecuteRequests(RangeLoader rangeLoader)
{
    if (!m_batchActive)
        return 0;
    m_queue.Sort(CompareRequestKeys, 0, m_queued);
    const Request* queue = m_queue.As<Request>();

    // Requests of keys outside the fixed range, with the block loaded for them.
    struct Loaded {
        Request request;
        void* data;
        int32_t size;
    };
    std::vector<Loaded> others;

    int32_t start = 0;
    while (start < m_queued) {
        // A run: keys that repeat or rise by exactly 1, all fixed or all not.
        bool fixed = IsFixed(queue[start].key);
        // Sorted keys 3, 4, 4, 5, 9, all outside the fixed range, give the run 3 to 5 with four
        // requests and the run 9 to 9 with one; end is one past the run.
        int32_t end = start + 1;
        while (end < m_queued && IsFixed(queue[end].key) == fixed &&
               (queue[end].key == queue[end - 1].key || uint32_t(queue[end].key) == uint32_t(queue[end - 1].key) + 1))
            ++end;
        int32_t first = queue[start].key;
        int32_t last = queue[end - 1].key;
        int32_t requests = end - start;

        if (fixed) {
            int32_t firstSlot = m_fixedMap[size_t(first)];
            // Fixed key k lives in slot k, so a stride of one entry makes the loader's pointers
            // land in the data fields of neighbouring slots.
            int32_t total = rangeLoader ? rangeLoader(first, last, int32_t(sizeof(TIndMemEntry)), &SlotEntry(firstSlot).data,
                                                      m_user)
                                        : 0;
            for (int32_t i = start; i < end; ++i) {
                int32_t slot = m_fixedMap[size_t(queue[i].key)];
                TIndMemEntry& entry = SlotEntry(slot);
                Unmark(entry);
                if (entry.references > 0) {
                    ++entry.references;
                } else {
                    entry.references = 1;
                    entry.releaseTime = 0;
                    entry.loaded = 1;
                    // The loader reports one total for the run, so the entry gets an even share,
                    // not its own size: 1000 bytes over four requests give 250. A repeated key
                    // counts in the divisor but only adds a reference.
                    entry.size = total / requests;
                }
                Mark(entry);
                Deliver(queue[i].slotVariable, slot);
            }
        } else {
            // One pointer per key of the run, repeats not counted: keys 3 to 5 need three. The
            // unsigned difference also holds for a run that passes from 2147483647 to the negative
            // keys.
            std::vector<void*> pointers(size_t(uint32_t(last) - uint32_t(first)) + 1, nullptr);
            int32_t total =
                rangeLoader ? rangeLoader(first, last, int32_t(sizeof(void*)), pointers.data(), m_user) : 0;
            for (int32_t i = start; i < end; ++i) {
                size_t at = size_t(uint32_t(queue[i].key) - uint32_t(first));
                // A repeated key shares the first request's block.
                void* data = i > start && queue[i].key == queue[i - 1].key ? nullptr : pointers[at];
                others.push_back({queue[i], data, total / requests});
            }
        }
        start = end;
    }

    int32_t previousSlot = m_fixedKeys;
    int32_t previousKey = 0;
    bool havePrevious = false;
    for (const Loaded& item : others) {
        int32_t slot;
        if (havePrevious && item.request.key == previousKey) {
            slot = previousSlot;
            if (slot >= 0) {
                Unmark(SlotEntry(slot));
                ++SlotEntry(slot).references;
                Mark(SlotEntry(slot));
            }
        } else {
            // The search resumes at the slot filled last instead of the start of the table, as the
            // earlier slots have already been passed over.
            slot = NextEmptySlot(previousSlot < 0 ? m_fixedKeys : previousSlot);
            if (slot < 0) {
                slot = Count();
                if (!Grow())
                    slot = -1;
            }
            if (slot >= 0) {
                TIndMemEntry& entry = SlotEntry(slot);
                Unmark(entry);
                entry.data = item.data;
                entry.references = 1;
                entry.key = item.request.key;
                entry.releaseTime = 0;
                entry.loaded = 1;
                entry.size = item.size;
                Mark(entry);
                NoteUsed(slot);
            } else if (item.data) {
                // No room for the block: give it back rather than lose it.
                if (m_freer)
                    m_freer(item.data, m_user);
                MemFree(item.data);
            }
            previousKey = item.request.key;
            havePrevious = true;
            if (slot >= 0)
                previousSlot = slot;
        }
        Deliver(item.request.slotVariable, slot);
    }

    // The batch closes only after the last delivery, so a block callback that calls BeginRequests
    // is refused.
    m_batchActive = 0;
    m_queue.Free();
    m_queued = 0;
    m_blockCallback = nullptr;
    return 1;
}

void TIndMemMan::FlushReleased()
{
    for (int32_t slot = 0; slot < Count(); ++slot) {
        TIndMemEntry& entry = SlotEntry(slot);
        if (entry.loaded && entry.references == 0) {
            Unmark(entry);
            FreeBlock(entry);
            MarkEmpty(entry);
        }
    }
}

// Holders lose their blocks as well: a later DeAllocBlock on such a slot finds no references and
// returns -2. The counts are cleared in one go because no key stays present.
void TIndMemMan::FreeAllBlocks()
{
    m_presentSlots.clear();
    for (int32_t slot = 0; slot < Count(); ++slot) {
        TIndMemEntry& entry = SlotEntry(slot);
        if (entry.loaded)
            FreeBlock(entry);
        entry.references = 0;
        // Any stamp but 0 lets the slot searches accept the slot; 1 ranks behind a never used
        // slot's -1 when RequestBlock chooses.
        entry.releaseTime = 1;
        entry.data = nullptr;
        entry.loaded = 0;
        entry.size = 0;
    }
}

bool TIndMemMan::AnyBlockInUse() const
{
    for (int32_t slot = 0; slot < Count(); ++slot)
        if (SlotEntry(slot).references > 0)
            return true;
    return false;
}

// Applies the same test as NextEmptySlot but may also return a slot of the fixed range.
int32_t TIndMemMan::FindReusableSlot(int32_t from) const
{
    for (int32_t slot = from > 0 ? from : 0; slot < Count(); ++slot) {
        const TIndMemEntry& entry = SlotEntry(slot);
        if (entry.references == 0 && entry.releaseTime != 0 && !entry.loaded)
            return slot;
    }
    return -1;
}

int32_t TIndMemMan::GetMemoryUse(int32_t* entries, int32_t* dataBytes, int32_t* tableBytes, int32_t* total) const
{
    int32_t table = Count() * int32_t(sizeof(TIndMemEntry));
    int32_t data = 0;
    // Slots filled by a batch count with their even shares, so the sum can fall short of what the
    // loader reported: 10 bytes over three requests add up to 9.
    for (int32_t slot = 0; slot < Count(); ++slot)
        if (SlotEntry(slot).data)
            data += SlotEntry(slot).size;
    if (entries)
        *entries = Count();
    if (dataBytes)
        *dataBytes = data;
    if (tableBytes)
        *tableBytes = table;
    if (total)
        *total = table + data;
    return table;
}
