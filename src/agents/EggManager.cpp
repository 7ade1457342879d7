/*
 * Keeps a list of eggs that can turn into agents, and a grid of buckets with the list positions of
 * the active ones. The position identifies an egg: the buckets, its own field and the agent's
 * SourceEgg hold it, so code that shifts the list must renumber it and rebuild the index. BuryEggs
 * looks near a point through the grid, while the group and region spawns walk the whole list; all
 * of them end in Hatch, which unindexes the egg and clears its active flag. ReArmEgg makes it
 * active again.
 */
#include "agents/EggManager.h"

#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ReplacementFile.h"
#include "core/SaveStream.h"
#include "platform/win32/GamePath.h"
#include "rules/Statistics.h"
#include "world/CellManager.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

CEggManager* g_EggManager = nullptr;

namespace {


// Cells an egg's agent may not stand on, and the appear animation's flag
// that lets it appear anywhere.
constexpr uint32_t kHatchCellMask = 0x13;
constexpr uint32_t kAppearAnywhere = 0x40;

// Moves the point to the nearest cell without the flags (rings 1 to 4);
// false when there is none.
bool FindFreeCell(int32_t* x, int32_t* y, uint32_t mask)
{
    // Without a cell manager the point counts as free and stays where it is.
    if (!g_CellManager)
        return true;
    return g_CellManager->FindFreeCell(x, y, mask, *x, *y, 1) != 0;
}

bool InRegion(int32_t type, int32_t n, int32_t x, int32_t y, int32_t map)
{
    // An unknown region type or a set that is not loaded contains nothing, so region calls then
    // leave the eggs alone.
    const CRegionSet* set = type >= 0 && type < kRegionTypeCount ? g_RegionSets[type] : nullptr;
    return set && set->Contains(n, x, y, map) != 0;
}

int32_t CurrentMapOfEggs()
{
    return g_MapManager.GetCurrentMap();
}

// The "set monster generation #" setting.
int32_t MonsterGeneration()
{
    // Without a configuration the level is 1, which AdmittedBySetting lets every egg through.
    return g_Config ? g_Config->monsterGenerationLevel : 1;
}

// Makes the agent of a hatching egg; its index, -1 when none was made. The
// egg's group number and group behaviour: the agent joins its group.
int32_t SpawnAgent(const TEgg& egg, int32_t x, int32_t y)
{
    if (!g_AgentManager || !g_AgentManager->GetClass(egg.classIndex))
        return -1;
    const int32_t index = g_AgentManager->AddAgent(nullptr, egg.classIndex, nullptr, egg.group, egg.behaviour);
    CAgent* agent = g_AgentManager->GetAgent(index);
    agent->X = x;
    agent->Y = y;
    agent->Group = egg.group;
    agent->BehaviorId = egg.behaviour;
    agent->BehaviorParam = egg.behaviourParam;
    agent->BehaviorAlt = egg.behaviourAlt;
    return index;
}

// Sight range in pixels of a class with an appear animation, -1 for a class
// that hatches anywhere within the radius.
int32_t AppearRange(int32_t classIndex)
{
    const CAgentClass* agentClass = g_AgentManager ? g_AgentManager->GetClass(classIndex) : nullptr;
    if (!agentClass || !agentClass->HasAction(kActionAppear) ||
        (agentClass->actions[kActionAppear].actionParameter & kAppearAnywhere))
        return -1;
    // A class without statistics gets range 0. BuryEggs skips eggs at or beyond the range, so such
    // an egg hatches only through its group or a region spawn.
    return agentClass->statistics ? agentClass->statistics->Sight * 32 : 0;
}

// Gives 0 when the size or place in the file cannot be told, which makes Read refuse any count
// above zero.
int64_t RemainingBytes(FILE* file)
{
    struct stat info {};
    const long at = std::ftell(file);
    if (at < 0 || fstat(fileno(file), &info) != 0)
        return 0;
    return int64_t(info.st_size) - at;
}

// No group (-1) or a group number the group table can hold.
bool HasGroupNumber(const TEgg& egg)
{
    return egg.group >= -1 && egg.group <= kMaxAgentGroup;
}

} // namespace

