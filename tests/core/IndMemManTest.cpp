/*
 * Drives a cache of keyed blocks, TIndMemMan, with callbacks that record what it loads, frees and
 * delivers. Each block stores its own key, so a test can tell which block sits in a slot and which
 * one was freed. Single requests go through RequestBlock and DeAllocBlock; batches go through
 * BeginRequests, QueueRequest and ExecuteRequests, in that order. Release times come from a clock
 * the tests set, which makes the choice of the block to replace predictable. A final random run
 * compares KeyPresent with a walk over the slots.
 */
#include "core/IndMemMan.h"
#include "core/GameClock.h"
#include "core/Memory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// What the callbacks saw; the cache hands it back as the owner's user data.
struct CacheLog {
    std::vector<int32_t> loads;
    std::vector<int32_t> frees;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<int32_t> delivered;
};

// A block holds its own key.
void* MakeBlock(int32_t key)
{
    auto* block = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t)));
    *block = key;
    return block;
}

int32_t BlockKey(const void* block)
{
    return *static_cast<const int32_t*>(block);
}

// Reports a size of 100 + key, so key 7 shows up as 107 and sums of sizes reveal which blocks were
// counted.
int32_t LoadKey(int32_t key, void** data, void* user)
{
    static_cast<CacheLog*>(user)->loads.push_back(key);
    *data = MakeBlock(key);
    return 100 + key;
}

// Reads the key out of the block, so the cache has to call this while the block's memory is still
// valid.
void FreeKey(void* data, void* user)
{
    static_cast<CacheLog*>(user)->frees.push_back(BlockKey(data));
}

// stride is the distance in bytes between the data pointers of neighbouring keys, hence the char
// arithmetic: key first + 2 is stored 2 * stride bytes after firstData. The result is the size of
// the whole run, 10 for each key.
int32_t LoadRange(int32_t first, int32_t last, int32_t stride, void** firstData, void* user)
{
    static_cast<CacheLog*>(user)->ranges.push_back({first, last});
    for (int32_t key = first; key <= last; ++key)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(firstData) + (key - first) * stride) = MakeBlock(key);
    return (last - first + 1) * 10;
}

void Delivered(int32_t slot, void* user)
{
    static_cast<CacheLog*>(user)->delivered.push_back(slot);
}

DWORD g_now = 0;
DWORD TestClock()
{
    return g_now;
}

class IndMemManTest : public testing::Test {
protected:
    // A fresh cache with the test clock and an empty log.
    TIndMemMan& Make(int32_t entries, int32_t step, int32_t fixedKeys)
    {
        // The order matters: the old cache still writes to the log while it is destroyed, so
        // clearing the log first would leave those frees in the new test's record.
        m_cache.reset(); // its blocks are freed into the old log
        log = {};
        m_cache = std::make_unique<TIndMemMan>(entries, step, LoadKey, FreeKey, fixedKeys);
        // Has to come before the first request, because the callbacks use this pointer without
        // checking it.
        m_cache->SetUserData(&log);
        m_cache->SetClock(TestClock);
        return *m_cache;
    }
    // Releases a slot at the given time.
    void ReleaseAt(int32_t slot, DWORD time)
    {
        g_now = time;
        // DeAllocBlock returns the references that are left, so this helper is only for slots with
        // a single holder.
        EXPECT_EQ(m_cache->DeAllocBlock(slot, 0), 0);
    }
    const TIndMemEntry& At(int32_t slot) { return *m_cache->Entry(slot); }

    // Declared before m_cache and therefore destroyed after it: the cache's destructor calls
    // FreeKey, which still needs the log.
    CacheLog log;
    std::unique_ptr<TIndMemMan> m_cache;
};

