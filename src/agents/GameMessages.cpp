/*
 * Carries out the game's messages on both sides. The server passes each client's requests through
 * TransformGameMessage, which finds the sender's party by the entry's source, changes the server's
 * state and posts commands in reply. ExecuteGameMessage then applies such commands where they
 * arrive. Small lookup helpers return null for a missing manager, agent, client or short payload,
 * so a message that no longer fits the state is dropped. Positions travel packed in one integer
 * and are turned into cells just before an agent is placed.
 */
#include "agents/GameMessages.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentSync.h"
#include "agents/PartyOrders.h"
#include "core/Error.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "core/GameClock.h"
#include "core/Server.h"
#include "core/TimeOfDay.h"
#include "platform/win32/GamePath.h"
#include "world/World.h"

#include <cstdio>
#include <cstring>
#include <vector>

TGameMessageHooks g_GameMessageHooks;

namespace {

constexpr int16_t kGameMsgCommandCarried = kMessageCommand | kMessageCarried;
// Stride in bytes of a sync list; each record opens with its 16-bit agent index.
constexpr int32_t kGameMsgSyncRecord = 16;

// A negative index gives null without asking the manager, so callers can hand over indices
// straight from a message.
CAgent* GameMsgAgent(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

// The source is an index into the server's client list. The result points at the list's own
// element, so writes through it change the server's state.
TServerClient* GameMsgClient(uint8_t source)
{
    return g_Server && source < g_Server->m_clients.size() ? &g_Server->m_clients[source] : nullptr;
}

CPartyManager* GameMsgParty(uint8_t source)
{
    TServerClient* client = GameMsgClient(source);
    return client ? client->party : nullptr;
}

// Turns a client number into its destination bit: client 0 gives 1, client 3 gives 8. From 8
// upwards the bit would not fit the byte, and the mask is 0.
uint8_t GameMsgClientBit(uint8_t client)
{
    return client < 8 ? uint8_t(1u << client) : 0;
}

// Selects the agent in the party; a stranger clears the selection.
void GameMsgSelect(CPartyManager* party, int32_t agent, int32_t flag)
{
    if (party)
        party->SelectMember(agent, flag);
}

// The world delta a joining client is sent: "delta.000" against the copies
// made when the map was entered, opened once for reading afterwards.
void WriteWorldDelta()
{
    if (!g_World)
        return;
    g_World->WriteDelta("world.org", "objects.org", "delta.000");
    if (FILE* file = GameFopen("delta.000", "rb"))
        std::fclose(file);
}

// Views the payload in place as integers, so the pointer must not outlive the entry. Two integers
// need at least 8 bytes; a longer payload is accepted and its tail ignored.
const int32_t* GameMsgInts(const TMessageEntry& entry, int32_t count)
{
    return entry.data && entry.length >= count * 4 ? reinterpret_cast<const int32_t*>(entry.data.get()) : nullptr;
}

// Each record of a sync list, after its length is checked.
template <typename F>
void GameMsgEachSyncRecord(const uint8_t* data, int32_t length, F&& run)
{
    int32_t count = 0;
    if (!data || length < 4)
        return;
    std::memcpy(&count, data, 4);
    // The product is taken in 64 bits because a large count times 16 would overflow 32. Three
    // records need 3 * 16 + 4 = 52 bytes; a list shorter than its count demands is dropped whole,
    // before any record runs.
    if (count < 0 || int64_t(count) * kGameMsgSyncRecord + 4 > length) {
        Warning("Sync list of %d bytes is damaged and is dropped", int(length));
        return;
    }
    for (int32_t n = 0; n < count; ++n) {
        const uint8_t* record = data + 4 + size_t(n) * kGameMsgSyncRecord;
        int16_t agent = 0;
        // Copied byte by byte because the data carries no promise of alignment. Record 2, for
        // instance, begins at offset 4 + 2 * 16 = 36.
        std::memcpy(&agent, record, 2);
        run(int32_t(agent), record);
    }
}

void GameMsgSynchronise(int32_t index, const uint8_t* record)
{
    if (CAgent* agent = GameMsgAgent(index))
        agent->Synchronise(ReadSyncRecord(record));
}

// The order of this table is part of the message: sender and receiver both index the record's
// attributes through it, so it has to be the same on both. n must be 0 to 3.
int32_t* GameMsgAttribute(CCharacterStatistics& s, int32_t n)
{
    int32_t* const attributes[4] = {&s.BaseStrength, &s.BaseDexterity, &s.BaseIntelligence, &s.BaseStamina};
    return attributes[n];
}

// Same contract as GameMsgAttribute, for the derived values of the record.
int32_t* GameMsgDerived(CStatistics& s, int32_t n)
{
    int32_t* const derived[4] = {&s.MaxHitpoints, &s.MaxMana, &s.Offense, &s.Defense};
    return derived[n];
}

} // namespace

void OnStartGame(const TStartGameRecord& record, CMessageManager& manager)
{
    DebugPrint("Start game signal received (Server time is %d,Server rate is %d", int(record.gameTicks),
               int(record.tickPeriod));
    g_GameMessageHooks.setPlayerClient(manager.m_clientNumber);
    // The join data was stored in the manager beforehand: the agent to add, or a negative number
    // for none, then the hour, the day, the ticks per hour and the ticks remaining.
    const int32_t* join = manager.m_joinData;
    if (g_PartyManager && join[0] >= 0)
        g_PartyManager->AddMember(join[0]);
    if (g_TimeOfDay) {
        g_TimeOfDay->m_remaining = 1;
        g_TimeOfDay->m_hour = join[1] - 1;
        g_TimeOfDay->m_day = join[2];
        g_TimeOfDay->SetTicksPerHour(join[3], 10, 10);
        g_TimeOfDay->m_remaining = join[4];
    }
    // Ticks are set after both periods, so the clock already has the server's rates when it takes
    // over the server's time.
    if (g_GameClock) {
        g_GameClock->Record().tickPeriod = uint32_t(record.tickPeriod);
        g_GameClock->Record().millisecondsPerSecond = uint32_t(record.serverPeriod);
        g_GameClock->SetTicks(uint32_t(record.gameTicks));
    }
    g_GameMessageHooks.applyDifficulty();
}

void OnAgentSync(const uint8_t* data, int32_t length)
{
    GameMsgEachSyncRecord(data, length, &GameMsgSynchronise);
}

void OnPartySync(const uint8_t* data, int32_t length)
{
    // An agent promoted before it counted as a party member is demoted, flagged and promoted
    // again, so that the promotion sees the flag. It is looked up anew after the demotion instead
    // of trusting the old pointer. Agents that are already members, or not promoted, go straight
    // to the synchronisation.
    GameMsgEachSyncRecord(data, length, [](int32_t index, const uint8_t* record) {
        CAgent* agent = GameMsgAgent(index);
        if (agent && !(agent->StateFlags & SF_PartyMember) && agent->IsPromoted()) {
            g_AgentManager->DemoteAgentAt(index);
            if (CAgent* demoted = GameMsgAgent(index))
                demoted->StateFlags |= SF_PartyMember;
            g_AgentManager->PromoteAgentAt(index);
        }
        GameMsgSynchronise(index, record);
    });
}

void OnMemberWalk(const TMemberWalkRecord& record, const CMessageManager& manager)
{
    // The server has already given the walk order in OnClientMoved, and a machine's own party
    // members are not steered by the message.
    if (manager.m_server || (g_PartyManager && g_PartyManager->FindMember(record.agent) >= 0))
        return;
    CAgent* agent = GameMsgAgent(record.agent);
    if (!agent)
        return;
    const int32_t toX = UnpackX(record.to), toY = UnpackY(record.to);
    const int32_t fromX = UnpackX(record.from), fromY = UnpackY(record.from);
    // Points become cells by (x + y) / 32 and y / 32: the point 100,60 lies in column 160 / 32 =
    // 5, row 60 / 32 = 1. The agent is put at its destination first, and if it isn't promoted
    // there it simply stays.
    agent->SetPosition((toX + toY) / 32, toY / 32, agent->CurrentMap);
    if (!agent->IsPromoted())
        return;
    // A promoted agent goes back to the start so that the walk can be seen; one that is no
    // CPartyMember can't walk this way and jumps to the end.
    agent->SetPosition((fromX + fromY) / 32, fromY / 32, agent->CurrentMap);
    if (auto* member = dynamic_cast<CPartyMember*>(agent))
        member->WalkToPoint(toX, toY);
    else
        agent->SetPosition((toX + toY) / 32, toY / 32, agent->CurrentMap);
}

// Adds the agent, then settles it in one of two ways. Returns -1 when there is no manager, the
// class is unknown or the agent could not be added.
int32_t OnSpawnAgent(const TSpawnRecord& record, bool asCommand)
{
    if (!g_AgentManager)
        return -1;
    const CAgentClass* agentClass = g_AgentManager->GetClass(record.classIndex);
    if (!agentClass) {
        Warning("Spawn of an agent of the unknown class %d is dropped", int(record.classIndex));
        return -1;
    }
    const int32_t index = g_AgentManager->AddAgent(agentClass->name.c_str(), record.classIndex, nullptr,
                                                   record.agentArgument, record.behaviourId);
    CAgent* agent = GameMsgAgent(index);
    if (!agent)
        return -1;
    agent->StateFlags |= SF_Spawned;
    const int32_t x = UnpackX(record.packed), y = UnpackY(record.packed);
    // The command form passes the record's value as the map along with the position, and -1 in
    // place of the behaviour id. The direct form places the agent with -1 and sets its map
    // afterwards, then starts the record's own behaviour.
    if (asCommand) {
        agent->SetBehaviour(-1, record.behaviourParam, record.behaviourAlt);
        agent->SetPosition((x + y) / 32, y / 32, record.value);
        agent->UpdateHeight();
    } else {
        agent->SetPosition((x + y) / 32, y / 32, -1);
        agent->UpdateHeight();
        // The value is the map the agent stands on.
        if (record.value != -1)
            agent->CurrentMap = record.value;
        agent->SetBehaviour(record.behaviourId, record.behaviourParam, record.behaviourAlt);
    }
    // Comes last in both forms, since the reserved cell depends on the final position.
    agent->UpdateReservedCell();
    return index;
}

// Takes increments in and leaves totals in the same record, which is why it isn't const. With two
// or more clients the totals are sent on.
void ApplyAttributeRaise(TAttributeRecord& record, CMessageManager& outgoing)
{
    CAgent* agent = GameMsgAgent(record.agent);
    auto* statistics = agent ? dynamic_cast<CCharacterStatistics*>(agent->m_statistics.get()) : nullptr;
    if (!statistics) {
        Warning("Attribute raise for agent %d without character statistics is dropped", int(record.agent));
        return;
    }
    // With a base strength of 12 and a raise of 2, both the statistic and the record end at 14.
    // Receivers can then assign instead of add, so getting the message twice changes nothing.
    for (int32_t n = 0; n < 4; ++n) {
        int32_t* value = GameMsgAttribute(*statistics, n);
        *value += record.attributes[n];
        record.attributes[n] = *value;
    }
    // Must run before the derived values are copied below, or clients would get those from before
    // the raise.
    statistics->Recompute();
    if (g_AgentItemHooks.refreshEnergyIcons)
        g_AgentItemHooks.refreshEnergyIcons();
    if (g_Server && g_Server->ClientCount() >= 2) {
        for (int32_t n = 0; n < 4; ++n)
            record.derived[n] = *GameMsgDerived(*statistics, n);
        outgoing.Post(MSG_SET_ATTRIBUTES, uint16_t(sizeof record), 0, kAllClients, kGameMsgCommandCarried, &record);
    }
}

// Takes base and derived values as the server worked them out, with no recomputation here.
void OnSetAttributes(const TAttributeRecord& record)
{
    CAgent* agent = GameMsgAgent(record.agent);
    auto* statistics = agent ? dynamic_cast<CCharacterStatistics*>(agent->m_statistics.get()) : nullptr;
    if (!statistics)
        return;
    for (int32_t n = 0; n < 4; ++n) {
        *GameMsgAttribute(*statistics, n) = record.attributes[n];
        *GameMsgDerived(*statistics, n) = record.derived[n];
    }
}

void OnJoin(const TMessageEntry& entry, CMessageManager& outgoing)
{
    TServerClient* client = GameMsgClient(entry.source);
    if (!client)
        return;
    client->joined = 1;
    // Zeroed so that the tick fields are defined even when there is no clock.
    TStartGameRecord start{};
    if (g_GameClock) {
        start.tickPeriod = int32_t(g_GameClock->Record().tickPeriod);
        start.gameTicks = int32_t(g_GameClock->Record().gameTicks);
    }
    // g_Server can be used unchecked, because GameMsgClient finds a client only when there is a
    // server.
    start.serverPeriod = g_Server->m_tickPeriod;
    outgoing.Post(MSG_START_GAME, uint16_t(sizeof start), 0, GameMsgClientBit(entry.source), kGameMsgCommandCarried,
                  &start);
    // The start goes to the joining client alone, the party sync to all clients, since the others
    // need to learn of the party too. It is posted after the start, and the clock resumes once
    // both are queued.
    const std::vector<uint8_t> sync = g_Server->GetPartySyncRecords();
    if (!sync.empty())
        outgoing.Post(MSG_PARTY_SYNC, uint16_t(sync.size()), 0, kAllClients, kGameMsgCommandCarried, sync.data());
    if (g_GameClock)
        g_GameClock->Resume();
}

void OnClientMoved(int32_t client, int32_t from, int32_t to, CMessageManager& outgoing)
{
    const int32_t fromX = UnpackX(from), fromY = UnpackY(from);
    const int32_t toX = UnpackX(to), toY = UnpackY(to);
    DebugPrint("Client moved from %d,%d to  %d,%d", int(fromX), int(fromY), int(toX), int(toY));
    CPartyManager* party = GameMsgParty(uint8_t(client));
    if (!party)
        return;
    OrderPartyWalkToPoint(*party, toX, toY, fromX, fromY);
    // Names the party's current agent, read after the order was given; the packed points are
    // passed on as they came.
    const TMemberWalkRecord walk{party->CurrentAgent(), from, to};
    outgoing.Post(MSG_MEMBER_WALK, uint16_t(sizeof walk), 0, kAllClients, kMessageCommand, &walk);
}

void TransformGameMessage(const TMessageEntry& entry, CMessageManager& outgoing)
{
    // Null for an unknown source or a client without a party, so each order below tests it along
    // with the payload.
    CPartyManager* party = GameMsgParty(entry.source);
    switch (entry.code) {
    case MSG_SELECT_MEMBER:
        if (const int32_t* v = GameMsgInts(entry, 2)) {
            GameMsgSelect(party, v[0], v[1]);
            if (entry.source == 0)
                g_GameMessageHooks.selectLeader(v[0]);
            // Source 0 had its leader chosen through the hook above. Any other client gets its own
            // selection back as a command: the request bit is swapped for the command bit and the
            // remaining flags are kept.
            if (entry.source != 0)
                outgoing.Post(entry.code, entry.length, 0, GameMsgClientBit(entry.source),
                              int16_t((entry.flags & ~kMessageRequest) | kMessageCommand), entry.data.get());
        }
        break;
    case MSG_ORDER_MOVE:
        if (const int32_t* v = GameMsgInts(entry, 2); v && party)
            OrderPartyMoveTo(*party, v[0], v[1]);
        break;
    case MSG_ORDER_ATTACK:
        if (const int32_t* v = GameMsgInts(entry, 2); v && party)
            OrderPartyAttack(*party, v[0]);
        break;
    case MSG_ORDER_DIRECTION:
        // The party's direction order is empty.
        break;
    case MSG_ORDER_BASH:
        if (const int32_t* v = GameMsgInts(entry, 3); v && party)
            OrderPartyBash(*party, v[0], v[1], v[2]);
        break;
    case 28:
        if (g_Server)
            g_Server->NoOp(entry.source);
        break;
    case 30:
    case 31:
        if (const int32_t* v = GameMsgInts(entry, 2))
            if (TServerClient* client = GameMsgClient(entry.source)) {
                // Code 30 fills values 0 and 1, code 31 fills values 2 and 3.
                const int32_t at = entry.code == 30 ? 0 : 2;
                client->values[at] = v[0];
                client->values[at + 1] = v[1];
            }
        break;
    case MSG_JOIN:
        OnJoin(entry, outgoing);
        break;
    case MSG_WORLD_DELTA:
        // The file has to be written before the client is marked as having been sent the world.
        WriteWorldDelta();
        if (TServerClient* client = GameMsgClient(entry.source))
            client->worldSent = 1;
        break;
    case MSG_CLIENT_CLOCK:
        if (const int32_t* v = GameMsgInts(entry, 1))
            if (TServerClient* client = GameMsgClient(entry.source))
                client->clock = v[0];
        break;
    case MSG_CLIENT_MOVED:
        if (const int32_t* v = GameMsgInts(entry, 2))
            OnClientMoved(entry.source, v[0], v[1], outgoing);
        break;
    case MSG_RAISE_ATTRIBUTES: {
        // A local copy is needed because the raise writes its totals into the record, while the
        // entry is const.
        TAttributeRecord record;
        if (ReadPayload(entry, record))
            ApplyAttributeRaise(record, outgoing);
        break;
    }
    default:
        break;
    }
}

// True means the code belongs to this group, not that it had an effect: a short payload is dropped
// and still returns true, so the caller need not look further.
bool ExecuteGameMessage(const TMessageEntry& entry, CMessageManager& inbox, CMessageManager&)
{
    const uint8_t* data = entry.data.get();
    switch (entry.code) {
    case MSG_SELECT_MEMBER:
        if (const int32_t* v = GameMsgInts(entry, 2)) {
            GameMsgSelect(g_PartyManager, v[0], v[1]);
            g_GameMessageHooks.selectLeader(v[0]);
        }
        return true;
    case MSG_START_GAME: {
        TStartGameRecord record;
        if (ReadPayload(entry, record))
            OnStartGame(record, inbox);
        return true;
    }
    case MSG_CLOCK:
        // The received clock is only logged; no time is set from it.
        if (const int32_t* v = GameMsgInts(entry, 1); v && !inbox.m_server)
            DebugPrint("Receiving clock at %d", int(v[0]));
        return true;
    case MSG_AGENT_SYNC:
        // The server is where the synchronised state comes from, so it ignores sync lists.
        if (!inbox.m_server)
            OnAgentSync(data, entry.length);
        return true;
    case MSG_PARTY_SYNC:
        if (!inbox.m_server)
            OnPartySync(data, entry.length);
        return true;
    case MSG_MEMBER_WALK: {
        TMemberWalkRecord record;
        if (ReadPayload(entry, record))
            OnMemberWalk(record, inbox);
        return true;
    }
    case MSG_SPAWN_AGENT: {
        TSpawnRecord record;
        if (ReadPayload(entry, record))
            OnSpawnAgent(record, true);
        return true;
    }
    case MSG_SET_ATTRIBUTES: {
        TAttributeRecord record;
        if (ReadPayload(entry, record))
            OnSetAttributes(record);
        return true;
    }
    default:
        return false;
    }
}
