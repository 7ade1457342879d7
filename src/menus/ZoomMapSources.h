// The item sources of the zoom map: uniform lists (count, two position
// values, a label and an extra value per item) over the locations the
// player has visited, the player's map notes and the party; and a small
// table of named records of the same family.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZoomMapIdFilter;
class ZoomMapLocationList;

// Positions of an item outside a source's list.
constexpr int32_t kZoomItemNowhere = -10000;

class CZoomMapItemSource {
public:
    explicit CZoomMapItemSource(int32_t kind) : m_kind(kind) {}
    virtual ~CZoomMapItemSource() = default;
    virtual int32_t Count() = 0;
    virtual int32_t GetX(int32_t item) = 0;
    virtual int32_t GetY(int32_t item) = 0;
    virtual std::string GetLabel(int32_t item) = 0;
    virtual int32_t GetExtra(int32_t) { return 0; }

    // The zoom map's visual kind of the items.
    int32_t Kind() const { return m_kind; }

private:
    int32_t m_kind;
};

// The enabled entries of a filter, each naming a location record by id.
// An item without an enabled entry or record sits nowhere, unnamed.
class CZoomMapLocationSource : public CZoomMapItemSource {
public:
    // Both stay the caller's.
    CZoomMapLocationSource(const ZoomMapLocationList* locations, const CZoomMapIdFilter* filter);

    int32_t Count() override;
    int32_t GetX(int32_t item) override;
    int32_t GetY(int32_t item) override;
    std::string GetLabel(int32_t item) override;

private:
    // The location record of the item; -1 for none.
    int32_t LocationOf(int32_t item);

    const ZoomMapLocationList* m_locations;
    const CZoomMapIdFilter* m_filter;
    int32_t m_cachedItem = -1;
    int32_t m_cachedPair = -1;
};

// The player's map notes (list 0): x the packed position, y the map.
class CUserNoteSource : public CZoomMapItemSource {
public:
    CUserNoteSource();

    int32_t Count() override;
    int32_t GetX(int32_t item) override;
    int32_t GetY(int32_t item) override;
    // "%s by %s" with the note's date and author.
    std::string GetLabel(int32_t item) override;

private:
    std::string m_label;
};

// The party members; no position, the extra value their slot.
class CPartySource : public CZoomMapItemSource {
public:
    CPartySource();

    int32_t Count() override;
    int32_t GetX(int32_t) override { return -1; }
    int32_t GetY(int32_t) override { return -1; }
    std::string GetLabel(int32_t item) override;
    int32_t GetExtra(int32_t item) override;
};

struct TZoomTableRecord {
    std::unique_ptr<std::string> first;
    std::unique_ptr<std::string> second;
    int32_t values[6] = {};
};

struct TZoomTableEntry {
    std::unique_ptr<std::string> text;
    int32_t values[5] = {};
};

// n records of two texts and six values, and a growing list of entries
// of a text and five values. Setters ignore indices outside.
class CZoomMapTable {
public:
    explicit CZoomMapTable(int32_t records);

    void SetName(const char* name);
    // A copy; null clears it.
    void SetFirstText(int32_t record, const char* text);
    void SetSecondText(int32_t record, const char* text);
    void SetValues123(int32_t record, int32_t a, int32_t b, int32_t c);
    void SetValue4(int32_t record, int32_t value);
    void SetValues56(int32_t record, int32_t a, int32_t b);
    void SetEntryValues45(int32_t entry, int32_t a, int32_t b);
    // The new number of entries.
    int32_t AppendEntry(const char* text, int32_t a, int32_t b, int32_t c);

    const std::string* Name() const { return m_name.get(); }
    int32_t RecordCount() const { return int32_t(m_records.size()); }
    int32_t EntryCount() const { return int32_t(m_entries.size()); }
    const TZoomTableRecord& Record(int32_t n) const { return m_records[size_t(n)]; }
    const TZoomTableEntry& Entry(int32_t n) const { return m_entries[size_t(n)]; }

private:
    TZoomTableRecord* RecordAt(int32_t n);

    std::unique_ptr<std::string> m_name;
    std::vector<TZoomTableRecord> m_records;
    std::vector<TZoomTableEntry> m_entries;
};
