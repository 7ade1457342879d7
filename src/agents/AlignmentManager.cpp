/*
 * Answers how one alignment or entity regards another, using relation lists held by groups and
 * entities. Lines of the data file or a save block fill them; in the file, entity and default
 * lines apply to the group of the latest alignment line. GetRelation resolves a value from the
 * lists, BuildHostilityMatrix turns the values of all pairs into bits, and IsHostile reads those
 * bits, going back to the lists for entries the matrix does not cover. The manager owns entries
 * and groups, groups own their entity lists, and entries only point at both.
 */
#include "agents/AlignmentManager.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "graphics/SpriteSorter.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

CAlignmentManager* g_AlignmentManager = nullptr;

// ---- Relation lists

const TRelationPair* CRelationList::Find(int32_t key) const
{
    for (const TRelationPair& pair : pairs)
        if (pair.key == key)
            return &pair;
    return nullptr;
}

void CRelationList::Set(int32_t key, int32_t value)
{
    // Overwriting in place matters because Find returns the first match: a second pair with the
    // same key would never be seen.
    for (TRelationPair& pair : pairs)
        if (pair.key == key) {
            pair.value = value;
            return;
        }
    pairs.push_back({value, key});
}

// ---- Matrix

CHostilityMatrix::CHostilityMatrix(int32_t size)
    : m_size(size), m_words(size_t(uint64_t(size) * uint64_t(size) / 32 + 1), 0u)
{
}

void CHostilityMatrix::Set(int32_t i, int32_t j, bool on)
{
    // The product is taken in 64 bits so that large sizes do not overflow. With size 10, i 3 and j
    // 4 give bit 43, which is bit 11 of word 1.
    const uint64_t bit = uint64_t(i) + uint64_t(m_size) * uint64_t(j);
    const uint32_t mask = 1u << (bit & 31);
    if (on)
        m_words[bit >> 5] |= mask;
    else
        m_words[bit >> 5] &= ~mask;
}

// ---- Manager

CAlignmentManager::CAlignmentManager() = default;
CAlignmentManager::~CAlignmentManager() = default;

void CAlignmentManager::Clear()
{
    m_matrix.reset();
    m_entries.clear();
    m_groups.clear();
    m_indexById.clear();
    m_currentEntry = nullptr;
    m_currentGroup = nullptr;
    NextId = 0;
}

// Ids come from the counter shared with groups and entity lists, so they have gaps, while Index is
// the dense position in m_entries. An alignment takes id 0 and its group 1; an entity then takes 2
// and its list 3, which leaves m_indexById as 0, -1, 1.
CAlignment* CAlignmentManager::AddEntry(const char* name)
{
    auto entry = std::make_unique<CAlignment>();
    entry->Id = NextId++;
    entry->Name = name;
    entry->NameLength = int32_t(entry->Name.size());
    entry->Index = int32_t(m_entries.size());
    if (m_indexById.size() <= size_t(entry->Id))
        m_indexById.resize(size_t(entry->Id) + 1, -1);
    m_indexById[size_t(entry->Id)] = entry->Index;
    m_entries.push_back(std::move(entry));
    // The pointer stays valid as the vector grows, because each entry is a separate heap object.
    return m_entries.back().get();
}

CEntityRelations* CAlignmentManager::AddEntityList(CAlignmentGroup& group)
{
    auto list = std::make_unique<CEntityRelations>();
    list->Key = NextId++;
    group.entities.push_back(std::move(list));
    return group.entities.back().get();
}

CAlignment* CAlignmentManager::NewAlignment(const char* name)
{
    // The lookup ignores case, so names differing only in case count as duplicates and stop the
    // program.
    if (const CAlignment* existing = FindAlignment(name))
        FatalError("%s is not a unique alignment name ! (already named %s)", name, existing->Name.c_str());
    CAlignment* entry = AddEntry(name);
    m_currentEntry = entry;
    auto group = std::make_unique<CAlignmentGroup>();
    group->Id = NextId++;
    group->Default = kNeutral;
    // Pairs are written value first: this stores 100 under the group's own id.
    group->pairs.push_back({kOwnAlignment, group->Id});
    m_groups.push_back(std::move(group));
    entry->group = m_currentGroup = m_groups.back().get();
    return entry;
}

