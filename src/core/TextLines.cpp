#include "core/TextLines.h"

#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

bool ReadTextLines(const char* path, size_t lineSize, const std::function<bool(char* line)>& handle)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(path ? GameFopen(path, "rt") : nullptr, std::fclose);
    if (!file)
        return false;
    std::vector<char> line(lineSize);
    while (std::fgets(line.data(), int(lineSize), file.get())) {
        // Only a real line end goes: a last line without one keeps all it holds.
        size_t length = std::strlen(line.data());
        if (length && line[length - 1] == '\n')
            line[length - 1] = 0;
        if (!handle(line.data()))
            break;
    }
    return true;
}