// Ten little-endian words fill bytes 0 to 39 and the reserved bytes follow unchanged. The order of
// the words must match ReadEggRecord, since the eggs file and the save block share this layout.
void WriteEggRecord(uint8_t* out, const TEgg& egg)
{
    const int32_t words[10] = {egg.x,         egg.y,         egg.classIndex,     int32_t(egg.flags), egg.group,
                               egg.behaviour, egg.behaviourParam, egg.behaviourAlt, egg.position,     egg.map};
    for (int i = 0; i < 10; ++i)
        PutLE32(out + 4 * i, words[i]);
    std::memcpy(out + 40, egg.reserved, sizeof egg.reserved);
}

void ReadEggRecord(const uint8_t* in, TEgg& egg)
{
    int32_t* words[10] = {&egg.x,         &egg.y,         &egg.classIndex,     reinterpret_cast<int32_t*>(&egg.flags),
                          &egg.group,     &egg.behaviour, &egg.behaviourParam, &egg.behaviourAlt,
                          &egg.position,  &egg.map};
    for (int i = 0; i < 10; ++i)
        *words[i] = GetLE32(in + 4 * i);
    std::memcpy(egg.reserved, in + 40, sizeof egg.reserved);
}


CEggManager::CEggManager(int32_t bucketWidth, int32_t bucketHeight, int32_t mapCount)
    : m_bucketWidth(std::max(bucketWidth, 1)), m_bucketHeight(std::max(bucketHeight, 1)),
      m_mapCount(std::max(mapCount, 1))
{
    // Rounded up so that a partly filled last column still gets a bucket: a world 1000 wide with
    // buckets of 640 gives (1000 + 639) / 640 = 2 columns.
    m_columns = (kEggWorldWidth + m_bucketWidth - 1) / m_bucketWidth;
    m_rows = (kEggWorldHeight + m_bucketHeight - 1) / m_bucketHeight;
    m_buckets.resize(size_t(m_columns) * size_t(m_rows) * size_t(m_mapCount));
}

// ---- the index

int32_t CEggManager::Bucket(int32_t x, int32_t y, int32_t map) const
{
    // Map -1 shares the buckets of map 0.
    if (map == -1)
        map = 0;
    if (x < 0 || x >= kEggWorldWidth || y < 0 || y >= kEggWorldHeight || map < 0 || map >= m_mapCount)
        return -1;
    // Maps are stacked as further rows. With 10 columns, 8 rows and buckets of 640 by 480, the
    // point 1300, 1000 on map 1 gives (2 + 1 * 8) * 10 + 2 = 102.
    return (y / m_bucketHeight + map * m_rows) * m_columns + x / m_bucketWidth;
}

// An egg outside the world or on a map beyond the count gets no bucket: BuryEggs does not find it,
// but the walks over the whole list still do.
void CEggManager::AddToIndex(int32_t position)
{
    const TEgg& egg = m_eggs[size_t(position)];
    const int32_t bucket = Bucket(egg.x, egg.y, egg.map);
    if (bucket >= 0)
        m_buckets[size_t(bucket)].push_back(position);
}

// The bucket is worked out from the egg's present place and map, so this must run before any of
// them changes; otherwise the old entry stays behind. An egg that is not indexed is left as it is.
void CEggManager::RemoveFromIndex(int32_t position)
{
    const TEgg& egg = m_eggs[size_t(position)];
    const int32_t bucket = Bucket(egg.x, egg.y, egg.map);
    if (bucket < 0)
        return;
    std::vector<int32_t>& list = m_buckets[size_t(bucket)];
    const auto found = std::find(list.begin(), list.end(), position);
    if (found == list.end())
        return;
    *found = list.back();
    // The last entry fills the gap, so the order within a bucket is not kept: taking 4 out of {4,
    // 7, 9} leaves {9, 7}.
    list.pop_back();
}

// Needed after every change that moves eggs within the list, because the buckets hold bare
// positions.
void CEggManager::RebuildIndex()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
    for (int32_t i = 0; i < Count(); ++i)
        if (m_eggs[size_t(i)].flags & kEggActive)
            AddToIndex(i);
}

