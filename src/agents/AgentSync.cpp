/*
 * Packs an agent's position, destination, fight and death into a small fixed record, and brings a
 * local agent into line with a record received. Lists of records travel as a count followed by the
 * records, all little-endian. Applying a record sets the action, corrects the position if it is
 * too far off, adopts fight and destination, starts a walk where needed and handles death last.
 * Plain agents and npcs share the helper steps but differ in jump threshold, path handling and
 * when they walk.
 */
#include "agents/AgentSync.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentHarm.h"
#include "agents/ClientFight.h"
#include "core/ByteOrder.h"
#include "core/Error.h"

#include <cmath>

namespace {

// The part of the current step already walked, rounded to whole units: a Walkcount of 3 at a
// CellDx of 1.5 gives 5.
int32_t SyncProgressX(const CAgent& agent)
{
    return int32_t(std::lround(double(agent.Walkcount) * double(agent.CellDx)));
}

int32_t SyncProgressY(const CAgent& agent)
{
    return int32_t(std::lround(double(agent.Walkcount) * double(agent.CellDy)));
}

// The jump onto the reported point (x, y); true when it jumped.
bool SyncJump(CAgent& agent, int32_t x, int32_t y, int32_t threshold, bool npc)
{
    // The record's position includes the sender's walk progress, so the local progress is
    // subtracted along with the base and offset.
    const int32_t dx = x - SyncProgressX(agent) - agent.X - agent.Mx;
    const int32_t dy = y - SyncProgressY(agent) - agent.My - agent.Y;
    if (dx < threshold && dy < threshold)
        return false;
    if (npc) {
        // The cast holds because only CNpc::Synchronise passes npc as true. The old path led from
        // the place being left.
        static_cast<CNpc&>(agent).ClearPath();
        DebugPrint("Npc synch caused jump from %d,%d to %d,%d", agent.X + agent.Mx, agent.Y + agent.My, x, y);
    }
    // Walk progress is zeroed so that X plus Mx alone gives the reported point: x 500 with Mx 16
    // stores X as 484. The float copies follow, and the reserved cell is updated once the new
    // position is in place.
    agent.Walkcount = 0;
    agent.CellDx = agent.CellDy = 0.0f;
    agent.X = x - agent.Mx;
    agent.Y = y - agent.My;
    agent.Fx = float(agent.X);
    agent.Fy = float(agent.Y);
    agent.UpdateReservedCell();
    return true;
}

// Unpacks the cell that GetSyncRecord packed and only stores it; the caller starts the walk when
// this returns true.
bool SyncDestination(CAgent& agent, uint32_t destination, bool npc)
{
    const int32_t cx = int32_t(destination % kSyncDestinationStride);
    const int32_t cy = int32_t(destination / kSyncDestinationStride);
    if (cx == agent.CellDestinationX && cy == agent.CellDestinationY)
        return false;
    if (npc)
        DebugPrint("Destination mismatch derived from synch (%d,%d vs %d,%d)", cx, cy, agent.CellDestinationX,
                   agent.CellDestinationY);
    agent.CellDestinationX = cx;
    agent.CellDestinationY = cy;
    return true;
}

// A target of -1 means no fight. A fight already on the right target is left running untouched.
void SyncFight(CAgent& agent, int32_t target)
{
    if (target == -1) {
        if (agent.m_fight)
            agent.StopFight();
        return;
    }
    if (!agent.m_fight) {
        agent.StartFight(target, 0);
    } else if (agent.m_fight->target != target) {
        agent.m_fight->agent = &agent;
        agent.m_fight->SetTarget(target);
    }
}

void SyncDeath(CAgent& agent, const TSyncRecord& record)
{
    // Bit 0 of the flags reports dying or dead. An agent already in either state is not killed
    // again.
    if (!(record.flags & 1) || (agent.StateFlags & (SF_Dying | SF_Dead)))
        return;
    AgentDie(agent, 0);
}

} // namespace

// The fields fill 16 bytes without gaps; ReadSyncRecord must use the same offsets.
void WriteSyncRecord(uint8_t* out, const TSyncRecord& record)
{
    PutLE16(out, record.index);
    PutLE16(out + 2, record.action);
    PutLE32(out + 4, int32_t(record.position));
    PutLE32(out + 8, int32_t(record.destination));
    PutLE16(out + 12, record.fightTarget);
    PutLE16(out + 14, record.flags);
}

TSyncRecord ReadSyncRecord(const uint8_t* in)
{
    TSyncRecord record{};
    record.index = GetLE16(in);
    record.action = GetLE16(in + 2);
    record.position = uint32_t(GetLE32(in + 4));
    record.destination = uint32_t(GetLE32(in + 8));
    record.fightTarget = GetLE16(in + 12);
    record.flags = GetLE16(in + 14);
    return record;
}

