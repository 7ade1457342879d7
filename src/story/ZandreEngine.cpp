#include "story/ZandreEngine.h"

#include "core/StateFile.h"

#include <vector>

TZandreEngineState g_ZandreEngine;

namespace {

constexpr char kZandreStateId[4] = {'S', 'T', 'R', 'Y'};

} // namespace

bool SaveZandre(const char* file)
{
    return WriteStateFile(file, kZandreStateId, {});
}

bool LoadZandre(const char* file)
{
    std::vector<int32_t> words;
    // No story record is known: any word is damage.
    return ReadStateFile(file, kZandreStateId, words) && words.empty();
}
