// The traps as a save's data file holds them: its trap block read back by a
// manager of its own.
#pragma once

#include "WorldPlayback.h"
#include "core/SaveStream.h"
#include "world/TrapManager.h"

#include <cstdio>
#include <string>

inline bool ReadSavedTraps(const std::string& path, CTrapManager& traps)
{
    const size_t start = playback::SavedBlockStart(ReadBinaryFile(path), kBlockTraps);
    if (start == 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fseek(file, long(start), SEEK_SET);
    FILE* previous = g_SaveStream.GetFile();
    g_SaveStream.SetFile(file);
    traps.LoadState();
    g_SaveStream.SetFile(previous);
    std::fclose(file);
    return true;
}
