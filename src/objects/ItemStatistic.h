// Item statistics: the charms, the statistic of one item, the modifiers of
// handicaps and skill bonuses, and the item kinds (prototypes) of the
// item-statistics text. Charms live in the one process-wide CharmList;
// statistics, prototypes and modifiers point into it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CItemPrototype;
class ItemStatisticScanner;
class TItemCacheReader;
class TItemCacheWriter;

// A list of names: the four name lists of the text, and the spell names and
// allowed items of a charm.
class CItemStatList {
public:
    int32_t Count() const { return int32_t(m_entries.size()); }
    // Callers check the position against Count first.
    const char* GetEntry(int32_t position) const { return m_entries[size_t(position)].c_str(); }
    void Add(const char* name) { m_entries.emplace_back(name ? name : ""); }
    void Clear() { m_entries.clear(); }
    bool operator==(const CItemStatList&) const = default;

private:
    std::vector<std::string> m_entries;
};

// The process-wide name lists, made on first use. A reference to an enemy,
// skill or visual effect is its position in its list.
CItemStatList& EnemyNames();
CItemStatList& SpellNames();
CItemStatList& SkillNames();
CItemStatList& VisualEffectNames();
// The visual-effect names, for the agents.
CItemStatList& GetItemStatList();
// Position of the exact name, or -1.
int32_t FindNameIndex(const CItemStatList& list, const char* name);

enum : int32_t {
    kCharmProtect = 0,
    kCharmCast = 1,
};

enum : int32_t {
    kCharmUsing = 0,
    kCharmAttacking = 1,
    kCharmAfter = 2,
    kCharmUponHit = 3,
};

class CItemCharm {
public:
    virtual ~CItemCharm() = default;

    bool Parse(ItemStatisticScanner& scanner);
    void WriteText(FILE* file) const;
    // The record of a charm that came from the statistics cache.
    void WriteBinary(TItemCacheWriter& out) const;
    void ReadBinary(TItemCacheReader& in);

    int32_t kind = kCharmProtect;
    // One per spell name: its spell type, -1 for a name without one.
    std::vector<int32_t> spellTypes;
    int32_t when = kCharmUsing;
    std::string name;
    CItemStatList spellNames;
    CItemStatList allowedItems;
    int32_t picture = -1;
    // Set for a charm read from the statistics cache; it belongs to the
    // generated prototype named by its first allowed item.
    uint8_t fromCache = 0;
};

// The process-wide charms, made on first use; the list owns them.
std::vector<CItemCharm*>& CharmList();
// Deletes every charm and empties the list.
void ClearCharmList();
// The first charm of that exact name, or null.
CItemCharm* FindCharm(const std::vector<CItemCharm*>& list, const char* name);
// Whether the charm belongs to the generated prototype of that name.
bool IsCharmOfPrototype(const CItemCharm* charm, const std::string& prototypeName);

struct CharmRef {
    CItemCharm* charm = nullptr;
    int32_t level = 0;
    uint8_t canRemove = 0;

    // After the keyword "charm": the name, then "charmlevel n" and
    // "canremove" as often as they come.
    bool Parse(ItemStatisticScanner& scanner);
    void WriteText(FILE* file, const char* indent) const;
    void WriteBinary(TItemCacheWriter& out) const;
    // False (the reference dropped) when no charm has the stored name.
    bool ReadBinary(TItemCacheReader& in);
    bool operator==(const CharmRef&) const = default;
};

constexpr int kModifierValueCount = 30;

// Values of a modifier, numbered as the text's modifier keywords.
enum : int32_t {
    kModNumDice = 0,
    kModDiceType = 1,
    kModDiceAdd = 2,
    kModArmorClass = 3,
    kModCharmQuality = 4,
    kModMaxShape = 5,
    kModCurrentShape = 6,
    kModShapeDamage = 7,
    kModDefense = 8,
    kModOffense = 9,
    kModMinStrength = 10,
    kModChangeStrength = 14,
    kModHitPoints = 18,
    kModIdentificationLevel = 28,
    kModSpeed = 29,
};

// Values 8 and 9: 1 allows, 2 forbids a defence or offence.
enum : int32_t {
    kModAllow = 1,
    kModForbid = 2,
};

class CItemModifier {
public:
    bool Parse(ItemStatisticScanner& scanner);
    void WriteText(FILE* file) const;
    void WriteBinary(TItemCacheWriter& out) const;
    void ReadBinary(TItemCacheReader& in);

    int32_t values[kModifierValueCount] = {};
    std::vector<CharmRef> charms;
    int32_t visualEffect = -1;
};

struct ItemHandicap {
    bool Parse(ItemStatisticScanner& scanner);
    void WriteText(FILE* file) const;
    void WriteBinary(TItemCacheWriter& out) const;
    void ReadBinary(TItemCacheReader& in);

    int32_t enemy = 0;
    CItemModifier modifier;
};

struct ItemSkillBonus {
    bool Parse(ItemStatisticScanner& scanner);
    void WriteText(FILE* file) const;
    void WriteBinary(TItemCacheWriter& out) const;
    void ReadBinary(TItemCacheReader& in);

    int32_t skill = 0;
    CItemModifier modifier;
};

