// The packed form of queued messages: a packet is an 8-byte header and one
// message block; a block is an 8-byte header and the messages, each an int16
// code, a uint16 payload length and the payload. Little-endian, no gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TMessageEntry;

constexpr int16_t kPacketKind = 1000;
constexpr int16_t kToClients = 1;
constexpr int16_t kToServer = 2;
constexpr int kPacketHeaderBytes = 8;
constexpr int kBlockHeaderBytes = 8;
constexpr int kMessageHeaderBytes = 4;

// One block of 4 MB for the local packets, and one more never used.
constexpr size_t kMessageBufferBytes = 4194304;
extern uint8_t g_MessageBuffer[kMessageBufferBytes];
extern uint8_t g_SpareMessageBuffer[kMessageBufferBytes];
// A remote client's own buffer.
constexpr size_t kClientMessageBufferBytes = 16384;

// A block at `bytes` with room for `capacity` bytes, header included.
struct TMessageBlock {
    uint8_t* bytes = nullptr;
    size_t capacity = 0;
};

// The block inside g_MessageBuffer, behind the packet header.
TMessageBlock LocalMessageBlock();

// Count 0, byte length 0, the clock's processed ticks.
void ResetBlock(TMessageBlock block, int32_t ticks);
int16_t BlockMessageCount(TMessageBlock block);
uint16_t BlockByteLength(TMessageBlock block);
// Appends the entry's code, length and payload; false, and the block
// unchanged, when it would not fit.
bool AppendToBlock(const TMessageEntry& entry, TMessageBlock block);
// The packet header at `at`: the block length is the block's message bytes + 8.
void WritePacketHeader(uint8_t* at, uint16_t blockLength, uint8_t source, uint8_t destinations, int16_t direction);

struct TPacketHeader {
    int16_t kind = 0;
    uint16_t blockLength = 0;
    uint8_t source = 0;
    uint8_t destinations = 0;
    int16_t direction = 0;
};

struct TPackedMessage {
    int16_t code = 0;
    std::vector<uint8_t> payload;
};

struct TUnpackedPacket {
    TPacketHeader header;
    int16_t count = 0;
    int32_t ticks = 0;
    std::vector<TPackedMessage> messages;
};

// Reads a packet of `size` bytes; false when it is not one or runs past the end.
bool ReadPacket(const uint8_t* bytes, size_t size, TUnpackedPacket& packet);