TEST_F(IndMemManTest, RepeatedRequestsShareTheSlotAndRevive)
{
    // A key below fixedKeys has the slot of the same number; with 0 fixed keys the cache picks the
    // slot itself. Sharing and reviving must work alike in both cases.
    for (int32_t fixedKeys : {0, 10}) {
        SCOPED_TRACE(fixedKeys ? "fixed key" : "free key");
        TIndMemMan& cache = Make(4, 2, fixedKeys);
        int32_t slot = cache.RequestBlock(7);
        ASSERT_GE(slot, 0);
        if (fixedKeys) {
            EXPECT_EQ(slot, 7);
        }
        EXPECT_EQ(cache.RequestBlock(7), slot);
        EXPECT_EQ(At(slot).references, 2);
        // A held slot has release time 0. The last release stamps the clock's time, and a new
        // request sets it back to 0.
        EXPECT_EQ(At(slot).releaseTime, 0);
        EXPECT_EQ(BlockKey(cache.GetBlock(slot)), 7);
        EXPECT_EQ(At(slot).size, 107);

        g_now = 1234;
        EXPECT_EQ(cache.DeAllocBlock(slot, 0), 1);
        EXPECT_EQ(cache.DeAllocBlock(slot, 0), 0);
        EXPECT_EQ(At(slot).releaseTime, 1234);
        // Releasing does not unload: the block stays for a later request until another key needs
        // the slot or it is flushed.
        EXPECT_EQ(At(slot).loaded, 1);
        EXPECT_NE(cache.GetBlock(slot), nullptr);

        EXPECT_EQ(cache.RequestBlock(7), slot);
        EXPECT_EQ(At(slot).references, 1);
        EXPECT_EQ(At(slot).releaseTime, 0);
        EXPECT_EQ(log.loads, std::vector<int32_t>{7}); // loaded once
        EXPECT_TRUE(log.frees.empty());
    }
}

TEST_F(IndMemManTest, NewKeyTakesTheMostRecentlyReleasedBlock)
{
    // The slot with the greatest release time is reused, so times 1000 and 2000 give up slot 1,
    // which holds key 2. In the last row 0xFFFFFF00 beats 5 as unsigned; as a signed number it
    // would be -256 and lose.
    struct Case {
        DWORD first, second;
        int32_t expectedSlot;
        int32_t expectedFreedKey;
    } cases[] = {
        {1000, 2000, 1, 2},
        {2000, 1000, 0, 1},
        {1000, 1000, 0, 1},         // ties: the first candidate
        {0xFFFFFF00u, 5, 0, 1},     // compared as unsigned
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.first << " / " << test.second);
        TIndMemMan& cache = Make(2, 4, 0);
        ASSERT_EQ(cache.RequestBlock(1), 0);
        ASSERT_EQ(cache.RequestBlock(2), 1);
        ReleaseAt(0, test.first);
        ReleaseAt(1, test.second);
        EXPECT_EQ(cache.RequestBlock(3), test.expectedSlot);
        EXPECT_EQ(log.frees, std::vector<int32_t>{test.expectedFreedKey});
        EXPECT_EQ(BlockKey(cache.GetBlock(test.expectedSlot)), 3);
        EXPECT_EQ(cache.Count(), 2); // no growth
    }
}

// Without a clock of its own the cache stamps releases with the played
// clock: which block a new key replaces never follows the wall clock.
TEST_F(IndMemManTest, ReleasesAreStampedWithThePlayedClock)
{
    // Static, so that the lambda can read it without a capture and convert to a plain function
    // pointer.
    static DWORD played = 0;
    SetClockTimeSource([] { return played; }, [](DWORD) {});
    TIndMemMan cache(2, 4, LoadKey, FreeKey, 0);
    cache.SetUserData(&log);
    ASSERT_EQ(cache.RequestBlock(1), 0);
    ASSERT_EQ(cache.RequestBlock(2), 1);
    // Slot 1 goes first by the wall clock, but later by the played one.
    played = 500;
    EXPECT_EQ(cache.DeAllocBlock(1, 0), 0);
    played = 200;
    EXPECT_EQ(cache.DeAllocBlock(0, 0), 0);
    EXPECT_EQ(cache.Entry(1)->releaseTime, 500);
    // Slot 1 has the greater played time, 500 against 200, although slot 0 was released after it
    // in real time.
    EXPECT_EQ(cache.RequestBlock(3), 1);
    EXPECT_EQ(log.frees, std::vector<int32_t>{2});
    // The time source is global, so it has to be put back or later tests would read this one.
    SetClockTimeSource(nullptr, nullptr);
}

TEST_F(IndMemManTest, EmptySlotBeforeReleasedBlock)
{
    TIndMemMan& cache = Make(2, 4, 0);
    ASSERT_EQ(cache.RequestBlock(1), 0);
    ReleaseAt(0, 5000);
    // An empty slot wins even though slot 0 is free to be reused, so the cached block of key 1
    // survives and is not loaded a second time.
    EXPECT_EQ(cache.RequestBlock(2), 1);
    EXPECT_TRUE(log.frees.empty());
    EXPECT_EQ(BlockKey(cache.GetBlock(0)), 1); // still there for a later request
    EXPECT_EQ(cache.RequestBlock(1), 0);
    EXPECT_EQ(log.loads, (std::vector<int32_t>{1, 2}));
}

