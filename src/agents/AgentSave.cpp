/*
 * Saves and loads the agent table and the agent classes. For each agent SaveAgent writes a
 * fixed-size record first and then the variable parts, whose presence and length LoadAgent learns
 * largely from the slot words and counts in that record, so both must keep the same order. Counts,
 * positions and indexes found out of range end in FatalError. LoadAgents reads the agents into a
 * fresh table, swaps it for the running one, and only then applies key images, equipment and
 * visualizers. Classes have to be loaded before agents, which look up theirs by index.
 */
#include "agents/AgentSave.h"

#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AgentSight.h"
#include "agents/AgentVisualSteps.h"
#include "agents/HeroParty.h"
#include "agents/HeroClassPower.h"
#include "graphics/SpriteCombiner.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "rules/Statistics.h"
#include "agents/AlignmentManager.h"

#include <cstring>
#include <vector>

// Both hooks used here are tested before the call, and each has a fallback: the stored
// SavedStatPoints stay as they are, and a plain CAgentBehaviour is made.
TAgentSaveSeams g_AgentSaveSeams;

namespace {


// The table can never hold more agents than a 16-bit index names.
constexpr int32_t kMaxSavedAgents = 65536;
constexpr int32_t kMaxSavedClasses = 65536;
// Empty places kept behind the loaded agents: a save of 100 agents gives a table of 164.
constexpr int32_t kSavedTableGrowth = 64;
constexpr int32_t kMagicStateBytes = 12;
constexpr int32_t kMaxSavedPosition = 1 << 20;
constexpr int32_t kMaxMidpointOffset = 64;
// Offset within the party part, 284; in a whole member record the block starts at 768 + 284 =
// 1052.
constexpr size_t kTransformationAt = offsetof(TPartyRecord, Transformation);

// An empty read passes without touching the stream. Anything short ends the load, with what naming
// the part in the message.
void ReadExact(TSaveStream& stream, void* buffer, size_t size, const char* what)
{
    if (size && stream.Read(buffer, size) != 1)
        FatalError("Damaged save file: %s cut short", what);
}

int32_t ReadInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    ReadExact(stream, bytes, sizeof bytes, what);
    return GetLE32(bytes);
}

void WriteInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// ReadString hands over a buffer that is freed here with MemFree. A missing string and an empty
// one both come back empty; where the difference matters ReadOptionalText is used.
std::string ReadText(TSaveStream& stream)
{
    char* text = nullptr;
    stream.ReadString(&text);
    std::string result = text ? text : "";
    if (text)
        MemFree(text);
    return result;
}

// Returns false for a null string, which is how SaveAgent marks an agent without an alignment.
bool ReadOptionalText(TSaveStream& stream, std::string& out)
{
    char* text = nullptr;
    stream.ReadString(&text);
    out = text ? text : "";
    if (text)
        MemFree(text);
    return text != nullptr;
}

// Undoes AlignmentName. Names are stored instead of ids, so an alignment is looked up afresh among
// those known at load time.
int32_t FindAlignment(const std::string& name, bool present)
{
    if (!present)
        return -1;
    return AlignmentIdOfName(name.c_str());
}

const char* AlignmentName(int32_t id)
{
    return id >= 0 ? AlignmentNameOfId(id) : nullptr;
}

// Gives 732, 768 or 1564 bytes. Any kind but the first two counts as a party member, so the caller
// checks the kind beforehand.
int32_t RecordBytesOfKind(int32_t kind)
{
    return kind == kSavedAgent ? kBaseRecordBytes : kind == kSavedNpc ? kNpcRecordBytes : kPartyRecordBytes;
}

// A count of fixed-size entries read as a block; the stream refuses counts
// beyond the file.
template <typename Fill>
void ReadEntries(TSaveStream& stream, int32_t count, size_t size, const char* what, Fill fill)
{
    // Refused before the count reaches the stream or a cast to size_t, where -1 would turn into a
    // huge number.
    if (count < 0)
        FatalError("Damaged save file: %s count %d", what, count);
    void* block = nullptr;
    const size_t got = stream.ReadArray(&block, count, size);
    if (count > 0 && got != size_t(count)) {
        MemFree(block);
        FatalError("Damaged save file: %s cut short", what);
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int32_t i = 0; i < count; ++i)
        fill(i, bytes + size_t(i) * size);
    if (block)
        MemFree(block);
}

// Loading expects a statistics block for every agent, so a default one of the matching kind is
// written when there is none. An agent saved without statistics therefore comes back with default
// ones.
void SaveStatistics(TSaveStream& stream, const CStatistics* statistics, bool monster)
{
    if (statistics) {
        statistics->Save(stream);
    } else if (monster) {
        CMonsterStatistics().Save(stream);
    } else {
        CCharacterStatistics().Save(stream);
    }
}

