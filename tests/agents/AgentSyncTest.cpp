/*
 * Checks the record that brings an agent in line with a reported state: its byte layout, the
 * fields GetSyncRecord fills and what Synchronise changes. Most tests take a record from an agent,
 * alter its position, target or flags and give it back to the same agent, so that any change comes
 * from the altered field.
 */
#include "FightFixture.h"

#include "agents/AgentSync.h"

#include <cstring>

namespace {

class AgentSyncTest : public FightFixture {
protected:
    // The record of an agent with its reported point moved by (dx, dy).
    static TSyncRecord RecordAt(const CAgent& agent, int32_t dx, int32_t dy)
    {
        TSyncRecord record{};
        agent.GetSyncRecord(record);
        // Position is x + y * stride, so it is split, moved and packed again. The moved x must
        // stay from 0 to below the stride, or it would spill into y.
        const int32_t x = int32_t(record.position % kSyncPositionStride) + dx;
        const int32_t y = int32_t(record.position / kSyncPositionStride) + dy;
        record.position = uint32_t(x) + uint32_t(y) * kSyncPositionStride;
        return record;
    }
};

TEST_F(AgentSyncTest, RecordBytesRoundTrip)
{
    const TSyncRecord record{-2, 0x1F3, 0x89ABCDEF, 2049 * 7 + 5, 300, 1};
    uint8_t bytes[kSyncRecordBytes] = {};
    WriteSyncRecord(bytes, record);
    // Sixteen bytes with the low byte first: -2 becomes FE FF, and the destination 2049 * 7 + 5 =
    // 14348 = 0x380C becomes 0C 38 00 00.
    const uint8_t expected[kSyncRecordBytes] = {0xFE, 0xFF, 0xF3, 0x01, 0xEF, 0xCD, 0xAB, 0x89,
                                                0x0C, 0x38, 0x00, 0x00, 0x2C, 0x01, 0x01, 0x00};
    EXPECT_TRUE(std::equal(bytes, bytes + kSyncRecordBytes, expected));
    const TSyncRecord back = ReadSyncRecord(bytes);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);

    std::vector<uint8_t> list = WriteSyncList({record, back});
    ASSERT_EQ(list.size(), 4u + 2 * kSyncRecordBytes);
    std::vector<TSyncRecord> read;
    ASSERT_TRUE(ReadSyncList(list.data(), list.size(), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].fightTarget, 300);
    EXPECT_FALSE(ReadSyncList(list.data(), list.size() - 1, read)) << "cut short";
    // The list starts with a 4-byte count, low byte first. Byte 3 holds its sign bit, so 0x80
    // there turns the count of 2 negative.
    list[3] = 0x80;
    EXPECT_FALSE(ReadSyncList(list.data(), list.size(), read)) << "negative count";
}

TEST_F(AgentSyncTest, GetSyncRecordFields)
{
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    a.CurrentAction = 9;
    // The reported point adds Walkcount times the cell step: 3 * 1.5 = 4.5 and 3 * -0.5 = -1.5.
    // Both end in a half, so they also fix the rounding.
    a.Walkcount = 3;
    a.CellDx = 1.5f;
    a.CellDy = -0.5f;
    a.CellDestinationX = 120;
    a.CellDestinationY = 41;
    TSyncRecord record{};
    EXPECT_EQ(a.GetSyncRecord(record), 1);
    EXPECT_EQ(record.index, a.Index);
    EXPECT_EQ(record.action, 9);
    // nearest(4.5) = 5 (away from zero), nearest(-1.5) = -2.
    EXPECT_EQ(record.position, uint32_t(a.X + a.Mx + 5) + uint32_t(a.Y + a.My - 2) * 32768u);
    EXPECT_EQ(record.destination, 120u + 41u * 2049u);
    EXPECT_EQ(record.fightTarget, -1);
    EXPECT_EQ(record.flags, 0);
    a.m_fight = std::make_unique<CAgentFight>();
    a.m_fight->target = b.Index;
    a.StateFlags |= SF_Dead;
    a.GetSyncRecord(record);
    EXPECT_EQ(record.fightTarget, b.Index);
    EXPECT_EQ(record.flags, 1);
}