TEST_F(IndMemManTest, FullTableGrowsByTheStep)
{
    TIndMemMan& cache = Make(2, 3, 0);
    ASSERT_EQ(cache.RequestBlock(1), 0);
    ASSERT_EQ(cache.RequestBlock(2), 1);
    EXPECT_EQ(cache.HighWaterMark(), 2);
    // Both slots are held, so nothing can be replaced and the table grows from 2 to 5. The
    // high-water mark rises only to 3, the slots used so far.
    EXPECT_EQ(cache.RequestBlock(3), 2);
    EXPECT_EQ(cache.Count(), 5);
    EXPECT_EQ(cache.HighWaterMark(), 3);
    EXPECT_EQ(At(3).releaseTime, -1); // the other new slots are empty
    EXPECT_EQ(At(4).loaded, 0);
}

TEST_F(IndMemManTest, FixedKeysLiveInTheirOwnSlots)
{
    // Two entries are asked for but six fixed keys need a slot each, so the table starts with 6
    // and they all count towards the high-water mark at once.
    TIndMemMan& cache = Make(2, 4, 6);
    EXPECT_EQ(cache.Count(), 6);
    EXPECT_EQ(cache.HighWaterMark(), 6);
    EXPECT_EQ(At(5).key, 5);
    EXPECT_EQ(cache.RequestBlock(5), 5);
    // Other keys never take a fixed slot, even an empty one.
    EXPECT_EQ(cache.RequestBlock(40), 6);
    EXPECT_EQ(cache.RequestBlock(-3), 7); // negative keys are not fixed
    EXPECT_EQ(cache.Count(), 10);
}

TEST_F(IndMemManTest, MisusedReleaseWarns)
{
    TIndMemMan& cache = Make(2, 4, 0);
    ASSERT_EQ(cache.RequestBlock(1), 0);
    // Slot 1 exists but nobody holds it, which gives -2; slots 2 and -1 lie outside the table and
    // give -1. Each call shows a box and leaves the held slot 0 alone.
    EXPECT_EQ(cache.DeAllocBlock(1, 0), -2);
    EXPECT_EQ(cache.DeAllocBlock(2, 0), -1);
    EXPECT_EQ(cache.DeAllocBlock(-1, 0), -1);
    ASSERT_EQ(Boxes().shown.size(), 3u);
    EXPECT_EQ(Boxes().shown[0].text, "Forbidden call to DeAllocBlock()\nProceed ?");
    EXPECT_EQ(Boxes().shown[1].text, "Out of bounds in DeAllocBlock()\nProceed ?");
    EXPECT_EQ(At(0).references, 1);
}

TEST_F(IndMemManTest, ReleaseWithFreeNowEmptiesTheSlot)
{
    TIndMemMan& cache = Make(2, 4, 0);
    ASSERT_EQ(cache.RequestBlock(9), 0);
    // The second argument frees the block with the last release instead of keeping it, so the next
    // request for key 9 has to load it again.
    EXPECT_EQ(cache.DeAllocBlock(0, 1), 0);
    EXPECT_EQ(log.frees, std::vector<int32_t>{9});
    EXPECT_EQ(At(0).releaseTime, -1);
    EXPECT_EQ(At(0).loaded, 0);
    EXPECT_EQ(cache.GetBlock(0), nullptr);
    EXPECT_EQ(cache.RequestBlock(9), 0);
    EXPECT_EQ(log.loads, (std::vector<int32_t>{9, 9}));
}

TEST_F(IndMemManTest, FlushReleasedFreesOnlyUnheldBlocks)
{
    TIndMemMan& cache = Make(4, 4, 0);
    ASSERT_EQ(cache.RequestBlock(1), 0);
    ASSERT_EQ(cache.RequestBlock(2), 1);
    ReleaseAt(1, 300);
    // Slot 1 becomes empty, with release time -1, while slot 0 keeps its block because it is still
    // referenced.
    cache.FlushReleased();
    EXPECT_EQ(log.frees, std::vector<int32_t>{2});
    EXPECT_EQ(At(1).releaseTime, -1);
    EXPECT_EQ(At(1).loaded, 0);
    EXPECT_EQ(BlockKey(cache.GetBlock(0)), 1); // the held block stays
    EXPECT_EQ(At(0).references, 1);
    EXPECT_EQ(cache.RequestBlock(2), 1); // loaded again from the empty slot
    EXPECT_EQ(log.loads, (std::vector<int32_t>{1, 2, 2}));
}

