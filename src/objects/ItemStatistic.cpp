/*
 * Holds the values and charms of items and of the kinds they are made from, applies bonuses to
 * them, and moves both through the binary statistics cache. A prototype owns a template statistic,
 * which NewStatistic copies for a new item and keeps in the prototype's list. Handicaps and skill
 * bonuses are modifiers that add numbers and charms to a statistic. Charms are shared by pointer
 * through one process-wide list but referred to by name in the cache, so a charm must be in that
 * list before a reference to it is read. Each WriteBinary is matched by a ReadBinary that must
 * take the same fields in the same order.
 */
#include "objects/ItemStatistic.h"
#include "objects/ItemCacheStream.h"
#include "objects/ItemStatisticTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

// ---- Name lists and charms

namespace {

struct NameLists {
    CItemStatList enemies;
    CItemStatList spells;
    CItemStatList skills;
    CItemStatList visualEffects;
};

// The four lists share one function-local static, so they exist as soon as any accessor is called,
// even during the start-up of another source file.
NameLists& Names()
{
    static NameLists lists;
    return lists;
}

} // namespace

CItemStatList& EnemyNames()
{
    return Names().enemies;
}

CItemStatList& SpellNames()
{
    return Names().spells;
}

CItemStatList& SkillNames()
{
    return Names().skills;
}

CItemStatList& VisualEffectNames()
{
    return Names().visualEffects;
}

CItemStatList& GetItemStatList()
{
    return VisualEffectNames();
}

// The comparison is case-sensitive, and of two equal names the first position is returned. A null
// name gives -1.
int32_t FindNameIndex(const CItemStatList& list, const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (std::strcmp(list.GetEntry(i), name) == 0)
            return i;
    return -1;
}

std::vector<CItemCharm*>& CharmList()
{
    // Never destroyed, like the statistic table whose prototypes point at
    // the charms until the program ends.
    static auto* list = new std::vector<CItemCharm*>;
    return *list;
}

// References hold plain pointers, so those still kept elsewhere dangle after this. Generated
// prototypes must be emptied or destroyed first, because Empty looks inside their charms to find
// the ones it owns.
void ClearCharmList()
{
    for (CItemCharm* charm : CharmList())
        delete charm;
    CharmList().clear();
}

CItemCharm* FindCharm(const std::vector<CItemCharm*>& list, const char* name)
{
    if (!name)
        return nullptr;
    for (CItemCharm* charm : list)
        if (charm->name == name)
            return charm;
    return nullptr;
}

// Ownership is not stored as a pointer: it follows from the cache flag and the first allowed item,
// which has to equal the prototype's name exactly. Changing either one, or renaming the prototype,
// cuts the tie, and Empty would then leave the charm in the list.
bool IsCharmOfPrototype(const CItemCharm* charm, const std::string& prototypeName)
{
    return charm && charm->fromCache && charm->allowedItems.Count() > 0 &&
           prototypeName == charm->allowedItems.GetEntry(0);
}

// The picture and the cache flag are not part of the record. CItemPrototype::ReadBinary sets the
// flag itself after reading a charm.
void CItemCharm::WriteBinary(TItemCacheWriter& out) const
{
    out.Int32(kind);
    out.Int32(int32_t(spellTypes.size()));
    for (int32_t type : spellTypes)
        out.Int32(type);
    out.Int32(when);
    out.String(name);
    out.Int32(spellNames.Count());
    for (int32_t i = 0; i < spellNames.Count(); ++i)
        out.String(spellNames.GetEntry(i));
    out.Int32(allowedItems.Count());
    for (int32_t i = 0; i < allowedItems.Count(); ++i)
        out.String(allowedItems.GetEntry(i));
}

void CItemCharm::ReadBinary(TItemCacheReader& in)
{
    kind = in.Int32();
    // The argument of Count is the smallest size in bytes of one entry, here one int32.
    spellTypes.resize(size_t(in.Count(4)));
    for (int32_t& type : spellTypes)
        type = in.Int32();
    when = in.Int32();
    name = in.String();
    // Add only appends, so old names have to go before the stored ones are read.
    spellNames.Clear();
    for (int32_t n = in.Count(4); n > 0; --n)
        spellNames.Add(in.String().c_str());
    allowedItems.Clear();
    for (int32_t n = in.Count(4); n > 0; --n)
        allowedItems.Add(in.String().c_str());
}

