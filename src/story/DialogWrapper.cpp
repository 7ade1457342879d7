#include "story/DialogWrapper.h"

#include "core/StateFile.h"

#include <vector>

CDialogWrapper g_DialogWrapper;

namespace {

constexpr char kDialogStateId[4] = {'D', 'L', 'G', 'S'};

} // namespace

bool CDialogWrapper::Save(const char* file) const
{
    return WriteStateFile(file, kDialogStateId, {});
}

bool CDialogWrapper::Load(const char* file)
{
    std::vector<int32_t> words;
    // No conversation record is known: any word is damage.
    return ReadStateFile(file, kDialogStateId, words) && words.empty();
}