TEST_F(IndMemManTest, FreeAllBlocksAndQueries)
{
    TIndMemMan& cache = Make(4, 4, 2);
    ASSERT_EQ(cache.RequestBlock(1), 1);
    ASSERT_EQ(cache.RequestBlock(20), 2);
    ASSERT_EQ(cache.RequestBlock(21), 3);
    ReleaseAt(3, 50);
    EXPECT_TRUE(cache.AnyBlockInUse());
    // Slot 0 belongs to fixed key 0, which was never requested. From slot 1 on, two slots are held
    // and slot 3 is released but loaded, so none counts as empty.
    EXPECT_EQ(cache.FindReusableSlot(0), 0);
    EXPECT_EQ(cache.FindReusableSlot(1), -1); // slot 3 still holds its block

    int32_t entries = 0, data = 0, table = 0, total = 0;
    EXPECT_EQ(cache.GetMemoryUse(&entries, &data, &table, &total), 4 * int32_t(sizeof(TIndMemEntry)));
    EXPECT_EQ(entries, 4);
    // The released block in slot 3 is included because its memory is still in use.
    EXPECT_EQ(data, 101 + 120 + 121);
    EXPECT_EQ(table, 4 * int32_t(sizeof(TIndMemEntry)));
    EXPECT_EQ(total, table + data);

    // Frees held blocks too and drops their references, so slot numbers obtained earlier no longer
    // stand for a block.
    cache.FreeAllBlocks();
    EXPECT_EQ(log.frees.size(), 3u);
    EXPECT_FALSE(cache.AnyBlockInUse());
    for (int32_t slot = 0; slot < 4; ++slot) {
        // The release time is 1 here, not the -1 of a slot emptied by a flush, yet
        // FindReusableSlot accepts these slots as well.
        EXPECT_EQ(At(slot).releaseTime, 1);
        EXPECT_EQ(At(slot).references, 0);
        EXPECT_EQ(cache.GetBlock(slot), nullptr);
    }
    EXPECT_EQ(cache.FindReusableSlot(2), 2);
    // Null pointers are accepted for results the caller does not want.
    EXPECT_EQ(cache.GetMemoryUse(nullptr, &data, nullptr, nullptr), 4 * int32_t(sizeof(TIndMemEntry)));
    EXPECT_EQ(data, 0);
}

TEST_F(IndMemManTest, DestructorFreesLoadedBlocks)
{
    TIndMemMan& cache = Make(2, 4, 0);
    cache.RequestBlock(4);
    cache.RequestBlock(5);
    ReleaseAt(1, 10);
    m_cache.reset();
    // The held block of key 4 is freed as well as the released one of key 5, in slot order.
    EXPECT_EQ(log.frees, (std::vector<int32_t>{4, 5}));
}

TEST_F(IndMemManTest, BatchOfFixedKeysLoadsRuns)
{
    for (int32_t shortSlots : {0, 1}) {
        SCOPED_TRACE(shortSlots ? "16-bit slots" : "32-bit slots");
        TIndMemMan& cache = Make(0, 4, 10);
        cache.SetShortSlots(shortSlots);
        // Room for two requests, while five follow: the queue has to grow.
        ASSERT_TRUE(cache.BeginRequests(2, Delivered));
        EXPECT_FALSE(cache.BeginRequests(2, Delivered)); // one batch at a time

        // Slot variables side by side: a 16-bit store must not touch its neighbours.
        int32_t wide[5];
        int16_t narrow[6];
        // A known pattern shows stray writes: narrow[5] is never queued and must still read 0x5555
        // after the batch.
        std::memset(wide, 0x55, sizeof wide);
        std::memset(narrow, 0x55, sizeof narrow);
        const int32_t keys[] = {9, 4, 3, 5, 4};
        for (int i = 0; i < 5; ++i) {
            void* variable = shortSlots ? static_cast<void*>(&narrow[i]) : static_cast<void*>(&wide[i]);
            // -1 means the key is not loaded yet. The cache keeps the variable's address and fills
            // it in during ExecuteRequests, so the variable has to live until then.
            EXPECT_EQ(cache.QueueRequest(variable, keys[i]), -1);
        }
        EXPECT_TRUE(log.delivered.empty());
        EXPECT_EQ(cache.ExecuteRequests(LoadRange), 1);

        // The keys are sorted, repeats merged and neighbours joined: 9, 4, 3, 5, 4 becomes the
        // runs 3 to 5 and 9 to 9.
        EXPECT_EQ(log.ranges, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}, {9, 9}}));
        EXPECT_TRUE(log.loads.empty());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shortSlots ? int32_t(narrow[i]) : wide[i], keys[i]);
        if (shortSlots) {
            EXPECT_EQ(uint16_t(narrow[5]), 0x5555u);
        }
        EXPECT_EQ(At(4).references, 2);
        EXPECT_EQ(At(3).references, 1);
        EXPECT_EQ(At(9).references, 1);
        EXPECT_EQ(BlockKey(cache.GetBlock(4)), 4);
        EXPECT_EQ(BlockKey(cache.GetBlock(9)), 9);
        // Key 4 was asked for twice, so four requests share the run's 30 and integer division
        // leaves 7 for each.
        EXPECT_EQ(At(3).size, 30 / 4); // the run's total shared by its requests
        EXPECT_EQ(At(9).size, 10);
        EXPECT_EQ(log.delivered.size(), 5u);
        EXPECT_FALSE(cache.BatchActive());
        // Executing also ends the batch, so a second call finds nothing to do and returns 0.
        EXPECT_EQ(cache.ExecuteRequests(LoadRange), 0);
    }
}

