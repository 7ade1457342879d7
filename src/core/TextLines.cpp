/*
 * Reads text in lines through one loop, FeedLines, which takes its source as a callable so that a
 * plain file and a pack entry are split and trimmed alike. The pack version falls back to the
 * plain one when there is no pack, no such entry or no path; a null path then gives false.
 */
#include "core/TextLines.h"

#include "core/PackFile.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Feeds the lines that `gets` (fgets-like) delivers to `handle`.
template <typename Gets>
void FeedLines(size_t lineSize, Gets gets, const std::function<bool(char* line)>& handle)
{
    // One buffer serves all lines, so `handle` must copy what it wants to keep.
    std::vector<char> line(lineSize);
    while (gets(line.data(), int(lineSize))) {
        // Only a real line end goes: a last line without one keeps all it holds.
        size_t length = std::strlen(line.data());
        if (length && line[length - 1] == '\n')
            line[length - 1] = 0;
        if (!handle(line.data()))
            break;
    }
}

} // namespace

bool ReadTextLines(const char* path, size_t lineSize, const std::function<bool(char* line)>& handle)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(path ? GameFopen(path, "rt") : nullptr, std::fclose);
    if (!file)
        return false;
    FeedLines(lineSize, [&](char* buffer, int size) { return std::fgets(buffer, size, file.get()) != nullptr; },
              handle);
    return true;
}

bool ReadTextLines(TPackFile* pack, const char* path, size_t lineSize, const std::function<bool(char* line)>& handle)
{
    TPackStream* entry = pack && path ? pack->OpenEntry(path, "rt") : nullptr;
    if (!entry)
        return ReadTextLines(path, lineSize, handle);
    FeedLines(lineSize, [&](char* buffer, int size) { return PackGets(buffer, size, entry) != nullptr; }, handle);
    pack->CloseEntry(entry);
    return true;
}
