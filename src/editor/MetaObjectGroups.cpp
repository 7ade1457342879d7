/*
 * Keeps named groups of values and a list of attachments, and creates and deletes them together
 * with the meta object table. Both kinds of list are searched from the front, so the first match
 * wins, and both refer to their entries by index. The attachment list stores meta indices rather
 * than pointers and resolves them through g_MetaObjectList, so its entries mean something only
 * alongside the table they were made for.
 */
#include "editor/MetaObjectGroups.h"

#include "editor/MetaObject.h"
#include "world/ObjectInstance.h"

#include <strings.h>

CObjectGroupList* NatureGroups = nullptr;
CObjectGroupList* NatureLocations = nullptr;
CTorchList* TorchList = nullptr;

// Tables that already exist are kept with their contents, so calling this again is harmless.
void MakeMetaObjectTables()
{
    if (!TorchList)
        TorchList = new CTorchList;
    if (!NatureGroups)
        NatureGroups = new CObjectGroupList;
    if (!NatureLocations)
        NatureLocations = new CObjectGroupList;
    if (!g_MetaObjectList)
        g_MetaObjectList = new CMetaObjectList;
}

void DeleteMetaObjectTables()
{
    delete TorchList;
    TorchList = nullptr;
    delete NatureGroups;
    NatureGroups = nullptr;
    delete NatureLocations;
    NatureLocations = nullptr;
    // The global is cleared only after the delete, because the destructor compares itself with it
    // to decide whether to reset the edge rules.
    delete g_MetaObjectList;
    g_MetaObjectList = nullptr;
}

void CObjectGroupList::Clear()
{
    m_groups.clear();
}

// Null and "" stay distinct: null gives a name that is not present, "" a present name of length
// zero.
CObjectGroupList::TNamed CObjectGroupList::MakeName(const char* text)
{
    TNamed name;
    if (text) {
        name.text = text;
        name.present = true;
    }
    return name;
}

const char* CObjectGroupList::GetName(int32_t g) const
{
    if (g < 0 || g >= GetCount() || !m_groups[size_t(g)].name.present)
        return nullptr;
    // The pointer leads into the stored string, so it must not be kept across a change to the
    // list.
    return m_groups[size_t(g)].name.text.c_str();
}

int32_t CObjectGroupList::GetEntryCount(int32_t g) const
{
    return g >= 0 && g < GetCount() ? int32_t(m_groups[size_t(g)].entries.size()) : 0;
}

const CObjectGroupList::TEntry* CObjectGroupList::Entry(int32_t g, int32_t e) const
{
    // This also covers a bad group: its entry count is 0, so no e passes.
    if (e < 0 || e >= GetEntryCount(g))
        return nullptr;
    return &m_groups[size_t(g)].entries[size_t(e)];
}

const char* CObjectGroupList::GetEntryName(int32_t g, int32_t e) const
{
    const TEntry* entry = Entry(g, e);
    return entry && entry->name.present ? entry->name.text.c_str() : nullptr;
}

int32_t CObjectGroupList::GetEntryValue(int32_t g, int32_t e) const
{
    const TEntry* entry = Entry(g, e);
    return entry ? entry->value : -1;
}

// On false, g and e are left unwritten.
bool CObjectGroupList::FindValue(int32_t value, int32_t* g, int32_t* e) const
{
    for (size_t group = 0; group < m_groups.size(); ++group)
        for (size_t entry = 0; entry < m_groups[group].entries.size(); ++entry)
            if (m_groups[group].entries[entry].value == value) {
                *g = int32_t(group);
                *e = int32_t(entry);
                return true;
            }
    return false;
}

// Does not look for an existing group of that name. With two of the same name, FindGroup and Add
// reach only the first.
int32_t CObjectGroupList::AddGroup(const char* name)
{
    m_groups.push_back({MakeName(name), {}});
    return GetCount() - 1;
}

int32_t CObjectGroupList::AddEntry(int32_t g, int32_t value, const char* name)
{
    if (g < 0 || g >= GetCount())
        return -1;
    std::vector<TEntry>& entries = m_groups[size_t(g)].entries;
    entries.push_back({MakeName(name), value});
    return int32_t(entries.size()) - 1;
}

