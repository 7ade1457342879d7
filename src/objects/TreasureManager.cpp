/*
 * Reads treasure tables from text files or from a binary cache and turns random rolls on them into
 * items. Text goes line by line through one shared reader state, which holds the table, group and
 * entry that the next line extends, so the order of lines matters. The generating methods hand
 * each fixed or random pick to a callback, which builds the item and puts it into an inventory,
 * the world or a vector. Draws come from one random sequence, so adding, dropping or moving a draw
 * changes the results after it.
 */
#include "objects/TreasureManager.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/ParseSentence.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/CellManager.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

CTreasureManager g_TreasureManager;

namespace {

// Bounds the extra rolls of a magical pass that has made nothing, so a table whose picks keep
// failing cannot hold the loop forever.
constexpr int32_t kRetryBudget = 50;

// Null covers both a missing object manager and a number outside the parent list, so callers need
// to test the pointer alone.
const CParentObject* TreasureType(int32_t objectType)
{
    if (!g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return nullptr;
    return &g_ObjectManager->Parent(objectType);
}

// The length counts the terminating zero, which is written as well: "abc" goes out as 4 and then 4
// bytes.
bool WriteCacheString(FILE* file, const std::string& text)
{
    return WriteLE32(file, int32_t(text.size()) + 1) && std::fwrite(text.c_str(), 1, text.size() + 1, file) ==
                                                             text.size() + 1;
}

// Reads the cache field by field; every count and length is checked against
// what is left of the file, and the reader stays failed after the first
// field that does not fit.
class CacheReader {
public:
    explicit CacheReader(FILE* file) : m_file(file)
    {
        // Measures the whole file, then goes back to where reading stood, so what was consumed
        // before is not read again.
        const long at = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        m_size = std::ftell(file);
        std::fseek(file, at, SEEK_SET);
    }
    // Yields 0 once the reader has failed, which lets LoadCache() run through its fields without a
    // test after each one.
    int32_t Int()
    {
        int32_t value = 0;
        if (!m_failed && !ReadLE32(m_file, value))
            m_failed = true;
        return m_failed ? 0 : value;
    }
    // A count of elements of at least `size` bytes each.
    int32_t Count(int32_t size)
    {
        // The 64-bit product keeps a huge count from wrapping past the check. With 20 bytes left
        // and a size of 8, a count of 2 passes and 3 fails.
        const int32_t count = Int();
        if (count < 0 || int64_t(count) * size > Left())
            m_failed = true;
        return m_failed ? 0 : count;
    }
    std::string String()
    {
        const int32_t length = Count(1);
        if (m_failed || length == 0)
            return std::string();
        std::string text(size_t(length), '\0');
        if (std::fread(text.data(), 1, size_t(length), m_file) != size_t(length)) {
            m_failed = true;
            return std::string();
        }
        // Drops the stored terminator, so the 4 bytes of "abc" become a string of length 3.
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }

private:
    int64_t Left() const { return int64_t(m_size) - int64_t(std::ftell(m_file)); }

    FILE* m_file;
    long m_size = 0;
    bool m_failed = false;
};

// The cache's total bounds the picks and their retries: the weighted
// groups' marks must climb to it, and it to no more than a pick can reach.
bool WeightsAdd(const CTreasureTable& table)
{
    if (table.totalWeight < 0 || table.totalWeight > kMaxTreasureWeight)
        return false;
    int32_t mark = 0;
    for (const auto& group : table.groups) {
        if (group->weightMark == kFixedTreasure)
            continue;
        // Equal marks pass, as a group of weight 0 adds nothing: 30, 30, 100 with a total of 100
        // is accepted, 30, 20, 100 is refused.
        if (group->weightMark < mark || group->weightMark > table.totalWeight)
            return false;
        mark = group->weightMark;
    }
    return mark == table.totalWeight;
}

} // namespace

bool LoadTreasureTables()
{
    if (g_TreasureManager.LoadList(kTreasureListFile))
        return true;
    Warning("Warning - no treasures loaded");
    return false;
}

void SetTreasureParameter(ObjectSemantics& semantics)
{
    const int function = GetObjectSemantic(semantics, kSemFunction);
    // The draw sits inside the test, so items of other functions leave the random sequence
    // untouched.
    if (HasSemantic(semantics, kSemFunction) && (function == 10 || function == 31))
        SetObjectSemantic(semantics, kSemFunctionParameter, TreasureParameterForRoll(Rand() % 1000));
}

void CTreasureManager::Clear()
{
    m_tables.clear();
    // Goes along with the tables, because the reader's group and entry pointers lead into objects
    // they own.
    m_reader = Reader{};
    m_fileDepth = 0;
}

const CTreasureTable* CTreasureManager::GetTable(int32_t index) const
{
    return index >= 0 && index < GetTableCount() ? m_tables[size_t(index)].get() : nullptr;
}

CTreasureTable* CTreasureManager::CurrentTable() const
{
    return m_reader.table >= 0 && m_reader.table < GetTableCount() ? m_tables[size_t(m_reader.table)].get()
                                                                   : nullptr;
}

int32_t CTreasureManager::FindTable(const char* name) const
{
    // Loading does not refuse a repeated name; the lowest index wins here.
    for (int32_t n = 0; n < GetTableCount(); ++n)
        if (strcasecmp(m_tables[size_t(n)]->name.c_str(), name) == 0)
            return n;
    return -1;
}

// ---------------------------------------------------------------- reading

bool CTreasureManager::ReadFile(const char* path)
{
    // A file that includes or lists itself stops here.
    if (m_fileDepth >= kMaxTreasureFileDepth) {
        Warning("Treasure files nest too deep at %s", path);
        // Reports success so that the callers do not add a warning about a file that cannot be
        // found.
        return true;
    }
    FILE* file = GameFopen(path, "rt");
    if (!file)
        return false;
    ++m_fileDepth;
    // Nested reads replace the name; it is put back so that later warnings name the file they come
    // from.
    const std::string previousName = m_reader.fileName;
    m_reader.fileName = path;
    // A line has to fit in 1023 characters, line end included; the rest of a longer one arrives as
    // a statement of its own.
    char line[kTreasureLineSize];
    while (std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        ParseFile(line);
    }
    std::fclose(file);
    --m_fileDepth;
    m_reader.fileName = previousName;
    return true;
}

bool CTreasureManager::LoadList(const char* path)
{
    // Leaves m_tables alone: tables already held stay, and the new ones follow them.
    m_reader = Reader{};
    m_reader.rescale = 1000;
    return ReadFile(path);
}

bool CTreasureManager::ParseTextFile(const char* path)
{
    return ReadFile(path);
}

int32_t CTreasureManager::AddTableFromFile(const char* name, const char* path)
{
    auto table = std::make_unique<CTreasureTable>();
    table->name = name;
    // The table must be in the list before its file is read, because CurrentTable() looks it up
    // there by index. It keeps its place even when the file cannot be opened.
    m_tables.push_back(std::move(table));
    m_reader.table = GetTableCount() - 1;
    // Without these resets the first lines of the new file could extend a group of the previous
    // table.
    m_reader.group = nullptr;
    m_reader.entry = nullptr;
    m_reader.included = false;
    if (!ReadFile(path))
        Warning("Cannot find treasure file %s ", path);
    return GetTableCount() - 1;
}

void CTreasureManager::Include(const char* path, int32_t rescale)
{
    // Restoring the copy lets the lines after the include go on with the group and entry that were
    // open before it. The saved pointers stay valid because the tables hold groups and entries
    // through unique_ptr.
    const Reader saved = m_reader;
    // Replaces the factor and does not multiply it: a plain include inside a file read at 500 goes
    // back to 1000.
    m_reader.rescale = rescale;
    m_reader.included = true;
    if (!ReadFile(path))
        Warning("Cannot find treasure file %s ", path);
    m_reader = saved;
}

void CTreasureManager::AddChoice(const char* line, int32_t objectType, const char* name)
{
    CTreasureEntry* entry = m_reader.entry;
    const char* file = m_reader.fileName.c_str();
    // With no object manager a plain choice is accepted unchecked; a named one is still refused
    // below, since its type is then null.
    if (!entry || (g_ObjectManager && !TreasureType(objectType))) {
        Warning("Failure parsing %s (File %s)", line, file);
        return;
    }
    TTreasureChoice choice;
    choice.objectType = objectType;
    if (name) {
        // BuildItem() looks at the name only for items that have an item class, so the type must
        // bring one by default.
        const CParentObject* type = TreasureType(objectType);
        if (!type || !HasSemantic(type->defaults, kSemItemClass)) {
            Warning("Failure parsing %s - object without itemstats being forced to have itemstats(File %s)", line,
                    file);
            return;
        }
        if (g_ItemLinkManager.FindLink(name) < 0) {
            Warning("Failure parsing %s (probably wrong itemlink) (File %s)", line, file);
            return;
        }
        choice.named = true;
        choice.name = name;
    }
    entry->choices.push_back(choice);
}

bool CTreasureManager::ParseFile(const char* line)
{
    TParseSentence sentence(line, nullptr, false);
    // Token numbers count words and values but not commas: "sub a,5,min 1,max 3" has 5 at token 2,
    // 1 at token 4 and 3 at token 6.
    const auto number = [&](int token) { return int32_t(std::atol(sentence.tokens[token])); };
    CTreasureTable* table = CurrentTable();
    if (sentence.Match("table $,#") && table) {
        // Scales in thousandths and cuts toward zero: at a factor of 500 a weight of 30 becomes 15
        // and a weight of 1 becomes 0.
        const int64_t weight = int64_t(number(2)) * m_reader.rescale / 1000;
        if (weight != kFixedTreasure && (weight < 0 || table->totalWeight + weight > kMaxTreasureWeight)) {
            // Its lines have no group to go to.
            Warning("Failure parsing %s (File %s)", line, m_reader.fileName.c_str());
            m_reader.group = nullptr;
            m_reader.entry = nullptr;
            return true;
        }
        auto group = std::make_unique<CTreasureGroup>();
        if (weight == kFixedTreasure) {
            group->weightMark = kFixedTreasure;
        } else {
            // Marks are running totals: weights 30 and 70 give marks 30 and 100, which PickGroup()
            // reads as draws 0 to 29 and 30 to 99.
            table->totalWeight += int32_t(weight);
            group->weightMark = table->totalWeight;
        }
        m_reader.group = group.get();
        // Until a sub line opens an entry, image lines are refused and do not land in the previous
        // group.
        m_reader.entry = nullptr;
        table->groups.push_back(std::move(group));
    }
    if (sentence.Match("sub $,#,min #,max #") && m_reader.group) {
        auto entry = std::make_unique<CTreasureEntry>();
        entry->threshold = number(2);
        entry->minAmount = number(4);
        entry->maxAmount = number(6);
        m_reader.entry = entry.get();
        // Entries keep the order of the file. FirstAbove() stops at the first larger threshold, so
        // the file has to list them rising.
        m_reader.group->entries.push_back(std::move(entry));
    }
    if (sentence.Match("die size #") && m_reader.group)
        m_reader.group->dieSize = number(2);
    if (sentence.Match("image #"))
        AddChoice(line, number(1), nullptr);
    if (sentence.Match("treasure id $ file $")) {
        const std::string name = sentence.tokens[2];
        const std::string path = sentence.tokens[4];
        // The whole table file is read before this returns, and the new table stays current for
        // the lines that follow.
        AddTableFromFile(name.c_str(), path.c_str());
    }
    // An included file adds groups but cannot change the range of the table that takes it in; the
    // magical line below follows the same rule.
    if (sentence.Match("range #,#") && table && !m_reader.included) {
        table->minCount = number(1);
        table->maxCount = number(2);
    }
    if (sentence.Match("image #,$"))
        AddChoice(line, number(1), sentence.tokens[2]);
    if (sentence.Match("include $"))
        Include(std::string(sentence.tokens[1]).c_str(), 1000);
    if (sentence.Match("rescale # include $"))
        Include(std::string(sentence.tokens[3]).c_str(), number(1));
    if (sentence.Match("magical #") && table && !m_reader.included)
        table->magicalPasses = number(1);
    return true;
}

// ---------------------------------------------------------------- the cache

bool CTreasureManager::SaveCache(const char* path) const
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    bool ok = WriteCacheString(file, kTreasureCacheTag) && WriteLE32(file, GetTableCount());
    // One presence flag per table precedes all the table bodies, and groups and entries repeat
    // this layout. LoadCache() reads the same order, so both must change together.
    for (int32_t n = 0; n < GetTableCount() && ok; ++n)
        ok = WriteLE32(file, 1);
    for (const auto& table : m_tables) {
        ok = ok && WriteLE32(file, table->totalWeight) && WriteLE32(file, table->minCount) &&
             WriteLE32(file, table->maxCount) && WriteLE32(file, table->magicalPasses) &&
             WriteCacheString(file, table->name) && WriteLE32(file, int32_t(table->groups.size()));
        for (size_t g = 0; g < table->groups.size() && ok; ++g)
            ok = WriteLE32(file, 1);
        for (const auto& group : table->groups) {
            ok = ok && WriteLE32(file, group->weightMark) && WriteLE32(file, int32_t(group->entries.size())) &&
                 WriteLE32(file, group->dieSize);
            for (size_t e = 0; e < group->entries.size() && ok; ++e)
                ok = WriteLE32(file, 1);
            for (const auto& entry : group->entries) {
                ok = ok && WriteLE32(file, entry->threshold) && WriteLE32(file, entry->minAmount) &&
                     WriteLE32(file, entry->maxAmount) && WriteLE32(file, entry->ChoiceCount());
                // Types, named flags and names go out as three separate runs. Three choices with
                // one of them named give 3 types, 3 flags and 1 string.
                for (const TTreasureChoice& choice : entry->choices)
                    ok = ok && WriteLE32(file, choice.objectType);
                for (const TTreasureChoice& choice : entry->choices)
                    ok = ok && WriteLE32(file, choice.named ? 1 : 0);
                for (const TTreasureChoice& choice : entry->choices)
                    if (choice.named)
                        ok = ok && WriteCacheString(file, choice.name);
            }
        }
    }
    // Closing comes first in the expression so that it happens after a failed write too; its
    // result counts because buffered bytes may fail only then.
    return std::fclose(file) == 0 && ok;
}