CAlignment* CAlignmentManager::NewEntity(const char* name)
{
    if (!m_currentGroup)
        return nullptr;
    CAlignment* entry = AddEntry(name);
    m_currentEntry = entry;
    entry->group = m_currentGroup;
    entry->entity = AddEntityList(*m_currentGroup);
    return entry;
}

void CAlignmentManager::ReadLine(const char* line)
{
    // Lines shorter than two characters and lines starting with // are skipped without a warning.
    if (std::strlen(line) < 2 || std::strncmp(line, "//", 2) == 0)
        return;
    auto s = std::make_unique<TParseSentence>(line, nullptr, false);
    if (s->Match("new alignment $")) {
        NewAlignment(s->tokens[2]);
    } else if (s->Match("new entity $")) {
        // NewEntity would just return null without a group; in the data file that is a fatal
        // error.
        if (!m_currentGroup)
            FatalError("Attempt to create entity without specifying alignment (%s)", line);
        NewEntity(s->tokens[2]);
    } else if (s->Match("relation $,$,#")) {
        // Both names must have been defined on earlier lines. The line sets one direction only,
        // from the first name towards the second.
        const CAlignment* a = FindAlignment(s->tokens[1]);
        const CAlignment* b = FindAlignment(s->tokens[2]);
        if (!a || !b)
            FatalError("Set relation does not know %s!", a ? s->tokens[2] : s->tokens[1]);
        SetRelation(a, b, std::atoi(s->tokens[3]));
    } else if (s->Match("default #")) {
        // A default line before any alignment has no group to act on and is ignored.
        if (m_currentGroup)
            m_currentGroup->Default = std::atoi(s->tokens[1]);
    } else {
        Warning("Syntax error in alignment.dat : %s", line);
    }
}

void CAlignmentManager::ReadFile(const char* path)
{
    // Closed also when a fatal line throws (tests).
    std::unique_ptr<FILE, int (*)(FILE*)> file(GameFopen(path, "r"), std::fclose);
    if (!file)
        return;
    char line[1024];
    while (std::fgets(line, sizeof line, file.get())) {
        const size_t length = std::strlen(line);
        // fgets keeps the newline, and the last line of a file may have none.
        if (length && line[length - 1] == '\n')
            line[length - 1] = 0;
        ReadLine(line);
    }
}

CAlignment* CAlignmentManager::FindAlignment(const char* name) const
{
    for (const auto& entry : m_entries)
        if (strcasecmp(entry->Name.c_str(), name) == 0)
            return entry.get();
    return nullptr;
}

CAlignment* CAlignmentManager::FindAlignmentById(int32_t id) const
{
    // The table holds -1 for ids that belong to groups or entity lists, so those give null like an
    // id out of range.
    if (id < 0 || size_t(id) >= m_indexById.size() || m_indexById[size_t(id)] < 0)
        return nullptr;
    return m_entries[size_t(m_indexById[size_t(id)])].get();
}

// The most specific value wins: a's entity list towards b's entity, then towards b's group, then
// a's group list in the same order, and finally the group's default. A pair holding -1 is passed
// over as if absent. If group A holds 10 towards group B and one entity of A holds 60 towards B,
// that entity gets 60 and the other members of A get 10.
int32_t CAlignmentManager::GetRelation(const CAlignment* a, const CAlignment* b) const
{
    if (!a)
        return kNeutral;
    if (!b)
        return a->group ? a->group->Default : kNeutral;
    if (a->entity) {
        if (b->entity)
            if (const TRelationPair* pair = a->entity->Find(b->entity->Key); pair && pair->value != -1)
                return pair->value;
        if (b->group)
            if (const TRelationPair* pair = a->entity->Find(b->group->Id); pair && pair->value != -1)
                return pair->value;
    }
    if (!a->group)
        return kNeutral;
    // Asked before the same-group test below, so a group can hold a relation towards one of its
    // own entities that differs from 100.
    if (b->entity)
        if (const TRelationPair* pair = a->group->Find(b->entity->Key); pair && pair->value != -1)
            return pair->value;
    if (b->group) {
        if (b->group == a->group)
            return kOwnAlignment;
        if (const TRelationPair* pair = a->group->Find(b->group->Id); pair && pair->value != -1)
            return pair->value;
    }
    return a->group->Default;
}

