/*
 * Checks the server's client records, its clock and its sync messages against an invented world.
 * The server reaches parties and agents through g_ServerAgentLinks, which the fixture points at
 * the small functions below; these read g_agents and g_partyTag. A test adds agents and clients,
 * calls Update or SendSyncRecords and reads the messages queued in g_MessageManager. The fixture's
 * client 0 is local, so sync messages need a second client that is marked as joined.
 */
#include "core/ByteOrder.h"
#include "shell/ShellTestSupport.h"

namespace {

// A world of agents on a line, the remote party's member at the origin.
struct FakeAgents {
    // The index is the agent's number, here and in members; AddAgent extends both together to keep
    // them in step.
    std::vector<std::pair<int32_t, int32_t>> positions;
    std::vector<bool> members;
};
FakeAgents g_agents;
// The address of an element stands for a client's party, so client numbers must stay within 0 to
// 3. The pointers are compared and turned back into numbers, but not used as real parties.
int g_partyTag[4];

CPartyManager* CreateParty(int32_t client)
{
    return reinterpret_cast<CPartyManager*>(&g_partyTag[client]);
}

// The centre is the origin for every party, so an agent's coordinates are also its offsets from
// the party.
bool PartyCentre(CPartyManager*, int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    return true;
}

int32_t MemberCount(CPartyManager*)
{
    return 1;
}

// Turns the party's address back into the client number: the second element gives 1 and thus
// member 1001. The 1000 keeps these numbers apart from the small ones of the agents.
int32_t Member(CPartyManager* party, int32_t)
{
    return int32_t(reinterpret_cast<int*>(party) - g_partyTag) + 1000;
}

int32_t AgentCount()
{
    return int32_t(g_agents.positions.size());
}

bool AgentPosition(int32_t agent, int32_t* x, int32_t* y, bool* member)
{
    *x = g_agents.positions[size_t(agent)].first;
    *y = g_agents.positions[size_t(agent)].second;
    *member = g_agents.members[size_t(agent)];
    return true;
}

// Puts the agent's number in the first four bytes, by which a test recognises the record in a
// message.
void SyncRecord(int32_t agent, uint8_t* record)
{
    PutLE32(record, agent);
}

class ServerTest : public ShellTest {
protected:
    ServerTest()
    {
        g_agents = FakeAgents{};
        g_ServerAgentLinks.createParty = CreateParty;
        // No function is needed to destroy a party, as the tags are static.
        g_ServerAgentLinks.destroyParty = nullptr;
        g_ServerAgentLinks.partyCentre = PartyCentre;
        g_ServerAgentLinks.partyMemberCount = MemberCount;
        g_ServerAgentLinks.partyMember = Member;
        g_ServerAgentLinks.agentCount = AgentCount;
        g_ServerAgentLinks.agentPosition = AgentPosition;
        g_ServerAgentLinks.syncRecord = SyncRecord;
        g_MessageManager = new CMessageManager(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_GameClock = new CGameClock;
        g_GameClock->Record().tickPeriod = 100;
        g_GameClock->SetTicks(0);
        g_Server = new CServer;
        g_Server->AddLocalClient(reinterpret_cast<CPartyManager*>(&g_partyTag[0]), 0);
    }

    void AddAgent(int32_t x, int32_t y, bool member = false)
    {
        g_agents.positions.push_back({x, y});
        g_agents.members.push_back(member);
    }

    std::vector<int16_t> PostedCodes() const
    {
        std::vector<int16_t> codes;
        for (int32_t i = 0; i < g_MessageManager->Count(); ++i)
            codes.push_back(g_MessageManager->Entry(i).code);
        return codes;
    }
};

// An interval of 0 makes a sync due in every frame, and an agent is in range, so the lone local
// client is the reason that no message appears. Each step of 100 equals the tick period and gives
// one tick.
TEST_F(ServerTest, EveryUpdateAdvancesTheClockAndMeasuresTheFrame)
{
    AddAgent(10, 10);
    g_Server->m_syncInterval = 0;
    for (int frame = 1; frame <= 5; ++frame) {
        FakeTimer::Now() += 100;
        g_Server->Update();
        EXPECT_EQ(g_Server->m_frameTime, 100);
        EXPECT_EQ(g_GameClock->Record().gameTicks, uint32_t(frame));
    }
    EXPECT_EQ(g_MessageManager->Count(), 0) << "one client: never a sync";
}

TEST_F(ServerTest, ClientRecords)
{
    // The local client takes over the game's 9 ticks, while the remote one starts at 0.
    g_GameClock->Record().gameTicks = 9;
    CServer server;
    EXPECT_EQ(server.AddLocalClient(reinterpret_cast<CPartyManager*>(&g_partyTag[0]), 0), 0);
    EXPECT_EQ(server.AddClient(nullptr, 42), 1);
    const TServerClient& local = server.m_clients[0];
    EXPECT_EQ(local.local, 1);
    EXPECT_EQ(local.joined, 1);
    EXPECT_EQ(local.worldSent, 1);
    EXPECT_EQ(local.clock, 9);
    EXPECT_EQ(local.messageBuffer, nullptr);
    const TServerClient& remote = server.m_clients[1];
    EXPECT_EQ(remote.local, 0);
    EXPECT_EQ(remote.id, 42);
    EXPECT_EQ(remote.joined, 0);
    EXPECT_EQ(remote.clock, 0);
    EXPECT_EQ(remote.party, reinterpret_cast<CPartyManager*>(&g_partyTag[1]));
    EXPECT_NE(remote.messageBuffer, nullptr);
}

TEST_F(ServerTest, RemoteClientGetsAtMostSixteenAgentsInRange)
{
    g_Server->AddClient(nullptr, 1);
    g_Server->m_clients[1].joined = 1;
    AddAgent(0, 0, true); // a party member is never sent
    AddAgent(1100, 0);    // out of range
    for (int i = 0; i < 17; ++i)
        AddAgent(10 * i, 5);
    // Agents 2 to 18 are in range, 17 of them. The message holds the first 16 in table order, 2 to
    // 17, behind a count of four bytes; with 16 bytes a record the last starts at 4 + 15 * 16 =
    // 244.
    g_Server->SendSyncRecords();
    ASSERT_EQ(PostedCodes(), (std::vector<int16_t>{41, 42}));
    const TMessageEntry& agents = g_MessageManager->Entry(0);
    EXPECT_EQ(agents.destinations, 2);
    EXPECT_EQ(agents.flags, kMessageCommand);
    EXPECT_EQ(agents.length, 16 * 16 + 8);
    EXPECT_EQ(GetLE32(agents.data.get()), 16);
    EXPECT_EQ(GetLE32(agents.data.get() + 4), 2) << "agents in table order";
    EXPECT_EQ(GetLE32(agents.data.get() + 4 + 15 * 16), 17);
    const TMessageEntry& parties = g_MessageManager->Entry(1);
    EXPECT_EQ(parties.destinations, 255);
    EXPECT_EQ(parties.length, 2 * 16 + 8);
    // Both parties are listed, the local one too: member 1000 at byte 4 and member 1001 at byte
    // 20.
    EXPECT_EQ(GetLE32(parties.data.get()), 2);
    EXPECT_EQ(GetLE32(parties.data.get() + 4), 1000);
    EXPECT_EQ(GetLE32(parties.data.get() + 20), 1001);
}

TEST_F(ServerTest, UnjoinedClientGetsNothing)
{
    // The client is left as AddClient makes it, not joined, although an agent is in range.
    g_Server->AddClient(nullptr, 1);
    AddAgent(10, 10);
    g_Server->SendSyncRecords();
    EXPECT_EQ(g_MessageManager->Count(), 0);
}

TEST_F(ServerTest, SyncIntervalZeroSynchronisesEveryFrameWithTwoClients)
{
    g_Server->m_syncInterval = 0;
    g_Server->AddClient(nullptr, 1);
    g_Server->m_clients[1].joined = 1;
    AddAgent(10, 10);
    for (int frame = 0; frame < 3; ++frame)
        g_Server->Update();
    // Each sync posts two messages, agents and parties, so three frames make 6 even with the timer
    // standing still. With an interval of 1000, a wait of 999 adds none and reaching 1000 adds the
    // next two.
    EXPECT_EQ(g_MessageManager->Count(), 6);
    g_Server->m_syncInterval = 1000;
    FakeTimer::Now() += 999;
    g_Server->Update();
    EXPECT_EQ(g_MessageManager->Count(), 6);
    FakeTimer::Now() += 1;
    g_Server->Update();
    EXPECT_EQ(g_MessageManager->Count(), 8);
}

TEST(SyncDistance, Estimate)
{
    struct Case {
        int32_t x, y;
        uint32_t distance;
    };
    // The sums show the whole-number parts. For 1000 on one axis, a 32nd is 31 and a 128th is 7,
    // giving 1038 for either sign. For 100,100 the second axis adds 25, 12 and 1, giving 141.
    const Case cases[] = {
        {0, 0, 0},
        {1000, 0, 1000 + 31 + 7},
        {0, -1000, 1038},
        {100, 100, 100 + 3 + 0 + 25 + 12 + 1 + 0},
        {990, 0, 990 + 30 + 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncDistance(0, 0, c.x, c.y), c.distance) << c.x << "," << c.y;
}

} // namespace
