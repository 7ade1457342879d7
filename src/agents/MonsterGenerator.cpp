/*
 * Fills map regions with monsters by placing eggs, following groups and regions described in a
 * text file or a save block. ReadFile feeds lines to ParseLine, which adds each setting to the
 * group or region opened last; Text turns the result back into lines for Write and Changed.
 * GenerateRegion spreads clusters outward from seed points, largest first, with TGroupPicker
 * choosing a group for each monster and CMonsterGroup::Generate choosing its class and adding the
 * egg. World lookups go through MonsterGenWorld, and the cell lookups among them need the region's
 * map to be the current one.
 */
#include "agents/MonsterGenerator.h"

#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/ReplacementFile.h"
#include "core/SaveStream.h"
#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"
#include "world/CellManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "graphics/FastPoly.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>


CMonsterGenerator g_MonsterGenerator;

namespace {


constexpr uint32_t kPlaceCellMask = 0x11;
constexpr uint32_t kBlockedCellMask = 0x201;
// Grid values below kUnreached are distances in cells. kOutside is the largest value, so taking a
// minimum over neighbours never picks it up as a distance.
constexpr uint16_t kOutside = 0xFFFF;
constexpr uint16_t kUnreached = 0xFFFD;
constexpr int32_t kCellSize = 32;
constexpr int32_t kEdgeLow = 1024;
constexpr int32_t kEdgeHighX = 31744;
constexpr int32_t kEdgeHighY = 64512;
// Draws of a random point before a region without an inside point gives up.
constexpr int32_t kSeedTries = 100000;
constexpr int32_t kMapsGenerated = 5;
constexpr int32_t kMaxLine = 1024;


const CRegionSet* MonsterRegions()
{
    return g_RegionSets[kRegionMonster];
}

bool RegionBox(int32_t region, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY, int32_t* map)
{
    return MonsterGenWorld::RegionBox(region, minX, minY, maxX, maxY, map);
}

bool InRegion(int32_t region, int32_t x, int32_t y, int32_t map)
{
    return MonsterGenWorld::InRegion(region, x, y, map);
}

bool CellHasFlags(int32_t x, int32_t y, uint32_t mask)
{
    return MonsterGenWorld::CellHasFlags(x, y, mask);
}

bool FindFreeCell(int32_t* x, int32_t* y, uint32_t mask)
{
    return MonsterGenWorld::FindFreeCell(x, y, mask);
}

std::vector<int32_t> Locations()
{
    return MonsterGenWorld::Locations();
}

int32_t FindRegion(const char* name)
{
    return MonsterGenWorld::FindRegion(name);
}

int32_t FindClass(const char* name)
{
    return MonsterGenWorld::FindClass(name);
}

// Picks by running probability sums against a draw; -1 when none reaches it.
int32_t Pick(const std::vector<TMonsterChoice>& choices, int32_t draw)
{
    float sum = 0;
    for (const TMonsterChoice& choice : choices) {
        sum += choice.probability;
        if (sum >= float(draw % 100))
            return choice.id;
    }
    return -1;
}

// The region's groups shared out over the monsters by their weights.
class TGroupPicker {
public:
    // Turns percentages into monster counts and then into shares relative to the smallest group.
    // For 20 monsters and weights 50, 30 and 20 the counts are 10, 6 and 4, and the shares 2.5,
    // 1.5 and 1.
    TGroupPicker(const std::vector<CMonsterGroup>& groups, int32_t amount)
    {
        for (size_t g = 0; g < groups.size(); ++g) {
            const float product = float(amount) * groups[g].weight * 0.01f;
            // At least 1 even for a tiny weight, which also keeps the division by the last weight
            // below from being a division by zero.
            m_order.push_back({int32_t(g), std::max(1, int32_t(product))});
        }
        // Largest first, with equal weights kept in file order. Next relies on the last entry
        // being the smallest.
        std::stable_sort(m_order.begin(), m_order.end(),
                         [](const Entry& a, const Entry& b) { return a.weight > b.weight; });
        for (size_t i = 0; i < m_order.size(); ++i) {
            Entry& e = m_order[i];
            e.share = i + 1 == m_order.size() ? 1.0 : double(e.weight) / double(m_order.back().weight);
            e.left = e.share;
        }
    }