bool CAlignmentManager::IsHostile(const CAlignment* a, const CAlignment* b) const
{
    if (!a || !b)
        return false;
    // Entries added since the matrix was built have an index beyond its size and are answered from
    // the lists.
    if (m_matrix && a->Index < m_matrix->Size() && b->Index < m_matrix->Size())
        return m_matrix->Get(a->Index, b->Index);
    // On this path an entry is never hostile to itself, whatever its lists say.
    return a != b && GetRelation(a, b) < kHostileBelow;
}

bool CAlignmentManager::IsHostileById(int32_t a, int32_t b) const
{
    return IsHostile(FindAlignmentById(a), FindAlignmentById(b));
}

CRelationList* CAlignmentManager::ListFor(const CAlignment& a, const CAlignment& b) const
{
    // b needs an entity or a group to supply the key. An entity's relations go to its own list;
    // those of a plain alignment go to its group, where the group's entities find them when they
    // hold no pair of their own.
    if (!b.entity && !b.group)
        return nullptr;
    if (a.entity)
        return a.entity;
    return a.group;
}

void CAlignmentManager::SetRelation(const CAlignment* a, const CAlignment* b, int32_t value)
{
    if (!a || !b)
        return;
    // Only the pair's own bit: pairs that follow from this relation (an
    // entity inherits its alignment's) change when the matrix is built again.
    if (m_matrix && a->Index < m_matrix->Size() && b->Index < m_matrix->Size())
        m_matrix->Set(a->Index, b->Index, value < kHostileBelow);
    CRelationList* list = ListFor(*a, *b);
    if (!list) {
        Warning("Cannot handle the setting of the relation between %s and %s", a->Name.c_str(), b->Name.c_str());
        return;
    }
    // Entity keys and group ids can share one list without clashing, because both come from
    // NextId.
    list->Set(b->entity ? b->entity->Key : b->group->Id, value);
}

void CAlignmentManager::SetRelationByName(const char* a, const char* b, int32_t value)
{
    SetRelation(FindAlignment(a), FindAlignment(b), value);
}

// The new entity copies the model's relations, and every list with a pair towards the model gets
// the same value towards the new entity. The matrix is not extended, so IsHostile uses the lists
// for this entry until the next build.
CAlignment* CAlignmentManager::AddInstanceEntity(const char* name, const CAlignment* model)
{
    if (!model || FindAlignment(name) || !model->group || !model->entity)
        return nullptr;
    CAlignmentGroup* group = model->group;
    const int32_t modelKey = model->entity->Key;
    CAlignment* entry = AddEntry(name);
    entry->group = group;
    entry->entity = AddEntityList(*group);
    entry->entity->pairs = model->entity->pairs;
    const int32_t key = entry->entity->Key;
    for (const auto& other : m_entries) {
        // The model itself is not skipped: a pair it holds towards itself is also repeated towards
        // the new entity.
        if (other.get() == entry || !other->group)
            continue;
        CRelationList& list = other->entity ? static_cast<CRelationList&>(*other->entity) : *other->group;
        // With model key 7 and new key 12, a list holding 10 for 7 gains 10 for 12. Set may
        // reallocate the pairs and leave this pointer dangling, so the value is passed by copy and
        // the pointer is not used afterwards.
        if (const TRelationPair* pair = list.Find(modelKey))
            list.Set(key, pair->value);
    }
    return entry;
}

