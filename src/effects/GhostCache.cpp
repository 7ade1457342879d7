/*
 * Makes darkened grey masks from sprites and caches them in two parallel tables, one for entries
 * and one for source pointers, which share an index and grow together. Get asks Find for a slot,
 * fills it if needed and stamps it with the current tick. Tick ends a round by freeing stale
 * images and clearing the used marks, which makes the remaining slots available for reuse.
 */
#include "effects/GhostCache.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/ImageFilter.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"

#include <cstring>

CGhostCache g_GhostCache;

namespace {

constexpr int32_t kGhostGrowth = 64;
constexpr int32_t kGhostKeepTicks = 256;

} // namespace

// Works on a private copy, as the greying and tinting change pixels in place. The copy is freed
// once the mask exists, and the caller owns the mask. A null or empty sprite gives null.
TSprite* MakeGhostImage(const TSprite* sprite)
{
    if (!sprite || sprite->size <= 0)
        return nullptr;
    auto* copy = static_cast<TSprite*>(MemAlloc(size_t(sprite->size), __FILE__, __LINE__));
    if (!copy)
        FatalError("Ghost image: out of memory (%d bytes)", int(sprite->size));
    CopySprite(copy, sprite);
    GreySprite(copy);
    for (int i = 0; i < 3; ++i)
        TintSpriteBand(copy, copy->height, copy->height * 3 / 2, 0);
    TSprite* mask = nullptr;
    SpriteToMask(copy, &mask);
    FreeSprite(&copy);
    return mask;
}

int32_t CGhostCache::Find(const TSprite* source, int32_t key1, int32_t key2, int32_t key3)
{
    int32_t reuse = -1;
    for (int32_t i = 0; i < m_count; ++i) {
        const TEntry& entry = m_entries[i];
        if (m_sources[i] == source && entry.key1 == key1 && entry.key2 == key2 && entry.key3 == key3)
            return i;
        // Entries used this tick are passed over, so recycling cannot free an image that Get
        // handed out earlier in the tick. On equal lastUse the lower index wins.
        if (!entry.usedThisTick && (reuse < 0 || entry.lastUse < m_entries[reuse].lastUse))
            reuse = i;
    }
    // The complement keeps slot 0 distinct from a hit: ~0 is -1, which is negative.
    if (reuse >= 0)
        return ~reuse;
    const int32_t first = m_count;
    const size_t count = size_t(m_count + kGhostGrowth);
    auto* entries = static_cast<TEntry*>(MemAlloc(count * sizeof(TEntry), __FILE__, __LINE__));
    auto* sources = static_cast<const TSprite**>(MemAlloc(count * sizeof(TSprite*), __FILE__, __LINE__));
    if (!entries || !sources)
        FatalError("Ghost cache: out of memory (%d entries)", int(count));
    // Zeroed slots hold no image and count as unused, so later misses can take them. Growing from
    // 64 entries gives 128 and returns ~64, or -65.
    std::memset(entries, 0, count * sizeof(TEntry));
    std::memset(sources, 0, count * sizeof(TSprite*));
    if (m_count > 0) {
        std::memcpy(entries, m_entries, size_t(m_count) * sizeof(TEntry));
        std::memcpy(sources, m_sources, size_t(m_count) * sizeof(TSprite*));
    }
    MemFree(m_entries);
    MemFree(m_sources);
    m_entries = entries;
    m_sources = sources;
    m_count = int32_t(count);
    return ~first;
}

const TSprite* CGhostCache::Get(const TSprite* source, int32_t key1, int32_t key2, int32_t key3, int32_t force)
{
    int32_t index = Find(source, key1, key2, key3);
    const bool missing = index < 0;
    if (missing)
        index = ~index;
    // Taken only after Find, which may have replaced both tables.
    TEntry& entry = m_entries[index];
    if (missing || force) {
        m_sources[index] = source;
        if (entry.image) {
            ReleaseSpriteTexture(entry.image, 1);
            FreeSprite(&entry.image);
        }
        // A null result is stored under its keys too, so later requests return null without
        // another attempt unless forced.
        entry.image = MakeGhostImage(source);
        entry.key1 = key1;
        entry.key2 = key2;
        entry.key3 = key3;
    }
    entry.lastUse = m_tick;
    entry.usedThisTick = 1;
    return entry.image;
}

void CGhostCache::FreeEntry(int32_t index)
{
    TEntry& entry = m_entries[index];
    if (entry.image) {
        ReleaseSpriteTexture(entry.image, 1);
        FreeSprite(&entry.image);
    }
    std::memset(&entry, 0, sizeof entry);
    m_sources[index] = nullptr;
}

void CGhostCache::Tick()
{
    for (int32_t i = 0; i < m_count; ++i) {
        TEntry& entry = m_entries[i];
        // An entry last used at tick 10 survives the call made at tick 266 and is freed by the one
        // at 267.
        if (entry.image && entry.lastUse < m_tick - kGhostKeepTicks)
            FreeEntry(i);
        else
            entry.usedThisTick = 0;
    }
    ++m_tick;
}

// The source is not compared, so ghosts of different sprites under the same keys go together, even
// those used this tick.
void CGhostCache::RemoveMatching(int32_t keys, int32_t key1, int32_t key2, int32_t key3)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const TEntry& entry = m_entries[i];
        if (entry.key1 == key1 && (keys < 2 || entry.key2 == key2) && (keys < 3 || entry.key3 == key3))
            FreeEntry(i);
    }
}

void CGhostCache::Remove(int32_t key1)
{
    RemoveMatching(1, key1, 0, 0);
}

void CGhostCache::Remove(int32_t key1, int32_t key2)
{
    RemoveMatching(2, key1, key2, 0);
}

void CGhostCache::Remove(int32_t key1, int32_t key2, int32_t key3)
{
    RemoveMatching(3, key1, key2, key3);
}

void CGhostCache::Clear()
{
    for (int32_t i = 0; i < m_count; ++i)
        FreeEntry(i);
}

// The tick count runs on, and with m_count at 0 the next Find allocates fresh tables.
void CGhostCache::Destroy()
{
    Clear();
    MemFree(m_entries);
    MemFree(m_sources);
    m_entries = nullptr;
    m_sources = nullptr;
    m_count = 0;
}

const TSprite* CGhostCache::EntryImage(int32_t index) const
{
    return index >= 0 && index < m_count ? m_entries[index].image : nullptr;
}
