/*
 * Packs queued messages into blocks and reads finished packets back. A block is reset first, then
 * grows by AppendToBlock, which keeps the count and byte length in the block's own header up to
 * date; WritePacketHeader is put in front when the block is complete. ReadPacket goes the other
 * way and checks the lengths against each other before it copies the payloads out.
 */
#include "core/MessagePacket.h"

#include "core/ByteOrder.h"
#include "core/MessageManager.h"

#include <cstring>

uint8_t g_MessageBuffer[kMessageBufferBytes];
uint8_t g_SpareMessageBuffer[kMessageBufferBytes];

TMessageBlock LocalMessageBlock()
{
    return {g_MessageBuffer + kPacketHeaderBytes, kMessageBufferBytes - kPacketHeaderBytes};
}

void ResetBlock(TMessageBlock block, int32_t ticks)
{
    PutLE16(block.bytes, 0);
    PutLE16(block.bytes + 2, 0);
    PutLE32(block.bytes + 4, ticks);
}

int16_t BlockMessageCount(TMessageBlock block)
{
    return GetLE16(block.bytes);
}

uint16_t BlockByteLength(TMessageBlock block)
{
    // The cast keeps lengths above 32767 from being taken as negative.
    return uint16_t(GetLE16(block.bytes + 2));
}

bool AppendToBlock(const TMessageEntry& entry, TMessageBlock block)
{
    // The length in the header gives the place to write. In a fresh block a 10-byte payload starts
    // its message at byte 8 and adds 14 bytes, leaving count 1 and length 14.
    const size_t used = kBlockHeaderBytes + BlockByteLength(block);
    const size_t added = kMessageHeaderBytes + size_t(entry.length);
    // The byte length is 16 bits wide: a block never holds more than that.
    if (used + added > block.capacity || BlockByteLength(block) + added > 0xFFFF)
        return false;
    uint8_t* at = block.bytes + used;
    PutLE16(at, entry.code);
    PutLE16(at + 2, entry.length);
    if (entry.length)
        std::memcpy(at + kMessageHeaderBytes, entry.data.get(), entry.length);
    PutLE16(block.bytes, BlockMessageCount(block) + 1);
    PutLE16(block.bytes + 2, int(BlockByteLength(block) + added));
    return true;
}

void WritePacketHeader(uint8_t* at, uint16_t blockLength, uint8_t source, uint8_t destinations, int16_t direction)
{
    PutLE16(at, kPacketKind);
    PutLE16(at + 2, blockLength);
    at[4] = source;
    at[5] = destinations;
    PutLE16(at + 6, direction);
}

// On failure the packet may already be partly filled, so its contents count only when the result
// is true. Bytes behind the block are tolerated, while the block itself must be used up exactly by
// its messages.
bool ReadPacket(const uint8_t* bytes, size_t size, TUnpackedPacket& packet)
{
    if (size < size_t(kPacketHeaderBytes + kBlockHeaderBytes))
        return false;
    packet.header.kind = GetLE16(bytes);
    packet.header.blockLength = uint16_t(GetLE16(bytes + 2));
    packet.header.source = bytes[4];
    packet.header.destinations = bytes[5];
    packet.header.direction = GetLE16(bytes + 6);
    if (packet.header.kind != kPacketKind)
        return false;
    const uint8_t* block = bytes + kPacketHeaderBytes;
    packet.count = GetLE16(block);
    const size_t length = uint16_t(GetLE16(block + 2));
    packet.ticks = GetLE32(block + 4);
    if (packet.header.blockLength != length + kBlockHeaderBytes ||
        size < size_t(kPacketHeaderBytes + kBlockHeaderBytes) + length || packet.count < 0)
        return false;
    packet.messages.clear();
    const uint8_t* at = block + kBlockHeaderBytes;
    const uint8_t* end = at + length;
    for (int i = 0; i < packet.count; ++i) {
        if (end - at < kMessageHeaderBytes)
            return false;
        TPackedMessage message;
        message.code = GetLE16(at);
        const size_t payload = uint16_t(GetLE16(at + 2));
        at += kMessageHeaderBytes;
        // Compares what is left with the payload before moving on, so the pointer never passes the
        // end of the block.
        if (size_t(end - at) < payload)
            return false;
        message.payload.assign(at, at + payload);
        at += payload;
        packet.messages.push_back(std::move(message));
    }
    return at == end;
}
