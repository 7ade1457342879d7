// The statistics page: the diary's fourth page shows eleven values of the
// hero and under each a comment from "diary_stats.txt", whose 13
// categories give texts by threshold; the page reads the file whenever it
// is made.
#pragma once

#include "menus/DiaryPages.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCharacterStatistics;

struct TStatText {
    int32_t threshold = 0;
    std::string text;
};

constexpr int kStatCategoryCount = 13;

// The categories of a statistics text, in file order.
class CStatTexts {
public:
    // Reads the file's text: a head line "category threshold", then for a
    // category of 0 to 12 the text line (a space appended); a head line of
    // another category is skipped alone.
    void Read(const std::string& text);
    void Clear();
    // The text of the highest threshold not above the value (the first of
    // equal ones); thresholds below 0 are never chosen; null for none.
    const std::string* FindText(int32_t category, int32_t value) const;
    const std::vector<TStatText>& Category(int32_t category) const { return m_categories[size_t(category)]; }

private:
    std::array<std::vector<TStatText>, kStatCategoryCount> m_categories;
};

// One shown value and its comment, as the page lays them out.
struct TStatLine {
    std::string value;
    std::string comment;
};
// The eleven lines of the hero's statistics with their comments.
std::vector<TStatLine> BuildStatLines(const CStatTexts& texts, const CCharacterStatistics& hero);

class CStatisticsPage : public CDiaryPage {
public:
    CStatisticsPage();

    void LoadTexts();
    const std::string* FindText(int32_t category, int32_t value) const { return m_texts.FindText(category, value); }
    void Rebuild();

private:
    CStatTexts m_texts;
};