int32_t CEggManager::IndexedCount() const
{
    int32_t count = 0;
    for (const auto& bucket : m_buckets)
        count += int32_t(bucket.size());
    return count;
}

// ---- files and the save block

int CEggManager::Read(FILE* file, bool dropGenerated, bool markActive)
{
    int32_t count = 0;
    // The count is checked against the bytes left before anything is allocated, with the product
    // in 64 bits so that a huge count cannot wrap. Everything is read into a local list, so a
    // failed read leaves the present eggs untouched.
    if (!ReadLE32(file, count) || count < 0 || int64_t(count) * kEggRecordBytes > RemainingBytes(file))
        return 0;
    std::vector<uint8_t> bytes(size_t(count) * kEggRecordBytes);
    if (count && std::fread(bytes.data(), bytes.size(), 1, file) != 1)
        return 0;
    std::vector<TEgg> eggs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        ReadEggRecord(&bytes[size_t(i) * kEggRecordBytes], eggs[size_t(i)]);
        // One group number out of range refuses the whole file.
        if (!HasGroupNumber(eggs[size_t(i)]))
            return 0;
    }
    if (dropGenerated)
        std::erase_if(eggs, [](const TEgg& egg) { return (egg.flags & kEggGenerated) != 0; });
    m_eggs = std::move(eggs);
    for (int32_t i = 0; i < Count(); ++i) {
        TEgg& egg = m_eggs[size_t(i)];
        // Dropping eggs shifts the rest, so the stored positions are replaced by the new ones. The
        // remaining eggs also start active and enabled, whatever the file says; markActive matters
        // only when nothing is dropped.
        if (dropGenerated) {
            egg.flags = (egg.flags | kEggActive) & ~kEggDisabled;
            egg.position = i;
            if (!g_MapManager.IsMultiMap())
                egg.map = -1;
        } else if (markActive) {
            egg.flags |= kEggActive;
        }
    }
    RebuildIndex();
    return 1;
}

// A missing file returns false silently, while a damaged one also gives a warning. In both cases
// the eggs already held stay.
bool CEggManager::Load(const char* fileName, bool dropGenerated, bool markActive)
{
    FILE* file = GameFopen(fileName, "rb");
    if (!file)
        return false;
    const int read = Read(file, dropGenerated, markActive);
    std::fclose(file);
    if (!read)
        Warning("Damaged eggs file %s: the eggs are not loaded", fileName);
    return read != 0;
}

bool CEggManager::Write(FILE* file) const
{
    if (!WriteLE32(file, Count()))
        return false;
    std::vector<uint8_t> bytes(m_eggs.size() * kEggRecordBytes);
    for (size_t i = 0; i < m_eggs.size(); ++i)
        WriteEggRecord(&bytes[i * kEggRecordBytes], m_eggs[i]);
    // An empty list is complete with its count alone; fwrite of zero bytes would return 0 and look
    // like a failure.
    return bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
}

bool CEggManager::Save(const char* fileName) const
{
    // Through a temporary file: a file that cannot be written stays whole.
    TReplacementFile file;
    const bool ok = file.Open(fileName) && Write(file.File()) && file.Commit();
    if (!ok)
        Warning("Couldn't write eggs. Are you sure they are checked out ?");
    return ok;
}

// Writes the count and then the records, the order in which LoadBlock reads them. Flags and
// positions are stored as they are, so spent eggs stay spent after loading.
void CEggManager::SaveBlock(TSaveStream& stream) const
{
    uint8_t count[4];
    PutLE32(count, Count());
    stream.Write(count, sizeof count);
    std::vector<uint8_t> bytes(m_eggs.size() * kEggRecordBytes);
    for (size_t i = 0; i < m_eggs.size(); ++i)
        WriteEggRecord(&bytes[i * kEggRecordBytes], m_eggs[i]);
    stream.WriteArray(bytes.data(), Count(), kEggRecordBytes);
}

