/*
 * Sends one request of each code that is not a game transform through TransformMessage and
 * compares what lands in an outgoing queue with a hand-written row. One queue plays the incoming
 * side and the other the outgoing side, and both are emptied between codes so that the entries
 * under test start at index 0. Warnings are seen through the recorded message boxes. Separate
 * tests cover reading a payload by its length, dropping a repeated use request, and sorting
 * quick-slot numbers into ranges.
 */
#include "agents/MessageCodes.h"
#include "shell/QuickSlotAction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using T = ETransform;
using E = EExecute;

class MessageCodesTest : public testing::Test {
protected:
    MessageCodesTest()
        : m_out(0, nullptr, nullptr, nullptr, nullptr, nullptr),
          m_requests(0, nullptr, nullptr, nullptr, nullptr, nullptr)
    {
        // The recorded boxes, the hooks and the pending request are globals that outlive a test,
        // so leftovers would change counts such as the one box expected per warning.
        Boxes().shown.clear();
        g_QuickSlotHooks = {};
        g_PendingRequest = 0;
    }
    ~MessageCodesTest() override
    {
        g_QuickSlotHooks = {};
        g_MessageManager = nullptr;
    }

    CMessageManager m_out;
    CMessageManager m_requests;
};

// Row n describes code n. A row left out at the end would be zero-filled, giving code 0 with
// payload 0, and would fail against the 48 bytes of code 0.
struct CodeRow {
    int16_t code;
    // Length of the request that is posted, and also the length required of every message made
    // from it.
    int32_t payload;
    ETransform transform;
    // Only compared with the program's table; no message is executed here.
    EExecute execute;
};

// Every code: its payload size and what the server and a client do with it.
const CodeRow kTable[kMessageCodeCount] = {
    {0, 48, T::Forward, E::Executor},   {1, 48, T::Pair, E::Executor},      {2, 16, T::Forward, E::Executor},
    {3, 36, T::Forward, E::Executor},   {4, 36, T::Pair, E::Executor},      {5, 48, T::Forward, E::Executor},
    {6, 48, T::Pair, E::Executor},      {7, 48, T::Forward, E::Executor},   {8, 48, T::Pair, E::Executor},
    {9, 20, T::ToSource, E::Nothing},   {10, 4, T::ToSource, E::Nothing},   {11, 8, T::Game, E::Executor},
    {12, 8, T::Game, E::Nothing},       {13, 8, T::Game, E::Warning},       {14, 0, T::Forward, E::Nothing},
    {15, 4, T::Game, E::Nothing},       {16, 4, T::Ignored, E::Warning},    {17, 20, T::Forward, E::Executor},
    {18, 24, T::Forward, E::Executor},  {19, 48, T::Forward, E::Executor},  {20, 8, T::Forward, E::Executor},
    {21, 16, T::Forward, E::Executor},  {22, 8, T::Forward, E::Executor},   {23, 0, T::Warning, E::Warning},
    {24, 8, T::Ignored, E::Warning},    {25, 0, T::Warning, E::Nothing},    {26, 12, T::Warning, E::Executor},
    {27, 12, T::Game, E::Warning},      {28, 0, T::Game, E::Warning},       {29, 8, T::Forward, E::Nothing},
    {30, 8, T::Game, E::Warning},       {31, 8, T::Game, E::Warning},       {32, 0, T::Warning, E::Warning},
    {33, 0, T::Warning, E::Warning},    {34, 0, T::Warning, E::Warning},    {35, 0, T::Warning, E::Warning},
    {36, 4, T::Game, E::Warning},       {37, 0, T::Game, E::Warning},       {38, 4, T::Ignored, E::Warning},
    {39, 4, T::Ignored, E::Warning},    {40, 4, T::Warning, E::Executor},   {41, 8, T::Warning, E::Executor},
    {42, 8, T::Warning, E::Executor},   {43, 4, T::Game, E::Warning},       {44, 8, T::Game, E::Warning},
    {45, 12, T::Warning, E::Executor},  {46, 32, T::Warning, E::Executor},  {47, 40, T::Game, E::Warning},
    {48, 40, T::Warning, E::Executor},  {49, 12, T::Forward, E::Executor},  {50, 12, T::Forward, E::Executor},
    {51, 56, T::Forward, E::Executor},  {52, 20, T::Forward, E::Executor},  {53, 56, T::Forward, E::Executor},
    {54, 56, T::Forward, E::Executor},  {55, 52, T::Forward, E::Executor},
};

