// The quest log, kept with a save ("quest_log.000"). The diary does not
// write quest entries yet, so a save holds none.
#pragma once

class CQuestLogMan {
public:
    // False when the file cannot be written whole.
    bool Save(const char* file) const;
    // False, the log untouched, when the file is missing or damaged.
    bool Load(const char* file);
};

extern CQuestLogMan g_QuestLogMan;
