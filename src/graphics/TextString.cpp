/*
 * Implements a text buffer that holds either 8-bit or 16-bit characters in one byte array, with an
 * encoding tag that says how to read it. Length counts characters while capacity counts bytes, so
 * code for wide text doubles the length. Assigning sets the encoding, whereas appending converts
 * the new text to the encoding already there. Growth goes through Replace, which frees the old
 * array, so the contents to keep are copied out beforehand. The splitter adds a cursor over the
 * same buffer and must be rewound after a line is loaded, before fields are read.
 */
#include "graphics/TextString.h"

#include "core/Memory.h"
#include "core/PackFile.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// One more than the limit, for the terminating zero.
constexpr int kLineBufferSize = kTextLineLimit + 1;
constexpr int kCharSlack = 8;

uint8_t* Allocate(int bytes)
{
    // Asks for at least one byte, so a zero or negative size never reaches the allocator.
    return static_cast<uint8_t*>(MEM_ALLOC(size_t(bytes > 0 ? bytes : 1)));
}

} // namespace

size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    while (text && text[length])
        ++length;
    return length;
}

char NarrowChar(char16_t c)
{
    // A character outside 8 bits turns into a space here, while NarrowText keeps its low byte:
    // 0x20AC gives ' ' here and 0xAC there.
    return c >= 256 ? ' ' : char(c);
}

char16_t WidenChar(char c)
{
    // The cast through signed char makes the sign extension independent of whether plain char is
    // signed on the platform.
    return char16_t(int16_t(static_cast<signed char>(c)));
}

char* NarrowText(const char16_t* text)
{
    const size_t length = WideLength(text);
    auto* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    for (size_t i = 0; i < length; ++i)
        copy[i] = char(text[i] & 0xFF);
    copy[length] = 0;
    return copy;
}

char16_t* WidenText(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    auto* copy = static_cast<char16_t*>(MEM_ALLOC((length + 1) * 2));
    for (size_t i = 0; i < length; ++i)
        copy[i] = WidenChar(text[i]);
    copy[length] = 0;
    return copy;
}

// Copies the full capacity rather than the length, so the terminating zero comes along and the
// copy's capacity is true.
CTextString::CTextString(const CTextString& other)
    : m_capacity(other.m_capacity), m_length(other.m_length), m_encoding(other.m_encoding)
{
    if (other.m_chars) {
        m_chars = Allocate(m_capacity);
        std::memcpy(m_chars, other.m_chars, size_t(m_capacity));
    }
}