std::unique_ptr<CStatistics> LoadStatistics(TSaveStream& stream, bool monster)
{
    std::unique_ptr<CStatistics> statistics;
    if (monster)
        statistics = std::make_unique<CMonsterStatistics>();
    else
        statistics = std::make_unique<CCharacterStatistics>();
    statistics->Load(stream);
    return statistics;
}

// The counts the arrays behind the record are read by.
void SyncCounts(CAgent& agent)
{
    agent.ProgramSize = int16_t(agent.m_program.size());
    agent.RegionCount = int32_t(agent.m_regions.size());
    // A loaded list is exactly as long as its count.
    agent.RegionCapacity = agent.RegionCount;
    agent.LabelCount = int32_t(agent.m_labels.size());
    // m_path holds two words per step, so 6 words make a PathLength of 3.
    if (auto* npc = dynamic_cast<CNpc*>(&agent))
        npc->PathLength = int32_t(npc->m_path.size() / 2);
}

// After a load the slot words are only flags from the file; zeroing them keeps them from being
// taken for state of the live agent. LoadAgent copies the record first because it still needs
// them.
void ClearSlots(CAgent& agent)
{
    agent.nameSlot = agent.parentSlot = 0;
    agent.ClassValues.statisticsSlot = agent.ClassValues.alignmentSlot = 0;
    agent.inventoryHolderSlot = agent.fightSlot = agent.sightSlot = agent.magicSlot = agent.behaviourSlot = 0;
    agent.keyImageSlot = agent.programSlot = agent.regionListSlot = agent.labelsSlot = 0;
}

} // namespace


// Changes the agent as it goes: counts are synchronised and the script is converted for writing.
// The kind is not written here; SaveAgents puts it in front, since the reader needs it to size the
// record.
void SaveAgent(TSaveStream& stream, CAgent& agent)
{
    auto* npc = dynamic_cast<CNpc*>(&agent);
    auto* member = dynamic_cast<CPartyMember*>(&agent);
    if (member && g_AgentSaveSeams.unspentStatPoints)
        member->SavedStatPoints = g_AgentSaveSeams.unspentStatPoints(*member);
    // The loader reads the arrays by these counts, so they must match the vectors before the
    // record is encoded.
    SyncCounts(agent);

    const int32_t kind = agent.Kind() + 1;
    std::vector<uint8_t> record(size_t(RecordBytesOfKind(kind)));
    agent.WriteRecord(record.data());
    stream.Write(record.data(), record.size());

    SaveStatistics(stream, agent.m_statistics.get(), agent.ClassValues.isMonster != 0);
    stream.WriteString(AlignmentName(agent.m_alignment));
    stream.WriteString(agent.m_name.empty() ? nullptr : agent.m_name.c_str());
    const CAgentClass* agentClass = agent.GetClass();
    WriteInt(stream, agentClass ? agentClass->classIndex : -1);
    if (agent.m_magic)
        agent.m_magic->Save(stream);
    // An empty program writes nothing, not even an empty array; LoadAgent reads one only when
    // programSlot is set.
    if (!agent.m_program.empty()) {
        agent.ConvertScriptPointersForWriting();
        std::vector<uint8_t> words(agent.m_program.size() * 2);
        for (size_t i = 0; i < agent.m_program.size(); ++i)
            PutLE16(&words[2 * i], agent.m_program[i]);
        stream.WriteArray(words.data(), int32_t(agent.m_program.size()), 2);
    }
    // A dressed figure is rebuilt from its key image's name.
    if (agent.m_keyImage)
        stream.WriteString(agent.m_keyImage->Base().c_str());
    // Unlike the program, regions and labels go out even when empty, because LoadAgent reads both
    // without asking for a slot.
    std::vector<uint8_t> regions(agent.m_regions.size() * 4);
    for (size_t i = 0; i < agent.m_regions.size(); ++i)
        PutLE32(&regions[4 * i], agent.m_regions[i]);
    stream.WriteArray(regions.data(), agent.RegionCount, 4);
    // The label table's pointer words only say that a label is there.
    std::vector<uint8_t> labels(agent.m_labels.size() * 4);
    for (size_t i = 0; i < agent.m_labels.size(); ++i)
        PutLE32(&labels[4 * i], 1);
    stream.WriteArray(labels.data(), agent.LabelCount, 4);
    for (const TScriptLabel& label : agent.m_labels)
        CAgent::WriteLabel(stream, label);

    if (npc) {
        std::vector<uint8_t> path(npc->m_path.size() * 2);
        for (size_t i = 0; i < npc->m_path.size(); ++i)
            PutLE16(&path[2 * i], npc->m_path[i]);
        stream.WriteArray(path.data(), npc->PathLength, 4);
    }
    if (member) {
        int32_t special = -1;
        if (member->Transformation.Transformed && member->m_savedSpecial)
            special = member->m_savedSpecial->type;
        else if (member->m_special)
            special = member->m_special->type;
        WriteInt(stream, special);
        WriteInt(stream, member->Transformation.Transformed);
        if (member->Transformation.Transformed) {
            // The block goes out a second time, cut from the already encoded record, so its bytes
            // are little-endian like the first copy.
            stream.Write(record.data() + kNpcRecordBytes + kTransformationAt, sizeof(TTransformationBlock));
            SaveStatistics(stream, member->m_savedStatistics.get(), false);
            stream.WriteString(AlignmentName(member->m_savedAlignment));
        }
        if (member->m_special)
            member->m_special->Save(stream);
    }
}