TEST_F(MessageCodesTest, EveryCodeRoundTripsThroughTheServersTransform)
{
    // Rows of the Game kind get the table comparison alone and leave the loop before anything is
    // posted.
    for (const CodeRow& row : kTable) {
        SCOPED_TRACE(row.code);
        const TMessageCodeInfo& info = MessageCodeInfo(row.code);
        EXPECT_EQ(info.payload, row.payload);
        EXPECT_EQ(info.transform, row.transform);
        EXPECT_EQ(info.execute, row.execute);
        // The game's own transforms are the game codes' tests.
        if (row.transform == T::Game)
            continue;
        // A request from client 1 with a payload of its size, bytes numbered.
        std::vector<uint8_t> payload(size_t(row.payload));
        // Numbering from 1 keeps every byte nonzero (the longest payload is 56), so a dropped,
        // zeroed or shifted byte shows in the comparison below.
        for (size_t n = 0; n < payload.size(); ++n)
            payload[n] = uint8_t(n + 1);
        m_requests.ClearQueue();
        // The source is a client number but the destinations are a bit mask: source 1 is client 1,
        // while destinations 1 means client 0. An answer to this source therefore carries mask 2.
        m_requests.Post(row.code, uint16_t(row.payload), 1, 1, kMessageRequest | kMessageCarried,
                        payload.empty() ? nullptr : payload.data());
        m_out.ClearQueue();
        Boxes().shown.clear();
        TransformMessage(m_requests.Entry(0), m_out);
        const int16_t command = kMessageCommand | kMessageCarried;
        struct Posted {
            int16_t code;
            uint8_t destinations;
        };
        // Kept in posting order, because entry n of the outgoing queue is compared with element n.
        std::vector<Posted> expected;
        switch (row.transform) {
        case T::Forward:
            expected = {{row.code, kAllClients}};
            break;
        case T::Pair:
            // The sender gets its own code and everybody else the code before it. For code 1 from
            // client 1 that is code 0 to 0xFD, all bits but bit 1, followed by code 1 to mask 2.
            expected = {{int16_t(row.code - 1), uint8_t(0xFD)}, {row.code, 2}};
            break;
        case T::ToSource:
            expected = {{row.code, 2}};
            break;
        default:
            // Ignored and Warning post nothing, so the expected list stays empty.
            break;
        }
        // Must stop the test on a mismatch, since the loop below reads an entry for each expected
        // element.
        ASSERT_EQ(m_out.Count(), int32_t(expected.size()));
        for (size_t n = 0; n < expected.size(); ++n) {
            const TMessageEntry& out = m_out.Entry(int32_t(n));
            EXPECT_EQ(out.code, expected[n].code);
            EXPECT_EQ(out.destinations, expected[n].destinations);
            // The command is sent in the name of client 0 although the request came from client 1.
            // Its request flag has become the command flag, and the carried flag is kept.
            EXPECT_EQ(out.source, 0);
            EXPECT_EQ(out.flags, command);
            ASSERT_EQ(out.length, row.payload);
            // A payload of length 0 may have null pointers on both sides, which memcmp must not be
            // given.
            if (row.payload) {
                EXPECT_EQ(std::memcmp(out.data.get(), payload.data(), payload.size()), 0);
            }
        }
        // The box count is what tells Warning from Ignored, as neither posts a message.
        EXPECT_EQ(Boxes().shown.size(), row.transform == T::Warning ? 1u : 0u);
    }
}