CTextString& CTextString::operator=(const CTextString& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CTextString::~CTextString()
{
    MemFree(m_chars);
}

// Takes ownership of `chars`, which must come from the same allocator since MemFree releases it
// later. Anything still needed from the old buffer has to be copied before the call.
void CTextString::Replace(uint8_t* chars, int capacity)
{
    MemFree(m_chars);
    m_chars = chars;
    m_capacity = capacity;
}

void CTextString::Clear(int keep)
{
    m_length = 0;
    // When the buffer is kept, two zero bytes end the text in either encoding. The encoding itself
    // stays, so characters can be appended straight away.
    if (!keep)
        Replace(nullptr, 0);
    else if (m_chars && m_capacity >= 2)
        m_chars[0] = m_chars[1] = 0;
}

void CTextString::Assign(const CTextString& other)
{
    if (this == &other)
        return;
    m_encoding = other.m_encoding;
    m_length = other.m_length;
    // A larger buffer is kept, so after this the capacity can exceed the other's.
    if (m_capacity < other.m_capacity)
        Replace(Allocate(other.m_capacity), other.m_capacity);
    if (other.m_chars)
        std::memcpy(m_chars, other.m_chars, size_t(other.m_capacity));
}

void CTextString::AssignText(const char* text)
{
    // The encoding is set even for empty text, so AppendChar works afterwards.
    m_encoding = kTextEncodingNarrow;
    const int length = text ? int(std::strlen(text)) : 0;
    if (length == 0) {
        Replace(nullptr, 0);
        m_length = 0;
        return;
    }
    // Growing frees the old buffer before the copy, so `text` must not point into this string.
    if (m_capacity < length + 1)
        Replace(Allocate(length + 1), length + 1);
    std::memcpy(m_chars, text, size_t(length) + 1);
    m_length = length;
}

void CTextString::AssignWide(const char16_t* text)
{
    m_encoding = kTextEncodingWide;
    const int length = int(WideLength(text));
    if (length == 0) {
        Replace(nullptr, 0);
        m_length = 0;
        return;
    }
    // Two bytes for each character and two for the terminating zero: 5 characters need 12.
    const int bytes = 2 * length + 2;
    if (m_capacity < bytes)
        Replace(Allocate(bytes), bytes);
    std::memcpy(m_chars, text, size_t(bytes));
    m_length = length;
}

void CTextString::AppendBytes(const void* bytes, int size, int count)
{
    if (m_encoding == kTextEncodingNone || size <= 0)
        return;
    // The new bytes start on the old terminating zero, so they must bring their own. Appending
    // "cd" to "ab" passes size 3 and count 2: used is 2, needed is 5, and the length becomes 4.
    const int used = UsedBytes();
    const int needed = used + size;
    if (m_capacity < needed) {
        uint8_t* grown = Allocate(needed);
        if (m_chars && used)
            std::memcpy(grown, m_chars, size_t(used));
        Replace(grown, needed);
    }
    std::memcpy(m_chars + used, bytes, size_t(size));
    m_length += count;
}

void CTextString::AppendText(const char* text)
{
    const int length = text ? int(std::strlen(text)) : 0;
    if (length == 0)
        return;
    if (m_encoding == kTextEncodingNone)
        m_encoding = kTextEncodingNarrow;
    if (m_encoding == kTextEncodingNarrow) {
        AppendBytes(text, length + 1, length);
        return;
    }
    // The buffer is wide, so the text is converted into a temporary copy first; AppendBytes copies
    // from it, so it can be freed at once.
    char16_t* wide = WidenText(text);
    AppendBytes(wide, 2 * length + 2, length);
    MemFree(wide);
}

void CTextString::AppendWide(const char16_t* text)
{
    const int length = int(WideLength(text));
    if (length == 0)
        return;
    if (m_encoding == kTextEncodingNone)
        m_encoding = kTextEncodingWide;
    if (m_encoding == kTextEncodingWide) {
        AppendBytes(text, 2 * length + 2, length);
        return;
    }
    // The reverse case: characters above 255 lose their high byte on the way into a narrow buffer.
    char* narrow = NarrowText(text);
    AppendBytes(narrow, length + 1, length);
    MemFree(narrow);
}

void CTextString::Append(const CTextString& other)
{
    if (other.m_length == 0 || other.m_encoding == kTextEncodingNone || !other.m_chars)
        return;
    // A copy: appending a buffer to itself reads what is being replaced.
    CTextString source(other);
    if (source.m_encoding == kTextEncodingWide)
        AppendWide(reinterpret_cast<const char16_t*>(source.m_chars));
    else
        AppendText(reinterpret_cast<const char*>(source.m_chars));
}

void CTextString::AppendChar(char c)
{
    if (m_encoding == kTextEncodingWide) {
        AppendWideChar(WidenChar(c));
        return;
    }
    if (m_encoding != kTextEncodingNarrow)
        return;
    // Room is needed for the character and the zero. At length 10 with a full buffer the new
    // capacity is 18, enough for this character and six more.
    if (m_capacity < m_length + 2) {
        uint8_t* grown = Allocate(m_length + kCharSlack);
        if (m_chars && m_length)
            std::memcpy(grown, m_chars, size_t(m_length));
        Replace(grown, m_length + kCharSlack);
    }
    m_chars[m_length] = uint8_t(c);
    m_chars[m_length + 1] = 0;
    ++m_length;
}

void CTextString::AppendWideChar(char16_t c)
{
    if (m_encoding == kTextEncodingNarrow) {
        AppendChar(NarrowChar(c));
        return;
    }
    if (m_encoding != kTextEncodingWide)
        return;
    // The slack is in bytes, so it holds fewer wide characters: at length 10 the new capacity is
    // 28, enough for this character and two more.
    if (m_capacity < 2 * m_length + 4) {
        uint8_t* grown = Allocate(2 * m_length + kCharSlack);
        if (m_chars && m_length)
            std::memcpy(grown, m_chars, size_t(2 * m_length));
        Replace(grown, 2 * m_length + kCharSlack);
    }
    // The array is typed as bytes, so wide characters are moved in and out with memcpy instead of
    // through a cast pointer.
    const char16_t pair[2] = {c, 0};
    std::memcpy(m_chars + 2 * m_length, pair, sizeof pair);
    ++m_length;
}

void CTextString::SetEncoding(int encoding)
{
    // With no characters there is nothing to convert and only the tag changes. The same goes for a
    // switch to or from no encoding, which leaves the bytes as they are.
    if (m_length > 0 && m_chars && encoding != m_encoding) {
        if (encoding == kTextEncodingNarrow && m_encoding == kTextEncodingWide) {
            char* narrow = NarrowText(reinterpret_cast<const char16_t*>(m_chars));
            // The converted copy becomes the buffer itself, so its capacity is exactly the text
            // and its zero. The length in characters does not change.
            Replace(reinterpret_cast<uint8_t*>(narrow), m_length + 1);
        } else if (encoding == kTextEncodingWide && m_encoding == kTextEncodingNarrow) {
            char16_t* wide = WidenText(reinterpret_cast<const char*>(m_chars));
            Replace(reinterpret_cast<uint8_t*>(wide), 2 * m_length + 2);
        }
    }
    m_encoding = uint8_t(encoding);
}

char* CTextString::GetText()
{
    if (m_length == 0 || m_encoding == kTextEncodingNone)
        return nullptr;
    // The conversion is lasting: after this call the string is narrow, and high bytes that were
    // dropped do not come back with GetWide. The pointer belongs to the string and is good only
    // until its buffer is replaced.
    SetEncoding(kTextEncodingNarrow);
    return reinterpret_cast<char*>(m_chars);
}

char16_t* CTextString::GetWide()
{
    if (m_length == 0 || m_encoding == kTextEncodingNone)
        return nullptr;
    SetEncoding(kTextEncodingWide);
    return reinterpret_cast<char16_t*>(m_chars);
}

void CTextString::SetBytes(const void* bytes, int size, int length)
{
    // The encoding is left alone, so the caller has to set one that matches the bytes. With a size
    // of 0 or less only the length changes.
    if (size > 0) {
        if (m_capacity < size)
            Replace(Allocate(size), size);
        std::memcpy(m_chars, bytes, size_t(size));
    }
    m_length = length;
}

bool CTextString::ReadLine(FILE* stream)
{
    // A line longer than the limit comes back in pieces over several calls; only the last piece
    // has the line feed.
    char line[kLineBufferSize];
    if (!std::fgets(line, sizeof line, stream))
        return false;
    AssignText(line);
    return true;
}

bool CTextString::ReadPackLine(TPackStream* stream)
{
    char line[kLineBufferSize];
    if (!PackGets(line, sizeof line, stream))
        return false;
    AssignText(line);
    return true;
}

bool CTextString::ReadWideLine(FILE* stream)
{
    std::vector<char16_t> line;
    int c = 0;
    // The size is tested before a byte is read, so a byte beyond the limit stays in the stream for
    // the next call.
    while (int(line.size()) < kTextLineLimit && (c = std::fgetc(stream)) != EOF) {
        line.push_back(char16_t(c & 0xFF));
        if (c == '\n')
            break;
    }
    // Empty only if the stream ended before the first byte; a blank line still holds its line
    // feed.
    if (line.empty())
        return false;
    line.push_back(0);
    AssignWide(line.data());
    return true;
}

void CTextString::StripLineEnd()
{
    if (m_length == 0 || !m_chars)
        return;
    if (m_encoding == kTextEncodingNarrow) {
        if (m_chars[m_length - 1] == '\n')
            m_chars[--m_length] = 0;
    } else if (m_encoding == kTextEncodingWide) {
        char16_t last;
        std::memcpy(&last, m_chars + 2 * (m_length - 1), 2);
        if (last == u'\n')
            std::memset(m_chars + 2 * (m_length - 1), 0, 2);
    }
}

void CTextString::Format(const char* format, ...)
{
    char text[kTextFormatLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    // The result is built in a local buffer before the string is touched, so the arguments may
    // point into this string's own text.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    AssignText(text);
}

void CTextString::FormatWide(const char16_t* format, ...)
{
    char* narrowFormat = NarrowText(format);
    char text[kTextFormatLimit + 1];
    va_list arguments;
    va_start(arguments, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, narrowFormat, arguments);
#pragma GCC diagnostic pop
    va_end(arguments);
    MemFree(narrowFormat);
    char16_t* wide = WidenText(text);
    AssignWide(wide);
    MemFree(wide);
}

int CTextString::CharAt(int position) const
{
    // Neither the position nor the buffer is checked here; callers do that first. The result is
    // unsigned, up to 65535 for wide and 255 for narrow text.
    if (m_encoding == kTextEncodingWide) {
        char16_t c;
        std::memcpy(&c, m_chars + 2 * position, 2);
        return c;
    }
    return m_chars[position];
}

bool CTextString::IsCharAt(int position, char c) const
{
    if (position >= m_length || !m_chars)
        return false;
    // Compares with the character widened as AppendChar would store it, so 0xE9 is looked for as
    // 0xFFE9.
    if (m_encoding == kTextEncodingWide)
        return CharAt(position) == WidenChar(c);
    return CharAt(position) == static_cast<unsigned char>(c);
}

bool CTextString::IsWideCharAt(int position, char16_t c) const
{
    if (position >= m_length || !m_chars)
        return false;
    // Uses the same narrowing as AppendWideChar, so a character appended that way is found again.
    if (m_encoding == kTextEncodingNarrow)
        return CharAt(position) == static_cast<unsigned char>(NarrowChar(c));
    return CharAt(position) == c;
}

void CTextString::Swap(CTextString& other)
{
    // Exchanges buffers without copying text. A splitter's cursor is not part of this, so it needs
    // a Rewind afterwards.
    std::swap(m_chars, other.m_chars);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_length, other.m_length);
    std::swap(m_encoding, other.m_encoding);
}

void CTextSplitter::Rewind()
{
    // Loading text does not move the cursor, and a new splitter starts at −1, where NextField
    // reads nothing.
    m_cursor = m_chars && m_length > 0 ? 0 : -1;
}

bool CTextSplitter::NextField(int32_t* out)
{
    if (m_cursor < 0 || m_encoding == kTextEncodingNone || !m_chars)
        return false;
    // Positions past the end read as 0, which stops the loops below without a separate bounds
    // test.
    auto at = [&](int position) { return position < m_length ? CharAt(position) : 0; };
    while (at(m_cursor) == ' ' || at(m_cursor) == '\t')
        ++m_cursor;
    const int c = at(m_cursor);
    if (c == 0) {
        m_cursor = -1;
        return false;
    }
    // Separators other than blanks are not skipped: in "12,34" the first call gives 12 and stops
    // on the comma, and the next one returns false there.
    if ((c < '0' || c > '9') && c != '-')
        return false;
    char digits[32];
    int n = 0;
    // At most 31 characters are kept for the conversion, leaving room for the zero.
    for (int p = m_cursor; n < int(sizeof digits) - 1; ++p) {
        const int d = at(p);
        if (d == 0 || d == ' ' || d == '\t' || d == ',' || d == ';')
            break;
        digits[n++] = char(d);
    }
    digits[n] = 0;
    *out = int32_t(std::atol(digits));
    // Starts again from the field's beginning, so the cursor passes all of it even if the copy was
    // cut short. Characters after the digits go too: "12ab 7" gives 12, then 7.
    while (at(m_cursor) != 0 && at(m_cursor) != ' ' && at(m_cursor) != '\t' && at(m_cursor) != ',' &&
           at(m_cursor) != ';')
        ++m_cursor;
    return true;
}
