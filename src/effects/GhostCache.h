// Ghost images: darkened grey alpha images made from sprites, kept under
// the source and three keys, and dropped when nobody asked for them during
// 256 ticks.
#pragma once

#include <cstdint>

struct TSprite;

class CGhostCache {
public:
    CGhostCache() = default;
    ~CGhostCache() { Destroy(); }
    CGhostCache(const CGhostCache&) = delete;
    CGhostCache& operator=(const CGhostCache&) = delete;

    // The entry of the source and keys; otherwise the bitwise NOT of a slot
    // to reuse: the least recently used entry not used this tick, or the
    // first of 64 new ones.
    int32_t Find(const TSprite* source, int32_t key1, int32_t key2, int32_t key3);
    // The ghost image of the source under the keys, made when missing or
    // when forced; the cache keeps it.
    const TSprite* Get(const TSprite* source, int32_t key1, int32_t key2, int32_t key3, int32_t force);
    // Frees the entries not asked for during 256 ticks; one tick on.
    void Tick();
    // Frees the entries whose first keys match.
    void Remove(int32_t key1);
    void Remove(int32_t key1, int32_t key2);
    void Remove(int32_t key1, int32_t key2, int32_t key3);
    // Frees every image; the tables stay.
    void Clear();
    // Frees the images and the tables.
    void Destroy();

    int32_t EntryCount() const { return m_count; }
    int32_t TickCount() const { return m_tick; }
    // The image of an entry, null when it holds none.
    const TSprite* EntryImage(int32_t index) const;

private:
    struct TEntry {
        TSprite* image;
        int32_t key1, key2, key3;
        int32_t lastUse;
        int32_t usedThisTick;
    };

    void FreeEntry(int32_t index);
    // How many leading keys must match, 1 to 3.
    void RemoveMatching(int32_t keys, int32_t key1, int32_t key2, int32_t key3);

    TEntry* m_entries = nullptr;
    const TSprite** m_sources = nullptr;
    int32_t m_tick = 0;
    int32_t m_count = 0;
};

// The program's cache, emptied and freed at the end of the program.
extern CGhostCache g_GhostCache;

// A new ghost image of the sprite (MemAlloc'd, freed with FreeSprite).
TSprite* MakeGhostImage(const TSprite* sprite);