TEST_F(IndMemManTest, BatchServesPresentKeysAtOnce)
{
    TIndMemMan& cache = Make(0, 4, 10);
    ASSERT_EQ(cache.RequestBlock(6), 6);
    ASSERT_EQ(cache.RequestBlock(7), 7);
    ReleaseAt(7, 99);
    ASSERT_TRUE(cache.BeginRequests(0, Delivered));
    int32_t held = -1, released = -1, fresh = -1;
    // A loaded key needs no waiting: the slot is returned, stored, referenced and reported within
    // this call, for held and released blocks alike.
    EXPECT_EQ(cache.QueueRequest(&held, 6), 6);
    EXPECT_EQ(cache.QueueRequest(&released, 7), 7);
    EXPECT_EQ(held, 6);
    EXPECT_EQ(released, 7);
    EXPECT_EQ(At(6).references, 2);
    EXPECT_EQ(At(7).references, 1);
    EXPECT_EQ(At(7).releaseTime, 0);
    EXPECT_EQ(log.delivered, (std::vector<int32_t>{6, 7}));
    EXPECT_EQ(cache.QueueRequest(&fresh, 8), -1);
    EXPECT_EQ(cache.ExecuteRequests(LoadRange), 1);
    EXPECT_EQ(fresh, 8);
    EXPECT_EQ(log.ranges, (std::vector<std::pair<int32_t, int32_t>>{{8, 8}}));
    // Key 8 is absent because a batch loads through LoadRange and not through the single-key
    // callback.
    EXPECT_EQ(log.loads, (std::vector<int32_t>{6, 7}));
}

TEST_F(IndMemManTest, BatchOfOtherKeysTakesEmptySlots)
{
    TIndMemMan& cache = Make(5, 2, 2);
    ASSERT_EQ(cache.RequestBlock(30), 2); // held: the batch must go around it
    ASSERT_EQ(cache.RequestBlock(31), 3);
    // A single request would reuse this slot; a batch passes over it, so key 31 stays cached.
    ReleaseAt(3, 70); // released but loaded: not an empty slot for the batch
    ASSERT_TRUE(cache.BeginRequests(1, Delivered));
    int32_t slots[5] = {-9, -9, -9, -9, -9};
    const int32_t keys[] = {21, 40, 20, 21, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cache.QueueRequest(&slots[i], keys[i]), -1); // the queue grows past its size
    EXPECT_EQ(cache.ExecuteRequests(LoadRange), 1);

    // Keys 20 and 21 load as one run into the neighbouring slots 4 and 5. The table grows from 5
    // to 7 on the way, so the pointer handed to LoadRange must belong to the grown table.
    EXPECT_EQ(log.ranges, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {20, 21}, {40, 40}}));
    EXPECT_EQ(slots[4], 1); // fixed key
    EXPECT_EQ(slots[2], 4); // 20: the first empty slot from the fixed keys on
    EXPECT_EQ(slots[0], 5); // 21: the table grew by its step
    EXPECT_EQ(slots[3], 5); // the repeated 21 shares it
    EXPECT_EQ(slots[1], 6); // 40
    EXPECT_EQ(cache.Count(), 7);
    EXPECT_EQ(cache.HighWaterMark(), 7);
    EXPECT_EQ(At(5).references, 2);
    EXPECT_EQ(At(5).key, 21);
    EXPECT_EQ(BlockKey(cache.GetBlock(5)), 21);
    EXPECT_EQ(BlockKey(cache.GetBlock(6)), 40);
    EXPECT_EQ(BlockKey(cache.GetBlock(2)), 30); // untouched
    EXPECT_EQ(BlockKey(cache.GetBlock(3)), 31);
    EXPECT_EQ(At(6).size, 10);
    EXPECT_EQ(log.delivered.size(), 5u);
    // Later requests find the batch's blocks.
    EXPECT_EQ(cache.RequestBlock(21), 5);
    EXPECT_EQ(At(5).references, 3);
}

