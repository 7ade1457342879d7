/*
 * Translates between key codes and the names they are written under, in both directions. A fixed
 * table covers the named keys, letters and digits stand for themselves, and remaining codes get a
 * hex form such as "vk_6b". KeyBindingName and KeyBindingCode try these in turn, while the
 * character pair uses only its own "char_" form. The names returned are static text that callers
 * must not free.
 */
#include "core/KeyNames.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

struct KeyName {
    int code;
    const char* name;
};

// Both lookups scan from the top and take the first match, so codes and names must each stay
// unique.
const KeyName kKeyNames[] = {
    {0x08, "backspace"}, {0x03, "cancel"}, {0x0C, "clear"}, {0x6E, "num_del"},
    {0x2E, "delete"}, {0x6F, "num_div"}, {0x28, "downarrow"}, {0x23, "end"},
    {0x0D, "enter"}, {0x1B, "escape"}, {0x70, "f1"}, {0x79, "f10"},
    {0x7A, "f11"}, {0x7B, "f12"}, {0x71, "f2"}, {0x72, "f3"},
    {0x73, "f4"}, {0x74, "f5"}, {0x75, "f6"}, {0x76, "f7"},
    {0x77, "f8"}, {0x78, "f9"}, {0x2F, "help"}, {0x24, "home"},
    {0x2D, "insert"}, {0x25, "leftarrow"}, {0x6A, "num_mul"}, {0x60, "num_0"},
    {0x61, "num_1"}, {0x62, "num_2"}, {0x63, "num_3"}, {0x64, "num_4"},
    {0x65, "num_5"}, {0x66, "num_6"}, {0x67, "num_7"}, {0x68, "num_8"},
    {0x69, "num_9"}, {0x22, "pgdn"}, {0x21, "pgup"}, {0x13, "pause"},
    {0x2A, "printscreen"}, {0x27, "rightarrow"}, {0x91, "scrolllock"}, {0x20, "space"},
    {0x6D, "num_sub"}, {0x09, "tab"}, {0x26, "uparrow"},
};
// Has to be changed together with the table when a key is added.
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 47);

} // namespace

const char* GetKeyName(int virtualKey)
{
    for (const KeyName& key : kKeyNames)
        if (key.code == virtualKey)
            return key.name;
    // KeyBindingName compares against this text to detect a key without a name.
    return "-";
}

int GetKeyCode(const char* name)
{
    if (!name)
        return 0;
    for (const KeyName& key : kKeyNames)
        if (strcasecmp(key.name, name) == 0)
            return key.code;
    return 0;
}

namespace {

// The letters' and digits' names, in key code order.
constexpr char kLetterNames[26][2] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                      "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
// Each row has room for the character and its terminator, so it can be returned as a C string.
constexpr char kDigitNames[10][2] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// "vk_" or "char_" and a code of 1 to 255 in two hex digits; 0 otherwise.
int ParseCodeForm(const char* name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    // The exact length forces two digits: "vk_8" and "vk_008" both give 0. The null test must come
    // before the calls that read the name.
    if (!name || strncasecmp(name, prefix, length) != 0 || std::strlen(name) != length + 2)
        return 0;
    int code = 0;
    for (const char* c = name + length; *c; ++c) {
        // For "vk_6b" the digits are 6 and 'b' - 'a' + 10 = 11, giving 6 * 16 + 11 = 107.
        const int digit = std::isdigit(static_cast<unsigned char>(*c)) ? *c - '0'
                          : std::isxdigit(static_cast<unsigned char>(*c))
                              ? std::tolower(static_cast<unsigned char>(*c)) - 'a' + 10
                              : -1;
        if (digit < 0)
            return 0;
        code = code * 16 + digit;
    }
    return code;
}

// The code forms of every code 1 to 255, made once.
struct TCodeForms {
    // Eight bytes hold the longest form, "char_ff", with its terminator. Row 0 stays empty.
    char keys[256][8] = {};
    char characters[256][8] = {};

    TCodeForms()
    {
        for (int code = 1; code < 256; ++code) {
            std::snprintf(keys[code], sizeof keys[code], "vk_%02x", code);
            std::snprintf(characters[code], sizeof characters[code], "char_%02x", code);
        }
    }
};

const TCodeForms& CodeForms()
{
    // Built on the first call and kept, so pointers to its rows stay valid.
    static const TCodeForms forms;
    return forms;
}

} // namespace

const char* KeyBindingName(int virtualKey)
{
    // The virtual key codes of letters and digits equal their ASCII capitals and digits.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return kLetterNames[virtualKey - 'A'];
    if (virtualKey >= '0' && virtualKey <= '9')
        return kDigitNames[virtualKey - '0'];
    const char* name = GetKeyName(virtualKey);
    // Codes outside 1 to 255 have no row in the forms table, so they keep "-".
    if (std::strcmp(name, "-") != 0 || virtualKey < 1 || virtualKey > 255)
        return name;
    return CodeForms().keys[virtualKey];
}

int KeyBindingCode(const char* name)
{
    // A single character is settled first: "a" and "A" both give 65. Others, such as "-", fall
    // through and end as 0.
    if (name && name[0] && !name[1]) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 'A';
        if (c >= 'A' && c <= 'Z')
            return c;
        if (c >= '0' && c <= '9')
            return c;
    }
    // A result of 0 means the text is not a code form, so the table gets its turn.
    if (const int code = ParseCodeForm(name, "vk_"))
        return code;
    return GetKeyCode(name);
}

const char* KeyCharacterName(uint8_t character)
{
    // True for characters that can stand as they are. A space gives "char_20" and a dash
    // "char_2d", while 'A' gives null.
    const bool written = character > ' ' && character != '-' && character != 0x7F;
    return written || character == 0 ? nullptr : CodeForms().characters[character];
}

uint8_t KeyCharacterCode(const char* name)
{
    // Two hex digits reach at most 255, so the cast loses nothing.
    return uint8_t(ParseCodeForm(name, "char_"));
}
