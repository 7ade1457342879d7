#include "core/TextUtils.h"

#include <cstring>
#include <string>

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
        case '\r':
            escaped += "\\r";
            if (c[1]) {
                ++c;
                escaped += char((unsigned char)*c + 64);
            }
            break;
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
