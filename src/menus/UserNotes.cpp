#include "menus/UserNotes.h"

#include "core/StateFile.h"

#include <vector>

CUserNotes* g_UserNotes = nullptr;

namespace {

constexpr char kUserNotesId[4] = {'N', 'O', 'T', 'E'};

} // namespace

bool CUserNotes::SaveFile(const char* file) const
{
    return WriteStateFile(file, kUserNotesId, {});
}

bool CUserNotes::Load(const char* file)
{
    std::vector<int32_t> words;
    // No note record is known: any word is damage.
    return ReadStateFile(file, kUserNotesId, words) && words.empty();
}

CUserNotes& UserNotes()
{
    if (!g_UserNotes)
        g_UserNotes = new CUserNotes;
    return *g_UserNotes;
}

void DestroyUserNotes()
{
    delete g_UserNotes;
    g_UserNotes = nullptr;
}