// Reads what SaveAgent wrote, in the same order, for a kind the caller has read. The key image's
// name is only handed back in keyImage: LoadAgents applies it once the agent stands in the table.
std::unique_ptr<CAgent> LoadAgent(TSaveStream& stream, int32_t kind, const CAgentManager& classes,
                                  std::string& keyImage)
{
    keyImage.clear();
    std::unique_ptr<CAgent> agent;
    CNpc* npc = nullptr;
    CPartyMember* member = nullptr;
    if (kind == kSavedAgent) {
        agent = std::make_unique<CAgent>();
    } else if (kind == kSavedNpc) {
        auto made = std::make_unique<CNpc>();
        npc = made.get();
        agent = std::move(made);
    } else if (kind == kSavedPartyMember) {
        auto made = std::make_unique<CPartyMember>();
        npc = member = made.get();
        agent = std::move(made);
    } else {
        FatalError("Save file corrupt: agent kind %d", kind);
    }

    std::vector<uint8_t> record(size_t(RecordBytesOfKind(kind)));
    ReadExact(stream, record.data(), record.size(), "an agent record");
    agent->ReadRecord(record.data());
    // A copy of the base record with the file's counts and slot words, taken before ClearSlots
    // wipes them; the reads below go by it.
    const TAgentRecord saved = *agent;
    // Positions are added to offsets and divided into cells: a place far
    // outside any world, or a midpoint offset beyond a cell, is damage. The
    // offsets are checked even when not in force: a new visualizer puts
    // them back in force.
    const auto far = [](int32_t value, int32_t limit) { return value < -limit || value > limit; };
    if (far(agent->X, kMaxSavedPosition) || far(agent->Y, kMaxSavedPosition) || far(agent->Mx, kMaxMidpointOffset) ||
        far(agent->My, kMaxMidpointOffset))
        FatalError("Save file corrupt for agent %d: position %d,%d", int(agent->Index), int(agent->X),
                   int(agent->Y));
    if (saved.Group < -1 || saved.Group > kMaxAgentGroup)
        FatalError("Save file corrupt for agent %d: group %d", int(agent->Index), saved.Group);

    agent->m_statistics = LoadStatistics(stream, agent->ClassValues.isMonster != 0);
    std::string text;
    const bool hasAlignment = ReadOptionalText(stream, text);
    agent->m_alignment = FindAlignment(text, hasAlignment);
    agent->m_name = ReadText(stream);
    const int32_t classIndex = ReadInt(stream, "an agent's class");
    if (classIndex != -1 && !classes.GetClass(classIndex))
        FatalError("Save file corrupt for agent %d: class %d of %d", int(agent->Index), classIndex,
                   classes.ClassCount());
    agent->m_class = classes.GetClass(classIndex);
    ClearSlots(*agent);

    // Fights do not survive a load.
    agent->m_fight.reset();
    if (saved.magicSlot) {
        // Of the 12 bytes the first 4 are passed over; the state is at 4 and the selected spell at
        // 8. Clearing the lowest bit turns a state of 5 into 4.
        uint8_t state[kMagicStateBytes];
        ReadExact(stream, state, sizeof state, "an agent's magic");
        agent->m_magic = std::make_unique<CAgentMagic>();
        agent->m_magic->agent = agent.get();
        // Spell casting: the state and selected spell; a saved cast did not
        // survive, so the caster is not busy.
        agent->m_magic->state = uint32_t(GetLE32(state + 4)) & ~1u;
        agent->m_magic->selectedSpell = GetLE32(state + 8);
    }
    // Nothing of the sight is read beyond its slot word, so the agent starts with a new one.
    if (saved.sightSlot) {
        agent->m_sight = std::make_unique<CAgentSight>();
        agent->m_sight->SetOwner(agent.get());
    }
    if (saved.programSlot) {
        agent->m_program.clear();
        ReadEntries(stream, saved.ProgramSize, 2, "an agent's program",
                    [&](int32_t, const uint8_t* at) { agent->m_program.push_back(GetLE16(at)); });
        agent->ConvertScriptPointersFromReading();
    } else if (saved.ProgramSize != 0) {
        // Without a program the size from the file would describe words that were never read.
        agent->ProgramSize = 0;
    }
    if (saved.keyImageSlot)
        keyImage = ReadText(stream);
    ReadEntries(stream, saved.RegionCount, 4, "an agent's regions",
                [&](int32_t, const uint8_t* at) { agent->m_regions.push_back(GetLE32(at)); });
    agent->RegionCapacity = agent->RegionCount;
    std::vector<int32_t> labelWords;
    ReadEntries(stream, saved.LabelCount, 4, "an agent's labels",
                [&](int32_t, const uint8_t* at) { labelWords.push_back(GetLE32(at)); });
    // A zero word has no label behind it in the stream. Words 1, 0, 1 make two ReadLabel calls, so
    // LabelCount is counted again as 2.
    for (int32_t word : labelWords)
        if (word)
            agent->m_labels.push_back(CAgent::ReadLabel(stream));
    agent->LabelCount = int32_t(agent->m_labels.size());
    if (saved.behaviourSlot) {
        if (g_AgentSaveSeams.makeBehaviour)
            agent->m_behaviour = g_AgentSaveSeams.makeBehaviour(*agent, saved.BehaviorId, saved.BehaviorParam, saved.BehaviorAlt);
        else
            agent->m_behaviour = std::make_unique<CAgentBehaviour>();
        if (agent->m_behaviour)
            agent->m_behaviour->agent = agent.get();
    }

    if (npc) {
        npc->actionSequenceSlot = npc->visualizerSlot = npc->pathSlot = 0;
        const int32_t length = npc->PathLength;
        ReadEntries(stream, length, 4, "an agent's path", [&](int32_t, const uint8_t* at) {
            npc->m_path.push_back(GetLE16(at));
            npc->m_path.push_back(GetLE16(at + 2));
        });
    }
    if (member) {
        const int32_t special = ReadInt(stream, "a member's special");
        const int32_t transformed = ReadInt(stream, "a member's transformation");
        if (transformed) {
            // ReadPartyRecord replaces the whole party part, so the bytes already read are copied
            // and just the Transformation block is laid over them before decoding again.
            uint8_t party[sizeof(TPartyRecord)];
            std::memcpy(party, record.data() + kNpcRecordBytes, sizeof party);
            ReadExact(stream, party + kTransformationAt, sizeof(TTransformationBlock), "a transformation");
            ReadPartyRecord(party, *member);
            member->m_savedStatistics = LoadStatistics(stream, false);
            std::string savedName;
            const bool hasSaved = ReadOptionalText(stream, savedName);
            member->m_savedAlignment = FindAlignment(savedName, hasSaved);
        }
        // The separate value read above decides, whatever the record held; the slot words are
        // dropped as for the base record.
        member->Transformation.Transformed = transformed;
        member->Transformation.savedKeyImageSlot = 0;
        member->Transformation.savedSpecialSlot = 0;
        member->Transformation.savedVisualizerSlot = 0;
        member->specialSlot = 0;
        member->m_special.reset();
        if (special != -1) {
            const THeroType* heroType = HeroType(special);
            // A type without a hero type entry goes in with class -1. If no special can be made, a
            // plain one carrying the type stands in, so there is still an object to load the
            // stored data into.
            member->m_special = MakeHeroSpecial(member->Index, heroType ? heroType->heroClass : -1, special);
            if (!member->m_special) {
                member->m_special = std::make_unique<CHeroSpecial>();
                member->m_special->type = special;
            }
            member->m_special->Load(stream);
        }
    }
    return agent;
}

