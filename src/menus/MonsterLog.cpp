/*
 * Builds the diary's list of killed creature kinds and keeps the text groups and thumbnail numbers
 * read from two diary files. SortedKilledKinds picks the kinds with kills from the agent manager
 * and orders them by display name, BuildMonsterLogItems turns each into an optional picture and
 * lines of text, and CMonsterLogPage::Rebuild hands these items to the page's list. The list takes
 * nothing but thumbnail numbers from g_MonsterLogMan, so these have to be loaded before the page
 * is built, or it shows text alone.
 */
#include "menus/MonsterLog.h"

#include "agents/AgentManager.h"
#include "core/Translator.h"
#include "menus/DiaryList.h"
#include "menus/DiaryTextFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

CMonsterLogMan g_MonsterLogMan;

namespace {

constexpr size_t kMonsterLineLength = 4095;
constexpr int32_t kMonsterNameGroup = 9;
constexpr int32_t kMonsterTextGroup = 10000;
constexpr int kThumbnailList = 10;
constexpr int kMonsterNameFont = 41;
constexpr int kMonsterValueFont = 40;
constexpr int kMonsterTextX = 120;

std::string LowerCase(std::string text)
{
    // tolower is defined for unsigned char values and EOF; without the cast a byte above 127 would
    // be negative where char is signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "%s %d": a word and an integer; false when the line does not start so.
bool ScanNameAndNumber(const std::string& line, std::string& name, int32_t& number)
{
    // %s has no width limit, so the buffer holds the longest possible word, the whole line, plus
    // its terminator.
    std::vector<char> word(line.size() + 1);
    int value = 0;
    // Text after the number is ignored: "wolf 12 x" gives "wolf" and 12. A name with a space
    // fails, since in "big wolf 3" the %d meets "wolf". The outputs stay untouched on failure.
    if (std::sscanf(line.c_str(), "%s %d", word.data(), &value) != 2)
        return false;
    name = word.data();
    number = int32_t(value);
    return true;
}

const char* MonsterLogText(int32_t id)
{
    return g_Translator.GetText(kMonsterTextGroup, id);
}

std::string MonsterValueLine(const char* label, int32_t value)
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s %d", label, int(value));
    return text;
}

std::string MonsterRangeLine(const char* low, int32_t lowValue, const char* high, int32_t highValue)
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s %d %s %d", low, int(lowValue), high, int(highValue));
    return text;
}

} // namespace

// ---- CMonsterLogMan

void CMonsterLogMan::Clear()
{
    m_groups.clear();
    m_thumbnails.clear();
}

// Finds the group or appends one spelled as in this first call. The name must not be null. Groups
// are held by pointer, so the returned reference survives growth of the vector and ends with
// Clear.
TMonsterLogGroup& CMonsterLogMan::GroupByName(const char* name)
{
    const int32_t found = FindGroupByName(name);
    if (found >= 0)
        return *m_groups[size_t(found)];
    auto group = std::make_unique<TMonsterLogGroup>();
    group->name = name;
    m_groups.push_back(std::move(group));
    return *m_groups.back();
}

// Each record takes two lines: "wolf 3", then the text itself. Records are appended, so a repeated
// name and number gives a second entry, and reading again without Clear adds to what is there.
bool CMonsterLogMan::ReadTexts(const std::string& text)
{
    size_t at = 0;
    std::string line;
    while (NextDiaryLine(text, at, line, kMonsterLineLength)) {
        std::string name;
        int32_t number = 0;
        if (!ScanNameAndNumber(line, name, number))
            return false;
        std::string body;
        if (!NextDiaryLine(text, at, body, kMonsterLineLength))
            return false;
        auto entry = std::make_unique<TMonsterLogText>();
        entry->number = number;
        entry->text = body;
        GroupByName(name.c_str()).texts.push_back(std::move(entry));
    }
    return true;
}

bool CMonsterLogMan::ReadThumbnails(const std::string& text)
{
    size_t at = 0;
    std::string line;
    while (NextDiaryLine(text, at, line, kMonsterLineLength)) {
        std::string key;
        int32_t number = 0;
        if (!ScanNameAndNumber(line, key, number))
            return false;
        // FindThumbnail compares keys exactly, so case is folded here. A key that appears twice
        // keeps its last number.
        m_thumbnails[LowerCase(key)] = number;
    }
    return true;
}

