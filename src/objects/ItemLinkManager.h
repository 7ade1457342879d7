// Item links: item classes (semantic 19) joined to the prototypes of the
// item-statistics text, the statistics of single items (semantic 20 holds
// the item's slot in the derived list) and the statistics cache.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CItemStatistic;
class CItemStatisticTable;
struct ObjectSemantics;

constexpr char kItemLinksFile[] = "itemstat\\itemlink.dat";
constexpr char kItemStatisticsFile[] = "itemstat\\itemstat.txt";
constexpr char kItemStatisticsCacheFile[] = "dynamic\\items.000";

// The mark at the start of the statistics cache.
constexpr int32_t kItemCacheMark = -100;
// Semantic 20 holds two bytes.
constexpr int32_t kMaxDerivedStatistics = 65536;
// Item levels and values stay at or below this.
constexpr int32_t kMaxItemLevel = 50000;

class CItemLinkManager {
public:
    CItemLinkManager();
    ~CItemLinkManager() = default;
    CItemLinkManager(const CItemLinkManager&) = delete;
    CItemLinkManager& operator=(const CItemLinkManager&) = delete;

    // Reads the links and the item-statistics text (which must parse);
    // false when either file cannot be opened.
    bool Load(const char* linksPath, const char* statisticsPath);
    // The item's statistic: by its slot (semantic 20), or, with `create`,
    // made from the prototype of its item class (semantic 19).
    CItemStatistic* GetStatistic(ObjectSemantics& item, bool create);
    // The statistic of a random item, generated for the level and quality on
    // first use.
    CItemStatistic* CreateStatistic(ObjectSemantics& item, int32_t level, int32_t quality, int32_t agent,
                                    int32_t objectType, bool create);
    // Releases the item's statistic and removes semantic 20; the slot is
    // free for the next new statistic.
    void DropDerivedStatistic(ObjectSemantics& item);
    bool SaveStatistics(const char* path);
    // False when the file is missing, does not start with the mark or is
    // damaged.
    bool LoadStatistics(const char* path);

    bool HasLink(int32_t id) const;
    // Name of the item link with the id, null when none.
    const char* LinkNameOfId(int32_t id) const;
    // Id of the item link of that name (any letter case), -1 when none.
    int32_t FindLink(const char* name) const;
    // Name of the charm link with the id; "error" and the id set to -1 when
    // there is none.
    const char* NameOfId(int32_t& id) const;
    int32_t CharmLinkCount() const { return int32_t(m_charmLinks.size()); }
    const char* CharmLinkName(int32_t position) const;
    int32_t CharmLinkId(int32_t position) const;
    int32_t CharmLinkIdByName(const char* name) const;
    // The statistic in a slot of the derived list, or null.
    CItemStatistic* DerivedStatisticAt(int32_t slot) const;
    int32_t DerivedCount() const { return int32_t(m_derived.size()); }
    // A new statistic of the link's prototype, or null.
    CItemStatistic* StatisticOfLink(int32_t linkId);
    // One line per item link with its texts of group 14; the link count.
    int32_t ExportNames(FILE* file) const;

    int32_t LinkCount() const { return int32_t(m_links.size()); }
    const std::string& LinkName(int32_t position) const { return m_links[size_t(position)].name; }
    // Forgets the links and the derived statistics (not the table).
    void Clear();
    CItemStatisticTable& Table() const { return *m_table; }

private:
    struct Link {
        int32_t id;
        std::string name;
    };

    const Link* FindLinkById(int32_t id) const;
    // Puts the statistic in a free slot and records the slot in semantic 20;
    // false (the statistic released) when every slot is taken.
    bool AddDerived(ObjectSemantics& item, CItemStatistic*& statistic);
    bool ReadLinks(const char* path);
    void ParseLinkLine(const char* line);

    CItemStatisticTable* m_table;
    std::vector<Link> m_links;
    std::unordered_map<int32_t, size_t> m_linkById;
    std::vector<Link> m_charmLinks;
    // Registry ids of the table by slot; 0 marks a free slot.
    std::vector<int32_t> m_derived;
    std::set<int32_t> m_freeSlots;
};

extern CItemLinkManager g_ItemLinkManager;

// The weapon kind of a statistic's charm spell names (72 to 78, 83, 84), or
// -1; and the base value of that kind.
int32_t GetItemKind(const CItemStatistic* statistic);
int32_t ItemKindToValue(const CItemStatistic* statistic);

// Lets the object manager reach item values and item classes by name.
void InstallItemLinkSeams();
