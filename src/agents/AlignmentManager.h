// Who is hostile to whom: alignments (factions) and the entities inside
// them, with relations between them. A relation is a number, 50 neutral and
// below 25 hostile. Once the game runs, hostility is answered from a bit
// matrix built in advance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSaveStream;

constexpr const char* kAlignmentFile = "dat\\alignment.dat";

// Pairs (value, key); a value of -1 means "not set".
struct TRelationPair {
    int32_t value;
    int32_t key;
};

class CRelationList {
public:
    // The first pair with that key, or null.
    const TRelationPair* Find(int32_t key) const;
    // Sets the pair with that key, appending it when there is none.
    void Set(int32_t key, int32_t value);

    std::vector<TRelationPair> pairs;
};

class CEntityRelations : public CRelationList {
public:
    int32_t Key = 0;
};

class CAlignmentGroup : public CRelationList {
public:
    std::vector<std::unique_ptr<CEntityRelations>> entities;
    int32_t Id = 0;
    int32_t Default = 50;
};

// An alignment or an entity.
class CAlignment {
public:
    bool IsEntity() const { return entity != nullptr; }

    int32_t Index = 0;
    int32_t Id = 0;
    std::string Name;
    CAlignmentGroup* group = nullptr;
    CEntityRelations* entity = nullptr;
    int32_t NameLength = 0;
};

// Bit (i + N × j) is set when entry i is hostile to entry j.
class CHostilityMatrix {
public:
    explicit CHostilityMatrix(int32_t size);
    int32_t Size() const { return m_size; }
    bool Get(int32_t i, int32_t j) const
    {
        const uint64_t bit = uint64_t(i) + uint64_t(m_size) * uint64_t(j);
        return (m_words[bit >> 5] >> (bit & 31)) & 1u;
    }
    void Set(int32_t i, int32_t j, bool on);

private:
    int32_t m_size;
    std::vector<uint32_t> m_words;
};

class CAlignmentManager {
public:
    static constexpr int32_t kNeutral = 50;
    static constexpr int32_t kHostileBelow = 25;
    static constexpr int32_t kOwnAlignment = 100;

    CAlignmentManager();
    ~CAlignmentManager();
    CAlignmentManager(const CAlignmentManager&) = delete;
    CAlignmentManager& operator=(const CAlignmentManager&) = delete;

    // Reads "dat\alignment.dat"; a missing file is skipped.
    void ReadFile(const char* path);
    // One line of the file (its newline already cut).
    void ReadLine(const char* line);

    // The "new alignment" and "new entity" lines: the new entry.
    CAlignment* NewAlignment(const char* name);
    CAlignment* NewEntity(const char* name);

    // First entry in creation order whose name matches without regard to
    // case, or null.
    CAlignment* FindAlignment(const char* name) const;
    CAlignment* FindAlignmentById(int32_t id) const;

    int32_t GetRelation(const CAlignment* a, const CAlignment* b) const;
    bool IsHostile(const CAlignment* a, const CAlignment* b) const;
    // By entry ids, as agents hold them; -1 or an unknown id is nobody.
    bool IsHostileById(int32_t a, int32_t b) const;
    void SetRelation(const CAlignment* a, const CAlignment* b, int32_t value);
    void SetRelationByName(const char* a, const char* b, int32_t value);

    // An entity named `name` with the relations of the entity `model`, or
    // null when the name is taken or the model is no entity.
    CAlignment* AddInstanceEntity(const char* name, const CAlignment* model);

    void BuildHostilityMatrix();
    const CHostilityMatrix* Matrix() const { return m_matrix.get(); }

    // The alignment block of a save game. A damaged block stops the program
    // before anything of the running manager changes.
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);

    int32_t EntryCount() const { return int32_t(m_entries.size()); }
    CAlignment* Entry(int32_t index) const { return m_entries[size_t(index)].get(); }
    int32_t GroupCount() const { return int32_t(m_groups.size()); }
    CAlignmentGroup* Group(int32_t index) const { return m_groups[size_t(index)].get(); }

    int32_t NextId = 0;

private:
    CAlignment* AddEntry(const char* name);
    CEntityRelations* AddEntityList(CAlignmentGroup& group);
    // The list that takes a's value towards b, or null.
    CRelationList* ListFor(const CAlignment& a, const CAlignment& b) const;
    void Clear();

    std::vector<std::unique_ptr<CAlignment>> m_entries;
    std::vector<std::unique_ptr<CAlignmentGroup>> m_groups;
    // Entry index of each id, -1 for ids of groups and entity lists.
    std::vector<int32_t> m_indexById;
    CAlignment* m_currentEntry = nullptr;
    CAlignmentGroup* m_currentGroup = nullptr;
    std::unique_ptr<CHostilityMatrix> m_matrix;
};

extern CAlignmentManager* g_AlignmentManager;

// What the agents' seams ask of g_AlignmentManager: an alignment's id by
// name (-1 none), its name by id (null none), and whether two are hostile.
int32_t AlignmentIdOfName(const char* name);
const char* AlignmentNameOfId(int32_t id);
bool AlignmentsHostile(int32_t a, int32_t b);

// The loading steps: "dat\alignment.dat" read with the game data and the
// matrix built at the end of start-up.
void LoadAlignments();
void BuildAlignmentMatrix();
