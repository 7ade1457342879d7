/*
 * Shows the first party member's statistics as rows of a value and a fitting comment. The comments
 * come from a text file that CStatTexts sorts into categories, each entry with a threshold.
 * BuildStatLines pairs the statistics with those comments, and the page turns the result into list
 * entries. The texts have to be loaded before the list is built, because Rebuild only looks them
 * up.
 */
#include "menus/StatisticsPage.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Translator.h"
#include "menus/DiaryList.h"
#include "menus/DiaryTextFile.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kStatLineLength = 4095;
constexpr int32_t kStatTextGroup = 10000;
constexpr int kStatValueFont = 41;
constexpr int kStatCommentFont = 40;

const char* StatLabel(int32_t id)
{
    return g_Translator.GetText(kStatTextGroup, id);
}

// "category threshold" at the line's start; false when not both integers.
bool ScanStatHead(const std::string& line, long& category, long& threshold)
{
    // strtol leaves end at the start when it finds no digits, which is how a missing number is
    // told from a real 0. Anything after the second number is ignored.
    const char* at = line.c_str();
    char* end = nullptr;
    category = std::strtol(at, &end, 10);
    if (end == at)
        return false;
    at = end;
    threshold = std::strtol(at, &end, 10);
    return end != at;
}

std::string StatValueLine(int32_t label, int32_t value)
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s %d", StatLabel(label), int(value));
    return text;
}

std::string StatPairLine(int32_t label, int32_t value, int32_t secondLabel, int32_t secondValue)
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s %d   %s %d", StatLabel(label), int(value), StatLabel(secondLabel),
                  int(secondValue));
    return text;
}

const CCharacterStatistics* FirstMemberStatistics()
{
    if (!g_PartyManager || g_PartyManager->MemberCount() == 0)
        return nullptr;
    const CAgent* agent = AgentAt(g_PartyManager->GetMemberAgent(0));
    // The cast gives null when the agent has no statistics or statistics of another type, so
    // callers must check.
    return agent ? dynamic_cast<const CCharacterStatistics*>(agent->m_statistics.get()) : nullptr;
}

} // namespace

// ---- CStatTexts

void CStatTexts::Clear()
{
    for (auto& category : m_categories)
        category.clear();
}

// Entries take two lines: the numbers, then the text. Existing entries are kept, so a reload needs
// Clear first.
void CStatTexts::Read(const std::string& text)
{
    size_t at = 0;
    std::string line;
    while (NextDiaryLine(text, at, line, kStatLineLength)) {
        long category = 0;
        long threshold = 0;
        // Only this one line is skipped, and the next is tried as a new head. The text line under
        // a rejected head is thus tested as a head too.
        if (!ScanStatHead(line, category, threshold) || category < 0 || category >= kStatCategoryCount)
            continue;
        std::string body;
        if (!NextDiaryLine(text, at, body, kStatLineLength))
            break;
        // The space keeps two comments apart when BuildStatLines joins them.
        body += ' ';
        // Matters where long has 64 bits; with a 32-bit long the value already fits.
        const long clamped = threshold < INT32_MIN ? INT32_MIN : threshold > INT32_MAX ? INT32_MAX : threshold;
        m_categories[size_t(category)].push_back({int32_t(clamped), body});
    }
}

// Picks the highest threshold not above the value: with 0, 10 and 20, a value of 15 takes the
// entry for 10. Among equal thresholds the first read wins, and negative ones never match. The
// pointer refers into m_categories, so it must not be kept across Clear or Read.
const std::string* CStatTexts::FindText(int32_t category, int32_t value) const
{
    if (category < 0 || category >= kStatCategoryCount)
        return nullptr;
    const TStatText* best = nullptr;
    for (const TStatText& entry : m_categories[size_t(category)])
        if (entry.threshold >= 0 && entry.threshold <= value && (!best || entry.threshold > best->threshold))
            best = &entry;
    return best ? &best->text : nullptr;
}

std::vector<TStatLine> BuildStatLines(const CStatTexts& texts, const CCharacterStatistics& s)
{
    struct TRow {
        int32_t label;
        int32_t value;
        int32_t category;
        int32_t secondLabel;
        int32_t secondValue;
        int32_t secondCategory;
    };
    // The current values are the first set, the base values the second.
    const TRow rows[] = {
        {361, s.Level, 0, -1, 0, -1},
        {362, s.BaseStrength, 1, -1, 0, -1},
        {363, s.BaseDexterity, 2, -1, 0, -1},
        {364, s.BaseIntelligence, 3, -1, 0, -1},
        {365, s.BaseStamina, 4, -1, 0, -1},
        {366, s.BaseHp, 5, 367, s.BaseMana, 6},
        {368, s.Offense, 7, 369, s.Defense, 8},
        {370, s.BaseResistanceToLightning, 9, -1, 0, -1},
        {371, s.BaseResistanceToFire, 10, -1, 0, -1},
        {372, s.BaseResistanceToPoison, 11, -1, 0, -1},
        {373, s.BaseResistanceToSpirit, 12, -1, 0, -1},
    };
    std::vector<TStatLine> lines;
    for (const TRow& row : rows) {
        TStatLine line;
        const std::string* comment = texts.FindText(row.category, row.value);
        // A second label of -1 marks a row with a single value.
        if (row.secondLabel < 0) {
            line.value = StatValueLine(row.label, row.value);
            if (comment)
                line.comment = *comment;
        } else {
            line.value = StatPairLine(row.label, row.value, row.secondLabel, row.secondValue);
            if (comment) {
                line.comment = *comment;
                // The second comment is only ever added to a first one; without a first, the row
                // has no comment.
                if (const std::string* second = texts.FindText(row.secondCategory, row.secondValue))
                    line.comment += *second;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// ---- CStatisticsPage

CStatisticsPage::CStatisticsPage() : CDiaryPage(347, nullptr, "StatisticsPlate")
{
    // The order matters: Rebuild reads m_texts, so loading comes first.
    LoadTexts();
    Rebuild();
    // The form is passed through a local, so m_form is already null while Init runs.
    CBMControl* form = m_form;
    m_form = nullptr;
    Init(form, m_listWidth, DiaryPlateHeight());
}

void CStatisticsPage::LoadTexts()
{
    // Cleared even if the file cannot be read; the values then appear without comments.
    m_texts.Clear();
    std::string text;
    if (ReadDiaryTextFile("diary_stats.txt", true, text))
        m_texts.Read(text);
}

void CStatisticsPage::Rebuild()
{
    m_list->Clear();
    // Without a first member or its statistics the list stays empty.
    const CCharacterStatistics* hero = FirstMemberStatistics();
    if (!hero)
        return;
    const int width = m_listWidth - 50;
    bool first = true;
    for (const TStatLine& line : BuildStatLines(m_texts, *hero)) {
        // The first row passes 0 where all later entries pass 10.
        m_list->AddText(PrepareDiaryText(line.value.c_str(), kStatValueFont, width), 0, first ? 0 : 10, 0);
        first = false;
        if (!line.comment.empty())
            m_list->AddText(PrepareDiaryText(line.comment.c_str(), kStatCommentFont, width), 0, 10, 0);
    }
}
