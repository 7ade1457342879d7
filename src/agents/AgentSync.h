// The synchronisation record: how the server describes an agent to a
// remote client (16 bytes, little-endian), and the sync lists of the
// messages that carry them (an int32 count, then the records).
#pragma once

#include "core/Server.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TSyncRecord {
    int16_t index;
    // Only the low byte is applied.
    int16_t action;
    // x + y × 32768 of the pixel position including the running step.
    uint32_t position;
    // Destination cell: column + row × 2049.
    uint32_t destination;
    // The fight's target, -1 without a fight component.
    int16_t fightTarget;
    // 1: dying or dead.
    int16_t flags;
};
static_assert(sizeof(TSyncRecord) == kSyncRecordBytes);
static_assert(offsetof(TSyncRecord, position) == 4);
static_assert(offsetof(TSyncRecord, fightTarget) == 12);

constexpr uint32_t kSyncPositionStride = 32768;
constexpr uint32_t kSyncDestinationStride = 2049;
// Distance from the reported position that makes an agent jump: base
// agents and party members, other promoted agents.
constexpr int32_t kSyncJump = 32;
constexpr int32_t kSyncNpcJump = 96;

void WriteSyncRecord(uint8_t* out, const TSyncRecord& record);
TSyncRecord ReadSyncRecord(const uint8_t* in);
// A sync list: the count, then the records.
std::vector<uint8_t> WriteSyncList(const std::vector<TSyncRecord>& records);
// False when the bytes are cut short or the count is negative.
bool ReadSyncList(const uint8_t* in, size_t size, std::vector<TSyncRecord>& records);
