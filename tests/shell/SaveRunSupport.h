// Shared by the runs that save and load through typed keys: a playback of
// keys at given frames (the mouse resting in a corner), and one block of a
// saved "data.000".
#pragma once

#include "core/RandomTable.h"
#include "core/InputRecorder.h"
#include "shell/SaveManager.h"

#include <algorithm>
#include <cstring>
#include <span>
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