void CEggManager::LoadBlock(TSaveStream& stream)
{
    uint8_t countBytes[4];
    if (stream.Read(countBytes, sizeof countBytes) != 1)
        FatalError("Damaged save file: the egg count cut short");
    const int32_t count = GetLE32(countBytes);
    // A negative count must stop here, because as a size_t it would become an enormous list
    // length.
    if (count < 0)
        FatalError("Damaged save file: %d eggs", count);
    void* block = nullptr;
    const size_t got = stream.ReadArray(&block, count, kEggRecordBytes);
    // The block belongs to this function once ReadArray has set it, so it is released on this path
    // as well as after the records are copied out.
    if (count && got != size_t(count)) {
        MemFree(block);
        FatalError("Damaged save file: the eggs cut short");
    }
    std::vector<TEgg> eggs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        ReadEggRecord(static_cast<const uint8_t*>(block) + size_t(i) * kEggRecordBytes, eggs[size_t(i)]);
    if (block)
        MemFree(block);
    for (int32_t i = 0; i < count; ++i)
        if (!HasGroupNumber(eggs[size_t(i)]))
            FatalError("Damaged save file: egg %d has group %d", i, eggs[size_t(i)].group);
    // The list and the index must be in place before the hook below, which is handed this manager.
    m_eggs = std::move(eggs);
    RebuildIndex();
    // The loaded agents join their groups of the kinds these eggs hold.
    if (g_AgentManager && g_AgentManagerHooks.rejoinGroups)
        g_AgentManagerHooks.rejoinGroups(*g_AgentManager, *this);
}

// ---- adding and deleting

int32_t CEggManager::AddEgg(int32_t x, int32_t y, int32_t classIndex, int32_t group, int32_t behaviour,
                            int32_t param, int32_t alt, bool generated)
{
    TEgg egg;
    egg.x = x;
    egg.y = y;
    egg.classIndex = classIndex;
    egg.flags = kEggActive | (generated ? uint32_t(kEggGenerated) : 0u);
    egg.group = group;
    egg.behaviour = behaviour;
    egg.behaviourParam = param;
    egg.behaviourAlt = alt;
    egg.map = CurrentMapOfEggs();
    // The count before the push is the index the new egg will have. The push may move the list in
    // memory, so references to eggs do not outlive this call.
    egg.position = Count();
    m_eggs.push_back(egg);
    RebuildIndex();
    return egg.position;
}

// With `rebuild` false the index is left empty, and the caller must call RebuildIndex when it has
// finished deleting. Positions outside the list are ignored.
void CEggManager::DeleteEgg(int32_t position, bool rebuild)
{
    if (position < 0 || position >= Count())
        return;
    // Must come before the erase, while the position still names this egg; afterwards it belongs
    // to the next one.
    if (g_AgentManager)
        g_AgentManager->RemoveEggAgents(position);
    m_eggs.erase(m_eggs.begin() + position);
    // Later eggs move down by one: after deleting egg 2 of five, the former eggs 3 and 4 hold
    // positions 2 and 3.
    for (int32_t i = position; i < Count(); ++i)
        m_eggs[size_t(i)].position = i;
    if (rebuild) {
        RebuildIndex();
    } else {
        for (auto& bucket : m_buckets)
            bucket.clear();
    }
}

void CEggManager::DeleteGeneratedEggs()
{
    // Walks from the end, so that an erase shifts only eggs already visited. The index is rebuilt
    // once, after the last deletion.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (m_eggs[size_t(i)].flags & kEggGenerated)
            DeleteEgg(i, false);
    RebuildIndex();
}

void CEggManager::DeleteGeneratedEggsInRegion(int32_t monsterRegion)
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TEgg& egg = m_eggs[size_t(i)];
        if ((egg.flags & kEggGenerated) && InRegion(kRegionMonster, monsterRegion, egg.x, egg.y, egg.map))
            DeleteEgg(i, true);
    }
}

// ---- hatching

bool CEggManager::AdmittedBySetting(const TEgg& egg, bool nearView) const
{
    // Level 0 admits only eggs that were not generated. Level 4 admits only generated ones, but
    // just for the search near a point; group and region spawns pass nearView as false and get
    // both kinds.
    const int32_t setting = MonsterGeneration();
    const bool generated = (egg.flags & kEggGenerated) != 0;
    if (setting == 0)
        return !generated;
    if (setting == 4 && nearView)
        return generated;
    return true;
}

