// The ghost-image cache: one image per source and keys and tick, expiry
// after 256 ticks without a request, growth by 64 entries, removal by keys.
#include "effects/GhostCache.h"
#include "graphics/Sprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how the cache finds, ages, grows and drops its images, using two small sprites as
// sources. Get makes or returns an image for a source and its keys, Find tells which slot a
// request has or would take, and Tick moves the counter by which entries age. Slots fill in order
// from 0, so the tests can name an entry by its index.
class GhostCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint16_t> pixels(6 * 5, 0x7BEF);
        m_sprite = CreateSprite16(pixels.data(), 6, 5);
        // It has the same pixels as the first sprite, so only the pointer can tell the two sources
        // apart.
        m_other = CreateSprite16(pixels.data(), 6, 5);
    }
    void TearDown() override
    {
        m_cache.Destroy();
        FreeSprite(&m_sprite);
        FreeSprite(&m_other);
    }

    CGhostCache m_cache;
    TSprite* m_sprite = nullptr;
    TSprite* m_other = nullptr;
};

TEST_F(GhostCacheTest, TwoRequestsInOneTickShareOneImage)
{
    const TSprite* first = m_cache.Get(m_sprite, 1, 2, 3, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 6);
    EXPECT_EQ(m_cache.Get(m_sprite, 1, 2, 3, 0), first);
    EXPECT_EQ(m_cache.Find(m_sprite, 1, 2, 3), 0);
    EXPECT_LT(m_cache.Find(m_other, 1, 2, 3), 0) << "another source is another entry";
    EXPECT_EQ(m_cache.EntryCount(), 64);
}

TEST_F(GhostCacheTest, AnEntryLastUsedAtTickTenIsFreedWhenTheCounterPasses266)
{
    for (int i = 0; i < 10; ++i)
        m_cache.Tick();
    ASSERT_NE(m_cache.Get(m_sprite, 5, 0, 0, 0), nullptr);
    while (m_cache.TickCount() < 267) {
        m_cache.Tick();
        ASSERT_NE(m_cache.EntryImage(0), nullptr) << "counter " << m_cache.TickCount();
    }
    // The entry was last used at 10 and survives while the counter reads up to 267. The age 267 -
    // 10 = 257 is the first above 256, and this next tick frees it.
    m_cache.Tick();
    EXPECT_EQ(m_cache.EntryImage(0), nullptr);
    EXPECT_LT(m_cache.Find(m_sprite, 5, 0, 0), 0);
}

TEST_F(GhostCacheTest, SixtyFiveRequestsInOneTickGrowTheCacheTo128)
{
    for (int32_t key = 0; key < 64; ++key)
        m_cache.Get(m_sprite, key, 0, 0, 0);
    EXPECT_EQ(m_cache.EntryCount(), 64);
    // A miss gives the complement of the slot to use: ~64 is -65, and even slot 0 gives a negative
    // answer, ~0 = -1. Find alone makes the cache grow here, without a Get.
    EXPECT_EQ(m_cache.Find(m_sprite, 64, 0, 0), ~64);
    EXPECT_EQ(m_cache.EntryCount(), 128);
    // After a tick the least recently used entry is reused first.
    m_cache.Tick();
    m_cache.Get(m_sprite, 3, 0, 0, 0);
    m_cache.Tick();
    // Slot 3 was used again at tick 1; slots 0 to 63 otherwise date from tick 0, and the first of
    // these is offered.
    EXPECT_EQ(m_cache.Find(m_other, 99, 0, 0), ~0);
}

TEST_F(GhostCacheTest, RemovingByKeysFreesOnlyTheMatchingEntries)
{
    m_cache.Get(m_sprite, 1, 1, 1, 0);
    m_cache.Get(m_sprite, 1, 1, 2, 0);
    m_cache.Get(m_sprite, 1, 2, 1, 0);
    m_cache.Get(m_sprite, 2, 1, 1, 0);
    // Fewer keys match more entries: three keys free slot 1 alone, then (1, 1) frees slot 0, and
    // (1) frees slot 2. Slot 3 has first key 2 and outlives all three calls.
    m_cache.Remove(1, 1, 2);
    EXPECT_EQ(m_cache.EntryImage(1), nullptr);
    EXPECT_NE(m_cache.EntryImage(0), nullptr);
    m_cache.Remove(1, 1);
    EXPECT_EQ(m_cache.EntryImage(0), nullptr);
    EXPECT_NE(m_cache.EntryImage(2), nullptr);
    m_cache.Remove(1);
    EXPECT_EQ(m_cache.EntryImage(2), nullptr);
    EXPECT_NE(m_cache.EntryImage(3), nullptr);
    // Forcing remakes the image of a live entry.
    EXPECT_NE(m_cache.Get(m_sprite, 2, 1, 1, 1), nullptr);
    m_cache.Clear();
    EXPECT_EQ(m_cache.EntryImage(3), nullptr);
}

} // namespace