int32_t CObjectGroupList::FindGroup(const char* name) const
{
    for (int32_t g = 0; g < GetCount(); ++g) {
        const TNamed& have = m_groups[size_t(g)].name;
        // A null name must not reach strcasecmp, so it is matched by absence alone. A group named
        // "" is found by "" and not by null.
        if (!name ? !have.present : have.present && strcasecmp(have.text.c_str(), name) == 0)
            return g;
    }
    return -1;
}

// Entries added with a null group name all gather in the first unnamed group. Equal entries are
// not merged.
int32_t CObjectGroupList::Add(const char* groupName, int32_t value, const char* entryName)
{
    int32_t g = FindGroup(groupName);
    if (g < 0)
        g = AddGroup(groupName);
    return AddEntry(g, value, entryName);
}

const char* CTorchList::GetName(int32_t n) const
{
    if (n < 0 || n >= GetCount() || !m_entries[size_t(n)].hasName)
        return nullptr;
    return m_entries[size_t(n)].name.c_str();
}

int32_t CTorchList::GetMetaIndex(int32_t n) const
{
    return n >= 0 && n < GetCount() ? m_entries[size_t(n)].meta : -1;
}

int32_t CTorchList::GetPlacementType(int32_t n) const
{
    return n >= 0 && n < GetCount() ? m_entries[size_t(n)].placementType : -1;
}

// Does not check n, so callers must have it in range. A null instance fits nothing.
bool CTorchList::Fits(int32_t n, const CObjectInstance* instance) const
{
    return instance && m_entries[size_t(n)].placementType == instance->parent;
}

bool CTorchList::CanAttach(int32_t n, const CObjectInstance* instance, int32_t* x, int32_t* y, int32_t* z) const
{
    *x = *y = *z = 0;
    if (n < 0 || n >= GetCount() || !g_MetaObjectList)
        return false;
    // The stored index may lie outside the table, in which case the lookup gives null and the
    // answer is false. The offsets were zeroed before any check, so they are set on failure too.
    const CMetaObject* meta = g_MetaObjectList->GetMetaObject(m_entries[size_t(n)].meta);
    return meta && meta->kind == kMetaAttach && Fits(n, instance);
}

int32_t CTorchList::FindTorchFor(const CObjectInstance* instance, int32_t* x, int32_t* y, int32_t* z) const
{
    *x = *y = *z = 0;
    for (int32_t n = 0; n < GetCount(); ++n) {
        const TorchEntry& entry = m_entries[size_t(n)];
        if (Fits(n, instance) && entry.hasName && strcasecmp(entry.name.c_str(), "torch") == 0)
            return n;
    }
    return -1;
}

bool CTorchList::IsAttachment(const CObjectInstance* instance) const
{
    if (!g_MetaObjectList || !instance)
        return false;
    // This lookup rebuilds the candidate lists in g_MetaObjectList, although the method here is
    // const. It also prefers the meta object with the most parts, so the answer is about that one.
    const int32_t meta = g_MetaObjectList->FindMetaOfObject(instance);
    if (meta < 0)
        return false;
    for (const TorchEntry& entry : m_entries)
        if (entry.meta == meta)
            return true;
    return false;
}

int32_t CTorchList::NextFor(const CObjectInstance* instance, int32_t n) const
{
    // -1: from the first entry on.
    if (n < -1 || n >= GetCount())
        return -1;
    // With 4 entries, n = 3 tries 0, 1, 2, 3 and n = -1 tries the same order. An empty list never
    // enters the loop, so the remainder is not taken by 0.
    for (int32_t step = 1; step <= GetCount(); ++step) {
        const int32_t k = (n + step) % GetCount();
        if (Fits(k, instance))
            return k;
    }
    return -1;
}

int32_t CTorchList::PreviousFor(const CObjectInstance* instance, int32_t n) const
{
    // -1: from the last entry back.
    if (n < -1 || n >= GetCount())
        return -1;
    // Starting one past the end makes the first step land on the last entry.
    const int32_t base = n < 0 ? GetCount() : n;
    for (int32_t step = 1; step <= GetCount(); ++step) {
        // Adding the count keeps the sum from going negative: with 4 entries and n = 1 the order
        // is 0, 3, 2, 1.
        const int32_t k = (base - step + GetCount()) % GetCount();
        if (Fits(k, instance))
            return k;
    }
    return -1;
}
