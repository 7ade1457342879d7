/*
 * Ties the item and charm names of the link text to their numbers, and gives each item in the
 * world its own statistic. An item carries only a slot number; the slot holds an id in the shared
 * statistic table, and 0 there means the slot is free. GetStatistic makes a plain statistic and
 * CreateStatistic a generated one, both handing it to AddDerived, while DropDerivedStatistic frees
 * the slot again. Load must fill the links and the table before statistics can be made.
 * SaveStatistics and LoadStatistics keep slot numbers unchanged, so those stored in items still
 * fit.
 */
#include "objects/ItemLinkManager.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "core/ParseSentence.h"
#include "core/RandomTable.h"
#include "core/ReplacementFile.h"
#include "core/TextLines.h"
#include "core/Translator.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemCacheStream.h"
#include "objects/ItemStatisticScanner.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSeams.h"
#include "world/ObjectSemantics.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

CItemLinkManager g_ItemLinkManager;

namespace {

constexpr int kLinkLineSize = 1024;

// The name of an object type: its text of group 10, else its record's name.
std::string ObjectTypeName(int32_t objectType)
{
    const TTextEntry* entry = g_Translator.FindEntry(kTextGroupObjectClasses, objectType);
    if (entry && entry->text)
        return g_Translator.GetText(kTextGroupObjectClasses, objectType);
    // The type is checked against the object manager's range before its record is read; without a
    // match the name is empty.
    if (g_ObjectManager && objectType >= 0 && objectType < g_ObjectManager->ParentCount())
        return g_ObjectManager->Parent(objectType).name;
    return {};
}

// Returns false and leaves shape untouched when the slot is out of range or free.
bool ItemShapeOf(int32_t slot, TItemShape* shape)
{
    const CItemStatistic* statistic = g_ItemLinkManager.DerivedStatisticAt(slot);
    if (!statistic)
        return false;
    shape->identified = statistic->identified;
    shape->shape = statistic->currentShape;
    shape->maximumShape = statistic->maxShape;
    return true;
}

int32_t ItemClassByName(const char* name)
{
    return g_ItemLinkManager.FindLink(name);
}

} // namespace

CItemLinkManager::CItemLinkManager() : m_table(&GetItemStatisticTable())
{
}

// Forgets links and slots only; the statistics table is left as it is.
void CItemLinkManager::Clear()
{
    m_links.clear();
    m_linkById.clear();
    m_charmLinks.clear();
    m_derived.clear();
    m_freeSlots.clear();
}

void CItemLinkManager::ParseLinkLine(const char* line)
{
    // Words of the pattern count as tokens: in "set link item sword handle 7" the name is token 3
    // and the number token 5.
    auto words = std::make_unique<TParseSentence>(line, nullptr, false);
    const bool item = words->Match("set link item $ handle #");
    if (!item && !words->Match("set link charm $ handle #"))
        return;
    const Link link{int32_t(std::strtol(words->tokens[5], nullptr, 10)), words->tokens[3]};
    if (item) {
        // The size before the push is the position the link is about to take. emplace keeps the
        // first entry for a repeated id, so lookup by id finds the earlier link although both are
        // in the list.
        m_linkById.emplace(link.id, m_links.size());
        m_links.push_back(link);
    } else {
        m_charmLinks.push_back(link);
    }
}

bool CItemLinkManager::ReadLinks(const char* path)
{
    auto handle = [this](char* line) {
        ParseLinkLine(line);
        return true;
    };
    // With a global pack the links come from its entry, otherwise from a plain file; both ways
    // feed the same line handler.
    if (!g_GlobalPack)
        return ReadTextLines(path, kLinkLineSize, handle);
    TPackStream* stream = g_GlobalPack->OpenEntry(path, "rt");
    if (!stream)
        return false;
    char line[kLinkLineSize];
    while (PackGets(line, sizeof line, stream)) {
        const size_t length = std::strlen(line);
        // The length is tested first so that an empty line doesn't index before the buffer.
        if (length && line[length - 1] == '\n')
            line[length - 1] = 0;
        handle(line);
    }
    g_GlobalPack->CloseEntry(stream);
    return true;
}

// False means one of the two files couldn't be opened, and links read before that stay. A
// statistics text that opens but doesn't parse is a fatal error instead.
bool CItemLinkManager::Load(const char* linksPath, const char* statisticsPath)
{
    if (!ReadLinks(linksPath))
        return false;
    ItemStatisticScanner scanner;
    if (!scanner.Open(statisticsPath))
        return false;
    if (!m_table->Read(scanner))
        FatalError("Unknown error parsing itemstat.txt");
    // Runs after the table is read, since it looks for each item link there. A missing match only
    // warns; CreateStatistic raises a fatal error if such an item is later generated.
    for (const Link& link : m_links)
        if (!m_table->Find(link.name))
            Warning("Warning : Itemlink %s has no match in itemstat", link.name.c_str());
    return true;
}

