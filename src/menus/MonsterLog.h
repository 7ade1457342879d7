// The monster log: the diary's third page lists every kind of creature the
// party has killed, by name, with its thumbnail, its kill count and a few
// of its values. Its data object holds the thumbnail index and the text
// groups of "diary_monsterlog.txt", read once when the diary is made.
#pragma once

#include "menus/DiaryPages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAgentClass;

struct TMonsterLogText {
    int32_t number = 0;
    std::string text;
};

struct TMonsterLogGroup {
    // -1 for groups made from the text file.
    int32_t id = -1;
    // Compared without regard to case.
    std::string name;
    // Set by the story; nothing reads it.
    std::string storyText;
    bool hasStoryText = false;
    std::vector<std::unique_ptr<TMonsterLogText>> texts;
};

class CMonsterLogMan {
public:
    // Frees every group and text, then reads "diary_monsterlog.txt" and,
    // when that was read whole, "npc_thumb_idx.txt"; false when a file is
    // missing or a line is malformed (the groups read so far stay).
    bool LoadTexts();
    // The two files' texts as `LoadTexts` reads them.
    bool ReadTexts(const std::string& text);
    bool ReadThumbnails(const std::string& text);
    void Clear();

    // The story's text of the first group with that id; nothing without one.
    void SetEntryText(int32_t id, const char* text);
    // The picture number of a lower-case key; -1 without one.
    int32_t FindThumbnail(const std::string& key) const;
    // The group (made when missing) gets a new empty text with the number.
    void AddEntryById(int32_t id, int32_t number);
    void AddEntryByName(const char* name, int32_t number);

    int32_t GroupCount() const { return int32_t(m_groups.size()); }
    const TMonsterLogGroup* Group(int32_t index) const;
    int32_t GroupId(int32_t index) const;
    int32_t TextCount(int32_t index) const;
    int32_t TextNumber(int32_t index, int32_t text) const;
    // Index or -1.
    int32_t FindGroupById(int32_t id) const;
    int32_t FindGroupByName(const char* name) const;
    int32_t ThumbnailCount() const { return int32_t(m_thumbnails.size()); }

private:
    TMonsterLogGroup& GroupByName(const char* name);

    std::vector<std::unique_ptr<TMonsterLogGroup>> m_groups;
    std::map<std::string, int32_t> m_thumbnails;
};

extern CMonsterLogMan g_MonsterLogMan;

// A creature kind's values as the monster log shows them: 0 and 1 the
// lowest and highest hit points, 2 offense, 3 defense, 4 protection, 5 the
// level, 6 to 9 the resistances (lightning, poison, fire, spirit), 10 the
// bonus flag, 11 the experience gain, 12 sight, 13 hearing, 14 the
// knowledge flags.
void MonsterDisplayStatistics(const CAgentClass& kind, int32_t out[16]);
// The kind's name for the log: its text of group 9, else its own name;
// empty when it has neither.
std::string MonsterDisplayName(int32_t index, const CAgentClass& kind);
// The indices of the kinds with kills, in the log's order: by name without
// regard to case, equal names by the larger index first; kinds without a
// name after the named ones, by the larger index first.
std::vector<int32_t> SortedKilledKinds();

// One item of the monster log's list: a text in its font, or a picture of
// the thumbnail list.
struct TMonsterLogItem {
    std::string text;
    int font = 0;
    int pictureList = -1;
    int picture = -1;
    int x = 0;
    int yStep = 0;
};
// The log's items for the kinds killed, in order; the empty text alone when
// there are none.
std::vector<TMonsterLogItem> BuildMonsterLogItems();

class CMonsterLogPage : public CDiaryPage {
public:
    CMonsterLogPage();

    void Rebuild();
};
