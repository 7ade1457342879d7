// The game's own message codes: what their senders post, what the server
// makes of the requests and what the client does with the commands.
#include "ItemMessageFixture.h"

#include "agents/AgentClass.h"
#include "agents/GameMessages.h"
#include "agents/AgentSync.h"
#include "rules/PartyManager.h"
#include "core/GameClock.h"
#include "agents/GameMessageRecords.h"
#include "core/Server.h"
#include "core/TimeOfDay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the hook calls as formatted text in call order, so a test compares count, order and
// arguments with one vector of strings.
struct TGameMsgSeamLog {
    std::vector<std::string> calls;
};

// The log lives outside the fixture because the hook lambdas capture nothing and so cannot reach a
// fixture member. It outlives a test, which is why SetUp has to empty it.
TGameMsgSeamLog& GameMsgSeamLog()
{
    static TGameMsgSeamLog log;
    return log;
}

// Formats up to four integers. Arguments the format does not use are ignored by snprintf, so
// "difficulty" works with none, and "leader %d" with 1 gives "leader 1". Text beyond 127
// characters is cut.
void GameMsgLog(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, int(a), int(b), int(c), int(d));
    GameMsgSeamLog().calls.push_back(text);
}

// Plays both ends of the message traffic without a network. Senders post into m_outgoing,
// Transform stands for the server that turns requests into commands, and Execute for the client
// that carries out one command. The effects are read from the agents, the party, the clocks and
// the hook log.
class GameMessagesTest : public ItemMessageTest {
protected:
    void SetUp() override
    {
        ItemMessageTest::SetUp();
        // Emptied before the hooks are set, so calls logged by an earlier test cannot count in
        // this one.
        GameMsgSeamLog() = {};
        g_GameMessageHooks.selectLeader = [](int32_t agent) { GameMsgLog("leader %d", agent); };
        g_GameMessageHooks.applyDifficulty = [] { GameMsgLog("difficulty"); };
        g_PartyManager = &m_party;
        g_GameClock = &m_clock;
        g_TimeOfDay = &m_time;
    }
    void TearDown() override
    {
        // The globals point at members of this fixture and must not outlive it. g_Server is
        // cleared only if it is this fixture's server, since only StartServer sets it here.
        g_TimeOfDay = nullptr;
        g_GameClock = nullptr;
        g_PartyManager = nullptr;
        if (g_Server == &m_server)
            g_Server = nullptr;
        ItemMessageTest::TearDown();
    }
    // The server with `clients` clients, client 0 leading the player's party.
    void StartServer(int32_t clients)
    {
        // Client 0 always exists, even for a count of 0 or 1, and is the only one with a party.
        // The loop then adds clients 1 to clients - 1, each without a party.
        m_server.AddLocalClient(&m_party, 0);
        for (int32_t n = 1; n < clients; ++n)
            m_server.AddClient(nullptr, n);
        g_Server = &m_server;
    }
    // Runs the queued requests through the server's transform into `commands`.
    void Transform(CMessageManager& commands)
    {
        // Requests are handled in the order they were posted. The queue is emptied afterwards, so
        // a second Transform does not run the same requests again.
        for (int32_t n = 0; n < m_outgoing->Count(); ++n)
            TransformMessage(m_outgoing->Entry(n), commands);
        m_outgoing->ClearQueue();
    }
    // Executes one command on an active inbox.
    void Execute(int16_t code, const void* data, uint16_t length, CMessageManager* server = nullptr)
    {
        // A new inbox for each call keeps the command at index 0, where ExecuteMessage is told to
        // look.
        CMessageManager inbox(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        inbox.m_active = 1;
        // Only whether `server` is null matters: any pointer given makes the inbox belong to
        // m_server, which turns it from a client's inbox into a server's.
        inbox.m_server = server ? &m_server : nullptr;
        std::memcpy(inbox.m_joinData, m_joinData, sizeof m_joinData);
        // The arguments after the length are the source client, 0, and the destinations, 1.
        inbox.Post(code, length, 0, 1, kMessageCommand, data);
        ExecuteMessage(inbox, 0, *m_outgoing);
    }
    // The manager takes ownership of the class. The returned index is what a spawn names, and the
    // class name becomes the name of the spawned agent.
    int32_t AddClass(const char* name)
    {
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->name = name;
        return m_agents.AddClass(std::move(agentClass));
    }

    CPartyManager m_party;
    CServer m_server;
    CGameClock m_clock;
    CTimeOfDay m_time;
    // In order: the hero's agent index, hour, day, ticks per hour and remaining ticks. All zero
    // unless a test fills them, and copied into the inbox by Execute.
    int32_t m_joinData[5] = {};
};

// Runs each sender once on an empty queue without a server and compares the one entry it posts
// with its row. The length is compared with the code table, so a record whose size no longer fits
// its table entry fails here.
TEST_F(GameMessagesTest, SendersPostTheirCodesWithTheTablesSizesAndFlags)
{
    TAttributeRecord attributes{};
    // The lambdas capture nothing, so they convert to plain function pointers and fit in a table.
    // The record is passed by reference because RaiseAttributes writes into it; the other rows
    // ignore it.
    const struct {
        const char* sender;
        void (*post)(CMessageManager&, TAttributeRecord&);
        int16_t code;
        uint8_t destinations;
        int16_t flags;
    } cases[] = {
        {"SpawnAgent posting", [](CMessageManager& m, TAttributeRecord&) { m.SpawnAgent(1, 64, 96, 2, 3, 4, 5, 6, true); },
         MSG_SPAWN_AGENT, 1, kMessageCommand},
        {"OrderAttack", [](CMessageManager& m, TAttributeRecord&) { m.OrderAttack(7, 1); }, MSG_ORDER_ATTACK, 1,
         kMessageRequest},
        {"RaiseAttributes", [](CMessageManager& m, TAttributeRecord& r) { m.RaiseAttributes(r); },
         MSG_RAISE_ATTRIBUTES, 1, kMessageRequest | kMessageCarried},
        {"SelectMember", [](CMessageManager& m, TAttributeRecord&) { m.SelectMember(3, 0); }, MSG_SELECT_MEMBER, 1,
         kMessageRequest},
        {"SendClock", [](CMessageManager& m, TAttributeRecord&) { m.SendClock(99); }, MSG_CLOCK, kAllClients,
         kMessageCommand | kMessageCarried},
        {"SendClientClock", [](CMessageManager& m, TAttributeRecord&) { m.SendClientClock(99); }, MSG_CLIENT_CLOCK,
         1, kMessageRequest | kMessageCarried},
        {"ClientMoved", [](CMessageManager& m, TAttributeRecord&) { m.ClientMoved(1, 2); }, MSG_CLIENT_MOVED, 1,
         kMessageRequest},
        {"MemberWalk", [](CMessageManager& m, TAttributeRecord&) { m.MemberWalk(1, 2, 3); }, MSG_MEMBER_WALK,
         kAllClients, kMessageCommand},
        {"Join", [](CMessageManager& m, TAttributeRecord&) { m.Join(); }, MSG_JOIN, 1,
         kMessageRequest | kMessageCarried},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        m_outgoing->ClearQueue();
        c.post(*m_outgoing, attributes);
        // Asserted, not expected, because the next line reads entry 0.
        ASSERT_EQ(m_outgoing->Count(), 1);
        const TMessageEntry& entry = m_outgoing->Entry(0);
        EXPECT_EQ(entry.code, c.code);
        EXPECT_EQ(entry.length, MessageCodeInfo(c.code).payload);
        EXPECT_EQ(entry.destinations, c.destinations);
        EXPECT_EQ(entry.flags, c.flags);
    }
    // A spawn record keeps its packed position and its values.
    m_outgoing->ClearQueue();
    m_outgoing->SpawnAgent(1, 64, 96, 2, 3, 4, 5, 6, true);
    TSpawnRecord spawn;
    ASSERT_TRUE(ReadPayload(m_outgoing->Entry(0), spawn));
    // x takes the low 15 bits and y the bits above: 64 + 96 * 32768 = 3145792. Unpacking gives
    // back 64 and 96.
    EXPECT_EQ(spawn.packed, 64 + 96 * 32768);
    EXPECT_EQ(UnpackX(spawn.packed), 64);
    EXPECT_EQ(UnpackY(spawn.packed), 96);
    EXPECT_EQ(spawn.value, 6);
}

// Follows an order and a selection through the sender, through the server for its own client 0,
// and through the server for client 1, which has no party there. The steps build on each other:
// the selection of b decides who obeys the later attack request.
TEST_F(GameMessagesTest, OrdersReachTheSourceClientsPartyAndSelectionIsForwarded)
{
    StartServer(2);
    const int32_t a = AddMember(0), b = AddMember(1);
    const int32_t enemy = AddPlainAgent(2);
    m_party.AddMember(a);
    m_party.AddMember(b);
    m_party.SelectMember(0, 0);
    CMessageManager commands(0, nullptr, nullptr, nullptr, nullptr, nullptr);

    // The player's selected member fights at once; a sender without a server
    // posts the order as well.
    m_outgoing->OrderAttack(enemy, 1);
    ASSERT_NE(AgentAt(a).m_fight, nullptr);
    EXPECT_EQ(AgentAt(a).m_fight->target, enemy);
    EXPECT_EQ(AgentAt(b).m_fight, nullptr) << "not selected";
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(m_outgoing->Entry(0).code, MSG_ORDER_ATTACK);
    m_outgoing->ClearQueue();
    // Given a server, the sender carries the order out itself and leaves the queue empty. The
    // pointer is cleared again below so that the selection is posted as a request.
    m_outgoing->m_server = &m_server;
    m_outgoing->OrderAttack(enemy, 1);
    EXPECT_EQ(m_outgoing->Count(), 0) << "with a server nothing is posted";
    m_outgoing->m_server = nullptr;
    // The selection makes the leader and is not forwarded.
    m_outgoing->SelectMember(b, 0);
    Transform(commands);
    // b was added second and has agent index 1, hence "leader 1".
    EXPECT_EQ(GameMsgSeamLog().calls, (std::vector<std::string>{"leader 1"}));
    EXPECT_EQ(m_party.CurrentAgent(), b);
    EXPECT_EQ(commands.Count(), 0);
    // An attack request from client 0 reaches its party's selected member.
    const int32_t attack[2] = {enemy, 0};
    // Posted by hand, since OrderAttack would also make the selected member fight in the sender,
    // and the fight would then not show what the server did.
    m_outgoing->Post(MSG_ORDER_ATTACK, 8, 0, 1, kMessageRequest, attack);
    Transform(commands);
    ASSERT_NE(AgentAt(b).m_fight, nullptr);
    EXPECT_EQ(AgentAt(b).m_fight->target, enemy);

    // A selection from client 1 is forwarded to it as a command.
    const int32_t select[2] = {a, 0};
    // Built by hand to come from client 1. The entry owns its data, so the values are copied into
    // a buffer of its own.
    TMessageEntry request;
    request.code = MSG_SELECT_MEMBER;
    request.length = 8;
    request.source = 1;
    request.flags = kMessageRequest;
    request.data = std::make_unique<uint8_t[]>(8);
    std::memcpy(request.data.get(), select, 8);
    TransformMessage(request, commands);
    ASSERT_EQ(commands.Count(), 1);
    EXPECT_EQ(commands.Entry(0).code, MSG_SELECT_MEMBER);
    // Destinations are a bit mask with one bit for each client: client 1 is 1 << 1 = 2.
    EXPECT_EQ(commands.Entry(0).destinations, 2);
    EXPECT_EQ(commands.Entry(0).flags, kMessageCommand);
    // The forwarded selection names a, yet the server's own party keeps b: forwarding does not
    // touch it.
    EXPECT_EQ(m_party.CurrentAgent(), b);
}

// The party's direction order is empty: an ordered direction changes
// nothing and posts nothing.
TEST_F(GameMessagesTest, AnOrderedDirectionDoesNothing)
{
    StartServer(1);
    const int32_t hero = AddMember(0);
    m_party.AddMember(hero);
    m_party.SelectMember(0, 0);
    AgentAt(hero).SetPosition(40, 20, 0);
    CMessageManager commands(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // 8 and -1 are in the list so that values off the end and below zero are seen to be ignored
    // like the others.
    for (const int32_t direction : {0, 3, 7, 8, -1}) {
        m_outgoing->Post(MSG_ORDER_DIRECTION, 4, 0, 1, kMessageRequest, &direction);
        Transform(commands);
        EXPECT_EQ(commands.Count(), 0);
        EXPECT_EQ(AgentAt(hero).CellX(), 40);
        EXPECT_EQ(AgentAt(hero).CellY(), 20);
    }
}

TEST_F(GameMessagesTest, ASpawnedAgentStandsOnTheCellOfItsPosition)
{
    // The last argument of SpawnAgent picks the way: false makes the agent and returns its index,
    // true only posts a command and returns -1.
    const int32_t classIndex = AddClass("Wolf");
    // Direct: the agent is made at once.
    const int32_t direct = m_outgoing->SpawnAgent(classIndex, 320, 160, -1, -1, 0, -1, 0, false);
    ASSERT_GE(direct, 0);
    EXPECT_EQ(m_outgoing->Count(), 0);
    CAgent& made = AgentAt(direct);
    EXPECT_NE(made.StateFlags & SF_Spawned, 0u);
    // The column comes from x + y and the row from y alone, 32 units to a cell: (320 + 160) / 32 =
    // 15 and 160 / 32 = 5.
    EXPECT_EQ(made.CellX(), (320 + 160) / 32);
    EXPECT_EQ(made.CellY(), 160 / 32);
    EXPECT_EQ(made.m_name, "Wolf");

    // Posted by a dying creature: made when the command runs.
    EXPECT_EQ(m_outgoing->SpawnAgent(classIndex, 640, 320, -1, -1, 0, -1, 0, true), -1);
    ASSERT_EQ(m_outgoing->Count(), 1);
    // The payload is copied out first because the entry owns its data and clearing the queue would
    // free it.
    std::vector<uint8_t> bytes(m_outgoing->Entry(0).data.get(), m_outgoing->Entry(0).data.get() + 32);
    m_outgoing->ClearQueue();
    // New agents go to the end of the list, so the old count is also the index of the agent the
    // command makes.
    const int32_t before = m_agents.Count();
    Execute(MSG_SPAWN_AGENT, bytes.data(), 32);
    ASSERT_EQ(m_agents.Count(), before + 1);
    CAgent& spawned = AgentAt(before);
    EXPECT_NE(spawned.StateFlags & SF_Spawned, 0u);
    EXPECT_EQ(spawned.CellX(), (640 + 320) / 32);
    EXPECT_EQ(spawned.CellY(), 320 / 32);

    // An unknown class spawns nothing.
    TSpawnRecord unknown{0, 99, 0, -1, -1, 0, -1, 0};
    Execute(MSG_SPAWN_AGENT, &unknown, 32);
    // The one agent above `before` is the wolf of the previous step; class 99 adds none.
    EXPECT_EQ(m_agents.Count(), before + 1);
}

// Takes one member's raises through three setups: a server with one client, a server with two, and
// no server. The base values carry over from step to step, so strength goes 10, 12 and at last 13.
TEST_F(GameMessagesTest, AttributeRaisesChangeTheStatisticsAndPostCode48OnlyWithTwoClients)
{
    const int32_t member = AddMember(0, 10);
    TAttributeRecord raise{};
    raise.agent = member;
    // Slot 0 raises strength and slot 3 stamina. The record goes in holding the amounts to add.
    raise.attributes[0] = 2;
    raise.attributes[3] = 1;

    // One client, server set: at once, nothing posted.
    StartServer(1);
    m_outgoing->SetServer(&m_server);
    auto& statistics = dynamic_cast<CCharacterStatistics&>(*AgentAt(member).m_statistics);
    statistics.BaseStrength = 10;
    m_outgoing->RaiseAttributes(raise);
    EXPECT_EQ(statistics.BaseStrength, 12);
    EXPECT_EQ(statistics.BaseStamina, 1);
    // The call replaces the amount with the new total, 10 + 2 = 12. Passing the same record again
    // would add 12 more, so each raise below starts from a fresh one.
    EXPECT_EQ(raise.attributes[0], 12);
    EXPECT_EQ(m_outgoing->Count(), 0);

    // Two clients: the new values go to all as code 48.
    m_server.AddClient(nullptr, 1);
    TAttributeRecord again{};
    again.agent = member;
    again.attributes[1] = 3;
    m_outgoing->RaiseAttributes(again);
    ASSERT_EQ(m_outgoing->Count(), 1);
    const TMessageEntry& set = m_outgoing->Entry(0);
    EXPECT_EQ(set.code, MSG_SET_ATTRIBUTES);
    EXPECT_EQ(set.destinations, kAllClients);
    TAttributeRecord posted;
    ASSERT_TRUE(ReadPayload(set, posted));
    // Code 48 carries totals and not differences: strength is 12 here although this raise touched
    // only slot 1.
    EXPECT_EQ(posted.attributes[0], 12);
    EXPECT_EQ(posted.attributes[1], 3);

    // Code 48 writes what it carries, even on an inactive client.
    posted.attributes[2] = 40;
    posted.derived[0] = 77;
    // Not run through Execute, which would set m_active and so hide that code 48 ignores it.
    CMessageManager inbox(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    inbox.Post(MSG_SET_ATTRIBUTES, 40, 0, 1, kMessageCommand, &posted);
    ExecuteMessage(inbox, 0, *m_outgoing);
    EXPECT_EQ(statistics.BaseIntelligence, 40);
    EXPECT_EQ(statistics.MaxHitpoints, 77);

    // Without a server the raise is a request the server applies.
    m_outgoing->ClearQueue();
    m_outgoing->SetServer(nullptr);
    TAttributeRecord request{};
    request.agent = member;
    request.attributes[0] = 1;
    m_outgoing->RaiseAttributes(request);
    ASSERT_EQ(m_outgoing->Count(), 1);
    EXPECT_EQ(m_outgoing->Entry(0).code, MSG_RAISE_ATTRIBUTES);
    CMessageManager commands(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    Transform(commands);
    // The server side adds the requested 1 to the 12 that code 48 wrote back.
    EXPECT_EQ(statistics.BaseStrength, 13);
}

// Starting the game draws on two sources: the join data kept in the inbox gives the hero and the
// time of day, the command's record gives the tick period, the game ticks and the server's period.
TEST_F(GameMessagesTest, StartingTheGameTakesTheJoinDataAndTheServersClock)
{
    const int32_t hero = AddMember(0);
    m_joinData[0] = hero;
    m_joinData[1] = 9;   // hour
    m_joinData[2] = 3;   // day
    m_joinData[3] = 120; // ticks per hour
    m_joinData[4] = 50;  // remaining
    const TStartGameRecord start{40, 1234, 500};
    // Run on an inactive client: code 26 is executed all the same.
    CMessageManager inbox(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::memcpy(inbox.m_joinData, m_joinData, sizeof m_joinData);
    inbox.Post(MSG_START_GAME, 12, 0, 1, kMessageCommand, &start);
    ExecuteMessage(inbox, 0, *m_outgoing);
    EXPECT_EQ(m_party.FindMember(hero), 0);
    // The hour in the join data is one above the stored hour: 9 becomes 8. Day, ticks per hour and
    // remaining ticks are taken as they are.
    EXPECT_EQ(m_time.m_hour, 8);
    EXPECT_EQ(m_time.m_day, 3);
    EXPECT_EQ(m_time.m_ticksPerHour, 120);
    EXPECT_EQ(m_time.m_remaining, 50);
    EXPECT_EQ(m_clock.Record().tickPeriod, 40u);
    // The record's third value, the server's period, lands in millisecondsPerSecond.
    EXPECT_EQ(m_clock.Record().millisecondsPerSecond, 500u);
    EXPECT_EQ(m_clock.Record().gameTicks, 1234u);
    EXPECT_EQ(GameMsgSeamLog().calls, (std::vector<std::string>{"difficulty"}));
}

TEST_F(GameMessagesTest, AJoiningClientGetsTheStartAndEveryonePartySync)
{
    StartServer(2);
    m_clock.Record().tickPeriod = 25;
    // Paused on purpose: the last check shows that a join sets the clock going again.
    m_clock.Pause();
    CMessageManager commands(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    TMessageEntry join;
    join.code = MSG_JOIN;
    join.length = 4;
    join.source = 1;
    join.flags = kMessageRequest;
    join.data = std::make_unique<uint8_t[]>(4);
    std::memset(join.data.get(), 0, 4);
    TransformMessage(join, commands);
    EXPECT_EQ(m_server.m_clients[1].joined, 1);
    // The start comes before the sync and goes to the joining client alone, mask 1 << 1 = 2, while
    // the sync goes to all.
    ASSERT_EQ(commands.Count(), 2);
    EXPECT_EQ(commands.Entry(0).code, MSG_START_GAME);
    EXPECT_EQ(commands.Entry(0).destinations, 2);
    TStartGameRecord start;
    ASSERT_TRUE(ReadPayload(commands.Entry(0), start));
    EXPECT_EQ(start.tickPeriod, 25);
    EXPECT_EQ(start.serverPeriod, m_server.m_tickPeriod);
    EXPECT_EQ(commands.Entry(1).code, MSG_PARTY_SYNC);
    EXPECT_EQ(commands.Entry(1).destinations, kAllClients);
    EXPECT_FALSE(m_clock.IsPaused());
}

TEST_F(GameMessagesTest, SyncListsReachEveryAgentAndADamagedListNone)
{
    const int32_t a = AddPlainAgent(0), b = AddPlainAgent(1);
    // Each record sets its agent's action; the agents stay where they are.
    const auto list = [&](int16_t actionA, int16_t actionB) {
        // Each record repeats the agent's present position, x + y * 32768, and destination cell,
        // column + row * 2049, so the action is the only value that can change.
        std::vector<TSyncRecord> records;
        for (const auto& [index, action] : {std::pair{a, actionA}, std::pair{b, actionB}}) {
            const CAgent& agent = AgentAt(index);
            records.push_back({int16_t(index), action, uint32_t(agent.TrueX() + agent.TrueY() * 32768),
                               uint32_t(agent.CellDestinationX + agent.CellDestinationY * 2049), -1, 0});
        }
        return WriteSyncList(records);
    };
    const auto actions = [&] { return std::pair{int(AgentAt(a).CurrentAction), int(AgentAt(b).CurrentAction)}; };
    std::vector<uint8_t> bytes = list(5, 6);
    Execute(MSG_AGENT_SYNC, bytes.data(), uint16_t(bytes.size()));
    EXPECT_EQ(actions(), std::pair(5, 6));
    bytes = list(7, 8);
    Execute(MSG_PARTY_SYNC, bytes.data(), uint16_t(bytes.size()));
    EXPECT_EQ(actions(), std::pair(7, 8));
    // A server applies no sync lists of its own.
    bytes = list(1, 2);
    // The fourth argument gives the inbox a server, so the list with actions 1 and 2 must leave 7
    // and 8 in place.
    Execute(MSG_PARTY_SYNC, bytes.data(), uint16_t(bytes.size()), &*m_outgoing);
    EXPECT_EQ(actions(), std::pair(7, 8));
    // A count beyond the bytes drops the whole list.
    const int32_t tooMany = 3;
    // The list starts with its record count. The bytes hold two records, so a count of 3 runs past
    // the end. Applying even the first record would show as action 1.
    std::memcpy(bytes.data(), &tooMany, 4);
    Execute(MSG_AGENT_SYNC, bytes.data(), uint16_t(bytes.size()));
    EXPECT_EQ(actions(), std::pair(7, 8));
}

TEST_F(GameMessagesTest, AMovedClientsPartyWalksAndOtherClientsSeeTheMemberWalk)
{
    StartServer(1);
    const int32_t hero = AddMember(0);
    const int32_t plain = AddPlainAgent(1);
    m_party.AddMember(hero);
    m_party.AddMember(plain);
    // Both selected, the hero current: a selection without deselecting
    // leaves the records after it alone.
    m_party.SelectMember(plain, 0);
    m_party.SelectMember(hero, 0);
    CMessageManager commands(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Goes from (100, 200) to (300, 400). With 32 units to a cell and fractions dropped, "from" is
    // column 300 / 32 = 9, row 6, and "to" is column 700 / 32 = 21, row 12.
    m_outgoing->ClientMoved(PackPosition(100, 200), PackPosition(300, 400));
    Transform(commands);
    // Both stand on "from" first; the party member has no visual and does not
    // start its walk, the agent that is not promoted is placed on "to".
    EXPECT_EQ(AgentAt(hero).CellX(), (100 + 200) / 32);
    EXPECT_EQ(AgentAt(hero).CellY(), 200 / 32);
    EXPECT_EQ(AgentAt(plain).CellX(), (300 + 400) / 32);
    EXPECT_EQ(AgentAt(plain).CellY(), 400 / 32);
    // Two agents were moved but one walk is sent, that of the current member.
    ASSERT_EQ(commands.Count(), 1);
    EXPECT_EQ(commands.Entry(0).code, MSG_MEMBER_WALK);
    TMemberWalkRecord walk;
    ASSERT_TRUE(ReadPayload(commands.Entry(0), walk));
    EXPECT_EQ(walk.agent, hero);

    // The player's own member does not move; a stranger is placed at "to".
    const int32_t heroX = AgentAt(hero).X, heroY = AgentAt(hero).Y;
    Execute(MSG_MEMBER_WALK, &walk, 12);
    EXPECT_EQ(AgentAt(hero).X, heroX);
    EXPECT_EQ(AgentAt(hero).Y, heroY);
    // Not added to m_party, so the walk command treats it as someone else's member: column (320 +
    // 64) / 32 = 12, row 2.
    const int32_t stranger = AddPlainAgent(1);
    const TMemberWalkRecord other{stranger, PackPosition(100, 200), PackPosition(320, 64)};
    Execute(MSG_MEMBER_WALK, &other, 12);
    EXPECT_EQ(AgentAt(stranger).CellX(), (320 + 64) / 32);
    EXPECT_EQ(AgentAt(stranger).CellY(), 64 / 32);
}

TEST_F(GameMessagesTest, AClientClockAndStoredValuesLandInTheSourceClientsRecord)
{
    StartServer(2);
    CMessageManager commands(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Code 30 fills the client's values 0 and 1, code 31 its values 2 and 3. All four differ, so a
    // mixed-up slot shows.
    const struct {
        int16_t code;
        int32_t values[2];
    } cases[] = {{MSG_CLIENT_CLOCK, {555, 0}}, {30, {1, 2}}, {31, {3, 4}}};
    for (const auto& c : cases) {
        TMessageEntry entry;
        entry.code = c.code;
        entry.length = 8;
        entry.source = 1;
        entry.flags = kMessageRequest;
        entry.data = std::make_unique<uint8_t[]>(8);
        std::memcpy(entry.data.get(), c.values, 8);
        TransformMessage(entry, commands);
    }
    EXPECT_EQ(m_server.m_clients[1].clock, 555);
    EXPECT_EQ(m_server.m_clients[1].values[0], 1);
    EXPECT_EQ(m_server.m_clients[1].values[1], 2);
    EXPECT_EQ(m_server.m_clients[1].values[2], 3);
    EXPECT_EQ(m_server.m_clients[1].values[3], 4);
    // The values are kept on the server; no command goes out to any client.
    EXPECT_EQ(commands.Count(), 0);
}

} // namespace
