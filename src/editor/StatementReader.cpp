/*
 * Cuts lines from a stream or a string into tokens and finds the first pattern that fits them.
 * ReadStatement pulls raw lines into m_line until TakeLine accepts one; ReadStatementFromBuffer
 * fills the same buffer from a string. Either way tokens, kinds and match index stay in the
 * members for the getters until the next read replaces them. Matching happens during the read, so
 * patterns have to be set first.
 */
#include "editor/StatementReader.h"

#include "platform/win32/GamePath.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

enum : int32_t {
    kStatementLiteral = 0,
    kStatementWordSlot = 1,
    kStatementNumberSlot = 2,
};

bool IsStatementBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

CStatementReader::CStatementReader() : m_line(size_t(kStatementLineSize), '\0') {}

CStatementReader::~CStatementReader()
{
    Close();
}

void CStatementReader::SetKeywords(const char* const* patterns, int32_t count)
{
    m_patterns.clear();
    if (!patterns)
        return;
    // With a given count a null entry becomes an empty pattern, which keeps the later indices in
    // step with the caller's table.
    for (int32_t i = 0; count < 0 ? patterns[i] != nullptr : i < count; ++i) {
        TPattern pattern;
        const char* c = patterns[i] ? patterns[i] : "";
        while (*c) {
            while (IsStatementBlank(*c))
                ++c;
            if (!*c)
                break;
            const char* begin = c;
            while (*c && !IsStatementBlank(*c))
                ++c;
            if (*begin == '#' || *begin == '$') {
                // A slot stores an empty word so that words and kinds stay parallel: "size #
                // $name" gives the kinds literal, number slot, word slot.
                pattern.words.emplace_back();
                pattern.kinds.push_back(*begin == '#' ? kStatementNumberSlot : kStatementWordSlot);
            } else {
                pattern.words.emplace_back(begin, size_t(c - begin));
                pattern.kinds.push_back(kStatementLiteral);
            }
        }
        m_patterns.push_back(std::move(pattern));
    }
}

bool CStatementReader::Open(const char* path)
{
    Close();
    m_lineNumber = 0;
    m_file = path ? GameFopen(path, "r") : nullptr;
    m_borrowed = false;
    return m_file != nullptr;
}

void CStatementReader::Attach(FILE* file, int32_t firstLineNumber)
{
    // Close goes by the old stream's m_borrowed flag, so it has to run before the flag is set for
    // the new one.
    Close();
    m_file = file;
    m_borrowed = true;
    m_lineNumber = firstLineNumber;
}

void CStatementReader::Close()
{
    if (m_file && !m_borrowed)
        std::fclose(m_file);
    m_file = nullptr;
    m_borrowed = false;
}

bool CStatementReader::ReadRawLine()
{
    if (!m_file)
        return false;
    size_t length = 0;
    bool any = false;
    m_lineCut = false;
    int c = 0;
    while ((c = std::getc(m_file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        // One place stays free for the closing zero. Characters beyond the buffer are still
        // consumed, so the next read begins at a new line.
        if (length + 1 < m_line.size())
            m_line[length++] = char(c);
        else
            m_lineCut = true;
    }
    m_line[length] = 0;
    // A last line without a line break still counts; only a read that meets the end at once
    // reports false.
    if (!any)
        return false;
    if (length > 0 && m_line[length - 1] == '\r')
        m_line[length - 1] = 0;
    ++m_lineNumber;
    return true;
}

bool CStatementReader::ReadStatement()
{
    while (ReadRawLine()) {
        if (TakeLine())
            return true;
    }
    // Otherwise the getters could go on answering from the last statement.
    m_tokens.clear();
    m_tokenKinds.clear();
    m_match = -1;
    return false;
}

bool CStatementReader::ReadStatementFromBuffer(const char* text)
{
    if (!text)
        text = "";
    size_t length = 0;
    m_lineCut = false;
    while (text[length] && text[length] != '\n') {
        if (length + 1 == m_line.size()) {
            m_lineCut = true;
            break;
        }
        m_line[length] = text[length];
        ++length;
    }
    if (length > 0 && m_line[length - 1] == '\r')
        --length;
    m_line[length] = 0;
    ++m_lineNumber;
    return TakeLine();
}

bool CStatementReader::TakeLine()
{
    m_tokens.clear();
    m_tokenKinds.clear();
    m_match = -1;
    const char* c = m_line.data();
    while (IsStatementBlank(*c))
        ++c;
    if (!*c || (c[0] == '/' && c[1] == '/'))
        return false;
    // An overlong line is a statement that matches nothing: its cut start
    // must not pass for the whole.
    if (m_lineCut)
        return true;
    Tokenize(c);
    MatchPatterns();
    return true;
}

void CStatementReader::Tokenize(const char* c)
{
    while (*c) {
        while (IsStatementBlank(*c))
            ++c;
        if (!*c)
            break;
        const char* begin = c;
        const char* end = nullptr;
        // Quotes count only at the start of a token and are dropped: load "my map" 12 gives load,
        // my map and 12. A missing closing quote takes the rest of the line, and "" gives an empty
        // word token.
        if (*c == '"') {
            begin = ++c;
            while (*c && *c != '"')
                ++c;
            end = c;
            if (*c == '"')
                ++c;
        } else {
            while (*c && !IsStatementBlank(*c))
                ++c;
            end = c;
        }
        // The first character alone decides, so 3rd and -x are number tokens too, quoted or not.
        const bool number = begin < end && ((*begin >= '0' && *begin <= '9') || *begin == '-');
        m_tokens.emplace_back(begin, size_t(end - begin));
        m_tokenKinds.push_back(number ? kStatementNumber : kStatementWord);
    }
}

void CStatementReader::MatchPatterns()
{
    m_match = -1;
    // The first fitting pattern wins, so a pattern with literals has to stand before a more
    // general one of the same length.
    for (size_t p = 0; p < m_patterns.size(); ++p) {
        const TPattern& pattern = m_patterns[p];
        if (pattern.words.size() != m_tokens.size() || m_tokens.empty())
            continue;
        bool agree = true;
        for (size_t i = 0; i < m_tokens.size() && agree; ++i) {
            switch (pattern.kinds[i]) {
            case kStatementWordSlot:
                agree = m_tokenKinds[i] == kStatementWord;
                break;
            case kStatementNumberSlot:
                agree = m_tokenKinds[i] == kStatementNumber;
                break;
            default:
                // The token's kind plays no part here, so a literal 3 in a pattern matches the
                // number token 3.
                agree = pattern.words[i] == m_tokens[i];
                break;
            }
        }
        if (agree) {
            m_match = int32_t(p);
            return;
        }
    }
}

const char* CStatementReader::GetString(int32_t n) const
{
    if (n < 0 || size_t(n) >= m_tokens.size())
        return "";
    return m_tokens[size_t(n)].c_str();
}

int32_t CStatementReader::GetInt(int32_t n) const
{
    if (n < 0 || size_t(n) >= m_tokens.size())
        return 0;
    // strtoll itself stops at the 64-bit limits, so longer digit strings also end in the clamp:
    // 5000000000 gives 2147483647.
    const long long value = std::strtoll(m_tokens[size_t(n)].c_str(), nullptr, 10);
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}
