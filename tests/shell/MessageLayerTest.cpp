/*
 * Drives the message queues through game pulses with recording handlers, then checks the packets
 * that sending leaves in the message buffer. A posted message waits in the outgoing queue until a
 * pulse moves it to the inbox. There a command is executed, while a request is transformed into a
 * command that waits in the outgoing queue for the following pulse. The handlers log the pulse
 * they ran in, so the tests can check timing as well as effect. The tests of growth, packing and
 * addressing call SendMessages directly, without a pulse.
 */
#include "core/ByteOrder.h"
#include "shell/GamePulse.h"
#include "core/MessagePacket.h"
#include "shell/ShellTestSupport.h"

#include <cstring>

namespace {

constexpr int16_t kRequestCode = 7;
// Must stay 100 above the request code, the offset TransformToCommand adds.
constexpr int16_t kCommandCode = 107;

// What the handlers saw, by pulse.
struct HandlerLog {
    // Number of the pulse in progress, counted from 1; pulses during a pause count too.
    int pulse = 0;
    std::vector<std::pair<int, int16_t>> transformed;
    std::vector<std::pair<int, int16_t>> executed;
    // A copy of the latest executed payload only, so that it can be read after the entry has left
    // the inbox.
    std::vector<uint8_t> lastPayload;
};
// The handlers get no context argument, so they report through this global, which the fixture
// resets for each test.
HandlerLog g_log;

// A request becomes one command to client 0 carrying the same payload.
void TransformToCommand(const TMessageEntry& entry, CMessageManager& outgoing)
{
    g_log.transformed.push_back({g_log.pulse, entry.code});
    // Goes into the outgoing queue, not the inbox, which is why the command cannot run before the
    // next pulse.
    outgoing.Post(int16_t(entry.code + 100), entry.length, 0, 1, kMessageCommand, entry.data.get());
}

void ExecuteCommand(CMessageManager& inbox, int32_t index, CMessageManager&)
{
    const TMessageEntry& entry = inbox.Entry(index);
    g_log.executed.push_back({g_log.pulse, entry.code});
    // With length 0 the data pointer is null and both ends of the range are equal, which leaves an
    // empty payload.
    g_log.lastPayload.assign(entry.data.get(), entry.data.get() + entry.length);
}

// Sets up a server whose only client is the local one, with both queues acting as that client,
// number 0. Bit 0 of a destination mask therefore means this program.
class MessageLayerTest : public ShellTest {
protected:
    MessageLayerTest()
    {
        g_log = HandlerLog{};
        g_MessageHandlers.execute = ExecuteCommand;
        g_MessageHandlers.transform = TransformToCommand;
        g_MessageManager = new CMessageManager(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_MessageInbox = new CMessageManager(kNoClient, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_GameClock = new CGameClock;
        g_GameClock->Record().tickPeriod = 41;
        g_Server = new CServer;
        g_Server->AddLocalClient(nullptr, 0);
        // The server has to exist by now, because both queues are given its pointer. They were
        // built with kNoClient and take their number and active state here.
        for (CMessageManager* manager : {g_MessageInbox, g_MessageManager}) {
            manager->m_clientNumber = 0;
            manager->m_active = 1;
            manager->SetServer(g_Server);
        }
    }

    void Pulse()
    {
        // Raised before the pulse runs, so that handlers called from inside it log the current
        // number.
        ++g_log.pulse;
        GamePulse(g_GameClock);
    }

    void PostRequest(const char* payload)
    {
        // The terminator is not sent: "walk" travels as 4 bytes.
        g_MessageManager->Post(kRequestCode, uint16_t(std::strlen(payload)), 0, 1, kMessageRequest, payload);
    }
};

TEST_F(MessageLayerTest, RequestIsTransformedInItsPulseAndExecutedInTheNext)
{
    // Pulse 1 moves the request to the inbox and transforms it, pulse 2 executes command 107.
    PostRequest("walk");
    Pulse();
    EXPECT_EQ(g_log.transformed, (std::vector<std::pair<int, int16_t>>{{1, kRequestCode}}));
    EXPECT_TRUE(g_log.executed.empty());
    EXPECT_EQ(g_MessageManager->Count(), 1) << "the command waits in the outgoing queue";
    Pulse();
    EXPECT_EQ(g_log.executed, (std::vector<std::pair<int, int16_t>>{{2, kCommandCode}}));
    EXPECT_EQ(std::string(g_log.lastPayload.begin(), g_log.lastPayload.end()), "walk");
    // One more pulse shows that the command is not run twice and that both queues have drained.
    Pulse();
    EXPECT_EQ(g_log.executed.size(), 1u);
    EXPECT_EQ(g_MessageManager->Count(), 0);
    EXPECT_EQ(g_MessageInbox->Count(), 0);
}

TEST_F(MessageLayerTest, WhilePausedRequestsWaitInTheInbox)
{
    // A pause holds back the transform but not the move to the inbox, hence one entry there and
    // none outgoing. The second paused pulse shows that the request is neither lost nor doubled.
    // After resuming, the usual two pulses follow, numbered 3 and 4.
    g_GameClock->Pause();
    PostRequest("use");
    Pulse();
    Pulse();
    EXPECT_TRUE(g_log.transformed.empty());
    EXPECT_EQ(g_MessageInbox->Count(), 1);
    EXPECT_EQ(g_MessageManager->Count(), 0);
    g_GameClock->Resume();
    Pulse();
    EXPECT_EQ(g_log.transformed, (std::vector<std::pair<int, int16_t>>{{3, kRequestCode}}));
    Pulse();
    EXPECT_EQ(g_log.executed, (std::vector<std::pair<int, int16_t>>{{4, kCommandCode}}));
}

TEST_F(MessageLayerTest, DirectCommandRunsInTheNextPulseAndOtherClientsAreNotCopied)
{
    // A command needs no transform, so it is executed in the first pulse after posting. Mask 1
    // includes the local client; mask 2 does not, and that message never reaches a handler.
    g_MessageManager->Post(46, 0, 0, 1, kMessageCommand, nullptr);
    g_MessageManager->Post(47, 0, 0, 2, kMessageCommand, nullptr); // client 1 only
    EXPECT_EQ(g_MessageManager->Entry(0).data, nullptr) << "no payload for length 0";
    Pulse();
    EXPECT_EQ(g_log.executed, (std::vector<std::pair<int, int16_t>>{{1, 46}}));
    EXPECT_EQ(g_MessageInbox->Count(), 0);
}

TEST_F(MessageLayerTest, UnknownFlagsWarn)
{
    // Flags 0 make it neither a request nor a command, while mask 255 makes sure that it reaches
    // the local inbox.
    g_MessageManager->Post(9, 0, 0, 255, 0, nullptr);
    Pulse();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("Don't know what to do with message !!!"), std::string::npos);
}

TEST_F(MessageLayerTest, FullQueueGrowsByTheStepAfterOneWarning)
{
    CMessageManager& queue = *g_MessageManager;
    ASSERT_EQ(queue.Capacity(), 8192);
    const uint8_t payload[3] = {1, 2, 3};
    // Fills the queue exactly to its capacity, which must not warn yet. The mask keeps the codes
    // within 0 to 63.
    for (int i = 0; i < 8192; ++i)
        queue.Post(int16_t(i & 0x3F), sizeof payload, 0, 1, kMessageCommand, payload);
    EXPECT_TRUE(Boxes().shown.empty());
    // Post returns the count after adding, so 8193 belongs to the entry at index 8192.
    EXPECT_EQ(queue.Post(55, 0, 0, 1, kMessageCommand, nullptr), 8193);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("Problem. Message queue will be reallocated. Your system might crash."),
              std::string::npos);
    EXPECT_EQ(queue.Capacity(), 8192 + 256);
    EXPECT_EQ(queue.Entry(8192).code, 55);
    // The last entry from before the growth still has its payload, so entries survive the
    // reallocation.
    EXPECT_EQ(queue.Entry(8191).data[2], 3);
    queue.Post(55, 0, 0, 1, kMessageCommand, nullptr);
    EXPECT_EQ(Boxes().shown.size(), 1u) << "no second warning until the grown room is used up";
    queue.SendMessages(*g_MessageInbox);
    // The 8192 messages that filled the queue and the two posted after it.
    EXPECT_EQ(g_MessageInbox->Count(), 8194);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Capacity(), 8192 + 256) << "queues never shrink";
}