// The charm goes out as its name, since a pointer means nothing in the next run. A null charm is
// written with an empty name.
void CharmRef::WriteBinary(TItemCacheWriter& out) const
{
    out.String(charm ? charm->name : std::string());
    out.Int32(level);
    out.Byte(canRemove);
}

// All three fields are read before the lookup, so a reference to an unknown charm still consumes
// its whole record and the next one starts at the right place.
bool CharmRef::ReadBinary(TItemCacheReader& in)
{
    const std::string name = in.String();
    level = in.Int32();
    canRemove = in.Byte();
    charm = FindCharm(CharmList(), name.c_str());
    return charm != nullptr && !in.Failed();
}

namespace {

// The smallest record of a charm reference: an empty name, level and flag.
constexpr size_t kCharmRefMinSize = 9;

void WriteCharmRefs(TItemCacheWriter& out, const std::vector<CharmRef>& refs)
{
    out.Int32(int32_t(refs.size()));
    for (const CharmRef& ref : refs)
        ref.WriteBinary(out);
}

// References whose charm is missing are dropped.
void ReadCharmRefs(TItemCacheReader& in, std::vector<CharmRef>& refs)
{
    for (int32_t n = in.Count(kCharmRefMinSize); n > 0; --n) {
        CharmRef ref;
        if (ref.ReadBinary(in))
            refs.push_back(ref);
    }
}

} // namespace

void CItemModifier::WriteBinary(TItemCacheWriter& out) const
{
    for (int32_t value : values)
        out.Int32(value);
    WriteCharmRefs(out, charms);
    out.Int32(visualEffect);
}

void CItemModifier::ReadBinary(TItemCacheReader& in)
{
    for (int32_t& value : values)
        value = in.Int32();
    // ReadCharmRefs appends, so without this a second read would keep the earlier references too.
    charms.clear();
    ReadCharmRefs(in, charms);
    visualEffect = in.Int32();
}

void ItemHandicap::WriteBinary(TItemCacheWriter& out) const
{
    // The enemy is stored as its position in EnemyNames, not as its name, so a record is
    // meaningful only with the same list in the same order. The same holds for the skill of a
    // bonus and for visual effects.
    out.Int32(enemy);
    modifier.WriteBinary(out);
}

void ItemHandicap::ReadBinary(TItemCacheReader& in)
{
    enemy = in.Int32();
    modifier.ReadBinary(in);
}

void ItemSkillBonus::WriteBinary(TItemCacheWriter& out) const
{
    out.Int32(skill);
    modifier.WriteBinary(out);
}

void ItemSkillBonus::ReadBinary(TItemCacheReader& in)
{
    skill = in.Int32();
    modifier.ReadBinary(in);
}

// ---- CItemStatistic

int32_t CItemStatistic::* const CItemStatistic::kValueFields[31] = {
    &CItemStatistic::numDice,          &CItemStatistic::diceType,        &CItemStatistic::diceAdd,
    &CItemStatistic::armorClass,       &CItemStatistic::charmQuality,    &CItemStatistic::maxShape,
    &CItemStatistic::currentShape,     &CItemStatistic::shapeDamage,     &CItemStatistic::defense,
    &CItemStatistic::offense,          &CItemStatistic::hitPoints,       &CItemStatistic::magicPoints,
    &CItemStatistic::offenseValue,     &CItemStatistic::defenseValue,    &CItemStatistic::sight,
    &CItemStatistic::hearing,          &CItemStatistic::resistLightning, &CItemStatistic::resistPoison,
    &CItemStatistic::resistFire,       &CItemStatistic::resistSpiritual, &CItemStatistic::identificationLevel,
    &CItemStatistic::speed,            &CItemStatistic::itemLevel,       &CItemStatistic::minStrength,
    &CItemStatistic::minDexterity,     &CItemStatistic::minIntelligence, &CItemStatistic::minStamina,
    &CItemStatistic::changeStrength,   &CItemStatistic::changeDexterity, &CItemStatistic::changeIntelligence,
    &CItemStatistic::changeStamina,
};

