/*
 * Owns the item prototypes and gives statistics made from them numeric ids that survive saving. A
 * registered statistic is either live, an object found through both m_registry and m_idOfLive, or
 * detached, a copy held inside its registry entry. IndexOf turns live into detached and
 * StatisticAt turns it back under the same id. The two maps must change together, and registry
 * entries must go before the objects they point to. WriteBinary stores the contents of detached
 * statistics only.
 */
#include "objects/ItemStatisticTable.h"
#include "objects/ItemCacheStream.h"

#include <algorithm>

CItemStatisticTable& GetItemStatisticTable()
{
    // Never destroyed: prototypes and charms point into each other until
    // the program ends.
    static CItemStatisticTable* table = new CItemStatisticTable;
    return *table;
}

CItemStatisticTable::~CItemStatisticTable()
{
    for (CItemPrototype* prototype : m_prototypes)
        delete prototype;
}

// The pointer is saved as the prototype's name, which ReadBinary looks up again.
void DetachedStatistic::WriteBinary(TItemCacheWriter& out) const
{
    out.String(prototype ? prototype->name : std::string());
    statistic.WriteBinary(out);
}

// The prototype must already be in the table for its name to be found. The statistic is read even
// when it is not, so that the stream stands at the next entry.
bool DetachedStatistic::ReadBinary(TItemCacheReader& in)
{
    prototype = GetItemStatisticTable().Find(in.String());
    statistic.ReadBinary(in);
    statistic.prototype = prototype;
    return prototype && !in.Failed();
}

