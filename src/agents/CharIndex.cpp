/*
 * Reads a text file of characters and their animations into memory and answers lookups in it. Load
 * must run first. FindCharacter then gives a row, FindAnimation turns that row and a name into a
 * column, and the pair leads to a direction count or a first animation number. Failures leave
 * their text in m_lastError, which a later successful lookup does not clear. Rows and columns hold
 * only until the next Load or Clear.
 */
#include "agents/CharIndex.h"

#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

CCharIndex* g_CharIndex = nullptr;

namespace {

// fgets takes at most 255 characters at a time, so a line has to fit in that with its line end.
constexpr int kLineSize = 256;

// The next word from `*at`: blanks skipped, a quoted word runs to the next
// quote. False when there is none or its closing quote is missing.
bool ReadWord(const char** at, std::string& word)
{
    const char* p = *at;
    while (*p == ' ')
        ++p;
    if (!*p)
        return false;
    const char* end;
    // A quote counts only at the start of a word. From `"walk left" 8` the word is `walk left`,
    // and `*at` then stands just behind the closing quote.
    if (*p == '"') {
        ++p;
        end = std::strchr(p, '"');
        if (!end)
            return false;
        word.assign(p, end);
        *at = end + 1;
        return true;
    }
    end = p;
    while (*end && *end != ' ')
        ++end;
    word.assign(p, end);
    *at = end;
    return true;
}

// Cuts the line end only: CR and LF.
void CutLineEnd(char* line)
{
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
}

} // namespace

void CCharIndex::Clear()
{
    m_characters.clear();
    m_lastError.clear();
}

bool CCharIndex::Load(const char* fileName)
{
    Clear();
    FILE* file = GameFopen(fileName, "r");
    if (!file) {
        m_lastError = "Could not open the configuration file";
        return false;
    }
    char line[kLineSize];
    // Declared outside the loop so that they carry over from line to line, even into the next
    // character: after `animation a 8 40`, a bare `animation b` also gets 8 and 40.
    int32_t directions = 0;
    int32_t first = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, file)) {
        CutLineEnd(line);
        const char* at = line;
        std::string keyword;
        // Skips empty and blank lines, which hold no keyword.
        if (!ReadWord(&at, keyword))
            continue;
        if (strcasecmp(keyword.c_str(), "character") == 0) {
            TCharacter character;
            ReadWord(&at, character.name);
            m_characters.push_back(std::move(character));
        } else if (strcasecmp(keyword.c_str(), "animation") == 0) {
            if (m_characters.empty()) {
                m_lastError = "Missing character definition before animation definition";
                ok = false;
                break;
            }
            TAnimation animation;
            ReadWord(&at, animation.name);
            // A missing number keeps the previous line's value.
            std::string number;
            if (ReadWord(&at, number))
                directions = int32_t(std::strtol(number.c_str(), nullptr, 10));
            if (ReadWord(&at, number))
                first = int32_t(std::strtol(number.c_str(), nullptr, 10));
            animation.directions = directions;
            animation.first = first;
            m_characters.back().animations.push_back(std::move(animation));
        } else {
            // An unknown keyword ends the reading, but the characters read up to there stay in the
            // table.
            m_lastError = "Error reading the configuration file";
            ok = false;
        }
    }
    std::fclose(file);
    return ok;
}

int32_t CCharIndex::FindCharacter(const char* name)
{
    for (size_t i = 0; i < m_characters.size(); ++i)
        if (strcasecmp(m_characters[i].name.c_str(), name) == 0)
            return int32_t(i);
    m_lastError = "Could not find the specified character name";
    return -1;
}

int32_t CCharIndex::FindAnimation(int32_t row, const char* name)
{
    if (row < 0 || row >= Count()) {
        m_lastError = "The specified character index is out of range";
        return -1;
    }
    const auto& animations = m_characters[size_t(row)].animations;
    for (size_t i = 0; i < animations.size(); ++i)
        if (strcasecmp(animations[i].name.c_str(), name) == 0)
            return int32_t(i);
    m_lastError = "Could not find the specified animation";
    return -1;
}

const CCharIndex::TAnimation* CCharIndex::Animation(int32_t row, int32_t column)
{
    if (row < 0 || row >= Count()) {
        m_lastError = "The specified character index is out of range";
        return nullptr;
    }
    const auto& animations = m_characters[size_t(row)].animations;
    if (column < 0 || column >= int32_t(animations.size())) {
        m_lastError = "The specified animation index is aout of range";
        return nullptr;
    }
    // Points into the vector, so it must not be kept across a Load or Clear.
    return &animations[size_t(column)];
}

int32_t CCharIndex::GetDirectionCount(int32_t row, int32_t column)
{
    const TAnimation* animation = Animation(row, column);
    return animation ? animation->directions : -1;
}

int32_t CCharIndex::GetFirstAnimation(int32_t row, int32_t column)
{
    const TAnimation* animation = Animation(row, column);
    return animation ? animation->first : -1;
}