namespace {

// The field each modifier value changes; null for the allow/forbid values
// 8 and 9.
int32_t CItemStatistic::* const kModifierFields[kModifierValueCount] = {
    &CItemStatistic::numDice,         &CItemStatistic::diceType,           &CItemStatistic::diceAdd,
    &CItemStatistic::armorClass,      &CItemStatistic::charmQuality,       &CItemStatistic::maxShape,
    &CItemStatistic::currentShape,    &CItemStatistic::shapeDamage,        nullptr,
    nullptr,                          &CItemStatistic::minStrength,        &CItemStatistic::minDexterity,
    &CItemStatistic::minIntelligence, &CItemStatistic::minStamina,         &CItemStatistic::changeStrength,
    &CItemStatistic::changeDexterity, &CItemStatistic::changeIntelligence, &CItemStatistic::changeStamina,
    &CItemStatistic::hitPoints,       &CItemStatistic::magicPoints,        &CItemStatistic::offenseValue,
    &CItemStatistic::defenseValue,    &CItemStatistic::sight,              &CItemStatistic::hearing,
    &CItemStatistic::resistLightning, &CItemStatistic::resistPoison,       &CItemStatistic::resistFire,
    &CItemStatistic::resistSpiritual, &CItemStatistic::identificationLevel, &CItemStatistic::speed,
};

// Adds (sign 1) or takes away (sign -1) the modifier's values.
void ChangeByModifier(CItemStatistic& statistic, const CItemModifier& modifier, int32_t sign)
{
    // Values 8 and 9 have no entry in the table because they are codes rather than amounts; they
    // are handled below.
    for (int i = 0; i < kModifierValueCount; ++i)
        if (kModifierFields[i])
            statistic.*kModifierFields[i] += sign * modifier.values[i];
    // Defense and offense work as tallies. With sign 1, an allow (1) adds 1 and a forbid (2)
    // subtracts 1, so one of each leaves the field where it was; sign -1 reverses both. Other
    // codes change nothing.
    auto count = [sign](int32_t& field, int32_t value) {
        if (value == kModAllow)
            field += sign;
        else if (value == kModForbid)
            field -= sign;
    };
    count(statistic.defense, modifier.values[kModDefense]);
    count(statistic.offense, modifier.values[kModOffense]);
}

CItemCharm* CharmAt(int32_t position)
{
    const auto& list = CharmList();
    // The test for a negative position must precede the cast, which would turn -1 into a huge
    // index.
    return position >= 0 && size_t(position) < list.size() ? list[size_t(position)] : nullptr;
}

} // namespace

// The prototype pointer, the identified flag and both charm lists stay as they were. The active
// handicap is a position, so it fits only if this prototype's handicaps are in the same order as
// the source's.
void CItemStatistic::CopyValues(const CItemStatistic& source)
{
    for (auto field : kValueFields)
        this->*field = source.*field;
    activeHandicap = source.activeHandicap;
}

// The modifier's visual effect is not applied here; only its numbers and charms reach the
// statistic.
void CItemStatistic::ApplyModifier(const CItemModifier& modifier)
{
    ChangeByModifier(*this, modifier, 1);
    permanentCharms.insert(permanentCharms.end(), modifier.charms.begin(), modifier.charms.end());
}

// Undoes one ApplyModifier. For each charm of the modifier one equal reference (same charm, level
// and removable flag) is erased, so if the item holds the same reference twice, one remains. A
// charm that is no longer there is passed over.
void CItemStatistic::RemoveModifier(const CItemModifier& modifier)
{
    ChangeByModifier(*this, modifier, -1);
    for (const CharmRef& ref : modifier.charms) {
        auto found = std::find(permanentCharms.begin(), permanentCharms.end(), ref);
        if (found != permanentCharms.end())
            permanentCharms.erase(found);
    }
}

