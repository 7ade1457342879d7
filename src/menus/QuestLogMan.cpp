#include "menus/QuestLogMan.h"

#include "core/StateFile.h"

#include <vector>

CQuestLogMan g_QuestLogMan;

namespace {

constexpr char kQuestLogId[4] = {'Q', 'L', 'O', 'G'};

} // namespace

bool CQuestLogMan::Save(const char* file) const
{
    return WriteStateFile(file, kQuestLogId, {});
}

bool CQuestLogMan::Load(const char* file)
{
    std::vector<int32_t> words;
    // No quest entry is known: any word is damage.
    return ReadStateFile(file, kQuestLogId, words) && words.empty();
}