// ---- the manager's blocks

void CAgentManager::SaveClasses(TSaveStream& stream) const
{
    WriteInt(stream, ClassCount());
    for (const auto& agentClass : m_classes)
        agentClass->Save(stream);
}

void CAgentManager::LoadClasses(TSaveStream& stream)
{
    const int32_t count = ReadInt(stream, "the class count");
    if (count < 0 || count > kMaxSavedClasses)
        FatalError("Save file corrupt: %d agent classes", count);
    // Filled aside; m_classes is replaced only after every class has been read and its index
    // checked.
    std::vector<std::unique_ptr<CAgentClass>> classes;
    classes.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->Load(stream);
        // Agents are saved with their class's index and found by place.
        if (agentClass->classIndex != i)
            FatalError("Save file corrupt for agent class %d: index %d", i, agentClass->classIndex);
        classes.push_back(std::move(agentClass));
    }
    m_classes = std::move(classes);
}

void CAgentManager::SaveAgents(TSaveStream& stream)
{
    WriteInt(stream, m_agentCount);
    WriteInt(stream, ListAgentCount);
    // Empty places are written too, as a tag and kSavedEmpty, so that agents keep their index
    // across a save.
    for (int32_t i = 0; i < m_agentCount; ++i) {
        stream.WriteString(kSavedAgentTag);
        CAgent* agent = m_agents[size_t(i)].get();
        WriteInt(stream, agent ? agent->Kind() + 1 : kSavedEmpty);
        if (agent)
            SaveAgent(stream, *agent);
    }
}