TEST_F(MessageCodesTest, ObjectPayloadsCarryAllSixteenSemanticBytes)
{
    TObjectRecord record{};
    // Distinct values up to 0xA0 + 15 = 0xAF make the last of the sixteen bytes recognisable after
    // the round trip.
    for (int n = 0; n < kSemanticValueBytes; ++n)
        record.semantics.values[n] = uint8_t(0xA0 + n);
    record.extra = 77;
    m_out.Post(MSG_CREATE_OBJECT, sizeof record, 0, 1, kMessageCommand, &record);
    TObjectRecord back;
    ASSERT_TRUE(ReadPayload(m_out.Entry(0), back));
    EXPECT_EQ(back.semantics.values[15], 0xAF);
    EXPECT_EQ(back.extra, 77);
    // The same record is posted with a smaller length, so it is the entry's length that makes the
    // read fail. The queue was not cleared, which puts this message at index 1.
    m_out.Post(MSG_CREATE_OBJECT, 44, 0, 1, kMessageCommand, &record);
    EXPECT_FALSE(ReadPayload(m_out.Entry(1), back)) << "a short payload is not read";
}

TEST_F(MessageCodesTest, ASecondUseRequestForTheSamePlacePostsNothing)
{
    m_requests.RequestUseObject(3, 100, 200, 1, 0);
    // Differs from the first request in its first and last arguments only. The place 100, 200, 1
    // is the same, so the queue stays at one entry.
    m_requests.RequestUseObject(5, 100, 200, 1, 9);
    EXPECT_EQ(m_requests.Count(), 1) << "whatever the agent";
    // A different third coordinate is enough to make it another place, and the request is queued
    // as entry 1.
    m_requests.RequestUseObject(3, 100, 200, 2, 0);
    ASSERT_EQ(m_requests.Count(), 2);
    TUseObjectRecord record;
    ASSERT_TRUE(ReadPayload(m_requests.Entry(1), record));
    EXPECT_EQ(record.z, 2);
    EXPECT_EQ(m_requests.Entry(1).flags, kMessageRequest | kMessageCarried);
    EXPECT_EQ(m_requests.Entry(1).destinations, 1);
}

TEST_F(MessageCodesTest, QuickSlotRanges)
{
    using K = EQuickSlotKind;
    // Most ranges are tried at their ends and just outside them. The value is the number less the
    // start of its range, as in 883 - 110 = 773 or 8757 - 8502 = 255, except for UseArmedSkill,
    // which keeps the whole number. Numbers in the gaps give None and 0. The range from 500000 is
    // tried at its start and once inside, not at an upper end.
    const struct {
        int32_t number;
        K kind;
        int32_t value;
    } cases[] = {
        {0, K::None, 0},
        {109, K::None, 0},
        {110, K::UseItemOfType, 0},
        {883, K::UseItemOfType, 773},
        {8301, K::UseItemOfType, 8191},
        {8302, K::CastSpell, 0},
        {8401, K::CastSpell, 99},
        {8402, K::None, 0},
        {8501, K::None, 0},
        {8502, K::ArmSkill, 0},
        {8757, K::ArmSkill, 255},
        {8758, K::ResetQuickBar, 0},
        {8759, K::UseArmedSkill, 8759},
        {8761, K::UseArmedSkill, 8761},
        {8762, K::None, 0},
        {8763, K::Shapeshift, 0},
        {8766, K::Shapeshift, 3},
        {8767, K::None, 0},
        {499999, K::None, 0},
        {500000, K::UseItemByStatistic, 0},
        {500042, K::UseItemByStatistic, 42},
    };
    for (const auto& c : cases) {
        const TQuickSlotChoice choice = ClassifyQuickSlotAction(c.number);
        // The number is printed because the loop goes on after a failure and would not otherwise
        // say which case it was.
        EXPECT_EQ(choice.kind, c.kind) << c.number;
        EXPECT_EQ(choice.value, c.value) << c.number;
    }
}

} // namespace