// Returns the agent's index, or -1 when none was made. The egg is unindexed and inactive before
// the cell search, so it is spent even when no agent results.
int32_t CEggManager::Hatch(int32_t position, bool spawnWithoutCell)
{
    RemoveFromIndex(position);
    TEgg egg = m_eggs[size_t(position)];
    m_eggs[size_t(position)].flags &= ~kEggActive;
    int32_t x = egg.x;
    int32_t y = egg.y;
    if (!FindFreeCell(&x, &y, kHatchCellMask)) {
        if (!spawnWithoutCell)
            return -1;
        // Falls back to the egg's own point, whatever the search left in the coordinates.
        x = egg.x;
        y = egg.y;
    }
    const int32_t index = SpawnAgent(egg, x, y);
    CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (agent) {
        // The link that ReturnAgentToEgg later uses to find the egg to arm again.
        agent->SourceEgg = position;
        agent->StateFlags |= SF_EggSpawned;
        agent->CurrentMap = egg.map;
        if (egg.flags & kEggMarksAgent)
            agent->ExtraFlags |= XF_EggAgent;
    }
    return index;
}

void CEggManager::BuryEggs(int32_t cx, int32_t cy, int32_t radius)
{
    m_collected.clear();
    const int32_t map = std::max(CurrentMapOfEggs(), 0);
    if (map >= m_mapCount)
        return;
    // Only buckets touched by the square around the point are visited: with width 640, cx 1000 and
    // radius 400, columns 600 / 640 = 0 to 1400 / 640 = 2. Clamping keeps a square that reaches
    // past the world inside the grid.
    const int32_t firstColumn = std::clamp((cx - radius) / m_bucketWidth, 0, m_columns - 1);
    const int32_t lastColumn = std::clamp((cx + radius) / m_bucketWidth, 0, m_columns - 1);
    const int32_t firstRow = std::clamp((cy - radius) / m_bucketHeight, 0, m_rows - 1);
    const int32_t lastRow = std::clamp((cy + radius) / m_bucketHeight, 0, m_rows - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            for (int32_t position : m_buckets[size_t((row + map * m_rows) * m_columns + column)]) {
                const TEgg& egg = m_eggs[size_t(position)];
                if (OctagonalDistance(egg.x - cx, egg.y - cy) <= uint32_t(radius))
                    m_collected.push_back(position);
            }

    const int32_t currentMap = CurrentMapOfEggs();
    // Hatching changes the buckets: the collected list is a copy.
    const std::vector<int32_t> collected = m_collected;
    for (int32_t position : collected) {
        const TEgg& egg = m_eggs[size_t(position)];
        // The map is compared again because the buckets of map 0 also hold eggs with map -1.
        if (egg.map != currentMap || !AdmittedBySetting(egg, true))
            continue;
        // Checked here and not while collecting, because an earlier egg of this loop may have
        // hatched this one through its group.
        if (!(egg.flags & kEggActive) || (egg.flags & kEggDisabled))
            continue;
        const int32_t range = AppearRange(egg.classIndex);
        if (range >= 0 && OctagonalDistance(egg.x - cx, egg.y - cy) >= uint32_t(range))
            continue;
        const int32_t group = egg.group;
        Hatch(position, false);
        // The rest of the group follows however far away it is, and even when this egg found no
        // free cell.
        if (group >= 0)
            SpawnEggGroup(group, -1);
    }
}

// A negative alignment leaves the new agents with the one they were made with. Eggs of the group
// on other maps hatch as well, since the list is walked without regard to place.
void CEggManager::SpawnEggGroup(int32_t group, int32_t alignment)
{
    for (int32_t i = 0; i < Count(); ++i) {
        const TEgg& egg = m_eggs[size_t(i)];
        if (egg.group != group || !(egg.flags & kEggActive) || (egg.flags & kEggDisabled))
            continue;
        if (!AdmittedBySetting(egg, false))
            continue;
        const int32_t agent = Hatch(i, false);
        CAgent* made = agent >= 0 && alignment >= 0 && g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
        if (made)
            made->m_alignment = alignment;
    }
}

// Disabled eggs stay active and indexed; BuryEggs and SpawnEggGroup pass over them until the flag
// is cleared.
void CEggManager::EnableEggs(int32_t group, bool disable)
{
    for (TEgg& egg : m_eggs)
        if (egg.group == group && (egg.flags & kEggActive))
            egg.flags = disable ? egg.flags | kEggDisabled : egg.flags & ~kEggDisabled;
}

void CEggManager::EnableEggsInRegion(bool disable, int32_t storyRegion)
{
    // Unlike EnableEggs this also marks spent eggs, and ReArmEgg leaves the flag alone, so an egg
    // disabled here is still disabled when its agent returns to it.
    for (TEgg& egg : m_eggs)
        if (InRegion(kRegionStory, storyRegion, egg.x, egg.y, egg.map))
            egg.flags = disable ? egg.flags | kEggDisabled : egg.flags & ~kEggDisabled;
}

void CEggManager::SpawnEggsInRegion(int32_t storyRegion)
{
    for (int32_t i = 0; i < Count(); ++i) {
        const TEgg& egg = m_eggs[size_t(i)];
        if (!(egg.flags & kEggActive) || !AdmittedBySetting(egg, false))
            continue;
        if (!InRegion(kRegionStory, storyRegion, egg.x, egg.y, egg.map))
            continue;
        const int32_t group = egg.group;
        const int32_t behaviour = egg.behaviour;
        // An egg here hatches on its own point when no cell is free, but the group members it
        // brings along need a free cell.
        Hatch(i, true);
        // Behaviour -1 keeps the egg from calling its group. Members already hatched are inactive
        // and are skipped by both loops.
        if (group >= 0 && behaviour != -1)
            SpawnEggGroup(group, -1);
    }
}

// Spends the eggs without making agents and returns how many were active. The disabled flag and
// the generation level play no part.
int32_t CEggManager::DeactivateEggsInRegion(int32_t storyRegion)
{
    int32_t changed = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TEgg& egg = m_eggs[size_t(i)];
        if ((egg.flags & kEggActive) && InRegion(kRegionStory, storyRegion, egg.x, egg.y, egg.map)) {
            RemoveFromIndex(i);
            egg.flags &= ~kEggActive;
            ++changed;
        }
    }
    return changed;
}