bool CMonsterLogMan::LoadTexts()
{
    Clear();
    std::string text;
    if (!ReadDiaryTextFile("diary_monsterlog.txt", true, text) || !ReadTexts(text))
        return false;
    // The thumbnails are read only after the texts succeed. Clear has emptied the map by then, so
    // a failure in the first file leaves the log without pictures.
    return ReadDiaryTextFile("npc_thumb_idx.txt", false, text) && ReadThumbnails(text);
}

void CMonsterLogMan::SetEntryText(int32_t id, const char* text)
{
    const int32_t found = FindGroupById(id);
    if (found < 0)
        return;
    // A null text is stored as an empty one, yet the flag is still set.
    m_groups[size_t(found)]->storyText = text ? text : "";
    m_groups[size_t(found)]->hasStoryText = true;
}

int32_t CMonsterLogMan::FindThumbnail(const std::string& key) const
{
    const auto found = m_thumbnails.find(key);
    return found == m_thumbnails.end() ? -1 : found->second;
}

void CMonsterLogMan::AddEntryById(int32_t id, int32_t number)
{
    int32_t found = FindGroupById(id);
    if (found < 0) {
        auto group = std::make_unique<TMonsterLogGroup>();
        group->id = id;
        m_groups.push_back(std::move(group));
        found = GroupCount() - 1;
    }
    auto entry = std::make_unique<TMonsterLogText>();
    entry->number = number;
    m_groups[size_t(found)]->texts.push_back(std::move(entry));
}

// A null name counts as the empty name. That also matches a group made by AddEntryById, whose name
// is left empty.
void CMonsterLogMan::AddEntryByName(const char* name, int32_t number)
{
    auto entry = std::make_unique<TMonsterLogText>();
    entry->number = number;
    GroupByName(name ? name : "").texts.push_back(std::move(entry));
}

const TMonsterLogGroup* CMonsterLogMan::Group(int32_t index) const
{
    return index >= 0 && index < GroupCount() ? m_groups[size_t(index)].get() : nullptr;
}

int32_t CMonsterLogMan::GroupId(int32_t index) const
{
    const TMonsterLogGroup* group = Group(index);
    return group ? group->id : -1;
}

int32_t CMonsterLogMan::TextCount(int32_t index) const
{
    const TMonsterLogGroup* group = Group(index);
    return group ? int32_t(group->texts.size()) : 0;
}

int32_t CMonsterLogMan::TextNumber(int32_t index, int32_t text) const
{
    const TMonsterLogGroup* group = Group(index);
    if (!group || text < 0 || text >= int32_t(group->texts.size()))
        return -1;
    return group->texts[size_t(text)]->number;
}

// Groups made by name keep the id -1, so a search for -1 finds the first of them instead of
// failing.
int32_t CMonsterLogMan::FindGroupById(int32_t id) const
{
    for (int32_t n = 0; n < GroupCount(); ++n)
        if (m_groups[size_t(n)]->id == id)
            return n;
    return -1;
}

int32_t CMonsterLogMan::FindGroupByName(const char* name) const
{
    const std::string wanted = LowerCase(name ? name : "");
    for (int32_t n = 0; n < GroupCount(); ++n)
        if (LowerCase(m_groups[size_t(n)]->name) == wanted)
            return n;
    return -1;
}

// ---- the kinds

void MonsterDisplayStatistics(const CAgentClass& kind, int32_t out[16])
{
    int32_t values[16];
    kind.GetMonsterLogValues(values);
    // Drops the first value of the kind and moves the others down by one: out[5], the level, comes
    // from values[6]. The last place has no source and is set to 0.
    for (int n = 0; n < 15; ++n)
        out[n] = values[n + 1];
    out[15] = 0;
}

std::string MonsterDisplayName(int32_t index, const CAgentClass& kind)
{
    if (g_Translator.FindEntry(kMonsterNameGroup, index)) {
        const char* text = g_Translator.GetText(kMonsterNameGroup, index);
        // An entry that exists but is empty falls through to the kind's own name.
        if (text && *text)
            return text;
    }
    return kind.name;
}