CItemPrototype* CItemStatisticTable::Find(const std::string& name) const
{
    auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

// The table takes ownership. With duplicate names emplace keeps the earlier one, so Find returns
// the prototype added first.
void CItemStatisticTable::AddPrototype(CItemPrototype* prototype)
{
    m_prototypes.push_back(prototype);
    m_byName.emplace(prototype->name, prototype);
}

// Ignores a prototype that the table does not hold. If two share a name and the one Find returns
// is destroyed, the name passes to the earliest one left.
void CItemStatisticTable::DestroyPrototype(CItemPrototype* prototype)
{
    auto at = std::find(m_prototypes.begin(), m_prototypes.end(), prototype);
    if (at == m_prototypes.end())
        return;
    m_prototypes.erase(at);
    auto named = m_byName.find(prototype->name);
    if (named != m_byName.end() && named->second == prototype) {
        m_byName.erase(named);
        for (CItemPrototype* other : m_prototypes) {
            if (other->name == prototype->name) {
                m_byName.emplace(other->name, other);
                break;
            }
        }
    }
    // No registry entry may outlive the statistics and the kind it names.
    for (auto entry = m_registry.begin(); entry != m_registry.end();) {
        const bool ours = entry->second.live ? entry->second.statistic && entry->second.statistic->prototype == prototype
                                             : entry->second.detached && entry->second.detached->prototype == prototype;
        if (ours) {
            m_idOfLive.erase(entry->second.statistic);
            entry = m_registry.erase(entry);
        } else {
            ++entry;
        }
    }
    delete prototype;
}

// Ids only count upward and are not reused when an entry is dropped, so an old id cannot come to
// mean another statistic.
int32_t CItemStatisticTable::Register(CItemStatistic* statistic)
{
    const int32_t id = ++m_lastId;
    StatisticEntry entry;
    entry.id = id;
    entry.statistic = statistic;
    m_registry.emplace(id, std::move(entry));
    m_idOfLive[statistic] = id;
    return id;
}

void CItemStatisticTable::Unregister(const CItemStatistic* statistic)
{
    auto found = m_idOfLive.find(statistic);
    if (found == m_idOfLive.end())
        return;
    m_registry.erase(found->second);
    m_idOfLive.erase(found);
}

CItemStatistic* CItemStatisticTable::CreateStatistic(const std::string& prototypeName)
{
    CItemPrototype* prototype = Find(prototypeName);
    if (!prototype)
        return nullptr;
    CItemStatistic* made = prototype->NewStatistic();
    Register(made);
    return made;
}

// Picks the zero-based n-th prototype of the given slot. The count falls only on a match: with
// slots 2, 5, 5 and a request for n = 1 in slot 5, the second prototype lowers n to 0 and the
// third is used.
CItemStatistic* CItemStatisticTable::CreateStatisticOfSlot(int32_t n, int32_t slot)
{
    if (n < 0 || size_t(n) >= m_prototypes.size())
        return nullptr;
    for (CItemPrototype* prototype : m_prototypes) {
        if (prototype->slot == slot && n-- == 0) {
            CItemStatistic* made = prototype->NewStatistic();
            Register(made);
            return made;
        }
    }
    return nullptr;
}

// Clears the caller's pointer after deletion; a prototype's own statistic is left alone, pointer
// included.
void CItemStatisticTable::ReleaseStatistic(CItemStatistic*& statistic)
{
    if (!statistic)
        return;
    CItemPrototype* prototype = statistic->prototype;
    // A prototype's own statistic is not an item's.
    if (prototype && statistic == &prototype->statistic)
        return;
    // Must come first: DestroyPrototype below walks the registry and would otherwise read the
    // deleted statistic.
    Unregister(statistic);
    if (prototype)
        prototype->RemoveStatistic(statistic);
    delete statistic;
    statistic = nullptr;
    // A generated prototype goes together with its released statistic. IndexOf does not do this,
    // because the detached copy still needs it.
    if (prototype && prototype->generated)
        DestroyPrototype(prototype);
}

// Gives 0 for a statistic that is not live in the registry; Register counts up before it assigns,
// so 0 can serve as no id.
int32_t CItemStatisticTable::IdOf(const CItemStatistic* statistic) const
{
    auto found = m_idOfLive.find(statistic);
    return found == m_idOfLive.end() ? 0 : found->second;
}

// Ends the live object: it is copied into the entry, deleted, and the caller's pointer set to
// null. Other pointers to it dangle from then on, so holders should keep the id. An unregistered
// statistic gives 0 and stays untouched.
int32_t CItemStatisticTable::IndexOf(CItemStatistic*& statistic)
{
    const int32_t id = IdOf(statistic);
    if (id == 0)
        return 0;
    StatisticEntry& entry = m_registry.at(id);
    auto detached = std::make_unique<DetachedStatistic>();
    detached->prototype = statistic->prototype;
    detached->statistic = *statistic;
    entry.detached = std::move(detached);
    entry.live = 0;
    entry.statistic = nullptr;
    m_idOfLive.erase(statistic);
    if (statistic->prototype)
        statistic->prototype->RemoveStatistic(statistic);
    delete statistic;
    statistic = nullptr;
    return id;
}

// A live entry returns the same object each time. A detached one is rebuilt as a new object, so
// its address differs from the one before IndexOf while its id is the same.
CItemStatistic* CItemStatisticTable::StatisticAt(int32_t id)
{
    auto found = m_registry.find(id);
    if (found == m_registry.end())
        return nullptr;
    StatisticEntry& entry = found->second;
    if (entry.live)
        return entry.statistic;
    auto* made = new CItemStatistic(entry.detached->statistic);
    made->prototype = entry.detached->prototype;
    // Puts the object back in the list from which IndexOf removed it, so that walks over the
    // prototype's statistics reach it again.
    if (made->prototype)
        made->prototype->statistics.push_back(made);
    entry.detached.reset();
    entry.live = 1;
    entry.statistic = made;
    m_idOfLive[made] = id;
    return made;
}

void CItemStatisticTable::WriteBinary(TItemCacheWriter& out) const
{
    out.Int32(m_lastId);
    out.Int32(int32_t(m_registry.size()));
    for (const auto& [id, entry] : m_registry) {
        out.Byte(entry.live);
        out.Int32(id);
        // A live entry leaves only its flag and id in the stream, and ReadBinary skips it. A
        // statistic has to pass through IndexOf before saving to be kept.
        if (entry.live)
            continue;
        const CItemPrototype* prototype = entry.detached->prototype;
        const uint8_t generated = prototype ? prototype->generated : 0;
        out.Byte(generated);
        // A generated prototype is written ahead of the statistic, so that its name can be
        // resolved when the statistic is read.
        if (generated)
            prototype->WriteBinary(out);
        entry.detached->WriteBinary(out);
    }
}

void CItemStatisticTable::ForgetStatistics()
{
    // The registry is emptied before the statistics are deleted, since DestroyPrototype would
    // otherwise follow its pointers to them.
    m_registry.clear();
    m_idOfLive.clear();
    for (CItemPrototype* prototype : m_prototypes)
        prototype->DeleteAllStatistics();
    // Collected first because DestroyPrototype erases from m_prototypes, which would invalidate a
    // loop over it.
    std::vector<CItemPrototype*> generated;
    for (CItemPrototype* prototype : m_prototypes)
        if (prototype->generated)
            generated.push_back(prototype);
    for (CItemPrototype* prototype : generated)
        DestroyPrototype(prototype);
}

// Replaces all present statistics but keeps the prototypes that are not generated, as the entries
// refer to them by name. After a failure the entries read so far remain.
bool CItemStatisticTable::ReadBinary(TItemCacheReader& in)
{
    ForgetStatistics();
    m_lastId = in.Int32();
    for (int32_t n = in.Count(5); n > 0 && !in.Failed(); --n) {
        const uint8_t live = in.Byte();
        const int32_t id = in.Int32();
        // A live entry was not kept apart; it holds nothing more.
        if (live)
            continue;
        if (in.Byte()) {
            auto* prototype = new CItemPrototype;
            prototype->ReadBinary(in);
            if (in.Failed()) {
                delete prototype;
                break;
            }
            AddPrototype(prototype);
        }
        auto detached = std::make_unique<DetachedStatistic>();
        // The read comes first in the condition, so even an entry with a repeated id is consumed;
        // the first entry with that id stays.
        if (!detached->ReadBinary(in) || m_registry.count(id))
            continue;
        StatisticEntry entry;
        entry.id = id;
        entry.live = 0;
        entry.detached = std::move(detached);
        m_registry.emplace(id, std::move(entry));
        // New ids must never meet the ids read.
        m_lastId = std::max(m_lastId, id);
    }
    return !in.Failed();
}

// Goes further than ForgetStatistics: all prototypes and the shared name lists go too, and the
// next id is 1 again.
void CItemStatisticTable::Clear()
{
    m_registry.clear();
    m_idOfLive.clear();
    for (CItemPrototype* prototype : m_prototypes)
        delete prototype;
    m_prototypes.clear();
    m_byName.clear();
    m_lastId = 0;
    EnemyNames().Clear();
    SpellNames().Clear();
    SkillNames().Clear();
    VisualEffectNames().Clear();
    ClearCharmList();
}

// Reaches the statistics listed in their prototypes; detached copies live in the registry and are
// passed over. An unknown skill name changes nothing.
void CItemStatisticTable::ApplySkillBonusToAll(const char* skillName)
{
    const int32_t skill = FindNameIndex(SkillNames(), skillName);
    if (skill < 0)
        return;
    for (CItemPrototype* prototype : m_prototypes)
        for (CItemStatistic* statistic : prototype->statistics)
            statistic->ApplySkillBonus(skill);
}

// Gives up the id without deleting a live statistic, while a detached copy goes with its entry.
void CItemStatisticTable::ForgetStatistic(int32_t id)
{
    auto found = m_registry.find(id);
    if (found == m_registry.end())
        return;
    // Without this IdOf would still return the id, and IndexOf would throw when it looks up the
    // missing entry.
    if (found->second.live)
        m_idOfLive.erase(found->second.statistic);
    m_registry.erase(found);
}