TEST_F(IndMemManTest, QueueWithoutBatchWarns)
{
    TIndMemMan& cache = Make(2, 4, 0);
    int32_t slot = 77;
    EXPECT_EQ(cache.QueueRequest(&slot, 1), -1);
    // Without BeginRequests the call only warns: the variable keeps its value and nothing is
    // queued, so ExecuteRequests returns 0.
    EXPECT_EQ(slot, 77);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Requestblock without init !!!\nProceed ?");
    EXPECT_EQ(cache.ExecuteRequests(LoadRange), 0);
}

} // namespace

// KeyPresent answers from counts the cache keeps: after any mix of requests,
// releases, batches, flushes and reused slots it agrees with a walk over
// every slot.
TEST_F(IndMemManTest, KeyPresenceFollowsEverySlotChange)
{
    // The fixed seed makes each run repeat the same steps, so a failure can be reproduced from the
    // step number in its message.
    std::mt19937 random(5);
    for (int32_t fixedKeys : {0, 6}) {
        SCOPED_TRACE(fixedKeys);
        TIndMemMan& cache = Make(3, 2, fixedKeys);
        // One slot number for each reference the test owns. A slot may appear several times and
        // has to be released that many times.
        std::vector<int32_t> held;
        for (int step = 0; step < 3000; ++step) {
            // Twelve keys for a small table force frequent sharing and replacement; in the second
            // round half of them are fixed.
            const int32_t key = int32_t(random() % 12);
            switch (random() % 7) {
            case 0:
            case 1:
                held.push_back(cache.RequestBlock(key));
                break;
            case 2:
            case 3:
                if (!held.empty()) {
                    const size_t at = random() % held.size();
                    // Starts at 1, so a release time cannot be mistaken for the 0 of a held slot.
                    g_now = DWORD(step + 1);
                    // About one release in three also asks for the block to be freed at once,
                    // which covers both ways a key can disappear or stay.
                    cache.DeAllocBlock(held[at], int32_t(random() % 3 == 0));
                    held.erase(held.begin() + long(at));
                }
                break;
            case 4: {
                // Sized once and not changed until the batch has run, because the queue keeps
                // pointers to its elements.
                std::vector<int32_t> slots(3, -1);
                ASSERT_TRUE(cache.BeginRequests(4, nullptr));
                for (int32_t& slot : slots)
                    cache.QueueRequest(&slot, int32_t(random() % 12));
                cache.ExecuteRequests(LoadRange);
                // Only after ExecuteRequests do all three variables hold real slots; before that,
                // some may still be -1.
                held.insert(held.end(), slots.begin(), slots.end());
                break;
            }
            case 5:
                cache.FlushReleased();
                break;
            default:
                if (random() % 20 == 0) {
                    cache.FreeAllBlocks();
                    // All references are gone after FreeAllBlocks, so releasing an old slot number
                    // later would be a misuse.
                    held.clear();
                }
                break;
            }
            for (int32_t k = 0; k < 12; ++k) {
                bool walked = false;
                for (int32_t slot = 0; slot < cache.Count(); ++slot) {
                    const TIndMemEntry& entry = At(slot);
                    // The key alone proves nothing, since the slot of a fixed key carries that key
                    // even before it is loaded. The slot must also be held or loaded.
                    walked = walked || (entry.key == k && (entry.references > 0 || entry.loaded));
                }
                ASSERT_EQ(cache.KeyPresent(k), walked) << "key " << k << " after step " << step;
            }
        }
    }
}