    // The group of the next monster, -1 when placing ends.
    int32_t Next()
    {
        // Within a round the entry with the least left above zero goes first. Shares of 2.5, 1.5
        // and 1 give one monster of the smallest group, then two of the middle one, then three of
        // the largest.
        Entry* best = nullptr;
        for (Entry& e : m_order)
            if (e.left > 0 && (!best || e.left < best->left))
                best = &e;
        // The round is used up: entries that still have weight get their share back, and the
        // smallest group with a positive weight opens the next round. When none has a positive
        // weight, placing ends.
        if (!best) {
            bool any = false;
            for (Entry& e : m_order)
                if (e.weight != 0) {
                    e.left = e.share;
                    any = true;
                }
            if (!any)
                return -1;
            for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
                if (it->weight > 0) {
                    best = &*it;
                    break;
                }
            if (!best)
                return -1;
        }
        best->weight -= 1;
        best->left -= 1;
        return best->group;
    }

private:
    struct Entry {
        int32_t group;
        int32_t weight;
        double share = 0;
        double left = 0;
    };
    std::vector<Entry> m_order;
};

// A position or size that can't be read gives 0, which makes ReadCount refuse any count above
// zero.
int64_t RemainingBytes(FILE* file)
{
    struct stat info {};
    const long at = std::ftell(file);
    if (!file || at < 0 || fstat(fileno(file), &info) != 0)
        return 0;
    return int64_t(info.st_size) - at;
}

void WriteInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// A short read is fatal, so callers can use the value without checking for the end of the file.
int32_t ReadInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: the monster generator cut short");
    return GetLE32(bytes);
}

// A count of entries of at least `minimum` bytes each that the rest of the
// file can hold.
int32_t ReadCount(TSaveStream& stream, int32_t minimum, const char* what)
{
    const int32_t count = ReadInt(stream);
    // Checked before anything is allocated for the entries. The product is taken in 64 bits:
    // 536870912 entries of 8 bytes would wrap to 0 in 32 bits and pass.
    if (count < 0 || int64_t(count) * minimum > RemainingBytes(stream.GetFile()))
        FatalError("Damaged save file: %d %s in the monster generator", count, what);
    return count;
}

// ReadString hands over an allocated block, which is copied and freed here; a null result becomes
// an empty name.
std::string ReadName(TSaveStream& stream)
{
    char* text = nullptr;
    stream.ReadString(&text);
    std::string name = text ? text : "";
    if (text)
        MemFree(text);
    return name;
}

// Each choice takes 8 bytes, the id and then the bit pattern of the probability, so the float
// comes back exactly.
void WriteChoices(TSaveStream& stream, const std::vector<TMonsterChoice>& choices)
{
    std::vector<uint8_t> bytes(choices.size() * 8);
    for (size_t i = 0; i < choices.size(); ++i) {
        PutLE32(&bytes[8 * i], choices[i].id);
        PutLE32(&bytes[8 * i + 4], int32_t(std::bit_cast<uint32_t>(choices[i].probability)));
    }
    stream.WriteArray(bytes.data(), int32_t(choices.size()), 8);
}

std::vector<TMonsterChoice> ReadChoices(TSaveStream& stream, int32_t count)
{
    void* block = nullptr;
    // The count comes from the caller because both counts of a group are stored ahead of its two
    // arrays.
    const size_t got = stream.ReadArray(&block, count, 8);
    if (count && got != size_t(count)) {
        MemFree(block);
        FatalError("Damaged save file: the monster generator cut short");
    }
    std::vector<TMonsterChoice> choices(static_cast<size_t>(count));
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int32_t i = 0; i < count; ++i) {
        choices[size_t(i)].id = GetLE32(bytes + 8 * i);
        choices[size_t(i)].probability = std::bit_cast<float>(uint32_t(GetLE32(bytes + 8 * i + 4)));
    }
    if (block)
        MemFree(block);
    return choices;
}

// The order here is the format, and LoadGroup must read it the same way: weight, name, both
// counts, then both arrays.
void SaveGroup(TSaveStream& stream, const CMonsterGroup& group)
{
    WriteInt(stream, int32_t(std::bit_cast<uint32_t>(group.weight)));
    stream.WriteString(group.name.c_str());
    WriteInt(stream, int32_t(group.classes.size()));
    WriteInt(stream, int32_t(group.behaviours.size()));
    WriteChoices(stream, group.classes);
    WriteChoices(stream, group.behaviours);
}

