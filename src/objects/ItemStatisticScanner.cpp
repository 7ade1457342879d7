/*
 * Turns text into tokens one at a time, with a single character of lookahead in m_current.
 * GetToken picks a reader by the class of that character, and the reader collects text through
 * NextChar, which folds white space and comments and in turn draws raw characters from TakeChar,
 * the place where lines are fetched and finished include files are left. Open must come before the
 * first GetToken, because it fills the class table. Results stay in m_token, m_text, m_lower and
 * m_value until a later token overwrites them.
 */
#include "objects/ItemStatisticScanner.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "core/Scanner.h"
#include "objects/ParseMessageLog.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Each byte value maps to one of these classes in m_classes; GetToken uses the class of a token's
// first character to choose the reader.
enum : int32_t { kLetter = 0, kDigit = 1, kQuote = 2, kOther = 3, kEnd = 4 };

// A read position on this means that a line must be read first.
const char kNoLine[] = "";

// Asks the character itself and not its class, because leadingDot puts the dot in the digit class
// too.
bool IsDecimalDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// The sort is stable, so keywords of equal length keep the caller's order and the first of two
// equal names is the one IsKeyword finds.
TScanKeywordTable::TScanKeywordTable(const TScanKeyword* keywords, int count, int longest)
    : m_longest(std::min(longest, kMaxLength))
{
    // One slot stays free for the null name that ends the list, so at most 255 keywords are taken.
    count = std::clamp(count, 0, int(std::size(m_list)) - 1);
    std::copy(keywords, keywords + count, m_list);
    std::stable_sort(m_list, m_list + count, [](const TScanKeyword& a, const TScanKeyword& b) {
        return std::strlen(a.name) < std::strlen(b.name);
    });
    m_list[count] = {nullptr, 0};
    // Going backwards leaves the lowest index of each length in place. With max, min and damage,
    // m_byLength[2] is first set to min and then to max, and m_byLength[5] to damage. The pointers
    // lead into this object's own m_list, so a copied table would still refer to the source.
    for (int i = count - 1; i >= 0; --i) {
        const size_t length = std::strlen(m_list[i].name);
        if (length >= 1 && length <= size_t(kMaxLength))
            m_byLength[length - 1] = &m_list[i];
    }
}

ItemStatisticScanner::ItemStatisticScanner() = default;

// Closes the current file first, then each suspended one by making it current. CloseFile is
// virtual, but during destruction the version of this class runs.
ItemStatisticScanner::~ItemStatisticScanner()
{
    CloseFile();
    // Files suspended by an #include when reading stopped early.
    while (m_includeDepth > 0) {
        --m_includeDepth;
        m_file = m_includes[m_includeDepth].file;
        m_stream = m_includes[m_includeDepth].stream;
        m_includes[m_includeDepth] = {};
        CloseFile();
    }
}

// Does the setup needed once per text; an include goes through OpenFile alone and keeps the
// classes and the include depth. leadingDot and dollarLetter take effect in the class table here,
// so they must be set before the call.
int ItemStatisticScanner::Open(const char* fileName)
{
    if (!OpenFile(fileName))
        return 0;
    std::fill(std::begin(m_classes), std::end(m_classes), kOther);
    for (int c = '0'; c <= '9'; ++c)
        m_classes[c] = kDigit;
    for (int c = 'A'; c <= 'Z'; ++c)
        m_classes[c] = kLetter;
    for (int c = 'a'; c <= 'z'; ++c)
        m_classes[c] = kLetter;
    m_classes[int('"')] = kQuote;
    m_classes[kIsEndChar] = kEnd;
    if (dollarLetter)
        m_classes[int('$')] = kLetter;
    if (leadingDot)
        m_classes[int('.')] = kDigit;
    m_includeDepth = 0;
    // This copy of the handles is not a second owner: only slots below m_includeDepth are ever
    // closed, and the first #include overwrites slot 0.
    m_includes[0] = {m_file, m_stream, 0};
    return 1;
}

