// Translation of 8-bit texts into 16-bit texts from a file of line pairs.
// A text without a translation is logged for the translators and stands for
// itself, widened.
#pragma once

#include <string>

// Each byte becomes one character by sign extension: 0x80-0xFF become
// 0xFF80-0xFFFF.
std::u16string ToWideString(const char* text);

// Reads key and translation line pairs; a later key replaces an earlier one.
// A file that cannot be opened changes nothing.
void LoadWideTranslations(const char* path);
void ClearWideTranslations();

// The key of a key line: characters of 256 or more become blanks.
std::string WideTranslationKey(const std::u16string& line);

// The translation of `text`; a missing one is appended to
// "localizations\translate.me" once and stored as the text itself.
std::u16string TranslateWide(const char* text);
// The translation with "%k" replaced by argument k (widened; null is empty)
// for k < count and dropped for k >= count.
std::u16string TranslateWideArgs(const char* text, const char* const* arguments, int count);

template <typename... Args>
std::u16string TranslateWide(const char* text, Args... arguments)
{
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 10, "one to ten arguments");
    const char* list[] = {static_cast<const char*>(arguments)...};
    return TranslateWideArgs(text, list, int(sizeof...(Args)));
}
