/*
 * Builds the paths of the diary's text files, loads a file whole and cuts the text into lines.
 * ReadDiaryTextFile tries the pack archive first and the plain "dat\" folder on disk second, both
 * in 4096-byte pieces. NextDiaryLine then walks the loaded text, with the caller keeping the
 * position between calls.
 */
#include "menus/DiaryTextFile.h"

#include "core/Config.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "platform/win32/GamePath.h"

#include <cstdio>

namespace {

// A diary text beyond this is no diary text.
constexpr size_t kMaxDiaryTextBytes = size_t(8) << 20;

} // namespace

std::string DiaryTextPath(const char* name, bool languageVariants, int language)
{
    static const char* const kFolders[] = {"english\\", "german\\", "french\\"};
    std::string path = "dat\\";
    if (languageVariants && language >= 1 && language <= 3)
        path += kFolders[language - 1];
    return path + name;
}

bool ReadDiaryTextFile(const char* name, bool languageVariants, std::string& text)
{
    text.clear();
    char buffer[4096];
    size_t got;
    const std::string packPath = DiaryTextPath(name, languageVariants, g_Config ? g_Config->language : 0);
    TPackStream* stream = g_GlobalPack && g_GlobalPack->FindEntry(packPath.c_str())
                              ? g_GlobalPack->OpenEntry(packPath.c_str(), "rt")
                              : nullptr;
    if (stream) {
        bool ok = true;
        while (ok && (got = PackRead(buffer, 1, sizeof buffer, stream)) > 0) {
            text.append(buffer, got);
            // The size is tested after the append, so a refused text stays in `text` and may pass
            // the limit by up to one buffer.
            ok = text.size() <= kMaxDiaryTextBytes;
        }
        g_GlobalPack->CloseEntry(stream);
        return ok;
    }
    const std::string path = DiaryTextPath(name, false, 0);
    FILE* file = GameFopen(path.c_str(), "rt");
    if (!file)
        return false;
    bool ok = true;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        ok = text.size() <= kMaxDiaryTextBytes;
    }
    std::fclose(file);
    return ok;
}

bool NextDiaryLine(const std::string& text, size_t& at, std::string& line, size_t maxLength)
{
    if (at >= text.size())
        return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
        end = text.size();
    // With a limit of 4, "abcdef" comes out as "abcd" and then "ef"; a line of exactly 4 is not
    // split.
    if (end - at > maxLength) {
        line.assign(text, at, maxLength);
        at += maxLength;
        return true;
    }
    line.assign(text, at, end - at);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // After a last line without a line end this is one past the size, which the test at the top
    // takes as the end.
    at = end + 1;
    return true;
}