// Members change only after the open has succeeded, so a failed include leaves the current file
// and read position intact. On success exactly one of m_file and m_stream is set.
bool ItemStatisticScanner::OpenFile(const char* fileName)
{
    if (!fileName)
        return false;
    FILE* file = nullptr;
    TPackStream* stream = nullptr;
    if (g_GlobalPack) {
        stream = g_GlobalPack->OpenEntry(fileName, "rt");
        if (!stream)
            return false;
    } else {
        file = GameFopen(fileName, "rt");
        if (!file)
            return false;
    }
    m_file = file;
    m_stream = stream;
    m_readPosition = kNoLine;
    m_current = ' ';
    m_line = 0;
    // Loads the lookahead, which the token readers expect to hold the next unread character.
    NextChar();
    return true;
}

// Clearing both handles makes a repeated call harmless, which TakeChar relies on when it is asked
// again after the end of input.
void ItemStatisticScanner::CloseFile()
{
    if (m_file)
        std::fclose(m_file);
    if (m_stream && g_GlobalPack)
        g_GlobalPack->CloseEntry(m_stream);
    m_file = nullptr;
    m_stream = nullptr;
}

void ItemStatisticScanner::ReportError(const char*)
{
}

// Changes only A to Z; other bytes pass through unchanged.
void ItemStatisticScanner::LowerCaseToken()
{
    size_t i = 0;
    for (; m_text[i] && i + 1 < sizeof m_lower; ++i) {
        const char c = m_text[i];
        m_lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    m_lower[i] = 0;
}

bool ItemStatisticScanner::ReadLine()
{
    char* line = nullptr;
    if (m_file)
        line = std::fgets(m_lineBuffer, sizeof m_lineBuffer, m_file);
    else if (m_stream && g_GlobalPack)
        line = PackGets(m_lineBuffer, sizeof m_lineBuffer, m_stream);
    if (!line)
        return false;
    ++m_line;
    return true;
}

// Only the pointer is kept, so the table must outlive its use by the scanner. The array needs an
// element for every length up to longest, as IsKeyword indexes it with length - 1.
void ItemStatisticScanner::SetKeywords(const TScanKeyword* const* byLength, int longest)
{
    m_keywords = byLength;
    m_longestKeyword = longest;
}

// ReadNumber stores the number's bytes at the start of m_value, the buffer that also holds string
// contents. The result has meaning only after a number token of kind kIsInteger; copying the bytes
// avoids any demand on alignment.
int32_t ItemStatisticScanner::IntValue() const
{
    int32_t value;
    std::memcpy(&value, m_value, sizeof value);
    return value;
}

// The counterpart of IntValue for number tokens of kind kIsReal; the bits are not converted
// between the two kinds.
float ItemStatisticScanner::RealValue() const
{
    float value;
    std::memcpy(&value, m_value, sizeof value);
    return value;
}

void ItemStatisticScanner::ReportErrorAt(const char* message)
{
    char text[kIsBufferSize + 32];
    std::snprintf(text, sizeof text, "Error %d %s", int(m_line), message);
    ReportError(text);
}

// Works on m_lower, so LowerCaseToken must run first. Without a match m_token keeps the identifier
// kind it already has.
bool ItemStatisticScanner::IsKeyword()
{
    const size_t length = std::strlen(m_lower);
    if (length < 1 || length > size_t(m_longestKeyword) || !m_keywords || !m_keywords[length - 1])
        return false;
    // The pairs run by length: past the word's own length nothing matches.
    for (const TScanKeyword* pair = m_keywords[length - 1]; pair->name && !pair->name[length]; ++pair) {
        if (std::strcmp(pair->name, m_lower) == 0) {
            m_token = pair->code;
            return true;
        }
    }
    return false;
}

// Works on characters, not tokens, and leaves the brace as the lookahead, so the next GetToken
// returns it unless a token was pushed back.
void ItemStatisticScanner::SkipToClosingBrace()
{
    while (m_current != '}' && m_current != kIsEndChar)
        NextChar();
}

void ItemStatisticScanner::SkipBlanks()
{
    while (m_current == ' ')
        NextChar();
}

// The loop can leave several files in a row when nested includes end together or an outer file has
// no further line. At the outermost end the read position stays on kNoLine, so each later call
// gives kIsEndChar again.
void ItemStatisticScanner::TakeChar()
{
    if (!m_readPosition || *m_readPosition == 0) {
        bool read = ReadLine();
        while (!read) {
            CloseFile();
            if (m_includeDepth == 0) {
                m_current = kIsEndChar;
                m_readPosition = kNoLine;
                return;
            }
            --m_includeDepth;
            m_file = m_includes[m_includeDepth].file;
            m_stream = m_includes[m_includeDepth].stream;
            // Restores the includer's line count. Its old line buffer is gone by now, so reading
            // resumes on the line after the #include.
            m_line = m_includes[m_includeDepth].line;
            m_includes[m_includeDepth] = {};
            read = ReadLine();
        }
        m_column = 0;
        m_readPosition = m_lineBuffer;
    }
    // The cast keeps bytes above 127 from turning negative; m_current indexes m_classes and is
    // compared with kIsEndChar.
    m_current = uint8_t(*m_readPosition++);
}

void ItemStatisticScanner::NextChar()
{
    // Tabs and line ends become blanks; a brace comment (not nested, may
    // span lines, ends at the end of the input when left open) is one blank.
    auto advance = [this] {
        TakeChar();
        if (m_current == '\t') {
            // Moves to the next multiple of 8: from column 3 to 8, and from column 8 to 16.
            m_column = (m_column / 8 + 1) * 8;
            m_current = ' ';
        } else {
            ++m_column;
            if (m_current == '\n')
                m_current = ' ';
        }
    };
    advance();
    if (m_current != '{' || m_commentStyle != 0)
        return;
    do
        advance();
    while (m_current != '}' && m_current != kIsEndChar);
    if (m_current == '}')
        m_current = ' ';
}

// Keeps one byte free for the zero that EndText writes. Overflow only sets a flag, so the rest of
// the token is still consumed and the next token starts in the right place.
void ItemStatisticScanner::AppendText(char c)
{
    if (m_textLength + 1 < sizeof m_text)
        m_text[m_textLength++] = c;
    else
        m_textCut = true;
}

void ItemStatisticScanner::AppendValue(char c, size_t& length)
{
    if (length + 1 < sizeof m_value)
        m_value[length++] = c;
    else
        m_textCut = true;
    m_value[length] = 0;
}

void ItemStatisticScanner::EndText()
{
    m_text[m_textLength] = 0;
}

// At the end of all input the token is kIsTokNone, the same kind a malformed number or unknown
// character gives; AtEnd tells them apart once the lookahead is the end.
void ItemStatisticScanner::GetToken()
{
    if (m_pushBack) {
        m_pushBack = 0;
        return;
    }
    while (m_current == ' ')
        NextChar();
    m_textLength = 0;
    m_textCut = false;
    m_text[0] = 0;
    switch (ClassOf(m_current)) {
    case kLetter:
        ReadIdentifier();
        break;
    case kDigit:
        ReadNumber();
        break;
    case kQuote:
        ReadString();
        break;
    case kEnd:
        m_token = kIsTokNone;
        break;
    default:
        ReadOperator();
        // Skips the length check below: an operator has at most two characters, and a token read
        // by a nested GetToken has already been checked.
        return;
    }
    // Longer tokens keep what fits; the rest is dropped.
    if (m_textCut)
        ReportErrorAt("Token too long");
}

void ItemStatisticScanner::ReadIdentifier()
{
    // In word mode only a blank or the end of input stops the word, so punctuation becomes part of
    // it.
    if (wordMode) {
        while (m_current != ' ' && m_current != kIsEndChar) {
            AppendText(char(m_current));
            NextChar();
        }
    } else {
        // The underscore is not in the letter class, so it may continue an identifier but cannot
        // start one.
        while (ClassOf(m_current) == kLetter || ClassOf(m_current) == kDigit || m_current == '_') {
            AppendText(char(m_current));
            NextChar();
        }
    }
    EndText();
    LowerCaseToken();
    m_token = kIsTokIdentifier;
    IsKeyword();
}

// Appends decimal digits to the value in into. m_digitCount runs on through the whole part,
// fraction and exponent, which share a limit of 20 digits; those beyond it are consumed but make
// the result false.
bool ItemStatisticScanner::ReadDigits(float& into)
{
    // Lets a number begin with its dot: the whole part is then empty and counts zero digits.
    if (leadingDot && m_current == '.')
        return true;
    bool any = false;
    bool fits = true;
    while (IsDecimalDigit(m_current)) {
        AppendText(char(m_current));
        any = true;
        if (++m_digitCount <= 20)
            into = float(double(into) * 10.0 + (m_current - '0'));
        else
            fits = false;
        NextChar();
    }
    return any && fits;
}

// Reads all mantissa digits as one whole number and corrects by a power of ten. For 1.5e3 the
// mantissa is 15, shift is -1 and the exponent 3, so the value is 15 times 10 to the power 2, or
// 1500. Every error path leaves m_token at kIsTokNone.
void ItemStatisticScanner::ReadNumber()
{
    m_digitCount = 0;
    m_token = kIsTokNone;
    m_numberKind = kIsInteger;
    float mantissa = 0.0f;
    float exponent = 0.0f;
    if (!ReadDigits(mantissa)) {
        EndText();
        ReportErrorAt("Invalid number");
        return;
    }
    const int32_t wholeDigits = m_digitCount;
    int32_t shift = 0;
    if (m_current == '.') {
        NextChar();
        if (m_current == '.') {
            // "1..5": the range operator follows the integer.
            --m_readPosition;
            // The read position is back on the second dot while m_current also holds a dot, so
            // ReadOperator sees the pair and returns kIsTokRange. The column steps back because
            // that dot is counted again.
            --m_column;
        } else if (m_current == ' ') {
            // A dot followed by a blank is kept in the text, but the number remains an integer.
            AppendText('.');
        } else if (leadingDot && wholeDigits == 0 && !IsDecimalDigit(m_current)) {
            AppendText('.');
            EndText();
            m_token = kIsTokPoint;
            return;
        } else {
            m_numberKind = kIsReal;
            AppendText('.');
            if (!ReadDigits(mantissa)) {
                EndText();
                ReportErrorAt("Invalid fraction");
                return;
            }
            // Minus the number of fraction digits: 12.5 has 2 whole digits of 3 in all, which
            // gives -1. It must be taken before the exponent adds to m_digitCount.
            shift = wholeDigits - m_digitCount;
        }
    }
    if (m_current == 'E' || m_current == 'e') {
        m_numberKind = kIsReal;
        AppendText(char(m_current));
        NextChar();
        bool negative = false;
        if (m_current == '+' || m_current == '-') {
            negative = m_current == '-';
            AppendText(char(m_current));
            NextChar();
        }
        if (!ReadDigits(exponent)) {
            EndText();
            ReportErrorAt("Invalid exponent");
            return;
        }
        if (negative)
            exponent = -exponent;
    }
    EndText();
    const double power = std::trunc(double(exponent)) + shift;
    if (wholeDigits + power < -1000 || wholeDigits + power > 1000) {
        ReportErrorAt("Float out of range");
        return;
    }
    if (m_numberKind == kIsInteger) {
        // Past int32 the float has no integer form.
        if (mantissa >= 2147483648.0f) {
            ReportErrorAt("Integer out of range");
            return;
        }
        const int32_t value = int32_t(mantissa);
        std::memcpy(m_value, &value, sizeof value);
    } else {
        const double exact = power == 0 ? double(mantissa) : double(mantissa) * std::pow(10.0, power);
        // Narrowing a double beyond the float range is undefined, so 1e39 becomes infinity
        // explicitly.
        const float value = exact > double(FLT_MAX) ? INFINITY : float(exact);
        std::memcpy(m_value, &value, sizeof value);
    }
    m_token = kIsTokNumber;
}

// Fills m_text, with the outer quotes if keepQuotes is set, and m_value without them. A line end
// inside the string becomes a blank, and an unclosed string runs to the end of input.
void ItemStatisticScanner::ReadString()
{
    m_numberKind = kIsString;
    size_t length = 0;
    m_value[0] = 0;
    if (keepQuotes)
        AppendText('"');
    NextChar();
    while (m_current != kIsEndChar) {
        if (m_current == '"') {
            NextChar();
            // A doubled quote stands for one quote character: "a""b" gives a"b. Any other
            // character after a quote means that the string has ended.
            if (m_current != '"') {
                if (keepQuotes)
                    AppendText('"');
                break;
            }
        }
        AppendText(char(m_current));
        AppendValue(char(m_current), length);
        NextChar();
    }
    EndText();
    m_token = kIsTokString;
}

void ItemStatisticScanner::ReadOperator()
{
    const uint8_t first = m_current;
    AppendText(char(first));
    NextChar();
    // One character, or two when the second completes the operator.
    auto pair = [this](uint8_t second, int32_t both, int32_t single) {
        if (m_current != second)
            return single;
        AppendText(char(second));
        NextChar();
        return both;
    };
    switch (first) {
    case '^': m_token = kIsTokCaret; break;
    case '*': m_token = kIsTokStar; break;
    case '(': m_token = kIsTokOpenParen; break;
    case ')': m_token = kIsTokCloseParen; break;
    case '-': m_token = kIsTokMinus; break;
    case '+': m_token = kIsTokPlus; break;
    case '=': m_token = kIsTokEquals; break;
    case '[': m_token = kIsTokOpenBracket; break;
    case ']': m_token = kIsTokCloseBracket; break;
    case ';': m_token = kIsTokSemicolon; break;
    case ',': m_token = kIsTokComma; break;
    // With comment style 0 NextChar swallows opening braces as comments, so this token belongs to
    // the other styles.
    case '{': m_token = kIsTokOpenBrace; break;
    case '}': m_token = kIsTokCloseBrace; break;
    case ':': m_token = pair('=', kIsTokAssign, kIsTokColon); break;
    case '<': m_token = pair('=', kIsTokLessEqual, kIsTokLess); break;
    case '>': m_token = pair('=', kIsTokGreaterEqual, kIsTokGreater); break;
    case '!': m_token = pair('=', kIsTokNotEqual, kIsTokBang); break;
    case '.': m_token = pair('.', kIsTokRange, kIsTokPoint); break;
    case '/':
        if (m_commentStyle == 1 && m_current == '/') {
            // Abandons the rest of the line; the next TakeChar fetches a new one. The nested
            // GetToken clears the slash from the text and returns what follows the comment.
            m_readPosition = kNoLine;
            m_current = ' ';
            GetToken();
            return;
        }
        if (m_commentStyle == 1 && m_current == '*') {
            NextChar();
            for (;;) {
                if (m_current == kIsEndChar)
                    break;
                const bool star = m_current == '*';
                NextChar();
                if (star && m_current == '/') {
                    NextChar();
                    break;
                }
            }
            GetToken();
            return;
        }
        m_token = kIsTokSlash;
        break;
    case '#':
        ReadDirective();
        return;
    default:
        m_token = kIsTokNone;
        break;
    }
    EndText();
}

// Handles #include completely inside the scanner, so the caller receives the token after it. The
// word is compared in its original case.
void ItemStatisticScanner::ReadDirective()
{
    GetToken();
    if (std::strcmp(m_text, "include") != 0) {
        // The word after the hash sign comes twice as token 14.
        m_token = kIsTokHash;
        m_pushBack = 1;
        return;
    }
    GetToken();
    if (m_token != kIsTokString) {
        ReportErrorAt("Illegal #include directive");
    } else if (m_includeDepth >= kIsMaxIncludeDepth) {
        ReportErrorAt("#include stack max depth reached");
    } else {
        m_includes[m_includeDepth] = {m_file, m_stream, m_line};
        ++m_includeDepth;
        char name[kIsBufferSize];
        std::snprintf(name, sizeof name, "%s", m_value);
        // Pack entries are bounded by the pack; files on disk are checked.
        if (!g_GlobalPack && CheckIncludePath(name) == TIncludeFile::kRefused) {
            --m_includeDepth;
            m_includes[m_includeDepth] = {};
            ReportErrorAt("Include file refused");
        } else if (!OpenFile(name)) {
            // m_file still holds the including file, so the slot is dropped without closing
            // anything and reading goes on in the same line.
            --m_includeDepth;
            m_includes[m_includeDepth] = {};
            ReportErrorAt("Include file not found");
        }
    }
    // Yields the first token of the included file, or the next one of the current file after an
    // error.
    GetToken();
}

// Numbers are scanned without a sign, so the minus arrives as its own token and is joined here: -5
// gives kIsTokMinus, then 5. The out value is written only on success; after a refused minus the
// number itself is still unread.
bool ItemStatisticScanner::ReadInteger(bool allowNegative, int32_t& out)
{
    GetToken();
    bool negative = false;
    if (m_token == kIsTokMinus) {
        if (!allowNegative) {
            AddParseMessage("Negative number not allowed here", 1, m_line);
            return false;
        }
        negative = true;
        GetToken();
    }
    if (m_token != kIsTokNumber || m_numberKind != kIsInteger) {
        AddParseMessage("Expected an integer number", 1, m_line);
        return false;
    }
    out = negative ? -IntValue() : IntValue();
    return true;
}