TEST_F(MessageLayerTest, OneClientPacksNothingButResetsTheLocalBlock)
{
    // A fill pattern that shows whether the start of the buffer was touched: a packet header would
    // put 0xE8, the low byte of 1000, in its first byte.
    std::memset(g_MessageBuffer, 0xAA, 32);
    g_GameClock->Record().processedTicks = 77;
    g_MessageManager->Post(3, 2, 0, 255, kMessageCommand, "ab");
    g_MessageManager->SendMessages(*g_MessageInbox);
    const TMessageBlock block = LocalMessageBlock();
    EXPECT_EQ(BlockMessageCount(block), 0);
    EXPECT_EQ(BlockByteLength(block), 0);
    // The tick count sits at offset 4 of the block, after the two-byte message count and the
    // two-byte length. It is refreshed even when no message is packed.
    EXPECT_EQ(GetLE32(block.bytes + 4), 77);
    EXPECT_EQ(g_MessageBuffer[0], 0xAA) << "no packet header is written";
}

// A server with a remote client: commands for it are packed into its own
// buffer and a packet of them is left in the message buffer.
TEST_F(MessageLayerTest, PacketRoundTrip)
{
    // The added client becomes number 1, addressed by mask 2.
    g_Server->AddClient(nullptr, 5);
    ASSERT_EQ(g_Server->ClientCount(), 2);
    g_GameClock->Record().processedTicks = 1234;
    const uint8_t payload[5] = {9, 8, 7, 6, 5};
    g_MessageManager->Post(12, sizeof payload, 0, 2, kMessageCommand, payload);
    g_MessageManager->Post(13, 0, 0, 2, kMessageCommand, nullptr);
    g_MessageManager->Post(14, 1, 0, 2, kMessageRequest, payload); // a request is not packed
    g_MessageManager->SendMessages(*g_MessageInbox);
    // None of the three masks has bit 0 set, so nothing is delivered locally.
    EXPECT_EQ(g_MessageInbox->Count(), 0);

    TUnpackedPacket packet;
    ASSERT_TRUE(ReadPacket(g_MessageBuffer, kMessageBufferBytes, packet));
    EXPECT_EQ(packet.header.kind, 1000);
    // Each message takes 4 bytes for code and length plus its payload: 9 for the first and 4 for
    // the second, 13 together. The block's own 8 bytes make it 21.
    EXPECT_EQ(packet.header.blockLength, 5 + 4 + 4 + 8) << "message bytes + 8; length 0 packs as 4 bytes";
    EXPECT_EQ(packet.header.source, 0);
    EXPECT_EQ(packet.header.destinations, 2);
    EXPECT_EQ(packet.header.direction, kToClients);
    EXPECT_EQ(packet.count, 2);
    EXPECT_EQ(packet.ticks, 1234);
    ASSERT_EQ(packet.messages.size(), 2u);
    EXPECT_EQ(packet.messages[0].code, 12);
    EXPECT_EQ(packet.messages[0].payload, std::vector<uint8_t>(payload, payload + 5));
    EXPECT_EQ(packet.messages[1].code, 13);
    EXPECT_TRUE(packet.messages[1].payload.empty());

    // The bytes, field by field.
    const uint8_t header[] = {0xE8, 0x03, 21, 0, 0, 2, 1, 0, 2, 0, 13, 0, 0xD2, 0x04, 0, 0, 12, 0, 5, 0};
    // Low bytes come first: 0xE8, 0x03 is 1000 and 0xD2, 0x04 is 1234. The 20 bytes compared end
    // with the first message's code and length, before its payload. The whole packet has 8 + 21 =
    // 29 bytes, so the 28 offered to the reader below are one too few.
    EXPECT_EQ(std::memcmp(g_MessageBuffer, header, sizeof header), 0);
    // Cut short, it is refused.
    EXPECT_FALSE(ReadPacket(g_MessageBuffer, 8 + 8 + 12, packet));
}