CMonsterGroup LoadGroup(TSaveStream& stream)
{
    CMonsterGroup group;
    group.weight = std::bit_cast<float>(uint32_t(ReadInt(stream)));
    group.name = ReadName(stream);
    const int32_t classes = ReadCount(stream, 8, "classes");
    const int32_t behaviours = ReadCount(stream, 8, "behaviours");
    group.classes = ReadChoices(stream, classes);
    group.behaviours = ReadChoices(stream, behaviours);
    return group;
}

} // namespace

// The outputs are written only on success, so a caller that goes on after false must have set them
// itself.
bool MonsterGenWorld::RegionBox(int32_t region, int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY, int32_t* map)
{
    const CRegionSet* set = MonsterRegions();
    const CFastPoly* poly = set ? set->GetRegion(region) : nullptr;
    if (!poly)
        return false;
    *minX = poly->MinX();
    *minY = poly->MinY();
    *maxX = poly->MaxX();
    *maxY = poly->MaxY();
    *map = set->At(region).map;
    return true;
}

bool MonsterGenWorld::InRegion(int32_t region, int32_t x, int32_t y, int32_t map)
{
    const CRegionSet* set = MonsterRegions();
    return set && set->Contains(region, x, y, map) != 0;
}

// Works out the answer from a search of radius 1: the cell counts as flagged when nothing free is
// found or the search had to move the point. Without a cell manager no cell is flagged.
bool MonsterGenWorld::CellHasFlags(int32_t x, int32_t y, uint32_t mask)
{
    if (!g_CellManager)
        return false;
    int32_t fx = x;
    int32_t fy = y;
    // A point whose own cell is free stays where it is.
    return g_CellManager->FindFreeCellWithin(&fx, &fy, mask, x, y, 1) == 0 || fx != x || fy != y;
}

// Moves the point to a free cell near it. Without a cell manager the point is kept and counts as
// free.
bool MonsterGenWorld::FindFreeCell(int32_t* x, int32_t* y, uint32_t mask)
{
    if (!g_CellManager)
        return true;
    return g_CellManager->FindFreeCell(x, y, mask, *x, *y, 1) != 0;
}

// Returns a flat list of x, y, map triples, which GenerateRegion walks in steps of three.
std::vector<int32_t> MonsterGenWorld::Locations()
{
    std::vector<int32_t> points;
    // The generation locations are the third list.
    const CLocationList* list = g_LocationLists[2];
    for (int32_t n = 0; list && n < list->Count(); ++n) {
        const TLocation& at = list->At(n);
        points.insert(points.end(), {at.x, at.y, at.map});
    }
    return points;
}

int32_t MonsterGenWorld::FindRegion(const char* name)
{
    const CRegionSet* set = MonsterRegions();
    return set ? set->FindByName(name) : -1;
}

int32_t MonsterGenWorld::FindClass(const char* name)
{
    return g_AgentManager ? g_AgentManager->FindClass(name) : -1;
}

void MonsterGenWorld::SwitchMap(int32_t map)
{
    if (g_MapManager.IsMultiMap() && map != g_MapManager.GetCurrentMap())
        g_MapManager.SwitchMap(map);
}


// Returns the index into kGroupKindNames, ignoring case; a null name gives -1 because the loop
// never starts.
int32_t FindGroupBehaviour(const char* name)
{
    for (int32_t i = 0; name && i < kNamedGroupKinds; ++i)
        if (strcasecmp(name, kGroupKindNames[i]) == 0)
            return i;
    return -1;
}

// ---- groups

int32_t CMonsterGroup::Generate(CEggManager& eggs, TGeneratorRandom& random, int32_t x, int32_t y, int32_t n) const
{
    // Drawn even when no behaviour is chosen, so the number of draws per call, and with it the
    // later random sequence, doesn't depend on n.
    const int32_t draw = random.Next();
    int32_t behaviour = -1;
    // Behaviours need at least three monsters. GenerateRegion asks for one at a time, so its eggs
    // get neither a behaviour nor a group number.
    if (n >= 3 && !behaviours.empty())
        behaviour = Pick(behaviours, draw);
    const int32_t group = behaviour != -1 ? eggs.GetHighestEggId() + 1 : -1;
    int32_t placed = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t classIndex = Pick(classes, random.Next());
        if (classIndex < 0) {
            Warning("Incorrect distribution in group %s", name.c_str());
            break;
        }
        // x and y carry over between turns, so each search starts where the last monster was put.
        FindFreeCell(&x, &y, kPlaceCellMask);
        eggs.AddEgg(x, y, classIndex, group, behaviour, -1, -1, true);
        ++placed;
    }
    return placed;
}