// A base agent jumps at 32 pixels behind the reported point, never ahead of
// it; a non-party NPC at 96, a party member at 32.
TEST_F(AgentSyncTest, JumpThresholds)
{
    CAgent base;
    base.X = 1000;
    base.Y = 1000;
    base.CellDestinationX = base.CellX();
    base.CellDestinationY = base.CellY();
    TSyncRecord record = RecordAt(base, 40, 0);
    // The cell that belongs to the moved point: column 2040 / 32 = 63 and row 1000 / 32 = 31. The
    // row division is done before the multiplication by 2049 and must drop its remainder.
    record.destination = uint32_t((1040 + 1000) / 32 + 1000 / 32 * 2049);
    base.Synchronise(record);
    EXPECT_EQ(base.X, 1040) << "40 pixels to the left of the report: jumps";
    record = RecordAt(base, -40, 0);
    base.Synchronise(record);
    EXPECT_EQ(base.X, 1040) << "40 to its right: stays";

    CNpc& npc = AddFighter(kColumn, kRow, kFightAlignmentA);
    const int32_t y = npc.Y;
    // 64 lies between the two thresholds, so the same report leaves an ordinary NPC in place and
    // moves it once the party flag is set.
    npc.Synchronise(RecordAt(npc, 0, 64));
    EXPECT_EQ(npc.Y, y) << "64 pixels: an NPC stays";
    npc.StateFlags |= SF_PartyMember;
    npc.Synchronise(RecordAt(npc, 0, 64));
    EXPECT_EQ(npc.Y, y + 64);
    EXPECT_NE(std::find(s_debugLines.begin(), s_debugLines.end(), std::string("Synching npc 0")), s_debugLines.end());
}

TEST_F(AgentSyncTest, FightTargetAndDeath)
{
    m_gameClock.Record().gameTicks = 150;
    CNpc& a = AddFighter(kColumn, kRow, kFightAlignmentA);
    CNpc& b = AddFighter(kColumn + 1, kRow, kFightAlignmentB);
    CNpc& c = AddFighter(kColumn + 2, kRow, kFightAlignmentB);
    // One record is reused and altered step by step. Its position is the agent's own, so no jump
    // mixes with the fight changes.
    TSyncRecord record = RecordAt(a, 0, 0);
    a.Synchronise(record);
    EXPECT_EQ(a.m_fight, nullptr) << "target -1 without a fight changes nothing";
    record.fightTarget = int16_t(b.Index);
    a.Synchronise(record);
    ASSERT_NE(a.m_fight, nullptr);
    EXPECT_EQ(a.m_fight->target, b.Index);
    // A different target while a fight is running must redirect it, and -1 afterwards must end it.
    record.fightTarget = int16_t(c.Index);
    a.Synchronise(record);
    EXPECT_EQ(a.m_fight->target, c.Index);
    record.fightTarget = -1;
    a.Synchronise(record);
    EXPECT_EQ(a.m_fight, nullptr);

    // The target is still -1 here, so the death flag is the only thing left to act on.
    record.flags = 1;
    a.Synchronise(record);
    EXPECT_TRUE(a.StateFlags & SF_Dead) << "without a death animation the fighter dies at once";
    // A dying agent is left to its death: dying again would end it at once.
    a.StateFlags = (a.StateFlags & ~uint32_t(SF_Dead)) | SF_Dying;
    a.Synchronise(record);
    EXPECT_TRUE(a.StateFlags & SF_Dying) << "already dying";
    EXPECT_FALSE(a.StateFlags & SF_Dead) << "already dying";
}

} // namespace
