// Shared by the runs that save and load through typed keys: a playback of
// keys at given frames (the mouse resting in a corner), one block or all
// blocks of a saved "data.000", and the masks of what a load does not keep.
#pragma once

#include "agents/AgentRecord.h"
#include "agents/AgentSave.h"
#include "core/ByteOrder.h"
#include "core/RandomTable.h"
#include "core/InputRecorder.h"
#include "shell/SaveManager.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct TPlaybackKey {
    int frame;
    int key;
    int modifiers;
};

inline void WriteKeyPlayback(const char* path, std::span<const TPlaybackKey> keys, int frames)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < frames; ++frame) {
        TMouseState mouse;
        mouse.x = 20;
        mouse.y = 20;
        recorder.RecordMouse(mouse);
        for (const TPlaybackKey& key : keys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        recorder.NextFrame();
    }
    recorder.Close();
}

// The bytes of a save's block, behind its tag up to the next block's tag
// (to the end for the last block); empty when the block is not there.
inline std::vector<unsigned char> SavedBlockBytes(const std::vector<unsigned char>& data, int block)
{
    const auto marker = [](int which) {
        const char* tag = SaveBlockTag(which);
        const size_t length = std::strlen(tag) + 1;
        std::vector<unsigned char> bytes(4 + length);
        bytes[0] = uint8_t(length);
        std::memcpy(bytes.data() + 4, tag, length);
        return bytes;
    };
    const std::vector<unsigned char> start = marker(block);
    const auto from = std::search(data.begin(), data.end(), start.begin(), start.end());
    if (from == data.end())
        return {};
    auto to = data.end();
    if (block + 1 < kSaveBlockCount) {
        const std::vector<unsigned char> next = marker(block + 1);
        to = std::search(from, data.end(), next.begin(), next.end());
    }
    return std::vector<unsigned char>(from + long(start.size()), to);
}

// The blocks of "data.000" by tag, in the stream's order; the banner and the
// difficulty come first under "".
inline std::vector<std::pair<std::string, Bytes>> SaveBlocks(const Bytes& data)
{
    std::vector<std::pair<std::string, Bytes>> blocks;
    size_t start = 0;
    std::string name;
    size_t from = 0;
    for (int block = 0; block <= kSaveBlockCount; ++block) {
        size_t at = data.size();
        size_t tagBytes = 0;
        if (block < kSaveBlockCount) {
            const char* tag = SaveBlockTag(block);
            const size_t length = std::strlen(tag) + 1;
            Bytes marker(4 + length);
            marker[0] = uint8_t(length);
            std::memcpy(marker.data() + 4, tag, length);
            const auto found = std::search(data.begin() + long(from), data.end(), marker.begin(), marker.end());
            if (found == data.end())
                return blocks;
            at = size_t(found - data.begin());
            tagBytes = marker.size();
        }
        blocks.push_back({name, Bytes(data.begin() + long(start), data.begin() + long(at))});
        if (block < kSaveBlockCount)
            name = SaveBlockTag(block);
        start = from = at + tagBytes;
    }
    return blocks;
}

inline void ZeroBytes(Bytes& bytes, size_t at, size_t count)
{
    for (size_t i = at; i < at + count && i < bytes.size(); ++i)
        bytes[i] = 0;
}

// The clock's start, last animation and last accounting times are timer
// readings (a load sets them to now) and its animation counter counts frames,
// paused or not.
inline void MaskClockReadings(Bytes& saved, Bytes& again)
{
    for (Bytes* block : {&saved, &again})
        for (size_t field : {4, 6, 7, 8})
            ZeroBytes(*block, 4 * field, 4);
}

// A load starts every agent without a fight and every promoted agent without
// an action sequence; the record's words that say whether one is there.
inline void MaskAgentRunState(Bytes& saved, Bytes& again)
{
    static const uint8_t kTag[] = {8, 0, 0, 0, 'n', 'e', 'w', ' ', 'n', 'p', 'c', 0};
    for (Bytes* block : {&saved, &again}) {
        auto at = block->begin();
        while ((at = std::search(at, block->end(), std::begin(kTag), std::end(kTag))) != block->end()) {
            const size_t kind = size_t(at - block->begin()) + sizeof kTag;
            const size_t record = kind + 4;
            ZeroBytes(*block, record + offsetof(TAgentRecord, fightSlot), 4);
            if (kind + 4 <= block->size() && GetLE32(block->data() + kind) >= kSavedNpc)
                ZeroBytes(*block, record + kBaseRecordBytes + offsetof(TNpcRecord, actionSequenceSlot), 4);
            at += sizeof kTag;
        }
    }
}
