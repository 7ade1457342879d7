/*
 * Keeps one process-wide map from 8-bit texts to 16-bit ones, filled from a file of alternating
 * key and translation lines. A lookup that misses logs the text and stores its widened form, so
 * the map grows in use as well as by loading. Loading adds to what is already there. No lock
 * guards the map.
 */
#include "core/WideTranslations.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace {

constexpr int kWideLineSize = 1024;

std::map<std::string, std::u16string>& Translations()
{
    static std::map<std::string, std::u16string> map;
    return map;
}

// One line of at most kWideLineSize - 1 characters, each byte one character of
// the same value; the line end is not kept. False at the end of the file.
bool ReadWideLine(FILE* file, std::u16string& line)
{
    line.clear();
    int c = 0;
    // The length is tested before fgetc, so a line that reaches the limit does not swallow a
    // character belonging to the next read.
    while (int(line.size()) < kWideLineSize - 1 && (c = std::fgetc(file)) != EOF) {
        if (c == '\n')
            return true;
        line.push_back(char16_t(c));
    }
    // A last line without a line end still counts, as does one stopped by the length limit, where
    // c holds a character.
    return c != EOF || !line.empty();
}

void LogMissing(const char* text)
{
    FILE* file = GameFopen("localizations\\translate.me", "at");
    if (!file)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::fprintf(file, "%2d:%2d:%2d %2d/%2d/%4d  \"%s\"\n", local.tm_hour, local.tm_min, local.tm_sec, local.tm_mday,
                 local.tm_mon + 1, local.tm_year + 1900, text);
    std::fclose(file);
}

} // namespace

std::u16string ToWideString(const char* text)
{
    std::u16string wide;
    if (!text)
        return wide;
    for (const char* c = text; *c; ++c)
        wide.push_back(char16_t(int16_t(static_cast<signed char>(*c))));
    return wide;
}

std::string WideTranslationKey(const std::u16string& line)
{
    std::string key;
    key.reserve(line.size());
    for (char16_t c : line)
        key.push_back(c < 256 ? char(c) : ' ');
    return key;
}

void LoadWideTranslations(const char* path)
{
    FILE* file = GameFopen(path ? path : "", "rt");
    if (!file)
        return;
    std::u16string keyLine, translation;
    // A key line at the end of the file with no line after it is dropped.
    while (ReadWideLine(file, keyLine) && ReadWideLine(file, translation))
        Translations()[WideTranslationKey(keyLine)] = translation;
    std::fclose(file);
}

void ClearWideTranslations()
{
    Translations().clear();
}

std::u16string TranslateWide(const char* text)
{
    std::string key = text ? text : "";
    auto found = Translations().find(key);
    if (found != Translations().end())
        return found->second;
    LogMissing(key.c_str());
    std::u16string wide = ToWideString(key.c_str());
    // Storing the miss makes the next lookup a hit, so the text is logged once until the map is
    // cleared.
    Translations()[key] = wide;
    return wide;
}

std::u16string TranslateWideArgs(const char* text, const char* const* arguments, int count)
{
    std::u16string translation = TranslateWide(text);
    std::u16string out;
    for (size_t i = 0; i < translation.size(); ++i) {
        char16_t c = translation[i];
        char16_t next = i + 1 < translation.size() ? translation[i + 1] : 0;
        // One digit is read: "%10" is argument 1 followed by "0". A "%" before anything else, or
        // at the end, is copied.
        if (c != u'%' || next < u'0' || next > u'9') {
            out.push_back(c);
            continue;
        }
        int k = next - u'0';
        if (k < count && arguments)
            out += ToWideString(arguments[k]);
        ++i;
    }
    return out;
}