bool CTreasureManager::LoadCache(const char* path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> owned(GameFopen(path, "rb"), std::fclose);
    FILE* file = owned.get();
    if (!file)
        return false;
    // Placed after the open, so a file that cannot be opened leaves the current tables as they
    // are.
    Clear();
    TSaveStream stream;
    stream.SetFile(file);
    stream.CheckTag(kTreasureCacheTag);
    // Made after the tag check, since the fields start behind the tag in the same file.
    CacheReader in(file);
    // Gathers the flags of one level before its first body, in the order they are stored, and
    // stops at the first failed read.
    const auto presence = [&in](int32_t count) {
        std::vector<bool> present;
        for (int32_t n = 0; n < count && !in.Failed(); ++n)
            present.push_back(in.Int() != 0);
        return present;
    };
    for (bool present : presence(in.Count(4))) {
        if (!present)
            continue;
        auto table = std::make_unique<CTreasureTable>();
        table->totalWeight = in.Int();
        table->minCount = in.Int();
        table->maxCount = in.Int();
        table->magicalPasses = in.Int();
        table->name = in.String();
        for (bool groupPresent : presence(in.Count(4))) {
            if (!groupPresent)
                continue;
            auto group = std::make_unique<CTreasureGroup>();
            group->weightMark = in.Int();
            // The count stands before the die size and the flags after it, so it is held until the
            // die size has been read.
            const int32_t entries = in.Count(4);
            group->dieSize = in.Int();
            for (bool entryPresent : presence(entries)) {
                if (!entryPresent)
                    continue;
                auto entry = std::make_unique<CTreasureEntry>();
                entry->threshold = in.Int();
                entry->minAmount = in.Int();
                entry->maxAmount = in.Int();
                // A choice takes at least a type and a flag, 8 bytes, which keeps the resize
                // within what the file can still hold.
                entry->choices.resize(size_t(in.Count(8)));
                for (TTreasureChoice& choice : entry->choices)
                    choice.objectType = in.Int();
                for (TTreasureChoice& choice : entry->choices)
                    choice.named = in.Int() != 0;
                for (TTreasureChoice& choice : entry->choices)
                    if (choice.named)
                        choice.name = in.String();
                group->entries.push_back(std::move(entry));
            }
            table->groups.push_back(std::move(group));
        }
        // After a failed check the remaining fields read as 0, and the whole load is refused at
        // the end.
        if (!in.Failed() && !WeightsAdd(*table))
            in.Fail();
        m_tables.push_back(std::move(table));
    }
    if (in.Failed()) {
        Clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- rolling

bool CTreasureManager::Roll(int32_t table, int32_t level, TTreasureRoll* result) const
{
    const CTreasureTable* found = GetTable(table);
    const CTreasureGroup* group = found ? found->PickGroup() : nullptr;
    return group && group->Roll(level, result);
}

bool CTreasureManager::RollNamed(int32_t table, int32_t level, TTreasureRoll* result) const
{
    const CTreasureTable* found = GetTable(table);
    return found && found->RollNamed(level, result);
}

int32_t CTreasureManager::NextFixed(int32_t table, int32_t group, int32_t& position, TTreasureRoll* result) const
{
    const CTreasureTable* found = GetTable(table);
    if (!found || group < 0 || group >= int32_t(found->groups.size()))
        return -1;
    return found->groups[size_t(group)]->NextFixed(position, result);
}

bool CTreasureManager::BuildItem(const TTreasureRoll& roll, int32_t level, bool magical, int32_t owner,
                                 int32_t tableIndex, bool fixed, const ItemRules& rules, TTreasureItem* item) const
{
    const CParentObject* type = TreasureType(roll.objectType);
    if (!type)
        return false;
    const TInventorySeams& seams = g_InventorySeams;
    item->objectType = roll.objectType;
    ObjectSemantics& semantics = item->semantics;
    // The defaults go in first, because the steps below test them and write over them.
    semantics = type->defaults;
    int32_t amount = roll.amount;
    // A default count of 10 and a rolled amount of 3 make 30; without this rule the amount stays
    // 3.
    if (rules.scaleByDefaultCount && HasSemantic(type->defaults, kSemCount))
        amount *= GetObjectSemantic(type->defaults, kSemCount);
    if (rules.markGenerated)
        SetObjectSemantic(semantics, kSemGenerated, 0);
    // An amount of 1 or less writes no count, so a default count of the type stays in place.
    if (amount > 1)
        SetObjectSemantic(semantics, kSemCount, amount);
    // A negative owner means none. The upper bound is tested only when the agentCount hook is set.
    if (rules.owner && owner >= 0 && (!seams.agentCount || owner < seams.agentCount()))
        SetObjectSemantic(semantics, kSemProperty, owner);
    if (HasSemantic(semantics, kSemItemClass)) {
        if (roll.name) {
            const int32_t link = g_ItemLinkManager.FindLink(roll.name);
            // An unknown name costs a warning, and the item keeps the class of its type.
            if (link >= 0)
                SetObjectSemantic(semantics, kSemItemClass, link);
            else if (fixed)
                Warning("Item overrule %s not defined in itemlink.dat", roll.name);
            else
                Warning("Item overrule %s not defined in itemlink.dat for type %d", roll.name, tableIndex);
        }
        const int32_t slot = GetObjectSemantic(semantics, kSemSlot);
        const int32_t quality = magical ? RollMagicalItemQuality(level, slot) : RollItemQuality(level, slot);
        const int32_t agent = seams.currentPartyAgent ? seams.currentPartyAgent() : -1;
        g_ItemLinkManager.CreateStatistic(semantics, level, quality, agent, roll.objectType, magical);
    }
    if (rules.functionParameter)
        SetTreasureParameter(semantics);
    return true;
}

template <typename Make>
void CTreasureManager::FixedPass(const CTreasureTable& table, bool magical, Make make)
{
    for (const auto& group : table.groups) {
        int32_t position = 0;
        TTreasureRoll roll;
        // A result of 0 is a fixed entry without choices: it is passed over and the scan goes on
        // until -1. The thresholds of the entries decide here; the group's own weight mark is not
        // asked.
        for (int32_t found; (found = group->NextFixed(position, &roll)) >= 0;)
            if (found == 1)
                make(roll, true, magical);
    }
}

template <typename Make>
void CTreasureManager::RollPasses(const CTreasureTable& table, int32_t level, bool magical, bool limited, Make make)
{
    // A range of 2 to 5 gives a span of 4 and a count of 2 to 5. A span of 0 would be a division
    // by zero, so the minimum is taken as it is.
    const int32_t span = table.maxCount - table.minCount + 1;
    int32_t count = span == 0 ? table.minCount : table.minCount + Rand() % span;
    // The cap of 3 to 5 is drawn even when the generation is not limited; skipping it there would
    // shift the later draws.
    const int32_t cap = 3 + Rand() % 3;
    int32_t passes = magical ? 0 : table.magicalPasses;
    int32_t made = 0;
    const auto plainRoll = [&](TTreasureRoll* roll) {
        const CTreasureGroup* group = table.PickGroup();
        return group && group->Roll(level, roll);
    };
    for (;;) {
        int32_t budget = kRetryBudget;
        int32_t madeInPass = 0;
        // A magical pass makes at least one attempt, even when the range gave 0.
        if (count < 1 && magical)
            count = 1;
        for (int32_t n = 0; n < count; ++n) {
            TTreasureRoll roll;
            // The first roll of a magical pass looks for a named choice; the others are plain
            // rolls that are still built as magical.
            const bool got = n == 0 && magical ? table.RollNamed(level, &roll) : plainRoll(&roll);
            if (!got)
                continue;
            make(roll, false, magical);
            ++madeInPass;
            // Counts calls of make, not items, so a roll whose item cannot be built still uses up
            // the cap.
            if (limited && ++made >= cap)
                return;
        }
        while (madeInPass == 0 && magical && budget > 0) {
            --budget;
            TTreasureRoll roll;
            if (!plainRoll(&roll))
                continue;
            make(roll, false, magical);
            ++madeInPass;
            if (limited && ++made >= cap)
                return;
        }
        // With magicalPasses at 2 an ordinary generation runs its normal pass and then two magical
        // passes of one roll each. A limited one ends after its first pass.
        if (--passes < 0 || limited)
            return;
        magical = true;
        count = 1;
    }
}

void CTreasureManager::Generate(int32_t table, int32_t level, int32_t list, int32_t index, bool magical,
                                int32_t owner, bool limited)
{
    const CTreasureTable* found = GetTable(table);
    TInventoryManager* manager = list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
    // Leaves before GetInventory(), so there is nothing to release on this way out.
    if (!found || !manager)
        return;
    TInventory* inventory = manager->GetInventory(index);
    const ItemRules rules{true, false, true, true};
    const auto make = [&](const TTreasureRoll& roll, bool fixed, bool magicalRoll) {
        TTreasureItem item;
        if (!BuildItem(roll, level, magicalRoll, owner, table, fixed, rules, &item))
            return;
        // y is drawn before x; swapping the two would change where items land for the same random
        // sequence.
        const int32_t y = Rand() % 100;
        const int32_t x = Rand() % 100;
        inventory->AddItem(x, y, item.objectType, item.semantics, -1, 0, false);
    };
    // A limited filling goes without the fixed entries.
    if (!limited)
        FixedPass(*found, magical, make);
    RollPasses(*found, level, magical, limited, make);
    ReleaseInventory(inventory, true);
}

void CTreasureManager::GenerateAt(int32_t table, int32_t x, int32_t y, int32_t list, int32_t index, bool magical,
                                  int32_t owner)
{
    if (!GetTable(table))
        return;
    const int32_t level = g_InventorySeams.threatLevel(x, y);
    Generate(table, level, list, index, magical, owner, false);
}

void CTreasureManager::GenerateForAgent(int32_t table, int32_t level, int32_t x, int32_t y, bool magical,
                                        int32_t owner)
{
    const CTreasureTable* found = GetTable(table);
    if (!found)
        return;
    const TInventorySeams& seams = g_InventorySeams;
    // Moves the centre itself; make captures x and y by reference and so works from the moved
    // point.
    if (g_CellManager)
        g_CellManager->FindFreeCell(&x, &y, kTreasureCellMask, x, y, 1);
    const ItemRules rules{false, true, true, true};
    const auto make = [&](const TTreasureRoll& roll, bool fixed, bool magicalRoll) {
        // Played for each roll before the item is built, so a roll that yields no item is heard
        // too.
        if (g_ObjectManager)
            g_ObjectManager->PlayObjectSound(roll.objectType, x, y, kTreasureDropSoundVariant, false);
        TTreasureItem item;
        if (!BuildItem(roll, level, magicalRoll, owner, table, fixed, rules, &item))
            return;
        const CParentObject* type = TreasureType(item.objectType);
        int32_t placeX = x + type->anchorX;
        int32_t placeY = y + type->anchorY;
        if (g_CellManager)
            g_CellManager->FindFreeCell(&placeX, &placeY, kTreasureCellMask, x, y, 1);
        // A type found means an object manager; no place found leaves height 0.
        int32_t height = 0;
        g_ObjectManager->FindPlaceForObject(&placeX, &placeY, &height, item.objectType);
        // The height is taken off y and also passed on: a place at y 500 with height 40 is dropped
        // at y 460 with height 40.
        seams.dropObject(placeX, placeY - height, height, item.objectType, item.semantics);
    };
    FixedPass(*found, magical, make);
    RollPasses(*found, level, magical, false, make);
}

int32_t CTreasureManager::GenerateFromList(int32_t table, int32_t level, bool magical,
                                           std::vector<TTreasureItem>& items)
{
    // Emptied before the table is looked up, so an unknown table does not leave old records
    // behind.
    items.clear();
    const CTreasureTable* found = GetTable(table);
    if (!found)
        return 0;
    const ItemRules rules{false, true, false, false};
    const auto make = [&](const TTreasureRoll& roll, bool fixed, bool magicalRoll) {
        TTreasureItem item;
        if (BuildItem(roll, level, magicalRoll, -1, table, fixed, rules, &item))
            items.push_back(item);
    };
    FixedPass(*found, magical, make);
    // One pass without the named search, the retries or the extra magical passes of RollPasses();
    // magical changes only how the items are built.
    const int32_t span = found->maxCount - found->minCount + 1;
    const int32_t count = span == 0 ? found->minCount : found->minCount + Rand() % span;
    for (int32_t n = 0; n < count; ++n) {
        TTreasureRoll roll;
        const CTreasureGroup* group = found->PickGroup();
        if (group && group->Roll(level, &roll))
            make(roll, false, magical);
    }
    return int32_t(items.size());
}