// The result points into the prototype and lasts only as long as its handicap list is left alone.
// Null means no prototype, or a position outside the list, such as the -1 for none.
const CItemModifier* CItemStatistic::GetActiveHandicap() const
{
    if (!prototype || activeHandicap < 0 || size_t(activeHandicap) >= prototype->handicaps.size())
        return nullptr;
    return &prototype->handicaps[size_t(activeHandicap)]->modifier;
}

// At most one handicap is in force at a time. For example, with armorClass 10 and a handicap of +5
// against enemy 3, selecting 3 gives 15, and then selecting an enemy without a handicap gives 10
// again.
void CItemStatistic::SelectHandicap(int32_t enemy)
{
    int32_t found = -1;
    if (prototype) {
        for (size_t i = 0; i < prototype->handicaps.size() && found < 0; ++i)
            if (prototype->handicaps[i]->enemy == enemy)
                found = int32_t(i);
    }
    // Without this return, selecting the same enemy again would take the modifier's charms off and
    // append them at the end for no gain.
    if (found == activeHandicap)
        return;
    // The old modifier must come off before activeHandicap changes, because GetActiveHandicap
    // finds it through that field.
    if (const CItemModifier* active = GetActiveHandicap())
        RemoveModifier(*active);
    activeHandicap = found;
    if (const CItemModifier* now = GetActiveHandicap())
        ApplyModifier(*now);
}

// Only the first bonus for the skill counts. Nothing records that it was applied, so a second call
// adds it again.
void CItemStatistic::ApplySkillBonus(int32_t skill)
{
    if (!prototype)
        return;
    for (const auto& bonus : prototype->skillBonuses) {
        if (bonus->skill == skill) {
            ApplyModifier(bonus->modifier);
            return;
        }
    }
}

bool CItemStatistic::AddCharmByName(const char* name, int32_t level, uint8_t canRemove)
{
    CItemCharm* charm = FindCharm(CharmList(), name);
    if (charm)
        removableCharms.push_back({charm, level, canRemove});
    return charm != nullptr;
}

void CItemStatistic::AddNamedPermanentCharm(const char* name, int32_t level, uint8_t canRemove)
{
    if (CItemCharm* charm = FindCharm(CharmList(), name))
        permanentCharms.push_back({charm, level, canRemove});
}

// Positions shift when a generated prototype removes its charms from CharmList, so a position
// should not be kept across such a change.
void CItemStatistic::AddCharmByIndex(int32_t position, int32_t level, uint8_t canRemove)
{
    if (CItemCharm* charm = CharmAt(position))
        removableCharms.push_back({charm, level, canRemove});
}

void CItemStatistic::AddPermanentCharm(int32_t position, int32_t level, uint8_t canRemove)
{
    if (CItemCharm* charm = CharmAt(position))
        permanentCharms.push_back({charm, level, canRemove});
}

void CItemStatistic::WriteBinary(TItemCacheWriter& out) const
{
    // The identified byte sits between values 20 (identificationLevel) and 21 (speed), so the loop
    // over the fields is split there. Reordering kValueFields changes the file format.
    for (int i = 0; i < 21; ++i)
        out.Int32(this->*kValueFields[i]);
    out.Byte(identified);
    for (int i = 21; i < 31; ++i)
        out.Int32(this->*kValueFields[i]);
    out.String(prototype ? prototype->name : std::string());
    WriteCharmRefs(out, removableCharms);
    int32_t own = 0;
    // Charms that came from the cache are left out here, as their prototype stores them whole. The
    // count must use the same test as the loop below: of three references with one from the cache,
    // it is 2 and two records follow.
    for (const CharmRef& ref : permanentCharms)
        own += !(ref.charm && ref.charm->fromCache);
    out.Int32(own);
    for (const CharmRef& ref : permanentCharms)
        if (!(ref.charm && ref.charm->fromCache))
            ref.WriteBinary(out);
}

