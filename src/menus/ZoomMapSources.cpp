/*
 * Presents visited locations, map notes and party members as indexed items behind one interface of
 * count, position, label and extra value. Answers come from the filter, location list, note store
 * or party manager, and an item that cannot be resolved gets a sentinel or an empty label. A
 * location is reached from item to enabled filter pair, to id, to record. The table at the end is
 * separate storage that owns copies of its texts.
 */
#include "menus/ZoomMapSources.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "menus/UserNotes.h"
#include "menus/ZoomMap.h"
#include "rules/PartyManager.h"

namespace {

// Null stays null instead of becoming an empty string, so readers of the table can tell an unset
// text from an empty one.
std::unique_ptr<std::string> ZoomTableCopy(const char* text)
{
    return text ? std::make_unique<std::string>(text) : nullptr;
}

} // namespace

// ---- CZoomMapLocationSource

CZoomMapLocationSource::CZoomMapLocationSource(const ZoomMapLocationList* locations, const CZoomMapIdFilter* filter)
    : CZoomMapItemSource(kZoomItemLocation), m_locations(locations), m_filter(filter)
{
}

int32_t CZoomMapLocationSource::Count()
{
    // Pairs are added disabled, so this stays 0 until the filter's Apply has enabled some.
    return m_filter ? m_filter->EnabledCount() : 0;
}

int32_t CZoomMapLocationSource::LocationOf(int32_t item)
{
    if (!m_filter || !m_locations)
        return -1;
    // Asking for X, Y and label of one item in turn searches the filter once. Both fields start at
    // -1, so item -1 skips the search and still ends as no location.
    if (item != m_cachedItem) {
        m_cachedItem = item;
        m_cachedPair = m_filter->NthEnabled(item);
    }
    const int32_t id = m_filter->IdOf(m_cachedPair);
    // The id doubles as an index into the location list: a pair with id 12 needs record 12 to
    // exist, otherwise the item has no location.
    return m_locations->Location(id) ? id : -1;
}

int32_t CZoomMapLocationSource::GetX(int32_t item)
{
    const TZoomLocation* location = m_locations ? m_locations->Location(LocationOf(item)) : nullptr;
    return location ? location->x : kZoomItemNowhere;
}

int32_t CZoomMapLocationSource::GetY(int32_t item)
{
    const TZoomLocation* location = m_locations ? m_locations->Location(LocationOf(item)) : nullptr;
    return location ? location->y : kZoomItemNowhere;
}

std::string CZoomMapLocationSource::GetLabel(int32_t item)
{
    const TZoomLocation* location = m_locations ? m_locations->Location(LocationOf(item)) : nullptr;
    return location ? location->name : std::string();
}

// ---- CUserNoteSource

CUserNoteSource::CUserNoteSource() : CZoomMapItemSource(kZoomItemNote)
{
    GetUserNotes();
}

int32_t CUserNoteSource::Count()
{
    return GetUserNotes().Count(kPlayerNotes);
}

// Hands on the packed position whole, so the value is no plain coordinate and needs the map from
// GetY beside it.
int32_t CUserNoteSource::GetX(int32_t item)
{
    const TUserNote* note = GetUserNotes().Note(kPlayerNotes, item);
    return note ? note->position : kZoomItemNowhere;
}

int32_t CUserNoteSource::GetY(int32_t item)
{
    const TUserNote* note = GetUserNotes().Note(kPlayerNotes, item);
    return note ? note->map : kZoomItemNowhere;
}

std::string CUserNoteSource::GetLabel(int32_t item)
{
    const TUserNote* note = GetUserNotes().Note(kPlayerNotes, item);
    m_label = note ? NoteHeaderText(*note) : std::string();
    return m_label;
}

// ---- CPartySource

CPartySource::CPartySource() : CZoomMapItemSource(kZoomItemCharacter)
{
    GetUserNotes();
}

int32_t CPartySource::Count()
{
    return g_PartyManager ? g_PartyManager->MemberCount() : 0;
}

std::string CPartySource::GetLabel(int32_t item)
{
    if (!g_PartyManager || !g_AgentManager || item < 0 || item >= Count())
        return {};
    const CAgent* agent = g_AgentManager->GetAgent(g_PartyManager->GetMemberAgent(item));
    return agent ? agent->m_name : std::string();
}

int32_t CPartySource::GetExtra(int32_t item)
{
    return item >= 0 && item < Count() ? item : -1;
}

// ---- CZoomMapTable

CZoomMapTable::CZoomMapTable(int32_t records) : m_records(size_t(records > 0 ? records : 0)) {}

TZoomTableRecord* CZoomMapTable::RecordAt(int32_t n)
{
    return n >= 0 && n < RecordCount() ? &m_records[size_t(n)] : nullptr;
}

void CZoomMapTable::SetName(const char* name)
{
    m_name = ZoomTableCopy(name);
}

void CZoomMapTable::SetFirstText(int32_t record, const char* text)
{
    if (TZoomTableRecord* at = RecordAt(record))
        at->first = ZoomTableCopy(text);
}

void CZoomMapTable::SetSecondText(int32_t record, const char* text)
{
    if (TZoomTableRecord* at = RecordAt(record))
        at->second = ZoomTableCopy(text);
}

void CZoomMapTable::SetValues123(int32_t record, int32_t a, int32_t b, int32_t c)
{
    if (TZoomTableRecord* at = RecordAt(record)) {
        at->values[0] = a;
        at->values[1] = b;
        at->values[2] = c;
    }
}

void CZoomMapTable::SetValue4(int32_t record, int32_t value)
{
    // The setter names count values from 1, the array from 0: value 4 is values[3].
    if (TZoomTableRecord* at = RecordAt(record))
        at->values[3] = value;
}

void CZoomMapTable::SetValues56(int32_t record, int32_t a, int32_t b)
{
    if (TZoomTableRecord* at = RecordAt(record)) {
        at->values[4] = a;
        at->values[5] = b;
    }
}

void CZoomMapTable::SetEntryValues45(int32_t entry, int32_t a, int32_t b)
{
    if (entry < 0 || entry >= EntryCount())
        return;
    m_entries[size_t(entry)].values[3] = a;
    m_entries[size_t(entry)].values[4] = b;
}

// The last two values stay 0 until SetEntryValues45. The result is the new count, so the added
// entry sits at result - 1: the first call returns 1 for entry 0.
int32_t CZoomMapTable::AppendEntry(const char* text, int32_t a, int32_t b, int32_t c)
{
    TZoomTableEntry entry;
    entry.text = ZoomTableCopy(text);
    entry.values[0] = a;
    entry.values[1] = b;
    entry.values[2] = c;
    m_entries.push_back(std::move(entry));
    return EntryCount();
}
