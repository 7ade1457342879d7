// The skill definition file and the skill texts file.
#include "core/Error.h"
#include "core/ParseSentence.h"
#include "core/TextUtils.h"
#include "platform/win32/GamePath.h"
#include "rules/SkillBar.h"
#include "rules/SkillSet.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Counts the terminating zero, so one fgets call stores at most 1025 characters: 1024 of text and
// the newline.
constexpr size_t kDefinitionLineSize = 1026;
constexpr int kSkillDescriptionWrap = 80;

// The text without colour codes: a carriage return and the byte after it.
std::string StripColourCodes(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r') {
            // A carriage return as the last character ends the text here; skipping two bytes would
            // step past the terminator.
            if (!c[1])
                break;
            ++c;
            continue;
        }
        out += *c;
    }
    return out;
}

// Held at the int32 ends: the bounds of each field then refuse it.
int32_t Number(const TParseSentence& sentence, int token)
{
    // Text without digits gives 0. The clamp matters where long is wider than 32 bits: 3000000000
    // becomes 2147483647.
    const long value = std::strtol(sentence.tokens[token], nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void LevelRule(int32_t& rule, int32_t value, const char* line)
{
    // Both ends are allowed: 10000 is taken, 10001 refused. A refused value leaves the rule as it
    // was.
    if (value < -kMaxSkillLevelRule || value > kMaxSkillLevelRule)
        DebugPrint("Skill level rule refused: %s", line);
    else
        rule = value;
}

} // namespace

// Gives the line without its ending; false means end of file, a read failure or unusable
// arguments. A size of 1 is refused because fgets would have room for the terminator only and
// never advance.
bool ReadSkillLine(FILE* file, char* line, size_t size)
{
    if (!file || size < 2 || !std::fgets(line, int(size), file))
        return false;
    size_t length = std::strlen(line);
    // "abc\r\n" becomes "abc". A last line without a newline falls through to the skip loop, which
    // meets the end of the file at once.
    if (length > 0 && line[length - 1] == '\n') {
        line[--length] = 0;
        if (length > 0 && line[length - 1] == '\r')
            line[--length] = 0;
        return true;
    }
    // Cut: the rest of the line is skipped.
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    }
    return true;
}

// Lines must be parsed in file order, because each one after "new skill" applies to the skill that
// line selected. Sorting and sizing the columns wait until all skills and groups are known.
void CSkillSet::ReadDefinitionFile(const char* path)
{
    FILE* file = GameFopen(path, "rt");
    if (!file)
        return;
    char line[kDefinitionLineSize];
    while (ReadSkillLine(file, line, sizeof line)) {
        UnescapeText(line);
        // A newline after a newline goes: no empty lines inside a text.
        char* write = line + (line[0] ? 1 : 0);
        // Starts at the second character so that read[-1] exists. The write position never passes
        // the read position, so read[-1] is still the input's character: "a\n\n\nb" becomes
        // "a\nb".
        for (const char* read = write; *read; ++read)
            if (!(*read == '\n' && read[-1] == '\n'))
                *write++ = *read;
        *write = 0;
        ParseDefinitionLine(line);
    }
    std::fclose(file);
    // Skills with equal positions keep their file order. Only the owning pointers move, so
    // currentSkill stays valid.
    std::stable_sort(m_skills.begin(), m_skills.end(),
                     [](const auto& a, const auto& b) { return a->position < b->position; });
    groupColumns.assign(size_t(GroupCount()), {0, 0});
    // Both ends are included: with 12 groups, 13 pages are set to 0.
    if (g_SkillBar)
        for (int32_t page = kSkillPageBase; page <= kSkillPageBase + GroupCount(); ++page)
            g_SkillBar->SetPageValue(page, 0);
}