// The result points into m_links, so it is valid only until links are added or cleared.
const CItemLinkManager::Link* CItemLinkManager::FindLinkById(int32_t id) const
{
    auto found = m_linkById.find(id);
    return found == m_linkById.end() ? nullptr : &m_links[found->second];
}

const char* CItemLinkManager::LinkNameOfId(int32_t id) const
{
    const Link* link = FindLinkById(id);
    return link ? link->name.c_str() : nullptr;
}

bool CItemLinkManager::HasLink(int32_t id) const
{
    return m_linkById.count(id) != 0;
}

// Compares without regard to case and returns the id of the first match, not its position. -1
// means no name or no match.
int32_t CItemLinkManager::FindLink(const char* name) const
{
    if (!name)
        return -1;
    for (const Link& link : m_links)
        if (strcasecmp(link.name.c_str(), name) == 0)
            return link.id;
    return -1;
}

// Searches the charm links, not the item links. When none matches, the caller's id is itself
// changed to -1 and the name returned is "error", never null.
const char* CItemLinkManager::NameOfId(int32_t& id) const
{
    for (const Link& link : m_charmLinks)
        if (link.id == id)
            return link.name.c_str();
    id = -1;
    return "error";
}

// Takes a position in the charm list, unlike NameOfId, which takes a link id.
const char* CItemLinkManager::CharmLinkName(int32_t position) const
{
    return position >= 0 && position < CharmLinkCount() ? m_charmLinks[size_t(position)].name.c_str() : nullptr;
}

int32_t CItemLinkManager::CharmLinkId(int32_t position) const
{
    return position >= 0 && position < CharmLinkCount() ? m_charmLinks[size_t(position)].id : -1;
}

int32_t CItemLinkManager::CharmLinkIdByName(const char* name) const
{
    if (!name)
        return -1;
    for (const Link& link : m_charmLinks)
        if (strcasecmp(link.name.c_str(), name) == 0)
            return link.id;
    return -1;
}

CItemStatistic* CItemLinkManager::DerivedStatisticAt(int32_t slot) const
{
    // A slot out of range and a free slot, whose entry is 0, both give null.
    if (slot < 0 || slot >= DerivedCount() || !m_derived[size_t(slot)])
        return nullptr;
    return m_table->StatisticAt(m_derived[size_t(slot)]);
}

// Makes a new statistic on each call and puts it in no slot, so DropDerivedStatistic can't reach
// it.
CItemStatistic* CItemLinkManager::StatisticOfLink(int32_t linkId)
{
    const Link* link = FindLinkById(linkId);
    return link ? m_table->CreateStatistic(link->name) : nullptr;
}

// Takes over the statistic: on either failure it is released here, so callers just return null and
// must not use it again.
bool CItemLinkManager::AddDerived(ObjectSemantics& item, CItemStatistic*& statistic)
{
    int32_t slot = DerivedCount();
    // Freed slots are reused before the list grows, which keeps the slot count under its limit
    // longer.
    if (!m_freeSlots.empty())
        slot = *m_freeSlots.begin();
    if (slot >= kMaxDerivedStatistics) {
        Warning("Too many item statistics: the item gets none");
        m_table->ReleaseStatistic(statistic);
        return false;
    }
    SetObjectSemantic(item, kSemItemStatistic, slot);
    // Reads the semantic back to see whether the item accepted it. The slot list hasn't changed
    // yet, so a refusal leaves no slot taken.
    if (!HasSemantic(item, kSemItemStatistic)) {
        m_table->ReleaseStatistic(statistic);
        return false;
    }
    if (slot == DerivedCount())
        m_derived.push_back(0);
    // Does nothing when the slot is a new one at the end of the list.
    m_freeSlots.erase(slot);
    m_derived[size_t(slot)] = m_table->IdOf(statistic);
    return true;
}

