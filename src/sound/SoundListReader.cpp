/*
 * Scans a text list forward: ReadEntry collects variables until a key line, takes the next name
 * line, then peeks one line further for the 3D mark. All steps share ReadLine's single buffer.
 * Variables last as long as the reader, so later entries can use them too.
 */
#include "sound/SoundListReader.h"

#include "core/ParseSentence.h"
#include "platform/win32/GamePath.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void UpperCase(TParseSentence& sentence)
{
    for (int32_t i = 0; i < sentence.count; ++i)
        for (char* c = sentence.tokens[i]; *c; ++c)
            *c = char(std::toupper(static_cast<unsigned char>(*c)));
}

} // namespace

CSoundListReader::CSoundListReader(const char* file)
{
    // Read as bytes: the line ends are taken off by ReadLine, and the file
    // position can be taken back.
    m_file = file ? GameFopen(file, "rb") : nullptr;
}

CSoundListReader::~CSoundListReader()
{
    if (m_file)
        std::fclose(m_file);
}

bool CSoundListReader::ReadLine()
{
    std::memset(m_line, 0, sizeof m_line);
    // Takes at most 299 characters; the rest of a longer line arrives as the next line.
    if (!m_file || !std::fgets(m_line, kLineBytes, m_file))
        return false;
    size_t length = std::strlen(m_line);
    while (length > 0 && (m_line[length - 1] == '\n' || m_line[length - 1] == '\r'))
        m_line[--length] = '\0';
    return true;
}

bool CSoundListReader::ReadEntry(TSoundListEntry& entry)
{
    std::unique_ptr<TParseSentence> sentence;
    for (;;) {
        if (!ReadLine())
            return false;
        sentence = std::make_unique<TParseSentence>(m_line, nullptr, false);
        UpperCase(*sentence);
        if (sentence->Match("var $,$") || sentence->Match("var $,#"))
            m_variables[sentence->tokens[1]] = int32_t(std::atoi(sentence->tokens[2]));
        else if (sentence->Match("key $,$,$,$"))
            break;
    }
    // Both sides were upper-cased, so "var door,5" makes "key Door,1,0,0" give 5, 1, 0, 0. An
    // unknown name becomes 0 through atoi.
    for (int i = 0; i < 4; ++i) {
        const auto variable = m_variables.find(sentence->tokens[i + 1]);
        entry.key[i] = variable != m_variables.end() ? variable->second : int32_t(std::atoi(sentence->tokens[i + 1]));
    }
    for (;;) {
        // The entry's key is already overwritten when this fails.
        if (!ReadLine())
            return false;
        // Not upper-cased, so the name keeps its case.
        sentence = std::make_unique<TParseSentence>(m_line, nullptr, false);
        if (sentence->Match("name $"))
            break;
    }
    entry.name = sentence->tokens[1];
    entry.is3D = false;
    const long mark = std::ftell(m_file);
    if (ReadLine()) {
        sentence = std::make_unique<TParseSentence>(m_line, nullptr, false);
        entry.is3D = sentence->Match("3d");
    }
    // Hands the peeked line back, as it may be the next entry's key.
    std::fseek(m_file, mark, SEEK_SET);
    return true;
}
