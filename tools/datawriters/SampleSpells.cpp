#include "tools/datawriters/SampleSpells.h"

#include "platform/win32/GamePath.h"

#include <cstdio>
#include <filesystem>
#include <string>

const std::vector<CSpellTiming>& SampleSpellTimings()
{
    // type, levels [min, max), cast, connect, execute, after
    static const std::vector<CSpellTiming> timings = {
        {22, 0, 100, 12, 0, 6, 0},
        {17, 0, 100, 4, 4, 24, 8},
        {57, 0, 50, 2, 2, 10, 2},
        {57, 50, 100, 2, 2, 20, 2},
        // The hero's blessing: the raised hands held for a short while.
        {0, 0, 100, 8, 4, 16, 4},
    };
    return timings;
}

bool WriteSampleSpells(const char* folder)
{
    const std::string text =
        CMagicVisualManager::TimingText(SampleSpellTimings(), "type, levels from and below, cast, connect, execute, after");
    const std::string path = (std::filesystem::path(folder) / "dat" / "magic.dat").string();
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}