// Resolves every ordered pair once, so the cost grows with the square of the entry count.
// Hostility may be one-sided, as (i, j) and (j, i) are separate bits. A value of 24 sets the bit
// and 25 does not. With no entries there is no matrix.
void CAlignmentManager::BuildHostilityMatrix()
{
    m_matrix.reset();
    const int32_t n = EntryCount();
    if (n == 0)
        return;
    auto matrix = std::make_unique<CHostilityMatrix>(n);
    for (int32_t j = 0; j < n; ++j) {
        const CAlignment* b = m_entries[size_t(j)].get();
        for (int32_t i = 0; i < n; ++i)
            if (GetRelation(m_entries[size_t(i)].get(), b) < kHostileBelow)
                matrix->Set(i, j, true);
    }
    m_matrix = std::move(matrix);
}

// ---- Save block

namespace {

void WriteInt(TSaveStream& stream, int32_t value)
{
    stream.WriteValue(value);
}

// ReadPairs depends on this order: the count, then value before key for each pair.
void WritePairs(TSaveStream& stream, const CRelationList& list)
{
    WriteInt(stream, int32_t(list.pairs.size()));
    for (const TRelationPair& pair : list.pairs) {
        WriteInt(stream, pair.value);
        WriteInt(stream, pair.key);
    }
}

[[noreturn]] void Damaged()
{
    FatalError("Mismatch in alignment load");
}

int32_t ReadInt(TSaveStream& stream)
{
    int32_t value = 0;
    if (stream.ReadValue(value) != 1)
        Damaged();
    return value;
}

int32_t ReadCount(TSaveStream& stream)
{
    const int32_t count = ReadInt(stream);
    if (count < 0)
        Damaged();
    return count;
}

void ReadPairs(TSaveStream& stream, CRelationList& list)
{
    const int32_t count = ReadCount(stream);
    // Pairs are read one by one, so a damaged count stops at the file's end.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = ReadInt(stream);
        const int32_t key = ReadInt(stream);
        list.pairs.push_back({value, key});
    }
}

} // namespace

// Groups are written before entries so that Load can turn each entry's group id and entity key
// back into pointers. -1 stands for no group or no entity. The order of fields has to match Load
// exactly.
void CAlignmentManager::Save(TSaveStream& stream) const
{
    WriteInt(stream, EntryCount());
    WriteInt(stream, GroupCount());
    WriteInt(stream, NextId);
    for (const auto& group : m_groups) {
        WritePairs(stream, *group);
        WriteInt(stream, group->Id);
        WriteInt(stream, int32_t(group->entities.size()));
        WriteInt(stream, group->Default);
        for (const auto& list : group->entities) {
            WritePairs(stream, *list);
            WriteInt(stream, list->Key);
        }
        // Load checks this mark after each group, so a stream out of step is noticed before the
        // next group is read.
        stream.WriteMark();
    }
    for (const auto& entry : m_entries) {
        stream.WriteString(entry->Name.c_str());
        WriteInt(stream, entry->NameLength);
        WriteInt(stream, entry->Id);
        WriteInt(stream, entry->group ? entry->group->Id : -1);
        WriteInt(stream, entry->entity ? entry->entity->Key : -1);
        WriteInt(stream, entry->Index);
    }
}