// Works through a temporary holder attached by index, so it has to run once the new table and
// ListAgentCount are in place.
void EquipLoadedAgents(CAgentManager& manager)
{
    for (int32_t i = 0; i <= manager.ListAgentCount && i < manager.Count(); ++i) {
        CAgent* agent = manager.GetAgent(i);
        if (!agent || agent->Inventory == -1)
            continue;
        CAgentInventory holder;
        holder.Attach(i);
        holder.RecomputeEquipment();
        if (!(agent->StateFlags & SF_PartyMember))
            continue;
        // Weight and overload flag are derived again instead of trusting the record; the flag is
        // cleared as well as set, or a stale one would stay.
        agent->ClassValues.CurrentWeight = holder.GetWeight();
        if (IsOverloaded(agent->ClassValues.CurrentWeight, CarryingCapacity(*agent)))
            agent->StateFlags |= SF_Overloaded;
        else
            agent->StateFlags &= ~SF_Overloaded;
    }
}

void CAgentManager::LoadAgents(TSaveStream& stream)
{
    const int32_t count = ReadInt(stream, "the agent count");
    const int32_t listCount = ReadInt(stream, "the listed agent count");
    if (count < 0 || count > kMaxSavedAgents || listCount < 0)
        FatalError("Save file corrupt: %d agents, %d listed", count, listCount);
    std::vector<std::unique_ptr<CAgent>> agents(size_t(count) + size_t(kSavedTableGrowth));
    std::vector<std::string> keyImages(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        stream.CheckTag(kSavedAgentTag);
        const int32_t kind = ReadInt(stream, "an agent's kind");
        if (kind == kSavedEmpty)
            continue;
        if (kind < kSavedAgent || kind > kSavedPartyMember)
            FatalError("Save file corrupt for agent %d", i);
        agents[size_t(i)] = LoadAgent(stream, kind, *this, keyImages[size_t(i)]);
    }

    // The whole block is in: the running table is replaced.
    for (int32_t i = 0; i < m_agentCount; ++i)
        RemoveAgent(i);
    m_agents = std::move(agents);
    m_free.assign(m_agents.size(), 1);
    m_agentCount = count;
    // Becomes the lowest empty place below count, or stays -1: with places 0, 1 and 3 of 4 filled
    // it ends as 2.
    m_firstFree = -1;
    for (int32_t i = 0; i < count; ++i) {
        CAgent* agent = m_agents[size_t(i)].get();
        if (!agent) {
            if (m_firstFree < 0)
                m_firstFree = i;
            continue;
        }
        m_free[size_t(i)] = 0;
        // The place decides the index, whatever the record said; with at most 65536 agents the
        // highest, 65535, still fits.
        agent->Index = uint16_t(i);
        auto repoint = [agent](CAgentComponent* component) {
            if (component)
                component->agent = agent;
        };
        repoint(agent->m_magic.get());
        repoint(agent->m_sight.get());
        repoint(agent->m_behaviour.get());
        if (!keyImages[size_t(i)].empty())
            agent->SetKeyImage(keyImages[size_t(i)].c_str());
    }
    ListAgentCount = listCount;
    // These were filled for the replaced table; FindSeeingAgent, for one, would look up the wrong
    // agents through old slots.
    m_slots.clear();
    m_attackers.clear();
    EquipLoadedAgents(*this);
    // Groups are not saved: the members' places rebuild them once the eggs,
    // which hold the groups' kinds, are loaded too.
    if (VisualsOnLoad)
        GiveLoadedAgentsVisualizers(*this);
}