// The statistic of one item: a copy of its prototype's values that may
// change in play.
class CItemStatistic {
public:
    CItemStatistic() = default;
    virtual ~CItemStatistic() = default;
    // All fields, with copies of both charm lists.
    CItemStatistic(const CItemStatistic&) = default;
    CItemStatistic& operator=(const CItemStatistic&) = default;
    void CopyConstruct(const CItemStatistic& source) { *this = source; }
    void Assign(const CItemStatistic& source) { *this = source; }
    // The 31 int32 values and the active handicap.
    void CopyValues(const CItemStatistic& source);

    void ApplyModifier(const CItemModifier& modifier);
    void RemoveModifier(const CItemModifier& modifier);
    // Makes the prototype's first handicap against the enemy the active one.
    void SelectHandicap(int32_t enemy);
    const CItemModifier* GetActiveHandicap() const;
    void ApplySkillBonus(int32_t skill);

    // False, adding nothing, when no charm has that exact name.
    bool AddCharmByName(const char* name, int32_t level, uint8_t canRemove);
    void AddNamedPermanentCharm(const char* name, int32_t level, uint8_t canRemove);
    // By position in CharmList; nothing outside the list.
    void AddCharmByIndex(int32_t position, int32_t level, uint8_t canRemove);
    void AddPermanentCharm(int32_t position, int32_t level, uint8_t canRemove);

    void WriteBinary(TItemCacheWriter& out) const;
    // `owner` is the prototype whose own statistic this is; other statistics
    // find their prototype by the stored name.
    void ReadBinary(TItemCacheReader& in, CItemPrototype* owner = nullptr);

    // The 31 values in file order, for tables of fields.
    static int32_t CItemStatistic::* const kValueFields[31];

    int32_t numDice = 0;
    int32_t diceType = 0;
    int32_t diceAdd = 0;
    int32_t armorClass = 0;
    int32_t charmQuality = 0;
    int32_t maxShape = 0;
    int32_t currentShape = 0;
    int32_t shapeDamage = 0;
    int32_t defense = 0;
    int32_t offense = 0;
    int32_t hitPoints = 0;
    int32_t magicPoints = 0;
    int32_t offenseValue = 0;
    int32_t defenseValue = 0;
    int32_t sight = 0;
    int32_t hearing = 0;
    int32_t resistLightning = 0;
    int32_t resistPoison = 0;
    int32_t resistFire = 0;
    int32_t resistSpiritual = 0;
    int32_t identificationLevel = 0;
    uint8_t identified = 0;
    int32_t speed = 0;
    int32_t itemLevel = 0;
    int32_t minStrength = 0;
    int32_t minDexterity = 0;
    int32_t minIntelligence = 0;
    int32_t minStamina = 0;
    int32_t changeStrength = 0;
    int32_t changeDexterity = 0;
    int32_t changeIntelligence = 0;
    int32_t changeStamina = 0;
    CItemPrototype* prototype = nullptr;
    std::vector<CharmRef> removableCharms;
    std::vector<CharmRef> permanentCharms;
    int32_t activeHandicap = -1;
};

// Equipment slots of a prototype.
enum : int32_t {
    kSlotHelmet = 0,
    kSlotNecklace = 1,
    kSlotWeapon = 2,
    kSlotArmor = 3,
    kSlotLeg = 4,
    kSlotRing = 5,
    kSlotBoots = 6,
    kSlotShield = 7,
    kSlotBelt = 8,
    kSlotGloves = 9,
};

enum : int32_t {
    kRarityCommon = 0,
    kRaritySpecial = 1,
    kRarityRare = 2,
    kRarityArtefact = 3,
};

// One item kind: a "begin item" block or a generated kind "__G<n>", with
// its own statistic and the statistics of the items made from it.
class CItemPrototype {
public:
    CItemPrototype();
    // Deletes its statistics, handicaps and skill bonuses; a generated
    // prototype also deletes its own charms from CharmList.
    ~CItemPrototype();
    CItemPrototype(const CItemPrototype&) = delete;
    CItemPrototype& operator=(const CItemPrototype&) = delete;

    // Nothing when the source is this prototype or this one has statistics.
    void CopyFrom(const CItemPrototype& source);
    bool Parse(ItemStatisticScanner& scanner);
    void WriteText(FILE* file) const;
    void WriteBinary(TItemCacheWriter& out) const;
    void ReadBinary(TItemCacheReader& in);

    // Tool operations: a statistic of this prototype made, deleted (the
    // pointer cleared; nothing when it is not this prototype's), all deleted.
    CItemStatistic* NewStatistic();
    void DeleteStatistic(CItemStatistic*& statistic);
    void DeleteAllStatistics();
    // Takes the statistic out of the list without deleting it; false when
    // it is not there.
    bool RemoveStatistic(const CItemStatistic* statistic);

    std::vector<std::unique_ptr<ItemHandicap>> handicaps;
    std::vector<std::unique_ptr<ItemSkillBonus>> skillBonuses;
    std::vector<int32_t> requiredSkills;
    std::string name;
    std::string displayText;
    int32_t visualEffect = -1;
    int32_t slot = kSlotWeapon;
    uint8_t twoHanded = 0;
    uint8_t bow = 0;
    int32_t picture = 0;
    int32_t rarity = kRarityCommon;
    CItemStatistic statistic;
    // Owned.
    std::vector<CItemStatistic*> statistics;
    uint8_t generated = 0;

private:
    // Empties the prototype for a read: statistics, modifiers, required
    // skills and a generated prototype's own charms.
    void Empty();
};
