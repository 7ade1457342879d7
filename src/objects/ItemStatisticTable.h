// The one table of item prototypes, with a registry of the per-item
// statistics it hands out: each gets an id that stays the same for the whole
// run and across the statistics cache.
#pragma once

#include "objects/ItemStatistic.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ItemStatisticScanner;

// A statistic kept apart from its prototype while the cache is written: a
// copy of every field.
struct DetachedStatistic {
    void WriteBinary(TItemCacheWriter& out) const;
    // False (nothing to register) when no prototype has the stored name.
    bool ReadBinary(TItemCacheReader& in);

    CItemPrototype* prototype = nullptr;
    CItemStatistic statistic;
};

struct StatisticEntry {
    int32_t id = 0;
    uint8_t live = 1;
    // Valid while live.
    CItemStatistic* statistic = nullptr;
    // Valid while not live.
    std::unique_ptr<DetachedStatistic> detached;
};

class CItemStatisticTable {
public:
    CItemStatisticTable() = default;
    ~CItemStatisticTable();
    CItemStatisticTable(const CItemStatisticTable&) = delete;
    CItemStatisticTable& operator=(const CItemStatisticTable&) = delete;

    // Reads the name lists, charms and prototypes of the text (appended to
    // what is there); false at the first error, which is in the parse log.
    bool Read(ItemStatisticScanner& scanner);
    // The same format, read back by Read.
    void WriteText(FILE* file) const;

    // The first prototype of exactly that name, or null.
    CItemPrototype* Find(const std::string& name) const;
    // A new registered statistic of the named prototype, or null.
    CItemStatistic* CreateStatistic(const std::string& prototypeName);
    // The n-th prototype of the slot (from 0), or null.
    CItemStatistic* CreateStatisticOfSlot(int32_t n, int32_t slot);
    // Unregisters and deletes the statistic, with its prototype when that is
    // generated; clears the pointer.
    void ReleaseStatistic(CItemStatistic*& statistic);
    // The id of a registered statistic, 0 when not registered. A live one is
    // detached: copied aside and deleted, and the pointer cleared.
    int32_t IndexOf(CItemStatistic*& statistic);
    // The live statistic of the id (made again from its copy when it was
    // detached), or null.
    CItemStatistic* StatisticAt(int32_t id);
    // The id of a statistic without detaching it; 0 when not registered.
    int32_t IdOf(const CItemStatistic* statistic) const;

    void WriteBinary(TItemCacheWriter& out) const;
    // Forgets every statistic and generated prototype, then reads the
    // registry's detached entries; false when the record is damaged (what
    // was read stays).
    bool ReadBinary(TItemCacheReader& in);

    // Empties the registry, deletes every per-item statistic and destroys the
    // generated prototypes.
    void ForgetStatistics();
    // Destroys every prototype, charm, name and statistic.
    void Clear();
    void ApplySkillBonusToAll(const char* skillName);
    // Drops the registry entry of the id; the statistic itself stays.
    void ForgetStatistic(int32_t id);

    void AddPrototype(CItemPrototype* prototype);
    // Takes the prototype out of the table and destroys it.
    void DestroyPrototype(CItemPrototype* prototype);
    const std::vector<CItemPrototype*>& Prototypes() const { return m_prototypes; }
    const std::map<int32_t, StatisticEntry>& Registry() const { return m_registry; }
    int32_t LastId() const { return m_lastId; }

private:
    int32_t Register(CItemStatistic* statistic);
    void Unregister(const CItemStatistic* statistic);

    std::vector<CItemPrototype*> m_prototypes;
    // The first prototype of each name.
    std::unordered_map<std::string, CItemPrototype*> m_byName;
    std::map<int32_t, StatisticEntry> m_registry;
    std::unordered_map<const CItemStatistic*, int32_t> m_idOfLive;
    int32_t m_lastId = 0;
};

// The process's table, made on first use.
CItemStatisticTable& GetItemStatisticTable();