CItemStatistic* CItemLinkManager::GetStatistic(ObjectSemantics& item, bool create)
{
    if (!HasSemantic(item, kSemItemClass))
        return nullptr;
    // An item that already has a slot gets the statistic behind it, so the random changes below
    // happen once per item.
    if (HasSemantic(item, kSemItemStatistic))
        return DerivedStatisticAt(GetObjectSemantic(item, kSemItemStatistic));
    if (!create)
        return nullptr;
    const Link* link = FindLinkById(GetObjectSemantic(item, kSemItemClass));
    if (!link)
        return nullptr;
    CItemStatistic* statistic = m_table->CreateStatistic(link->name);
    if (!statistic)
        return nullptr;
    statistic->itemLevel = std::min(statistic->itemLevel, kMaxItemLevel);
    // Shifts the armor by -4 to +4 but not below 1: armor 10 ends between 6 and 14, and armor 3
    // with the lowest roll ends at 1. Items without armor are left at theirs.
    if (statistic->armorClass > 0)
        statistic->armorClass = std::max(statistic->armorClass + Rand() % 9 - 4, 1);
    // Gives an item that has a slot semantic a random wear from 3 up to its maximum. With maximum
    // 20 the roll is 1 to 20, and 1 and 2 are raised to 3. The test for more than 3 keeps that
    // floor from exceeding the maximum.
    if (statistic->maxShape > 3 && HasSemantic(item, kSemSlot))
        statistic->currentShape = std::max(Rand() % statistic->maxShape + 1, 3);
    SetObjectSemantic(item, kSemValue, statistic->itemLevel);
    if (!AddDerived(item, statistic))
        return nullptr;
    return statistic;
}

CItemStatistic* CItemLinkManager::CreateStatistic(ObjectSemantics& item, int32_t level, int32_t quality,
                                                  int32_t agent, int32_t objectType, bool create)
{
    if (!HasSemantic(item, kSemItemClass))
        return nullptr;
    // Without a quality or an agent the item gets the plain statistic, and it is made whatever the
    // create argument says.
    if (quality == 0 || agent == -1)
        return GetStatistic(item, true);
    if (HasSemantic(item, kSemItemStatistic))
        return DerivedStatisticAt(GetObjectSemantic(item, kSemItemStatistic));
    const int32_t itemClass = GetObjectSemantic(item, kSemItemClass);
    // Link ids are their positions; a class past the links has no kind.
    if (itemClass >= LinkCount())
        return nullptr;
    CItemPrototype* prototype = m_table->Find(m_links[size_t(itemClass)].name);
    if (!prototype)
        FatalError("Unknown item prototype %s", m_links[size_t(itemClass)].name.c_str());
    // Set before the generator is called, since it is handed this prototype.
    prototype->rarity = quality;
    const Link* link = FindLinkById(itemClass);
    // A plain statistic made only for its identification level and permanent charms; it is
    // released once they are copied.
    CItemStatistic* base = link ? m_table->CreateStatistic(link->name) : nullptr;

    const std::string name = ObjectTypeName(objectType);
    // The six values stay zero when no agentItemValues function is installed.
    int32_t values[6] = {};
    const TObjectSeams& seams = g_ObjectSeams;
    if (seams.agentItemValues)
        seams.agentItemValues(agent, values);
    CItemStatistic* statistic = GenerateItemStatistic(prototype, level, values, name.c_str(), &item, create);
    if (base) {
        // Higher quality makes the item harder to identify by the same amount: a base of 2 with
        // quality 3 gives 5.
        statistic->identificationLevel = base->identificationLevel + quality;
        // The charms of the plain item are added by name at their own level, on top of what
        // generation gave.
        for (const CharmRef& ref : base->permanentCharms)
            if (ref.charm)
                statistic->AddNamedPermanentCharm(ref.charm->name.c_str(), ref.level, 0);
        m_table->ReleaseStatistic(base);
    }
    if (!AddDerived(item, statistic))
        return nullptr;
    return statistic;
}

void CItemLinkManager::DropDerivedStatistic(ObjectSemantics& item)
{
    if (!HasSemantic(item, kSemItemClass) || !HasSemantic(item, kSemItemStatistic))
        return;
    const int32_t slot = GetObjectSemantic(item, kSemItemStatistic);
    if (slot < DerivedCount() && m_derived[size_t(slot)]) {
        CItemStatistic* statistic = m_table->StatisticAt(m_derived[size_t(slot)]);
        m_table->ReleaseStatistic(statistic);
        // The entry is zeroed rather than removed, because removing it would shift the slot
        // numbers held by other items.
        m_derived[size_t(slot)] = 0;
        m_freeSlots.insert(slot);
    }
    // Done even when the slot was already free, so the item never keeps a number that may later go
    // to another item.
    RemoveObjectSemantic(item, kSemItemStatistic);
}

