// In-place helpers for texts: integer check, escaped control characters,
// prefixing and line wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// True when every character is a digit or a minus sign (an empty text is
// true, a null one false).
bool IsIntegerText(const char* text);

// Turns the escapes back into control characters: \n newline, \v vertical
// tab, \r carriage return with the character after the r lowered by 64 (so
// \rJ is CR LF), \c a carriage return alone. A \ followed by any other
// character stays and loses that character (\\ gives one \). Stops at the
// terminator: a trailing \ or \r never reads past the end. A null text is
// ignored.
void UnescapeText(char* text);

// The reverse, for writing: newline becomes \n, vertical tab \v, a carriage
// return \r followed by the next character raised by 64 (\c alone where
// that would write a line feed, a carriage return or a zero, so the text
// stays one line), and \ becomes \\.
// The text grows, so the buffer's size is given; false (text unchanged) when
// the escaped text would not fit. A null text is ignored (true).
bool EscapeText(char* text, size_t size);

// Inserts the character at the front; false (text unchanged) when the
// buffer of `size` bytes has no room for it.
bool PrependChar(char* text, char character, size_t size);

// A blank preceded by more than `width` characters of its line becomes a
// newline, and the count starts again; a newline starts a new line.
void WrapText(char* text, int width);

// One value for FormatArguments: a text (for %s) when `text` is set, else
// an integer.
struct TFormatArgument {
    int32_t number = 0;
    const char* text = nullptr;
};

// Fills a format that comes from outside the program (a translation, a data
// file) with the given values. Only %d, %i, %u and %c take an integer and %s
// a text (with flags, width, precision, a length modifier and a "n$"
// position); %% gives one %. Anything else, a conversion past the values or
// of the wrong kind, a '*' width or a width above 64 is copied as it stands,
// so the text never reads an argument it was not given. The result is cut to
// `maxLength` characters.
std::string FormatArguments(const char* format, std::span<const TFormatArgument> values, size_t maxLength = 1023);
// The same with integers only.
std::string FormatIntegers(const char* format, std::span<const int32_t> values, size_t maxLength = 1023);