// ---- the file

void CMonsterGenerator::ParseLine(const char* line)
{
    const auto s = std::make_unique<TParseSentence>(line, nullptr, false);
    // These point into vectors that the new group and new region branches may reallocate, so they
    // must not be used after emplace_back.
    CMonsterGroup* group = m_currentGroup >= 0 ? &groups[size_t(m_currentGroup)] : nullptr;
    CMonsterRegion* region = m_currentRegion >= 0 ? &regions[size_t(m_currentRegion)] : nullptr;
    if (s->Match("new group $")) {
        groups.emplace_back();
        groups.back().name = s->tokens[2];
        m_currentGroup = int32_t(groups.size()) - 1;
    } else if (s->Match("add class $ probability #")) {
        const int32_t classIndex = FindClass(s->tokens[2]);
        if (classIndex < 0)
            Warning("Unknown class %s in monster generator", s->tokens[2]);
        else if (group)
            group->classes.push_back({classIndex, float(std::atof(s->tokens[4]))});
    } else if (s->Match("add behavior $ probability #")) {
        const int32_t behaviour = FindGroupBehaviour(s->tokens[2]);
        if (behaviour < 0)
            Warning("Unknown group behavior %s in monster generator", s->tokens[2]);
        else if (group)
            group->behaviours.push_back({behaviour, float(std::atof(s->tokens[4]))});
    } else if (s->Match("new region $")) {
        const int32_t index = FindRegion(s->tokens[2]);
        if (index < 0) {
            Warning("Unknown region %s in monster generator", s->tokens[2]);
            return;
        }
        regions.emplace_back();
        regions.back().region = index;
        regions.back().name = s->tokens[2];
        m_currentRegion = int32_t(regions.size()) - 1;
    } else if (s->Match("add group $ probability #")) {
        const int32_t found = FindGroup(s->tokens[2]);
        if (found < 0) {
            Warning("Group %s not defined for region %s", s->tokens[2], region ? region->name.c_str() : "");
        } else if (region) {
            // The region gets its own copy with its own weight. Classes or behaviours added to the
            // group after this line don't reach the region.
            CMonsterGroup copy = groups[size_t(found)];
            copy.weight = float(std::atof(s->tokens[4]));
            region->groups.push_back(std::move(copy));
        }
    } else if (region && s->Match("set cluster factor #")) {
        // GenerateRegion skips a factor below 2, so the lowest value kept here, 1, switches the
        // region off.
        region->clusterFactor = std::max(1, std::atoi(s->tokens[3]));
    } else if (region && s->Match("set monster amount #")) {
        region->monsterAmount = std::atoi(s->tokens[3]);
    } else if (region && s->Match("set min distance #")) {
        region->minDistance = std::atoi(s->tokens[3]);
    } else if (region && s->count >= 4 && s->Match(s->count == 4 ? "set power base $" : "set power base $ $")) {
        // The words split at commas: the value is the rest of the line, with
        // a decimal comma read as a point.
        const char* at = strcasestr(line, "base");
        // Read from the raw line because the tokens have lost the comma. For set power base "1,5"
        // the text after base loses its quotes, the comma becomes a point, and strtod reads 1.5.
        std::string value = at ? at + 4 : "";
        std::erase(value, '"');
        std::replace(value.begin(), value.end(), ',', '.');
        region->powerBase = std::strtod(value.c_str(), nullptr);
    }
}

// Adds to what is already held; a file that can't be opened changes nothing.
void CMonsterGenerator::ReadFile(const char* fileName)
{
    FILE* file = GameFopen(fileName, "rb");  // binary: the line ends are seen as written
    if (!file)
        return;
    char line[kMaxLine + 2];
    bool first = true;
    while (std::fgets(line, sizeof line, file)) {
        // Finds the first CR or LF, or the end of a last line that has neither. The first line
        // alone decides which line ending Text uses.
        const size_t end = std::strcspn(line, "\r\n");
        if (first)
            m_crlf = line[end] == '\r';
        first = false;
        line[end] = 0;
        if (strcasestr(line, "power base") && std::strchr(line, ','))
            m_decimalComma = true;
        ParseLine(line);
    }
    std::fclose(file);
    // The baseline is the text as this class would write it, not the bytes of the file, so spacing
    // or comments in the file don't count as a change.
    m_readText = Text();
}