std::vector<int32_t> SortedKilledKinds()
{
    struct TKind {
        int32_t index;
        std::string key;
    };
    std::vector<TKind> kinds;
    // Without a manager the count is 0, so the loop never touches the null pointer and the result
    // is empty.
    const int32_t count = g_AgentManager ? g_AgentManager->ClassCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const CAgentClass* kind = g_AgentManager->GetClass(i);
        if (kind && kind->killCount > 0)
            kinds.push_back({i, LowerCase(MonsterDisplayName(i, *kind))});
    }
    // A strict order: named kinds by name, the rest after them; ties by
    // the larger index first.
    std::sort(kinds.begin(), kinds.end(), [](const TKind& a, const TKind& b) {
        // For "Wolf" at 3, no name at 5, "wolf" at 7 and "bear" at 9 the result is 9, 7, 3, 5.
        // Indices are unique, so no two kinds compare equal and the order is fully determined.
        if (a.key.empty() != b.key.empty())
            return b.key.empty();
        if (a.key != b.key)
            return a.key < b.key;
        return a.index > b.index;
    });
    std::vector<int32_t> indices;
    for (const TKind& kind : kinds)
        indices.push_back(kind.index);
    return indices;
}

std::vector<TMonsterLogItem> BuildMonsterLogItems()
{
    std::vector<TMonsterLogItem> items;
    const auto addText = [&items](std::string text, int font, int x, int yStep) {
        TMonsterLogItem item;
        item.text = std::move(text);
        item.font = font;
        item.x = x;
        item.yStep = yStep;
        items.push_back(std::move(item));
    };
    for (const int32_t index : SortedKilledKinds()) {
        // The pointer needs no test, because SortedKilledKinds returns just those indices whose
        // kind was not null.
        const CAgentClass& kind = *g_AgentManager->GetClass(index);
        int32_t values[16];
        MonsterDisplayStatistics(kind, values);
        const int32_t picture =
            kind.animationName.empty() ? -1 : g_MonsterLogMan.FindThumbnail(LowerCase(kind.animationName));
        // A kind without a thumbnail gets its text lines alone. The picture keeps x at 0, while
        // the text starts at kMonsterTextX with or without one.
        if (picture >= 0) {
            TMonsterLogItem item;
            item.pictureList = kThumbnailList;
            item.picture = picture;
            item.yStep = 20;
            items.push_back(item);
        }
        std::string name = MonsterDisplayName(index, kind);
        if (name.empty())
            name = "Unknown creature";
        // The singular text for one kill.
        const char* kills = MonsterLogText(kind.killCount == 1 ? -1 : 651);
        char head[1024];
        std::snprintf(head, sizeof head, "%s  (%d %s)", name.c_str(), int(kind.killCount), kills);
        addText(head, kMonsterNameFont, kMonsterTextX, 20);
        addText(MonsterValueLine(MonsterLogText(348), values[5]), kMonsterValueFont, kMonsterTextX, 10);
        addText(MonsterRangeLine(MonsterLogText(349), values[0], MonsterLogText(350), values[1]), kMonsterValueFont,
                kMonsterTextX, 0);
        addText(MonsterValueLine(MonsterLogText(351), values[4]), kMonsterValueFont, kMonsterTextX, 0);
        addText(MonsterValueLine(MonsterLogText(352), values[12]), kMonsterValueFont, kMonsterTextX, 0);
        addText(MonsterValueLine(MonsterLogText(353), values[13]), kMonsterValueFont, kMonsterTextX, 0);
    }
    // Each killed kind adds at least its heading, so an empty list means there were no kills.
    if (items.empty())
        addText(MonsterLogText(354), kMonsterNameFont, 0, 0);
    return items;
}

// ---- CMonsterLogPage

CMonsterLogPage::CMonsterLogPage() : CDiaryPage(346, nullptr, "MonsterlogPlate")
{
    // The list is filled before Init runs. The form is then passed as an argument with m_form
    // already null, so Init never meets the same pointer in both places.
    Rebuild();
    CBMControl* form = m_form;
    m_form = nullptr;
    Init(form, m_listWidth, DiaryPlateHeight());
}

// Starts from an empty list, so it can be called again after more kills without doubling items. A
// pictureList of -1, the default, marks an item as text.
void CMonsterLogPage::Rebuild()
{
    m_list->Clear();
    const int width = m_listWidth - 40;
    for (const TMonsterLogItem& item : BuildMonsterLogItems()) {
        if (item.pictureList >= 0)
            m_list->AddPicture(item.pictureList, item.picture, item.x, item.yStep, 0);
        else
            m_list->AddText(PrepareDiaryText(item.text.c_str(), item.font, width), item.x, item.yStep, 0);
    }
}
