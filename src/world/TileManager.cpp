/*
 * Reads tile sound definitions from text into a fixed table of walking and running effect numbers.
 * Load passes each line to ParseLine, where a range line just moves the current range and the
 * sound lines after it fill that range. Line order therefore matters: a variable has to be defined
 * before a sound line names it, or the tiles get -1.
 */
#include "world/TileManager.h"

#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"

#include <cstdlib>
#include <memory>

CTileManager* g_TileManager = nullptr;

namespace {

// The number a text stands for, or -1 when it is no number.
int32_t NumberOf(const char* text)
{
    if (!text || !*text)
        return -1;
    const int32_t value = int32_t(std::strtol(text, nullptr, 10));
    // strtol gives 0 for "0" and for "abc" alike, so the first character decides: "abc" becomes
    // -1, while "12ab" counts as 12.
    return value != 0 || text[0] == '0' ? value : -1;
}

bool IsNumber(const char* text)
{
    return text && *text && (std::strtol(text, nullptr, 10) != 0 || text[0] == '0');
}

} // namespace

CTileManager::CTileManager(int32_t tileCount, const char* path)
    : m_tiles(size_t(tileCount > 0 ? tileCount : 0), TileSoundEntry{})
{
    Load(path);
}

CTileManager::~CTileManager()
{
    // Another manager may have been made the global one meanwhile; that pointer is left alone.
    if (g_TileManager == this)
        g_TileManager = nullptr;
}

void CTileManager::Load(const char* path)
{
    m_first = 0;
    ReadTextLines(g_GlobalPack, path, kTileLineSize, [this](char* line) {
        ParseLine(line);
        return true;
    });
}

int32_t CTileManager::Clip(int32_t index) const
{
    // With 100 tiles, 250 becomes 99 and -5 becomes 0. An empty table also gives 0, so users of
    // the result still check it against TileCount().
    if (index >= TileCount())
        index = TileCount() - 1;
    return index < 0 ? 0 : index;
}

// The member pointer picks the walking or the running field. An unknown name stores -1 but still
// sets the flag.
void CTileManager::SetEffects(const char* value, int32_t TileSoundEntry::*effect)
{
    const int32_t number = GetVariable(value);
    for (int32_t t = m_first; t <= m_last && t < TileCount(); ++t) {
        m_tiles[size_t(t)].flags |= kTileHasSound;
        m_tiles[size_t(t)].*effect = number;
    }
}

void CTileManager::ParseLine(const char* line)
{
    auto words = std::make_unique<TParseSentence>(line, nullptr, false);
    if (words->Match("var $ #"))
        AddVariable(words->tokens[1], int32_t(std::strtol(words->tokens[2], nullptr, 10)));
    if (words->Match("set range #"))
        m_first = m_last = Clip(int32_t(std::strtol(words->tokens[2], nullptr, 10)));
    if (words->Match("set range #,#")) {
        // Ends given in falling order, such as 9,5, cover no tile.
        m_first = Clip(int32_t(std::strtol(words->tokens[2], nullptr, 10)));
        m_last = Clip(int32_t(std::strtol(words->tokens[3], nullptr, 10)));
    }
    if (words->Match("set sound $"))
        SetEffects(words->tokens[2], &TileSoundEntry::walkEffect);
    if (words->Match("set runsound $"))
        SetEffects(words->tokens[2], &TileSoundEntry::runEffect);
}

int32_t CTileManager::GetVariable(const char* text) const
{
    if (!text || !*text)
        return -1;
    // Asked separately because "-1" is a number whose value equals NumberOf's answer for no
    // number.
    if (IsNumber(text))
        return NumberOf(text);
    for (const auto& variable : m_variables)
        if (variable.first == text)
            return variable.second;
    return -1;
}

int32_t CTileManager::AddVariable(const char* name, int32_t value)
{
    const int32_t number = NumberOf(name);
    if (number != -1)
        return number;
    for (const auto& variable : m_variables)
        if (variable.first == name && variable.second != -1)
            return variable.second;
    m_variables.emplace_back(name, value);
    return int32_t(m_variables.size());
}

const TileSoundEntry* CTileManager::Tile(int32_t index) const
{
    return index >= 0 && index < TileCount() ? &m_tiles[size_t(index)] : nullptr;
}