// Writes the groups before the regions, because add group finds only groups defined earlier.
// Probabilities are cut to whole numbers, so 12.5 is written as 12.
std::string CMonsterGenerator::Text() const
{
    const char* newline = m_crlf ? "\r\n" : "\n";
    std::string text;
    char buffer[kMaxLine + 64];
    auto add = [&](const char* format, auto... values) {
        std::snprintf(buffer, sizeof buffer, format, values...);
        text += buffer;
        text += newline;
    };
    const auto className = [](int32_t id) {
        const CAgentClass* c = g_AgentManager ? g_AgentManager->GetClass(id) : nullptr;
        // The pointer belongs to the class entry and is used at once by the caller; an unknown id
        // gives an empty name.
        return c ? c->name.c_str() : "";
    };
    for (const CMonsterGroup& group : groups) {
        add("new group \"%s\"", group.name.c_str());
        for (const TMonsterChoice& c : group.classes)
            add("add class \"%s\" probability %d", className(c.id), int(c.probability));
        for (const TMonsterChoice& b : group.behaviours)
            add("add behavior \"%s\" probability %d",
                b.id >= 0 && b.id < kNamedGroupKinds ? kGroupKindNames[b.id] : "", int(b.probability));
        text += newline;
    }
    for (const CMonsterRegion& region : regions) {
        add("new region \"%s\"", region.name.c_str());
        for (const CMonsterGroup& group : region.groups)
            add("add group \"%s\" probability %d", group.name.c_str(), int(group.weight));
        add("set cluster factor %d", region.clusterFactor);
        add("set monster amount %d", region.monsterAmount);
        add("set min distance %d", region.minDistance);
        char base[64];
        // A base of 1.5 becomes 1.5000, or 1,5000 when the file was read with decimal commas.
        std::snprintf(base, sizeof base, "%6.4f", region.powerBase);
        if (m_decimalComma)
            std::replace(base, base + std::strlen(base), '.', ',');
        add("set power base \"%s\"", base);
        text += newline;
    }
    return text;
}

bool CMonsterGenerator::Changed() const
{
    return Text() != m_readText;
}

bool CMonsterGenerator::Write(const char* fileName)
{
    // Through a temporary file: a file that cannot be written stays whole.
    const std::string text = Text();
    TReplacementFile file;
    if (!file.Open(fileName) || std::fwrite(text.data(), 1, text.size(), file.File()) != text.size() ||
        !file.Commit()) {
        Warning("Couldn't write to %s", fileName);
        return false;
    }
    // Set only after the commit succeeds, so Changed keeps reporting true after a failed write.
    m_readText = text;
    return true;
}

void CMonsterGenerator::Clear()
{
    groups.clear();
    regions.clear();
    m_readText.clear();
    m_crlf = false;
    m_decimalComma = false;
    m_currentGroup = m_currentRegion = -1;
}

// Ignores case, and of two groups with the same name the earlier one is found.
int32_t CMonsterGenerator::FindGroup(const char* name) const
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (strcasecmp(groups[i].name.c_str(), name) == 0)
            return int32_t(i);
    return -1;
}

// ---- generation

void CMonsterGenerator::GenerateAll(CEggManager& eggs)
{
    if (g_AgentManager)
        g_AgentManager->RemoveGeneratedAgents();
    eggs.DeleteGeneratedEggs();
    const int32_t current = g_MapManager.GetCurrentMap();
    const auto switchMap = MonsterGenWorld::SwitchMap;
    for (int32_t map = 0; map < kMapsGenerated; ++map) {
        // The cell lookups take x and y but no map, so the map has to be switched before its
        // regions are generated.
        switchMap(map);
        for (CMonsterRegion& region : regions) {
            int32_t minX, minY, maxX, maxY, regionMap = -1;
            // A region without a map, -1, is handled with map 0. The box itself isn't used here;
            // the call only finds the map and skips regions that don't exist.
            if (!RegionBox(region.region, &minX, &minY, &maxX, &maxY, &regionMap) || std::max(regionMap, 0) != map)
                continue;
            region.generated = 0;
            DebugPrint("Generating region %d on map %d", region.region, map);
            GenerateRegion(eggs, region);
        }
    }
    if (current >= 0)
        switchMap(current);
}

// Generates the first entry for this region unless that was done before; force clears the mark
// first. Maps are not switched here.
void CMonsterGenerator::GenerateForRegion(CEggManager& eggs, int32_t monsterRegion, bool force)
{
    for (CMonsterRegion& region : regions) {
        if (region.region != monsterRegion)
            continue;
        if (force)
            region.generated = 0;
        if (!region.generated)
            GenerateRegion(eggs, region);
        return;
    }
}