TEST_F(MessageLayerTest, ClientWithoutServerPacksOnlyRequests)
{
    // Without a server the queue sends the other way, to the server, and the roles of the flags
    // swap: the request is packed and the command is left out.
    g_MessageManager->SetServer(nullptr);
    g_MessageManager->m_clientNumber = 3;
    g_MessageManager->Post(20, 2, 3, 255, kMessageRequest, "xy");
    g_MessageManager->Post(21, 0, 3, 255, kMessageCommand, nullptr);
    g_MessageManager->SendMessages(*g_MessageInbox);
    TUnpackedPacket packet;
    ASSERT_TRUE(ReadPacket(g_MessageBuffer, kMessageBufferBytes, packet));
    EXPECT_EQ(packet.header.direction, kToServer);
    EXPECT_EQ(packet.header.source, 3);
    // The request was posted to 255, but a packet for the server is addressed with mask 1.
    EXPECT_EQ(packet.header.destinations, 1);
    ASSERT_EQ(packet.messages.size(), 1u);
    EXPECT_EQ(packet.messages[0].code, 20);
    // The command that was not packed is dropped, not kept for a later send.
    EXPECT_EQ(g_MessageManager->Count(), 0);
}

TEST_F(MessageLayerTest, UnaddressableDestinationsAreFatal)
{
    // Together with the local client this makes clients 0 to 3, so mask 4 names a client that
    // exists and the failure is due to the mask alone.
    for (int i = 0; i < 3; ++i)
        g_Server->AddClient(nullptr, i + 1);
    // Client 2 alone: neither one of clients 0 and 1 nor all the others.
    g_MessageManager->Post(30, 0, 0, 4, kMessageCommand, nullptr);
    const FatalResult result = CatchFatal([] { g_MessageManager->SendMessages(*g_MessageInbox); });
    // The text is checked as well, since another fatal error would also set the raised flag.
    EXPECT_TRUE(result.raised);
    EXPECT_NE(result.text.find("Sending messages to more than one but not all clients unsupported !!! (To=4,Amount=0)"),
              std::string::npos);
}

} // namespace
