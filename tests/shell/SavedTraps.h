// The traps as a save's data file holds them: its trap block read back by a
// manager of its own.
#pragma once

#include "core/SaveStream.h"
#include "shell/SaveManager.h"
#include "support/TestSupport.h"
#include "world/TrapManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

inline bool ReadSavedTraps(const std::string& path, CTrapManager& traps)
{
    const Bytes data = ReadBinaryFile(path);
    const char* tag = SaveBlockTag(kBlockTraps);
    const size_t tagLength = std::strlen(tag) + 1;
    Bytes marker(4 + tagLength);
    marker[0] = uint8_t(tagLength);
    std::memcpy(marker.data() + 4, tag, tagLength);
    const auto at = std::search(data.begin(), data.end(), marker.begin(), marker.end());
    if (at == data.end())
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fseek(file, long(at - data.begin()) + long(marker.size()), SEEK_SET);
    FILE* previous = g_SaveStream.GetFile();
    g_SaveStream.SetFile(file);
    traps.LoadState();
    g_SaveStream.SetFile(previous);
    std::fclose(file);
    return true;
}
