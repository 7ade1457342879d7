// The quest log: every quest and sub-entry of "diary_quests.txt" with the
// state the story gave it and two game-time stamps, kept with a save in
// "quest_log.000". The diary's first page shows it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A moment of the game's time of day; three little-endian int32 on disk.
struct TGameTime {
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;

    // The time of day now (all 0 without one).
    void SetNow();
    // Language text 164-167 of group 10000 by the day, filled with
    // n = day + 1, the hour and the minute; at most 63 characters.
    std::string Format() const;
    // The text chosen for day n = day + 1.
    static int32_t FormatTextId(int32_t n);
    bool IsLaterThan(const TGameTime& other) const;
};
bool operator==(const TGameTime& a, const TGameTime& b);


struct TQuestEntry {
    int32_t id = 0;
    int32_t parent = 0;
    uint8_t expanded = 1;
    std::string title;
    std::string description;
    TGameTime started;
    TGameTime changed;
    int32_t state = 0;
    uint8_t flag = 0;
};

class CQuestLogMan {
public:
    static constexpr const char* kTextFile = "diary_quests.txt";

    // Frees all entries, then reads the language's "diary_quests.txt"; false
    // when it cannot be opened or a group is cut short.
    bool LoadTexts();
    // Reads groups from text (the text reader's grammar); false when a group
    // is cut short.
    bool ReadTexts(const std::string& text);

    // False when the file cannot be written whole.
    bool Save(const char* file) const;
    // Reads the ML3ID, ML2ID or legacy form; false, the log untouched, when
    // the file is missing or damaged.
    bool Load(const char* file);

    bool SetQuestState(int32_t id, int32_t state);
    bool SetQuestFlag(int32_t id, uint8_t flag);

    int CountQuests() const;
    TQuestEntry* GetQuest(int n) const;
    int CountSubEntries(int32_t parent) const;
    TQuestEntry* GetSubEntry(int32_t parent, int n) const;
    TQuestEntry* FindEntry(int32_t id) const;

    uint8_t GetFilter() const { return m_filter; }
    uint8_t ToggleFilter() { return m_filter = m_filter ? 0 : 1; }
    int32_t GetMarkedQuest() const { return m_markedQuest; }
    void SetMarkedQuest(int32_t id) { m_markedQuest = id; }

    void AddEntry(int32_t id, int32_t parent, const char* title, const char* description = "");
    // Drops every entry; the filter and the marked quest stay.
    void Clear();
    // A new game: every entry back to no state, the filter off, no mark.
    void ResetStates();

private:
    std::map<int32_t, std::unique_ptr<TQuestEntry>> m_quests;
    uint8_t m_filter = 0;
    int32_t m_markedQuest = -1;
};

extern CQuestLogMan g_QuestLogMan;