void CItemStatistic::ReadBinary(TItemCacheReader& in, CItemPrototype* owner)
{
    removableCharms.clear();
    permanentCharms.clear();
    for (int i = 0; i < 21; ++i)
        this->*kValueFields[i] = in.Int32();
    identified = in.Byte();
    for (int i = 21; i < 31; ++i)
        this->*kValueFields[i] = in.Int32();
    const std::string prototypeName = in.String();
    // The stored name is read even when an owner is given, to keep the stream in step. Without an
    // owner the prototype comes from the table, so it must be there before its items are read.
    prototype = owner ? owner : GetItemStatisticTable().Find(prototypeName);
    ReadCharmRefs(in, removableCharms);
    ReadCharmRefs(in, permanentCharms);
    // A generated kind's own charms reach its items through the prototype.
    if (!owner && prototype && prototype->generated) {
        // These references were left out by WriteBinary, so they are copied back from the
        // template. That needs the prototype to be fully read by now, own charms included. The
        // template itself skips this step, since its prototype adds them after this call.
        for (const CharmRef& ref : prototype->statistic.permanentCharms)
            if (ref.charm && ref.charm->fromCache)
                permanentCharms.push_back(ref);
    }
}

// ---- CItemPrototype

CItemPrototype::CItemPrototype()
{
    // Copies made by NewStatistic take this pointer along. The prototype itself cannot be copied,
    // so the pointer keeps naming the right object.
    statistic.prototype = this;
}

CItemPrototype::~CItemPrototype()
{
    Empty();
}

// Must run while name and generated still hold the old values, since they decide which charms are
// deleted.
void CItemPrototype::Empty()
{
    DeleteAllStatistics();
    handicaps.clear();
    skillBonuses.clear();
    requiredSkills.clear();
    if (!generated)
        return;
    // A set, so a charm referred to twice is deleted once.
    std::set<CItemCharm*> own;
    for (const CharmRef& ref : statistic.permanentCharms)
        if (IsCharmOfPrototype(ref.charm, name))
            own.insert(ref.charm);
    if (own.empty())
        return;
    auto& charms = CharmList();
    // The pointers leave CharmList and the template before the charms are deleted, so neither is
    // left holding a dead one.
    charms.erase(std::remove_if(charms.begin(), charms.end(), [&](CItemCharm* c) { return own.count(c) != 0; }),
                 charms.end());
    auto& refs = statistic.permanentCharms;
    refs.erase(std::remove_if(refs.begin(), refs.end(), [&](const CharmRef& r) { return own.count(r.charm) != 0; }),
               refs.end());
    for (CItemCharm* charm : own)
        delete charm;
}

// Handicaps and bonuses are duplicated, not shared. The name, display text, generated flag and the
// template's charms are not taken over. Items already made refer to handicaps by position, and the
// check on statistics keeps the list from changing under them.
void CItemPrototype::CopyFrom(const CItemPrototype& source)
{
    if (&source == this || !statistics.empty())
        return;
    handicaps.clear();
    for (const auto& handicap : source.handicaps)
        handicaps.push_back(std::make_unique<ItemHandicap>(*handicap));
    skillBonuses.clear();
    for (const auto& bonus : source.skillBonuses)
        skillBonuses.push_back(std::make_unique<ItemSkillBonus>(*bonus));
    requiredSkills = source.requiredSkills;
    visualEffect = source.visualEffect;
    twoHanded = source.twoHanded;
    bow = source.bow;
    picture = source.picture;
    rarity = source.rarity;
    statistic.CopyValues(source.statistic);
    slot = source.slot;
}

// The copy includes both charm lists and the prototype pointer. The prototype owns it, so callers
// must not delete it unless they first take it out with RemoveStatistic.
CItemStatistic* CItemPrototype::NewStatistic()
{
    auto* made = new CItemStatistic(statistic);
    statistics.push_back(made);
    return made;
}

// After true the caller owns the statistic. The pointer is only compared, never followed.
bool CItemPrototype::RemoveStatistic(const CItemStatistic* item)
{
    auto found = std::find(statistics.begin(), statistics.end(), item);
    if (found == statistics.end())
        return false;
    statistics.erase(found);
    return true;
}