void CEggManager::ReArmEgg(int32_t position, int32_t x, int32_t y, int32_t map)
{
    if (position < 0 || position >= Count())
        return;
    TEgg& egg = m_eggs[size_t(position)];
    // An active egg must leave its old bucket before the new place is stored, because the bucket
    // is found from the place. This also keeps it from being indexed twice.
    if (egg.flags & kEggActive)
        RemoveFromIndex(position);
    egg.x = x;
    egg.y = y;
    egg.map = map;
    egg.flags |= kEggActive;
    AddToIndex(position);
}

// ---- groups

int32_t CEggManager::CountEggsWithId(int32_t group) const
{
    // Spent and disabled eggs count too.
    return int32_t(std::count_if(m_eggs.begin(), m_eggs.end(), [group](const TEgg& e) { return e.group == group; }));
}

int32_t CEggManager::GetHighestEggId() const
{
    // The result is -1 when there are no eggs or none has a group.
    int32_t highest = -1;
    for (const TEgg& egg : m_eggs)
        highest = std::max(highest, egg.group);
    return highest;
}

// Reaches only the eggs; agents already hatched keep the behaviour copied to them by SpawnAgent.
void CEggManager::SetEggValue(int32_t group, int32_t behaviour)
{
    for (TEgg& egg : m_eggs)
        if (egg.group == group)
            egg.behaviour = behaviour;
}

int32_t CEggManager::GetEggValue(int32_t group) const
{
    // The first egg of the group in list order answers for all. A result of -1 can mean that the
    // group has no eggs or that its behaviour is -1.
    for (const TEgg& egg : m_eggs)
        if (egg.group == group)
            return egg.behaviour;
    return -1;
}