void CAlignmentManager::Load(TSaveStream& stream)
{
    // Everything is read into a temporary manager, so a fatal error on the way leaves this one as
    // it was.
    CAlignmentManager loaded;
    const int32_t entryCount = ReadCount(stream);
    const int32_t groupCount = ReadCount(stream);
    loaded.NextId = ReadInt(stream);
    if (loaded.NextId < 0)
        Damaged();
    // Summed in 64 bits because the counts are read from the block. Two alignments and one entity
    // make 3 entries, 2 groups and 1 list, so NextId may be at most 6.
    int64_t ids = int64_t(entryCount) + groupCount;
    for (int32_t g = 0; g < groupCount; ++g) {
        auto group = std::make_unique<CAlignmentGroup>();
        ReadPairs(stream, *group);
        group->Id = ReadInt(stream);
        const int32_t lists = ReadCount(stream);
        group->Default = kNeutral;
        group->Default = ReadInt(stream);
        for (int32_t l = 0; l < lists; ++l) {
            auto list = std::make_unique<CEntityRelations>();
            ReadPairs(stream, *list);
            list->Key = ReadInt(stream);
            group->entities.push_back(std::move(list));
        }
        ids += lists;
        if (!stream.CheckMark())
            Damaged();
        loaded.m_groups.push_back(std::move(group));
    }
    // Entries, groups and entity lists draw their ids from one counter.
    if (loaded.NextId > ids)
        Damaged();
    for (int32_t e = 0; e < entryCount; ++e) {
        auto entry = std::make_unique<CAlignment>();
        char* name = nullptr;
        stream.ReadString(&name);
        // The text is copied into the entry, so the buffer from ReadString can be freed at once. A
        // null name becomes an empty one.
        entry->Name = name ? name : "";
        MemFree(name);
        entry->NameLength = ReadInt(stream);
        entry->Id = ReadInt(stream);
        const int32_t groupId = ReadInt(stream);
        const int32_t key = ReadInt(stream);
        // The saved index is read only to keep the stream in step; the position in the block is
        // used instead.
        ReadInt(stream);
        entry->Index = e;
        // These pointers remain valid when the groups vector is moved below, since the groups
        // themselves stay where they are on the heap.
        for (const auto& group : loaded.m_groups)
            if (group->Id == groupId)
                entry->group = group.get();
        if (!entry->group)
            FatalError("Can't find alignment back");
        // The key is looked for only among the lists of the entry's own group.
        if (key != -1)
            for (const auto& list : entry->group->entities)
                if (list->Key == key)
                    entry->entity = list.get();
        if (entry->Id < 0 || entry->Id >= loaded.NextId)
            Damaged();
        if (loaded.m_indexById.size() <= size_t(entry->Id))
            loaded.m_indexById.resize(size_t(entry->Id) + 1, -1);
        loaded.m_indexById[size_t(entry->Id)] = e;
        loaded.m_entries.push_back(std::move(entry));
    }
    // Only a whole block replaces the running one.
    Clear();
    // Set after Clear, which resets the counter to 0. Clear also drops the current group, so an
    // entity can be added by NewEntity only after another NewAlignment.
    NextId = loaded.NextId;
    m_entries = std::move(loaded.m_entries);
    m_groups = std::move(loaded.m_groups);
    m_indexById = std::move(loaded.m_indexById);
    // The matrix is not part of the block and is worked out again from the loaded relations.
    BuildHostilityMatrix();
}


void LoadAlignments()
{
    // The manager is created once. Another call reads into the same one, where an alignment line
    // with a name already present is fatal.
    if (!g_AlignmentManager)
        g_AlignmentManager = new CAlignmentManager;
    g_AlignmentManager->ReadFile(kAlignmentFile);
}

void BuildAlignmentMatrix()
{
    if (g_AlignmentManager)
        g_AlignmentManager->BuildHostilityMatrix();
}

int32_t AlignmentIdOfName(const char* name)
{
    // Without a manager the answer is the same as for an unknown name.
    const CAlignment* entry = g_AlignmentManager ? g_AlignmentManager->FindAlignment(name) : nullptr;
    return entry ? entry->Id : -1;
}

const char* AlignmentNameOfId(int32_t id)
{
    // The returned text belongs to the entry and lasts only as long as it does; Load replaces all
    // entries.
    const CAlignment* entry = g_AlignmentManager ? g_AlignmentManager->FindAlignmentById(id) : nullptr;
    return entry ? entry->Name.c_str() : nullptr;
}

bool AlignmentsHostile(int32_t a, int32_t b)
{
    // Before the manager exists nobody is hostile.
    return g_AlignmentManager && g_AlignmentManager->IsHostileById(a, b);
}