// A statistic of another prototype is neither deleted nor cleared. Taking it out of the list first
// keeps DeleteAllStatistics from deleting it again.
void CItemPrototype::DeleteStatistic(CItemStatistic*& item)
{
    if (!item || !RemoveStatistic(item))
        return;
    delete item;
    item = nullptr;
}

void CItemPrototype::DeleteAllStatistics()
{
    for (CItemStatistic* item : statistics)
        delete item;
    statistics.clear();
}

namespace {

// The smallest records of a modifier (30 values, a count, the effect) and
// of a handicap or skill bonus.
constexpr size_t kModifierMinSize = 32 * 4;
// A modifier takes at least 30 + 1 + 1 int32 values, 128 bytes, and the enemy or skill brings it
// to 132. These sizes must follow any change to the records.
constexpr size_t kBonusMinSize = kModifierMinSize + 4;

} // namespace

void CItemPrototype::WriteBinary(TItemCacheWriter& out) const
{
    out.Int32(int32_t(handicaps.size()));
    for (const auto& handicap : handicaps)
        handicap->WriteBinary(out);
    out.Int32(int32_t(skillBonuses.size()));
    for (const auto& bonus : skillBonuses)
        bonus->WriteBinary(out);
    out.Int32(int32_t(requiredSkills.size()));
    for (int32_t skill : requiredSkills)
        out.Int32(skill);
    out.String(name);
    out.String(displayText);
    out.Int32(visualEffect);
    out.Int32(slot);
    out.Byte(twoHanded);
    out.Byte(bow);
    out.Int32(picture);
    out.Int32(rarity);
    out.Byte(generated);
    statistic.WriteBinary(out);
    // The charm section exists only for generated prototypes; the reader decides by the same flag,
    // written just above the statistic.
    if (!generated)
        return;
    std::vector<const CharmRef*> own;
    for (const CharmRef& ref : statistic.permanentCharms)
        if (IsCharmOfPrototype(ref.charm, name))
            own.push_back(&ref);
    out.Int32(int32_t(own.size()));
    // Each own charm is stored as its level and its full record. The removable flag is not stored
    // and comes back as 0.
    for (const CharmRef* ref : own) {
        out.Int32(ref->level);
        ref->charm->WriteBinary(out);
    }
}

void CItemPrototype::ReadBinary(TItemCacheReader& in)
{
    // Besides freeing what the prototype owned, this empties the lists that the loops below append
    // to.
    Empty();
    for (int32_t n = in.Count(kBonusMinSize); n > 0; --n) {
        auto handicap = std::make_unique<ItemHandicap>();
        handicap->ReadBinary(in);
        handicaps.push_back(std::move(handicap));
    }
    for (int32_t n = in.Count(kBonusMinSize); n > 0; --n) {
        auto bonus = std::make_unique<ItemSkillBonus>();
        bonus->ReadBinary(in);
        skillBonuses.push_back(std::move(bonus));
    }
    for (int32_t n = in.Count(4); n > 0; --n)
        requiredSkills.push_back(in.Int32());
    name = in.String();
    displayText = in.String();
    visualEffect = in.Int32();
    slot = in.Int32();
    twoHanded = in.Byte();
    bow = in.Byte();
    picture = in.Int32();
    rarity = in.Int32();
    generated = in.Byte();
    // This clears the template's charm lists, so the own charms can only be added after it.
    statistic.ReadBinary(in, this);
    if (!generated)
        return;
    // The loop stops once the stream has failed, so that no further half-read charms enter the
    // process-wide list.
    for (int32_t n = in.Count(4); n > 0 && !in.Failed(); --n) {
        const int32_t level = in.Int32();
        auto* charm = new CItemCharm;
        charm->ReadBinary(in);
        // Without the flag, IsCharmOfPrototype would not recognise the charm, and Empty would not
        // delete it with its prototype.
        charm->fromCache = 1;
        CharmList().push_back(charm);
        statistic.permanentCharms.push_back({charm, level, 0});
    }
}