bool CItemLinkManager::SaveStatistics(const char* path)
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    TItemCacheWriter out;
    // The order is mark, generated counter, slot count, one index per slot, then the table;
    // LoadStatistics reads it back in exactly this order.
    out.Int32(kItemCacheMark);
    WriteGeneratedCounter(out);
    out.Int32(DerivedCount());
    // Each statistic is kept apart while the table is written, then made
    // live again under its id; the slots name ids, so every holder of a
    // slot reaches the new object.
    for (int32_t id : m_derived) {
        // Free slots are written too, so that the slots after them keep their numbers.
        CItemStatistic* statistic = id ? m_table->StatisticAt(id) : nullptr;
        out.Int32(m_table->IndexOf(statistic));
    }
    m_table->WriteBinary(out);
    // Called for its effect, not its result: it makes the statistics live again. Pointers taken
    // before the save must not be used after it.
    for (int32_t id : m_derived)
        if (id)
            m_table->StatisticAt(id);
    // The file is committed only when all the bytes were written.
    const bool written = out.WriteTo(file.File()) && file.Commit();
    // Runs even after a failed write, because the statistics were replaced either way.
    if (const auto recompute = g_ObjectSeams.recomputePartyEquipment)
        recompute();
    return written;
}

bool CItemLinkManager::LoadStatistics(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    const bool read = TItemCacheReader::ReadRest(file, bytes);
    std::fclose(file);
    TItemCacheReader in(bytes.data(), bytes.size());
    // Up to here nothing has changed, so an unreadable file or a wrong mark leaves the present
    // slots and statistics alone.
    if (!read || in.Int32() != kItemCacheMark || in.Failed())
        return false;
    const int32_t counter = in.Int32();
    std::vector<int32_t> ids(size_t(in.Count(4)));
    for (int32_t& id : ids)
        id = in.Int32();
    m_derived.clear();
    m_freeSlots.clear();
    // The table has been partly replaced by now, so a failure drops its statistics as well; the
    // cleared slots and the table then agree that there are none.
    if (!m_table->ReadBinary(in) || in.Failed() || ids.size() > size_t(kMaxDerivedStatistics)) {
        m_table->ForgetStatistics();
        return false;
    }
    // Taken over only after everything else has been read.
    g_GeneratedItemCount = counter;
    for (int32_t id : ids) {
        const int32_t slot = DerivedCount();
        // An id without a statistic becomes a free slot in place. If the second of the ids 4, 5
        // and 7 has none, the slots hold 4, 0 and 7, and slot 1 is free.
        m_derived.push_back(m_table->StatisticAt(id) ? id : 0);
        if (!m_derived.back())
            m_freeSlots.insert(slot);
    }
    return true;
}

int32_t CItemLinkManager::ExportNames(FILE* file) const
{
    for (size_t i = 0; i < m_links.size(); ++i) {
        // Texts are looked up by the link's position, which is also the number printed, not by its
        // stored id. Depending on the texts found, a row has two, three or four fields.
        const TTextEntry* entry = g_Translator.FindEntry(kTextGroupItems, int32_t(i));
        const char* name = m_links[i].name.c_str();
        if (entry && entry->text && entry->secondText)
            std::fprintf(file, "%d,\"%s\",\"%s\",\"%s\"\n", int(i), name, entry->text, entry->secondText);
        else if (entry && entry->text)
            std::fprintf(file, "%d,\"%s\",\"%s\"\n", int(i), name, entry->text);
        else
            std::fprintf(file, "%d,\"%s\"\n", int(i), name);
    }
    return LinkCount();
}

namespace {

// Looks through the spell names of each charm for types 72 to 78, 83 and 84. The search doesn't
// stop at a match, so the last one decides; -1 means none was found.
int32_t WeaponKindOf(const std::vector<CharmRef>& charms)
{
    int32_t kind = -1;
    for (const CharmRef& ref : charms) {
        if (!ref.charm)
            continue;
        for (int32_t i = 0; i < ref.charm->spellNames.Count(); ++i) {
            const int32_t type = SpellNameToIndex(ref.charm->spellNames.GetEntry(i));
            if ((type >= 72 && type <= 78) || type == 83 || type == 84)
                kind = type;
        }
    }
    return kind;
}

} // namespace

int32_t GetItemKind(const CItemStatistic* statistic)
{
    if (!statistic)
        return -1;
    const int32_t kind = WeaponKindOf(statistic->permanentCharms);
    // Permanent charms take precedence; removable ones are looked at only when the permanent ones
    // give no kind.
    return kind >= 0 ? kind : WeaponKindOf(statistic->removableCharms);
}

// A null statistic and an item without such a kind both come out as -1 and get the default of 30.
int32_t ItemKindToValue(const CItemStatistic* statistic)
{
    switch (GetItemKind(statistic)) {
    case 72:
    case 73:
    case 83:
        return 10;
    case 74:
    case 77:
        return 15;
    case 75:
    case 78:
        return 20;
    case 76:
        return 12;
    case 84:
        return 5;
    default:
        return 30;
    }
}

// Fills the two entries through which other code reaches item shapes and class numbers without
// calling this manager directly.
void InstallItemLinkSeams()
{
    g_ObjectSeams.itemShape = ItemShapeOf;
    g_ObjectSeams.itemClassByName = ItemClassByName;
}
