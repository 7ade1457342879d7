// The diary's and the maps' files: the first byte picks the file, the rest
// is its bytes. 0: the notes of a save ("mapflags.000"), their headers made
// and the notes packed again; 1: the written notes of the user's data
// ("dat\usernotes.bin"); 2: the diary flags' text; 3: the quest log of a
// save ("quest_log.000") over a few quests, every entry's times formatted
// and the log saved again; 4: the quest texts ("diary_quests.txt"); 5 and 6:
// the monster log's texts and thumbnail index.
#include "fuzz/FuzzDiary.h"
#include "fuzz/FuzzSupport.h"

#include "menus/MonsterLog.h"
#include "menus/QuestLogMan.h"
#include "menus/UserNotes.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kNotesPath[] = "mapflags.000";
constexpr char kQuestLogPath[] = "quest_log.000";

void ShowNotes(CUserNotes& notes)
{
    for (int32_t list = 0; list < kUserNoteLists; ++list)
        for (int32_t i = 0; i < notes.Count(list); ++i) {
            NoteDateText(*notes.Note(list, i));
            NoteHeaderText(*notes.Note(list, i));
        }
    notes.Pack();
}

void ShowQuests(CQuestLogMan& quests)
{
    for (int n = 0; n < quests.CountQuests(); ++n) {
        const TQuestEntry* quest = quests.GetQuest(n);
        quest->started.Format();
        quest->changed.Format();
        for (int sub = 0; sub < quests.CountSubEntries(quest->id); ++sub)
            quests.GetSubEntry(quest->id, sub)->changed.Format();
    }
}

void ReadDiaryFile(uint8_t file, const uint8_t* data, size_t size)
{
    switch (file) {
    case 0: {
        FuzzWriteFile(kNotesPath, data, size);
        CUserNotes notes;
        // What a damaged file holds is shown too.
        notes.Load(kNotesPath);
        ShowNotes(notes);
        break;
    }
    case 1: {
        FuzzWriteFile(kUserNotesFile, data, size);
        FILE* stream = GameFopen(kUserNotesFile, "rb");
        CUserNotes notes;
        const bool refused = FuzzGuarded([&] { notes.Read(stream, true); });
        std::fclose(stream);
        if (!refused)
            ShowNotes(notes);
        break;
    }
    case 2: {
        CUserNotes notes;
        notes.MergeDiaryFlagsText(FuzzText(data, size));
        notes.SetNoteState(1, 1, 0);
        ShowNotes(notes);
        break;
    }
    case 3: {
        CQuestLogMan quests;
        if (!quests.ReadTexts(kFuzzQuestText))
            std::abort();
        FuzzWriteFile(kQuestLogPath, data, size);
        if (quests.Load(kQuestLogPath)) {
            ShowQuests(quests);
            quests.Save(kQuestLogPath);
        }
        break;
    }
    case 4: {
        CQuestLogMan quests;
        quests.ReadTexts(FuzzText(data, size));
        quests.SetQuestState(1, 1);
        ShowQuests(quests);
        break;
    }
    case 5: {
        CMonsterLogMan monsters;
        monsters.ReadTexts(FuzzText(data, size));
        monsters.AddEntryById(1, 1);
        monsters.SetEntryText(1, "fuzz");
        for (int32_t i = 0; i < monsters.GroupCount(); ++i)
            monsters.TextCount(i);
        break;
    }
    default: {
        CMonsterLogMan monsters;
        monsters.ReadThumbnails(FuzzText(data, size));
        monsters.FindThumbnail("rat");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    FuzzGuarded([&] { ReadDiaryFile(data[0] % 7, data + 1, size - 1); });
    return 0;
}
