/*
 * Converts control characters to and from backslash escapes, edits texts in place, and expands
 * printf-like formats. EscapeText and PrependChar can lengthen a text, so they take the buffer
 * size and leave the text as it was when the result does not fit. FormatIntegers goes through
 * FormatArguments, which checks each directive against its argument and passes snprintf a
 * directive it has rebuilt itself, never the caller's format.
 */
#include "core/TextUtils.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

bool IsIntegerText(const char* text)
{
    if (!text)
        return false;
    for (const char* c = text; *c; ++c)
        if (!(*c >= '0' && *c <= '9') && *c != '-')
            return false;
    return true;
}

void UnescapeText(char* text)
{
    if (!text)
        return;
    // Writing in place works because no escape grows: \n shrinks from two characters to one, and
    // \r with its encoded character from three to two.
    char* out = text;
    const char* in = text;
    while (*in) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        char next = in[1];
        if (next == 0) {
            // A trailing backslash has nothing to lose.
            *out++ = *in++;
            break;
        }
        in += 2;
        switch (next) {
        case 'n':
            *out++ = '\n';
            break;
        case 'v':
            *out++ = '\v';
            break;
        case 'r':
            *out++ = '\r';
            // The encoded character after \r is part of the escape.
            if (*in)
                *out++ = char((unsigned char)*in++ - 64);
            break;
        case 'c':
            *out++ = '\r';
            break;
        default:
            *out++ = '\\';
            break;
        }
    }
    *out = 0;
}

bool EscapeText(char* text, size_t size)
{
    if (!text)
        return true;
    std::string escaped;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\n':
            escaped += "\\n";
            break;
        case '\v':
            escaped += "\\v";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\r': {
            // The next character rides raised by 64, unless that would write
            // a line break or a zero: then the carriage return goes alone.
            const char code = char((unsigned char)c[1] + 64);
            // A next character of 202, 205 or 192 would give 10, 13 or 0. It is not consumed here,
            // so the loop handles it by itself afterwards.
            if (c[1] && (code == '\n' || code == '\r' || code == 0)) {
                escaped += "\\c";
                break;
            }
            escaped += "\\r";
            // 'A' (65) is written as 129, and UnescapeText subtracts the 64 again. At the end of
            // the text nothing follows the escape.
            if (c[1]) {
                ++c;
                escaped += code;
            }
            break;
        }
        default:
            escaped += *c;
            break;
        }
    }
    if (escaped.size() + 1 > size)
        return false;
    std::memcpy(text, escaped.c_str(), escaped.size() + 1);
    return true;
}

bool PrependChar(char* text, char character, size_t size)
{
    if (!text)
        return false;
    size_t length = std::strlen(text);
    // Room for the old characters, the new one and the final zero: "abc" needs 5 bytes.
    if (length + 2 > size)
        return false;
    std::memmove(text + 1, text, length + 1);
    text[0] = character;
    return true;
}

void WrapText(char* text, int width)
{
    if (!text)
        return;
    // Breaks at the first space after more than `width` characters, so lines may be longer than
    // `width` and words stay whole. With width 5, "hello big world" breaks after "big": the count
    // is 5 at the first space and 9 at the second.
    int count = 0;
    for (char* c = text; *c; ++c) {
        if (*c == '\n') {
            count = 0;
        } else if (*c == ' ' && count > width) {
            *c = '\n';
            count = 0;
        } else {
            ++count;
        }
    }
}

namespace {

// Reads up to three digits; -1 when there are more (too wide to be a field).
int ReadFormatNumber(const char*& p)
{
    // Without digits the result is 0 and p stays put, which is how a caller can tell a missing
    // number from a written 0.
    int n = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        if (++digits > 3)
            return -1;
        n = n * 10 + (*p++ - '0');
    }
    return n;
}

} // namespace

std::string FormatIntegers(const char* format, std::span<const int32_t> values, size_t maxLength)
{
    std::vector<TFormatArgument> arguments(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        arguments[i].number = values[i];
    return FormatArguments(format, arguments, maxLength);
}

std::string FormatArguments(const char* format, std::span<const TFormatArgument> values, size_t maxLength)
{
    std::string out;
    size_t next = 0;
    for (const char* p = format ? format : ""; *p && out.size() < maxLength;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char* q = p + 1;
        size_t index = next;
        bool positional = false;
        {
            const char* r = q;
            const int position = ReadFormatNumber(r);
            if (r != q && *r == '$') {
                positional = true;
                // Positions count from 1, so "%2$s" reads values[1]. Position 0, or one with too
                // many digits, gets an index past the end and fails the check below.
                index = position > 0 ? size_t(position - 1) : values.size();
                q = r + 1;
            }
        }
        std::string directive = "%";
        while (*q && std::strchr("-+ #0", *q))
            directive += *q++;
        const char* widthStart = q;
        const int width = ReadFormatNumber(q);
        directive.append(widthStart, q);
        int precision = 0;
        if (*q == '.') {
            const char* precisionStart = q++;
            precision = ReadFormatNumber(q);
            directive.append(precisionStart, q);
        }
        // Length modifiers are left out because the numbers are passed as int: "%-5ld" becomes
        // "%-5d".
        while (*q && std::strchr("hljzt", *q))
            ++q;
        const char conversion = *q;
        const bool integer = conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'c';
        const bool fits = index < values.size() && (conversion == 's' ? values[index].text != nullptr
                                                                       : integer && !values[index].text);
        // A directive that cannot be filled stays as text: just the '%' is copied, scanning goes
        // on behind it and no argument is used up. "%d" without values comes out as "%d".
        if (!fits || width < 0 || width > 64 || precision < 0 || precision > 64) {
            out += *p++;
            continue;
        }
        const int32_t value = values[index].number;
        if (!positional)
            ++next;
        char number[1024];
        if (conversion == 's') {
            directive += 's';
            std::snprintf(number, sizeof number, directive.c_str(), values[index].text);
        } else if (conversion == 'c') {
            directive += 'c';
            // Values outside 1 to 255 print as a space; a zero character would end `number` early.
            const int character = value > 0 && value < 256 ? value : ' ';
            std::snprintf(number, sizeof number, directive.c_str(), character);
        } else if (conversion == 'u') {
            directive += 'u';
            std::snprintf(number, sizeof number, directive.c_str(), unsigned(uint32_t(value)));
        } else {
            directive += 'd';
            std::snprintf(number, sizeof number, directive.c_str(), int(value));
        }
        out += number;
        p = q + 1;
    }
    // The loop tests the length only between pieces, so the last expansion may overshoot and is
    // cut here.
    if (out.size() > maxLength)
        out.resize(maxLength);
    return out;
}