bool CMonsterGenerator::GenerateRegion(CEggManager& eggs, CMonsterRegion& region)
{
    // The factor must be at least 2: a factor of 1 would make k zero, and the size formula below
    // divides by k.
    if (region.monsterAmount < 1 || region.clusterFactor < 2)
        return false;
    // The same seed every time, so a region comes out the same as long as its settings and the
    // world are the same.
    m_random.Seed(1);
    eggs.DeleteGeneratedEggsInRegion(region.region);
    // Marked before the early exits below, so a region without a box or a seed is not tried again
    // by GenerateForRegion until the mark is cleared.
    region.generated = 1;

    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0, map = -1;
    if (!RegionBox(region.region, &minX, &minY, &maxX, &maxY, &map))
        return true;
    const int32_t width = maxX - minX;
    const int32_t height = maxY - minY;
    if (width < 0 || height < 0)
        return true;
    // Two extra columns and rows form a ring around the inner cells, so the distance passes can
    // read all four neighbours without bounds checks. A width of 320 gives 12 columns, of which 1
    // to 10 are inner ones starting at minX.
    const int32_t columns = width / kCellSize + 2;
    const int32_t rows = height / kCellSize + 2;
    std::vector<uint16_t> grid(size_t(columns) * size_t(rows), kOutside);
    const auto at = [&](int32_t c, int32_t r) -> uint16_t& { return grid[size_t(r) * size_t(columns) + size_t(c)]; };
    const auto pointX = [&](int32_t c) { return minX + kCellSize * (c - 1); };
    const auto pointY = [&](int32_t r) { return minY + kCellSize * (r - 1); };
    const auto inEdges = [](int32_t x, int32_t y) {
        return x >= kEdgeLow && x <= kEdgeHighX && y >= kEdgeLow && y <= kEdgeHighY;
    };

    // Seeds.
    int32_t seeds = 0;
    const std::vector<int32_t> locations = Locations();
    for (size_t i = 0; i + 2 < locations.size(); i += 3) {
        const int32_t x = locations[i], y = locations[i + 1];
        // Each location is tested with its own map number, so points of other maps at the same
        // coordinates don't become seeds.
        if (!inEdges(x, y) || !InRegion(region.region, x, y, locations[i + 2]))
            continue;
        const int32_t c = (x - minX) / kCellSize + 1;
        const int32_t r = (y - minY) / kCellSize + 1;
        if (c > 0 && c < columns - 1 && r > 0 && r < rows - 1) {
            at(c, r) = 0;
            ++seeds;
        }
    }
    // With no location in the region, random points are drawn until one lies inside, and it
    // becomes the only seed. The size checks also keep the remainders below from dividing by zero.
    if (seeds == 0 && width > 0 && height > 0) {
        for (int32_t tries = 0; tries < kSeedTries; ++tries) {
            const int32_t x = minX + m_random.Next() % width;
            const int32_t y = minY + m_random.Next() % height;
            if (InRegion(region.region, x, y, map)) {
                at((x - minX) / kCellSize + 1, (y - minY) / kCellSize + 1) = 0;
                seeds = 1;
                break;
            }
        }
    }
    if (seeds == 0)
        return true;

    // Free cells, then distances from the seeds.
    for (int32_t r = 1; r < rows - 1; ++r)
        for (int32_t c = 1; c < columns - 1; ++c) {
            const int32_t x = pointX(c), y = pointY(r);
            // Seeds already hold 0 and are left alone by the first test. A cell is judged by its
            // corner point, not by its whole area.
            if (at(c, r) == kOutside && inEdges(x, y) && InRegion(region.region, x, y, map) &&
                !CellHasFlags(x, y, kBlockedCellMask))
                at(c, r) = kUnreached;
        }
    int32_t maxDistance = 0;
    // Repeats until nothing changes, which gives every reachable cell its number of steps to the
    // nearest seed without crossing blocked cells. The limit on passes guards against an endless
    // loop.
    for (int32_t pass = 0, changed = 1; changed && pass <= columns * rows; ++pass) {
        changed = 0;
        for (int32_t r = 1; r < rows - 1; ++r)
            for (int32_t c = 1; c < columns - 1; ++c) {
                const uint16_t value = at(c, r);
                // Seeds are skipped because 0 - 1 would wrap to 65535 and the cell could then be
                // raised above 0.
                if (value == kOutside || value == 0)
                    continue;
                // Starting from value - 1 means a cell can only go down: an unreached cell beside
                // a seed gets min(65532, 0) + 1 = 1, while one with no reached neighbour stays at
                // 65533.
                uint16_t m = uint16_t(value - 1);
                m = std::min({m, at(c - 1, r), at(c + 1, r), at(c, r - 1), at(c, r + 1)});
                const uint16_t next = uint16_t(m + 1);
                if (next != value) {
                    at(c, r) = next;
                    changed = 1;
                }
            }
    }
    std::vector<int32_t> histogram;
    for (int32_t r = 1; r < rows - 1; ++r)
        for (int32_t c = 1; c < columns - 1; ++c)
            if (at(c, r) < kUnreached)
                maxDistance = std::max(maxDistance, int32_t(at(c, r)));
    // histogram[d] is the number of inner cells at distance d. The placing loop lowers it whenever
    // it removes a cell from the grid.
    histogram.assign(size_t(maxDistance) + 1, 0);
    for (int32_t r = 1; r < rows - 1; ++r)
        for (int32_t c = 1; c < columns - 1; ++c)
            if (at(c, r) < kUnreached)
                ++histogram[at(c, r)];

    // Cluster sizes and their counts: the largest nearest the seeds.
    const int32_t factor = region.clusterFactor;
    // There are k + 1 sizes from 1 up to the factor. A factor of 8 gives k = 3 and, with whole
    // divisions, the sizes 1, 3, 5 and 8.
    const int32_t k = int32_t(std::floor(std::log2(double(factor))));
    std::vector<int32_t> sizes(size_t(k) + 1);
    std::vector<int32_t> counts(size_t(k) + 1);
    const double p = region.powerBase;
    // Each seed is given one cluster of full size, and the smaller sizes share the monsters that
    // remain.
    const double amount = double(region.monsterAmount - seeds * factor);
    const double pk = std::pow(p, k);
    for (int32_t j = 0; j <= k; ++j) {
        sizes[size_t(j)] = j * (factor - 1) / k + 1;
        if (j == k)
            break;
        // A base of 1 spreads evenly: the limit of the geometric share.
        const double share = std::fabs(1.0 - pk) < 1e-12 ? 1.0 / k : (1.0 - p) * std::pow(p, k - j - 1) / (1.0 - pk);
        // With 100 monsters, 2 seeds, factor 8 and base 2, 84 remain and the shares are 4/7, 2/7
        // and 1/7. That makes 48 clusters of 1, 8 of 3 and 2 of 5; fractions are dropped, so the
        // total can fall short of the amount.
        counts[size_t(j)] = int32_t(amount * share / sizes[size_t(j)]);
    }
    counts[size_t(k)] = seeds;
    int32_t level = k;
    while (level >= 0 && counts[size_t(level)] <= 0)
        --level;

    TGroupPicker picker(region.groups, region.monsterAmount);
    const int32_t cells = columns * rows;
    int32_t distance = 0;
    // Every turn removes at least the chosen cell from the histogram.
    for (int32_t budget = cells + 1; level >= 0 && distance < maxDistance && budget > 0; --budget) {
        // No cells left at this distance, so move outward. Raising the budget cancels the loop's
        // own decrement, since no cell was used up.
        if (histogram[size_t(distance)] <= 0) {
            ++distance;
            ++budget;
            continue;
        }
        // Scans from a random cell and wraps round the grid, which picks a cell at this distance
        // without keeping a list of them.
        const int32_t start = m_random.Next() % cells;
        int32_t chosen = -1;
        for (int32_t step = 1; step < cells; ++step) {
            const int32_t i = (start + step) % cells;
            if (grid[size_t(i)] == distance) {
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            Warning("Frequency list mistmatch in monster generator");
            break;
        }
        const int32_t size = sizes[size_t(level)];
        const int32_t cc = chosen % columns;
        const int32_t cr = chosen / columns;
        // Clears a square around the chosen cell so that later clusters keep their distance. Size
        // 3 with a minimum distance of 2 reaches 5 cells each way, a block of 11 by 11 before
        // clipping to the inner cells.
        const int32_t reach = size + region.minDistance;
        for (int32_t r = std::max(1, cr - reach); r <= std::min(rows - 2, cr + reach); ++r)
            for (int32_t c = std::max(1, cc - reach); c <= std::min(columns - 2, cc + reach); ++c)
                if (at(c, r) < kUnreached) {
                    // Grid and histogram must change together, or the scan above would look for
                    // cells that are gone.
                    --histogram[at(c, r)];
                    at(c, r) = kOutside;
                }
        int32_t x = pointX(cc);
        int32_t y = pointY(cr);
        // The free cell may lie outside the region. The spot is then given up, already cleared
        // from the grid, and the cluster is still owed at the same level.
        if (!FindFreeCell(&x, &y, kPlaceCellMask) || !InRegion(region.region, x, y, map))
            continue;
        int32_t placed = 0;
        bool ended = false;
        for (int32_t m = 0; m < size; ++m) {
            const int32_t g = picker.Next();
            if (g < 0) {
                ended = true;
                break;
            }
            // Each monster draws its own group, so one cluster can mix groups. x and y are passed
            // by value, so every search starts again from the cluster's point.
            placed += region.groups[size_t(g)].Generate(eggs, m_random, x, y, 1);
        }
        // Only a cluster that placed something counts. When a size is used up the next smaller one
        // follows, and since distance never goes back, smaller clusters lie no nearer to the
        // seeds.
        if (placed > 0 && --counts[size_t(level)] <= 0)
            --level;
        if (ended)
            break;
    }
    return true;
}

// ---- the save block

void CMonsterGenerator::Save(TSaveStream& stream) const
{
    WriteInt(stream, int32_t(regions.size()));
    WriteInt(stream, int32_t(groups.size()));
    for (const CMonsterGroup& group : groups)
        SaveGroup(stream, group);
    for (const CMonsterRegion& region : regions) {
        stream.WriteString(region.name.c_str());
        const int32_t words[] = {region.region,           region.clusterFactor, region.monsterAmount,
                                 int32_t(region.groups.size()), region.generated, region.minDistance};
        for (int32_t word : words)
            WriteInt(stream, word);
        uint8_t base[8];
        // The double is stored as its bits in two little-endian words, low half first, so it is
        // restored exactly.
        const uint64_t bits = std::bit_cast<uint64_t>(region.powerBase);
        PutLE32(base, int32_t(uint32_t(bits)));
        PutLE32(base + 4, int32_t(uint32_t(bits >> 32)));
        stream.Write(base, sizeof base);
        for (const CMonsterGroup& group : region.groups)
            SaveGroup(stream, group);
    }
}

void CMonsterGenerator::Load(TSaveStream& stream)
{
    // A group takes at least 16 bytes, a region 36.
    const int32_t regionCount = ReadCount(stream, 36, "regions");
    const int32_t groupCount = ReadCount(stream, 16, "groups");
    // Everything is read into local lists first, and the current groups and regions are replaced
    // only when the whole block has been read.
    std::vector<CMonsterGroup> newGroups;
    for (int32_t i = 0; i < groupCount; ++i)
        newGroups.push_back(LoadGroup(stream));
    std::vector<CMonsterRegion> newRegions;
    for (int32_t i = 0; i < regionCount; ++i) {
        CMonsterRegion region;
        region.name = ReadName(stream);
        region.region = ReadInt(stream);
        region.clusterFactor = ReadInt(stream);
        region.monsterAmount = ReadInt(stream);
        // This word sits in the middle of the fixed fields, so its check waits until they are read
        // and only the region's groups lie ahead.
        const int32_t copies = ReadInt(stream);
        region.generated = ReadInt(stream);
        region.minDistance = ReadInt(stream);
        uint8_t base[8];
        if (stream.Read(base, sizeof base) != 1)
            FatalError("Damaged save file: the monster generator cut short");
        region.powerBase = std::bit_cast<double>(uint64_t(uint32_t(GetLE32(base))) |
                                                 uint64_t(uint32_t(GetLE32(base + 4))) << 32);
        if (copies < 0 || int64_t(copies) * 16 > RemainingBytes(stream.GetFile()))
            FatalError("Damaged save file: %d groups in monster region %s", copies, region.name.c_str());
        for (int32_t g = 0; g < copies; ++g)
            region.groups.push_back(LoadGroup(stream));
        newRegions.push_back(std::move(region));
    }
    // Must come before the moves, as it empties both lists. It also forgets the text read from a
    // file and closes the open group and region, so Changed reports true once anything was loaded.
    Clear();
    groups = std::move(newGroups);
    regions = std::move(newRegions);
}