// Tokens count the words of the pattern from 0, commas left out, so the level in "requires $ at
// level #" is token 4. The selected skill is kept in currentSkill from one call to the next.
int CSkillSet::ParseDefinitionLine(const char* line)
{
    auto sentence = std::make_unique<TParseSentence>(line, nullptr, false);
    const TParseSentence& s = *sentence;
    if (s.Match("new skill $")) {
        // A refused skill clears the selection, so its following lines are ignored instead of
        // changing the skill before it.
        const int32_t entry = AddSkillByName(s.tokens[2]);
        currentSkill = entry >= 0 ? SkillAt(entry) : nullptr;
        if (entry < 0)
            DebugPrint("Skill refused: %s", line);
    }
    CSkill* skill = currentSkill;
    if (!skill)
        return 1;
    if (s.Match("icons #,#,#,#,#")) {
        skill->icon1 = Number(s, 1);
        skill->icon2 = Number(s, 2);
        skill->icon3 = Number(s, 3);
        skill->icon4 = Number(s, 4);
        skill->iconFrames = Number(s, 5);
    }
    if (s.Match("name $"))
        skill->name = StripColourCodes(s.tokens[1]);
    // WrapText works in place and needs a writable, zero-terminated buffer. The result shares slot
    // 0 with "description level 0", so the later of the two lines wins.
    if (s.Match("general description $")) {
        std::string text = StripColourCodes(s.tokens[2]);
        std::vector<char> wrapped(text.begin(), text.end());
        wrapped.push_back(0);
        WrapText(wrapped.data(), kSkillDescriptionWrap);
        skill->descriptions[0] = wrapped.data();
    }
    if (s.Match("grouping #,#")) {
        const int32_t group = Number(s, 1);
        const int32_t position = Number(s, 2);
        if (group < 0 || group >= kMaxSkillGroups || position < 0 || position >= kSkillCodesPerGroup) {
            DebugPrint("Skill group refused: %s", line);
        } else {
            skill->group = group;
            skill->position = position;
            // Group 3, position 5 gives code 41. Because the position stays below 12, codes of
            // different groups cannot collide.
            skill->code = position + kSkillCodesPerGroup * group;
            // The list only grows: with 12 groups, a skill in group 14 extends it to 15, the new
            // counts at 0.
            if (group >= GroupCount())
                groupLearntCounts.resize(size_t(group) + 1, 0);
        }
    }
    if (s.Match("passive"))
        skill->passive = 1;
    if (s.Match("cost #"))
        skill->cost = Number(s, 1);
    if (s.Match("description level # $")) {
        const int32_t n = Number(s, 2);
        if (n < 0 || n >= kSkillDescriptionCount)
            DebugPrint("Skill description level refused: %s", line);
        else
            skill->descriptions[n] = StripColourCodes(s.tokens[3]);
    }
    if (s.Match("requires $ at level #"))
        skill->AddRequirement(s.tokens[1], Number(s, 4));
    if (s.Match("min level #"))
        LevelRule(skill->minLevel, Number(s, 2), line);
    if (s.Match("level step #"))
        LevelRule(skill->levelStep, Number(s, 2), line);
    return 1;
}

// One file position runs through the skills in entry order, so the texts must lie in the order
// WriteSkillTexts puts them. The first skill that fails to read ends the pass.
void CSkillSet::ReadSkillTexts(const char* path)
{
    FILE* file = GameFopen(path, "rt");
    if (!file)
        return;
    for (const auto& skill : m_skills)
        if (!skill->ReadTexts(file))
            break;
    std::fclose(file);
}

bool CSkillSet::WriteSkillTexts(const char* path) const
{
    FILE* file = GameFopen(path, "wt");
    if (!file)
        return false;
    bool ok = true;
    // After the first failure the && keeps the remaining skills from being written.
    for (const auto& skill : m_skills)
        ok = ok && skill->WriteTexts(file);
    // The close comes first in the test, so it happens even after a failed write; a failure to
    // flush the buffered text also gives false.
    return std::fclose(file) == 0 && ok;
}