std::vector<uint8_t> WriteSyncList(const std::vector<TSyncRecord>& records)
{
    std::vector<uint8_t> bytes(4 + records.size() * kSyncRecordBytes);
    PutLE32(bytes.data(), int32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        WriteSyncRecord(bytes.data() + 4 + i * kSyncRecordBytes, records[i]);
    return bytes;
}

// On failure the list is left empty. Bytes beyond the counted records are ignored.
bool ReadSyncList(const uint8_t* in, size_t size, std::vector<TSyncRecord>& records)
{
    records.clear();
    if (size < 4)
        return false;
    const int32_t count = GetLE32(in);
    // Dividing the available bytes, rather than multiplying the count, keeps a huge count from
    // overflowing; a size below 4 has already been refused, so the subtraction cannot wrap.
    if (count < 0 || size_t(count) > (size - 4) / kSyncRecordBytes)
        return false;
    for (int32_t i = 0; i < count; ++i)
        records.push_back(ReadSyncRecord(in + 4 + size_t(i) * kSyncRecordBytes));
    return true;
}

// ---- agents

int32_t CAgent::GetSyncRecord(TSyncRecord& record) const
{
    const int32_t x = X + Mx + SyncProgressX(*this);
    const int32_t y = Y + My + SyncProgressY(*this);
    record.index = int16_t(Index);
    record.action = CurrentAction;
    // x and y share one number, so x must lie between 0 and the stride minus 1 for the receiver's
    // remainder and quotient to give both back.
    record.position = uint32_t(x) + uint32_t(y) * kSyncPositionStride;
    record.destination = uint32_t(CellDestinationX) + uint32_t(CellDestinationY) * kSyncDestinationStride;
    record.fightTarget = int16_t(m_fight ? m_fight->target : -1);
    record.flags = (StateFlags & (SF_Dying | SF_Dead)) ? 1 : 0;
    return 1;
}

void CAgent::Synchronise(const TSyncRecord& record)
{
    DebugPrint("Synching agent %d", record.index);
    CurrentAction = uint8_t(record.action & 0xFF);
    const int32_t x = int32_t(record.position % kSyncPositionStride);
    const int32_t y = int32_t(record.position / kSyncPositionStride);
    bool moved = SyncJump(*this, x, y, kSyncJump, false);
    // SyncDestination stands first so that it runs even after a jump; the other way round, ||
    // would skip it.
    moved = SyncDestination(*this, record.destination, false) || moved;
    SyncFight(*this, record.fightTarget);
    if (moved) {
        const int32_t px = x + SyncProgressX(*this);
        const int32_t py = y + SyncProgressY(*this);
        // Converts the point to a cell on the slanted grid: with no walk progress, x 100 and y 64
        // give column 164 / 32 = 5 and row 2. No walk starts if that is already the destination.
        const int32_t column = (px + py) / 32;
        const int32_t row = py / 32;
        if (column != CellDestinationX || row != CellDestinationY) {
            DebugPrint("Agent synch causes move from %d,%d to %d,%d", column, row, CellDestinationX,
                       CellDestinationY);
            MoveTo(CellDestinationX, CellDestinationY);
        }
    }
    SyncDeath(*this, record);
}

void CNpc::Synchronise(const TSyncRecord& record)
{
    DebugPrint("Synching npc %d", record.index);
    CurrentAction = uint8_t(record.action & 0xFF);
    const int32_t x = int32_t(record.position % kSyncPositionStride);
    const int32_t y = int32_t(record.position / kSyncPositionStride);
    // Party members use the same threshold as plain agents; other npcs have their own.
    const int32_t threshold = (StateFlags & SF_PartyMember) ? kSyncJump : kSyncNpcJump;
    bool moved = SyncJump(*this, x, y, threshold, true);
    SyncFight(*this, record.fightTarget);
    moved = SyncDestination(*this, record.destination, true) || moved;
    // A jump has cleared the path, so the walk is ordered again even when the destination is
    // unchanged.
    if (moved) {
        DebugPrint("Agent synch causes move from %d,%d to %d,%d (wc=%d)", CellX(), CellY(), CellDestinationX,
                   CellDestinationY, Walkcount);
        // The flag is set only when the move was accepted and left the npc with a path.
        if (MoveTo(CellDestinationX, CellDestinationY) && HasPath()) {
            Synchparameter |= 1;
            DebugPrint("Agent synch found path and set flag");
        }
    }
    SyncDeath(*this, record);
}
